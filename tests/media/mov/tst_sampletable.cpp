/*
 * Builds small "stbl" and "esds" atoms in memory, reads them through SampleTable and EsDescriptor,
 * and checks byte positions, times, sync flags and descriptions against values worked out by hand.
 * The helpers at the top make the bytes. Most tests then wrap them in Stbl, which reads the table
 * at construction and keeps the bytes beside it for questions about what was read. Warnings are
 * part of the expected results: a MessageCapture is set up before the calls it covers, and its
 * list is compared with exact texts in most tests. Fragment tests go on to extend a table with
 * addFragmentRun() and look at old and new samples together.
 */
#include "media/mov/EsDescriptor.h"
#include "media/mov/SampleDescriptionEntry.h"
#include "media/mov/SampleTable.h"

#include "AtomBytes.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QtTest>

using namespace AtomBytes;
using Mov::SampleTable;

namespace {

// A fragment run of samples of the sizes, with the durations when given.
Mov::FragmentRun run(const QList<int> &sizes, const QList<quint32> &durations = {})
{
    Mov::FragmentRun run;
    for (int i = 0; i < sizes.size(); ++i) {
        Mov::FragmentSample sample;
        sample.size = quint32(sizes[i]);
        // A duration list shorter than the sizes leaves the later samples with the default
        // duration of FragmentSample. The tests use this to stand for a run that gives no
        // durations.
        if (i < durations.size())
            sample.duration = durations[i];
        run.samples.push_back(sample);
    }
    return run;
}

// An "stbl" atom's children together with the table read from them. Tests reach the table through
// the pointer and the record of what was read through contents.device.
struct Stbl
{
    explicit Stbl(const QByteArray &children)
        : contents(children)
        , table(SampleTable::readFromStbl(contents.reader))
    {
    }
    // Must stay declared before table: members are initialised in declaration order, and the
    // initialiser of table reads through contents.reader.
    Contents contents;
    // Null when readFromStbl() refused the children, so tests of bad input check this pointer and
    // nothing else.
    std::unique_ptr<SampleTable> table;
};

// "stts" 4 samples of 10, 2 samples per chunk, sizes 100 to 400, chunks at 1000 and 5000.
QByteArray fourSamples()
{
    // The one "stsc" entry says 2 samples per chunk from chunk 1 on, so samples 0 and 1 lie at
    // 1000 and 1100, and samples 2 and 3 at 5000 and 5300. The four sizes differ, which matters to
    // the tests of sample runs.
    return atom("stsd", stsd({stsdEntry("avc1")})) + atom("stts", table({{4, 10}})) + atom("stsc", table({{1, 2, 1}}))
        + atom("stsz", stsz(0, 4, {100, 200, 300, 400})) + atom("stco", table({{1000}, {5000}}));
}

// The contents of an "esds" atom: the ES descriptor with the flags, the decoder configuration
// with the stream type and, given, a 2-byte decoder-specific word.
QByteArray esdsContents(quint8 esFlags, quint8 streamType, int word, quint8 specificTag = 5)
{
    // After the 2-byte id and the flags come the optional fields in their fixed order: 0x80 adds a
    // 2-byte dependence id, 0x40 a URL with its length in front, 0x20 a 2-byte OCR id. A reader
    // that skips a wrong number of bytes here misses the tag of the decoder configuration.
    QByteArray es = be16(1) + char(esFlags);
    if (esFlags & 0x80)
        es += be16(7);
    if (esFlags & 0x40)
        es += QByteArray(1, char(3)) + "a:b";
    if (esFlags & 0x20)
        es += be16(9);
    // 13 bytes: object type 0x40, the stream type byte, a 3-byte buffer size and two 4-byte bit
    // rates. The stream type sits in the upper six bits of its byte, so 0x15 is type 5 (audio) and
    // 0x11 type 4 (visual).
    QByteArray config = QByteArray(1, char(0x40)) + char(streamType) + QByteArray(3, '\0') + be32(1) + be32(2);
    // A negative word leaves the decoder-specific descriptor out. Otherwise it adds a tag, the
    // length 2 and the word, which makes the configuration 17 bytes.
    if (word >= 0)
        config += QByteArray(1, char(specificTag)) + char(2) + be16(quint16(word));
    // One length byte is enough for both descriptors, as their sizes stay far below 128, where the
    // top bit would announce a further length byte.
    es += QByteArray(1, char(4)) + char(config.size()) + config;
    return full() + char(3) + char(es.size()) + es;
}

// The buffer is destroyed on return, so the descriptor handed back has to hold its values itself.
std::unique_ptr<Mov::EsDescriptor> esds(const QByteArray &contents)
{
    BufferDevice buffer(contents);
    return Mov::EsDescriptor::readFromEsds(Binary::Reader::bigEndian(&buffer.buffer));
}

} // namespace

// Qt Test runs the private slots as tests. A slot named like another with "_data" added fills the
// rows for it, and the test is then called once per row, so the two names have to be kept in step.
class TestSampleTable : public QObject
{
    Q_OBJECT

private slots:
    void positionsAndTimes();
    void runsOfSamples();
    void outOfRange();
    void tablesThatDisagree();
    void descriptions_data();
    void descriptions();
    void descriptionEntries_data();
    void descriptionEntries();
    void childrenThatFail_data();
    void childrenThatFail();
    void laterTablesReplace();
    void missingTables();
    void syncAndComposition();
    void fragments();
    void fragmentsMakeTheirTables();
    void fragmentsOfSoundInSampleSets();
    void fragmentsRefusedWhole();
    void fragmentsWithConstantSize();
    void elementaryStream_data();
    void elementaryStream();
    void descriptorLengths();
};

// The plain case: reads fourSamples() and asks for each kind of position and time once, with no
// warnings expected.
void TestSampleTable::positionsAndTimes()
{
    // Set up before the table is read, so that warnings from reading count as well as those from
    // the lookups.
    MessageCapture capture;
    Stbl stbl(fourSamples());
    QVERIFY(stbl.table);
    const SampleTable &t = *stbl.table;
    QCOMPARE(t.sampleCount(), 4);
    QCOMPARE(t.fourcc(), QByteArray("avc1"));
    QCOMPARE(section(t.findSampleByIndex(0)), QString("1000+100"));
    QCOMPARE(section(t.findSampleByIndex(1)), QString("1100+200"));
    QCOMPARE(section(t.findSampleByIndex(2)), QString("5000+300"));
    QCOMPARE(section(t.findSampleByIndex(3)), QString("5300+400"));
    // Each sample lasts 10, so time 25 is in sample 2 (20 to 29), and 39 is the last time of
    // sample 3.
    QCOMPARE(t.sampleIndexForTime(25), Maybe<int>(2));
    QCOMPARE(t.sampleIndexForTime(0), Maybe<int>(0));
    QCOMPARE(section(t.findSampleForTime(39)), QString("5300+400"));
    // The count includes the sample asked about: sample 3 ends its chunk and gives 1, sample 2 has
    // sample 3 behind it and gives 2.
    QCOMPARE(t.samplesAvailableInSameChunkFrom(3), 1);
    QCOMPARE(t.samplesAvailableInSameChunkFrom(2), 2);
    QCOMPARE(t.sampleStartTimeByIndex(3), 30);
    QCOMPARE(t.sampleDurationByIndex(3), 10);
    QCOMPARE(t.totalTime(), 40);
    // The sizes differ, and the answer here is that of sample 0.
    QCOMPARE(t.sampleSize(), 100);
    QCOMPARE(t.bytesInSample(2), 300);
    // The end of the range is exclusive: samples 1, 2 and 3 give 200 + 300 + 400.
    QCOMPARE(t.bytesInSampleRange(1, 4), 900);
    QCOMPARE(capture.warnings(), QStringList());
    // Nothing outside the "stbl" was read.
    QVERIFY(stbl.contents.device.readOnlyWithin(0, fourSamples().size()));
}

// findSamplesFromTime() returns one section for several neighbouring samples, which callers can
// divide evenly only if the samples have one size. It therefore gives a null section and a count
// of 0 when the sizes in the run differ.
void TestSampleTable::runsOfSamples()
{
    Stbl stbl(fourSamples());
    SampleTable &t = *stbl.table;
    MessageCapture capture;
    // Set to a value the call can't return, so the 0 checked below shows that a refused lookup
    // writes the count too.
    int count = -1;
    // Samples 2 and 3 (and 0 and 1) lie together in their chunk but differ in size.
    QCOMPARE(section(t.findSamplesFromTime(20, 5, count)), QString("null"));
    QCOMPARE(count, 0);
    count = -1;
    QCOMPARE(section(t.findSamplesFromTime(0, 5, count)), QString("null"));
    QCOMPARE(count, 0);
    // One warning for each of the two refused lookups.
    QCOMPARE(capture.warnings(), repeated(2, "Mov::SampleTable::findSampleByIndex: sample sizes differ"));

    // With one size for every sample, runs up to the chunk's end.
    t.setOverrideSampleSize(150);
    // Time 20 is sample 2. Five samples are asked for, but the chunk ends after sample 3, so the
    // run is 2 samples of 150 bytes.
    QCOMPARE(section(t.findSamplesFromTime(20, 5, count)), QString("5000+300"));
    QCOMPARE(count, 2);
    // Sample 1 now starts 150 bytes into its chunk instead of 100: the override takes part in the
    // offsets as well as in the sizes.
    QCOMPARE(section(t.findSamplesFromTime(10, 1, count)), QString("1150+150"));
    QCOMPARE(count, 1);
    // A limit of 0 samples gives the same null section and zero count as a failed lookup.
    QCOMPARE(section(t.findSamplesFromTime(10, 0, count)), QString("null"));
    QCOMPARE(count, 0);
    QCOMPARE(t.sampleSize(), 150);
    QCOMPARE(t.bytesInSampleRange(0, 4), 600);
    // 5000 plus one overridden size. Without the override this sample was at 5300.
    QCOMPARE(section(t.findSampleByIndex(3)), QString("5150+150"));
    QCOMPARE(t.sampleCount(), 4);
}

// Times run from 0 up to but not including the total of 40. Outside that, the index is an empty
// Maybe, the section is null and the count is set to 0, with a warning that gives the time and the
// total.
void TestSampleTable::outOfRange()
{
    Stbl stbl(fourSamples());
    const SampleTable &t = *stbl.table;
    MessageCapture capture;
    QCOMPARE(t.sampleIndexForTime(40), Maybe<int>());
    QCOMPARE(section(t.findSampleForTime(40)), QString("null"));
    int count = 7;
    QCOMPARE(section(t.findSamplesFromTime(-1, 3, count)), QString("null"));
    QCOMPARE(count, 0);
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::SampleTable: time out of range 40 40", "Mov::SampleTable: time out of range 40 40",
            "Mov::SampleTable: time out of range -1 40"}));
}

void TestSampleTable::tablesThatDisagree()
{
    // 6 samples of time, 4 of size: the extra time finds samples past the count, of size 0.
    MessageCapture capture;
    Stbl stbl(atom("stts", table({{6, 10}})) + atom("stsc", table({{1, 6, 1}})) + atom("stsz", stsz(0, 4, {1, 2, 3, 4}))
        + atom("stco", table({{500}})));
    const SampleTable &t = *stbl.table;
    QCOMPARE(t.sampleCount(), 4);
    // Times go by "stts", where 45 / 10 is sample 4, although "stsz" lists samples 0 to 3 only.
    QCOMPARE(t.sampleIndexForTime(45), Maybe<int>(4));
    // Sample 4 starts after the four listed sizes, 500 + 1 + 2 + 3 + 4 = 510, and has size 0
    // because no size is listed for it. The warning gives the index and the number of sizes.
    QCOMPARE(section(t.findSampleForTime(45)), QString("510+0"));
    QCOMPARE(capture.warnings(), QStringList {"Mov::SampleSizeTable: out of range 4 4"});
    capture.clear();
    // The end of time is that of "stts", 6 * 10 = 60, not that of the 4 counted samples.
    QCOMPARE(t.sampleIndexForTime(60), Maybe<int>());
    QCOMPARE(capture.warnings(), QStringList {"Mov::SampleTable: time out of range 60 60"});

    // Past the chunk offsets: offset 0, with the table's warning.
    Stbl fewChunks(atom("stts", table({{4, 1}})) + atom("stsc", table({{1, 1, 1}})) + atom("stsz", stsz(8, 4))
        + atom("stco", table({{64}})));
    capture.clear();
    // With one sample per chunk, sample 2 is in chunk index 2, while a single offset is listed.
    // The size is still known to be 8.
    QCOMPARE(section(fewChunks.table->findSampleByIndex(2)), QString("0+8"));
    QCOMPARE(capture.warnings(), QStringList {"Mov::ChunkOffsetTable: out of range 2 1"});

    // A chunk said to hold more samples than there are: a run ends with the last sample.
    Stbl longChunk(atom("stts", table({{4, 1}})) + atom("stsc", table({{1, 6, 1}})) + atom("stsz", stsz(4, 4))
        + atom("stco", table({{64}})));
    int count = 0;
    // Sample 2 is at 64 + 2 * 4 = 72. The chunk claims 4 more samples from there, but the sample
    // count of 4 leaves 2, so the run is 8 bytes.
    QCOMPARE(section(longChunk.table->findSamplesFromTime(2, 10, count)), QString("72+8"));
    QCOMPARE(count, 2);
}

// Rows of format codes, one code for each sample description. Equal codes pass silently, two DNxHD
// kinds pass with a warning, and other mixtures are refused.
void TestSampleTable::descriptions_data()
{
    QTest::addColumn<QList<QByteArray>>("codes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("warnings");

    // The first argument is the code of the differing entry, the second that of the first entry.
    const QString differ(
        "Mov::SampleTable: multiple stsd entries with different formats, index:: \"%1\" first: \"%2\"");
    QTest::newRow("one") << QList<QByteArray> {"avc1"} << true << QStringList();
    QTest::newRow("the same twice") << QList<QByteArray> {"apch", "apch"} << true << QStringList();
    QTest::newRow("DNxHD kinds") << QList<QByteArray> {"AVdn", "AVdh"} << true
                                 << QStringList {differ.arg("AVdh", "AVdn")};
    QTest::newRow("H.264 and DNxHD") << QList<QByteArray> {"avc1", "AVdn"} << false
                                     << QStringList {differ.arg("AVdn", "avc1")};
    // Each entry is compared with the first one, not with its neighbour, and a mismatch does not
    // stop the comparison: "AVdh" still gets its warning after "avc1" has already spoiled the
    // table.
    QTest::newRow("DNxHD, H.264, DNxHD") << QList<QByteArray> {"AVdn", "avc1", "AVdh"} << false
                                         << QStringList {differ.arg("avc1", "AVdn"), differ.arg("AVdh", "AVdn")};
}

void TestSampleTable::descriptions()
{
    QFETCH(QList<QByteArray>, codes);
    QFETCH(bool, read);
    QFETCH(QStringList, warnings);

    QList<QByteArray> entries;
    // The lower-case code serves as the entry's own data, so the check of stsdTypeSpecificPart()
    // shows that it comes from the first entry: "avdn" for the row with "AVdn" and "AVdh".
    for (const QByteArray &code : codes)
        entries << stsdEntry(code, code.toLower());
    MessageCapture capture;
    Stbl stbl(atom("stsd", stsd(entries)) + atom("stts", table({{1, 1}})));
    QCOMPARE(bool(stbl.table), read);
    QCOMPARE(capture.warnings(), warnings);
    if (read) {
        QCOMPARE(stbl.table->fourcc(), codes.first());
        QCOMPARE(stbl.table->stsdTypeSpecificPart(), codes.first().toLower());
        QCOMPARE(stbl.table->sampleDescriptionCount(), codes.size());
    }
    QVERIFY(Mov::isDNxFourCC("AVdh") && Mov::isDNxFourCC("AVdn") && !Mov::isDNxFourCC("AVd1"));
    // areConsistent() is not a test for equality: it is false for two equal codes that are not
    // DNxHD. The row "the same twice" shows that equal codes are accepted all the same.
    QVERIFY(Mov::areConsistent("AVdh", "AVdn") && !Mov::areConsistent("avc1", "avc1"));
}

// Entry bytes and the positions in the warnings count from the start of the "stsd" contents: 4
// bytes of version and flags, 4 of count, and the first entry at 8. An entry has a 4-byte size, a
// 4-byte code, 6 reserved bytes and a 2-byte data reference index, 16 in all, and then its
// type-specific part.
void TestSampleTable::descriptionEntries_data()
{
    QTest::addColumn<QByteArray>("stsdContents");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QByteArray>("specific");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("exactly 16 bytes") << stsd({stsdEntry("tmcd")}) << true << 1 << QByteArray() << QStringList();
    QTest::newRow("with its own part") << stsd({stsdEntry("tmcd", "0123456789abcdefg"), stsdEntry("tmcd", "x")}) << true
                                       << 2 << QByteArray("0123456789abcdefg") << QStringList();
    QTest::newRow("no entries") << stsd({}) << false << 0 << QByteArray()
                                << QStringList {"Mov::Reader: no stsd entries"};
    QTest::newRow("negative count") << full() + be32(0xffffffff) + stsdEntry("avc1") << true << 0 << QByteArray()
                                    << QStringList();
    // The contents are 14 bytes long. An entry of 16 bytes starting at 8 would end at 24, and the
    // code at 12 has 2 of its 4 bytes.
    QTest::newRow("code cut short") << full() + be32(1) + be32(16) + "av" << false << 0 << QByteArray()
                                    << QStringList {"Binary::Reader::createSubReader: end is after parent end 24 14",
                                           "Reader::readBytes - not enough bytes in section want 4 at 12 end 14"};
    // The entry's 14 bytes are all there (8 to 22), but they end just before the 2-byte data
    // reference index.
    QTest::newRow("no data reference index") << full() + be32(1) + be32(14) + "avc1" + QByteArray(6, '\0') << false << 0
                                             << QByteArray() << QStringList {"Reader: at end of section"};
    // The stated size counts its own 4 bytes, so a size of 2 leaves 2 - 4 = -2 bytes for the rest.
    // Nothing can be read from such a section, hence the end at 12.
    QTest::newRow("an entry smaller than its header")
        << full() + be32(1) + be32(2) + "avc1" + QByteArray(12, '\0') << false << 0 << QByteArray()
        << QStringList {"Binary::Reader::createSubReader: negative size -2",
               "Reader::readBytes - not enough bytes in section want 4 at 12 end 12"};
    // The last entry runs past the atom: kept with the bytes there, and what follows its start is
    // not read as further entries.
    QTest::newRow("an entry past the atom's end")
        << full() + be32(3) + be32(40) + "avc1" + QByteArray(6, '\0') + be16(1) + "abcd" << true << 1
        << QByteArray("abcd")
        << QStringList {"Binary::Reader::createSubReader: end is after parent end 48 28",
               "Reader::skipBytes - not enough bytes in section want 36 at 12 end 28"};
    // The count promises 2 entries. The first one is stored before the second is found missing, so
    // the call fails with one description in the table.
    QTest::newRow("count beyond the entries")
        << stsd({stsdEntry("avc1")}, 2) << false << 1 << QByteArray() << QStringList {"Reader: at end of section"};
}

// Calls readStsd() on a table of its own instead of going through readFromStbl(), because a
// refused "stbl" gives no table, and the rows also check what was stored before a failure.
void TestSampleTable::descriptionEntries()
{
    QFETCH(QByteArray, stsdContents);
    QFETCH(bool, read);
    QFETCH(int, entries);
    QFETCH(QByteArray, specific);
    QFETCH(QStringList, warnings);

    Contents at(stsdContents);
    SampleTable table;
    MessageCapture capture;
    QCOMPARE(table.readStsd(at.reader), read);
    QCOMPARE(table.sampleDescriptionCount(), entries);
    QCOMPARE(table.stsdTypeSpecificPart(), specific);
    QCOMPARE(capture.warnings(), warnings);
    // Sizes and counts that lie must not lead the reader outside the contents.
    QVERIFY(at.device.readOnlyWithin(0, stsdContents.size()));
}

// One bad child for each kind of table: no descriptions, counts larger than the entries present, a
// first chunk of 0 where numbers start at 1, contents cut before or inside the first entry, and a
// negative run length.
void TestSampleTable::childrenThatFail_data()
{
    QTest::addColumn<QByteArray>("child");

    QTest::newRow("stsd") << atom("stsd", stsd({}));
    QTest::newRow("stts") << atom("stts", table({{1, 1}}, 2));
    QTest::newRow("stsc") << atom("stsc", table({{0, 1, 1}}));
    QTest::newRow("stsz") << atom("stsz", stsz(0, 2, {1}));
    QTest::newRow("stco") << atom("stco", full());
    QTest::newRow("co64") << atom("co64", co64({1}).left(14));
    QTest::newRow("stss") << atom("stss", table({{1}}, 5));
    QTest::newRow("stps") << atom("stps", QByteArray("abc"));
    QTest::newRow("ctts") << atom("ctts", table({{-1, 1}}));
}

void TestSampleTable::childrenThatFail()
{
    QFETCH(QByteArray, child);

    MessageCapture capture;
    // The control: the same children without the bad one make a table, so the two refusals below
    // are due to the added child.
    QVERIFY(Stbl(fourSamples()).table);
    QVERIFY(!Stbl(fourSamples() + child).table);
    // The bad child comes first here, so a good table of the same type read later does not make up
    // for it.
    QVERIFY(!Stbl(child + fourSamples()).table);
    QVERIFY(!capture.warnings().isEmpty());
}

void TestSampleTable::laterTablesReplace()
{
    MessageCapture capture;
    // A child of another type between the tables is passed over; "co64" replaces "stco"; a
    // second "stsd" adds its descriptions.
    Stbl stbl(fourSamples() + atom("free", "anything") + atom("co64", co64({Q_INT64_C(0x100000000), 7}))
        + atom("stsd", stsd({stsdEntry("avc1", "second")})));
    QVERIFY(stbl.table);
    // The first chunk is now at 4294967296, and 100 bytes further on is sample 1. The value does
    // not fit in 32 bits, so it also shows that the offsets are kept wider.
    QCOMPARE(section(stbl.table->findSampleByIndex(1)), QString("4294967396+200"));
    QCOMPARE(section(stbl.table->findSampleByIndex(2)), QString("7+300"));
    QCOMPARE(stbl.table->sampleDescriptionCount(), 2);
    // The type-specific part stays that of the first description, which has none. "second" belongs
    // to the added one.
    QCOMPARE(stbl.table->stsdTypeSpecificPart(), QByteArray());
    QCOMPARE(capture.warnings(), QStringList());
}

void TestSampleTable::missingTables()
{
    MessageCapture capture;
    // Only what a description and times need: read, with no samples.
    Stbl stbl(atom("stsd", stsd({stsdEntry("avc1")})) + atom("stts", table({{3, 5}})));
    QVERIFY(stbl.table);
    const SampleTable &t = *stbl.table;
    // Samples are counted by their sizes, not by their times: without "stsz" the count is 0 while
    // the total time is still 3 * 5 = 15.
    QCOMPARE(t.sampleCount(), 0);
    QCOMPARE(t.totalTime(), 15);
    QCOMPARE(section(t.findSampleByIndex(0)), QString("null"));
    int count = -1;
    QCOMPARE(section(t.findSamplesFromTime(0, 2, count)), QString("null"));
    QCOMPARE(t.samplesAvailableInSameChunkFrom(0), 0);
    QVERIFY(!t.haveSyncTable());
    QVERIFY(!t.isSyncSample(0));
    QVERIFY(!t.isPartialSyncSample(0));
    QVERIFY(!t.haveComposTimeToSampleTable());
    QCOMPARE(t.composTimeToSample(0), 0);
    QCOMPARE(t.earliestCompositionTime(), 0);
    QCOMPARE(t.sampleSize(), 0);

    // An empty "stbl": no description, no times.
    Stbl empty(QByteArray {});
    QVERIFY(empty.table);
    QCOMPARE(empty.table->fourcc(), QByteArray());
    QCOMPARE(empty.table->stsdTypeSpecificPart(), QByteArray());
    QVERIFY(!empty.table->haveTimeToSampleTable());
    QCOMPARE(empty.table->sampleIndexForTime(0), Maybe<int>());
    QCOMPARE(empty.table->sampleDurationByIndex(0), 0);
    // With no times there are no two durations that differ.
    QVERIFY(empty.table->allSamplesHaveSameDuration());
    // The run is accepted but has no tables to go into, so the count stays 0. Tables that are
    // present but empty are enough, as fragmentsMakeTheirTables() shows.
    QVERIFY(empty.table->addFragmentRun(100, run({10, 20, 30})));
    QCOMPARE(empty.table->sampleCount(), 0);
}

// The atoms number samples from 1, the lookups from 0: "stss" entries 1 and 3 are the indexes 0
// and 2, and the "stps" entry 2 is index 1.
void TestSampleTable::syncAndComposition()
{
    MessageCapture capture;
    Stbl stbl(fourSamples() + atom("stss", table({{1}, {3}})) + atom("stps", table({{2}}))
        + atom("ctts", table({{1, 2}, {1, 0}, {1, 1}, {1, 5}})));
    const SampleTable &t = *stbl.table;
    QVERIFY(t.haveSyncTable());
    QCOMPARE((QList<bool> {t.isSyncSample(0), t.isSyncSample(1), t.isSyncSample(2), t.isSyncSample(3)}),
        (QList<bool> {true, false, true, false}));
    QVERIFY(t.isPartialSyncSample(1));
    QVERIFY(!t.isPartialSyncSample(2));
    // The largest int has no successor that fits, so turning this index into a number from 1 must
    // not wrap round to some listed sample.
    QVERIFY(!t.isSyncSample(0x7fffffff));
    QVERIFY(t.haveComposTimeToSampleTable());
    QCOMPARE(t.composTimeToSample(0), 2);
    // Start times 0, 10, 20, 30 plus offsets 2, 0, 1, 5.
    QCOMPARE(t.earliestCompositionTime(), 2);
    QCOMPARE(capture.warnings(), QStringList());

    // Offsets 2, 0 and 1 on samples of duration 1 (start times 0, 1, 2): earliest 1.
    Stbl small(
        atom("stts", table({{3, 1}})) + atom("stsz", stsz(4, 3)) + atom("ctts", table({{1, 2}, {1, 0}, {1, 1}})));
    // The sums are 2, 1 and 3, so the earliest composition time belongs to the second sample, not
    // the first.
    QCOMPARE(small.table->earliestCompositionTime(), 1);

    // Only the first ten samples count.
    Stbl many(atom("stts", table({{12, 1}})) + atom("stsz", stsz(4, 12))
        + atom("ctts", table({{10, 100}, {1, -95}, {1, 0}})));
    // Samples 0 to 9 give 100 to 109. Sample 10 would give 10 - 95 = 5, but it is the eleventh and
    // does not take part.
    QCOMPARE(many.table->earliestCompositionTime(), 100);
}

// Adds two runs to a table that already has samples: one that gives sizes alone, then one with
// durations, sync flags and composition offsets.
void TestSampleTable::fragments()
{
    // Ten samples in one chunk, the first of duration 1001, a sync table.
    QList<int> sizes;
    for (int i = 0; i < 10; ++i)
        sizes << 100 + i;
    // The first duration differs from the rest, so the test can tell which one a run without
    // durations takes over.
    Stbl stbl(atom("stts", table({{1, 1001}, {9, 1000}})) + atom("stsc", table({{1, 10, 1}}))
        + atom("stsz", stsz(0, 10, sizes)) + atom("stco", table({{4000}})) + atom("stss", table({{1}})));
    SampleTable &t = *stbl.table;
    // 1001 + 9 * 1000 = 10001, kept because the later times are checked relative to it.
    const qint64 before = t.totalTime();

    // Runs without durations or flags take the first sample's duration, and their first sample
    // is their only sync sample.
    MessageCapture capture;
    QVERIFY(t.addFragmentRun(90000, run({30, 31, 32})));
    // Three samples of 1001. Had the last duration of the header been used, this would be 3000.
    QCOMPARE(t.totalTime(), before + 3003);
    QVERIFY(t.isSyncSample(10));
    QVERIFY(!t.isSyncSample(11));
    QCOMPARE(t.sampleCount(), 13);
    QCOMPARE(section(t.findSampleByIndex(10)), QString("90000+30"));
    // Samples of a run lie one after another from its offset: 90000 + 30 + 31.
    QCOMPARE(section(t.findSampleByIndex(12)), QString("90061+32"));
    QCOMPARE(t.sampleDurationByIndex(11), 1001);
    // A run without composition offsets doesn't create a table for them.
    QVERIFY(!t.haveComposTimeToSampleTable());

    // Durations, sync flags and composition offsets of a run read by its flags.
    Mov::FragmentRun flagged = run({40, 41, 42, 43, 44}, {500, 500, 600, 600, 700});
    // Without these two flags a run counts as having no sync or composition information, and the
    // values set in its samples below would not be what is being tested.
    flagged.flagsKnown = true;
    flagged.compositionKnown = true;
    for (int i = 0; i < 5; ++i) {
        // Positions 0 and 3 of the run become samples 13 and 16 of the track.
        flagged.samples[size_t(i)].sync = i == 0 || i == 3;
        flagged.samples[size_t(i)].compositionOffset = 7 * i;
    }
    QVERIFY(t.addFragmentRun(120000, flagged));
    QCOMPARE(t.sampleCount(), 18);
    QCOMPARE(section(t.findSampleByIndex(13)), QString("120000+40"));
    QCOMPARE(section(t.findSampleByIndex(14)), QString("120040+41"));
    QCOMPARE((QList<bool> {t.isSyncSample(13), t.isSyncSample(14), t.isSyncSample(16), t.isSyncSample(17)}),
        (QList<bool> {true, false, true, false}));
    QCOMPARE(t.sampleIndexForTime(before + 3003), Maybe<int>(13));
    // Sample 17 is the last of the run, so its start is the end of the first run plus the four
    // durations before it.
    QCOMPARE(t.sampleStartTimeByIndex(17), before + 3003 + 500 + 500 + 600 + 600);
    QCOMPARE(t.sampleDurationByIndex(17), 700);
    QCOMPARE(t.totalTime(), before + 3003 + 2900);
    QVERIFY(!t.allSamplesHaveSameDuration());
    // The samples before the run had no offsets.
    QVERIFY(t.haveComposTimeToSampleTable());
    // The table of offsets is created by the second run and has to cover the 13 earlier samples
    // with 0. Sample 13 has 0 as its own offset, and sample 17 has 7 * 4 = 28.
    QCOMPARE((QList<int> {t.composTimeToSample(0), t.composTimeToSample(12), t.composTimeToSample(13),
                 t.composTimeToSample(17)}),
        (QList<int> {0, 0, 0, 28}));
    QCOMPARE(capture.warnings(), QStringList());
}

void TestSampleTable::fragmentsMakeTheirTables()
{
    // An empty header, as written before any fragment: the fragments bring every sample, and a
    // sync table once a sample is not a sync sample (all before it were).
    Stbl stbl(atom("stts", table({})) + atom("stsc", table({})) + atom("stsz", stsz(0, 0)) + atom("stco", table({})));
    SampleTable &t = *stbl.table;
    MessageCapture capture;
    Mov::FragmentRun first = run({10, 11}, {512, 512});
    first.flagsKnown = true;
    // The samples keep the default sync value, which is true, so no sync table is needed yet.
    QVERIFY(t.addFragmentRun(1000, first));
    QVERIFY(!t.haveSyncTable());
    Mov::FragmentRun second = run({20, 21, 22}, {512, 512, 512});
    second.flagsKnown = true;
    second.samples[1].sync = false;
    second.samples[2].sync = false;
    QVERIFY(t.addFragmentRun(2000, second));
    // The second run has samples that are not sync samples, so a table is made now. It must first
    // list the samples before them, 0 to 2, or they would lose their sync state.
    QVERIFY(t.haveSyncTable());
    QCOMPARE(
        (QList<bool> {t.isSyncSample(0), t.isSyncSample(1), t.isSyncSample(2), t.isSyncSample(3), t.isSyncSample(4)}),
        (QList<bool> {true, true, true, false, false}));
    QCOMPARE(t.sampleCount(), 5);
    QCOMPARE(section(t.findSampleByIndex(1)), QString("1010+11"));
    // 2000 + 20 + 21: the second run has its own offset and doesn't continue at the end of the
    // first.
    QCOMPARE(section(t.findSampleByIndex(4)), QString("2041+22"));
    QVERIFY(t.allSamplesHaveSameDuration());
    QCOMPARE(t.totalTime(), 2560);
    QCOMPARE(capture.warnings(), QStringList());
}

void TestSampleTable::fragmentsOfSoundInSampleSets()
{
    // Uncompressed sound counts its samples in sample sets of the override size: a fragment
    // sample of 2048 bytes lasting 1024 units is 1024 sample sets of 2 bytes, one unit each.
    Stbl stbl(
        atom("stts", table({{0, 1}})) + atom("stsc", table({})) + atom("stsz", stsz(0, 0)) + atom("stco", table({})));
    SampleTable &t = *stbl.table;
    // Must be set before the runs are added, since it decides how many samples each fragment
    // sample becomes.
    t.setOverrideSampleSize(2);
    MessageCapture capture;
    // 2048 / 2 = 1024 and 1024 / 2 = 512 sample sets. The durations 1024 and 512 then give each of
    // them one unit.
    QVERIFY(t.addFragmentRun(5000, run({2048, 1024}, {1024, 512})));
    // 100 bytes are 50 sets. With no duration given, each lasts one unit like the others.
    QVERIFY(t.addFragmentRun(9000, run({100})));
    QCOMPARE(t.sampleCount(), 1536 + 50);
    QCOMPARE(t.totalTime(), 1536 + 50);
    QVERIFY(t.allSamplesHaveSameDuration());
    QVERIFY(!t.haveSyncTable());
    int count = 0;
    // Set 1000 is at 5000 + 1000 * 2 = 7000. The run of 1536 sets forms one chunk, so 536 sets,
    // 1072 bytes, are left in it, less than the 1000 asked for.
    QCOMPARE(section(t.findSamplesFromTime(1000, 1000, count)), QString("7000+1072"));
    QCOMPARE(count, 536);
    QCOMPARE(section(t.findSampleByIndex(1536)), QString("9000+2"));
    QCOMPARE(capture.warnings(), QStringList());

    // A sample that is not a whole number of sample sets keeps the whole ones, with a warning.
    QVERIFY(t.addFragmentRun(12000, run({7}, {3})));
    QCOMPARE(t.sampleCount(), 1589);
    QCOMPARE(t.totalTime(), 1589);
    QCOMPARE(capture.warnings(),
        QStringList {"Mov::SampleTable: fragment sample of 7 bytes is not a whole number of sample sets of 2 bytes"});

    // A sample that lasts longer than its sets (ffmpeg stretches the first one by the start delay
    // it leaves out of the edit list) keeps its sets, each as long as the track's.
    capture.clear();
    // Two samples of 50 sets add 100 to both count and time: 1589 + 100. The extra 20 units of the
    // first one are not added, so the sets keep one common duration.
    QVERIFY(t.addFragmentRun(13000, run({100, 100}, {70, 50})));
    QCOMPARE(t.sampleCount(), 1689);
    QCOMPARE(t.totalTime(), 1689);
    QVERIFY(t.allSamplesHaveSameDuration());
    QCOMPARE(
        capture.warnings(), QStringList {"Mov::SampleTable: fragment sample of 50 sample sets lasts 70 units, not 50"});
}

void TestSampleTable::fragmentsRefusedWhole()
{
    // A run that would pass the largest sample count or time changes nothing.
    Stbl stbl(atom("stts", table({{2, 10}})) + atom("stsc", table({{1, 2, 1}})) + atom("stsz", stsz(64, 2))
        + atom("stco", table({{100}})));
    SampleTable &t = *stbl.table;
    MessageCapture capture;
    // The duration 0x80000000 is one more than the largest int. Count and time are compared
    // afterwards to show that nothing of the run was kept.
    QVERIFY(!t.addFragmentRun(500, run({64}, {0x80000000u})));
    QCOMPARE(t.sampleCount(), 2);
    QCOMPARE(t.totalTime(), 20);
    // Counted in sample sets of one byte, one sample would pass the largest count.
    t.setOverrideSampleSize(1);
    // 0x7fffffff sets on top of the 2 samples already there exceed the largest int. The size
    // alone, as a single sample, would not.
    QVERIFY(!t.addFragmentRun(500, run({0x7fffffff})));
    QCOMPARE(t.sampleCount(), 2);
    QCOMPARE(t.totalTime(), 20);
    QCOMPARE(capture.warnings(), repeated(2, "Mov::SampleTable: fragment run refused: too many samples or too long"));
}

// Trace of the run at 500: 64-byte samples at 500 and 564, the 30-byte one at 628, and the last at
// 628 + 30 = 658. The samples before the list begins must keep their constant size.
void TestSampleTable::fragmentsWithConstantSize()
{
    // Samples of the constant size are counted; a sample of another size starts a list.
    Stbl stbl(atom("stts", table({{2, 10}})) + atom("stsc", table({{1, 2, 1}})) + atom("stsz", stsz(64, 2))
        + atom("stco", table({{100}})));
    SampleTable &t = *stbl.table;
    MessageCapture capture;
    QVERIFY(t.addFragmentRun(500, run({64, 64, 30, 64})));
    QCOMPARE(t.sampleCount(), 6);
    // The run has no durations, so its four samples take 10 each like the two in the header.
    QCOMPARE(t.totalTime(), 60);
    QCOMPARE(section(t.findSampleByIndex(1)), QString("164+64"));
    QCOMPARE(section(t.findSampleByIndex(4)), QString("628+30"));
    QCOMPARE(section(t.findSampleByIndex(5)), QString("658+64"));
    QCOMPARE(capture.warnings(), QStringList());
}

// The last argument of esdsContents() is the audio configuration word: 5 bits of object type, 4 of
// frequency index and 4 of channel configuration. 0x1210 is 2, 4 and 2, which means 44100 Hz and
// two channels. In the columns, -1 stands for no value.
void TestSampleTable::elementaryStream_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("AAC 44100 stereo") << esdsContents(0, 0x15, 0x1210) << true << 44100 << 2 << QStringList();
    // 0x1238 has channel configuration 7, which means 8 channels; the lower configurations used
    // here equal their channel count.
    QTest::newRow("channel configuration 7") << esdsContents(0, 0x15, 0x1238) << true << 44100 << 8 << QStringList();
    // Indexes 13 and 15 name no frequency in the table, so the frequency is empty while the
    // channel count is still read.
    QTest::newRow("frequency index 13") << esdsContents(0, 0x15, 0x1690) << true << -1 << 2 << QStringList();
    QTest::newRow("frequency index 15") << esdsContents(0, 0x15, 0x1790) << true << -1 << 2 << QStringList();
    QTest::newRow("48000 mono") << esdsContents(0, 0x15, 0x1188) << true << 48000 << 1 << QStringList();
    QTest::newRow("no channel configuration") << esdsContents(0, 0x15, 0x1200) << true << 44100 << -1 << QStringList();
    // Object types 0 and 7 give neither value, although the frequency and channel bits are those
    // of the first row.
    QTest::newRow("object type 0") << esdsContents(0, 0x15, 0x0210) << true << -1 << -1 << QStringList();
    QTest::newRow("object type 7") << esdsContents(0, 0x15, 0x3a10) << true << -1 << -1 << QStringList();
    QTest::newRow("visual stream") << esdsContents(0, 0x11, 0x1210) << true << 44100 << 2 << QStringList();
    // 0x20 is stream type 8, neither visual nor audio, and the whole descriptor is refused.
    QTest::newRow("stream type 8") << esdsContents(0, 0x20, 0x1210) << false << -1 << -1
                                   << QStringList {"Mov::EsDescriptor: expected a visual or audio stream"};
    QTest::newRow("dependence and OCR ids") << esdsContents(0xa0, 0x15, 0x1210) << true << 44100 << 2 << QStringList();
    QTest::newRow("URL") << esdsContents(0x40, 0x15, 0x1210) << false << -1 << -1
                         << QStringList {"Mov::EsDescriptor: can't handle url in esds"};
    // Without usable decoder-specific information the descriptor is still made. It has its object
    // type, and both audio values are empty.
    QTest::newRow("no decoder-specific information")
        << esdsContents(0, 0x15, -1) << true << -1 << -1 << QStringList {"Reader: at end of section"};
    QTest::newRow("another tag after the configuration")
        << esdsContents(0, 0x15, 0x1210, 6) << true << -1 << -1
        << QStringList {"EsDescriptor::readAudioDecoderConfig: expected decoder config descriptor tag"};
    QTest::newRow("not an ES descriptor")
        << full() + char(4) + char(0) << false << -1 << -1 << QStringList {"Mov:EsDescriptor: expected ES descr tag"};
    // The ES descriptor is complete with id and flags, but tag 5 follows where tag 4 is needed.
    QTest::newRow("no decoder configuration")
        << full() + char(3) + char(3) + be16(1) + char(0) + char(5) << false << -1 << -1
        << QStringList {"Mov::EsDescriptor: expected decoder config "
                        "descriptor tag"};
    // Skipping the 4 bytes of version and flags fails first, then the read of the tag, hence two
    // warnings.
    QTest::newRow("empty") << QByteArray() << false << -1 << -1
                           << QStringList {"Reader::skipBytes - not enough bytes in section want 4 at 0 end 0",
                                  "Reader: at end of section"};
}

void TestSampleTable::elementaryStream()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, read);
    QFETCH(int, frequency);
    QFETCH(int, channels);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    const auto descriptor = esds(contents);
    QCOMPARE(bool(descriptor), read);
    QCOMPARE(capture.warnings(), warnings);
    if (!descriptor)
        return;
    // The object type byte esdsContents() writes, expected for each descriptor that is read.
    QCOMPARE(descriptor->objectProfileIndication(), quint8(0x40));
    QCOMPARE(descriptor->audioSamplingFrequency(), frequency < 0 ? Maybe<int>() : Maybe<int>(frequency));
    QCOMPARE(descriptor->audioChannelCount(), channels < 0 ? Maybe<int>() : Maybe<int>(channels));
}

void TestSampleTable::descriptorLengths()
{
    // Returns the length with the number of bytes consumed, so a reader that takes a byte too many
    // or too few fails even when the value is right.
    const auto length = [](const QByteArray &bytes) {
        BufferDevice buffer(bytes);
        Binary::Reader reader = Binary::Reader::bigEndian(&buffer.buffer);
        const Maybe<quint32> value = Mov::EsDescriptor::readLength(reader);
        return qMakePair(value, reader.posInSection());
    };
    QCOMPARE(length(QByteArray::fromHex("22ff")), qMakePair(Maybe<quint32>(0x22), qint64(1)));
    // Each byte carries 7 bits and a top bit that says another follows: 0x81 gives 1, then (1 <<
    // 7) + 0x22 = 0xa2.
    QCOMPARE(length(QByteArray::fromHex("8122")), qMakePair(Maybe<quint32>(0xa2), qint64(2)));
    // The fourth byte ends the length whatever its top bit.
    QCOMPARE(length(QByteArray::fromHex("80808080ff")), qMakePair(Maybe<quint32>(0), qint64(4)));
    // Four groups of value 1: (1 << 21) + (1 << 14) + (1 << 7) + 1 = 0x204081. The byte 7f is left
    // unread.
    QCOMPARE(length(QByteArray::fromHex("818181817f")), qMakePair(Maybe<quint32>(0x204081), qint64(4)));
    MessageCapture capture;
    // Both bytes announce another one that isn't there, so there is no length at all instead of a
    // partial one.
    QCOMPARE(length(QByteArray::fromHex("8080")).first, Maybe<quint32>());
}

// Qt Test's main without a GUI application. The moc file has to be included here because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSampleTable)
#include "tst_sampletable.moc"
