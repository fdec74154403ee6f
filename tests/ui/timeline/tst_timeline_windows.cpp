// The timeline in a real window (run under Xvfb): how every kind of mark looks (golden
// screenshots), and the roads a user takes, driven through the window as the window system
// delivers input: picking a position and dragging the trim handles while a stand-in player
// reports back, and writing a comment in the popup of a double-clicked log entry.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "RealWindows.h"
#include "TestFont.h"
#include "TimelineTestSupport.h"

#include "interchange/nle/NLE.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/timeline/MarkerPopup.h"

#include <QAction>

#include <QLineEdit>
#include <QtTest>

using namespace TimelineTestSupport;

namespace {

// The player: goes wherever the timeline asks and reports the position back.
void followThePlayer(TimelineSlider *slider)
{
    QObject::connect(slider, &AbstractTimelineInterface::currentChanged, slider,
        [slider](const Media::Timecode &tc) { slider->setCurrentTimecode(tc); });
}

QImage grabView(Timeline &timeline)
{
    QCoreApplication::processEvents();
    return timeline.view.grab().toImage();
}

} // namespace

class TestTimelineWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void logEntriesTrimsAndSections();
    void sequenceEntries();
    void zoomedRulerAndScrollBar();

    void pickAndTrim();
    void commentThroughThePopup();

private:
    LocalSettings m_settings;
};

void TestTimelineWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    QVERIFY(m_settings.isValid());
    FixtureResources::install();
    QVERIFY(TestFont::use(11));
    NLE::setPreferredNLE(NLE::NoNLE);
}

void TestTimelineWindows::logEntriesTrimsAndSections()
{
    // Every log-entry look (a coloured range, a selected one, coloured, black and colourless
    // markers, selected and not), both trim handles, the cursor and the section lines.
    Timeline timeline(600);
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 0, 40, 0)));
    timeline.slider->setShowTrimMarkers(true);
    timeline.slider->setTrimInAndOut(tc(10, 0, 2, 0), tc(10, 0, 37, 0));
    timeline.slider->setShowOnlineMarkers(true);
    timeline.slider->setOnlineSections({Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 0, 15, 0))},
        {Media::TimecodePeriod(tc(10, 0, 25, 0), tc(10, 0, 30, 0))});
    timeline.slider->addLogEntry(1, tc(10, 0, 4, 0), tc(10, 0, 10, 0), QImage(), QString(), Qt::blue);
    timeline.slider->addLogEntry(2, tc(10, 0, 12, 0), tc(10, 0, 20, 0), QImage(), QString(), Qt::magenta);
    timeline.slider->addLogEntry(3, tc(10, 0, 22, 0), Media::Timecode(), QImage(), QString(), Qt::cyan);
    timeline.slider->addLogEntry(4, tc(10, 0, 26, 0), Media::Timecode(), QImage(), QString(), Qt::black);
    timeline.slider->addLogEntry(5, tc(10, 0, 30, 0), Media::Timecode(), QImage(), QString(), QColor());
    timeline.slider->addLogEntry(6, tc(10, 0, 34, 0), Media::Timecode(), QImage(), QString(), Qt::yellow);
    timeline.slider->setCurrentTimecode(tc(10, 0, 18, 0));
    timeline.slider->selectLog(2);
    timeline.d->findMark(Mark::LogEntry, 6)->setMarkSelected(true);
    QVERIFY(RealWindows::showActive(&timeline.view));
    QString why;
    QVERIFY2(GoldenImage::matches(
                 grabView(timeline), QStringLiteral("ui/timeline/golden/log-entries.png"), &why, {16, 0.01}),
        qPrintable(why));
}

void TestTimelineWindows::sequenceEntries()
{
    // Three entries with head and tail room: the first alone, the second and third selected
    // together (the shared edge drawn as one), with a thumbnail on the selected ones.
    Timeline timeline(600);
    timeline.slider->setStartAndEnd(frames(400));
    const Media::TimecodePeriod used(tc(0, 0, 2, 0), tc(0, 0, 6, 0));
    const Media::TimecodePeriod available(used.start() - 20, used.end() + 15);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x60, 0x90));
    timeline.slider->setBreakpoints(
        {{1, {available, used}}, {2, {available, used}}, {3, {available, used}}}, {picture, picture, picture}, false);
    timeline.slider->selectSequenceEntries({2, 3});
    timeline.slider->setCurrentTimecode(frame(250));
    QVERIFY(RealWindows::showActive(&timeline.view));
    QString why;
    QVERIFY2(GoldenImage::matches(
                 grabView(timeline), QStringLiteral("ui/timeline/golden/sequence-entries.png"), &why, {16, 0.01}),
        qPrintable(why));
}

void TestTimelineWindows::zoomedRulerAndScrollBar()
{
    // Zoomed in on a minute: second ticks, the cursor a frame wide, the scroll bar's thumb.
    Timeline timeline(600);
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(1, 0, 0, 0), tc(1, 1, 0, 0)));
    timeline.d->zoomAround(30.0, 750);
    timeline.slider->setCurrentTimecode(tc(1, 0, 30, 3));
    QVERIFY(timeline.d->scrollBar->isVisible());
    QVERIFY(RealWindows::showActive(&timeline.view));
    QString why;
    QVERIFY2(
        GoldenImage::matches(grabView(timeline), QStringLiteral("ui/timeline/golden/zoomed.png"), &why, {16, 0.01}),
        qPrintable(why));
}

void TestTimelineWindows::pickAndTrim()
{
    Timeline timeline;
    followThePlayer(timeline.slider);
    timeline.slider->setStartAndEnd(frames(983));
    timeline.slider->setShowTrimMarkers(true);
    timeline.slider->setTrimInAndOut(frame(100), frame(800));
    QSignalSpy trimOut(timeline.slider, &AbstractTimelineInterface::trimOutChanged);
    QVERIFY(RealWindows::showActive(&timeline.view));
    QWindow *window = timeline.view.windowHandle();

    // A click on the ruler: the player goes there and the cursor follows.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(timeline.viewX(500), 40));
    QTRY_COMPARE(timeline.d->cursor->inFrame(), 500.0);

    // The trim-out handle dragged left, past the trim-in handle: it stops a frame after it.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(timeline.viewX(800) + 4, 20));
    QTest::mouseMove(window, QPoint(timeline.viewX(400) + 4, 20));
    QTest::mouseMove(window, QPoint(timeline.viewX(20) + 4, 20));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(timeline.viewX(20) + 4, 20));
    QTRY_VERIFY(!trimOut.isEmpty());
    QCOMPARE(trimOut.last().at(0).value<Media::Timecode>(), frame(101));
    QCOMPARE(timeline.slider->trimOut(), frame(101));
    QTRY_COMPARE(timeline.d->cursor->inFrame(), 101.0);

    // The window also carries the step command (as the main window does); with the trim-out
    // handle selected the arrow key reaches the handle, not the command.
    QAction *step = ShortCuts::instance()->getAction(QStringLiteral("playback/step_forwd"));
    timeline.view.addAction(step);
    QSignalSpy stepped(step, &QAction::triggered);
    QVERIFY(timeline.d->trimOutMark->isSelected());
    timeline.slider->setFocus();
    QTest::keyClick(window, Qt::Key_Right);
    QTRY_COMPARE(timeline.slider->trimOut(), frame(102));
    QCOMPARE(stepped.count(), 0);
    QCOMPARE(trimOut.last().at(0).value<Media::Timecode>(), frame(102));
    timeline.view.removeAction(step);
}

void TestTimelineWindows::commentThroughThePopup()
{
    QWidget window;
    window.resize(700, 300);
    Timeline timeline(600);
    timeline.view.setParent(&window);
    timeline.view.move(50, 200);
    timeline.slider->setStartAndEnd(frames(300));
    timeline.slider->addLogEntry(7, frame(120), Media::Timecode(), QImage(), QStringLiteral("take"), Qt::red);
    QSignalSpy comments(timeline.slider, &AbstractTimelineInterface::markerCommentChanged);
    QVERIFY(RealWindows::showActive(&window));

    // A double click on the log entry's marker (it hangs below the ruler line) opens the popup
    // above the view, its comment field focused.
    const QPoint marker(timeline.viewX(120), timeline.d->baseline + 3);
    RealWindows::doubleClick(timeline.view.viewport(), marker);
    QTRY_VERIFY(timeline.d->lastPopup);
    QPointer<MarkerPopup> popup = timeline.d->lastPopup;
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QPoint top = timeline.view.mapToGlobal(timeline.view.mapFromScene(QPointF(timeline.d->sceneX(120), 0)));
    QCOMPARE(popup->frameGeometry().left(), top.x());
    QCOMPARE(popup->frameGeometry().bottom() + 1, top.y());
    QTRY_VERIFY(popup->commentEdit()->hasFocus());
    QCOMPARE(popup->commentEdit()->accessibleName(), QStringLiteral("Comment"));

    popup->commentEdit()->selectAll();
    for (const QChar c : QStringLiteral("good take"))
        QTest::keyClick(popup->windowHandle(), c.toLatin1());
    // Escape closes the popup, and its window goes with it: the key's release reaches no window.
    QTest::keyPress(popup->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!popup);
    QCOMPARE(comments.count(), 1);
    QCOMPARE(comments.at(0).at(0).toString(), QStringLiteral("good take"));
    QCOMPARE(timeline.d->findMark(Mark::LogEntry, 7)->text(), QStringLiteral("good take"));
    timeline.view.setParent(nullptr);
}

QTEST_MAIN(TestTimelineWindows)
#include "tst_timeline_windows.moc"
