// The sequence browser beside a timeline slider driven by the controller, in a real window (run
// under Xvfb): entries selected in the table are selected on the slider, and the window shows
// both at the size it was given.
#include "SequenceTestClips.h"

#include "model/assets/AssetRegister.h"
#include "ui/sequences/SequenceBrowser.h"
#include "ui/sequences/SequenceModel.h"
#include "ui/sequences/SequenceView.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timelineediting/Timeline.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using SequenceTest::frame;

class TestSequenceWindows : public QObject
{
    Q_OBJECT

private slots:
    void browserAndTimelineTogether();
};

// The clicks follow the path a user takes: the table's selection has to arrive at the slider,
// though nothing in this function connects the two.
void TestSequenceWindows::browserAndTimelineTogether()
{
    Qorm::AssetRegister assets;
    assets.finaliseUpdatesAndShutdown();
    QList<Qorm::ClipPtr> clips;
    const Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
    for (int i = 0; i < 4; ++i) {
        SequenceTest::ClipSpec spec;
        spec.id = 901 + i;
        spec.start = 1000 * i;
        clips << SequenceTest::makeClip(spec);
        // Each entry covers 50 frames, as the end frame is included: the second one runs from 1000
        // to 1049.
        const int id = sequence->insertEntry(clips.last(), frame(1000 * i), frame(1000 * i + 49), -1);
        sequence->setEntryName(sequence->entryByID(id), QStringLiteral("Shot %1").arg(i + 1));
    }

    QWidget window;
    window.resize(640, 480);
    auto *layout = new QVBoxLayout(&window);
    auto *browser = new SequenceBrowser(&window);
    // The stretch of 1 gives the browser the height left over by the view, which is fixed at 60
    // pixels.
    layout->addWidget(browser, 1);
    QGraphicsScene scene;
    auto *view = new QGraphicsView(&scene, &window);
    view->setFixedHeight(60);
    layout->addWidget(view);
    auto *slider = new TimelineSlider(&scene);
    Timeline timeline(slider);
    // Browser and timeline are given the same sequence, so the entry ids on both sides can be
    // compared.
    browser->setSequence(sequence);
    timeline.setSequence(sequence);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Two rows chosen with the mouse and Ctrl reach the slider as their entries' ids.
    SequenceView *table = browser->view();
    // The rectangles are valid only once the window is laid out and exposed. The second click
    // holds Ctrl, so row 3 joins row 1 instead of replacing it.
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(browser->model()->index(1, 0)).center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
        table->visualRect(browser->model()->index(3, 0)).center());
    const QList<int> selected = slider->selectedSequenceEntries();
    // Compared as sets, since the order of selection does not matter.
    QCOMPARE(
        QSet<int>(selected.begin(), selected.end()), QSet<int>({sequence->entryAt(1).id(), sequence->entryAt(3).id()}));
    QCOMPARE(timeline.shownPeriod().start(), sequence->timecodeStart());

    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    // The grab is in device pixels: at a ratio of 2 it measures 1280 by 960.
    QCOMPARE(shot.size(), window.size() * window.devicePixelRatioF());
    QSet<QRgb> colours;
    // Every seventh pixel is enough, and the search stops at eight colours.
    for (int y = 0; y < shot.height() && colours.size() < 8; y += 7)
        for (int x = 0; x < shot.width() && colours.size() < 8; x += 7)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() >= 3, "the window is blank");
    // Deleted while its scene still exists.
    delete slider;
}

QTEST_MAIN(TestSequenceWindows)
#include "tst_sequencewindows.moc"
