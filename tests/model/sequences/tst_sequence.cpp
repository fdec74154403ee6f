/*
 * Builds sequences and entries in memory from made-up clips, edits them, and compares what the
 * accessors return, what the signals carry and which warnings are logged. An edit names its entry
 * by local id, so a bare SequenceEntry(id) serves as the key for a later lookup, move or delete.
 * Signals are watched through QSignalSpy objects created just before the edits under test, so
 * setup calls are not counted. The asset register is made anew for each run of a test, while the
 * entry id counter and the current user belong to the whole process and carry over unless put
 * back. The last test repeats the same operations from several threads at once.
 */
#include "MessageCapture.h"
#include "SequenceTestClips.h"
#include "TestHelpers.h"

#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"
#include "model/users/User.h"
#include "records/projects/SequenceData.h"
#include "records/users/UserAndGroupData.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qorm;
using namespace SequenceTest;

// The live sequence and its entries as they are edited locally; the server is not asked.
class TestSequence : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test runs private slots in the order they are declared. This one expects the process-wide
    // counter at its start, so a slot that takes an entry id must not be declared above it.
    void newEntryIdsCountUpFromOne();
    void entryIdsAreUniqueAcrossThreads();
    void entryFallsBackToItsClip_data();
    void entryFallsBackToItsClip();
    void entryThumbnailSetterEmptiesTheStoredId();
    void entryEqualityIsByLocalId();
    void entryUpdateWithoutWrite();
    void neverStoredEntryIsAClipEntry();

    void defaultSequenceIsInvalid();
    void assetPartIsTheSequencesOwn();
    void sequenceIdsAreUniqueAcrossThreads();
    void validityByType_data();
    void validityByType();
    void nameFromFirstClip_data();
    void nameFromFirstClip();
    void timeline();
    void timeInSequenceOfInsertions();
    void insertPlacesEntries();
    void deleteRecordsStoredEntriesOnly();
    void moveEntry();
    void entryStartAndEnd();
    void entryCommentAndThumbnail();
    void owner_data();
    void owner();
    void loggingTimecodes();
    void captureSequenceOfClips();
    void readersRaceEntryOperations();

private:
    // Owned here and filled only between init() and cleanup(); tests reach it directly for lookups
    // and lock messages.
    std::unique_ptr<AssetRegister> m_register;
};

void TestSequence::init()
{
    // Qt Test calls init() before each test function and each data row, so no row sees a sequence
    // registered by an earlier one. cleanup() has emptied the pointer by then, so two registers do
    // not exist side by side.
    m_register = std::make_unique<AssetRegister>();
    // Nothing here is written back: the update thread stays still.
    m_register->finaliseUpdatesAndShutdown();
}

void TestSequence::cleanup()
{
    m_register.reset();
    // owner() signs in as "ada" on the process-wide user; clearing the name keeps lock status in
    // later tests from depending on it.
    User::current().setUserName(QString());
}

void TestSequence::newEntryIdsCountUpFromOne()
{
    // This test runs first: no entry has been placed yet.
    QCOMPARE(getNewEntryID(), 1);
    QCOMPARE(getNewEntryID(), 2);
}

void TestSequence::entryIdsAreUniqueAcrossThreads()
{
    const int threads = 8;
    const int each = 2000;
    // Sized before the threads start, so each thread appends to its own inner vector and the outer
    // one is not resized under them. No lock is needed around the results.
    QVector<QVector<int>> got(threads);
    runTogether(threads, [&](int t) {
        for (int i = 0; i < each; ++i)
            got[t] << getNewEntryID();
    });
    QSet<int> all;
    for (const QVector<int> &ids : got) {
        for (int id : ids)
            all.insert(id);
    }
    // A set drops repeats, so one id handed out twice would leave fewer than 8 * 2000 = 16000
    // members.
    QCOMPARE(all.size(), threads * each);
}

void TestSequence::entryFallsBackToItsClip_data()
{
    QTest::addColumn<QString>("ownName");
    QTest::addColumn<bool>("ownTimes");
    QTest::addColumn<bool>("withClip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");

    QTest::newRow("own values") << "Cut" << true << true << "Cut" << qint64(10) << qint64(20);
    // The end frame is inclusive: a clip from 100 to 349 is 250 frames long, the length makeClip
    // gives when the spec sets none.
    QTest::newRow("clip values") << "" << false << true << "Interview" << qint64(100) << qint64(349);
    // Here -1 stands for a null timecode; the test turns the sign into an isNull() check and
    // compares frames only from 0 up.
    QTest::newRow("no clip") << "" << false << false << "" << qint64(-1) << qint64(-1);
}

void TestSequence::entryFallsBackToItsClip()
{
    QFETCH(QString, ownName);
    QFETCH(bool, ownTimes);
    QFETCH(bool, withClip);
    QFETCH(QString, name);
    QFETCH(qint64, start);
    QFETCH(qint64, end);

    ClipSpec spec;
    spec.name = QStringLiteral("Interview");
    spec.start = 100;
    const ClipPtr clip = withClip ? makeClip(spec) : ClipPtr();
    // A null timecode, like an empty name, is what makes the entry answer with its clip's value.
    // With neither own values nor a clip, the name stays empty and both timecodes null.
    const Media::Timecode in = ownTimes ? frame(10) : Media::Timecode();
    const Media::Timecode out = ownTimes ? frame(20) : Media::Timecode();
    SequenceEntry entry(clip, in, out, ownName, QImage(), QString());
    QCOMPARE(entry.name(), name);
    QCOMPARE(entry.start().isNull(), start < 0);
    QCOMPARE(entry.end().isNull(), end < 0);
    if (start >= 0) {
        QCOMPARE(entry.start().totalFrames(), start);
        QCOMPARE(entry.end().totalFrames(), end);
        QCOMPARE(entry.period(), Media::TimecodePeriod(entry.start(), entry.end()));
    }
    // makeClip numbers a clip 1 unless the spec sets an id; an entry without a clip reports -1.
    QCOMPARE(entry.clipID(), withClip ? 1 : -1);
}

void TestSequence::entryThumbnailSetterEmptiesTheStoredId()
{
    SequenceEntry entry;
    entry.setThumbnailID(QStringLiteral("thumb-1"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The qualified call reaches the setter of the data base class, which puts the picture in
    // place and leaves the thumbnail id alone. Clearing the dirty flags afterwards gives the
    // checks below a clean start.
    entry.SequenceEntryData::setThumbnail(picture);
    entry.clearDirty();

    // Setting the picture the entry already holds is no change: the id survives and nothing is
    // marked for writing.
    entry.setThumbnail(picture, Database::Deferred);
    QCOMPARE(entry.thumbnailID(), QStringLiteral("thumb-1"));
    QVERIFY(!entry.isDirty());

    QImage other(4, 4, QImage::Format_RGB32);
    other.fill(Qt::blue);
    // A different picture no longer matches the one the id names, so the id is emptied and the
    // thumbnail field marked dirty.
    entry.setThumbnail(other, Database::Deferred);
    QVERIFY(entry.thumbnailID().isEmpty());
    QVERIFY(entry.isDirty(SequenceEntryThumbnail));
}

void TestSequence::entryEqualityIsByLocalId()
{
    // Both entries get local id 7, and only b gets a comment. They still compare equal, which is
    // what lets a bare SequenceEntry(id) stand for a full entry in calls on the sequence.
    SequenceEntry a(7);
    SequenceEntry b(7);
    b.setComment(QStringLiteral("other"), Database::Deferred);
    QVERIFY(a == b);
    QVERIFY(a != SequenceEntry(8));
}

void TestSequence::entryUpdateWithoutWrite()
{
    // With no dirty field there is nothing to write, so update() succeeds even though the entry
    // has no database id.
    SequenceEntry clean;
    QVERIFY(clean.update());

    SequenceEntry neverAdded;
    neverAdded.setName(QStringLiteral("x"), Database::Deferred);
    MessageCapture capture;
    // A dirty entry that was not added to the database cannot be updated: the call returns false
    // and logs the warning, whose text is matched here word for word.
    QVERIFY(!neverAdded.update());
    QVERIFY(capture.warnings().join('\n').contains("SequenceEntry::update: can update when it hasn't been added"));
}

void TestSequence::neverStoredEntryIsAClipEntry()
{
    // Capturing starts before the entry is constructed, so a warning from its constructor or from
    // the copy below would be caught too.
    MessageCapture capture;
    SequenceEntry entry;
    QVERIFY(!entry.isNonClipEntry());
    QVERIFY(!SequenceEntry(entry).isNonClipEntry());
    // No database was asked.
    QVERIFY(capture.warnings().isEmpty());
}

void TestSequence::defaultSequenceIsInvalid()
{
    const Sequence sequence;
    QVERIFY(!sequence.isValid());
    QCOMPARE(sequence.sequenceType(), Sequence::SEQUENCE_NONE);
    QCOMPARE(sequence.size(), 0);
    QCOMPARE(sequence.id(), -1);
    QCOMPARE(sequence.db_id(), -1);
    QVERIFY(sequence.name().isEmpty());
    QVERIFY(sequence.timecodeEnd().isNull());
    // -1 is the id of every invalid sequence, so the register must not hand one out under it.
    QVERIFY(!m_register->findSequence(-1));
}

// Comments and custom data set through the asset base belong to the sequence's own record.
void TestSequence::assetPartIsTheSequencesOwn()
{
    const SequencePtr first(new Sequence(QStringLiteral("first"), 3));
    // The second sequence is the control: if the two shared an asset record, the comment and
    // custom field set on the first would show up here.
    const SequencePtr second(new Sequence(QStringLiteral("second"), 3));
    first->setComments(QStringLiteral("first cut"), Database::NoUpdate);
    first->setCustomData(QStringLiteral("field_1"), 7, Database::NoUpdate);
    QCOMPARE(first->comments(), QStringLiteral("first cut"));
    // The same comment is read by two routes, the asset accessor and the sequence's own record, to
    // show that both lead to one place.
    QCOMPARE(first->sequenceData().assetData().comments(), QStringLiteral("first cut"));
    QCOMPARE(first->customData(QStringLiteral("field_1")), QVariant(7));
    QVERIFY(second->comments().isEmpty());
    QVERIFY(!second->customData(QStringLiteral("field_1")).isValid());
    QVERIFY(second->sequenceData().assetData().comments().isEmpty());
}

void TestSequence::sequenceIdsAreUniqueAcrossThreads()
{
    const int threads = 6;
    const int each = 200;
    QVector<QVector<int>> got(threads);
    runTogether(threads, [&](int t) {
        for (int i = 0; i < each; ++i) {
            // All threads use the same capture ids 1 to 200, so the sequence id cannot come from
            // the capture id. The pointer is dropped on each turn, so an id reused after its
            // sequence went would also count as a repeat in the set below.
            const SequencePtr sequence(new Sequence(QList<int>({i + 1}), Sequence::SEQUENCE_LOGGING));
            got[t] << sequence->id();
        }
    });
    QSet<int> all;
    for (const QVector<int> &ids : got) {
        for (int id : ids)
            all.insert(id);
    }
    QCOMPARE(all.size(), threads * each);
}

void TestSequence::validityByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("logIds");
    QTest::addColumn<bool>("valid");

    QTest::newRow("logging over one capture") << int(Sequence::SEQUENCE_LOGGING) << QList<int>({4}) << true;
    // A capture id of -1 means no capture, which leaves a logging sequence with nothing to log
    // over.
    QTest::newRow("logging without capture") << int(Sequence::SEQUENCE_LOGGING) << QList<int>({-1}) << false;
    QTest::newRow("ganged logging") << int(Sequence::SEQUENCE_LOGGING) << QList<int>({4, 5}) << true;
    QTest::newRow("capture") << int(Sequence::SEQUENCE_CAPTURE) << QList<int>({4}) << true;
    // Id 0 does not count as a capture either, and this constructor adds no entries that could
    // make the sequence valid without one.
    QTest::newRow("capture without id or entries") << int(Sequence::SEQUENCE_CAPTURE) << QList<int>({0}) << false;
    QTest::newRow("stored") << int(Sequence::SEQUENCE_DATABASE) << QList<int>({4}) << true;
}

void TestSequence::validityByType()
{
    QFETCH(int, type);
    QFETCH(QList<int>, logIds);
    QFETCH(bool, valid);
    const SequencePtr sequence(new Sequence(logIds, Sequence::SequenceType(type)));
    QCOMPARE(sequence->isValid(), valid);
    QCOMPARE(sequence->sequenceType(), Sequence::SequenceType(type));
    // Only valid sequences are held to a positive id; the default invalid one reports -1.
    if (valid)
        QVERIFY(sequence->id() > 0);
}

void TestSequence::nameFromFirstClip_data()
{
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("name");

    // The name is cut at the last hyphen, so the number and the extension go together:
    // "Interview-003.mov" gives "Interview".
    QTest::newRow("numbered file") << "Interview-003.mov"
                                   << ""
                                   << "Interview";
    // Only the part after the last hyphen goes, so earlier hyphens stay in the name.
    QTest::newRow("last hyphen") << "A-B-C"
                                 << ""
                                 << "A-B";
    QTest::newRow("no hyphen") << "Interview"
                               << ""
                               << "Interview";
    QTest::newRow("own name wins") << "Interview-003.mov"
                                   << "Cut"
                                   << "Cut";
}

void TestSequence::nameFromFirstClip()
{
    QFETCH(QString, clipName);
    QFETCH(QString, own);
    QFETCH(QString, name);
    ClipSpec spec;
    spec.name = clipName;
    const ClipPtr clip = makeClip(spec);
    const SequencePtr sequence(new Sequence(own, 3));
    // Before the first entry there is no clip to borrow from, so an unnamed sequence has an empty
    // name. The insertion below is what gives it one.
    QVERIFY(sequence->name() == own);
    sequence->insertEntry(clip, clip->timecodeStart(), clip->timecodeEnd(), -1);
    QCOMPARE(sequence->name(), name);
    QCOMPARE(sequence->displayName(), name);
    QCOMPARE(sequence->debugName(), QStringLiteral("SEQUENCE ") + name);
}

void TestSequence::timeline()
{
    ClipSpec spec;
    spec.start = 1000;
    const ClipPtr clip = makeClip(spec);
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    // The first entry is 10 frames long and takes timeline frames 0 to 9; the second, 1100 to
    // 1104, is 5 frames long and takes 10 to 14. Both ends are inclusive, hence the end at 14.
    const int first = sequence->insertEntry(clip, frame(1000), frame(1009), -1);
    const int second = sequence->insertEntry(clip, frame(1100), frame(1104), -1);

    QCOMPARE(sequence->timecodeStart(), frame(0));
    QCOMPARE(sequence->timecodeEnd(), frame(14));
    QCOMPARE(sequence->frameRate(), rate25());

    Media::Timecode source;
    // The lookup returns the entry and writes the matching source frame, its in point plus the
    // offset into it. Timeline 9 is 1000 + 9 = 1009, and 10 is the first frame of the next entry,
    // 1100.
    QCOMPARE(sequence->findEntryAtTimelineTime(frame(0), source).id(), first);
    QCOMPARE(source, frame(1000));
    QCOMPARE(sequence->findEntryAtTimelineTime(frame(9), source).id(), first);
    QCOMPARE(source, frame(1009));
    QCOMPARE(sequence->findEntryAtTimelineTime(frame(10), source).id(), second);
    QCOMPARE(source, frame(1100));
    // A recognisable value is put in first to show that a miss, one frame past the end at 14,
    // leaves the caller's timecode untouched.
    source = frame(77);
    QCOMPARE(sequence->findEntryAtTimelineTime(frame(15), source).id(), -1);
    QCOMPARE(source, frame(77));

    // The way back from source to timeline: 1102 is 2 frames into the second entry, which begins
    // at 10, so 12. A frame past the entry's out point, or an id that is not in the sequence,
    // gives a null timecode.
    QCOMPARE(sequence->entryTime(SequenceEntry(second), frame(1102)), frame(12));
    QCOMPARE(sequence->entryTime(SequenceEntry(first), frame(1000)), frame(0));
    QVERIFY(sequence->entryTime(SequenceEntry(second), frame(1105)).isNull());
    QVERIFY(sequence->entryTime(SequenceEntry(999), frame(1100)).isNull());
}

void TestSequence::timeInSequenceOfInsertions()
{
    ClipSpec spec;
    spec.start = 1000;
    const ClipPtr clip = makeClip(spec);
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    QSignalSpy added(sequence.data(), &Sequence::timeAdded);

    sequence->insertEntry(clip, frame(1000), frame(1009), 0);
    // One entry: its own period.
    QCOMPARE(added.last().at(0).value<Media::TimecodePeriod>(), Media::TimecodePeriod(frame(1000), frame(1009)));
    // Appending with -1 to a sequence that already has entries announces a null period, not the
    // place on the timeline.
    sequence->insertEntry(clip, frame(1100), frame(1104), -1);
    QVERIFY(added.last().at(0).value<Media::TimecodePeriod>().isNull());
    // At index 1 the new entry follows the first one's 10 frames, so its 2 frames land on 10 and
    // 11.
    sequence->insertEntry(clip, frame(1200), frame(1201), 1);
    // Several: frames on the timeline from 0.
    QCOMPARE(added.last().at(0).value<Media::TimecodePeriod>(), Media::TimecodePeriod(frame(10), frame(11)));
    // At index 0 nothing precedes it, so the period starts at 0 although there are now four
    // entries.
    sequence->insertEntry(clip, frame(1200), frame(1201), 0);
    QCOMPARE(added.last().at(0).value<Media::TimecodePeriod>(), Media::TimecodePeriod(frame(0), frame(1)));
}

void TestSequence::insertPlacesEntries()
{
    const ClipPtr clip = makeClip(ClipSpec());
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    QSignalSpy entryAdded(sequence.data(), &Sequence::entryAdded);
    const int a = sequence->insertEntry(clip, frame(0), frame(9), -1);
    // Index 0 puts b ahead of a, while 7 is past the end and appends c, giving b, a, c.
    const int b = sequence->insertEntry(clip, frame(10), frame(19), 0);
    const int c = sequence->insertEntry(clip, frame(20), frame(29), 7);
    QCOMPARE(sequence->size(), 3);
    QCOMPARE(sequence->entryAt(0).id(), b);
    QCOMPARE(sequence->entryAt(1).id(), a);
    QCOMPARE(sequence->entryAt(2).id(), c);
    QCOMPARE(sequence->indexOfEntry(SequenceEntry(c)), 2);
    QCOMPARE(sequence->entryByID(a).start(), frame(0));
    QCOMPARE(entryAdded.count(), 3);
    QCOMPARE(entryAdded.at(1).at(0).value<SequenceEntry>().id(), b);
    // The signal passes on the index as the caller gave it, 7, not the place 2 where the entry
    // ended up. A listener has to allow for an index beyond the end.
    QCOMPARE(entryAdded.at(2).at(1).toInt(), 7);
    QVERIFY(sequence->entryAt(3).id() == -1);
}

void TestSequence::deleteRecordsStoredEntriesOnly()
{
    const ClipPtr clip = makeClip(ClipSpec());
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    const int local = sequence->insertEntry(clip, frame(0), frame(9), -1);
    SequenceEntry stored(clip, frame(10), frame(19));
    // A database id marks the entry as stored, so its deletion has to be remembered for the
    // server. The entry inserted before it has none.
    stored.setDatabaseEntryID(55);
    const int kept = sequence->insertEntry(stored, -1);
    QCOMPARE(sequence->entryByDatabaseID(55).id(), kept);
    QSignalSpy removed(sequence.data(), &Sequence::entryRemoved);
    QSignalSpy time(sequence.data(), &Sequence::timeRemoved);

    // The server does not know this entry, so nothing is queued for deletion.
    QVERIFY(sequence->deleteEntry(SequenceEntry(local)));
    QVERIFY(sequence->pendingDeletions().isEmpty());
    QCOMPARE(time.last().at(0).value<Media::TimecodePeriod>(), Media::TimecodePeriod(frame(0), frame(9)));
    QVERIFY(sequence->deleteEntry(SequenceEntry(kept)));
    QCOMPARE(sequence->pendingDeletions(), QSet<int>({55}));
    // The entry is already gone: the call returns false and sends no signal, which keeps the count
    // at 2.
    QVERIFY(!sequence->deleteEntry(SequenceEntry(kept)));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(1).at(0).value<SequenceEntry>().id(), kept);
    // The removed entry arrives without its database id; 55 is to be found in pendingDeletions(),
    // not in the signal. Its index is 0 because the entry before it was deleted first.
    QCOMPARE(removed.at(1).at(0).value<SequenceEntry>().databaseEntryID(), -1);
    QCOMPARE(removed.at(1).at(1).toInt(), 0);
    QCOMPARE(sequence->size(), 0);
}

void TestSequence::moveEntry()
{
    const ClipPtr clip = makeClip(ClipSpec());
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    const int a = sequence->insertEntry(clip, frame(0), frame(9), -1);
    const int b = sequence->insertEntry(clip, frame(10), frame(19), -1);
    const int c = sequence->insertEntry(clip, frame(20), frame(29), -1);
    QSignalSpy moved(sequence.data(), &Sequence::entryMoved);
    QSignalSpy time(sequence.data(), &Sequence::timeMoved);

    // The target index counts after the entry has been taken out: a leaves b, c and goes in at 2,
    // giving b, c, a. The signal carries the old index 0 and the new index 2.
    QVERIFY(sequence->moveEntry(SequenceEntry(a), 2));
    QCOMPARE(sequence->entryAt(0).id(), b);
    QCOMPARE(sequence->entryAt(1).id(), c);
    QCOMPARE(sequence->entryAt(2).id(), a);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(1).toInt(), 0);
    QCOMPARE(moved.at(0).at(2).toInt(), 2);
    // With three entries in the list, both periods of timeMoved arrive null, so a listener cannot
    // read the shift from them.
    QVERIFY(time.at(0).at(0).value<Media::TimecodePeriod>().isNull());
    QVERIFY(time.at(0).at(1).value<Media::TimecodePeriod>().isNull());
    // Past the end: to the last place.
    QVERIFY(sequence->moveEntry(SequenceEntry(b), 10));
    QCOMPARE(sequence->entryAt(2).id(), b);
    // An unknown id returns false and sends nothing, so the two successful moves remain the only
    // signals.
    QVERIFY(!sequence->moveEntry(SequenceEntry(999), 0));
    QCOMPARE(moved.count(), 2);
}

void TestSequence::entryStartAndEnd()
{
    ClipSpec spec;
    spec.start = 100;
    spec.frames = 100; // 100 .. 199
    const ClipPtr clip = makeClip(spec);
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    // Alone in the sequence, the entry's time in sequence is its own period.
    const int id = sequence->insertEntry(clip, frame(110), frame(119), -1);
    QSignalSpy changed(sequence.data(), &Sequence::entryChanged);
    QSignalSpy in(sequence.data(), &Sequence::entryInChanged);
    QSignalSpy out(sequence.data(), &Sequence::entryOutChanged);
    QSignalSpy added(sequence.data(), &Sequence::timeAdded);
    QSignalSpy removed(sequence.data(), &Sequence::timeRemoved);

    MessageCapture capture;
    // None of these five calls changes the entry. 110 is already its start, 50 lies before the
    // clip's 100 and 130 after the entry's out point 119; then 300 lies beyond the clip's 199 and
    // 105 before the entry's in point 110.
    sequence->setEntryStart(SequenceEntry(id), frame(110), true);
    sequence->setEntryStart(SequenceEntry(id), frame(50), true);
    sequence->setEntryStart(SequenceEntry(id), frame(130), true);
    sequence->setEntryEnd(SequenceEntry(id), frame(300), false);
    sequence->setEntryEnd(SequenceEntry(id), frame(105), false);
    QCOMPARE(changed.count(), 0);
    const QString warnings = capture.warnings().join('\n');
    QVERIFY(warnings.contains("SequenceImpl::setEntryStart: timecode is outside bounds of file:"));
    QVERIFY(warnings.contains("SequenceImpl::setEntryStart: timecode is before entry end:"));
    QVERIFY(warnings.contains("SequenceImpl::setEntryEnd: timecode is outside bounds of file:"));
    QVERIFY(warnings.contains("SequenceImpl::setEntryEnd: timecode is before entry end:"));

    // Two frames shorter at its head.
    sequence->setEntryStart(SequenceEntry(id), frame(112), true);
    QCOMPARE(sequence->entryByID(id).start(), frame(112));
    QCOMPARE(removed.count(), 1);
    // The period runs from the old in point to the new one, 110 to 112; lengthening the tail below
    // likewise reports 119 to 121.
    QCOMPARE(removed.at(0).at(0).value<Media::TimecodePeriod>(), Media::TimecodePeriod(frame(110), frame(112)));
    QCOMPARE(in.count(), 1);
    // The flag passed to the setter comes back as the signal's second argument, true here and
    // false for the out point.
    QCOMPARE(in.at(0).at(1).toBool(), true);
    // Longer at its tail.
    sequence->setEntryEnd(SequenceEntry(id), frame(121), false);
    QCOMPARE(sequence->entryByID(id).end(), frame(121));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).value<Media::TimecodePeriod>(), Media::TimecodePeriod(frame(119), frame(121)));
    QCOMPARE(out.count(), 1);
    QCOMPARE(out.at(0).at(1).toBool(), false);
    QCOMPARE(changed.count(), 2);
    QVERIFY(sequence->entryByID(id).isDirty(SequenceEntryStart));
}

void TestSequence::entryCommentAndThumbnail()
{
    const ClipPtr clip = makeClip(ClipSpec());
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    SequenceEntry stored(clip, frame(0), frame(9));
    stored.setThumbnailID(QStringLiteral("t1"));
    const int id = sequence->insertEntry(stored, -1);
    QSignalSpy changed(sequence.data(), &Sequence::entryChanged);

    sequence->setEntryName(SequenceEntry(id), QStringLiteral("Take"));
    // Renaming marks the name dirty but sends no entryChanged, unlike a new comment or thumbnail.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(sequence->entryByID(id).name(), QStringLiteral("Take"));
    sequence->setEntryComment(SequenceEntry(id), QStringLiteral("good"));
    // The same comment a second time is no change, so only one signal is counted.
    sequence->setEntryComment(SequenceEntry(id), QStringLiteral("good"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<SequenceEntry>().comment(), QStringLiteral("good"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    sequence->setEntryThumbnail(SequenceEntry(id), picture);
    QCOMPARE(changed.count(), 2);
    const SequenceEntry after = sequence->entryByID(id);
    // Set through the sequence, a new picture keeps the stored thumbnail id and marks the field
    // dirty. The setter on the entry itself empties the id instead, so the two routes are not
    // interchangeable.
    QCOMPARE(after.thumbnailID(), QStringLiteral("t1"));
    QVERIFY(after.isDirty(SequenceEntryThumbnail));
    QVERIFY(after.isDirty(SequenceEntryName));
}

void TestSequence::owner_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("me") << "ada" << int(Sequence::LOCKED_BY_ME) << false;
    QTest::newRow("another user") << "bob" << int(Sequence::LOCKED_BY_OTHER) << true;
    // Without an owner the sequence is unlocked and still read-only: only a lock held by the
    // current user allows editing.
    QTest::newRow("nobody") << "" << int(Sequence::UNLOCKED) << true;
}

void TestSequence::owner()
{
    QFETCH(QString, owner);
    QFETCH(int, status);
    QFETCH(bool, readOnly);
    User::current().setUserName(QStringLiteral("ada"));
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    // A different owner is set before the spy exists, so every row is a real change and the count
    // starts from zero.
    sequence->setOwner(QStringLiteral("someone before"));
    QSignalSpy changed(sequence.data(), &Sequence::readOnlyChanged);
    sequence->setOwner(owner);
    QCOMPARE(int(sequence->lockStatus()), status);
    QCOMPARE(sequence->isReadOnly(), readOnly);
    QCOMPARE(sequence->owner(), owner);
    // Every change of owner is announced, also when read-only stays as it was.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), readOnly);
    // Naming the same owner again changes nothing and sends no signal.
    sequence->setOwner(owner);
    QCOMPARE(changed.count(), 1);
    // Through the register, as another client's lock message arrives.
    const int id = 77;
    // The asynchronous request returns an object without waiting for its data. The lock message
    // below names only the id, and the register must find this same object by it.
    const SequencePtr stored = Sequence::getSequence(id, Asset::Asynchronous);
    m_register->refreshSequenceLock(id, QStringLiteral("ada"));
    QCOMPARE(stored->lockStatus(), Sequence::LOCKED_BY_ME);
}

void TestSequence::loggingTimecodes()
{
    const SequencePtr logging(new Sequence(QList<int>({4}), Sequence::SEQUENCE_LOGGING));
    // A logging sequence has its bounds set directly and needs no entries for them; the stored
    // sequence below refuses the same call with a warning and keeps a null start.
    logging->setTimecodeStart(frame(100));
    logging->setTimecodeEnd(frame(200));
    QCOMPARE(logging->timecodeStart(), frame(100));
    QCOMPARE(logging->timecodeEnd(), frame(200));
    QCOMPARE(logging->frameRate(), rate25());
    QCOMPARE(logging->logID(), 4);

    const SequencePtr ganged(new Sequence(QList<int>({4, 5}), Sequence::SEQUENCE_LOGGING));
    MessageCapture capture;
    // Two captures have no single log id, so logID() warns and returns -1; gangedLogIDs() gives
    // the whole list.
    QCOMPARE(ganged->logID(), -1);
    QCOMPARE(ganged->gangedLogIDs(), QList<int>({4, 5}));
    const SequencePtr stored(new Sequence(QStringLiteral("Cut"), 3));
    stored->setTimecodeStart(frame(100));
    QVERIFY(stored->timecodeStart().isNull());
    const QString warnings = capture.warnings().join('\n');
    QVERIFY(warnings.contains("Sequence::logID - called on ganged log sequence"));
    QVERIFY(warnings.contains("Sequence::setTimecodeStart is only allowed for sequences of type SEQUENCE_LOGGING"));
}

void TestSequence::captureSequenceOfClips()
{
    ClipSpec first;
    first.id = 11;
    first.start = 0;
    first.frames = 10;
    first.captureId = 9;
    // Copied from the first spec, so both clips share capture id 9, which the sequence then
    // reports as its log id though the constructor is given only clips.
    ClipSpec second = first;
    second.id = 12;
    second.start = 10;
    second.frames = 5;
    const SequencePtr sequence(
        new Sequence(QList<ClipPtr>({makeClip(first), makeClip(second)}), Sequence::SEQUENCE_CAPTURE));
    QVERIFY(sequence->isValid());
    QCOMPARE(sequence->logID(), 9);
    QCOMPARE(sequence->size(), 2);
    QCOMPARE(sequence->timecodeStart(), frame(0));
    QCOMPARE(sequence->timecodeEnd(), frame(14));
    QCOMPARE(sequence->entryAt(1).clipID(), 12);
}

// Readers on other threads while the list is edited: every reader takes the entry lock or
// copies the list under it, and each operation finds and changes its entry under one lock.
void TestSequence::readersRaceEntryOperations()
{
    const ClipPtr clip = makeClip(ClipSpec());
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    for (int i = 0; i < 20; ++i)
        sequence->insertEntry(clip, frame(i * 10), frame(i * 10 + 9), -1);
    // QVERIFY inside the lambda would only leave the lambda, not the test, so the threads raise an
    // atomic flag that is checked once they are done.
    std::atomic<bool> wrong {false};
    runTogether(6, [&](int t) {
        for (int round = 0; round < 300; ++round) {
            if (t == 0) {
                // This thread deletes each entry it adds before adding another, so a reader can
                // see 20 entries or 21 and no other number. That is the range checked below, and
                // 20 must remain at the end.
                const int id = sequence->insertEntry(clip, frame(0), frame(9), round % 5);
                sequence->moveEntry(SequenceEntry(id), round % 7);
                sequence->setEntryComment(SequenceEntry(id), QString::number(round));
                sequence->deleteEntry(SequenceEntry(id));
            } else if (t == 1) {
                const SequenceEntry entry = sequence->entryAt(round % 20);
                // The entry is a copy, and thread 0 may have deleted the original by now; the call
                // must cope with an id that is gone. The new end makes the entry 6 frames long.
                sequence->setEntryEnd(entry, frame(entry.start().totalFrames() + 5), false);
            } else {
                const QList<SequenceEntry> list = sequence->entries();
                if (list.size() < 20 || list.size() > 21)
                    wrong = true;
                Media::Timecode source;
                // As thread 1 shortens the 20 entries the timeline shrinks from 200 frames towards
                // 120, so frames up to 149 can hit an entry or miss. The results of these calls
                // are dropped: they are here to run against the edits.
                sequence->findEntryAtTimelineTime(frame(round % 150), source);
                sequence->timecodeEnd();
                sequence->indexOfEntry(list.value(round % list.size()));
                sequence->entryByDatabaseID(-1);
                sequence->thumbnailID();
            }
        }
    });
    QVERIFY(!wrong);
    QCOMPARE(sequence->size(), 20);
}

// The guiless main creates only a QCoreApplication, which is enough for QImage and signals; a test
// using QPixmap or widgets would need a different main.
QTEST_GUILESS_MAIN(TestSequence)
#include "tst_sequence.moc"
