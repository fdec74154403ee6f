// The timeline slider's state and geometry: the three transformations from frames to view pixels,
// the zoom limits, the tick unit for the visible frames, the period and the player's position
// (growing, sequence selection, the waiting in point), log entries, sequence entries, sections,
// trims, the ruler's tick walk and the two timecode labels.
#include "FixtureResources.h"
#include "TimelineTestSupport.h"

#include "model/undo/QormSignals.h"
#include "ui/timeline/TimecodeLabel.h"

#include <QtTest>

using namespace TimelineTestSupport;

// Qt Test runs each private slot as a test and builds no state that carries over between them:
// nearly every test makes its own Timeline fixture, sets a period with setStartAndEnd, drives the
// public slider and then checks its results. Results are read from the slider, from its private
// part through timeline.d, and from signals caught by QSignalSpy. The period comes first because
// frames, ticks, marks and the cursor are all counted from its start. Some signals come from the
// shared QormSignals instance, so a spy is made only after the setup whose announcements must not
// be counted.
class TestTimelineSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs slots by name: it runs transforms_data first and then calls transforms once
    // for each row, so a renamed test must have its data slot renamed with it.
    void transforms_data();
    void transforms();
    void zoomLimits_data();
    void zoomLimits();
    void zoomAroundKeepsTheFrame();
    void tickUnits_data();
    void tickUnits();
    void zeroFramePeriod();
    void sliderGoesBeforeItsScene();

    void nullEndMakesThirtySeconds();
    void labelsShowTheEnds();
    void sameFrameTwiceAnnouncesNothing();
    void otherRateChangesNothing();
    void nullPeriodTakesTheTimecodesRate();
    void growingExtendsThePeriod();
    void shorterPeriodIsNotGrown();
    void sequenceSelectionFollowsThePlayhead();
    void extendSelectionToggles();
    void waitingInPointCommitsOnceReported();
    void waitingInPointCommitsOnTheCursorsFrame();
    void removedLogEntryNoLongerWaits();
    void proximityAnnouncesTheNearestEntry();

    void logEntries();
    void logEntryVisibility_data();
    void logEntryVisibility();
    void selectLogRaisesTheMark();
    void setBreakpoints_data();
    void setBreakpoints();
    void breakpointsUpdateOnly();
    void selectSequenceEntries();
    void onlineSections();
    void trims();
    void readOnlyKeepsTrims();

    void tickWalks_data();
    void tickWalks();
    void twoFrameTickClasses();
    void incrementKeepsTheFrameNumber();
};

// Runs once, before the first test slot, so the resources are in place for every Timeline built
// later.
void TestTimelineSlider::initTestCase()
{
    FixtureResources::install();
}

// Each row is one point of the mapping from frame to scene x. With 1000 pixels and 1001 frames,
// 1000 - 2 * 9 = 982 pixels cover the 1000 steps from first to last frame, so frame 500 lies at 9
// + 500 * 0.982 = 500.
void TestTimelineSlider::transforms_data()
{
    QTest::addColumn<int>("viewWidth");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("frame");
    QTest::addColumn<double>("sceneX");

    // Handles of 9 pixels: frame 0 at x 9, the period's last frame at the width less 9.
    QTest::newRow("start") << 1000 << 1001 << 1.0 << 0.0 << 9.0;
    QTest::newRow("end") << 1000 << 1001 << 1.0 << 1000.0 << 991.0;
    QTest::newRow("middle") << 1000 << 1001 << 1.0 << 500.0 << 500.0;
    // The scale follows the view: 200 - 18 = 182 pixels over 100 steps is 1.82 pixels per frame,
    // and 9 + 182 = 191.
    QTest::newRow("narrow view") << 200 << 101 << 1.0 << 100.0 << 191.0;
    // Zoom 2 scales the margin as well; the slider stays at position 0.
    QTest::newRow("zoom 2 start") << 1000 << 1001 << 2.0 << 0.0 << 18.0;
    // 250 * 0.982 * 2 = 491 pixels plus the doubled margin of 18 gives 509.
    QTest::newRow("zoom 2 middle") << 1000 << 1001 << 2.0 << 250.0 << 509.0;
}

// Checks the mapping in both directions, so a change to one transformation without its inverse
// fails here.
void TestTimelineSlider::transforms()
{
    QFETCH(int, viewWidth);
    QFETCH(int, frameCount);
    QFETCH(double, zoom);
    QFETCH(double, frame);
    QFETCH(double, sceneX);
    Timeline timeline(viewWidth);
    timeline.slider->setStartAndEnd(frames(frameCount));
    // The zoom is set after the period, as its upper limit depends on how many pixels one frame
    // gets at zoom 1.
    timeline.slider->setZoomScale(zoom);
    QCOMPARE(timeline.slider->zoomScale(), zoom);
    QCOMPARE(timeline.d->sceneX(frame), sceneX);
    QCOMPARE(timeline.d->frameAtSceneX(sceneX), frame);
}

// Rows give the zoom asked for and the pixels per frame that must result. The zoom is held between
// 1 and the value at which a frame is 20 pixels wide, here 20 / 0.982, or about 20.37.
void TestTimelineSlider::zoomLimits_data()
{
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("pixelsPerFrame");

    // 1001 frames over 982 pixels: 0.982 pixels per frame at zoom 1.
    QTest::newRow("below 1") << 0.5 << 0.982;
    QTest::newRow("1") << 1.0 << 0.982;
    QTest::newRow("10") << 10.0 << 9.82;
    QTest::newRow("just 20 pixels") << 20.0 / 0.982 << 20.0;
    QTest::newRow("beyond 20 pixels") << 1000.0 << 20.0;
    // Infinity is cut to the upper limit, while a value that is not a number falls back to zoom 1;
    // a plain comparison with NaN is false either way, so that case needs its own row.
    QTest::newRow("infinite") << qInf() << 20.0;
    QTest::newRow("negative") << -3.0 << 0.982;
    QTest::newRow("not a number") << qQNaN() << 0.982;
}

void TestTimelineSlider::zoomLimits()
{
    QFETCH(double, asked);
    QFETCH(double, pixelsPerFrame);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    timeline.slider->setZoomScale(asked);
    // The distance between two neighbouring frames is the scale itself. Subtracting two positions
    // leaves a rounding error, hence the tolerance in place of an exact comparison.
    QVERIFY(qAbs(timeline.d->sceneX(1) - timeline.d->sceneX(0) - pixelsPerFrame) < 1e-6);
    // setZoomScale changes the scale only and leaves the slider where it is; moving it is the work
    // of zoomAround.
    QCOMPARE(timeline.slider->pos(), QPointF(0, 0));
    // Zooming round a frame takes the same limits.
    timeline.slider->setZoomScale(1.0);
    timeline.d->zoomAround(asked, 500);
    QVERIFY(qAbs(timeline.d->sceneX(1) - timeline.d->sceneX(0) - pixelsPerFrame) < 1e-6);
}

// zoomAround scales and then shifts the slider so that the given frame keeps its place in the
// view. Frame 600 lies at 9 + 600 * 0.982 = 598.2; at zoom 4 it would lie at 2392.8, so the slider
// has to move left by 1794.6.
void TestTimelineSlider::zoomAroundKeepsTheFrame()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    const double before = timeline.d->sceneX(600);
    timeline.d->zoomAround(4.0, 600);
    QCOMPARE(timeline.slider->zoomScale(), 4.0);
    QVERIFY(qAbs(timeline.d->sceneX(600) - before) < 1e-6);
    QVERIFY(timeline.slider->x() < 0);
    // The scroll bar shows the visible quarter.
    QVERIFY(timeline.d->scrollBar->isVisible());
    // The bar covers 1000 / 4 = 250 frames. The margins are part of the view as well, so the
    // visible span is not exactly a quarter of the period and 10 frames of difference are
    // accepted.
    QVERIFY(qAbs(timeline.d->scrollBar->last() - timeline.d->scrollBar->first() - 1000.0 / 4) < 10);
    // Back to 1 the whole period shows again from the start, and the bar hides.
    timeline.d->zoomAround(1.0, 900);
    QCOMPARE(timeline.slider->pos(), QPointF(0, 0));
    QVERIFY(!timeline.d->scrollBar->isVisible());
    // A frame before the period is taken as frame 0, which stays where it was.
    timeline.d->zoomAround(3.0, -50);
    // At zoom 3 the margin grows from 9 to 27 pixels, so the slider moves 18 pixels left to hold
    // frame 0 at 9.
    QCOMPARE(timeline.d->sceneX(0), 9.0);
}

// Each row names a period and the one unit field expected to be set; the other two stay 0. The
// units chosen here put ticks about 4.9 to 16.4 pixels apart: for one hour, 20 seconds are 500
// frames, or about 5.5 pixels.
void TestTimelineSlider::tickUnits_data()
{
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("minutes");

    // A view 1,000 pixels wide at zoom 1, 25 fps.
    QTest::newRow("one hour") << 90000 << 0 << 20 << 0;
    QTest::newRow("ten minutes") << 15000 << 0 << 5 << 0;
    QTest::newRow("one minute") << 1500 << 0 << 1 << 0;
    QTest::newRow("four seconds") << 100 << 1 << 0 << 0;
    QTest::newRow("400 frames") << 400 << 2 << 0 << 0;
    QTest::newRow("900 frames") << 900 << 5 << 0 << 0;
    QTest::newRow("two hours") << 180000 << 0 << 0 << 1;
    QTest::newRow("four hours") << 360000 << 0 << 0 << 2;
    QTest::newRow("ten hours") << 900000 << 0 << 0 << 5;
    // Even 5 minutes, 7500 frames, would be only about 4.1 pixels apart here, so all three fields
    // are 0 and the ruler has no ticks.
    QTest::newRow("twenty hours, no ticks") << 1800000 << 0 << 0 << 0;
}

void TestTimelineSlider::tickUnits()
{
    QFETCH(int, frameCount);
    QFETCH(int, frames);
    QFETCH(int, seconds);
    QFETCH(int, minutes);
    Timeline timeline;
    // The namespace is spelled out because the local int named frames hides the helper function of
    // the same name.
    timeline.slider->setStartAndEnd(TimelineTestSupport::frames(frameCount));
    const Snap unit = timeline.d->tickUnit;
    QCOMPARE(unit.frames, frames);
    QCOMPARE(unit.seconds, seconds);
    QCOMPARE(unit.minutes, minutes);
}

void TestTimelineSlider::zeroFramePeriod()
{
    // A period of one frame has no frames between its ends: nothing divides by zero, the
    // geometry stays finite and the zoom stays 1.
    Timeline timeline;
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(1, 0, 0, 0), tc(1, 0, 0, 0)));
    QVERIFY(qIsFinite(timeline.slider->transform().m11()));
    QVERIFY(qIsFinite(timeline.d->scrollBar->transform().m11()));
    QVERIFY(qIsFinite(timeline.d->handleWidthInFrames));
    timeline.slider->setZoomScale(5.0);
    QVERIFY(qIsFinite(timeline.slider->zoomScale()));
    // The single frame of the period can still be reached and counts as frame 0.
    timeline.slider->setCurrentTimecode(tc(1, 0, 0, 0));
    QCOMPARE(timeline.d->cursor->inFrame(), 0.0);
}

void TestTimelineSlider::sliderGoesBeforeItsScene()
{
    // The scroll bar belongs to the scene; once the slider is gone it hides and reaches nothing.
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1000));
    timeline.slider->setZoomScale(4.0);
    // The bar's address is taken while the slider exists, since timeline.d must not be used after
    // the delete below.
    ScrollBar *bar = timeline.d->scrollBar;
    QVERIFY(bar->isVisible());
    delete timeline.slider;
    // The fixture's pointer is cleared so that nothing reaches the deleted slider through it.
    timeline.slider = nullptr;
    // Asked first and by address only: if the scene no longer held the bar, the test would stop
    // here, before the next lines call into it.
    QVERIFY(timeline.scene.items().contains(bar));
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->boundingRect().width(), 0.0);
}

// A period with a start but no end is completed with 30 seconds. At 25 fps that is 750 frames, and
// width() gives this frame count, not the 1000 pixels of the view.
void TestTimelineSlider::nullEndMakesThirtySeconds()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(10, 0, 0, 0), Media::Timecode()));
    QCOMPARE(timeline.d->period.end(), tc(10, 0, 30, 0));
    QCOMPARE(timeline.slider->width(), 750);
}

void TestTimelineSlider::labelsShowTheEnds()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 5, 0, 0)));
    QCOMPARE(timeline.d->startLabel->text(), QStringLiteral("10:00:00:00"));
    QCOMPARE(timeline.d->endLabel->text(), QStringLiteral("10:05:00:00"));
    // At zoom 1 the start's text begins at the view's left edge and the end's text ends at its
    // right edge.
    const QRectF start = timeline.d->startLabel->sceneBoundingRect();
    const QRectF end = timeline.d->endLabel->sceneBoundingRect();
    // A pixel of difference is allowed, as text extents depend on the font and need not fall on
    // whole pixels.
    QVERIFY2(qAbs(start.left()) <= 1, qPrintable(QString::number(start.left())));
    QVERIFY2(qAbs(end.right() - 1000) <= 1, qPrintable(QString::number(end.right())));
    // Scene y grows downwards, so a larger top means that the label lies below the baseline.
    QVERIFY(start.top() > timeline.d->baseline);
}

// The player may report the same position many times; a repeat must have no effect on the
// selection.
void TestTimelineSlider::sameFrameTwiceAnnouncesNothing()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    // A sequence entry is an id with its available and its used period. This one covers the whole
    // period, so frame 10 is sure to lie in it and cause an announcement.
    timeline.slider->setBreakpoints({{7, {frames(100), frames(100)}}}, {}, false);
    QSignalSpy announced(QormSignals::instance(), &QormSignals::signalSequenceSelectionChanged);
    timeline.slider->setCurrentTimecode(frame(10));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(timeline.d->cursor->inFrame(), 10.0);
    timeline.slider->setCurrentTimecode(frame(10));
    // The entry is not selected as a mark, so another frame inside it would be announced again; it
    // is the unchanged frame that keeps the count at 1.
    QCOMPARE(announced.count(), 1);
    // A null timecode takes the cursor off the ruler.
    timeline.slider->setCurrentTimecode(Media::Timecode());
    QCOMPARE(timeline.d->cursor->inFrame(), -1.0);
}

void TestTimelineSlider::otherRateChangesNothing()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setCurrentTimecode(frame(5));
    // Besides keeping the log quiet, ignoreMessage makes the test fail if the warning never
    // appears, so the warning is checked as well.
    QTest::ignoreMessage(QtWarningMsg, "setCurrentTimecode - timecode doesn't match period framerate");
    timeline.slider->setCurrentTimecode(Media::Timecode(0, 0, 1, 0, Media::FrameRate(30, 1, false)));
    // The timecode of another rate is dropped, not converted: one second would have moved the
    // cursor away from frame 5.
    QCOMPARE(timeline.d->cursor->inFrame(), 5.0);
}

// With no period set, the first position makes one that starts at zero and counts at the
// position's own rate, so 2 seconds at 25 fps become frame 50.
void TestTimelineSlider::nullPeriodTakesTheTimecodesRate()
{
    Timeline timeline;
    QTest::ignoreMessage(QtWarningMsg, "setCurrentTimecode - no period set up");
    timeline.slider->setCurrentTimecode(tc(0, 0, 2, 0));
    QCOMPARE(timeline.d->period, Media::TimecodePeriod(tc(0, 0, 0, 0), tc(0, 1, 10, 0)));
    QCOMPARE(timeline.d->cursor->inFrame(), 50.0);
}

void TestTimelineSlider::growingExtendsThePeriod()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(0, 0, 0, 0), tc(0, 1, 0, 0)));
    timeline.slider->setCurrentTimecode(tc(0, 0, 20, 0));
    // Without growing the cursor goes past the end.
    timeline.slider->setCurrentTimecode(tc(0, 1, 10, 0));
    QCOMPARE(timeline.d->period.end(), tc(0, 1, 0, 0));
    // The cursor goes back to 20 seconds so that 00:01:10:00 arrives below as a change of frame,
    // this time with growing on.
    timeline.slider->setCurrentTimecode(tc(0, 0, 20, 0));
    timeline.slider->setGrowingEnabled(true);
    QVERIFY(timeline.slider->isGrowingEnabled());
    timeline.slider->setCurrentTimecode(tc(0, 1, 10, 0));
    // The new end is the reported position plus 30 seconds: 1:10 becomes 1:40.
    QCOMPARE(timeline.d->period.end(), tc(0, 1, 40, 0));
    QCOMPARE(timeline.d->endLabel->text(), QStringLiteral("00:01:40:00"));
    // The call that extends the period leaves the cursor at its old place, 20 * 25 = 500. The next
    // report of the same position moves it, to 70 * 25 = 1750.
    QCOMPARE(timeline.d->cursor->inFrame(), 500.0);
    timeline.slider->setCurrentTimecode(tc(0, 1, 10, 0));
    QCOMPARE(timeline.d->cursor->inFrame(), 1750.0);
}

// Going back from a live capture to a clip: the clip's period is set while growing is still on
// and the cursor stands far past the clip's end; the period stays the clip's.
void TestTimelineSlider::shorterPeriodIsNotGrown()
{
    Timeline timeline;
    timeline.slider->setGrowingEnabled(true);
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(0, 0, 0, 0), tc(0, 1, 40, 0)));
    // 1:10 lies within the period, so this only moves the cursor, to frame 1750, far beyond the 75
    // frames of the clip set next.
    timeline.slider->setCurrentTimecode(tc(0, 1, 10, 0));
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(0, 0, 0, 0), tc(0, 0, 2, 24)));
    QCOMPARE(timeline.d->period.end(), tc(0, 0, 2, 24));
    QCOMPARE(timeline.d->endLabel->text(), QStringLiteral("00:00:02:24"));
    QVERIFY(timeline.slider->isGrowingEnabled());
    // A live position past the end still grows it.
    timeline.slider->setCurrentTimecode(tc(0, 0, 5, 0));
    // 5 seconds plus 30 gives 35, the same rule as for any growing period.
    QCOMPARE(timeline.d->period.end(), tc(0, 0, 35, 0));
}

// A position inside a sequence entry announces that entry until its mark is selected. The slider
// itself only announces; selecting the marks is left to selectSequenceEntries.
void TestTimelineSlider::sequenceSelectionFollowsThePlayhead()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    const Media::TimecodePeriod ten = frames(11); // 10 frames
    timeline.slider->setBreakpoints({{1, {ten, ten}}, {2, {ten, ten}}, {3, {ten, ten}}}, {}, false);
    QSignalSpy announced(QormSignals::instance(), &QormSignals::signalSequenceSelectionChanged);
    // The entries lie at 0…10, 11…21 and 22…32.
    timeline.slider->setCurrentTimecode(frame(15));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.last().at(0).value<QList<int>>(), QList<int> {2});
    QCOMPARE(timeline.d->selectedEntries, QList<int> {2});
    // Not yet selected as a mark: the next position in it announces again.
    timeline.slider->setCurrentTimecode(frame(16));
    QCOMPARE(announced.count(), 2);
    // Selecting the mark adds no announcement of its own, and it ends the repeats: the count is
    // still 2 after this call and the next position.
    timeline.slider->selectSequenceEntries({2});
    timeline.slider->setCurrentTimecode(frame(17));
    QCOMPARE(announced.count(), 2);
    // Between entries nothing is in the walk, and the unchanged list is announced.
    timeline.slider->setCurrentTimecode(frame(50));
    QCOMPARE(announced.count(), 3);
    QCOMPARE(announced.last().at(0).value<QList<int>>(), QList<int> {2});
}

// With extendSelection set, the entry under the playhead is toggled in the list instead of
// replacing it: entry 2 is added at frame 11, and entry 1, already listed, is taken out at frame
// 3.
void TestTimelineSlider::extendSelectionToggles()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    const Media::TimecodePeriod ten = frames(11);
    timeline.slider->setBreakpoints({{1, {ten, ten}}, {2, {ten, ten}}}, {}, false);
    QSignalSpy announced(QormSignals::instance(), &QormSignals::signalSequenceSelectionChanged);
    timeline.slider->setCurrentTimecode(frame(5));
    QCOMPARE(timeline.d->selectedEntries, QList<int> {1});
    // Frame 10 is the first entry's out frame and frame 11 the second's in frame; 10 lies in
    // the first only.
    timeline.d->extendSelection = true;
    timeline.slider->setCurrentTimecode(frame(11));
    QCOMPARE(timeline.d->selectedEntries, (QList<int> {1, 2}));
    QVERIFY(!timeline.d->extendSelection);
    // The flag holds for one position and is reset by it, so it has to be set again for each
    // toggle.
    timeline.d->extendSelection = true;
    timeline.slider->setCurrentTimecode(frame(3));
    QCOMPARE(timeline.d->selectedEntries, QList<int> {2});
    QCOMPARE(announced.count(), 3);
}

// An in point that waits is held as interactionMark until the player reports a position. That
// report is sent once through inChanged with the entry's id, and the waiting ends.
void TestTimelineSlider::waitingInPointCommitsOnceReported()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->addLogEntry(4, frame(10), frame(30), QImage(), QString(), Qt::red);
    Mark *entry = timeline.d->findMark(Mark::LogEntry, 4);
    QSignalSpy in(timeline.slider, &AbstractTimelineInterface::inChanged);
    timeline.d->interactionMark = entry;
    timeline.slider->setCurrentTimecode(frame(12));
    QCOMPARE(in.count(), 1);
    // The frame sent is the one the player reported, 12, and not the mark's own in frame, 10.
    QCOMPARE(in.at(0).at(0).value<Media::Timecode>(), frame(12));
    QCOMPARE(in.at(0).at(1).toInt(), 4);
    QVERIFY(!timeline.d->interactionMark);
    // With nothing waiting any more, a further position must not change the log again.
    timeline.slider->setCurrentTimecode(frame(13));
    QCOMPARE(in.count(), 1);
}

void TestTimelineSlider::waitingInPointCommitsOnTheCursorsFrame()
{
    // An in point dragged onto the frame the cursor stands on: the player reports that frame,
    // and the log still gets it.
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setCurrentTimecode(frame(20));
    timeline.slider->addLogEntry(4, frame(10), frame(30), QImage(), QString(), Qt::red);
    QSignalSpy in(timeline.slider, &AbstractTimelineInterface::inChanged);
    timeline.d->interactionMark = timeline.d->findMark(Mark::LogEntry, 4);
    // The frame is unchanged, yet the waiting mark must still be handled: a shortcut for repeated
    // frames that came before the commit would lose the new in point.
    timeline.slider->setCurrentTimecode(frame(20));
    QCOMPARE(in.count(), 1);
    QCOMPARE(in.at(0).at(0).value<Media::Timecode>(), frame(20));
}

void TestTimelineSlider::removedLogEntryNoLongerWaits()
{
    // Each way of removing log-entry marks drops the one waiting for the player (the sanitizer
    // build catches a use of the freed mark).
    for (int way = 0; way < 3; ++way) {
        Timeline timeline;
        timeline.slider->setStartAndEnd(frames(100));
        timeline.slider->addLogEntry(4, frame(10), Media::Timecode(), QImage(), QString(), Qt::red);
        timeline.d->interactionMark = timeline.d->findMark(Mark::LogEntry, 4);
        if (way == 0)
            timeline.slider->removeLogEntry(4);
        else if (way == 1)
            timeline.slider->removeAllLogEntries();
        else
            timeline.slider->setBreakpoints({}, {}, false);
        QVERIFY(!timeline.d->interactionMark);
        QSignalSpy in(timeline.slider, &AbstractTimelineInterface::inChanged);
        // A position report is what would commit a waiting mark, so a pointer left behind would be
        // used here.
        timeline.slider->setCurrentTimecode(frame(40));
        QCOMPARE(in.count(), 0);
    }
}

// The two distances differ on purpose of the check: an entry is picked up at close range and
// dropped only at a wider one, so a playhead near the limit does not make the announcement
// flicker.
void TestTimelineSlider::proximityAnnouncesTheNearestEntry()
{
    // At 25 fps: the next entry counts within 12 frames, the one announced stays within 25.
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1000));
    timeline.slider->addLogEntry(1, frame(100), Media::Timecode(), QImage(), QString(), Qt::red);
    timeline.slider->addLogEntry(2, frame(300), frame(400), QImage(), QString(), Qt::red);
    QSignalSpy near(QormSignals::instance(), &QormSignals::signalMarkerInProximity);
    // Frame 90 is 10 before entry 1, within 12, so the entry is announced.
    timeline.slider->setCurrentTimecode(frame(90));
    QCOMPARE(near.count(), 1);
    QCOMPARE(near.last().at(0).toInt(), 1);
    timeline.slider->setCurrentTimecode(frame(110));
    // Now 10 frames past the entry, still within 25, so nothing new is sent.
    QCOMPARE(near.count(), 1);
    timeline.slider->setCurrentTimecode(frame(130));
    QCOMPARE(near.count(), 2);
    // At 30 frames past, the entry is given up, and -1 tells that no entry is near.
    QCOMPARE(near.last().at(0).toInt(), -1);
    timeline.slider->setCurrentTimecode(frame(295));
    // Frame 295 is 5 before the in point of entry 2.
    QCOMPARE(near.last().at(0).toInt(), 2);
}

void TestTimelineSlider::logEntries()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    timeline.slider->addLogEntry(1, frame(10), frame(20), picture, QStringLiteral("one"), Qt::red);
    timeline.slider->addLogEntry(2, frame(40), Media::Timecode(), QImage(), QStringLiteral("two"), Qt::blue);
    Mark *one = timeline.d->findMark(Mark::LogEntry, 1);
    Mark *two = timeline.d->findMark(Mark::LogEntry, 2);
    QVERIFY(one && two);
    QCOMPARE(one->inFrame(), 10.0);
    QCOMPARE(one->outFrame(), 20);
    QVERIFY(one->isValidRange());
    // The 64 by 48 picture is reduced to 32 pixels wide with its proportions kept.
    QCOMPARE(one->thumbnail().size(), QSize(32, 24));
    // A null out timecode is held as -1, which makes the entry a marker without a range.
    QCOMPARE(two->outFrame(), -1);
    QVERIFY(!two->isValidRange());
    // Two log entries and the three marks the timeline keeps itself; those three are what remains
    // at the end of the test.
    QCOMPARE(timeline.d->marks.size(), 5);

    timeline.slider->updateLogEntry(1, frame(12), frame(12), QImage(), QStringLiteral("uno"), QColor());
    QCOMPARE(one->inFrame(), 12.0);
    // Out equal to in: a marker, not a range.
    QVERIFY(!one->isValidRange());
    // This form of updateLogEntry takes over the colour as given, even an invalid one, unlike the
    // shorter form below, which keeps the old colour in that case.
    QVERIFY(!one->colour().isValid());
    QCOMPARE(one->text(), QStringLiteral("uno"));
    // Updating in and out also leaves the entry selected, without a call to selectLog.
    QVERIFY(one->isSelected());
    QCOMPARE(timeline.slider->selectedLog(), 1);

    timeline.slider->updateLogEntry(2, QStringLiteral("deux"), QColor());
    QCOMPARE(two->colour(), QColor(Qt::blue));
    QCOMPARE(two->text(), QStringLiteral("deux"));
    timeline.slider->updateLogEntry(2, QStringLiteral("deux"), Qt::yellow);
    QCOMPARE(two->colour(), QColor(Qt::yellow));
    // Unknown ids change nothing.
    timeline.slider->updateLogEntry(9, QStringLiteral("x"), Qt::yellow);
    timeline.slider->removeLogEntry(9);
    QCOMPARE(timeline.d->marks.size(), 5);

    // Selected, a marker takes the big handle's room, and gives it back when the scene clears
    // the selection.
    const QRectF small = two->boundingRect();
    timeline.slider->selectLog(2);
    QVERIFY(two->boundingRect().width() > small.width());
    // The selection is cleared through the scene, not the slider, so the mark itself has to follow
    // the change and shrink again.
    timeline.scene.clearSelection();
    QCOMPARE(two->boundingRect(), small);

    timeline.slider->removeLogEntry(1);
    // The entry is looked up by id, as the pointer in one must not be used after the removal.
    QVERIFY(!timeline.d->findMark(Mark::LogEntry, 1));
    QCOMPARE(timeline.slider->selectedLog(), -1);
    timeline.slider->removeAllLogEntries();
    QCOMPARE(timeline.d->marks.size(), 3);
}

// The whole truth table of the two switches: a mark shows only when log markers are both allowed
// and switched on.
void TestTimelineSlider::logEntryVisibility_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("visible");
    QTest::newRow("both") << true << true << true;
    QTest::newRow("not allowed") << false << true << false;
    QTest::newRow("not shown") << true << false << false;
    QTest::newRow("neither") << false << false << false;
}

void TestTimelineSlider::logEntryVisibility()
{
    QFETCH(bool, allow);
    QFETCH(bool, show);
    QFETCH(bool, visible);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->addLogEntry(1, frame(10), Media::Timecode(), QImage(), QString(), Qt::red);
    timeline.slider->allowLogMarkers(allow);
    timeline.slider->setShowLogMarkers(show);
    // showLogMarkers returns the user-side switch alone, so it stays true even while markers are
    // not allowed.
    QCOMPARE(timeline.slider->showLogMarkers(), show);
    QCOMPARE(timeline.d->findMark(Mark::LogEntry, 1)->isVisible(), visible);
    // Entries added later follow the same rule.
    timeline.slider->addLogEntry(2, frame(20), Media::Timecode(), QImage(), QString(), Qt::red);
    QCOMPARE(timeline.d->findMark(Mark::LogEntry, 2)->isVisible(), visible);
}

void TestTimelineSlider::selectLogRaisesTheMark()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    for (int id = 1; id <= 3; ++id)
        timeline.slider->addLogEntry(id, frame(10 * id), Media::Timecode(), QImage(), QString(), Qt::red);
    // Selecting an entry also lifts it to z 1, above its unselected neighbours at 0, so it is not
    // covered where marks overlap.
    timeline.slider->selectLog(1);
    Mark *one = timeline.d->findMark(Mark::LogEntry, 1);
    QVERIFY(one->isSelected());
    QCOMPARE(one->zValue(), 1.0);
    timeline.slider->selectLog(2);
    // Only one log entry is selected at a time, and the one left goes back to z 0.
    QVERIFY(!one->isSelected());
    QCOMPARE(timeline.d->findMark(Mark::LogEntry, 2)->zValue(), 1.0);
    QCOMPARE(one->zValue(), 0.0);
    // An unknown id clears the selection instead of keeping the old one.
    timeline.slider->selectLog(99);
    QCOMPARE(timeline.slider->selectedLog(), -1);
}

// Entries are laid end to end: each starts one frame after the out frame of the one before, and
// its out frame is its in frame plus its length. Lengths 10 and 20 give 0 to 10 and 11 to 31.
void TestTimelineSlider::setBreakpoints_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QList<int>>("ins");
    QTest::addColumn<QList<int>>("outs");
    QTest::newRow("10 and 20") << QList<int> {10, 20} << QList<int> {0, 11} << QList<int> {10, 31};
    QTest::newRow("one") << QList<int> {5} << QList<int> {0} << QList<int> {5};
    // An entry of length 0 still takes one frame, 0 to 0, so the next one starts at 1 and ends at
    // 1 + 3 = 4.
    QTest::newRow("empty entry") << QList<int> {0, 3} << QList<int> {0, 1} << QList<int> {0, 4};
}

void TestTimelineSlider::setBreakpoints()
{
    QFETCH(QList<int>, lengths);
    QFETCH(QList<int>, ins);
    QFETCH(QList<int>, outs);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    // Added only to see it disappear when the layout is rebuilt.
    timeline.slider->addLogEntry(1, frame(10), Media::Timecode(), QImage(), QString(), Qt::red);
    QList<AbstractTimelineInterface::SequenceEntry> entries;
    for (int i = 0; i < lengths.size(); ++i) {
        // 3 frames of media before the used part and 4 after.
        const Media::TimecodePeriod used(tc(1, 0, 0, 3), tc(1, 0, 0, 3) + lengths.at(i));
        const Media::TimecodePeriod available(tc(1, 0, 0, 0), used.end() + 4);
        entries.append({100 + i, {available, used}});
    }
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    // One picture is passed however many entries there are, so the later entries have none of
    // their own.
    timeline.slider->setBreakpoints(entries, {picture}, false);
    const QList<Mark *> marks = timeline.d->marksOfType(Mark::SequenceEntry);
    QCOMPARE(marks.size(), lengths.size());
    // The log entries went with the old layout.
    QVERIFY(timeline.d->marksOfType(Mark::LogEntry).isEmpty());
    for (int i = 0; i < marks.size(); ++i) {
        QCOMPARE(marks.at(i)->id(), 100 + i);
        QCOMPARE(marks.at(i)->inFrame(), double(ins.at(i)));
        QCOMPARE(marks.at(i)->outFrame(), outs.at(i));
        // Head room is the distance from the available start to the used start, tail room the
        // distance from the used end to the available end.
        QCOMPARE(marks.at(i)->headRoom(), 3);
        QCOMPARE(marks.at(i)->tailRoom(), 4);
        QCOMPARE(marks.at(i)->zValue(), -2.0);
    }
    // 64 by 32 becomes 32 by 16, again with the proportions kept; an entry without a picture has a
    // thumbnail of 32 by 24.
    QCOMPARE(marks.at(0)->thumbnail().size(), QSize(32, 16));
    if (marks.size() > 1)
        QCOMPARE(marks.at(1)->thumbnail().size(), QSize(32, 24));
}

// With the last argument true, setBreakpoints moves the existing marks instead of making new ones.
void TestTimelineSlider::breakpointsUpdateOnly()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    const Media::TimecodePeriod ten = frames(11);
    timeline.slider->setBreakpoints({{1, {ten, ten}}, {2, {ten, ten}}}, {}, false);
    Mark *second = timeline.d->findMark(Mark::SequenceEntry, 2);
    // Six frames are five steps, so entry 1 shrinks from 0 to 10 down to 0 to 5.
    const Media::TimecodePeriod five = frames(6);
    // The first entry shortened; an unknown id is skipped and lays out nothing.
    timeline.slider->setBreakpoints({{1, {ten, five}}, {9, {ten, ten}}, {2, {ten, ten}}}, {}, true);
    // The address is compared, which proves that the mark was kept and not replaced by an equal
    // one.
    QCOMPARE(timeline.d->findMark(Mark::SequenceEntry, 2), second);
    QCOMPARE(timeline.d->findMark(Mark::SequenceEntry, 1)->outFrame(), 5);
    // Entry 2 follows directly on frame 5; had the unknown id 9 taken room, it would start later.
    QCOMPARE(second->inFrame(), 6.0);
    QCOMPARE(second->outFrame(), 16);
    QCOMPARE(timeline.d->marksOfType(Mark::SequenceEntry).size(), 2);
}

void TestTimelineSlider::selectSequenceEntries()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    const Media::TimecodePeriod ten = frames(11);
    timeline.slider->setBreakpoints({{1, {ten, ten}}, {2, {ten, ten}}, {3, {ten, ten}}}, {}, false);
    timeline.slider->selectSequenceEntries({3, 1, 8});
    // The result comes in the order of the layout, not of the request, and the unknown id 8 is
    // left out.
    QCOMPARE(timeline.slider->selectedSequenceEntries(), (QList<int> {1, 3}));
    timeline.slider->selectSequenceEntries({2});
    // A new selection replaces the earlier one; it is not added to it.
    QCOMPARE(timeline.slider->selectedSequenceEntries(), QList<int> {2});
}

void TestTimelineSlider::onlineSections()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setOnlineSections({frames(20)}, {Media::TimecodePeriod(frame(50), frame(60))});
    QList<Mark *> online = timeline.d->marksOfType(Mark::OnlineSection);
    QList<Mark *> archived = timeline.d->marksOfType(Mark::ArchivedSection);
    QCOMPARE(online.size(), 1);
    QCOMPARE(archived.size(), 1);
    QCOMPARE(archived.at(0)->inFrame(), 50.0);
    QCOMPARE(archived.at(0)->outFrame(), 60);
    // Where the two kinds overlap, online sections at -1 lie above archived ones at -2, and both
    // lie below log entries, which start at 0.
    QCOMPARE(online.at(0)->zValue(), -1.0);
    QCOMPARE(archived.at(0)->zValue(), -2.0);
    // Hidden sections take no room.
    QVERIFY(online.at(0)->boundingRect().isEmpty());
    timeline.slider->setShowOnlineMarkers(true);
    QVERIFY(!online.at(0)->boundingRect().isEmpty());
    // Each call replaces the sections of both kinds, so two empty lists leave just the timeline's
    // own three marks.
    timeline.slider->setOnlineSections({}, {});
    QCOMPARE(timeline.d->marks.size(), 3);
}

void TestTimelineSlider::trims()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(Media::TimecodePeriod(tc(1, 0, 0, 0), tc(1, 0, 4, 0)));
    QVERIFY(timeline.slider->trimIn().isNull() == false); // both handles start at frame 0
    // A null timecode removes that trim: trimIn is null afterwards, while the out point is set as
    // usual.
    timeline.slider->setTrimInAndOut(Media::Timecode(), tc(1, 0, 2, 0));
    QVERIFY(timeline.slider->trimIn().isNull());
    QCOMPARE(timeline.slider->trimOut(), tc(1, 0, 2, 0));
    timeline.slider->setTrimIn(tc(1, 0, 1, 0));
    QCOMPARE(timeline.slider->trimIn(), tc(1, 0, 1, 0));
    QCOMPARE(timeline.slider->trimOut(), tc(1, 0, 2, 0));
    timeline.slider->setTrimOut(tc(1, 0, 3, 0));
    QCOMPARE(timeline.slider->trimOut(), tc(1, 0, 3, 0));
    // The trim-out handle is a single point, so its position is held as an in frame: 3 * 25 = 75.
    QCOMPARE(timeline.d->trimOutMark->inFrame(), 75.0);
    // The handles keep their positions while hidden; showing them is a separate switch.
    QVERIFY(!timeline.d->trimInMark->isVisible());
    timeline.slider->setShowTrimMarkers(true);
    QVERIFY(timeline.d->trimInMark->isVisible() && timeline.d->trimOutMark->isVisible());
}

// Read-only blocks the single setters, which leave the old trims in place, but not
// setTrimInAndOut.
void TestTimelineSlider::readOnlyKeepsTrims()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setTrimInAndOut(frame(10), frame(20));
    timeline.slider->setReadOnly(true);
    timeline.slider->setTrimIn(frame(1));
    timeline.slider->setTrimOut(frame(2));
    QCOMPARE(timeline.slider->trimIn(), frame(10));
    QCOMPARE(timeline.slider->trimOut(), frame(20));
    // The controller's own placing goes through.
    timeline.slider->setTrimInAndOut(frame(3), frame(4));
    QCOMPARE(timeline.slider->trimOut(), frame(4));
}

// Rows vary the unit, a start off any whole second, the numbering and the view's place in the
// period; anchor is the frame that zoomAround holds still.
void TestTimelineSlider::tickWalks_data()
{
    QTest::addColumn<Media::TimecodePeriod>("period");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("anchor");

    const Media::FrameRate ntsc(30000, 1001, true);
    QTest::newRow("whole minute") << frames(1500) << 1.0 << 0;
    QTest::newRow("zoomed middle") << frames(90000) << 50.0 << 45000;
    QTest::newRow("odd start, frames") << Media::TimecodePeriod(tc(10, 0, 3, 7), tc(10, 0, 9, 2)) << 3.0 << 80;
    QTest::newRow("odd start, seconds") << Media::TimecodePeriod(tc(10, 0, 3, 7), tc(10, 20, 0, 0)) << 2.0 << 10000;
    // Drop-frame numbering skips the numbers 0 and 1 at each minute that is not a multiple of ten.
    // This period runs over 01:00:00, where nothing is skipped, and 01:01:00, where two numbers
    // are.
    QTest::newRow("drop frame") << Media::TimecodePeriod(
        Media::Timecode(0, 59, 0, 0, ntsc), Media::Timecode(1, 2, 0, 0, ntsc))
                                << 4.0 << 3000;
    // 24 hours at 25 fps are 2,160,000 frames, so the anchor is the last one, and a walk must end
    // there without running over midnight. The huge zoom is cut to the limit of 20 pixels per
    // frame.
    QTest::newRow("24 hours, last second")
        << Media::TimecodePeriod(tc(0, 0, 0, 0), tc(23, 59, 59, 24)) << 1e9 << 2159999;
}

void TestTimelineSlider::tickWalks()
{
    QFETCH(Media::TimecodePeriod, period);
    QFETCH(double, zoom);
    QFETCH(int, anchor);
    Timeline timeline;
    timeline.slider->setStartAndEnd(period);
    timeline.d->zoomAround(zoom, anchor);
    const QVector<RulerTick> fromStart = timeline.d->visibleTicks(TickWalk::FromPeriodStart);
    const QVector<RulerTick> fromView = timeline.d->visibleTicks(TickWalk::FromViewStart);
    // Checked before first() is called below, which needs at least one tick.
    QVERIFY(!fromView.isEmpty());
    // The walk from the view's start draws the same ticks from its first one on; the walk from
    // the period's start only adds those left of the view.
    const double left = timeline.d->frameAtSceneX(0);
    QVector<RulerTick> visible;
    for (int i = 0; i < fromStart.size(); ++i)
        if (fromStart.at(i).frame >= fromView.first().frame)
            visible.append(fromStart.at(i));
    // Both the frames and the tick classes must agree, so scrolling cannot change which ticks are
    // drawn long.
    QCOMPARE(fromView, visible);
    // The walk has to begin at or before the left edge, or a tick would be missing there; frame 0
    // is the earliest possible start.
    QVERIFY(fromView.first().frame <= qMax(0.0, left));
}

// A tick is a frame with a class: 2 on a whole second, 1 where the frame number is a multiple of
// 5, 0 otherwise. With 25 frames to the second, steps of 2 go from 24 to 26, so second 1 has odd
// frame numbers and no tick of class 2.
void TestTimelineSlider::twoFrameTickClasses()
{
    // 2-frame unit at 25 fps from a whole second: frames 0, 2 … 24 of it, then 1, 3 … 23.
    const Snap unit {2, 0, 0};
    const QVector<RulerTick> ticks = rulerTicks(frames(75), unit, 0, 50, TickWalk::FromPeriodStart);
    QVector<RulerTick> expected;
    for (int f = 0; f <= 24; f += 2)
        expected.append({f, f == 0 ? 2 : f % 5 == 0 ? 1 : 0});
    for (int f = 1; f <= 23; f += 2)
        expected.append({25 + f, f % 5 == 0 ? 1 : 0});
    expected.append({50, 2});
    QCOMPARE(ticks, expected);
    // The class sets the length of the tick, growing from 2 to 9.
    QCOMPARE(tickLength(0), 2);
    QCOMPARE(tickLength(1), 5);
    QCOMPARE(tickLength(2), 9);
}

// Steps of seconds and minutes count in timecode numbers, not in frames. From 00:00:59:10, 30
// frames would lead to 00:01:00:12, since two numbers are skipped at the minute; the step of one
// second has to give 00:01:00:10 so that ticks stay on the same frame number.
void TestTimelineSlider::incrementKeepsTheFrameNumber()
{
    const Media::FrameRate ntsc(30000, 1001, true);
    const Media::Timecode start(0, 0, 59, 10, ntsc);
    QCOMPARE(incrementTimecode(start, Snap {0, 1, 0}), Media::Timecode(0, 1, 0, 10, ntsc));
    QCOMPARE(incrementTimecode(start, Snap {0, 0, 1}), Media::Timecode(0, 1, 59, 10, ntsc));
    // A step in frames does carry: 20 + 5 reaches 25, which is frame 0 of the next second.
    QCOMPARE(incrementTimecode(tc(0, 0, 0, 20), Snap {5, 0, 0}), tc(0, 0, 1, 0));
}

// Supplies main() with the application object that graphics items and fonts need. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTimelineSlider)
#include "tst_timeline_slider.moc"
