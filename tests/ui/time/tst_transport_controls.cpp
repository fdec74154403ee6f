// The transport controls over a fake preview that notes its calls: which buttons are lit and
// enabled for each (state, read-only, transport control, can record), the record button shown
// only for ingest previews, clicks reaching the preview's slots, frame steps of a set count,
// record starting or splitting a recording, and binding and unbinding.
#include "FakePreview.h"
#include "FixtureResources.h"

#include "ui/time/TransportControls.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/JogSlider.h"

#include <QHBoxLayout>
#include <QtTest>

namespace {

// The object names of the nine buttons. The helpers below report in this order, so the lists they
// are compared with have to keep it too.
const QStringList buttonNames {QStringLiteral("goto_begin"), QStringLiteral("rewind"), QStringLiteral("frame_backward"),
    QStringLiteral("stop"), QStringLiteral("play"), QStringLiteral("frame_forward"), QStringLiteral("forward"),
    QStringLiteral("goto_end"), QStringLiteral("record")};

// Finds a button by type and object name. A name that is not in the form gives null, and the
// callers use the result unchecked.
ImageButton *button(TransportControls &controls, const QString &name)
{
    return controls.findChild<ImageButton *>(name);
}

// Collects names instead of testing buttons one by one, so a failed comparison shows the whole
// state. With only two enabled the result is {stop, record}, never the other way round.
QStringList enabledButtons(TransportControls &controls)
{
    QStringList names;
    for (const QString &name : buttonNames)
        if (button(controls, name)->isEnabled())
            names << name;
    return names;
}

QStringList litButtons(TransportControls &controls)
{
    QStringList names;
    for (const QString &name : buttonNames)
        if (button(controls, name)->isActive())
            names << name;
    return names;
}

// All the buttons except record, in the order of buttonNames, so that it can be compared directly
// with enabledButtons().
const QStringList deck {QStringLiteral("goto_begin"), QStringLiteral("rewind"), QStringLiteral("frame_backward"),
    QStringLiteral("stop"), QStringLiteral("play"), QStringLiteral("frame_forward"), QStringLiteral("forward"),
    QStringLiteral("goto_end")};

} // namespace

class TestTransportControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void unbound();
    void form();
    void recordShownForIngest();
    void litAndEnabled_data();
    void litAndEnabled();
    void followsThePreviewsSignals();
    void clicksReachThePreview_data();
    void clicksReachThePreview();
    void framesForwardThenOne();
    void framesBackWithoutPreview();
    void recordStartsOrSplits();
    void rebindingDetaches();
    void sameBindingChangesNothing();
};

// Registering the state type lets Qt store and copy it by name, which a queued signal carrying it
// would need.
void TestTransportControls::initTestCase()
{
    FixtureResources::install();
    qRegisterMetaType<PreviewInterface::State>();
}

// Before the first binding all the buttons are disabled and unlit, and record is not hidden. The
// button is asked with isHidden(), as isVisible() would be false for any child of controls that
// are never shown.
void TestTransportControls::unbound()
{
    TransportControls controls;
    QCOMPARE(enabledButtons(controls), QStringList());
    QCOMPARE(litButtons(controls), QStringList());
    QVERIFY(!button(controls, QStringLiteral("record"))->isHidden());
    // The slots do nothing without a preview.
    QSignalSpy plays(&controls, &TransportControls::playClicked);
    controls.play();
    controls.framesForward(4);
    // The slots may act through a delayed click, so pending events are run before concluding that
    // nothing was announced.
    QCoreApplication::processEvents();
    QCOMPARE(plays.count(), 0);
}

// Pins down the form: names, sizes, pictures, auto-repeat and tab order.
void TestTransportControls::form()
{
    TransportControls controls;
    QCOMPARE(controls.objectName(), QStringLiteral("TransportControls"));
    QCOMPARE(controls.size(), QSize(342, 129));
    QCOMPARE(controls.findChild<QHBoxLayout *>(QStringLiteral("hboxLayout"))->spacing(), 0);
    ImageButton *play = button(controls, QStringLiteral("play"));
    // The fixture gives each resource a known colour, so a single pixel tells which picture was
    // loaded.
    QCOMPARE(play->image().toImage().pixelColor(0, 0), FixtureResources::colour(QStringLiteral(":/controls/play_off")));
    QCOMPARE(play->size(), QSize(37, 37));
    ImageButton *record = button(controls, QStringLiteral("record"));
    QCOMPARE(record->disabledImage().size(), QSize(120, 37));
    QCOMPARE(record->animateImage().size(), QSize(240, 37));
    QVERIFY(button(controls, QStringLiteral("frame_forward"))->autoRepeat());
    QVERIFY(button(controls, QStringLiteral("frame_backward"))->autoRepeat());
    // The tab order of the form.
    QStringList order;
    // Follows the focus chain for nine steps, one for each button. The order differs from
    // buttonNames: frame_backward comes before rewind, and forward before frame_forward.
    QWidget *at = button(controls, QStringLiteral("goto_begin"));
    for (int i = 0; i < 9; ++i, at = at->nextInFocusChain())
        order << at->objectName();
    QCOMPARE(order,
        (QStringList {"goto_begin", "frame_backward", "rewind", "stop", "play", "forward", "frame_forward", "goto_end",
            "record"}));
}

void TestTransportControls::recordShownForIngest()
{
    TransportControls controls;
    FakePreview file;
    FakePreview ingest;
    ingest.ingest = true;
    controls.setPreviewInterface(&file);
    QVERIFY(button(controls, QStringLiteral("record"))->isHidden());
    controls.setPreviewInterface(&ingest);
    QVERIFY(!button(controls, QStringLiteral("record"))->isHidden());
    controls.setPreviewInterface(nullptr);
    // Unbinding hides the record button that the ingest preview had shown, and doing it twice
    // leaves it hidden. This differs from controls that were never bound, where it is not hidden.
    controls.setPreviewInterface(nullptr);
    QVERIFY(button(controls, QStringLiteral("record"))->isHidden());
}

// The state is the number later cast to PreviewInterface::State, and the row names say what each
// stands for. Lit follows the state, while enabled follows what the preview permits.
void TestTransportControls::litAndEnabled_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("canRecord");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("lit");
    QTest::addColumn<bool>("seek");
    QTest::addColumn<bool>("shuttle");

    const QStringList none;
    const QStringList record {"record"};
    const QStringList deckAndRecord = deck + record;
    // Without a state, transport control and permission to record enable nothing.
    QTest::newRow("no state") << 0 << false << true << true << none << none << false << false;
    QTest::newRow("stopped") << 1 << false << true << false << deck << none << true << true;
    QTest::newRow("playing, can record") << 2 << false << true << true << deckAndRecord << QStringList {"play"} << true
                                         << true;
    QTest::newRow("rewinding") << 3 << false << true << false << deck << QStringList {"rewind"} << true << true;
    QTest::newRow("fast forwarding") << 4 << false << true << false << deck << QStringList {"forward"} << true << true;
    // Recording lights play and record together, and leaves only stop and record to press. Seeking
    // and the shuttle are off, although the preview has transport control.
    QTest::newRow("recording") << 5 << false << true << true << QStringList {"stop", "record"}
                               << QStringList {"play", "record"} << false << false;
    // Read-only takes away the deck and seeking but not the shuttle. Record depends on canRecord
    // alone, as the next row shows.
    QTest::newRow("read-only, can record, stopped") << 1 << true << true << true << record << none << false << true;
    QTest::newRow("read-only, cannot record") << 1 << true << true << false << none << none << false << true;
    // During a recording stop and record stay enabled even though canRecord is false, so a running
    // recording can still be ended or split.
    QTest::newRow("read-only, recording") << 5 << true << true << false << QStringList {"stop", "record"}
                                          << QStringList {"play", "record"} << false << false;
    // Play is lit but cannot be pressed: the button shows what the preview is doing even when
    // these controls may not steer it.
    QTest::newRow("no control, playing") << 2 << false << false << false << none << QStringList {"play"} << false
                                         << false;
    QTest::newRow("no control, can record")
        << 2 << false << false << true << record << QStringList {"play"} << false << false;
}

void TestTransportControls::litAndEnabled()
{
    QFETCH(int, state);
    QFETCH(bool, readOnly);
    QFETCH(bool, control);
    QFETCH(bool, canRecord);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, lit);
    QFETCH(bool, seek);
    QFETCH(bool, shuttle);
    TransportControls controls;
    JogSlider jog;
    controls.setShuttleControl(&jog);
    // Declared after the controls and therefore destroyed before them, while still bound. The
    // controls have to bear a preview that goes away first.
    FakePreview preview;
    preview.ingest = true;
    preview.playState = PreviewInterface::State(state);
    preview.readOnly = readOnly;
    preview.transportControl = control;
    preview.recordable = canRecord;
    QSignalSpy seeks(&controls, &TransportControls::seekEnabled);
    // Binding comes last, after the fake is filled in, the shuttle attached and the spy set. The
    // single seekEnabled counted below is thus the one that binding itself sends.
    controls.setPreviewInterface(&preview);
    QCOMPARE(enabledButtons(controls), enabled);
    QCOMPARE(litButtons(controls), lit);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toBool(), seek);
    QCOMPARE(jog.isEnabled(), shuttle);
    QCOMPARE(jog.scale(), 0.08);
    // A read-only preview gets a different hover strip on its record button from one that can be
    // written to. As above, the first pixel tells which was loaded.
    const QString strip
        = readOnly ? QStringLiteral(":/controls/record_animate") : QStringLiteral(":/controls/record_animate_chunk");
    QCOMPARE(button(controls, QStringLiteral("record"))->animateHoverImage().toImage().pixelColor(0, 0),
        FixtureResources::colour(strip));
}

// Changes the preview after binding and expects the buttons to follow its signals without another
// call to setPreviewInterface().
void TestTransportControls::followsThePreviewsSignals()
{
    TransportControls controls;
    JogSlider jog;
    controls.setShuttleControl(&jog);
    FakePreview preview;
    preview.ingest = true;
    preview.playState = PreviewInterface::Stopped;
    controls.setPreviewInterface(&preview);
    QSignalSpy seeks(&controls, &TransportControls::seekEnabled);
    preview.changeState(PreviewInterface::Playing);
    QCOMPARE(litButtons(controls), QStringList {"play"});
    preview.changeCanRecord(true);
    QVERIFY(button(controls, QStringLiteral("record"))->isEnabled());
    preview.changeControl(false);
    // Losing control empties the deck, but record stays because the earlier permission to record
    // still holds.
    QCOMPARE(enabledButtons(controls), QStringList {"record"});
    QVERIFY(!jog.isEnabled());
    // The spy was made after binding, so the three are the three changes above, one emission for
    // each.
    QCOMPARE(seeks.count(), 3);
    QCOMPARE(seeks.last().at(0).toBool(), false);
    // The shuttle drives the bound preview.
    emit jog.shuttleChanged(0.5);
    QCOMPARE(preview.calls, QStringList {"shuttle 0.5"});
}

// One row for each deck button. The frame buttons pass a count of 1 when no other was set.
void TestTransportControls::clicksReachThePreview_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("to start") << "goto_begin" << QStringList {"toStart"};
    QTest::newRow("rewind") << "rewind" << QStringList {"rewind"};
    QTest::newRow("frame back") << "frame_backward" << QStringList {"framesBack 1"};
    QTest::newRow("stop") << "stop" << QStringList {"stop"};
    QTest::newRow("play") << "play" << QStringList {"play"};
    QTest::newRow("frame forward") << "frame_forward" << QStringList {"framesForward 1"};
    QTest::newRow("forward") << "forward" << QStringList {"forward"};
    QTest::newRow("to end") << "goto_end" << QStringList {"toEnd"};
}

void TestTransportControls::clicksReachThePreview()
{
    QFETCH(QString, name);
    QFETCH(QStringList, calls);
    TransportControls controls;
    FakePreview preview;
    // The stopped state enables the deck; a disabled button would swallow the click.
    preview.playState = PreviewInterface::Stopped;
    controls.setPreviewInterface(&preview);
    QTest::mouseClick(button(controls, name), Qt::LeftButton);
    QCOMPARE(preview.calls, calls);
}

// A count given to framesForward() holds for one click only. The button pressed next must step a
// single frame again.
void TestTransportControls::framesForwardThenOne()
{
    TransportControls controls;
    FakePreview preview;
    preview.playState = PreviewInterface::Stopped;
    controls.setPreviewInterface(&preview);
    QSignalSpy steps(&controls, &TransportControls::frameForwardClicked);
    controls.framesForward(10);
    QTRY_COMPARE(preview.calls, QStringList {"framesForward 10"});
    // Ten frames are still one click, so the signal comes once and not ten times.
    QCOMPARE(steps.count(), 1);
    QTest::mouseClick(button(controls, QStringLiteral("frame_forward")), Qt::LeftButton);
    QCOMPARE(preview.calls, (QStringList {"framesForward 10", "framesForward 1"}));
    controls.framesBack(3);
    QTRY_COMPARE(preview.calls.last(), QStringLiteral("framesBack 3"));
}

void TestTransportControls::framesBackWithoutPreview()
{
    // Unbound, a click only announces itself.
    TransportControls controls;
    QSignalSpy steps(&controls, &TransportControls::frameBackClicked);
    ImageButton *back = button(controls, QStringLiteral("frame_backward"));
    // Unbound buttons are disabled and click() does nothing on a disabled button, so it is enabled
    // by hand to reach the handler.
    back->setEnabled(true);
    back->click();
    QCOMPARE(steps.count(), 1);
}

// The same button starts a recording when stopped and splits it when one is running. recordClicked
// is announced in both cases.
void TestTransportControls::recordStartsOrSplits()
{
    TransportControls controls;
    FakePreview preview;
    preview.ingest = true;
    preview.recordable = true;
    preview.playState = PreviewInterface::Stopped;
    controls.setPreviewInterface(&preview);
    QSignalSpy records(&controls, &TransportControls::recordClicked);
    ImageButton *record = button(controls, QStringLiteral("record"));
    QTest::mouseClick(record, Qt::LeftButton);
    QCOMPARE(preview.calls, QStringList {"startRecord"});
    QCOMPARE(records.count(), 1);
    preview.changeState(PreviewInterface::Recording);
    QTest::mouseClick(record, Qt::LeftButton);
    QCOMPARE(preview.calls, (QStringList {"startRecord", "chunkNow null"}));
    QCOMPARE(records.count(), 2);
    // The slot's animated click acts the same.
    controls.record();
    // The click is finished a little later by the event loop, hence the wait. The third count
    // shows that it went the same way as the mouse clicks.
    QTRY_COMPARE(records.count(), 3);
    QCOMPARE(preview.calls.last(), QStringLiteral("chunkNow null"));
}

// Binding a second preview has to cut both directions: clicks and shuttle moves to the first, and
// the first one's signals to the buttons.
void TestTransportControls::rebindingDetaches()
{
    TransportControls controls;
    JogSlider jog;
    controls.setShuttleControl(&jog);
    FakePreview first;
    FakePreview second;
    first.playState = second.playState = PreviewInterface::Stopped;
    controls.setPreviewInterface(&first);
    controls.setPreviewInterface(&second);
    QTest::mouseClick(button(controls, QStringLiteral("play")), Qt::LeftButton);
    emit jog.shuttleChanged(-1.0);
    QCOMPARE(first.calls, QStringList());
    QCOMPARE(second.calls, (QStringList {"play", "shuttle -1"}));
    // The old preview's signals no longer reach the buttons.
    first.changeState(PreviewInterface::Playing);
    // The second preview is stopped, so nothing may be lit. A play button lit here would have come
    // from the first.
    QCOMPARE(litButtons(controls), QStringList());
    // Unbound, the buttons keep their states.
    controls.setPreviewInterface(nullptr);
    QCOMPARE(enabledButtons(controls), deck);
}

// Binding the same preview again must neither announce anything nor connect it twice.
void TestTransportControls::sameBindingChangesNothing()
{
    TransportControls controls;
    FakePreview preview;
    preview.playState = PreviewInterface::Stopped;
    controls.setPreviewInterface(&preview);
    QSignalSpy seeks(&controls, &TransportControls::seekEnabled);
    controls.setPreviewInterface(&preview);
    QCOMPARE(seeks.count(), 0);
    QTest::mouseClick(button(controls, QStringLiteral("stop")), Qt::LeftButton);
    // With doubled connections the one click would be noted as two stops.
    QCOMPARE(preview.calls, QStringList {"stop"});
}

QTEST_MAIN(TestTransportControls)
#include "tst_transport_controls.moc"
