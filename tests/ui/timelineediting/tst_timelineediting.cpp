// The timeline controller: the range a clip or sequence shows on the slider, in and out points
// set at the player's time through the undo stack, entries removed, trim points, and moving the
// player to the next and previous log entry.
#include "FakePreview.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "HostilePictures.h"
#include "StandInServices.h"
#include "logging/MemoryLogList.h"
#include "markers/MemoryMarkerList.h"

#include "model/assets/ThumbnailFetcher.h"
#include "model/sequences/Sequence.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"
#include "records/assets/ClipData.h"
#include "records/assets/VideoEssenceData.h"
#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderPrivate.h"
#include "ui/timelineediting/Timeline.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

const Media::FrameRate rate(25, 1, false);

Media::Timecode at(int seconds)
{
    return Media::Timecode(10, 0, seconds, 0, rate);
}

Qorm::ClipPtr clip()
{
    Qorm::ClipData data;
    data.setClipID(8100);
    Qorm::VideoEssenceData video;
    video.setFrameRate(rate);
    video.setTimecodeStart(at(0));
    video.setTimecodeEnd(at(59));
    data.setVideoEssence({video});
    data.clearDirty();
    return Qorm::Clip::getClip(data);
}

// A clip of its own, its picture stored under that name unless empty.
Qorm::ClipPtr clipShowing(int id, const QString &picture)
{
    Qorm::ClipData data;
    data.setClipID(id);
    data.assetData().setThumbnailID(picture);
    Qorm::VideoEssenceData video;
    video.setFrameRate(rate);
    video.setTimecodeStart(at(0));
    video.setTimecodeEnd(at(59));
    data.setVideoEssence({video});
    data.clearDirty();
    return Qorm::Clip::getClip(data);
}

struct Fixture
{
    Fixture()
    {
        view.setScene(&scene);
        view.resize(800, 55);
        slider = new TimelineSlider(&scene);
        timeline.reset(new Timeline(slider));
        QormUndoStack::instance()->clear();
    }
    ~Fixture()
    {
        timeline.reset();
        delete slider;
    }
    // A mouse event on the slider at the frame's scene x, moved by dx pixels (beside a handle).
    void mouse(QEvent::Type type, double frame, int dx, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint point = view.mapFromScene(QPointF(slider->impl()->sceneX(frame) + dx, 20));
        QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    int entry(int in, int out)
    {
        return log.insert(Logging::LogListEntry(QImage(), "entry", at(in), at(out), QString(), 0));
    }

    QGraphicsScene scene;
    QGraphicsView view;
    TimelineSlider *slider = nullptr;
    QScopedPointer<Timeline> timeline;
    Logging::MemoryLogList log;
    FakePreview preview;
};

} // namespace

class TestTimelineEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clipRangeReachesSliderAndPlayer();
    void inAndOutPoints();
    void nothingWithoutLogOrPlayer();
    void clearInOutPoints();
    void trimPoints();
    void trimDragPausedOnTheWay_data();
    void trimDragPausedOnTheWay();
    void markers();
    void logEntriesShowAsMarks();
    void logEntryPicturesComeInTheBackground();
    void breakPicturesComeInTheBackground_data();
    void breakPicturesComeInTheBackground();
    void selectionReachesPlayerAndSignals_data();
    void selectionReachesPlayerAndSignals();
    void markEditsOnTheSlider_data();
    void markEditsOnTheSlider();
    void addMarkerToBothLists();
    void outPointNeverMakesAnEntry();
};

void TestTimelineEditing::initTestCase()
{
    // The handles' pictures, which the trim drags grab.
    FixtureResources::install();
}

void TestTimelineEditing::clipRangeReachesSliderAndPlayer()
{
    Fixture fixture;
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.timeline->setClip(clip());
    QCOMPARE(fixture.timeline->shownPeriod().start(), at(0));
    QCOMPARE(fixture.timeline->shownPeriod().end(), at(59));
    QCOMPARE(fixture.preview.calls, QStringList {"setStartTime 10:00:00:00"});
    fixture.timeline->setClip(Qorm::ClipPtr());
    QVERIFY(fixture.timeline->shownPeriod().isNull());
}

void TestTimelineEditing::inAndOutPoints()
{
    Fixture fixture;
    fixture.timeline->setClip(clip());
    fixture.timeline->setLog(&fixture.log);
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.preview.time = at(5);
    // No current entry: the in point makes one.
    fixture.timeline->setInPoint();
    QCOMPARE(fixture.log.count(), 1);
    QCOMPARE(fixture.log.at(0).in(), at(5));
    const int id = fixture.log.at(0).id();
    fixture.log.setSelection({id});
    fixture.preview.time = at(9);
    fixture.timeline->setOutPoint();
    QCOMPARE(fixture.log.byID(id).out(), at(9));
    // Already there: no command.
    const int commands = QormUndoStack::instance()->count();
    fixture.timeline->setOutPoint();
    QCOMPARE(QormUndoStack::instance()->count(), commands);
    // At or after the out point the in point stays.
    fixture.preview.time = at(9);
    fixture.timeline->setInPoint();
    fixture.preview.time = at(12);
    fixture.timeline->setInPoint();
    QCOMPARE(QormUndoStack::instance()->count(), commands);
    fixture.preview.time = at(2);
    fixture.timeline->setInPoint();
    QCOMPARE(fixture.log.byID(id).in(), at(2));
    fixture.timeline->createInPoint();
    QCOMPARE(fixture.log.count(), 2);
    QormUndoStack::instance()->undo();
    QCOMPARE(fixture.log.count(), 1);
}

void TestTimelineEditing::nothingWithoutLogOrPlayer()
{
    Fixture fixture;
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.timeline->setInPoint();
    fixture.timeline->createInPoint();
    fixture.timeline->setLog(&fixture.log);
    fixture.timeline->setPreviewInterface(nullptr);
    fixture.timeline->setInPoint();
    fixture.timeline->goToNextMarker();
    QCOMPARE(fixture.log.count(), 0);
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

void TestTimelineEditing::clearInOutPoints()
{
    Fixture fixture;
    fixture.timeline->setLog(&fixture.log);
    fixture.timeline->setPreviewInterface(&fixture.preview);
    const int id = fixture.entry(1, 3);
    fixture.log.setSelection({id});
    fixture.timeline->clearInOutPoints();
    QCOMPARE(fixture.log.count(), 0);
    QormUndoStack::instance()->undo();
    QCOMPARE(fixture.log.count(), 1);

    // Without a log list nothing is removed, and the trim points stay.
    fixture.log.setSelection({fixture.log.at(0).id()});
    fixture.timeline->setLog(nullptr);
    fixture.timeline->setClip(clip());
    fixture.slider->setTrimIn(at(10));
    fixture.timeline->clearInOutPoints();
    QCOMPARE(fixture.log.count(), 1);
    QCOMPARE(fixture.slider->trimIn(), at(10));
}

void TestTimelineEditing::trimPoints()
{
    Fixture fixture;
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.timeline->setClip(clip());
    fixture.preview.time = at(20);
    fixture.timeline->setTrimInPoint();
    QCOMPARE(fixture.slider->trimIn(), at(20));
    fixture.preview.time = at(40);
    fixture.timeline->setTrimOutPoint();
    QCOMPARE(fixture.slider->trimOut(), at(40));
    fixture.timeline->clearTrimInPoint();
    fixture.timeline->clearTrimOutPoint();
    QCOMPARE(fixture.slider->trimIn(), at(0));
    QCOMPARE(fixture.slider->trimOut(), at(59));
}

void TestTimelineEditing::trimDragPausedOnTheWay_data()
{
    QTest::addColumn<bool>("trimIn");
    // The clip has no in or out point of its own: its handles stand at its ends.
    QTest::newRow("trim-in handle") << true;
    QTest::newRow("trim-out handle") << false;
}

// A user who holds a trim handle still for a moment on the way: the slider reports the handle
// there, the clip takes it, and the handle goes on to where it is let go; the other handle stays
// at the clip's end.
void TestTimelineEditing::trimDragPausedOnTheWay()
{
    QFETCH(bool, trimIn);
    Fixture fixture;
    const Qorm::ClipPtr shown = clip();
    fixture.timeline->setClip(shown);
    QCOMPARE(fixture.timeline->trimInPoint(), at(0));
    QCOMPARE(fixture.timeline->trimOutPoint(), at(59));
    Mark *handle = trimIn ? fixture.slider->impl()->trimInMark : fixture.slider->impl()->trimOutMark;
    const double from = handle->inFrame();
    // The trim-in handle is drawn left of its frame, the trim-out one right of it.
    const int beside = trimIn ? -3 : 3;
    const int step = trimIn ? 25 : -25;
    QSignalSpy reported(fixture.slider,
        trimIn ? &AbstractTimelineInterface::trimInChanged : &AbstractTimelineInterface::trimOutChanged);
    fixture.mouse(QEvent::MouseButtonPress, from, beside, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(handle->isSelected());
    fixture.mouse(QEvent::MouseMove, from + step, beside, Qt::NoButton, Qt::LeftButton);
    // The pause: the slider's own report of the handle, on its timer.
    QTRY_COMPARE_WITH_TIMEOUT(reported.count(), 1, 30000);
    const auto reportedAt = [&](int index) { return reported.at(index).at(0).value<Media::Timecode>(); };
    // A pixel holds about two frames here: the handle lands within two of the frame asked for.
    const auto near = [](const Media::Timecode &time, const Media::Timecode &asked) {
        return qAbs(time.totalFrames() - asked.totalFrames()) <= 2;
    };
    QVERIFY2(
        near(reportedAt(0), trimIn ? at(1) : at(58)), qPrintable(reportedAt(0).toString(Media::Timecode::FormatColon)));
    fixture.mouse(QEvent::MouseMove, from + 2 * step, beside, Qt::NoButton, Qt::LeftButton);
    fixture.mouse(QEvent::MouseButtonRelease, from + 2 * step, beside, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(reported.count(), 2);
    const Media::Timecode released = reportedAt(1);
    QVERIFY2(near(released, trimIn ? at(2) : at(57)), qPrintable(released.toString(Media::Timecode::FormatColon)));
    if (trimIn) {
        QCOMPARE(fixture.timeline->trimInPoint(), released);
        QCOMPARE(shown->timecodeIn(), released);
        QCOMPARE(fixture.timeline->trimOutPoint(), at(59));
    } else {
        QCOMPARE(fixture.timeline->trimOutPoint(), released);
        QCOMPARE(shown->timecodeOut(), released);
        QCOMPARE(fixture.timeline->trimInPoint(), at(0));
    }
}

void TestTimelineEditing::markers()
{
    Fixture fixture;
    fixture.timeline->setLog(&fixture.log);
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.entry(30, 31);
    fixture.entry(10, 12);
    fixture.entry(20, 22);
    // Navigation moves the list's selection in its own order; at the last row nothing is added.
    const int last = fixture.log.at(2).id();
    fixture.log.setSelection({fixture.log.at(1).id()});
    fixture.timeline->goToNextMarker();
    QCOMPARE(fixture.log.currentRow(), 2);
    fixture.timeline->goToNextMarker();
    QCOMPARE(fixture.log.count(), 3);
    QCOMPARE(fixture.log.currentEntryList().first().id(), last);
    fixture.timeline->goToPreviousMarker();
    QCOMPARE(fixture.log.currentRow(), 1);
    QVERIFY(!fixture.preview.calls.contains(QStringLiteral("seek 10:00:20:00")));
    fixture.timeline->addMarker(Logging::LogListEntry(QImage(), "marker", at(44), Media::Timecode(), QString(), 0));
    QCOMPARE(fixture.log.count(), 4);
    fixture.timeline->clearMarker();
    QCOMPARE(fixture.log.count(), 4);
}

void TestTimelineEditing::logEntriesShowAsMarks()
{
    Fixture fixture;
    auto marks = [&fixture] {
        QList<int> ids;
        for (Mark *mark : fixture.slider->impl()->marksOfType(Mark::LogEntry))
            ids << mark->id();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const int first = fixture.entry(1, 2);
    const int second = fixture.entry(5, 6);
    fixture.timeline->setClip(clip());
    fixture.timeline->setLog(&fixture.log);
    QCOMPARE(marks(), QList<int>({first, second}));
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.preview.time = at(30);
    fixture.timeline->createInPoint();
    QCOMPARE(marks().size(), 3);
    QormUndoStack::instance()->undo();
    QCOMPARE(marks(), QList<int>({first, second}));
    // The list's selection selects the mark; an entry changed keeps its one mark, selected.
    fixture.log.setSelection({second});
    emit fixture.log.entriesSelected(fixture.log.currentEntryList());
    QCOMPARE(fixture.slider->selectedLog(), second);
    fixture.preview.time = at(8);
    fixture.timeline->setOutPoint();
    QCOMPARE(marks(), QList<int>({first, second}));
    QCOMPARE(fixture.slider->selectedLog(), second);
    fixture.timeline->setLog(nullptr);
    QCOMPARE(marks(), QList<int>());
}

// A mark shows no picture until its entry's has come from a files service that answers late; the
// GUI thread waits for nothing meanwhile, and one request serves the list and the update.
void TestTimelineEditing::logEntryPicturesComeInTheBackground()
{
    TestMetadata::StandInServices standIns;
    QVERIFY(standIns.start());
    standIns.files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("blue.png"),
        HostilePictures::encoded(QSize(64, 36), "PNG", Qt::blue));
    standIns.files.setReplyDelay(400);
    {
        Fixture fixture;
        Logging::LogListEntry stored(QImage(), "entry", at(3), at(4), QString(), 0);
        stored.setThumbnailID(QStringLiteral("blue.png"));
        const int id = fixture.log.insert(stored);
        const int other = fixture.entry(10, 12);
        const auto picture = [&fixture, id] {
            const Mark *mark = fixture.slider->impl()->findMark(Mark::LogEntry, id);
            return mark ? mark->thumbnail() : QPixmap();
        };

        GuiGapProbe probe(400);
        fixture.timeline->setClip(clip());
        fixture.timeline->setLog(&fixture.log);
        QVERIFY(fixture.slider->impl()->findMark(Mark::LogEntry, id));
        QVERIFY(picture().isNull());
        // The entry changes (a comment typed) while the picture is on its way.
        fixture.log.setComment(QStringLiteral("typed"), id);
        QormSignals::instance()->emitSignalLogUpdated(id);
        QVERIFY(picture().isNull());
        // The picture that comes leaves the selection as it is.
        fixture.slider->selectLog(other);
        QTRY_VERIFY(!picture().isNull());
        QCOMPARE(fixture.slider->selectedLog(), other);
        QCOMPARE(picture().width(), 32);
        QCOMPARE(picture().toImage().pixelColor(16, 8), QColor(Qt::blue));
        // Kept as the mark shows it, not at the picture's own size.
        QCOMPARE(
            MediaMetaData::ThumbnailFetcher::cached(QStringLiteral("blue.png"), QSize(1, 1)).size(), QSize(32, 18));
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
        int requests = 0;
        for (const TestHttp::Request &request : standIns.files.server().requests())
            requests += request.path.endsWith(QStringLiteral("/blue.png")) ? 1 : 0;
        QCOMPARE(requests, 1);
    }
    standIns.stop();
}

void TestTimelineEditing::breakPicturesComeInTheBackground_data()
{
    QTest::addColumn<bool>("entryOwn"); // the entry's own picture, else its clip's
    QTest::newRow("the clip's") << false;
    QTest::newRow("the entry's own") << true;
}

// A whole sequence's break marks show their entries' pictures: read in the background, the
// window never waiting on the service, at the marks' width, and kept so.
void TestTimelineEditing::breakPicturesComeInTheBackground()
{
    QFETCH(bool, entryOwn);
    TestMetadata::StandInServices standIns;
    QVERIFY(standIns.start());
    const QString name = entryOwn ? QStringLiteral("own-break.png") : QStringLiteral("clip-break.png");
    standIns.files.putFile(
        ResourceLocation::ResourceTypeImages, name, HostilePictures::encoded(QSize(64, 36), "PNG", Qt::blue));
    standIns.files.setReplyDelay(400);
    {
        Fixture fixture;
        const Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        Qorm::SequenceEntry stored(clipShowing(entryOwn ? 8201 : 8202, entryOwn ? QString() : name), at(2), at(9));
        if (entryOwn)
            stored.setThumbnailID(name);
        const int id = sequence->insertEntry(stored, -1);
        const auto picture = [&fixture, id] {
            const Mark *mark = fixture.slider->impl()->findMark(Mark::SequenceEntry, id);
            return mark ? mark->thumbnail().toImage() : QImage();
        };

        GuiGapProbe probe(400);
        fixture.timeline->setSequence(sequence);
        QVERIFY(fixture.slider->impl()->findMark(Mark::SequenceEntry, id));
        // The mark's own placeholder until the picture has come.
        QVERIFY(picture().pixelColor(16, 8) != QColor(Qt::blue));
        QTRY_COMPARE(picture().pixelColor(16, 8), QColor(Qt::blue));
        QCOMPARE(picture().size(), QSize(32, 18));
        QCOMPARE(MediaMetaData::ThumbnailFetcher::cached(name, QSize(1, 1)).size(), QSize(32, 18));
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
        int requests = 0;
        for (const TestHttp::Request &request : standIns.files.server().requests())
            requests += request.path.endsWith(QLatin1Char('/') + name) ? 1 : 0;
        QCOMPARE(requests, 1);
    }
    standIns.stop();
}

void TestTimelineEditing::selectionReachesPlayerAndSignals_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("playerCalls");
    QTest::addColumn<int>("signals_");
    QTest::newRow("one") << 1 << QStringList({"setOutTime 10:00:03:00", "setInTime 10:00:01:00"}) << 1;
    // Two at once have no one range: the player's in and out are cleared, no mark selected.
    QTest::newRow("two") << 2 << QStringList({"setOutTime null", "setInTime null"}) << 0;
    QTest::newRow("none") << 0 << QStringList({"setOutTime null", "setInTime null"}) << 0;
}

void TestTimelineEditing::selectionReachesPlayerAndSignals()
{
    QFETCH(int, selected);
    QFETCH(QStringList, playerCalls);
    QFETCH(int, signals_);
    Fixture fixture;
    const int first = fixture.entry(1, 3);
    const int second = fixture.entry(5, 6);
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.timeline->setLog(&fixture.log);
    fixture.preview.calls.clear();
    QSignalSpy in(fixture.timeline.data(), &Timeline::inChanged);
    QSignalSpy out(fixture.timeline.data(), &Timeline::outChanged);
    QList<int> ids;
    if (selected >= 1)
        ids << first;
    if (selected >= 2)
        ids << second;
    fixture.log.setSelection(ids);
    emit fixture.log.entriesSelected(fixture.log.currentEntryList());
    QCOMPARE(fixture.preview.calls, playerCalls);
    QCOMPARE(in.count(), signals_);
    QCOMPARE(out.count(), signals_);
    QCOMPARE(fixture.slider->selectedLog(), selected == 1 ? first : -1);
    if (signals_) {
        QCOMPARE(in.at(0).at(0).value<Media::Timecode>(), at(1));
        QCOMPARE(out.at(0).at(0).value<Media::Timecode>(), at(3));
    }
}

// Colour and comment changes on a mark are undoable edits of the entry; moving, deleting or
// selecting a marker changes no data.
void TestTimelineEditing::markEditsOnTheSlider_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("changes");
    QTest::newRow("colour") << "colour" << true;
    QTest::newRow("comment") << "comment" << true;
    QTest::newRow("in handle") << "in" << true;
    QTest::newRow("out handle") << "out" << true;
    QTest::newRow("marker moved") << "moved" << false;
    QTest::newRow("marker deleted") << "deleted" << false;
    QTest::newRow("marker selected") << "selected" << false;
}

void TestTimelineEditing::markEditsOnTheSlider()
{
    QFETCH(QString, edit);
    QFETCH(bool, changes);
    Fixture fixture;
    const int id = fixture.entry(1, 3);
    fixture.timeline->setClip(clip());
    fixture.timeline->setLog(&fixture.log);
    const Logging::LogListEntry before = fixture.log.byID(id);
    if (edit == "colour")
        emit fixture.slider->markerColorChanged(QColor(Qt::red), id);
    else if (edit == "comment")
        emit fixture.slider->markerCommentChanged(QStringLiteral("typed"), id);
    else if (edit == "in")
        emit fixture.slider->inChanged(at(2), id);
    else if (edit == "out")
        emit fixture.slider->outChanged(at(7), id);
    else if (edit == "moved")
        emit fixture.slider->markerChanged(at(9), id);
    else if (edit == "deleted")
        emit fixture.slider->markerDeleted(id);
    else
        emit fixture.slider->markerSelected(id);
    QCOMPARE(QormUndoStack::instance()->count(), changes ? 1 : 0);
    QCOMPARE(fixture.log.count(), 1);
    const Logging::LogListEntry after = fixture.log.byID(id);
    if (edit == "colour")
        QCOMPARE(after.color(), QColor(Qt::red));
    else if (edit == "comment")
        QCOMPARE(after.comments(), QStringLiteral("typed"));
    else if (edit == "in")
        QCOMPARE(after.in(), at(2));
    else if (edit == "out")
        QCOMPARE(after.out(), at(7));
    else
        QCOMPARE(after.in(), before.in());
    if (changes) {
        QormUndoStack::instance()->undo();
        QCOMPARE(fixture.log.byID(id).in(), before.in());
        QCOMPARE(fixture.log.byID(id).out(), before.out());
        QCOMPARE(fixture.log.byID(id).comments(), before.comments());
    }
}

void TestTimelineEditing::addMarkerToBothLists()
{
    Fixture fixture;
    Markers::MemoryMarkerList markers;
    fixture.timeline->setClip(clip());
    fixture.timeline->setLog(&fixture.log);
    fixture.timeline->setMarkers(&markers);
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.preview.time = at(12);
    fixture.timeline->addMarker();
    QCOMPARE(fixture.log.count(), 1);
    QCOMPARE(fixture.log.at(0).in(), at(12));
    QCOMPARE(markers.count(), 1);
    QCOMPARE(markers.at(0).time, at(12));
    // The marker's mark follows the list, beside the log entry's.
    QVERIFY(fixture.slider->impl()->findMark(Mark::LogEntry, markers.at(0).id()));
    QormUndoStack::instance()->undo();
    QCOMPARE(markers.count(), 0);
    QVERIFY(!fixture.slider->impl()->findMark(Mark::LogEntry, markers.ids().value(0, -7)));
    fixture.timeline->setMarkers(nullptr);
}

void TestTimelineEditing::outPointNeverMakesAnEntry()
{
    Fixture fixture;
    fixture.timeline->setLog(&fixture.log);
    fixture.timeline->setPreviewInterface(&fixture.preview);
    fixture.preview.time = at(4);
    fixture.timeline->setOutPoint();
    fixture.timeline->setOutPoint(at(6));
    QCOMPARE(fixture.log.count(), 0);
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

QTEST_MAIN(TestTimelineEditing)
#include "tst_timelineediting.moc"
