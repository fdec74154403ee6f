// The relinking's choices over lookups a table answers: the option off, one and three tape
// matches, clip names only when the tape mob id found nothing, a repeated mob id with its
// capture group and parent, no match; and positions at the reading's edit rate rescaled to the
// clip's rate.
#include "MessageCapture.h"

#include "records/assets/AudioEssenceData.h"
#include "services/metadata/JSONClient.h"
#include "ui/aafdialog/AafRelinking.h"

#include <QtTest>

using namespace AafImport;

namespace {

// Builds a clip with as much as the relinking compares. A size of 0 leaves the clip without an
// essence, and a parent of 0 leaves the parent id unset.
Qorm::ClipData clipRecord(int id, const QString &name, qint64 size = 0, int parent = 0)
{
    Qorm::ClipData clip;
    clip.setClipID(id);
    clip.metaData().setClipName(name);
    if (parent > 0)
        clip.setParentClipID(parent);
    if (size > 0) {
        // The clip's size is that of its files.
        Qorm::AudioEssenceData essence;
        // File ids follow from the clip id, so clips in one table never share a file: clip 6 has
        // file 1006, clip 8 has file 1008.
        essence.fileData().setFileID(1000 + id);
        essence.fileData().setFileSize(size);
        clip.audioEssence() << essence;
    }
    return clip;
}

// The database and the service as a table: tape mob ids by file mob id, clips by tape mob id,
// clip ids by name and by capture group, clip records by id.
class TableLookups : public RelinkLookups
{
public:
    // An unknown file mob id gives an empty string, which is how the table says that no tape was
    // found. The counter lets relinkOff check that nobody asked.
    QString tapeMobIdFromFileMobId(const QString &fileMobId) override
    {
        ++tapeQueries;
        // The prefix keeps the kinds of lookup apart in the shared list, so a file mob id and a
        // clip name with the same text do not look like a repeat.
        asked << QStringLiteral("file ") + fileMobId;
        return tapes.value(fileMobId);
    }
    QList<Qorm::ClipData> clipsFromTapeMobId(Metadata::JSONClient &, const QString &tape) override
    {
        asked << QStringLiteral("tape ") + tape;
        return byTape.value(tape);
    }
    // The same group is returned for whichever capture is given; the capture id shows up just in
    // the record of lookups.
    QList<int> clipIdsInSameCaptureGroupPosition(const Qorm::CaptureData &capture) override
    {
        asked << QStringLiteral("capture %1").arg(capture.captureID());
        return captureGroup;
    }
    QList<int> clipIdsWithSameClipname(const QString &name) override
    {
        namesAsked << name;
        asked << QStringLiteral("name ") + name;
        return byName.value(name);
    }
    // An id that is not in the table gives a default clip, the same as a record that could not be
    // found.
    Qorm::ClipData clip(Metadata::JSONClient &, int id) override
    {
        asked << QStringLiteral("clip %1").arg(id);
        return clips.value(id);
    }

    QMap<QString, QString> tapes;
    QMap<QString, QList<Qorm::ClipData>> byTape;
    QMap<QString, QList<int>> byName;
    QList<int> captureGroup;
    QMap<int, Qorm::ClipData> clips;
    QStringList namesAsked;
    // Every lookup made, in order.
    QStringList asked;
    int tapeQueries = 0;
};

// The tests use this purely as a key that joins a file mob id to its clips.
const QString tapeA = QStringLiteral("060a2b340101010501010f1013000000f3c2a1b200000000000000000000000a");

} // namespace

// Needed for the RelinkMode column of the choices table, which QFETCH reads back from a QVariant.
Q_DECLARE_METATYPE(RelinkMode)

class TestAafRelinking : public QObject
{
    Q_OBJECT

private slots:
    void relinkOff();
    void choices_data();
    void choices();
    void repeatedMobIdTakesLargest();
    void rememberedLookups();
    void noMatchLogsNoRelink();
    void modeTexts();
    void redClips();
    void rescale_data();
    void rescale();
    void hugeOffsets();

private:
    // relinkClips needs a client to pass on to the lookups; the table leaves it unused, so no
    // service has to run.
    Metadata::JSONClient m_client;
};

// The table could link "m1" to clip 7, so an unlinked result shows that the option was obeyed and
// not that nothing was found.
void TestAafRelinking::relinkOff()
{
    TableLookups lookups;
    lookups.tapes.insert(QStringLiteral("m1"), tapeA);
    lookups.byTape.insert(tapeA, {clipRecord(7, QStringLiteral("Interview"))});
    MessageCapture capture;
    const RelinkTables tables
        = relinkClips({{"m1", "s1", "Interview.mov"}, {"m1", "s1", "Second.mov"}, {"m2", "s2", "Cutaway.mov"}},
            RelinkOptions(), lookups, m_client);
    // Three inputs but two mob ids: the tables are keyed by mob id, so the two "m1" clips share
    // one entry.
    QCOMPARE(tables.linkedClips.size(), 2);
    QVERIFY(!tables.linkedClips.value("m1").isValid());
    // A repeated mob id carries the last clip's name.
    QCOMPARE(tables.linkedClips.value("m1").metaData().clipName(), QStringLiteral("Second.mov"));
    QCOMPARE(tables.linkedClips.value("m2").metaData().clipName(), QStringLiteral("Cutaway.mov"));
    QVERIFY(tables.relinkModes.isEmpty());
    QVERIFY(tables.linkedClipStartTimecodes.isEmpty());
    QCOMPARE(lookups.tapeQueries, 0);
    QVERIFY(!capture.mentions(QStringLiteral("relink")));
}

void TestAafRelinking::choices_data()
{
    QTest::addColumn<QList<int>>("tapeClips");
    QTest::addColumn<QList<int>>("nameClips");
    QTest::addColumn<bool>("byName");
    // The expected clip id, or -1 when nothing may be linked; the mode of such a row is not
    // compared.
    QTest::addColumn<int>("linked");
    QTest::addColumn<RelinkMode>("mode");
    QTest::addColumn<bool>("namesAsked");

    QTest::newRow("one tape match") << QList<int> {7} << QList<int>() << false << 7 << RelinkByTapeMobId << false;
    // Rows come back in any order: the lowest clip id is taken, not the last row.
    QTest::newRow("three tape matches") << QList<int> {9, 5, 8} << QList<int>() << false << 5 << RelinkByTapeMobId
                                        << false;
    // The exact tape match is kept over a name that several clips share.
    QTest::newRow("tape match beats names")
        << QList<int> {9} << QList<int> {3, 4} << true << 9 << RelinkByTapeMobId << false;
    QTest::newRow("names when no tape match")
        << QList<int>() << QList<int> {12, 4} << true << 4 << RelinkByClipname << true;
    QTest::newRow("names off") << QList<int>() << QList<int> {12, 4} << false << -1 << RelinkByMagic << false;
}

// Runs one input through a table made from the row. In "names when no tape match" the tape gives
// an empty list, the name gives 12 and 4, and the lower id, 4, is linked with RelinkByClipname.
void TestAafRelinking::choices()
{
    QFETCH(QList<int>, tapeClips);
    QFETCH(QList<int>, nameClips);
    QFETCH(bool, byName);
    QFETCH(int, linked);
    QFETCH(RelinkMode, mode);
    QFETCH(bool, namesAsked);

    TableLookups lookups;
    lookups.tapes.insert(QStringLiteral("m1"), tapeA);
    QList<Qorm::ClipData> shared;
    for (int id : tapeClips)
        shared << clipRecord(id, QStringLiteral("Interview"));
    // The tape mob id is known in all rows; an empty list here means a tape on which no clips were
    // found.
    lookups.byTape.insert(tapeA, shared);
    // Names with quotes, a semicolon and "%" are looked up as they are.
    const QString name = QStringLiteral("Inter'view; 100% \"A\"");
    lookups.byName.insert(name, nameClips);
    for (int id : nameClips)
        lookups.clips.insert(id, clipRecord(id, name));

    RelinkOptions options;
    options.relinkToMaster = true;
    options.relinkOnClipname = byName;
    // The input carries ".mov" while the table knows the bare name, so a match by name also shows
    // that the extension is dropped before the lookup.
    const RelinkTables tables = relinkClips({{"m1", "s1", name + QStringLiteral(".mov")}}, options, lookups, m_client);
    QCOMPARE(tables.linkedClips.value("m1").clipID(), linked);
    // An unlinked clip must have no mode at all, since a reader of the tables could take an entry
    // for a link.
    QCOMPARE(tables.relinkModes.contains("m1"), linked != -1);
    if (linked != -1) {
        QCOMPARE(tables.relinkModes.value("m1"), mode);
        QVERIFY(tables.linkedClipStartTimecodes.contains("m1"));
    }
    // Compares the whole list: one lookup when the tape gave nothing and names are on, otherwise
    // none.
    QCOMPARE(lookups.namesAsked, namesAsked ? QStringList {name} : QStringList());
}

// Two inputs with the same mob id: the first is linked by its tape, the second looks for a larger
// clip among the capture group and the parent. The sizes decide, so the two halves of the test
// differ in the sizes alone.
void TestAafRelinking::repeatedMobIdTakesLargest()
{
    TableLookups lookups;
    lookups.tapes.insert(QStringLiteral("m1"), tapeA);
    // The tape match is clip 5 with 100 bytes and parent 2. The parent has 200 bytes and loses to
    // the 300 of clips 6 and 8.
    lookups.byTape.insert(tapeA, {clipRecord(5, QStringLiteral("A"), 100, 2)});
    lookups.captureGroup = {5, 6, 8};
    lookups.clips.insert(6, clipRecord(6, QStringLiteral("A"), 300));
    lookups.clips.insert(8, clipRecord(8, QStringLiteral("A"), 300));
    lookups.clips.insert(2, clipRecord(2, QStringLiteral("A"), 200));
    RelinkOptions options;
    options.relinkToMaster = true;
    MessageCapture capture;
    const RelinkTables tables = relinkClips({{"m1", "s1", "A.mov"}, {"m1", "s1", "A.mov"}}, options, lookups, m_client);
    // The second starts from the first's link (5) and takes the largest of the capture group
    // and the parent; of the two equal sizes the lower id.
    QCOMPARE(tables.linkedClips.value("m1").clipID(), 6);
    QCOMPARE(tables.relinkModes.value("m1"), RelinkByCapture);
    // The group is 5, 6 and 8, but the clip already linked is left out of the candidates.
    QVERIFY(capture.contains(QStringLiteral("  capture clips: 6,8")));
    QVERIFY(capture.contains(QStringLiteral("relinked from 5 to 6")));

    // Nothing larger: the second keeps the first's link; the mode stays the one the first
    // clip's tape match gave under the shared mob id.
    lookups.clips.insert(6, clipRecord(6, QStringLiteral("A"), 50));
    lookups.clips.insert(8, clipRecord(8, QStringLiteral("A"), 50));
    // The parent now ties with clip 5 at 100 bytes. A tie must not move the link, or the mode
    // would change without any gain in size.
    lookups.clips.insert(2, clipRecord(2, QStringLiteral("A"), 100));
    const RelinkTables kept = relinkClips({{"m1", "s1", "A.mov"}, {"m1", "s1", "A.mov"}}, options, lookups, m_client);
    QCOMPARE(kept.linkedClips.value("m1").clipID(), 5);
    QCOMPARE(kept.relinkModes.value("m1"), RelinkByTapeMobId);
    // The capture still holds the messages of the first half, where 5 became 6, so the check names
    // the one relink that this half could have made.
    QVERIFY(!capture.contains(QStringLiteral("relinked from 5 to 2")));
}

// Clips that share files, a tape, a capture group and a parent, relinked twice (a rebuild)
// through the remembering lookups: the same tables as through the lookups themselves, each
// lookup passed on once.
void TestAafRelinking::rememberedLookups()
{
    // Makes a fresh table for each run, so that the two records of lookups do not mix.
    const auto table = [] {
        auto lookups = std::make_shared<TableLookups>();
        lookups->tapes.insert(QStringLiteral("m1"), tapeA);
        lookups->tapes.insert(QStringLiteral("m2"), tapeA);
        Qorm::ClipData master = clipRecord(5, QStringLiteral("A"), 100, 2);
        master.capture().setCaptureID(9);
        lookups->byTape.insert(tapeA, {master});
        lookups->captureGroup = {5, 6};
        lookups->clips.insert(6, clipRecord(6, QStringLiteral("A"), 300));
        lookups->clips.insert(2, clipRecord(2, QStringLiteral("A"), 200));
        lookups->byName.insert(QStringLiteral("B"), {6});
        return lookups;
    };
    // The repeats are deliberate: "m1" comes three times, "m2" has the same tape, and "m3" and
    // "m4" have no tape and share the name "B", which leads to clip 6.
    const QList<RelinkInput> inputs = {{"m1", "s1", "A.mov"}, {"m1", "s1", "A.mov"}, {"m2", "s2", "A.mov"},
        {"m1", "s1", "A.mov"}, {"m3", "s3", "B.mov"}, {"m4", "s4", "B.mov"}};
    RelinkOptions options;
    options.relinkToMaster = true;
    options.relinkOnClipname = true;

    const std::shared_ptr<TableLookups> plain = table();
    const RelinkTables expected = relinkClips(inputs, options, *plain, m_client);
    QCOMPARE(expected.linkedClips.value("m1").clipID(), 6);
    QCOMPARE(expected.linkedClips.value("m3").clipID(), 6);
    // Makes sure that the plain lookups do repeat themselves; without a repeat, the comparison at
    // the end would prove nothing about remembering.
    QVERIFY(plain->asked.count(QStringLiteral("tape ") + tapeA) > 1);

    const std::shared_ptr<TableLookups> asked = table();
    RememberedLookups remembered(asked);
    // The second build uses the same remembering object, so its lookups should be answered from
    // memory.
    for (int build = 0; build < 2; ++build) {
        const RelinkTables tables = relinkClips(inputs, options, remembered, m_client);
        QCOMPARE(tables.linkedClips.keys(), expected.linkedClips.keys());
        for (const QString &mobId : expected.linkedClips.keys())
            QCOMPARE(tables.linkedClips.value(mobId).clipID(), expected.linkedClips.value(mobId).clipID());
        QCOMPARE(tables.relinkModes, expected.relinkModes);
        QCOMPARE(tables.linkedClipStartTimecodes, expected.linkedClipStartTimecodes);
    }
    // The plain record without its repeats is what may be passed on. The remembered record keeps
    // its repeats, so a lookup passed on twice makes the lists differ. Both are sorted because the
    // order does not matter here.
    QStringList once = plain->asked;
    once.removeDuplicates();
    QStringList sorted = asked->asked;
    std::sort(sorted.begin(), sorted.end());
    std::sort(once.begin(), once.end());
    QCOMPARE(sorted, once);
}

// With an empty table the tape lookup fails, the name "Lost" is tried and fails too, and the clip
// stays in the tables without a link.
void TestAafRelinking::noMatchLogsNoRelink()
{
    TableLookups lookups;
    RelinkOptions options;
    options.relinkToMaster = true;
    options.relinkOnClipname = true;
    MessageCapture capture;
    const RelinkTables tables = relinkClips({{"m9", "s9", "Lost.mov"}}, options, lookups, m_client);
    QVERIFY(!tables.linkedClips.value("m9").isValid());
    // value() gives a default clip for a missing key as well, so the entry itself has to be
    // checked for.
    QVERIFY(tables.linkedClips.contains("m9"));
    QVERIFY(tables.relinkModes.isEmpty());
    QVERIFY(tables.linkedClipStartTimecodes.isEmpty());
    QVERIFY(capture.mentions(QStringLiteral("attempting to relink: Lost.mov")));
    QCOMPARE(lookups.namesAsked, QStringList {QStringLiteral("Lost")});
    // The message about the attempt says "relink:", which does not contain "relinked", so it
    // cannot trip this check.
    QVERIFY(!capture.mentions(QStringLiteral("relinked")));
}

void TestAafRelinking::modeTexts()
{
    QCOMPARE(relinkModeToText(RelinkByTapeMobId), QStringLiteral("Tape MobID"));
    QCOMPARE(relinkModeToText(RelinkByCapture), QStringLiteral("Capture"));
    QCOMPARE(relinkModeToText(RelinkByMasterClip), QStringLiteral("Master Clip"));
    QCOMPARE(relinkModeToText(RelinkByClipname), QStringLiteral("Clipname"));
    QCOMPARE(relinkModeToText(RelinkByFilename), QStringLiteral("Filename"));
    QCOMPARE(relinkModeToText(RelinkByMagic), QStringLiteral("Magic"));
    // A mode without a text of its own falls back to "Magic".
    QCOMPARE(relinkModeToText(RelinkMode(17)), QStringLiteral("Magic"));
}

// A clip without tracks and a null pointer both answer false, so callers need no check of their
// own.
void TestAafRelinking::redClips()
{
    AafQormData::AafQormClip clip;
    QVERIFY(!isNativeREDClip(&clip));
    QVERIFY(!isNativeREDClip(nullptr));
    auto *track = new AafQormData::AafQormTrack;
    // One matching locator is enough, even when it is not the first, and the lower-case extension
    // counts.
    track->locators << QStringLiteral("file:///a.mov") << QStringLiteral("file:///A001_C002.r3d");
    clip.tracks << track;
    QVERIFY(isNativeREDClip(&clip));
    // Here the file ends in ".mov": the extension must stand at the end of the locator, not
    // somewhere inside it.
    track->locators = QStringList {QStringLiteral("file:///A001.R3D.mov")};
    QVERIFY(!isNativeREDClip(&clip));
}

// The result is units * clip rate / edit rate. For "29.97 on 25", 30000 units last 1001 seconds,
// which is 25025 frames at 25. For "25 on 29.97", one second is 29.97 frames and rounds to 30.
void TestAafRelinking::rescale_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<Media::FrameRate>("editRate");
    QTest::addColumn<Media::FrameRate>("clipRate");
    QTest::addColumn<qint64>("frames");

    const Media::FrameRate pal(25, 1, false);
    QTest::newRow("same rate") << qint64(100) << pal << pal << qint64(100);
    QTest::newRow("50 on 25") << qint64(100) << Media::FrameRate(50, 1, false) << pal << qint64(50);
    QTest::newRow("29.97 on 25") << qint64(30000) << Media::FrameRate(30000, 1001, false) << pal << qint64(25025);
    QTest::newRow("25 on 29.97") << qint64(25) << pal << Media::FrameRate(30000, 1001, true) << qint64(30);
    QTest::newRow("negative") << qint64(-100) << Media::FrameRate(50, 1, false) << pal << qint64(-50);
    QTest::newRow("past 32 bits") << Q_INT64_C(10000000000) << Media::FrameRate(50, 1, false) << pal
                                  << Q_INT64_C(5000000000);
    // An edit rate that was never set leaves the count as it is, where a division by it would have
    // no meaning.
    QTest::newRow("no edit rate") << qint64(100) << Media::FrameRate() << pal << qint64(100);
}

void TestAafRelinking::rescale()
{
    QFETCH(qint64, units);
    QFETCH(Media::FrameRate, editRate);
    QFETCH(Media::FrameRate, clipRate);
    QFETCH(qint64, frames);
    QCOMPARE(unitsAtRate(units, editRate, clipRate), frames);
    // Small counts stay within one day: 10:00:00:00 at 25 fps is frame 900000, and a day has
    // 2160000. The row past 32 bits would run over midnight, where the plain sum no longer holds.
    if (qAbs(frames) < 1000000) {
        const Media::Timecode start(10, 0, 0, 0, clipRate);
        QCOMPARE(offsetTimecode(start, units, editRate).totalFrames(), start.totalFrames() + frames);
    }
}

// The start is the last frame of the day at 25 fps, so even one frame forward passes midnight.
void TestAafRelinking::hugeOffsets()
{
    // Counts at the ends of the 64-bit range land somewhere on the clock, without overflow.
    const Media::Timecode start(23, 59, 59, 24, Media::FrameRate(25, 1, false));
    for (qint64 units : {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        QVERIFY(!offsetTimecode(start, units, Media::FrameRate(25, 1, false)).isNull());
        // One unit at this rate lasts 1000 seconds, or 25000 frames of the clip, so the plain
        // product of the largest count would not fit in 64 bits.
        QVERIFY(!offsetTimecode(start, units, Media::FrameRate(1, 1000, false)).isNull());
    }
    // Without a start there is nothing to add to, and the result stays null.
    QVERIFY(offsetTimecode(Media::Timecode(), 10, Media::FrameRate(25, 1, false)).isNull());
}

// No widgets are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestAafRelinking)
#include "tst_aafrelinking.moc"
