// The timeline through its view: the marker popup, the marks' presses and drags (bounded, snapped,
// the sequence entries' deltas, the interaction timer), the scroll bar and the zoom animation,
// and the ruler's keys, clicks, drags, wheel and rubber band, with the view resized.
#include "FixtureResources.h"
#include "TimelineTestSupport.h"

#include "interchange/nle/NLE.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/timeline/MarkerPopup.h"
#include "ui/timeline/TimelineResizeAnimation.h"
#include "ui/widgets/ColorGrid.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace TimelineTestSupport;

namespace {

// Reads the first argument of the emission at index, so it suits signals that carry their timecode
// first, as currentChanged, inChanged, outChanged and the trim signals do. The index must be below
// spy.count(), which is why the tests compare the count first.
Media::Timecode timecodeOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<Media::Timecode>();
}

// The timecodes a spy caught, as text.
QStringList timecodes(const QSignalSpy &spy)
{
    QStringList texts;
    // The order of emission is kept and later arguments are dropped. Comparing the result with a
    // one-element list therefore checks the number of emissions as well as the timecode.
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).value<Media::Timecode>().toString(Media::Timecode::FormatColon);
    return texts;
}

} // namespace

// The tests send input through a Timeline's view, then check the emitted signals and the state
// behind d. A view 1000 pixels wide keeps 9 pixels free at each side, so 983 frames come out at
// one pixel a frame, with frame n at x = n + 9. Calls of setCurrentTimecode() play the part of the
// player's answer. A slot ending in _data supplies the rows for the test of the same name, which
// runs once for each row.
class TestTimelineInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // The popup and the labels.
    void popupCommitsOnEveryClose_data();
    void popupCommitsOnEveryClose();
    void popupWithColourOutsideThePalette();
    void popupOpensAboveTheMark();
    void popupOnlyForLogEntries();

    // The marks.
    void boundedFrames_data();
    void boundedFrames();
    void snapping_data();
    void snapping();
    void trimHandlesStopAtEachOther();
    void logEntryDrags();
    void releaseInsideTheIntervalReportsOnce();
    void breakChangedDeltas_data();
    void breakChangedDeltas();
    void neighbourFollowsAHeadDrag();
    void sectionLineTakesNoPress();
    void readOnlyMarksStay();
    void tintedHandlesKeepColoursApart();

    // The scroll bar and the zoom animation.
    void scrollBarClickPages_data();
    void scrollBarClickPages();
    void scrollBarDragStopsAtTheStart();
    void scrollBarWheelZooms();
    void scrollBarRightClickZoomsOut();
    void animationAnchorWithNoFiniteResult();

    // The ruler's input.
    void stepKeys_data();
    void stepKeys();
    void stepKeyOverrideHonoured();
    void stepsStopAtTheEnds();
    void returnOpensThePopup();
    void pressPicksAPosition();
    void controlClickTogglesEntries();
    void shiftDragSnapsToSeconds();
    void rubberBand_data();
    void rubberBand();
    void wheelStepsTheCursor();
    void resizeWhileZoomedPinsTheEnd();

private:
    // A member, so the settings file is redirected before QtTest calls the first slot, and the
    // temporary folder lasts until the test object is destroyed.
    LocalSettings m_settings;
};

// Checks that the temporary folder could be made before anything depends on it. The preferred NLE
// is set here, ahead of the tests that take their colours from NLE::markerColours().
void TestTimelineInput::initTestCase()
{
    QVERIFY(m_settings.isValid());
    FixtureResources::install();
    NLE::setPreferredNLE(NLE::NoNLE);
}

// QtTest calls this before each test function and again before each data row, so settings stored
// by one row don't reach the next.
void TestTimelineInput::init()
{
    LocalSettings::clear();
}

void TestTimelineInput::popupCommitsOnEveryClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// Edits the comment and the colour, closes the popup by the row's key and expects one signal for
// each of the two, with the mark already carrying the new values.
void TestTimelineInput::popupCommitsOnEveryClose()
{
    QFETCH(int, key);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    const QColor first = NLE::markerColours().first();
    timeline.slider->addLogEntry(3, frame(10), Media::Timecode(), QImage(), QStringLiteral("old"), first);
    QSignalSpy comments(timeline.slider, &AbstractTimelineInterface::markerCommentChanged);
    QSignalSpy colours(timeline.slider, &AbstractTimelineInterface::markerColorChanged);
    // The popup has no parent and deletes itself once closed, so the test doesn't delete it. The
    // QPointer below turns null when that has happened.
    auto *popup = new MarkerPopup(nullptr, timeline.slider, 3, first, QStringLiteral("old"));
    QPointer<MarkerPopup> alive(popup);
    QCOMPARE(popup->commentEdit()->text(), QStringLiteral("old"));
    QCOMPARE(popup->commentEdit()->accessibleName(), QStringLiteral("Comment"));
    QCOMPARE(popup->colorGrid()->colors(), NLE::markerColours());
    popup->show();
    popup->commentEdit()->setText(QStringLiteral("new comment"));
    // Index 2 differs from the first colour the entry started with, so there is a change to
    // report. The list needs at least three colours for this.
    popup->colorGrid()->setColor(NLE::markerColours().at(2));
    QTest::keyClick(popup, Qt::Key(key));
    // No event loop has run since the key, so these counts show that the commit takes place within
    // the key press itself.
    QCOMPARE(comments.count(), 1);
    QCOMPARE(comments.at(0).at(0).toString(), QStringLiteral("new comment"));
    QCOMPARE(comments.at(0).at(1).toInt(), 3);
    QCOMPARE(colours.count(), 1);
    QCOMPARE(colours.at(0).at(0).value<QColor>(), NLE::markerColours().at(2));
    Mark *mark = timeline.d->findMark(Mark::LogEntry, 3);
    QCOMPARE(mark->text(), QStringLiteral("new comment"));
    QCOMPARE(mark->colour(), NLE::markerColours().at(2));
    // Deletion waits for the event loop, which QTRY_VERIFY keeps running. The raw popup pointer
    // must not be used after this.
    QTRY_VERIFY(!alive);
    // Committed once, though a finished edit queues a second close.
    QCOMPARE(comments.count(), 1);
}

// An entry may carry a colour that the grid doesn't offer. Closing the popup untouched must then
// leave that colour as it is.
void TestTimelineInput::popupWithColourOutsideThePalette()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    const QColor outside(1, 2, 3);
    timeline.slider->addLogEntry(3, frame(10), Media::Timecode(), QImage(), QString(), outside);
    QSignalSpy comments(timeline.slider, &AbstractTimelineInterface::markerCommentChanged);
    QSignalSpy colours(timeline.slider, &AbstractTimelineInterface::markerColorChanged);
    auto *popup = new MarkerPopup(nullptr, timeline.slider, 3, outside, QString());
    // Column -1 means that no colour in the grid is selected.
    QCOMPARE(popup->colorGrid()->selectedColumn(), -1);
    popup->show();
    popup->close();
    // The close commits the comment even though its text is unchanged, but with nothing selected
    // in the grid there is no colour to report. A colour signal here would replace the entry's own
    // colour.
    QCOMPARE(comments.count(), 1);
    QCOMPARE(colours.count(), 0);
    QCOMPARE(timeline.d->findMark(Mark::LogEntry, 3)->colour(), outside);
}

// Compares global positions: the popup's left edge with the mark's x, and its bottom edge with the
// top of the view.
void TestTimelineInput::popupOpensAboveTheMark()
{
    // Room above the view for the popup on the offscreen screen.
    Timeline timeline(600);
    timeline.view.move(50, 300);
    timeline.view.show();
    // Wait for the window to be exposed before any position is mapped to the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&timeline.view));
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->addLogEntry(3, frame(40), Media::Timecode(), QImage(), QStringLiteral("c"), Qt::red);
    // The editor opens for the selected log entry, so the selection has to come before
    // openMarkerEditor().
    timeline.slider->selectLog(3);
    timeline.d->openMarkerEditor();
    QPointer<MarkerPopup> popup = timeline.d->lastPopup;
    QVERIFY(popup);
    // Scene y 0 is the top edge of the view. In a view 600 pixels wide, 99 frame steps share 582
    // pixels, so frame 40 lies near x = 9 + 40 * 582 / 99, about 244.
    const QPoint mark = timeline.view.mapToGlobal(timeline.view.mapFromScene(QPointF(timeline.d->sceneX(40), 0)));
    // The offscreen screen adds a frame of 2 pixels to windows; the real-window test is exact.
    QVERIFY2(qAbs(popup->x() - mark.x()) <= 2, qPrintable(QString::number(popup->x())));
    // Adding the height gives the popup's bottom edge, which should touch the mark's top.
    // Comparing y alone would depend on how tall the popup is.
    QVERIFY2(qAbs(popup->y() + popup->height() - mark.y()) <= 2, qPrintable(QString::number(popup->y())));
    QVERIFY(popup->windowFlags() & Qt::Popup);
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    popup->close();
    QTRY_VERIFY(!popup);
}

// Tries the editor with no log entry selected: first as the timeline starts out, then with the
// cursor selected, then with a sequence entry selected. lastPopup must stay null throughout.
void TestTimelineInput::popupOnlyForLogEntries()
{
    Timeline timeline;
    timeline.view.show();
    timeline.slider->setStartAndEnd(frames(100));
    // Each sequence entry is an id with two periods, the available one and the used one. Here they
    // are equal, so the entry has no room to grow.
    timeline.slider->setBreakpoints({{1, {frames(11), frames(11)}}}, {}, false);
    timeline.d->openMarkerEditor();
    QVERIFY(!timeline.d->lastPopup);
    timeline.d->cursor->setMarkSelected(true);
    timeline.d->openMarkerEditor();
    QVERIFY(!timeline.d->lastPopup);
    timeline.slider->selectSequenceEntries({1});
    // The cursor is still selected from the step before. Unselecting it leaves the sequence entry
    // as the selection under test.
    timeline.d->cursor->setMarkSelected(false);
    timeline.d->openMarkerEditor();
    QVERIFY(!timeline.d->lastPopup);
}

void TestTimelineInput::boundedFrames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("bounded");
    // A period of 100 frames, the trim-in handle at 20 and the trim-out handle at 60.
    QTest::newRow("trim in inside") << int(Mark::TrimIn) << 30 << 30;
    // The two handles keep at least one frame between them. Asking for 60 or 90 gives trim in 59,
    // one before trim out, and asking trim out for 20 gives 21, one after trim in.
    QTest::newRow("trim in onto trim out") << int(Mark::TrimIn) << 60 << 59;
    QTest::newRow("trim in past trim out") << int(Mark::TrimIn) << 90 << 59;
    QTest::newRow("trim in before start") << int(Mark::TrimIn) << -5 << 0;
    QTest::newRow("trim out inside") << int(Mark::TrimOut) << 40 << 40;
    QTest::newRow("trim out onto trim in") << int(Mark::TrimOut) << 20 << 21;
    // A period of 100 frames ends at frame 99, so 500 is cut to 99 and not to 100.
    QTest::newRow("trim out past the end") << int(Mark::TrimOut) << 500 << 99;
    // The cursor is held by the period alone and may pass both trim handles.
    QTest::newRow("cursor before start") << int(Mark::Current) << -3 << 0;
    QTest::newRow("cursor past the end") << int(Mark::Current) << 100 << 99;
}

// Asks the mark for its bound directly, without a drag, so a failing row points at the bounding
// rule and not at the mouse handling.
void TestTimelineInput::boundedFrames()
{
    QFETCH(int, kind);
    QFETCH(int, asked);
    QFETCH(int, bounded);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    // Both handles must be in place before the question, since each one's limit is taken from the
    // other.
    timeline.slider->setTrimInAndOut(frame(20), frame(60));
    Mark *mark = kind == Mark::TrimIn ? timeline.d->trimInMark
        : kind == Mark::TrimOut       ? timeline.d->trimOutMark
                                      : timeline.d->cursor;
    QCOMPARE(mark->boundedFrame(asked), bounded);
}

void TestTimelineInput::snapping_data()
{
    QTest::addColumn<int>("viewFrames");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("snapped");
    // 10 minutes on 1000 pixels: a 5-second unit; 1,500 frames: 1 second; 100 frames: 1 frame.
    QTest::newRow("trim out, 5 s") << 15000 << int(Mark::TrimOut) << "00:00:12:10"
                                   << "00:00:09:24";
    // The cursor snaps down to the start of its unit, 10:00. The trim-out handle in the row above
    // takes the frame before that start, 09:24, as its frame is the last one kept.
    QTest::newRow("cursor, 5 s") << 15000 << int(Mark::Current) << "00:00:12:10"
                                 << "00:00:10:00";
    // Snapping goes down and not to the nearest unit: 42:24 is one frame short of 43:00 and still
    // becomes 42:00.
    QTest::newRow("trim in, 1 s") << 1500 << int(Mark::TrimIn) << "00:00:42:24"
                                  << "00:00:42:00";
    // Going one frame back from 0 would leave the period, so the trim-out handle stays on frame 0.
    QTest::newRow("trim out at the start") << 1500 << int(Mark::TrimOut) << "00:00:00:05"
                                           << "00:00:00:00";
    // With a unit of one frame there is nothing to snap to, and the trim-out handle isn't moved
    // one frame back either.
    QTest::newRow("frames unit") << 100 << int(Mark::TrimOut) << "00:00:02:13"
                                 << "00:00:02:13";
}

void TestTimelineInput::snapping()
{
    QFETCH(int, viewFrames);
    QFETCH(int, kind);
    QFETCH(QString, asked);
    QFETCH(QString, snapped);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(viewFrames));
    Mark *mark = kind == Mark::TrimIn ? timeline.d->trimInMark
        : kind == Mark::TrimOut       ? timeline.d->trimOutMark
                                      : timeline.d->cursor;
    // snapFrame() works on frame numbers. At 25 fps 00:00:12:10 is frame 310 and a 5-second unit
    // is 125 frames, so the cursor gets 250 and the trim-out handle 249, which reads 00:00:09:24.
    const int f = timeline.d->snapFrame(mark, int(Media::Timecode::fromString(asked, pal()).totalFrames()));
    QCOMPARE(timeline.d->frameToTimecode(f).toString(Media::Timecode::FormatColon), snapped);
}

// Follows one drag of the trim-in handle through its two stages: the handle moves at once, while
// the signals wait for the interaction timer.
void TestTimelineInput::trimHandlesStopAtEachOther()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    timeline.slider->setShowTrimMarkers(true);
    timeline.slider->setTrimInAndOut(frame(100), frame(300));
    QSignalSpy trimIn(timeline.slider, &AbstractTimelineInterface::trimInChanged);
    QSignalSpy current(timeline.slider, &AbstractTimelineInterface::currentChanged);
    // Grab the trim-in handle (left of its frame) and drag it onto and past the trim-out one.
    const QPoint grab(timeline.viewX(100) - 3, 20);
    timeline.press(grab);
    QVERIFY(timeline.d->trimInMark->isSelected());
    // The same 3 pixels are taken off as in the grab, so the pointer's offset to the frame stays
    // constant. Frame 500 is asked for, and the handle stops at 299, one before trim out.
    timeline.move(QPoint(timeline.viewX(500) - 3, 20));
    QCOMPARE(timeline.d->trimInMark->inFrame(), 299.0);
    QVERIFY(timeline.d->interactionTimer->isActive());
    // While the timer runs the drag is visible but not yet reported, which spares listeners a
    // signal for each mouse move.
    QCOMPARE(trimIn.count(), 0);
    // The timer's end reports the handle's frame, and the player follows it.
    timeline.d->interactionTimer->stop();
    timeline.d->trimInMark->slotInteractionTimerTimeout();
    // Frame 299 is 11 * 25 + 24, hence 00:00:11:24.
    QCOMPARE(timecodes(trimIn), QStringList {QStringLiteral("00:00:11:24")});
    QCOMPARE(timecodes(current), QStringList {QStringLiteral("00:00:11:24")});
    timeline.release(QPoint(timeline.viewX(500) - 3, 20));
    // The timer has already reported frame 299 and the handle hasn't moved since, so the release
    // must not report it again.
    QCOMPARE(trimIn.count(), 1);
}

// Drags both ends of a log entry past their limits. The two ends report differently: the in point
// waits for the player's answer, the out point is reported on release.
void TestTimelineInput::logEntryDrags()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    timeline.slider->addLogEntry(5, frame(100), frame(200), QImage(), QString(), Qt::red);
    Mark *entry = timeline.d->findMark(Mark::LogEntry, 5);
    QSignalSpy logs(timeline.slider, &AbstractTimelineInterface::logSelected);
    QSignalSpy outs(timeline.slider, &AbstractTimelineInterface::outChanged);
    QSignalSpy ins(timeline.slider, &AbstractTimelineInterface::inChanged);
    QSignalSpy current(timeline.slider, &AbstractTimelineInterface::currentChanged);

    // The in handle, dragged beyond the out point, stops at out - 1.
    timeline.press(QPoint(timeline.viewX(100) - 2, 24));
    // The press alone selects the entry and announces its id, before any movement.
    QCOMPARE(logs.count(), 1);
    QCOMPARE(logs.at(0).at(0).toInt(), 5);
    QVERIFY(entry->isSelected());
    timeline.move(QPoint(timeline.viewX(400) - 2, 24));
    QCOMPARE(entry->inFrame(), 199.0);
    timeline.release(QPoint(timeline.viewX(400) - 2, 24));
    // Released at once: the player is asked, and the log waits for its answer.
    QCOMPARE(timecodes(current), QStringList {QStringLiteral("00:00:07:24")});
    // interactionMark remembers which mark waits for the player. Without it the answer below
    // couldn't be told from an ordinary change of position.
    QCOMPARE(timeline.d->interactionMark, entry);
    QCOMPARE(ins.count(), 0);
    // This stands for the player arriving at the requested frame. Only now does the log hear of
    // the new in point.
    timeline.slider->setCurrentTimecode(frame(199));
    QCOMPARE(ins.count(), 1);
    QCOMPARE(timecodeOf(ins, 0), frame(199));

    // Dragged before the period's start the in point stays at frame 0 (the fault: frame -1 is the
    // day's last frame).
    timeline.slider->updateLogEntry(5, frame(100), frame(200), QImage(), QString(), Qt::red);
    // The entry was just put back to 100 - 200, so this drag starts from known ends. It goes to x
    // = 1, inside the 9-pixel margin, where the frame under the pointer is negative.
    timeline.press(QPoint(timeline.viewX(100) - 2, 24));
    timeline.move(QPoint(1, 24));
    QCOMPARE(entry->inFrame(), 0.0);
    timeline.release(QPoint(1, 24));

    // The out edge of the selected range, dragged onto the in point, becomes in + 1.
    current.clear();
    timeline.press(QPoint(timeline.viewX(200), 24));
    // The press on the right edge must be taken as a drag of the out point. Otherwise the move
    // below would shift the in point.
    QVERIFY(entry->isOutEdgeDrag());
    timeline.move(QPoint(0, 24));
    // The in point was left on frame 0 by the drag before, so the smallest out point is 1.
    QCOMPARE(entry->outFrame(), 1);
    timeline.release(QPoint(0, 24));
    // There is no setCurrentTimecode() between the release and this check, so the out point
    // doesn't wait for the player. The second argument is the entry's id.
    QCOMPARE(outs.count(), 1);
    QCOMPARE(timecodeOf(outs, 0), frame(1));
    QCOMPARE(outs.at(0).at(1).toInt(), 5);
    QCOMPARE(timecodes(current), QStringList {QStringLiteral("00:00:00:01")});
}

// A quick drag that ends before the timer does must give a single report, made by the release and
// holding the final frame.
void TestTimelineInput::releaseInsideTheIntervalReportsOnce()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    timeline.slider->setShowTrimMarkers(true);
    timeline.slider->setTrimInAndOut(frame(100), frame(800));
    QSignalSpy trimOut(timeline.slider, &AbstractTimelineInterface::trimOutChanged);
    // The trim-out handle lies to the right of its frame, so it is grabbed 3 pixels further on,
    // where the trim-in handle is grabbed 3 pixels before.
    timeline.press(QPoint(timeline.viewX(800) + 3, 20));
    timeline.move(QPoint(timeline.viewX(700) + 3, 20));
    timeline.move(QPoint(timeline.viewX(600) + 3, 20));
    QCOMPARE(trimOut.count(), 0);
    timeline.release(QPoint(timeline.viewX(600) + 3, 20));
    QCOMPARE(trimOut.count(), 1);
    // The stop at frame 700 on the way is not reported at all.
    QCOMPARE(timecodeOf(trimOut, 0), frame(600));
    QVERIFY(!timeline.d->interactionTimer->isActive());
    // The timer no longer reaches the mark.
    emit timeline.d->interactionTimer->timeout({});
    QCOMPARE(trimOut.count(), 1);
}

void TestTimelineInput::breakChangedDeltas_data()
{
    QTest::addColumn<bool>("tail");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("deltaHead");
    QTest::addColumn<int>("deltaTail");
    QTest::addColumn<bool>("showFrame");
    // The entry has 5 frames of room at each side.
    QTest::newRow("head -8 cut to the room") << false << -8 << -5 << 0 << true;
    // Both deltas count frames taken off the entry: positive shortens it, negative uses spare
    // material. A head dragged right by 4 gives 4, and a tail dragged left by 3 gives 3.
    QTest::newRow("head -3") << false << -3 << -3 << 0 << true;
    QTest::newRow("head +4") << false << 4 << 4 << 0 << true;
    // The tail's delta has the opposite sign to the mouse movement. Dragging right by 8 asks for 8
    // more frames, the room allows 5, and the result is -5.
    QTest::newRow("tail +8 cut to the room") << true << 8 << 0 << -5 << true;
    QTest::newRow("tail -3") << true << -3 << 0 << 3 << true;
}

// Drags one edge of a lone sequence entry and compares the arguments of breakChanged with the row:
// head delta, tail delta, entry id and the flag for showing the frame.
void TestTimelineInput::breakChangedDeltas()
{
    QFETCH(bool, tail);
    QFETCH(int, frames);
    QFETCH(int, deltaHead);
    QFETCH(int, deltaTail);
    QFETCH(bool, showFrame);
    // One pixel a frame: 982 frames between the handles.
    Timeline timeline;
    // The name has to be qualified because the fetched column, also called frames, hides the
    // helper function in this scope.
    timeline.slider->setStartAndEnd(TimelineTestSupport::frames(983));
    const Media::TimecodePeriod used(tc(0, 0, 1, 0), tc(0, 0, 5, 0));
    // Five more frames before and after the used period are what an edge can grow into.
    const Media::TimecodePeriod available(used.start() - 5, used.end() + 5);
    timeline.slider->setBreakpoints({{8, {available, used}}}, {}, false);
    timeline.slider->selectSequenceEntries({8});
    Mark *entry = timeline.d->findMark(Mark::SequenceEntry, 8);
    QSignalSpy breaks(timeline.slider, &AbstractTimelineInterface::breakChanged);
    // outFrame() is the last frame that belongs to the entry, so its right edge is where the next
    // frame starts. The used period has 101 frames, 0 to 100 on the timeline, which puts the edge
    // at frame 101.
    const int edge = tail ? timeline.viewX(entry->outFrame() + 1) : timeline.viewX(0);
    timeline.press(QPoint(edge, 40));
    QCOMPARE(entry->isOutEdgeDrag(), tail);
    // At one pixel a frame the column can be added to x as it stands.
    timeline.move(QPoint(edge + frames, 40));
    QVERIFY(timeline.d->entryTrimInProgress);
    QCOMPARE(breaks.count(), 1);
    QCOMPARE(breaks.at(0).at(0).toInt(), deltaHead);
    QCOMPARE(breaks.at(0).at(1).toInt(), deltaTail);
    QCOMPARE(breaks.at(0).at(2).toInt(), 8);
    QCOMPARE(breaks.at(0).at(3).toBool(), showFrame);
    // The mark waits for the layout; the release ends the trim.
    QCOMPARE(entry->inFrame(), 0.0);
    timeline.release(QPoint(edge + frames, 40));
    QVERIFY(!timeline.d->entryTrimInProgress);
}

// Two adjoining entries are selected and the cut between them is dragged: the second entry's head
// moves and the first entry's tail follows, as far as its material goes.
void TestTimelineInput::neighbourFollowsAHeadDrag()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(983));
    const Media::TimecodePeriod used(tc(0, 0, 1, 0), tc(0, 0, 5, 0));
    // The room is uneven on purpose: 5 frames before the used period but 2 after it, so the
    // neighbour's limit is reached before that of the dragged entry.
    const Media::TimecodePeriod roomy(used.start() - 5, used.end() + 2);
    timeline.slider->setBreakpoints({{1, {roomy, used}}, {2, {roomy, used}}}, {}, false);
    timeline.slider->selectSequenceEntries({1, 2});
    timeline.d->selectedEntries = {1, 2};
    Mark *second = timeline.d->findMark(Mark::SequenceEntry, 2);
    QSignalSpy breaks(timeline.slider, &AbstractTimelineInterface::breakChanged);
    // The second entry starts at frame 101, directly after the 101 frames of the first.
    const int edge = timeline.viewX(second->inFrame());
    timeline.press(QPoint(edge, 40));
    // The press kept both selected.
    QCOMPARE(timeline.slider->selectedSequenceEntries(), (QList<int> {1, 2}));
    timeline.move(QPoint(edge + 4, 40));
    QCOMPARE(breaks.count(), 2);
    // The dragged entry is reported first: 4 frames off its head, with the flag for showing the
    // frame false. The neighbour's report after it has the flag true.
    QCOMPARE(breaks.at(0), (QList<QVariant> {4, 0, 2, false}));
    // The previous entry's tail grows by at most its room of 2.
    QCOMPARE(breaks.at(1), (QList<QVariant> {0, -2, 1, true}));
    timeline.release(QPoint(edge + 4, 40));
}

// An online section is drawn over the ruler but must not swallow clicks. The press lands on its
// line, at a frame within 100 - 600.
void TestTimelineInput::sectionLineTakesNoPress()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    timeline.slider->setShowOnlineMarkers(true);
    timeline.slider->setOnlineSections({Media::TimecodePeriod(frame(100), frame(600))}, {});
    Mark *section = timeline.d->marksOfType(Mark::OnlineSection).first();
    QSignalSpy current(timeline.slider, &AbstractTimelineInterface::currentChanged);
    timeline.press(QPoint(timeline.viewX(300), timeline.d->baseline - 1));
    // The press went through to the ruler, which picked the position.
    QVERIFY(!section->isSelected());
    QCOMPARE(current.count(), 1);
    // disconnect() returns false when there was no such connection, so this proves that the press
    // didn't tie the interaction timer to the section.
    QVERIFY(!QObject::disconnect(
        timeline.d->interactionTimer, &QTimer::timeout, section, &Mark::slotInteractionTimerTimeout));
}

// The press and the move are the same kind of input that drags the trim-in handle elsewhere. On a
// read-only slider the handle must keep its frame.
void TestTimelineInput::readOnlyMarksStay()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    timeline.slider->setShowTrimMarkers(true);
    timeline.slider->setTrimInAndOut(frame(100), frame(800));
    timeline.slider->setReadOnly(true);
    QVERIFY(timeline.slider->isReadOnly());
    timeline.press(QPoint(timeline.viewX(100) - 3, 20));
    timeline.move(QPoint(timeline.viewX(300), 20));
    QCOMPARE(timeline.d->trimInMark->inFrame(), 100.0);
    timeline.release(QPoint(timeline.viewX(300), 20));
}

void TestTimelineInput::tintedHandlesKeepColoursApart()
{
    // Selected dark red and unselected black once shared a cache key.
    Timeline timeline;
    const QPixmap darkRed = timeline.d->colouredInHandle(QColor(0x80, 0, 0), true);
    const QPixmap black = timeline.d->colouredInHandle(Qt::black, false);
    // The images are compared by content, so a pixmap handed out for the wrong colour or selection
    // state is noticed.
    QVERIFY(darkRed.toImage() != black.toImage());
    // A repeated request has to give the same picture, with the other colour asked for in between
    // or not.
    QCOMPARE(timeline.d->colouredInHandle(Qt::black, false).toImage(), black.toImage());
    // Black and colourless markers take the black handles, untinted; selected, the big one.
    const QColor blackHandle = FixtureResources::colour(QStringLiteral(":/style/marker-handle-black"));
    const QColor blackBig = FixtureResources::colour(QStringLiteral(":/style/marker-handle-black-big"));
    // One pixel of the handle is compared with the fixture's colour for that resource. An invalid
    // QColor, used below, stands for a marker without a colour.
    QCOMPARE(timeline.d->colouredMarkerHandle(Qt::black, false).toImage().pixelColor(2, 2), blackHandle);
    QCOMPARE(timeline.d->colouredMarkerHandle(QColor(), true).toImage().pixelColor(2, 2), blackBig);
    QCOMPARE(timeline.d->colouredMarkerHandle(QColor(), true).size(), QSize(14, 8));
    QVERIFY(timeline.d->colouredMarkerHandle(Qt::red, false).toImage().pixelColor(2, 2) != blackHandle);
}

void TestTimelineInput::scrollBarClickPages_data()
{
    QTest::addColumn<double>("click");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("scrolled");
    // A click moves the thumb by a third of the distance between the click and the thumb's centre.
    // The centre of 100 - 199 is 149.5, so a click at 400 scrolls (400 - 149.5) / 3 = 83.5 frames,
    // and a click at 10 scrolls 46.5 back.
    QTest::newRow("83.5 frames") << 400.0 << 100.0 << 199.0 << (400 - 149.5) / 3;
    QTest::newRow("back") << 10.0 << 100.0 << 199.0 << (10 - 149.5) / 3;
    // Only until the last visible frame is the period's last, or the first its first.
    QTest::newRow("at the end") << 1000.0 << 900.0 << 990.0 << 10.0;
    // A third of the distance would be (0 - 59.5) / 3, about -19.8, but after 10 frames the first
    // visible frame is 0. In the row above, about 18.3 is cut to 10 in the same way.
    QTest::newRow("at the start") << 0.0 << 10.0 << 109.0 << -10.0;
}

void TestTimelineInput::scrollBarClickPages()
{
    QFETCH(double, click);
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(double, scrolled);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1000));
    timeline.slider->setZoomScale(10.0);
    ScrollBar *bar = timeline.d->scrollBar;
    // Sets the visible range directly, so the expected distance can be worked out from the row
    // without the view's margins.
    bar->adjustScroll(first, last);
    const double x = timeline.slider->x();
    // The events go straight to the bar and not through the view, because their position is in the
    // bar's own coordinates, which are frames and not pixels.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setPos(QPointF(click, 0));
    press.setButton(Qt::LeftButton);
    timeline.scene.sendEvent(bar, &press);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setPos(QPointF(click, 0));
    release.setButton(Qt::LeftButton);
    timeline.scene.sendEvent(bar, &release);
    QVERIFY(qAbs(bar->first() - (first + scrolled)) < 1e-9);
    QVERIFY(qAbs(bar->last() - (last + scrolled)) < 1e-9);
    const double frameWidth = timeline.d->sceneX(1) - timeline.d->sceneX(0);
    // The slider moves against the thumb: scrolling forward by some frames shifts it left by that
    // many frame widths.
    QVERIFY(qAbs(x - timeline.slider->x() - scrolled * frameWidth) < 1e-6);
}

void TestTimelineInput::scrollBarDragStopsAtTheStart()
{
    Timeline timeline;
    timeline.view.show();
    timeline.slider->setStartAndEnd(frames(1000));
    // The bar shows only while zoomed in, so there is no thumb to grab without this.
    timeline.d->zoomAround(5.0, 500);
    ScrollBar *bar = timeline.d->scrollBar;
    QVERIFY(bar->isVisible());
    const double length = bar->last() - bar->first();
    // Grab the thumb in the bar's own frames and drag it far to the left.
    const int y = timeline.view.height() - 4;
    // The thumb's centre is known in the bar's frames and has to be mapped to the scene to give a
    // pixel for the mouse.
    const int thumb = int(bar->mapToScene(QPointF((bar->first() + bar->last()) / 2, 0)).x());
    timeline.press(QPoint(thumb, y));
    timeline.move(QPoint(thumb - 600, y));
    // The thumb stops one frame before the period's start. The margin left of frame 0 can thus be
    // scrolled into view.
    QCOMPARE(bar->first(), -1.0);
    // The whole range must be shifted as one. Limiting just its first frame would shorten the
    // thumb and so change the zoom.
    QCOMPARE(bar->last() - bar->first(), length);
    timeline.release(QPoint(thumb - 600, y));
    // The slider moved with the thumb: frame -1 at the view's left edge.
    QVERIFY(qAbs(timeline.d->frameAtSceneX(0) + 1) < 1e-6);
}

void TestTimelineInput::scrollBarWheelZooms()
{
    Timeline timeline;
    timeline.view.show();
    timeline.slider->setStartAndEnd(frames(1000));
    timeline.d->zoomAround(2.0, 500);
    // This is y = 51 in a view 55 pixels high, inside the bar, whose top is at 50. Higher up the
    // wheel would step the cursor.
    const int y = timeline.view.height() - 4;
    const QPoint at(400, y);
    // Taken before the zoom, to check afterwards that the frame under the pointer has stayed there
    // to within one frame.
    const double under = timeline.d->frameAtSceneX(400);
    timeline.wheel(at, 120);
    // One wheel step of 120 multiplies the scale by 1.2, from 2.0 to 2.4. The -240 below counts as
    // two steps and divides by 1.2 twice, that is by 1.44.
    QVERIFY(qAbs(timeline.slider->zoomScale() - 2.4) < 1e-9);
    QVERIFY(qAbs(timeline.d->frameAtSceneX(400) - under) < 1.0);
    timeline.wheel(at, -240);
    QVERIFY(qAbs(timeline.slider->zoomScale() - 2.4 / 1.44) < 1e-9);
    timeline.wheel(at, -1200);
    // Ten steps back would bring the scale to about 0.27. It stops at 1.0, where the whole period
    // fits the view.
    QCOMPARE(timeline.slider->zoomScale(), 1.0);
    // The whole period shows: the bar hides and takes no input.
    QVERIFY(!timeline.d->scrollBar->isVisible());
}

// A right click on the bar starts an animation back to the whole period, frames 0 to 999 at scale
// 1.
void TestTimelineInput::scrollBarRightClickZoomsOut()
{
    Timeline timeline;
    timeline.view.show();
    timeline.slider->setStartAndEnd(frames(1000));
    timeline.d->zoomAround(8.0, 700);
    const QPoint at(500, timeline.view.height() - 4);
    timeline.press(at, Qt::NoModifier, Qt::RightButton);
    timeline.release(at, Qt::NoModifier, Qt::RightButton);
    // The animation deletes itself when done, so it is held by a QPointer, which the last check
    // waits on.
    QPointer<TimelineResizeAnimation> animation = timeline.d->lastAnimation;
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 250);
    QCOMPARE(animation->fromFrame(), 0);
    QCOMPARE(animation->toFrame(), 999);
    QCOMPARE(animation->endValue().toDouble(), 1.0);
    // Stepped to its end directly.
    animation->setCurrentTime(250);
    QCOMPARE(timeline.slider->zoomScale(), 1.0);
    QCOMPARE(timeline.slider->pos(), QPointF(0, 0));
    QTRY_VERIFY(!animation);
}

void TestTimelineInput::animationAnchorWithNoFiniteResult()
{
    // The visible frames are as many as the range: the anchor is frame 0, not a division by 0.
    // One pixel a frame: frames -9 … 991 are visible, c = 1001.
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(983));
    QCOMPARE(timeline.d->frameAtSceneX(0), -9.0);
    QCOMPARE(timeline.d->frameAtSceneX(1000), 991.0);
    // The animation is made by hand because its range, 1011 - 10 = 1001, must equal the number of
    // visible frames. That is the one case in which the anchor's formula has a zero divisor.
    auto *animation = new TimelineResizeAnimation(10, 10 + 1001, timeline.slider);
    // The connection must exist before the time is set, since it is valueChanged that carries each
    // step to the slider.
    QObject::connect(animation, &QVariantAnimation::valueChanged, timeline.d,
        &TimelineSlider::TimelineSliderPrivate::onResizeAnimValueChanged);
    animation->setStartValue(1.0);
    animation->setEndValue(3.0);
    animation->setDuration(250);
    animation->setCurrentTime(250);
    QCOMPARE(timeline.slider->zoomScale(), 3.0);
    // A division by zero would show up here as an infinite or undefined position, even with a
    // correct scale.
    QVERIFY(qIsFinite(timeline.slider->x()));
    // Frame 0 stayed where it was.
    QCOMPARE(timeline.d->sceneX(0), 9.0);
    delete animation;
}

void TestTimelineInput::stepKeys_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("current");
    // For the cursor the moved column stays at 50 while the requested position is 51: a key only
    // asks the player to go there. For the trim handles both columns change.
    QTest::newRow("cursor, Right") << int(Mark::Current) << int(Qt::Key_Right) << 0 << 50 << 51;
    QTest::newRow("cursor, Ctrl+Left") << int(Mark::Current) << int(Qt::Key_Left) << int(Qt::ControlModifier) << 50
                                       << 49;
    // Shift makes the step 12 frames long, from 50 to 62, or back to 38 for the trim-out handle.
    // Control, in the row above, keeps it at one frame.
    QTest::newRow("cursor, Shift+Right") << int(Mark::Current) << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 50
                                         << 62;
    QTest::newRow("trim in, Right") << int(Mark::TrimIn) << int(Qt::Key_Right) << 0 << 51 << 51;
    QTest::newRow("trim out, Shift+Left")
        << int(Mark::TrimOut) << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 38 << 38;
    // Arrow keys of the keypad arrive with an extra modifier, which must not stop them from
    // matching the plain shortcut.
    QTest::newRow("keypad Right") << int(Mark::TrimIn) << int(Qt::Key_Right) << int(Qt::KeypadModifier) << 51 << 51;
}

void TestTimelineInput::stepKeys()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, moved);
    QFETCH(int, current);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setCurrentTimecode(frame(50));
    timeline.slider->setShowTrimMarkers(true);
    // All three marks start on frame 50, so the expected numbers compare directly between rows.
    timeline.slider->setTrimInAndOut(frame(50), frame(50));
    Mark *mark = kind == Mark::TrimIn ? timeline.d->trimInMark
        : kind == Mark::TrimOut       ? timeline.d->trimOutMark
                                      : timeline.d->cursor;
    // The step keys act on the selected mark. The selection and then the keyboard focus have to be
    // in place before the key is sent.
    mark->setMarkSelected(true);
    timeline.focus();
    QSignalSpy currents(timeline.slider, &AbstractTimelineInterface::currentChanged);
    QSignalSpy trimIns(timeline.slider, &AbstractTimelineInterface::trimInChanged);
    QSignalSpy trimOuts(timeline.slider, &AbstractTimelineInterface::trimOutChanged);
    timeline.key(key, Qt::KeyboardModifiers(modifiers));
    // The cursor waits for the player; the handles move themselves and say so first.
    QCOMPARE(mark->inFrame(), double(moved));
    QCOMPARE(currents.count(), 1);
    QCOMPARE(timecodeOf(currents, 0), frame(current));
    // A handle's own signal comes on top of currentChanged, and the other handle must stay silent.
    QCOMPARE(trimIns.count(), kind == Mark::TrimIn ? 1 : 0);
    QCOMPARE(trimOuts.count(), kind == Mark::TrimOut ? 1 : 0);
}

// The slider must take its step key from ShortCuts and not from a fixed key: once the action is
// moved to K, Right has no effect.
void TestTimelineInput::stepKeyOverrideHonoured()
{
    ShortCuts::instance()->setAction(QStringLiteral("playback/step_forwd"), QStringLiteral("Step forward"), QString(),
        QIcon(), {QKeySequence(Qt::Key_K)});
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setCurrentTimecode(frame(50));
    timeline.d->cursor->setMarkSelected(true);
    timeline.focus();
    QSignalSpy currents(timeline.slider, &AbstractTimelineInterface::currentChanged);
    timeline.key(Qt::Key_Right);
    QCOMPARE(currents.count(), 0);
    timeline.key(Qt::Key_K);
    QCOMPARE(timecodes(currents), QStringList {QStringLiteral("00:00:02:01")});
    // ShortCuts::instance() is shared by the whole program, so Right and Ctrl+Right are put back
    // for the tests that follow.
    ShortCuts::instance()->setAction(QStringLiteral("playback/step_forwd"), QStringLiteral("Step forward"), QString(),
        QIcon(), {QKeySequence(Qt::Key_Right), QKeySequence(Qt::CTRL | Qt::Key_Right)});
}

void TestTimelineInput::stepsStopAtTheEnds()
{
    // Frame -1 would become 23:59:59:24 for the player; steps stop at the period's ends.
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setCurrentTimecode(frame(0));
    timeline.d->cursor->setMarkSelected(true);
    timeline.focus();
    QSignalSpy currents(timeline.slider, &AbstractTimelineInterface::currentChanged);
    timeline.key(Qt::Key_Left);
    timeline.wheel(QPoint(500, 30), -120);
    // On frame 0 neither the key nor the wheel has anywhere to go, so no position is requested,
    // not even frame 0 again.
    QCOMPARE(currents.count(), 0);
    timeline.slider->setCurrentTimecode(frame(95));
    timeline.key(Qt::Key_Right, Qt::ShiftModifier);
    // From frame 95 a step of 12 would reach 107. It is shortened to the last frame, 99, which is
    // 00:00:03:24, and still reported because the position changes.
    QCOMPARE(timecodes(currents), QStringList {QStringLiteral("00:00:03:24")});
    timeline.slider->setCurrentTimecode(frame(99));
    timeline.wheel(QPoint(500, 30), 120);
    // The count is still 1 from the key before: on the last frame the wheel adds no request.
    QCOMPARE(currents.count(), 1);
}

void TestTimelineInput::returnOpensThePopup()
{
    Timeline timeline;
    timeline.view.show();
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->addLogEntry(3, frame(40), Media::Timecode(), QImage(), QStringLiteral("c"), Qt::red);
    timeline.slider->selectLog(3);
    timeline.focus();
    timeline.key(Qt::Key_Return);
    // On the next pass of the event loop.
    QVERIFY(!timeline.d->lastPopup);
    QTRY_VERIFY(timeline.d->lastPopup);
    QPointer<MarkerPopup> popup = timeline.d->lastPopup;
    QCOMPARE(popup->markId(), 3);
    popup->close();
    // The first popup must be gone, so that a non-null lastPopup at the end could only come from
    // the read-only key press.
    QTRY_VERIFY(!popup);

    timeline.slider->setReadOnly(true);
    timeline.key(Qt::Key_Space);
    // Opening is put off to the event loop, so it has to run once before the check. Without this
    // pass the check would hold even if a popup were on its way.
    QCoreApplication::processEvents();
    QVERIFY(!timeline.d->lastPopup);
}

void TestTimelineInput::pressPicksAPosition()
{
    // One pixel a frame.
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(983));
    timeline.slider->addLogEntry(3, frame(40), Media::Timecode(), QImage(), QString(), Qt::red);
    timeline.slider->selectLog(3);
    QSignalSpy currents(timeline.slider, &AbstractTimelineInterface::currentChanged);
    QSignalSpy logs(timeline.slider, &AbstractTimelineInterface::logSelected);
    QSignalSpy markers(timeline.slider, &AbstractTimelineInterface::markerSelected);
    // A press at y = 40, below the baseline, picks a position. With 25 frames a second, frame 600
    // is 00:00:24:00.
    timeline.press(QPoint(timeline.viewX(600), 40));
    QCOMPARE(timecodes(currents), QStringList {QStringLiteral("00:00:24:00")});
    QCOMPARE(logs.count(), 1);
    // The id -1 stands for no selection: picking a position drops the log entry and selects the
    // cursor instead.
    QCOMPARE(logs.at(0).at(0).toInt(), -1);
    QCOMPARE(markers.at(0).at(0).toInt(), -1);
    QVERIFY(timeline.d->cursor->isSelected());
    QCOMPARE(timeline.slider->selectedLog(), -1);
    // The cursor itself moves only when the player reports the position.
    QCOMPARE(timeline.d->cursor->inFrame(), 0.0);
    timeline.release(QPoint(timeline.viewX(600), 40));
    // In the left margin the press picks frame 0.
    timeline.press(QPoint(2, 40));
    // At x = 2 the frame under the pointer would be -7, so the press is bounded to frame 0.
    QCOMPARE(timecodeOf(currents, 1), frame(0));
}

// The control click doesn't change the selection itself. It sets extendSelection and asks for the
// position, and the entry is added when the player reports that frame.
void TestTimelineInput::controlClickTogglesEntries()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1001));
    // Each entry has 101 frames, so the first covers frames 0 to 100 and the second 101 to 201.
    // Frames 50 and 150 lie well inside one each.
    const Media::TimecodePeriod hundred = frames(101);
    timeline.slider->setBreakpoints({{1, {hundred, hundred}}, {2, {hundred, hundred}}}, {}, false);
    timeline.slider->setCurrentTimecode(frame(50));
    // Without a modifier the selection follows the cursor, which selects the entry under frame 50.
    QCOMPARE(timeline.d->selectedEntries, QList<int> {1});
    timeline.press(QPoint(timeline.viewX(150), 40), Qt::ControlModifier);
    QVERIFY(timeline.d->extendSelection);
    timeline.release(QPoint(timeline.viewX(150), 40), Qt::ControlModifier);
    timeline.slider->setCurrentTimecode(frame(150));
    QCOMPARE(timeline.d->selectedEntries, (QList<int> {1, 2}));
}

void TestTimelineInput::shiftDragSnapsToSeconds()
{
    // 1,500 frames on 1,000 pixels: a 1-second unit.
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(1500));
    QCOMPARE(timeline.d->tickUnit.seconds, 1);
    QSignalSpy currents(timeline.slider, &AbstractTimelineInterface::currentChanged);
    timeline.press(QPoint(300, 40));
    // Each move covers 37 pixels, about 56 frames at this scale. That is more than the 25 frames
    // of a unit, so the snapped position changes from one move to the next.
    for (int x = 310; x < 700; x += 37)
        timeline.move(QPoint(x, 40), Qt::ShiftModifier);
    timeline.release(QPoint(700, 40), Qt::ShiftModifier);
    // Makes sure that the loop below has something to check. With few or no reports it would pass
    // without proving anything.
    QVERIFY(currents.count() > 5);
    // Starts at 1 because the first report comes from the press, made without Shift and so not
    // snapped.
    for (int i = 1; i < currents.count(); ++i)
        QCOMPARE(timecodeOf(currents, i).frames(), 0);
}

void TestTimelineInput::rubberBand_data()
{
    QTest::addColumn<int>("releaseY");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("released below the baseline") << 40 << true;
    QTest::newRow("released above it") << 20 << false;
}

// A press above the baseline opens a yellow band, and the height of the release decides: below the
// baseline the view zooms to the marked range, above it the band is dropped.
void TestTimelineInput::rubberBand()
{
    QFETCH(int, releaseY);
    QFETCH(bool, zooms);
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(983));
    // At y = 10 the press is above the baseline and starts the band. The same press at y = 40
    // would pick a position.
    timeline.press(QPoint(timeline.viewX(200), 10));
    QVERIFY(timeline.d->rubberBand);
    QCOMPARE(timeline.d->rubberBand->brush().color(), QColor(Qt::yellow));
    timeline.move(QPoint(timeline.viewX(400), releaseY));
    QVERIFY(qAbs(timeline.d->rubberBand->rect().width() - 200) < 1.5);
    timeline.release(QPoint(timeline.viewX(400), releaseY));
    QVERIFY(!timeline.d->rubberBand);
    // lastAnimation stays null when the release cancels the zoom, which is the whole result for
    // that row.
    QCOMPARE(bool(timeline.d->lastAnimation), zooms);
    if (!zooms)
        return;
    QPointer<TimelineResizeAnimation> animation = timeline.d->lastAnimation;
    QCOMPARE(animation->fromFrame(), 200);
    QCOMPARE(animation->toFrame(), 400);
    // The target scale is the period's frame count over the marked range, 983 / 200 = 4.915.
    QCOMPARE(animation->endValue().toDouble(), 983.0 / 200);
    // Stepped through directly, the range comes to fill the view.
    for (int t = 0; t <= 250; t += 25)
        animation->setCurrentTime(t);
    // The scale is worked out from frame counts and leaves the margins out, so the view's edges
    // land near frames 200 and 400 and not exactly on them. Hence the tolerance of 8 frames.
    QVERIFY2(qAbs(timeline.d->frameAtSceneX(0) - 200) < 8, qPrintable(QString::number(timeline.d->frameAtSceneX(0))));
    QVERIFY2(
        qAbs(timeline.d->frameAtSceneX(1000) - 400) < 8, qPrintable(QString::number(timeline.d->frameAtSceneX(1000))));
    QTRY_VERIFY(!animation);
}

void TestTimelineInput::wheelStepsTheCursor()
{
    Timeline timeline;
    timeline.slider->setStartAndEnd(frames(100));
    timeline.slider->setCurrentTimecode(frame(10));
    timeline.slider->setReadOnly(true);
    QSignalSpy currents(timeline.slider, &AbstractTimelineInterface::currentChanged);
    timeline.wheel(QPoint(500, 30), 120);
    timeline.wheel(QPoint(500, 30), -120);
    // Both steps count from frame 10, the last position the player reported, and not from the one
    // just requested: the second gives 9 and not 10. Read-only doesn't stop the wheel, since it
    // changes no mark.
    QCOMPARE(timecodes(currents), (QStringList {QStringLiteral("00:00:00:11"), QStringLiteral("00:00:00:09")}));
}

void TestTimelineInput::resizeWhileZoomedPinsTheEnd()
{
    Timeline timeline;
    // A hidden widget gets its resize event only when it is next shown, so the view has to be
    // visible for the resizes below to act at once.
    timeline.view.show();
    timeline.slider->setStartAndEnd(frames(1001));
    timeline.d->zoomAround(4.0, 1000);
    // The last frame is inside the view before the resize, so widening the view would open a gap
    // to its right if the slider stayed put.
    QVERIFY(timeline.d->sceneX(1000) <= 1000);
    timeline.view.resize(1200, 55);
    QCOMPARE(timeline.view.sceneRect(), QRectF(0, 0, 1200, 55));
    QCOMPARE(timeline.slider->zoomScale(), 4.0);
    // The slider moves right until the last frame sits on the new right edge, with the scale
    // unchanged.
    QVERIFY(qAbs(timeline.d->sceneX(1000) - 1200) < 1e-6);
    // The bar stays at the bottom: 5 pixels high in a view of 55.
    QCOMPARE(timeline.d->scrollBar->pos(), QPointF(0, 50));
    // Not zoomed the layout just follows.
    timeline.slider->setZoomScale(1.0);
    timeline.view.resize(800, 55);
    // At scale 1 the last frame keeps the 9-pixel margin: 800 - 9 = 791.
    QCOMPARE(timeline.d->sceneX(1000), 791.0);
}

// Supplies main() with the application object that the widgets need. The moc include under it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestTimelineInput)
#include "tst_timeline_input.moc"
