// The timeline controller over a slider and a player that note their calls: what each source
// shows, the clip fields it follows, break drags, the sections of a whole sequence, the sequence
// selection, and trim points with the write-back of trim drags.
#include "FakePreview.h"
#include "RecordingSlider.h"
#include "SequenceTestClips.h"
#include "StandInServices.h"

#include "model/sequences/Sequence.h"
#include "model/undo/QormSignals.h"
#include "records/assets/ClipData.h"
#include "records/assets/VideoEssenceData.h"
#include "ui/timelineediting/Timeline.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using SequenceTest::frame;

namespace {

// Builds a clip whose last frame is start + frames - 1: a start of 1000 with 250 frames ends at
// 1249.
Qorm::ClipPtr onlineClip(int id, qint64 start, qint64 frames)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.start = start;
    spec.frames = frames;
    // A new UUID for each call, so two clips never share a space.
    spec.space = QUuid::createUuid();
    spec.path = QStringLiteral("clips/%1.mxf").arg(id);
    return SequenceTest::makeClip(spec);
}

// The slider must stay declared before the timeline, which is given its address on construction.
// Members are destroyed in reverse order, so the timeline goes first and never outlives its
// slider.
struct Fixture
{
    Fixture()
        : timeline(&slider)
    {
    }

    Timeline *controller() { return &timeline; }

    RecordingSlider slider;
    Timeline timeline;
    FakePreview preview;
};

// Keeps the range it was last given and does nothing else. A test can preset the range and then
// read what the timeline wrote to it.
class Trims : public AbstractTrimInterface
{
public:
    void setTrimPeriod(const Media::TimecodePeriod &p) override { period = p; }
    Media::TimecodePeriod trimPeriod() const override { return period; }
    Media::TimecodePeriod period;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending, which then runs once for each row.
class TestTimelineController : public QObject
{
    Q_OBJECT

private slots:
    void sameSourceAgainMakesNoSliderCall_data();
    void sameSourceAgainMakesNoSliderCall();
    void nullClipClearsOnlyAShownClip();
    void clipFieldsFollowed_data();
    void clipFieldsFollowed();
    void breakDrags_data();
    void breakDrags();
    void sectionsOfAWholeSequence();
    void sequenceSelectionFollowedOnce();
    void templateChangeRedrawsShownMarks_data();
    void templateChangeRedrawsShownMarks();
    void trimInPoint_data();
    void trimInPoint();
    void trimOutPointKeepsTheLength();
    void trimsStoppedByReadOnlyAndSequenceType_data();
    void trimsStoppedByReadOnlyAndSequenceType();
    void trimInterfaceTakesTheRange();
    void trimDragsWriteTheClipOnce();
    void archiveJobEntry_data();
    void archiveJobEntry();
    void archiveJobLeftBehind();
};

void TestTimelineController::sameSourceAgainMakesNoSliderCall_data()
{
    QTest::addColumn<bool>("sequence");
    QTest::newRow("clip") << false;
    QTest::newRow("sequence entry") << true;
}

// Shows a source, empties the log, then shows the same source again. The second sequence call
// passes an entry looked up anew by id, so the repeat has to be recognised without being handed
// the same entry object.
void TestTimelineController::sameSourceAgainMakesNoSliderCall()
{
    QFETCH(bool, sequence);
    Fixture fixture;
    const Qorm::ClipPtr clip = onlineClip(9101, 1000, 250);
    const Qorm::SequencePtr shown(new Qorm::Sequence(QStringLiteral("Cut"), 3));
    shown->insertEntry(clip, frame(1000), frame(1009), -1);
    const Qorm::SequenceEntry entry = shown->entryAt(0);
    QSignalSpy in(fixture.controller(), &Timeline::inChanged);
    if (sequence)
        fixture.timeline.setSequence(shown, entry);
    else
        fixture.timeline.setClip(clip);
    // Without this check, the empty log expected after the repeat could also come from a slider
    // that is never called.
    QVERIFY(!fixture.slider.calls.isEmpty());
    // The first showing may announce in points of its own, so the repeat is measured against this
    // count and not against zero.
    const int emitted = in.count();
    fixture.slider.calls.clear();
    if (sequence)
        fixture.timeline.setSequence(shown, shown->entryByID(entry.id()));
    else
        fixture.timeline.setClip(clip);
    QCOMPARE(fixture.slider.calls, QStringList());
    QCOMPARE(in.count(), emitted);
}

// Passes a null clip twice: first while a sequence is shown, where it must change nothing, then
// while a clip is shown, where it must clear the slider.
void TestTimelineController::nullClipClearsOnlyAShownClip()
{
    Fixture fixture;
    QSignalSpy in(fixture.controller(), &Timeline::inChanged);
    const Qorm::SequencePtr shown(new Qorm::Sequence(QStringLiteral("Cut"), 3));
    shown->insertEntry(onlineClip(9102, 0, 100), frame(0), frame(9), -1);
    fixture.timeline.setSequence(shown);
    fixture.slider.calls.clear();
    // No clip is shown: the sequence stays.
    fixture.timeline.setClip(Qorm::ClipPtr());
    QCOMPARE(fixture.slider.calls, QStringList());
    QCOMPARE(fixture.timeline.shownPeriod(), Media::TimecodePeriod(frame(0), frame(9)));

    fixture.timeline.setClip(onlineClip(9103, 500, 100));
    // Drops what showing the clip announced, so the single signal expected below belongs to the
    // clearing.
    in.clear();
    fixture.slider.calls.clear();
    fixture.timeline.setClip(Qorm::ClipPtr());
    QVERIFY(fixture.slider.calls.contains("allowLogMarkers 0"));
    QVERIFY(fixture.slider.calls.contains("setShowTrimMarkers 0"));
    QVERIFY(fixture.slider.calls.contains("setShowOnlineMarkers 0"));
    QVERIFY(fixture.slider.calls.contains("setTrimInAndOut null null"));
    QCOMPARE(in.count(), 1);
    // Listeners are told that the in point is gone by a null timecode, not by silence.
    QVERIFY(in.at(0).at(0).value<Media::Timecode>().isNull());
    QVERIFY(fixture.timeline.shownPeriod().isNull());
}

void TestTimelineController::clipFieldsFollowed_data()
{
    // Fields travel as plain ints, so a row can name one by its enum value or by its number; the
    // test casts them back to Qorm::Field.
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("followed");
    QTest::newRow("26") << 26 << true;
    QTest::newRow("end timecode") << int(Qorm::FieldTimecodeEnd) << true;
    QTest::newRow("in point") << int(Qorm::FieldTimecodeIn) << true;
    QTest::newRow("out point") << int(Qorm::FieldTimecodeOut) << true;
    QTest::newRow("record refreshed") << int(Qorm::FieldValid) << true;
    QTest::newRow("25") << 25 << false;
    QTest::newRow("project") << int(Qorm::FieldProject) << false;
    QTest::newRow("44") << 44 << false;
    QTest::newRow("47") << 47 << false;
}

// A followed field must lead to slider calls and exactly one trim-in signal, any other field to
// neither. The same notice is then sent again after the clip has been taken off the timeline.
void TestTimelineController::clipFieldsFollowed()
{
    QFETCH(int, field);
    QFETCH(bool, followed);
    Fixture fixture;
    // The field is part of the id, so each row has a clip id of its own: field 26 gives 9136.
    const Qorm::ClipPtr clip = onlineClip(9110 + field, 1000, 250);
    fixture.timeline.setClip(clip);
    fixture.slider.calls.clear();
    // Created after the clip is shown, so signals from the first showing are not counted.
    QSignalSpy trimIn(fixture.controller(), &Timeline::trimInChanged);
    // Only the notice is sent. The test changes no value on the clip, so the reaction depends on
    // the field alone.
    clip->emitValueChanged(Qorm::Field(field));
    QCOMPARE(!fixture.slider.calls.isEmpty(), followed);
    QCOMPARE(trimIn.count(), followed ? 1 : 0);
    // A clip no longer shown is not followed.
    fixture.timeline.setClip(Qorm::ClipPtr());
    fixture.slider.calls.clear();
    clip->emitValueChanged(Qorm::Field(field));
    QCOMPARE(fixture.slider.calls, QStringList());
}

// The head value is added to the entry's start and the tail value is taken from its end, so a
// positive number shortens the entry at that side. With -3 for both, 1010 becomes 1007 and 1050
// becomes 1053.
void TestTimelineController::breakDrags_data()
{
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("tail");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // The entry uses frames 1010 to 1050.
    QTest::newRow("both in by 5") << 5 << 5 << qint64(1015) << qint64(1045);
    QTest::newRow("both out by 3") << -3 << -3 << qint64(1007) << qint64(1053);
    QTest::newRow("head only") << 2 << 0 << qint64(1012) << qint64(1050);
    QTest::newRow("tail only") << 0 << -4 << qint64(1010) << qint64(1054);
    QTest::newRow("nothing") << 0 << 0 << qint64(1010) << qint64(1050);
}

void TestTimelineController::breakDrags()
{
    QFETCH(int, head);
    QFETCH(int, tail);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    Fixture fixture;
    const Qorm::SequencePtr shown(new Qorm::Sequence(QStringLiteral("Cut"), 3));
    const int id = shown->insertEntry(onlineClip(9120, 1000, 250), frame(1010), frame(1050), -1);
    // With a second entry the slider holds two breaks, and the drag has to find the right entry by
    // its id.
    shown->insertEntry(onlineClip(9121, 0, 250), frame(10), frame(20), -1);
    fixture.timeline.setSequence(shown);
    QCOMPARE(fixture.slider.breaks.size(), 2);
    QCOMPARE(fixture.slider.breaks.at(0).first, id);
    // Emitting the slider's signal takes the place of a mouse drag. The result is read from the
    // sequence, since the drag must change the entry itself and not just its mark.
    emit fixture.slider.breakChanged(head, tail, id, false);
    QCOMPARE(shown->entryByID(id).start(), frame(start));
    QCOMPARE(shown->entryByID(id).end(), frame(end));
}

// For a whole sequence, sections are counted from frame 0 along the sequence, not in the clips'
// own timecodes, and each period includes its last frame. The second entry uses clip frames 100 to
// 104 but lies at 10 to 14, after the ten frames of the first; the third starts at 15 and ends at
// 15 + 20 - 1 = 34.
void TestTimelineController::sectionsOfAWholeSequence()
{
    Fixture fixture;
    const Qorm::SequencePtr shown(new Qorm::Sequence(QStringLiteral("Cut"), 3));
    shown->insertEntry(onlineClip(9130, 1000, 250), frame(1000), frame(1009), -1);
    shown->insertEntry(onlineClip(9131, 0, 250), frame(100), frame(104), -1);
    shown->insertEntry(onlineClip(9132, 500, 250), frame(600), frame(619), -1);
    fixture.timeline.setSequence(shown);
    // Each entry takes its length and one frame: 10, 5 and 20 frames.
    const QList<Media::TimecodePeriod> expected {Media::TimecodePeriod(frame(0), frame(9)),
        Media::TimecodePeriod(frame(10), frame(14)), Media::TimecodePeriod(frame(15), frame(34))};
    QCOMPARE(fixture.slider.online, expected);
    QCOMPARE(fixture.slider.archived, QList<Media::TimecodePeriod>());
    QCOMPARE(fixture.slider.breaks.size(), 3);

    // One entry shown: its clip's own section, no break marks.
    fixture.timeline.setSequence(shown, shown->entryAt(1));
    // The section is now in the clip's own timecodes and covers all 250 frames, although the entry
    // uses just 100 to 104. The entry's range appears as the trim points instead.
    QCOMPARE(fixture.slider.online, QList<Media::TimecodePeriod>({Media::TimecodePeriod(frame(0), frame(249))}));
    QCOMPARE(fixture.slider.breaks.size(), 0);
    QCOMPARE(fixture.slider.in, frame(100));
    QCOMPARE(fixture.slider.out, frame(104));
}

// However often a sequence is shown, one selection reaches the slider once.
void TestTimelineController::sequenceSelectionFollowedOnce()
{
    Fixture fixture;
    const Qorm::SequencePtr first(new Qorm::Sequence(QStringLiteral("First"), 3));
    first->insertEntry(onlineClip(9140, 0, 100), frame(0), frame(9), -1);
    first->insertEntry(onlineClip(9141, 0, 100), frame(10), frame(19), -1);
    const Qorm::SequencePtr second(new Qorm::Sequence(QStringLiteral("Second"), 3));
    second->insertEntry(onlineClip(9142, 0, 100), frame(0), frame(9), -1);
    // The first sequence is shown three times in all, with another one in between. If a showing
    // added a connection and the earlier one were kept, the single selection below would be
    // counted more than once.
    fixture.timeline.setSequence(first);
    fixture.timeline.setSequence(first, first->entryAt(0));
    fixture.timeline.setSequence(second);
    fixture.timeline.setSequence(first);
    // Showing a sequence may itself select entries, so counting starts after the last showing.
    fixture.slider.selections = 0;
    QormSignals::instance()->emitSignalSequenceSelectionChanged({7, 8});
    QCOMPARE(fixture.slider.selections, 1);
    QCOMPARE(fixture.slider.selection, QList<int>({7, 8}));
    // No valid sequence: the selection is no longer followed.
    fixture.timeline.setSequence(Qorm::SequencePtr());
    // The signal comes from a shared instance and would still arrive if the timeline stayed
    // connected, so the count has to remain at 1.
    QormSignals::instance()->emitSignalSequenceSelectionChanged({9});
    QCOMPARE(fixture.slider.selections, 1);
}

void TestTimelineController::templateChangeRedrawsShownMarks_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("log marks shown") << true;
    QTest::newRow("log marks hidden") << false;
}

// Both rows expect the same end: the marks are removed once, whether log marks are shown or
// hidden.
void TestTimelineController::templateChangeRedrawsShownMarks()
{
    QFETCH(bool, shown);
    Fixture fixture;
    // Preset straight in the field, so no addLogEntry line is written and the marks exist before
    // the timeline shows anything.
    fixture.slider.marks = {41, 42};
    fixture.slider.logMarks = shown;
    fixture.timeline.setClip(onlineClip(9150, 0, 100));
    QormSignals::instance()->emitSignalTemplateChanged(3);
    // The log is not emptied after the clip is set, so this count covers the showing of the clip
    // as well as the template signal.
    QCOMPARE(fixture.slider.calls.count("removeAllLogEntries"), 1);
    // The fixture gives the timeline no log list, so there are no entries to put back.
    QCOMPARE(fixture.slider.marks, QList<int>());
}

// An in point placed after the out point pushes the out point along and keeps the length: with 20
// to 40 trimmed, 50 gives 50 to 70. The end of the shown period limits the push, so 90 gives 99
// and not 110. An in point exactly on the out point is refused and announces nothing.
void TestTimelineController::trimInPoint_data()
{
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("in");
    QTest::addColumn<qint64>("out");
    // The signal counts tell a move of one handle from a move of both, since a pushed out point
    // has to be announced too.
    QTest::addColumn<int>("trimInSignals");
    QTest::addColumn<int>("trimOutSignals");
    // The clip is frames 0 to 99, trimmed 20 to 40 on the slider.
    QTest::newRow("inside") << qint64(30) << qint64(30) << qint64(40) << 1 << 0;
    QTest::newRow("on the out point") << qint64(40) << qint64(20) << qint64(40) << 0 << 0;
    QTest::newRow("after the out point") << qint64(50) << qint64(50) << qint64(70) << 1 << 1;
    QTest::newRow("out pushed past the end") << qint64(90) << qint64(90) << qint64(99) << 1 << 1;
    // Outside the shown period: both points first go to its ends.
    QTest::newRow("outside") << qint64(150) << qint64(150) << qint64(99) << 2 << 1;
}

void TestTimelineController::trimInPoint()
{
    QFETCH(qint64, to);
    QFETCH(qint64, in);
    QFETCH(qint64, out);
    QFETCH(int, trimInSignals);
    QFETCH(int, trimOutSignals);
    Fixture fixture;
    // No clip: the points stay on the slider, and the trim range on the interface.
    Trims trims;
    fixture.timeline.setTrimInterface(&trims);
    fixture.timeline.setStartAndEndTimes(Media::TimecodePeriod(frame(0), frame(99)));
    // Set on the slider directly and before the spies exist, so these starting points are not
    // counted as changes.
    fixture.slider.setTrimInAndOut(frame(20), frame(40));
    QSignalSpy trimIn(fixture.controller(), &Timeline::trimInChanged);
    QSignalSpy trimOut(fixture.controller(), &Timeline::trimOutChanged);
    fixture.timeline.setTrimInPoint(frame(to));
    QCOMPARE(fixture.timeline.trimInPoint(), frame(in));
    QCOMPARE(fixture.timeline.trimOutPoint(), frame(out));
    QCOMPARE(trimIn.count(), trimInSignals);
    QCOMPARE(trimOut.count(), trimOutSignals);
}

// Mirrors the in point's rule. With 50 to 60 trimmed, an out point at 30 lies before the in point,
// which moves to 20 to keep the ten frames. With 50 to 90, an out point at 10 would need an in
// point of -30, so it stops at the start of the shown period, 0.
void TestTimelineController::trimOutPointKeepsTheLength()
{
    Fixture fixture;
    Trims trims;
    fixture.timeline.setTrimInterface(&trims);
    fixture.timeline.setStartAndEndTimes(Media::TimecodePeriod(frame(0), frame(99)));
    fixture.slider.setTrimInAndOut(frame(50), frame(60));
    fixture.timeline.setTrimOutPoint(frame(30));
    QCOMPARE(fixture.timeline.trimInPoint(), frame(20));
    QCOMPARE(fixture.timeline.trimOutPoint(), frame(30));
    fixture.slider.setTrimInAndOut(frame(50), frame(90));
    fixture.timeline.setTrimOutPoint(frame(10));
    QCOMPARE(fixture.timeline.trimInPoint(), frame(0));
    QCOMPARE(fixture.timeline.trimOutPoint(), frame(10));
    // Without a player the point is cleared.
    fixture.timeline.setTrimInPoint();
    QVERIFY(fixture.timeline.trimInPoint().isNull());
}

void TestTimelineController::trimsStoppedByReadOnlyAndSequenceType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("moved");
    QTest::newRow("over clips") << int(Qorm::Sequence::SEQUENCE_CAPTURE) << false << true;
    QTest::newRow("over clips, read-only") << int(Qorm::Sequence::SEQUENCE_CAPTURE) << true << false;
    QTest::newRow("stored") << int(Qorm::Sequence::SEQUENCE_DATABASE) << false << false;
}

// Tries the same trim on a sequence built over clips, on the same kind while read-only, and on a
// stored one. Only the first may move.
void TestTimelineController::trimsStoppedByReadOnlyAndSequenceType()
{
    QFETCH(int, type);
    QFETCH(bool, readOnly);
    QFETCH(bool, moved);
    Fixture fixture;
    const QList<Qorm::ClipPtr> clips {onlineClip(9160, 0, 100), onlineClip(9161, 0, 100)};
    // The capture kind takes its clips in the constructor; the other starts empty and gets each
    // clip's full range, 0 to 99, as an entry.
    const Qorm::SequencePtr shown(type == Qorm::Sequence::SEQUENCE_CAPTURE
            ? new Qorm::Sequence(clips, Qorm::Sequence::SEQUENCE_CAPTURE)
            : new Qorm::Sequence(QStringLiteral("Cut"), 3));
    if (type != Qorm::Sequence::SEQUENCE_CAPTURE) {
        for (const Qorm::ClipPtr &clip : clips)
            shown->insertEntry(clip, frame(0), frame(99), -1);
    }
    // A sequence that isn't valid would not be shown, and the rows that expect no move would then
    // pass for the wrong reason.
    QVERIFY(shown->isValid());
    fixture.timeline.setSequence(shown);
    fixture.timeline.setReadOnly(readOnly);
    QCOMPARE(fixture.slider.locked, readOnly);
    // Read after the read-only flag is set, so the comparison below covers the trim attempt alone.
    const Media::Timecode before = fixture.slider.trimIn();
    fixture.timeline.setTrimInPoint(frame(50));
    QCOMPARE(fixture.slider.trimIn() == frame(50), moved);
    // A point that moves must also reach the sequence, not just the slider. One that is stopped
    // must leave the slider as it was.
    if (moved)
        QCOMPARE(shown->trimIn(), frame(50));
    else
        QCOMPARE(fixture.slider.trimIn(), before);
}

// While a trim interface is set, drags on the slider go to it instead of to the clip, whose in
// point must not change.
void TestTimelineController::trimInterfaceTakesTheRange()
{
    Fixture fixture;
    const Qorm::ClipPtr clip = onlineClip(9170, 0, 100);
    fixture.timeline.setClip(clip);
    const Media::Timecode clipIn = clip->timecodeIn();
    Trims trims;
    trims.period = Media::TimecodePeriod(frame(10), frame(80));
    fixture.timeline.setTrimInterface(&trims);
    QSignalSpy trimIn(fixture.controller(), &Timeline::trimInChanged);
    // Only the dragged end is replaced: 10 to 80 becomes 30 to 80, and the next drag makes it 30
    // to 70.
    emit fixture.slider.trimInChanged(frame(30));
    QCOMPARE(trims.period, Media::TimecodePeriod(frame(30), frame(80)));
    // The controller stays silent about the trim-in drag, because the interface has taken the
    // change.
    QCOMPARE(trimIn.count(), 0);
    emit fixture.slider.trimOutChanged(frame(70));
    QCOMPARE(trims.period, Media::TimecodePeriod(frame(30), frame(70)));
    QCOMPARE(clip->timecodeIn(), clipIn);
}

// Ten drags of a handle within the second are one write, with the last value, when the timer
// fires; every drag is announced.
void TestTimelineController::trimDragsWriteTheClipOnce()
{
    TestMetadata::StandInServices standIns;
    QVERIFY(standIns.start());
    {
        Qorm::ClipData data;
        data.setClipID(9180);
        data.metaData().setMetaDataID(9181);
        const QUuid uuid = QUuid::createUuid();
        // Kept because the address of the expected write ends in this UUID, written without
        // braces.
        data.metaData().setUuid(uuid);
        Qorm::VideoEssenceData video;
        video.setFrameRate(SequenceTest::rate25());
        video.setTimecodeStart(frame(0));
        video.setTimecodeEnd(frame(249));
        data.setVideoEssence({video});
        // Starts from unmarked data, so the dirty check after the drags shows a change made by
        // them.
        data.clearDirty();
        const Qorm::ClipPtr clip(new Qorm::Clip(data, false));
        // The reply has to be in place before the timer fires, since the write is sent from there.
        standIns.service.server().route("PUT", "/metadata/*", TestHttp::Reply::json("{}"));
        Fixture fixture;
        fixture.timeline.setClip(clip);
        // Found by its object name, so renaming the timer in the controller makes the check below
        // fail.
        QTimer *timer = fixture.controller()->findChild<QTimer *>(QStringLiteral("trimWriteBack"));
        QVERIFY(timer);
        QSignalSpy trimIn(fixture.controller(), &Timeline::trimInChanged);
        // Requests made up to this point are left out by comparing with this count.
        const int before = standIns.service.server().requestCount();
        // The drags go to frames 5, 10 and so on up to 50. The loop never returns to the event
        // loop, so the timer can't fire between two of them.
        for (int i = 1; i <= 10; ++i)
            emit fixture.slider.trimInChanged(frame(i * 5));
        // Each drag, and the clip's own notice of it.
        QCOMPARE(trimIn.count(), 20);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        // Nothing has been sent yet, although the clip already holds the last value and is marked
        // as changed.
        QCOMPARE(standIns.service.server().requestCount(), before);
        QCOMPARE(clip->timecodeIn(), frame(50));
        QVERIFY(clip->clipData().metaData().isDirty());
        // Invokes the timer's signal by name to avoid waiting a second. This does not stop a
        // QTimer by itself, so the inactive timer checked next shows that the controller stopped
        // it.
        QMetaObject::invokeMethod(timer, "timeout");
        QVERIFY(!timer->isActive());
        QCOMPARE(standIns.service.server().requestCount(), before + 1);
        QCOMPARE(standIns.service.server().lastRequest().method, QByteArray("PUT"));
        QCOMPARE(standIns.service.server().lastRequest().path, "/metadata/" + uuid.toString(QUuid::WithoutBraces));
        // The mark is cleared once the write has been answered, so nothing of the drags is left to
        // send.
        QVERIFY(!clip->clipData().metaData().isDirty());
    }
    standIns.stop();
}

void TestTimelineController::archiveJobEntry_data()
{
    // How the entry's range is changed: "drag in", "drag out", "set in", "set out", "job" (the
    // job's own edit, as the restore page makes it).
    QTest::addColumn<QString>("change");
    // Each row gives both ends, so the end that was not touched is checked as well: it stays at
    // 1010 or 1100.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::newRow("trim-in handle dragged") << "drag in" << qint64(1020) << qint64(1100);
    QTest::newRow("trim-out handle dragged") << "drag out" << qint64(1010) << qint64(1090);
    QTest::newRow("trim in set") << "set in" << qint64(1020) << qint64(1100);
    QTest::newRow("trim out set") << "set out" << qint64(1010) << qint64(1090);
    QTest::newRow("the job's own edit") << "job" << qint64(1030) << qint64(1100);
}

// Shows a job's entry, then changes its range in one of five ways. Whichever side starts the
// change, the job's entry, the signals and the timeline's trim points must agree at the end.
void TestTimelineController::archiveJobEntry()
{
    QFETCH(QString, change);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    Fixture fixture;
    const Qorm::ClipPtr clip = onlineClip(9201, 1000, 250);
    Keb::KebJobPtr job(new Keb::KebJob);
    const int id = job->insertEntry(clip, frame(1010), frame(1100), -1);
    fixture.timeline.setKebJob(job, job->entryByID(id));
    // The whole clip is shown, 1000 to 1000 + 250 - 1, while the entry's own range appears as the
    // trim points.
    QCOMPARE(fixture.timeline.shownPeriod(), Media::TimecodePeriod(frame(1000), frame(1249)));
    QVERIFY(fixture.slider.calls.contains("setShowTrimMarkers 1"));
    QVERIFY(fixture.slider.calls.contains("allowLogMarkers 0"));
    QCOMPARE(fixture.timeline.trimInPoint(), frame(1010));
    QCOMPARE(fixture.timeline.trimOutPoint(), frame(1100));

    // The same entry again changes nothing.
    fixture.slider.calls.clear();
    fixture.timeline.setKebJob(job, job->entryByID(id));
    QCOMPARE(fixture.slider.calls, QStringList());

    // Created after the repeated showing, so the signals counted come from the change under test.
    QSignalSpy trimIn(fixture.controller(), &Timeline::trimInChanged);
    QSignalSpy trimOut(fixture.controller(), &Timeline::trimOutChanged);
    if (change == QLatin1String("drag in"))
        emit fixture.slider.trimInChanged(frame(start));
    else if (change == QLatin1String("drag out"))
        emit fixture.slider.trimOutChanged(frame(end));
    else if (change == QLatin1String("set in"))
        fixture.timeline.setTrimInPoint(frame(start));
    else if (change == QLatin1String("set out"))
        fixture.timeline.setTrimOutPoint(frame(end));
    else
        job->setEntryStart(job->entryByID(id), frame(start));
    // The job is checked first: a drag has to change the entry itself. The entry is looked up
    // again by id to read its present range.
    QCOMPARE(job->entryByID(id).start(), frame(start));
    QCOMPARE(job->entryByID(id).end(), frame(end));
    // The job's notice of the change puts both handles where the entry now is.
    QVERIFY(!trimIn.isEmpty());
    // Takes the last signal because one change may be announced more than once, and only the final
    // position matters.
    QCOMPARE(trimIn.last().at(0).value<Media::Timecode>(), frame(start));
    // The out point is announced even when only the in point moved, and the other way round.
    QVERIFY(!trimOut.isEmpty());
    QCOMPARE(trimOut.last().at(0).value<Media::Timecode>(), frame(end));
    QCOMPARE(fixture.timeline.trimInPoint(), frame(start));
    QCOMPARE(fixture.timeline.trimOutPoint(), frame(end));
}

// Shows a job's entry and then a clip, and checks that the link is cut in both directions: job to
// slider, and slider to job.
void TestTimelineController::archiveJobLeftBehind()
{
    Fixture fixture;
    const Qorm::ClipPtr clip = onlineClip(9202, 1000, 250);
    Keb::KebJobPtr job(new Keb::KebJob);
    const int id = job->insertEntry(clip, frame(1010), frame(1100), -1);
    fixture.timeline.setKebJob(job, job->entryByID(id));
    fixture.timeline.setClip(onlineClip(9203, 0, 100));
    QSignalSpy trimIn(fixture.controller(), &Timeline::trimInChanged);
    // Emptied after the clip is shown, so any line found later would come from the job.
    fixture.slider.calls.clear();
    // The clip shown now keeps its range; the job it left no longer reaches the slider.
    job->setEntryStart(job->entryByID(id), frame(1020));
    QCOMPARE(trimIn.count(), 0);
    QCOMPARE(fixture.slider.calls, QStringList());
    // The other direction: a drag on the new clip must not reach the job's entry, which keeps the
    // 1020 set just above and does not become 10.
    emit fixture.slider.trimInChanged(frame(10));
    QCOMPARE(job->entryByID(id).start(), frame(1020));

    // An entry of no clip (or no entry at all) shows nothing.
    fixture.timeline.setKebJob(job, Keb::KebJobEntry());
    QVERIFY(fixture.timeline.shownPeriod().isNull());
    QVERIFY(fixture.slider.calls.contains("setTrimInAndOut null null"));
}

// The moc file has to be included at the end because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestTimelineController)
#include "tst_timelinecontroller.moc"
