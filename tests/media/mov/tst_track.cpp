/*
 * Builds QuickTime/MP4 atoms as byte strings in memory, lets the Mov classes parse them, and
 * compares the results and the logged warnings with fixed values. Edit lists and media headers are
 * parsed on their own. For whole tracks, assemble() hands a Track its sample table, media header,
 * edit list and movie time scale, and init() then works out the frame timing that the lookups
 * depend on. Warnings count as part of the behaviour: a MessageCapture is set up just before the
 * calls under test, and its list is compared as well as the returned values. Tests with many cases
 * take their rows from the slot of the same name ending in _data.
 */
#include "media/mov/CaptionTrack.h"
#include "media/mov/TimecodeTrack.h"
#include "media/mov/Track.h"

#include "AtomBytes.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QtTest>

using namespace AtomBytes;
using Mov::EditList;
using Mov::EditListEntry;
using Mov::Track;

// Qt must know this type before a test table can hold it as a column; the timing column and the
// nested lists of edits and probes rely on it.
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// A track of a kind that takes varying sample durations, as the video kind does.
class VariableTrack : public Track
{
public:
    // The plain Track refuses varying durations, so rows that differ just in their "variable" flag
    // show what this answer changes.
    bool acceptVariableSampleDuration() const override { return true; }
};

// Takes the child atoms of an stbl, without the stbl header itself. The buffer is local, so the
// returned table is used after its device is gone.
std::unique_ptr<Mov::SampleTable> sampleTable(const QByteArray &children)
{
    BufferDevice buffer(children);
    return Mov::SampleTable::readFromStbl(Binary::Reader::bigEndian(&buffer.buffer));
}

// The tables of n samples of one duration in chunks of one sample, 100 bytes each from 1000.
QByteArray constantSamples(int n, int duration)
{
    // Each chunk gets one row with its file offset: n = 3 gives 1000, 1100 and 1200. As every
    // chunk holds one sample, sample i lies at 1000 + 100 * i.
    QList<QList<qint64>> offsets;
    for (int i = 0; i < n; ++i)
        offsets << QList<qint64> {1000 + 100 * i};
    // One stts run covers all n samples, which makes the duration constant; stsc puts one sample
    // in every chunk, and stsz gives the one size of 100 instead of a list.
    return atom("stts", table({{n, duration}})) + atom("stsc", table({{1, 1, 1}})) + atom("stsz", stsz(100, n))
        + atom("stco", table(offsets));
}

// Puts an stsd with one entry in front of the other tables, for tracks whose handling depends on
// the four-character code of their sample description.
QByteArray withDescription(const QByteArray &code, const QByteArray &specific, const QByteArray &children)
{
    return atom("stsd", stsd({stsdEntry(code, specific)})) + children;
}

// Edits as (track duration, media time) pairs; no list when empty.
std::unique_ptr<EditList> editList(const QList<QList<qint64>> &edits)
{
    // A track without an edit list differs from one whose list presents nothing, so an empty
    // argument gives a null pointer and not an EditList without entries.
    if (edits.isEmpty())
        return nullptr;
    std::unique_ptr<EditList> list(new EditList);
    // 0x10000 is normal speed, 1.0 in 16.16 fixed point.
    for (const QList<qint64> &edit : edits)
        list->add(EditListEntry(edit[0], edit[1], 0x10000));
    return list;
}

// Gives the track all that init() needs, so it has to run before init(). The header and the movie
// values get 0 beside their time scales; the 50 units expected in the row "no edit list" therefore
// come from the samples, 10 of 5 units each.
void assemble(
    Track &track, const QByteArray &children, int timescale, const QList<QList<qint64>> &edits, int movieTimescale)
{
    track.setSampleTable(sampleTable(children));
    track.setMediaHeader(std::unique_ptr<Mov::MediaHeader>(new Mov::MediaHeader(timescale, 0)));
    track.setEditList(editList(edits));
    track.setMovieValues(movieTimescale, 0);
    track.setIndex(0);
}

// Takes the contents of an elst atom from the version byte on, without size and type.
std::unique_ptr<EditList> elst(const QByteArray &contents)
{
    BufferDevice buffer(contents);
    return EditList::readFromElst(Binary::Reader::bigEndian(&buffer.buffer));
}

// Turns a list into "duration/media time/rate" entries parted by spaces, so one string comparison
// covers every field. A missing list gives "null", which an existing list can't produce.
QString describe(const EditList *list)
{
    if (!list)
        return "null";
    QStringList entries;
    for (int i = 0; i < list->entryCount(); ++i) {
        const EditListEntry &e = list->entryAt(i);
        entries << QString("%1/%2/%3").arg(e.trackDuration()).arg(e.mediaTime()).arg(e.mediaRate());
    }
    return entries.join(' ');
}

// The general message of a failed init(). Where a more exact reason is logged, this one comes
// after it, and the order matters when the lists are compared.
const QString FailedTimings("Mov::Track::init: failed to get timings");

} // namespace

// QtTest runs each private slot as a test, once per row where a matching _data slot exists. The
// slots share no members, so each builds its own tracks and they don't depend on their order.
class TestTrack : public QObject
{
    Q_OBJECT

private slots:
    void editLists_data();
    void editLists();
    void editsInEdts();
    void firstNonEmptyEntry();
    void mediaHeaders_data();
    void mediaHeaders();
    void timing_data();
    void timing();
    void frameDurationAgainstEdits_data();
    void frameDurationAgainstEdits();
    void editedRuns();
    void fragmentsGrowTheFrames();
    void editOfNoDurationInFragments();
    void elementaryStreamDescriptor();
    void timecodeDescriptions_data();
    void timecodeDescriptions();
    void timecodeValues();
    void captionTracks_data();
    void captionTracks();
};

void TestTrack::editLists_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("warnings");

    // Both versions store the rate in 4 bytes. Version 0 has 4-byte times, making 12 bytes an
    // entry; version 1 has 8-byte times, making 20.
    const QByteArray rate = be32(0x10000);
    // The media time 0xffffffff has to be read as signed: it becomes -1, the mark of an empty
    // edit, and not 4294967295.
    QTest::newRow("version 0") << full() + be32(2) + be32(300) + be32(2) + rate + be32(100) + be32(0xffffffff) + rate
                               << "300/2/65536 100/-1/65536" << QStringList();
    // What ffmpeg writes once a track passes 2^31 units.
    QTest::newRow("version 1") << full(1) + be32(2) + be64(Q_UINT64_C(2220000000)) + be64(120000000) + rate
            + be64(Q_UINT64_C(0x200000000)) + be64(quint64(-1)) + rate
                               << "2220000000/120000000/65536 8589934592/-1/65536" << QStringList();
    // Both values need more than 32 bits. Cut to 32 they would come out as 591751049 and 5, so a
    // narrowing anywhere on the way shows up.
    QTest::newRow("version 1, times past 2^32")
        << full(1) + be32(1) + be64(Q_UINT64_C(0x123456789)) + be64(Q_UINT64_C(0x100000005)) + rate
        << "4886718345/4294967301/65536" << QStringList();
    // A count of 0 is refused, so a list that was read successfully has at least one entry.
    QTest::newRow("no entries") << full() + be32(0) << "null" << QStringList {"Mov::EditList: bad entry count 0"};
    // The count is read as signed, so 0xfffffffe is reported as -2 and refused before any entry is
    // read.
    QTest::newRow("negative count") << full() + be32(0xfffffffe) << "null"
                                    << QStringList {"Mov::EditList: bad entry count -2"};
    // Two version 0 entries need 24 bytes, but 12 follow the count. The whole list is refused; the
    // one entry that is complete isn't kept.
    QTest::newRow("count beyond the atom") << full() + be32(2) + be32(300) + be32(0) + rate << "null"
                                           << QStringList {"Mov::EditList: entry count 2 does not fit in the atom's "
                                                           "12 bytes"};
    // The 12 bytes would hold one version 0 entry, but a version 1 entry takes 20. The size check
    // must therefore use the entry size of the version at hand.
    QTest::newRow("version 1 entries read as version 0 would fit") << full(1) + be32(1) + be32(300) + be32(0)
            + rate << "null" << QStringList {"Mov::EditList: entry count 1 does not fit in the atom's 12 bytes"};
    QTest::newRow("version 2") << full(2) + be32(1) + be32(300) + be32(0) + rate << "null"
                               << QStringList {"Mov::EditList: unknown version 2"};
    // Two bytes of the 4-byte count are there. The warning comes from the reader, and no bad count
    // is reported on top of it.
    QTest::newRow("no count") << full() + be16(1) << "null" << QStringList {"Reader: at end of section"};
}

void TestTrack::editLists()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, entries);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    QCOMPARE(describe(elst(contents).get()), entries);
    QCOMPARE(capture.warnings(), warnings);

    // Cut after every byte: a list only from the whole contents.
    if (entries == "null")
        return;
    // The cuts stop one byte short of the whole, which was parsed above. Their warnings aren't
    // compared, as they vary with the place of the cut.
    capture.clear();
    for (int cut = 0; cut < contents.size(); ++cut)
        QVERIFY2(!elst(contents.left(cut)), qPrintable(QString("cut at %1").arg(cut)));
}

void TestTrack::editsInEdts()
{
    // Parses the children of an edts atom; like the other readers here it isn't given the atom's
    // own header.
    const auto edts = [](const QByteArray &children) {
        BufferDevice buffer(children);
        return EditList::readFromEdts(Binary::Reader::bigEndian(&buffer.buffer));
    };
    const QByteArray first = atom("elst", full() + be32(1) + be32(10) + be32(0) + be32(0x10000));
    const QByteArray second = atom("elst", full() + be32(1) + be32(20) + be32(5) + be32(0x10000));
    MessageCapture capture;
    // The unrelated atom in front is skipped and the first elst wins: duration 10, not 20.
    QCOMPARE(describe(edts(atom("free", "x") + first + second).get()), QString("10/0/65536"));
    QCOMPARE(capture.warnings(), QStringList());
    QCOMPARE(describe(edts(atom("free", "x")).get()), QString("null"));
    // A first elst that can't be read isn't made good by a later valid one; the result is null.
    QCOMPARE(describe(edts(atom("elst", full() + be32(0)) + second).get()), QString("null"));
    // One warning from each of the two failed calls, in the order they were made.
    QCOMPARE(
        capture.warnings(), (QStringList {"Mov::Track: edit atom with no elst", "Mov::EditList: bad entry count 0"}));
}

void TestTrack::firstNonEmptyEntry()
{
    EditList list;
    // With nothing to return, the list answers with an entry whose media time and duration are
    // both -1, so callers need no null check but must look for -1.
    QCOMPARE(list.getFirstNonEmptyEntry().mediaTime(), -1);
    QCOMPARE(list.getFirstNonEmptyEntry().trackDuration(), -1);
    // Media time -1 makes this an empty edit, which is passed over. Of the two real edits the
    // first is returned, with media time 4, and the lookup removes nothing.
    list.add(EditListEntry(50, -1, 0x10000));
    list.add(EditListEntry(300, 4, 0x10000));
    list.add(EditListEntry(600, 9, 0x10000));
    QCOMPARE(list.getFirstNonEmptyEntry().mediaTime(), 4);
    QCOMPARE(list.entryCount(), 3);

    MessageCapture capture;
    // Runs the debug stream operator of an entry; the text also shows that entryAt() counts from 0
    // and includes the empty edit.
    qWarning() << list.entryAt(1);
    QCOMPARE(capture.warnings(), QStringList {"track duration 300 media time 4 media rate 65536"});
}

void TestTrack::mediaHeaders_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("timescale");
    QTest::addColumn<qint64>("duration");

    // After version and flags come creation time, modification time, time scale and duration; the
    // last four bytes hold no timing.
    QTest::newRow("version 0") << full() + be32(1) + be32(2) + be32(30) + be32(300) + be32(0) << 30 << qint64(300);
    // 2220000000 is above 2147483647, the largest signed 32-bit value, so the duration has to stay
    // 64 bits wide. The version 1 rows end right after the duration, which must be enough.
    QTest::newRow("version 1, 1 MHz") << full(1) + be64(1) + be64(2) + be32(1000000) + be64(Q_UINT64_C(2220000000))
                                      << 1000000 << Q_INT64_C(2220000000);
    QTest::newRow("version 1, past 2^40")
        << full(1) + be64(1) + be64(2) + be32(90000) + be64(Q_UINT64_C(1) << 41) << 90000 << (Q_INT64_C(1) << 41);
}

void TestTrack::mediaHeaders()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, timescale);
    QFETCH(qint64, duration);

    const auto mdhd = [](const QByteArray &bytes) {
        BufferDevice buffer(bytes);
        return Mov::MediaHeader::readFromMdhd(Binary::Reader::bigEndian(&buffer.buffer));
    };
    const auto header = mdhd(contents);
    QVERIFY(header);
    QCOMPARE(header->timescale(), timescale);
    QCOMPARE(header->duration(), duration);

    MessageCapture capture;
    // The bytes up to the end of the duration: 4 + 8 + 8 + 4 + 8 = 32 in version 1 and 4 + 4 + 4 +
    // 4 + 4 = 20 in version 0. Every shorter header must give null. The four further bytes of the
    // version 0 row aren't needed, so the cuts stop before them.
    const int whole = contents.at(0) == 1 ? 32 : 20;
    for (int cut = 0; cut < whole; ++cut)
        QVERIFY2(!mdhd(contents.left(cut)), qPrintable(QString("cut at %1").arg(cut)));
    // Swaps the first four bytes, version and flags, and keeps the rest. The capture also holds
    // what the cuts logged, so the warning is looked for and not compared as a whole list.
    QVERIFY(!mdhd(full(2) + contents.mid(4)));
    QVERIFY(capture.warnings().contains("Mov::MediaHeader: unknown version 2"));
}

void TestTrack::timing_data()
{
    QTest::addColumn<QByteArray>("tables");
    QTest::addColumn<int>("timescale");
    QTest::addColumn<QList<QList<qint64>>>("edits");
    QTest::addColumn<int>("movieTimescale");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<QList<qint64>>("timing");
    QTest::addColumn<QList<QList<qint64>>>("probes");
    QTest::addColumn<QStringList>("warnings");

    // timing: frame duration, edit duration, decode start time, edited sample count, whether the
    // edit list stays. probes: {edited index, raw index or -1, decode time}.
    const QList<QList<qint64>> none;
    // Filled with the index asked for and the number of edited samples, so index 8 of 8 is the
    // first one out of range.
    const QString outOfRange("Mov::Track::findEditedSample: out of range %1 %2");

    // The edit lasts 300 * 30 / 600 = 15 media units, or 15 frames of 1 unit. It starts at 2,
    // leaving 10 - 2 = 8 samples, so the count drops to 8 while the edit duration stays 15. Index
    // 8 has no sample, yet its time is still worked out as 2 + 8 = 10.
    QTest::newRow("worked example, count corrected")
        << constantSamples(10, 1) << 30 << QList<QList<qint64>> {{300, 2}} << 600 << false << true
        << QList<qint64> {1, 15, 2, 8, 1} << QList<QList<qint64>> {{0, 2, 2}, {7, 9, 9}, {8, -1, 10}}
        << QStringList {outOfRange.arg(8).arg(8)};
    QTest::newRow("no edit list") << constantSamples(10, 5) << 25 << none << 600 << false << true
                                  << QList<qint64> {5, 50, 0, 10, 0} << QList<QList<qint64>> {{0, 0, 0}, {9, 9, 45}}
                                  << QStringList();
    // The empty edit adds neither to the start nor to the length. The second gives 300 * 30 / 600
    // = 15 frames from 4 on; 16 samples remain, so here the edit sets the count.
    QTest::newRow("an empty edit first") << constantSamples(20, 1) << 30 << QList<QList<qint64>> {{100, -1}, {300, 4}}
                                         << 600 << false << true << QList<qint64> {1, 15, 4, 15, 1}
                                         << QList<QList<qint64>> {{0, 4, 4}, {14, 18, 18}, {15, -1, 19}}
                                         << QStringList {outOfRange.arg(15).arg(15)};
    // 500 units hold 5 frames of 100, fewer than the 7 samples left from raw sample 3 on.
    QTest::newRow("k frames in, shorter than the rest")
        << constantSamples(10, 100) << 1000 << QList<QList<qint64>> {{500, 300}} << 1000 << false << true
        << QList<qint64> {100, 500, 300, 5, 1} << QList<QList<qint64>> {{0, 3, 300}, {4, 7, 700}} << QStringList();
    // 2000 units would hold 20 frames, but 7 samples are left; the count is cut and the duration
    // is not.
    QTest::newRow("k frames in, longer than the rest")
        << constantSamples(10, 100) << 1000 << QList<QList<qint64>> {{2000, 300}} << 1000 << false << true
        << QList<qint64> {100, 2000, 300, 7, 1} << QList<QList<qint64>> {{6, 9, 900}, {7, -1, 1000}}
        << QStringList {outOfRange.arg(7).arg(7)};
    // 250 falls inside raw sample 2, which runs from 200 to 300, and that sample is presented
    // first. Times keep the offset: index 4 is at 250 + 400 = 650, inside raw sample 6.
    QTest::newRow("an edit between frames")
        << constantSamples(10, 100) << 1000 << QList<QList<qint64>> {{500, 250}} << 1000 << false << true
        << QList<qint64> {100, 500, 250, 5, 1} << QList<QList<qint64>> {{0, 2, 250}, {4, 6, 650}} << QStringList();
    // Nothing is left to present: the track is refused, and says so.
    QTest::newRow("an edit past the samples")
        << constantSamples(10, 1) << 30 << QList<QList<qint64>> {{300, 20}} << 600 << false << false
        << QList<qint64> {1, 15, 20, 0, 1} << QList<QList<qint64>> {{0, -1, 20}}
        << QStringList {"Mov::Track: the edit starts at media time 20 past the 10 samples, which end at 10 - track "
                        "refused",
               outOfRange.arg(0).arg(0)};
    // B-frames: the edit starts at the earliest composition time, so presented frame 0 is raw
    // sample 0 in decode order.
    QTest::newRow("composition offsets") << constantSamples(6, 512)
            + atom("ctts", table({{1, 1024}, {1, 2048}, {1, 512}, {3, 1024}}))
                                         << 12800 << QList<QList<qint64>> {{240, 1024}} << 1000 << false << true
                                         << QList<qint64> {512, 3072, 0, 6, 1}
                                         << QList<QList<qint64>> {{0, 0, 0}, {5, 5, 2560}} << QStringList();
    // The composition offset delays every sample by 1, so an edit from 0 could be meant in decode
    // or in composition time. At 60 * 30 / 600 = 3 frames it covers all samples, and no warning is
    // due.
    QTest::newRow("media time 0 with a delay, covering all")
        << constantSamples(3, 1) + atom("ctts", table({{3, 1}})) << 30 << QList<QList<qint64>> {{60, 0}} << 600 << false
        << true << QList<qint64> {1, 3, 0, 3, 1} << QList<QList<qint64>> {{2, 2, 2}} << QStringList();
    // With 40 * 30 / 600 = 2 of 3 frames the two readings would differ. The track is still
    // accepted with decode time as the start, but it warns.
    QTest::newRow("media time 0 with a delay, not covering all")
        << constantSamples(3, 1) + atom("ctts", table({{3, 1}})) << 30 << QList<QList<qint64>> {{40, 0}} << 600 << false
        << true << QList<qint64> {1, 2, 0, 2, 1} << QList<QList<qint64>> {{1, 1, 1}}
        << QStringList {"Mov::Track: can't be sure if edit list  uses composition time or decode time."};
    // The media time 20 no longer counts once the list is dropped, so the start is 0. The length
    // is 5 frames of 10 units, not the sum of the durations, 70, while the probes follow the real
    // sample times 0, 10, 20, 50 and 60.
    QTest::newRow("varying durations drop the edit list")
        << atom("stts", table({{2, 10}, {1, 30}, {2, 10}})) + atom("stsc", table({{1, 5, 1}}))
            + atom("stsz", stsz(0, 5, {1, 2, 3, 4, 5})) + atom("stco", table({{64}}))
        << 100 << QList<QList<qint64>> {{1000, 20}} << 1000 << true << true << QList<qint64> {10, 50, 0, 5, 0}
        << QList<QList<qint64>> {{0, 0, 0}, {2, 2, 20}, {3, 3, 50}, {4, 4, 60}} << QStringList();
    // Frames of a varying track are its samples, also one of no duration, which its decode time
    // alone would give the next sample's place.
    QTest::newRow("a sample of no duration")
        << atom("stts", table({{1, 10}, {1, 0}, {1, 10}})) + atom("stsc", table({{1, 1, 1}}))
            + atom("stsz", stsz(100, 3)) + atom("stco", table({{1000}, {1100}, {1200}}))
        << 100 << none << 1000 << true << true << QList<qint64> {10, 30, 0, 3, 0}
        << QList<QList<qint64>> {{0, 0, 0}, {1, 1, 10}, {2, 2, 10}} << QStringList();
    // The edit list given here is gone afterwards, as in the row where varying durations are
    // accepted, which fits a warning that speaks of no edit list.
    QTest::newRow("varying durations, a kind that refuses them")
        << atom("stts", table({{2, 10}, {1, 30}})) + atom("stsz", stsz(1, 3)) << 100 << QList<QList<qint64>> {{100, 0}}
        << 1000 << false << false << QList<qint64> {0, 0, 0, 0, 0} << QList<QList<qint64>>()
        << QStringList {"Mov::Track: non-constant frame duration and no edit list", FailedTimings};
    // A 37-minute recording at 1 MHz with a 64-bit edit: two frames in.
    QTest::newRow("long recording") << constantSamples(37, 60000000) << 1000000
                                    << QList<QList<qint64>> {{Q_INT64_C(2220000000), 120000000}} << 1000000 << false
                                    << true << QList<qint64> {60000000, Q_INT64_C(2220000000), 120000000, 35, 1}
                                    << QList<QList<qint64>> {{0, 2, 120000000}, {34, 36, Q_INT64_C(2160000000)}}
                                    << QStringList();
    QTest::newRow("media time scale 0") << constantSamples(3, 1) << 0 << none << 600 << false << false
                                        << QList<qint64> {0, 0, 0, 0, 0} << QList<QList<qint64>>()
                                        << QStringList {"Mov::Track: bad media time scale 0", FailedTimings};
    // The time scale is checked before anything is worked out: all timing stays 0 and the edit
    // list is still there.
    QTest::newRow("negative media time scale")
        << constantSamples(3, 1) << -30 << QList<QList<qint64>> {{60, 0}} << 600 << false << false
        << QList<qint64> {0, 0, 0, 0, 1} << QList<QList<qint64>>()
        << QStringList {"Mov::Track: bad media time scale -30", FailedTimings};
    // Converting an edit to media units divides by the movie time scale, so 0 has to be caught
    // first.
    QTest::newRow("movie time scale 0") << constantSamples(3, 1) << 30 << QList<QList<qint64>> {{60, 0}} << 0 << false
                                        << false << QList<qint64> {0, 0, 0, 0, 1} << QList<QList<qint64>>()
                                        << QStringList {"Mov::Track: bad movie time scale 0", FailedTimings};
    QTest::newRow("no time-to-sample table")
        << atom("stsz", stsz(4, 3)) << 30 << none << 600 << false << false << QList<qint64> {0, 0, 0, 0, 0}
        << QList<QList<qint64>>() << QStringList {"Mov::Track: no time-to-sample table", FailedTimings};
    // A table that is there but empty gets no reason of its own, unlike a missing one in the row
    // above.
    QTest::newRow("an empty time-to-sample table")
        << atom("stts", table({})) + atom("stsz", stsz(4, 3)) << 30 << none << 600 << false << false
        << QList<qint64> {0, 0, 0, 0, 0} << QList<QList<qint64>>() << QStringList {FailedTimings};
    // The edit converts to 60 * 30 / 600 = 3 units, but with frames of 0 units no number of frames
    // can be derived from it.
    QTest::newRow("durations of 0") << atom("stts", table({{3, 0}})) + atom("stsz", stsz(4, 3)) << 30
                                    << QList<QList<qint64>> {{60, 0}} << 600 << false << false
                                    << QList<qint64> {0, 3, 0, 0, 1} << QList<QList<qint64>>()
                                    << QStringList {FailedTimings};
    // The stts run claims 3 samples, but without sample sizes the track has none.
    QTest::newRow("no samples") << atom("stts", table({{3, 1}})) << 30 << none << 600 << false << false
                                << QList<qint64> {1, 0, 0, 0, 0} << QList<QList<qint64>>()
                                << QStringList {FailedTimings};
    // -6000 * 30 / 600 = -300: the length is converted and kept, but no frames come from it and
    // init() fails.
    QTest::newRow("a negative edit") << constantSamples(3, 1) << 30 << QList<QList<qint64>> {{-6000, 0}} << 600 << false
                                     << false << QList<qint64> {1, -300, 0, 0, 1} << QList<QList<qint64>>()
                                     << QStringList {FailedTimings};
    // 2^62 * 2^30 is 2^92, far beyond 64 bits. The conversion must notice this instead of wrapping
    // round, and it leaves a length of 0.
    QTest::newRow("an edit too long to convert")
        << constantSamples(3, 1) << 0x40000000 << QList<QList<qint64>> {{Q_INT64_C(1) << 62, 0}} << 1 << false << false
        << QList<qint64> {1, 0, 0, 0, 1} << QList<QList<qint64>>()
        << QStringList {"Mov::Track: edit length out of range 4611686018427387904 1 1073741824", FailedTimings};
    // No entry presents any media, so the length is 0 and the track is refused although it has 3
    // samples.
    QTest::newRow("only empty edits") << constantSamples(3, 1) << 30 << QList<QList<qint64>> {{60, -1}} << 600 << false
                                      << false << QList<qint64> {1, 0, 0, 0, 1} << QList<QList<qint64>>()
                                      << QStringList {"Mov::Track: can't be sure if edit list  uses composition time "
                                                      "or decode time.",
                                             FailedTimings};
}

void TestTrack::timing()
{
    QFETCH(QByteArray, tables);
    QFETCH(int, timescale);
    QFETCH(QList<QList<qint64>>, edits);
    QFETCH(int, movieTimescale);
    QFETCH(bool, variable);
    QFETCH(bool, initialised);
    QFETCH(QList<qint64>, timing);
    QFETCH(QList<QList<qint64>>, probes);
    QFETCH(QStringList, warnings);

    std::unique_ptr<Track> track(variable ? new VariableTrack : new Track);
    assemble(*track, tables, timescale, edits, movieTimescale);
    // Set up after assemble(), so messages from parsing the tables don't count, just those of
    // init() and the probes.
    MessageCapture capture;
    QCOMPARE(track->init(), initialised);
    // The getters are checked even when init() fails; such rows list how far the calculation had
    // come by then.
    QCOMPARE(track->frameDuration(), double(timing[0]));
    QCOMPARE(track->editedDuration(), double(timing[1]));
    QCOMPARE(track->decodeStartTime(), timing[2]);
    QCOMPARE(track->editedSampleCount(), int(timing[3]));
    QCOMPARE(track->editList() != nullptr, timing[4] != 0);
    for (const QList<qint64> &probe : probes) {
        const int index = int(probe[0]);
        // The time is expected for an index out of range too, while the raw index and the sample
        // are then empty.
        QCOMPARE(track->timeForEditedIndex(index), probe[2]);
        QCOMPARE(track->rawIndexForEditedIndex(index), probe[1] < 0 ? Maybe<int>() : Maybe<int>(int(probe[1])));
        const Binary::Section found = track->findEditedSample(index);
        QCOMPARE(found.isNull(), probe[1] < 0);
        // Ties the edited index to the raw one: both ways must lead to the same bytes of the file.
        if (!found.isNull())
            QCOMPARE(found, track->sampleTable()->findSampleByIndex(int(probe[1])));
    }
    // Each warning once per probe that meets it, and those of the timing.
    QStringList distinct = capture.warnings();
    distinct.removeDuplicates();
    QCOMPARE(distinct, warnings);
}

void TestTrack::frameDurationAgainstEdits_data()
{
    QTest::addColumn<QByteArray>("tables");
    QTest::addColumn<QList<QList<qint64>>>("edits");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QStringList>("warnings");

    // Durations 5, 5, 10, 10, 10 (starts 0, 5, 10, 20, 30); time scale 100, movie 1000.
    const QByteArray tables = atom("stts", table({{2, 5}, {3, 10}})) + atom("stsz", stsz(1, 5));
    // The edit starts at 10 and the next sample at 20, which gives a frame duration of 10.
    QTest::newRow("the next sample follows the edit start")
        << tables << QList<QList<qint64>> {{100, 10}} << false << 10 << QStringList();
    QTest::newRow("the check fails") << tables << QList<QList<qint64>> {{100, 5}} << false << 0
                                     << QStringList {"Mov::Track: frame duration check failed  - unhandled edit list "
                                                     "or genuinely non-constant framerate"};
    // Same tables and edit as the row before; the kind of track alone turns the refusal into a
    // duration of 10 without a warning.
    QTest::newRow("a kind that takes varying durations")
        << tables << QList<QList<qint64>> {{100, 5}} << true << 10 << QStringList();
    // 35 lies in the last sample, from 30 to 40, with no next one to measure against. The result
    // is the edit's own length, 250 * 100 / 1000 = 25, not the sample's 10.
    QTest::newRow("the edit starts in the last sample")
        << tables << QList<QList<qint64>> {{250, 35}} << false << 25 << QStringList();
    // The samples end at 40, so an edit that starts exactly there is already out of range.
    QTest::newRow("the edit starts past the samples") << tables << QList<QList<qint64>> {{100, 40}} << false << 0
                                                      << QStringList {"Mov::Track: edit start out of range"};
}

void TestTrack::frameDurationAgainstEdits()
{
    QFETCH(QByteArray, tables);
    QFETCH(QList<QList<qint64>>, edits);
    QFETCH(bool, variable);
    QFETCH(int, duration);
    QFETCH(QStringList, warnings);

    std::unique_ptr<Track> track(variable ? new VariableTrack : new Track);
    // init() is left out on purpose of the setup: it drops the edit list of a track with varying
    // durations, and these calls need the list in place.
    assemble(*track, tables, 100, edits, 1000);
    MessageCapture capture;
    QCOMPARE(track->frameDurationFromNonConstant(), duration);
    // Has to agree with the direct call above in every row. Both may log the same warning, hence
    // the removal of duplicates.
    QCOMPARE(track->frameDurationWithEditList(), duration);
    QStringList distinct = capture.warnings();
    distinct.removeDuplicates();
    QCOMPARE(distinct, warnings);
}

void TestTrack::editedRuns()
{
    // Constant-size samples in chunks of 4, an edit two samples in.
    Track track;
    assemble(track,
        atom("stts", table({{12, 10}})) + atom("stsc", table({{1, 4, 1}})) + atom("stsz", stsz(8, 12))
            + atom("stco", table({{100}, {300}, {500}})),
        100, {{1000, 20}}, 1000);
    QVERIFY(track.init());
    // The edit lasts 1000 * 100 / 1000 = 100 units, or 10 frames, and starts at raw sample 2;
    // exactly 12 - 2 = 10 samples are left.
    QCOMPARE(track.editedSampleCount(), 10);
    int count = -1;
    // Edited sample 0 is raw sample 2, at 100 + 2 * 8 = 116. A run can't go past its chunk, so of
    // the 5 samples asked for it returns the 2 left there, and count tells the caller so.
    QCOMPARE(section(track.findEditedSamples(0, 5, count)), QString("116+16"));
    QCOMPARE(count, 2);
    // Edited sample 2 is raw sample 4, the first of the second chunk, where all 3 fit: 3 * 8 = 24
    // bytes.
    QCOMPARE(section(track.findEditedSamples(2, 3, count)), QString("300+24"));
    QCOMPARE(count, 3);
    MessageCapture capture;
    count = -1;
    // Asking for no samples gives nothing and no warning, while a start out of range warns.
    // Neither touches count.
    QCOMPARE(section(track.findEditedSamples(2, 0, count)), QString("null"));
    QCOMPARE(section(track.findEditedSamples(10, 3, count)), QString("null"));
    QCOMPARE(count, -1);
    QCOMPARE(capture.warnings(), QStringList {"Mov::Track::findEditedSample: out of range 10 10"});
}

void TestTrack::fragmentsGrowTheFrames()
{
    // A fragmented track: one sample in the header, the rest in fragments. The edit's length
    // gives way to the samples' once they come.
    Track track;
    assemble(track,
        atom("stts", table({{1, 1001}})) + atom("stsc", table({{1, 1, 1}})) + atom("stsz", stsz(0, 1, {50}))
            + atom("stco", table({{2000}})),
        30000, {{20, 0}}, 600);
    QVERIFY(track.init());
    // The edit lasts 20 * 30000 / 600 = 1000 units, one short of a frame of 1001, and still counts
    // as one frame.
    QCOMPARE(track.editedSampleCount(), 1);
    Mov::FragmentRun run;
    for (quint32 size : {10, 20, 30}) {
        Mov::FragmentSample sample;
        sample.size = size;
        run.samples.push_back(sample);
    }
    // The samples lie one after another from 9000: at 9000, 9010 and 9030. The frame count must
    // grow without another init(), to 4 frames of 1001, or 4004 units.
    track.addFragmentRun(9000, run);
    QCOMPARE(track.rawSampleCount(), 4);
    QCOMPARE(track.editedSampleCount(), 4);
    QCOMPARE(track.editDuration(), 4004.0);
    QCOMPARE(section(track.findEditedSample(3)), QString("9030+30"));
    QCOMPARE(track.timeForEditedIndex(3), 3003);
}

void TestTrack::editOfNoDurationInFragments()
{
    // The header of a movie in fragments cannot know how long its edit lasts and says 0: the
    // edit lasts as long as the media, its start still counting. Elsewhere an edit of no
    // duration presents nothing.
    const QByteArray tables = atom("stts", table({{4, 1024}})) + atom("stsc", table({{1, 4, 1}}))
        + atom("stsz", stsz(10, 4)) + atom("stco", table({{100}}));
    VariableTrack fragmented;
    assemble(fragmented, tables, 48000, {{0, 1024}}, 600);
    // Must be set before init(), which decides there what an edit length of 0 means.
    fragmented.setInFragmentedMovie(true);
    MessageCapture capture;
    QVERIFY(fragmented.init());
    // The length is that of the whole media, 4 * 1024 = 4096, though the start at 1024 leaves 3
    // samples to present.
    QCOMPARE(fragmented.editedDuration(), 4096.0);
    QCOMPARE(fragmented.decodeStartTime(), 1024);
    QCOMPARE(fragmented.editedSampleCount(), 3);
    QCOMPARE(capture.warnings(), QStringList());

    // Same tables and edit without the flag. The capture was still empty after the first track, so
    // the one warning belongs to this one.
    VariableTrack plain;
    assemble(plain, tables, 48000, {{0, 1024}}, 600);
    QVERIFY(!plain.init());
    QCOMPARE(capture.warnings(), QStringList {FailedTimings});
}

void TestTrack::elementaryStreamDescriptor()
{
    Track track;
    QCOMPARE(track.mpeg4ObjectProfileIndication(), Maybe<quint8>());
    // The decoder configuration: the object type 0x6b that is read back below, one more byte and
    // 11 zeros, 13 bytes in all. Starting from a QByteArray makes + append bytes; two plain chars
    // would be added as numbers.
    const QByteArray config = QByteArray(1, char(0x6b)) + char(0x15) + QByteArray(11, '\0');
    const QByteArray es = be16(1) + char(0) + char(4) + char(config.size()) + config;
    // Tag 3 wraps the whole, with the configuration under tag 4 inside. Each length fits in a
    // single byte, as both, 18 and 13, are below 128.
    BufferDevice buffer(full() + char(3) + char(es.size()) + es);
    MessageCapture capture;
    track.readEsDescriptor(Binary::Reader::bigEndian(&buffer.buffer));
    QCOMPARE(track.mpeg4ObjectProfileIndication(), Maybe<quint8>(0x6b));
    QVERIFY(track.esDescriptor());
}

void TestTrack::timecodeDescriptions_data()
{
    QTest::addColumn<QByteArray>("specific");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("dropFrame");
    QTest::addColumn<QStringList>("warnings");

    // The fields are 4 reserved bytes, flags, time scale, frame duration and one byte for the
    // frames per second, 17 bytes together, then 3 bytes of filling. length cuts the 20 bytes
    // short.
    const auto part = [](int flags, int length) {
        return (be32(0) + be32(quint32(flags)) + be32(30000) + be32(1001) + char(30) + QByteArray(3, '\0'))
            .left(length);
    };
    QTest::newRow("drop frame") << part(1, 20) << true << true << QStringList();
    QTest::newRow("24-hour flag") << part(2, 20) << true << false << QStringList();
    QTest::newRow("negative-times flag") << part(4, 20) << true << false << QStringList();
    // Bit 0 alone stands for drop frame: flags 2, 4 and 8 leave it off, and 9, which is 8 + 1,
    // turns it on.
    QTest::newRow("counter flag") << part(8, 20) << true << false << QStringList();
    QTest::newRow("drop frame and counter") << part(9, 20) << true << true << QStringList();
    // Every field is complete and just the filling is missing, so the description is accepted with
    // a warning.
    QTest::newRow("exactly 17 bytes") << part(1, 17) << true << true
                                      << QStringList {"Reader::skipBytes - not enough bytes in section want 3 at 17 "
                                                      "end 17"};
    // The flags with drop frame set are there, but the last field isn't. A refused description
    // must not leave the drop-frame mark on the track.
    QTest::newRow("16 bytes") << part(1, 16) << false << false << QStringList {"Reader: at end of section"};
    // The failed skip doesn't end the parsing by itself; the read after it does, which is why two
    // warnings appear.
    QTest::newRow("none") << QByteArray() << false << false
                          << QStringList {"Reader::skipBytes - not enough bytes in section want 4 at 0 end 0",
                                 "Reader: at end of section"};
}

void TestTrack::timecodeDescriptions()
{
    QFETCH(QByteArray, specific);
    QFETCH(bool, accepted);
    QFETCH(bool, dropFrame);
    QFETCH(QStringList, warnings);

    BufferDevice buffer(specific);
    Mov::TimecodeTrack track;
    MessageCapture capture;
    QCOMPARE(track.readStsdTypeSpecificPart(Binary::Reader::bigEndian(&buffer.buffer)), accepted);
    QCOMPARE(track.isDropFrame(), dropFrame);
    QCOMPARE(capture.warnings(), warnings);
    QVERIFY(track.isTimecode() && !track.isCaption() && !track.isVideo() && !track.isAudio());
}

void TestTrack::timecodeValues()
{
    // Three samples at 40, 44 and 48 holding frame numbers; the last only two bytes long.
    const QByteArray file = QByteArray(40, '\0') + be32(900000) + be32(0) + be16(7);
    BufferDevice device(file);

    Mov::TimecodeTrack track;
    assemble(track,
        atom("stts", table({{2, 1}, {1, 3}})) + atom("stsc", table({{1, 3, 1}})) + atom("stsz", stsz(0, 3, {4, 4, 2}))
            + atom("stco", table({{40}})),
        25, {}, 600);
    // The last sample lasts 3 units and the others 1, so this also needs the timecode kind to take
    // varying durations.
    QVERIFY(track.init());
    MessageCapture capture;
    QCOMPARE(track.readTimecode(&device.buffer, 0), 900000);
    // A real value of 0 logs nothing. Failed reads return 0 as well, so the warning is what tells
    // them apart.
    QCOMPARE(track.readTimecode(&device.buffer, 1), 0);
    QCOMPARE(capture.warnings(), QStringList());
    // The sample is found, but two bytes are too few for a 32-bit number, and they must not come
    // out as 7.
    QCOMPARE(track.readTimecode(&device.buffer, 2), 0);
    QCOMPARE(track.readTimecode(&device.buffer, 3), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {"Reader: at end of section", "Mov::Track::findEditedSample: out of range 3 3"}));

    // A sample that lies past the end of the file: nothing past the end is read.
    Mov::TimecodeTrack beyond;
    // The sample would cover bytes 48 to 52, but the file has 40 + 4 + 4 + 2 = 50. The reader is
    // cut to the two bytes that exist, and reading 4 from it then fails.
    assemble(beyond,
        atom("stts", table({{1, 1}})) + atom("stsc", table({{1, 1, 1}})) + atom("stsz", stsz(4, 1))
            + atom("stco", table({{48}})),
        25, {}, 600);
    QVERIFY(beyond.init());
    capture.clear();
    QCOMPARE(beyond.readTimecode(&device.buffer, 0), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {"Binary::Reader::createSubReader: end is after parent end 52 50", "Reader: at end of section"}));
}

void TestTrack::captionTracks_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("timeToSample");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("frames");

    const QByteArray constant = atom("stts", table({{4, 1001}}));
    // Durations that differ, including one of 0: the c608 row must still count 4 frames, one for
    // each sample.
    const QByteArray varying = atom("stts", table({{2, 1001}, {1, 2002}, {1, 0}}));
    QTest::newRow("c608") << QByteArray("c608") << constant << true << 4;
    QTest::newRow("c608, varying durations") << QByteArray("c608") << varying << true << 4;
    QTest::newRow("c708") << QByteArray("c708") << constant << true << 4;
    // Same tables as the accepted c608 row, so the code alone decides whether varying durations
    // are allowed.
    QTest::newRow("c708, varying durations") << QByteArray("c708") << varying << false << 0;
    QTest::newRow("text") << QByteArray("text") << constant << false << 0;
}

void TestTrack::captionTracks()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, timeToSample);
    QFETCH(bool, accepted);
    QFETCH(int, frames);

    Mov::CaptionTrack track;
    assemble(track,
        withDescription(code, QByteArray(),
            timeToSample + atom("stsc", table({{1, 4, 1}})) + atom("stsz", stsz(0, 4, {10, 12, 14, 16}))
                + atom("stco", table({{800}}))),
        30000, {{100, 0}}, 600);
    MessageCapture capture;
    // The reader is empty, so the code can come just from the stsd in the sample table; assemble()
    // has to run first.
    const bool described = track.readStsdTypeSpecificPart(Binary::Reader());
    QVERIFY(track.isCaption() && !track.isTimecode());
    // init() is skipped when the description is refused, so a row may be turned down at either
    // step.
    QCOMPARE(described && track.init(), accepted);
    if (!accepted)
        return;
    // The edit of 100 * 30000 / 600 = 5000 units is longer than the 4 * 1001 = 4004 of the
    // constant rows, so it hides no sample.
    QCOMPARE(track.frameCount(), frames);
    QCOMPARE(section(track.findFrame(0)), QString("800+10"));
    // All samples share the chunk at 800, so the last starts after the three before it: 800 + 10 +
    // 12 + 14 = 836.
    QCOMPARE(section(track.findFrame(3)), QString("836+16"));
    QCOMPARE(section(track.findFrame(4)), QString("null"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestTrack)
#include "tst_track.moc"
