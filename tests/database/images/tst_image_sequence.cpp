// Image sequences: frames linked ten to a statement at gapless positions, the frame files' image
// rows and own assets handed to the sequence's asset, appends after the last frame, the refusals
// before anything is written, and a failure at any step leaving nothing of the call.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/essences/ImageSequenceFrames.h"
#include "database/images/ImageSequence.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;

// Needed for the event column of failedStepLeavesNothing, since QTest passes the values of a row
// through QVariant.
Q_DECLARE_METATYPE(DatabaseTest::FailureInjector::Event)

namespace {

const QString gFrames = QStringLiteral("velmorant.link_video_essence_frames");
const QString gImages = QStringLiteral("velmorant.images");
const QString gAssets = QStringLiteral("velmorant.assets");
const QString gFiles = QStringLiteral("velmorant.files");
const QString gLinks = QStringLiteral("velmorant.link_files_assets");
const QStringList gTables = {gFrames, gImages, gLinks, gFiles, gAssets, QStringLiteral("velmorant.video_essence")};

// The sequence's asset, its image-sequence essence (clip 40) and an essence that is no sequence.
constexpr int gSequenceAsset = 900;
constexpr int gSequenceEssence = 50;
constexpr int gPlainEssence = 51;
// Both essences belong to this clip. They differ in their id and in the is_image_sequence flag, so
// the flag alone decides whether frames are accepted.
constexpr int gClip = 40;
// File n (from 1) has asset 100 + n, an image row and a link row to that asset.
constexpr int gFirstAsset = 100;

// The frames of the essence as (file, position) in position order.
QList<QPair<int, int>> storedFrames(DirectConnection &direct, int essenceId)
{
    QList<QPair<int, int>> frames;
    // direct.value() yields a single value, so the server joins the frames into one text such as
    // "1:0,2:1,3:2". Servers cut such a text at group_concat_max_len; the longest list here, 28
    // frames, takes 148 characters.
    const QString text = direct
                             .value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(file_id, ':', position) ORDER BY "
                                                   "position SEPARATOR ',') FROM velmorant.link_video_essence_frames "
                                                   "WHERE video_essence_id = ?"),
                                 {essenceId})
                             .toString();
    // Without frames the text is empty. Splitting it plainly would give one empty part, which
    // would read as a frame of file 0 at position 0.
    for (const QString &frame : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = frame.split(QLatin1Char(':'));
        frames << qMakePair(parts.value(0).toInt(), parts.value(1).toInt());
    }
    return frames;
}

// The position follows the place in the list and not the file id: files 1, 2, 3, 2 from position 0
// give (1,0), (2,1), (3,2), (2,3).
QList<QPair<int, int>> expectedFrames(const QList<int> &files, int firstPosition)
{
    QList<QPair<int, int>> frames;
    for (int i = 0; i < files.size(); ++i)
        frames << qMakePair(files.at(i), firstPosition + i);
    return frames;
}

// The records carry nothing but the file id, so whatever else the call needs, such as a file's
// present asset, it has to read from the tables.
QList<Qorm::FileData> fileRecords(const QList<int> &ids)
{
    QList<Qorm::FileData> files;
    for (const int id : ids) {
        Qorm::FileData file;
        file.setFileID(id);
        files << file;
    }
    return files;
}

// Both ends belong to the range: range(26, 28) gives 26, 27 and 28. A last value below the first
// gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids << id;
    return ids;
}

} // namespace

// init() sets up 30 files, each with its own asset, image row and link, next to the asset and the
// essences of the sequence. The tests call createImageSequence and compare the frames with
// expectedFrames(), or use verifyUntouched() to show that a refused or failed call took nothing
// away from the files.
class TestImageSequence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newSequenceInBatches();
    void append();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void unreadableCountRefused();
    void failedStepLeavesNothing_data();
    void failedStepLeavesNothing();
    void essenceWithoutRow();
    void emptyList();
    void fileListedTwice();
    void helpersOfEmptyLists();

private:
    // Reports failure by its result, because QVERIFY contains a plain return and cannot stand in a
    // function that returns a value. The caller wraps it in a QVERIFY.
    bool addFiles(int count);
    Qorm::AssetData sequenceAsset() const;
    Qorm::VideoEssenceData essence(int id, int primaryFile) const;
    // Every file of the list as it was before a call: its image row, its own asset and link.
    void verifyUntouched(const QList<int> &files);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    PinnedTimeZone m_zone {"ZUR-1"};
};

void TestImageSequence::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestImageSequence::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY(
        direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, revision) VALUES (?, ?, 1)"),
            {gSequenceAsset, int(Qorm::ClipAssetType)}));
    const QString essence = QStringLiteral("INSERT INTO velmorant.video_essence (video_essence_id, file_id, clip_id, "
                                           "is_image_sequence) VALUES (?, ?, ?, ?)");
    QVERIFY(direct.exec(essence, {gSequenceEssence, 1, gClip, 1}));
    // The same file and clip with the flag at 0: an essence that exists but must not receive
    // frames.
    QVERIFY(direct.exec(essence, {gPlainEssence, 1, gClip, 0}));
    // The tests use at most 28 of these as frames. The rest stay behind to show that a call
    // touches only the files it was given, and 31 is the first id without a row.
    QVERIFY(addFiles(30));
}

void TestImageSequence::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

bool TestImageSequence::addFiles(int count)
{
    DirectConnection direct;
    for (int n = 1; n <= count; ++n) {
        // The fixed distance lets a test work out the asset from the file: file 15 has asset 115.
        const int asset = gFirstAsset + n;
        // The chain stops at the first insert that fails, so lastError() below belongs to that
        // insert and was not replaced by a later one.
        if (!direct.exec(
                QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, revision) VALUES (?, ?, 1)"),
                {asset, int(Qorm::FileAssetType)})
            || !direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id) VALUES (?, ?, ?)"),
                {n, QStringLiteral("hash-%1").arg(n), asset})
            || !direct.exec(
                QStringLiteral("INSERT INTO velmorant.link_files_assets (file_id, asset_id) VALUES (?, ?)"), {n, asset})
            || !direct.exec(
                QStringLiteral("INSERT INTO velmorant.images (file_id, asset_id, width, height) VALUES (?, ?, 64, 48)"),
                {n, asset})) {
            qWarning() << direct.lastError();
            return false;
        }
    }
    return true;
}

// Only the id is set, so the call has to find out for itself whether the asset exists; one of the
// refusals rests on that.
Qorm::AssetData TestImageSequence::sequenceAsset() const
{
    Qorm::AssetData asset;
    asset.setAssetID(gSequenceAsset);
    return asset;
}

Qorm::VideoEssenceData TestImageSequence::essence(int id, int primaryFile) const
{
    Qorm::VideoEssenceData essence;
    essence.setEssenceID(id);
    essence.setClipID(gClip);
    // The primary file is the one that keeps its own asset when the others hand theirs over.
    essence.setFileID(primaryFile);
    return essence;
}

// Checks four things for each file, as a sequence takes them away one by one: the image row, the
// asset, the link to it and the file's own reference. A failed comparison leaves only this helper,
// but the calling test still counts as failed.
void TestImageSequence::verifyUntouched(const QList<int> &files)
{
    DirectConnection direct;
    for (const int file : files) {
        const int asset = gFirstAsset + file;
        QCOMPARE(direct.count(gImages + QStringLiteral(" WHERE file_id = ?"), {file}), 1);
        QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_id = ?"), {asset}), 1);
        QCOMPARE(direct.count(gLinks + QStringLiteral(" WHERE file_id = ? AND asset_id = ?"), {file, asset}), 1);
        QCOMPARE(direct.value(QStringLiteral("SELECT asset_id FROM velmorant.files WHERE file_id = ?"), {file}).toInt(),
            asset);
    }
}

// 25 files with the primary one first: three statements of 10, 10 and 5 frames at positions 0 to
// 24; every image row goes; the primary file keeps its asset, the others give theirs up.
void TestImageSequence::newSequenceInBatches()
{
    const QList<int> files = range(1, 25);
    StatementLog log;
    QVERIFY(SQL::ImageSequence::createImageSequence(
        sequenceAsset(), essence(gSequenceEssence, 1), fileRecords(files), false));

    QList<int> groups;
    // Each frame takes one group of four placeholders, so counting the groups gives the number of
    // frames in a statement. The text has to match the generated SQL to the space, so a change in
    // its layout needs a change here.
    for (const QString &statement : log.statements()) {
        if (statement.contains(QLatin1String("INSERT INTO velmorant.link_video_essence_frames")))
            groups << statement.count(QStringLiteral("( ?, ?, ?, ? )"));
    }
    QCOMPARE(groups, (QList<int> {10, 10, 5}));

    DirectConnection direct;
    QCOMPARE(storedFrames(direct, gSequenceEssence), expectedFrames(files, 0));
    QCOMPARE(direct.count(gFrames + QStringLiteral(" WHERE clip_id = ?"), {gClip}), 25);
    QCOMPARE(direct.count(gImages + QStringLiteral(" WHERE file_id <= 25")), 0);
    // 30 image rows less the 25 of the sequence. Files 26 to 30 were not in the list and must keep
    // theirs.
    QCOMPARE(direct.count(gImages), 5);
    QCOMPARE(direct.value(QStringLiteral("SELECT asset_id FROM velmorant.files WHERE file_id = 1")).toInt(),
        gFirstAsset + 1);
    QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_id = ?"), {gFirstAsset + 1}), 1);
    // Starts at 2 because file 1 is the primary one. File 2, for example, moves from asset 102 to
    // 900, then asset 102 is gone and so is its link row; no link to 900 takes its place.
    for (int file = 2; file <= 25; ++file) {
        QCOMPARE(direct.value(QStringLiteral("SELECT asset_id FROM velmorant.files WHERE file_id = ?"), {file}).toInt(),
            gSequenceAsset);
        QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_id = ?"), {gFirstAsset + file}), 0);
        QCOMPARE(direct.count(gLinks + QStringLiteral(" WHERE file_id = ?"), {file}), 0);
    }
    // The program's own count and list must agree with what was read directly. An append depends
    // on the count to know its first position.
    QCOMPARE(SQL::ImageSequence::countImageFilesForVideoEssence(gSequenceEssence), 25);
    QCOMPARE(SQL::ImageSequence::imageFilesForVideoEssence(gSequenceEssence).size(), 25);
}

void TestImageSequence::append()
{
    QVERIFY(SQL::ImageSequence::createImageSequence(
        sequenceAsset(), essence(gSequenceEssence, 1), fileRecords(range(1, 25)), false));
    // The first call fills positions 0 to 24, so the three new files have to land at 25, 26 and
    // 27. Starting again at 0 or leaving a gap would break the comparison.
    QVERIFY(SQL::ImageSequence::createImageSequence(
        sequenceAsset(), essence(gSequenceEssence, 1), fileRecords(range(26, 28)), true));
    DirectConnection direct;
    QCOMPARE(storedFrames(direct, gSequenceEssence), expectedFrames(range(1, 28), 0));
}

void TestImageSequence::refusedBeforeWriting_data()
{
    QTest::addColumn<int>("essenceId");
    QTest::addColumn<int>("assetId");
    QTest::addColumn<QList<int>>("files");
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("anyStatement");
    QTest::addColumn<QString>("warning");

    // The only row with append off: with append on, existing frames are no reason to refuse. That
    // is why the other rows use append, so that each is refused for its own reason.
    QTest::newRow("essence has frames") << gSequenceEssence << gSequenceAsset << range(1, 3) << false << true
                                        << "already has images";
    QTest::newRow("not an image sequence")
        << gPlainEssence << gSequenceAsset << range(1, 3) << true << true << "non-image sequence essence";
    QTest::newRow("essence id 0") << 0 << gSequenceAsset << range(1, 3) << true << false << "invalid essence id";
    QTest::newRow("asset id 0") << gSequenceEssence << 0 << range(1, 3) << true << false << "primary asset";
    QTest::newRow("asset without row") << gSequenceEssence << 901 << range(1, 3) << true << true << "no asset";
    // The 0 stands between two valid ids and no statement is expected, so the whole list has to be
    // checked before the first query.
    QTest::newRow("file id 0") << gSequenceEssence << gSequenceAsset << QList<int> {1, 0, 2} << true << false
                               << "without file id";
    // Files 1 and 2 exist and 31 does not. The missing row must be found before the first two are
    // handed over.
    QTest::newRow("file without row") << gSequenceEssence << gSequenceAsset << QList<int> {1, 2, 31} << true << true
                                      << "without file row";
}

// Frame 29 is there beforehand (at position 0), so that "has frames" has something to find.
void TestImageSequence::refusedBeforeWriting()
{
    QFETCH(int, essenceId);
    QFETCH(int, assetId);
    QFETCH(QList<int>, files);
    QFETCH(bool, append);
    QFETCH(bool, anyStatement);
    QFETCH(QString, warning);

    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_video_essence_frames (video_essence_id, clip_id, "
                                       "file_id, position) VALUES (?, ?, 29, 0)"),
        {gSequenceEssence, gClip}));
    Qorm::AssetData asset;
    asset.setAssetID(assetId);
    bool created = false;
    {
        StatementLog log;
        MessageCapture messages(MessageCapture::PassOn);
        created = SQL::ImageSequence::createImageSequence(asset, essence(essenceId, 1), fileRecords(files), append);
        QCOMPARE(!log.statements().isEmpty(), anyStatement);
        QVERIFY2(messages.warnings().join(QLatin1Char('\n')).contains(warning),
            qPrintable(messages.warnings().join(QLatin1Char('\n'))));
        // Reading is allowed before a refusal, writing is not: a logged statement without SELECT
        // fails the test, even if its effect were undone later.
        for (const QString &statement : log.statements())
            QVERIFY2(statement.contains(QLatin1String("SELECT")), qPrintable(statement));
    }
    QVERIFY(!created);
    // The one frame left is that of file 29, inserted by the test itself.
    QCOMPARE(direct.count(gFrames), 1);
    verifyUntouched(range(1, 3));
}

// A frame table that cannot be read gives no count: an append would not know where to start.
void TestImageSequence::unreadableCountRefused()
{
    DirectConnection direct;
    // Renaming the table makes every query on it fail while its definition and rows are kept,
    // unlike dropping it.
    QVERIFY(direct.exec(QStringLiteral(
        "RENAME TABLE velmorant.link_video_essence_frames TO velmorant.link_video_essence_frames_away")));
    bool created = true;
    {
        MessageCapture messages;
        created = SQL::ImageSequence::createImageSequence(
            sequenceAsset(), essence(gSequenceEssence, 1), fileRecords(range(1, 3)), true);
    }
    // The table gets its name back before the result is checked. A QVERIFY that failed earlier
    // would return from the test and leave all later ones without the frame table.
    QVERIFY(direct.exec(QStringLiteral(
        "RENAME TABLE velmorant.link_video_essence_frames_away TO velmorant.link_video_essence_frames")));
    QVERIFY(!created);
    QCOMPARE(direct.count(gFrames), 0);
    verifyUntouched(range(1, 3));
}

// Each row lets a different table refuse one marked row of 25 files. As the tenth file ends the
// first batch, work has already been done by then and must be undone, not merely stopped.
void TestImageSequence::failedStepLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<FailureInjector::Event>("event");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("marked");

    // Marked values of the second batch (files 11 to 20) fail it after the first went through.
    QTest::newRow("frames of the second batch") << gFrames << FailureInjector::Event::Insert << "file_id" << 15;
    QTest::newRow("image row of the second batch") << gImages << FailureInjector::Event::Delete << "file_id" << 15;
    QTest::newRow("own asset of the second batch")
        << gAssets << FailureInjector::Event::Delete << "asset_id" << gFirstAsset + 15;
    QTest::newRow("asset link of the second batch") << gLinks << FailureInjector::Event::Delete << "file_id" << 15;
    // File 23 lies in the third batch, files 21 to 25, so two complete batches precede the
    // failure.
    QTest::newRow("file of the third batch") << gFiles << FailureInjector::Event::Update << "file_id" << 23;
}

void TestImageSequence::failedStepLeavesNothing()
{
    QFETCH(QString, table);
    QFETCH(FailureInjector::Event, event);
    QFETCH(QString, column);
    QFETCH(int, marked);

    DirectConnection direct;
    // Column and value narrow the failure to a single row. Without them the first write of that
    // kind would fail, and nothing would be there to undo.
    FailureInjector refused(direct, table, event, column, marked);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    bool created = true;
    {
        MessageCapture messages;
        created = SQL::ImageSequence::createImageSequence(
            sequenceAsset(), essence(gSequenceEssence, 1), fileRecords(range(1, 25)), false);
    }
    QVERIFY(!created);
    QCOMPARE(direct.count(gFrames), 0);
    // All 25 files are checked, also 1 to 10, whose batch went through before the failure.
    verifyUntouched(range(1, 25));
}

// No video essence row reads as "not known not to be a sequence".
void TestImageSequence::essenceWithoutRow()
{
    // Essence 77 has no row, so its flag cannot be read. Only an essence known to be no sequence
    // is refused; an unknown one gets its frames.
    QVERIFY(SQL::ImageSequence::createImageSequence(sequenceAsset(), essence(77, 1), fileRecords(range(1, 3)), false));
    DirectConnection direct;
    QCOMPARE(storedFrames(direct, 77), expectedFrames(range(1, 3), 0));
}

void TestImageSequence::emptyList()
{
    StatementLog log;
    // An empty list is a success without effect. Reads may still happen, so the loop looks for
    // inserts and deletes and does not ask for an empty log.
    QVERIFY(SQL::ImageSequence::createImageSequence(sequenceAsset(), essence(gSequenceEssence, 1), {}, false));
    for (const QString &statement : log.statements())
        QVERIFY2(!statement.contains(QLatin1String("INSERT")) && !statement.contains(QLatin1String("DELETE")),
            qPrintable(statement));
    DirectConnection direct;
    QCOMPARE(direct.count(gFrames), 0);
}

// The second occurrence finds the file already on the sequence's asset: nothing left to hand over.
void TestImageSequence::fileListedTwice()
{
    QVERIFY(SQL::ImageSequence::createImageSequence(
        sequenceAsset(), essence(gSequenceEssence, 1), fileRecords({1, 2, 3, 2}), false));
    DirectConnection direct;
    // File 2 appears at position 1 and again at position 3. A repeated file is a valid frame and
    // must not be dropped, as that would shift the positions after it.
    QCOMPARE(storedFrames(direct, gSequenceEssence), expectedFrames({1, 2, 3, 2}, 0));
    QCOMPARE(
        direct.value(QStringLiteral("SELECT asset_id FROM velmorant.files WHERE file_id = 2")).toInt(), gSequenceAsset);
}

void TestImageSequence::helpersOfEmptyLists()
{
    StatementLog log;
    MessageCapture messages(MessageCapture::PassOn);
    // The position is handed over as a variable that the call can move on. With no rows to insert
    // it has to come back as the same 7, or the next frames would leave a gap.
    int position = 7;
    QVERIFY(SQL::ImageSequence::insertRows(gSequenceEssence, gClip, {}, position));
    QCOMPARE(position, 7);
    QVERIFY(SQL::ImageSequence::deleteImageEntries({}));
    // The asset id 0 would be a reason to refuse in createImageSequence, but with nothing to
    // delete the helper succeeds without a warning.
    QVERIFY(SQL::ImageSequence::deleteImageAssets({}, 0));
    QVERIFY(messages.warnings().isEmpty());
    QVERIFY(log.statements().isEmpty());
}

QTEST_GUILESS_MAIN(TestImageSequence)
#include "tst_image_sequence.moc"
