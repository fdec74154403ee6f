// Audio essence rows: insert and load with their NULL forms and compression names, every track of
// a clip in track and channel order, updates and deletes, and the ids and failures that must
// write nothing.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/essences/AudioEssence.h"

#include <QtTest>

#include <algorithm>
#include <random>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::AudioEssenceData;

// Runs the audio essence functions against a real MariaDB server and checks each outcome twice:
// through the returned record and through a second, direct connection that bypasses the code under
// test. Qt Test calls the private slots in declaration order, with init() before each data row, so
// a test starts with an empty essence table and an open connection. Tests mostly put rows in with
// addRow(), load them through forClip(), change the record and then look at the table.
// FailureInjector, StatementLog and MessageCapture act for as long as they are in scope, so where
// they are declared decides what they cover.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

const QString gTable = QStringLiteral("velmorant.audio_essence");
// Warnings are picked out by this logging category, so it has to match the one the essence code
// logs under, or the expected warnings would not be found.
const QString gCategory = QStringLiteral("zuredi.database.essences");

// One stored row: file, clip, track (NULL as invalid), channel.
bool addRow(DirectConnection &direct, int clip, int file, const QVariant &track, int channel, int bitDepth = 24)
{
    // The bind list starts with file and then clip, the reverse of the parameters, because it
    // follows the column list. Swapping either one alone would store the ids crosswise. The rate
    // and sample count are fixed, and the null Int variant stores compression_id as NULL.
    return direct.exec(QStringLiteral("INSERT INTO velmorant.audio_essence (file_id, clip_id, track, channel, "
                                      "bit_depth, rate, sample_count, compression_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {file, clip, track, channel, bitDepth, 48000, 1000, QVariant(QVariant::Int)});
}

// Builds a record that has not been inserted, so its essence id is still -1. The setters leave it
// marked as changed, which is why a test that wants a single mark calls clearDirty() first.
AudioEssenceData essence(int clip, int file, int track, int channel, const QString &compression)
{
    AudioEssenceData audio(track, channel, 24, 48000, compression);
    audio.setClipID(clip);
    audio.setFileID(file);
    // Five billion is above 4294967295, the largest unsigned 32-bit value, so a sample count
    // narrowed to 32 bits on its way in or out would not compare equal after loading.
    audio.setSampleCount(Maybe<long long>(5000000000LL));
    return audio;
}

using TrackChannel = QPair<int, int>;

// Reduces records to their (track, channel) pairs, so one comparison checks the number of rows,
// their identity and their sequence together.
QList<TrackChannel> order(const QList<AudioEssenceData> &essences)
{
    QList<TrackChannel> result;
    for (const AudioEssenceData &audio : essences)
        result << TrackChannel(audio.track(), audio.channel());
    return result;
}

// The column's type as information_schema gives it: its data type, " unsigned" when it is.
QString columnType(DirectConnection &direct, const QString &table, const QString &column)
{
    // DATA_TYPE carries no length or display width, so a varchar of whatever length gives just
    // "varchar". The sign has to be taken from COLUMN_TYPE, since DATA_TYPE leaves it out: an
    // unsigned int column gives "int unsigned".
    return direct
        .value(QStringLiteral("SELECT CONCAT(DATA_TYPE, IF(COLUMN_TYPE LIKE '%unsigned%', ' unsigned', '')) FROM "
                              "information_schema.columns WHERE TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = ? AND "
                              "COLUMN_NAME = ?"),
            {table, column})
        .toString();
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without the
// suffix, which then runs once per row. The pairs are matched by name, so both have to be renamed
// together.
class TestAudioEssence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void createAndLoad_data();
    void createAndLoad();
    void compressionNameStoredOnce();
    void compressionThatCannotBeStored();
    void nullCompressionReadsEmpty();
    void createWithoutConnection();
    void failedInsertKeepsRecord();
    void forClipReadsEveryTrack_data();
    void forClipReadsEveryTrack();
    void forClipOrder();
    void fileIDsForClip_data();
    void fileIDsForClip();
    void update_data();
    void update();
    void updateFailures_data();
    void updateFailures();
    void deleteRow();
    void idsOfZeroOrLessRunNoStatement_data();
    void idsOfZeroOrLessRunNoStatement();
    void unknownIdGivesEmptyRecord();

private:
    // Built together with the test object, before the first slot runs. initTestCase() checks it
    // before anything touches the server.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// A failed check here stops the whole run: Qt Test executes no test function after a failing
// initTestCase(), so an unavailable server is reported once with its reason.
void TestAudioEssence::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // The compression map caches names for the whole run: the name table is emptied only here,
    // and each test uses names of its own.
    DirectConnection direct;
    QVERIFY2(direct.empty({QStringLiteral("velmorant.audio_compression_types")}), qPrintable(direct.lastError()));
}

// The connection is opened here and not once for the run because createWithoutConnection() removes
// it. The next test gets a new one from this slot, whatever the order of the tests.
void TestAudioEssence::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty({gTable}), qPrintable(direct.lastError()));
}

void TestAudioEssence::cleanupTestCase()
{
    // Qt Test calls this slot even when initTestCase() failed, and then init() has not opened a
    // connection, so there may be no instance to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

// Pins the signedness as well as the type: bit depth and rate are unsigned, while sample_count is
// a signed bigint, wide enough for the five billion samples that essence() sets.
void TestAudioEssence::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::newRow("audio_essence.audio_essence_id") << "audio_essence"
                                                    << "audio_essence_id"
                                                    << "int";
    QTest::newRow("audio_essence.file_id") << "audio_essence"
                                           << "file_id"
                                           << "int";
    QTest::newRow("audio_essence.clip_id") << "audio_essence"
                                           << "clip_id"
                                           << "int";
    QTest::newRow("audio_essence.track") << "audio_essence"
                                         << "track"
                                         << "int";
    QTest::newRow("audio_essence.channel") << "audio_essence"
                                           << "channel"
                                           << "int";
    QTest::newRow("audio_essence.bit_depth") << "audio_essence"
                                             << "bit_depth"
                                             << "int unsigned";
    QTest::newRow("audio_essence.rate") << "audio_essence"
                                        << "rate"
                                        << "int unsigned";
    QTest::newRow("audio_essence.sample_count") << "audio_essence"
                                                << "sample_count"
                                                << "bigint";
    QTest::newRow("audio_essence.compression_id") << "audio_essence"
                                                  << "compression_id"
                                                  << "int";
    QTest::newRow("audio_compression_types.audio_compression_id") << "audio_compression_types"
                                                                  << "audio_compression_id"
                                                                  << "int";
    QTest::newRow("audio_compression_types.name") << "audio_compression_types"
                                                  << "name"
                                                  << "varchar";
}

void TestAudioEssence::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    DirectConnection direct;
    QCOMPARE(columnType(direct, table, column), type);
}

void TestAudioEssence::createAndLoad_data()
{
    QTest::addColumn<bool>("complete");
    // The text lists column=flag pairs in the order the test queries them, where 1 means NULL. For
    // example "track=1" says that the track was stored as NULL, not that it is track 1.
    QTest::addColumn<QString>("nulls"); // the columns stored as NULL

    // A new record: no track, no sample count, no compression.
    QTest::newRow("new record") << false << "audio_essence_id=0 track=1 sample_count=1 compression_id=1";
    QTest::newRow("every value") << true << "audio_essence_id=0 track=0 sample_count=0 compression_id=0";
}

// Inserts a record, asks the table directly which columns are NULL, then loads the row and
// compares field by field. The direct look matters because a placeholder value written instead of
// NULL could still load as the same record.
void TestAudioEssence::createAndLoad()
{
    QFETCH(bool, complete);
    QFETCH(QString, nulls);

    AudioEssenceData audio;
    if (complete)
        audio = essence(7, 70, 3, 1, QStringLiteral("pcm-load"));
    QCOMPARE(audio.essenceID(), -1);
    // Copied before the insert, to show that creating a record sets the new id but leaves the
    // change marks exactly as they were. Only the record loaded later has to be free of marks.
    const QSet<int> marks = audio.dirty();
    QVERIFY(SQL::AudioEssence::createAudioEssence(audio));
    QVERIFY(audio.essenceID() > 0);
    QCOMPARE(audio.dirty(), marks);

    DirectConnection direct;
    QStringList stored;
    // The column name is inserted into the text with arg() because a bound value cannot stand for
    // a column name. The names come from this fixed list; the id is still bound. IS NULL yields 0
    // or 1, which builds strings such as "track=0".
    for (const QString &column : {QStringLiteral("audio_essence_id"), QStringLiteral("track"),
             QStringLiteral("sample_count"), QStringLiteral("compression_id")})
        stored << QStringLiteral("%1=%2").arg(column).arg(
            direct
                .value(QStringLiteral("SELECT %1 IS NULL FROM velmorant.audio_essence WHERE audio_essence_id = ?")
                           .arg(column),
                    {audio.essenceID()})
                .toInt());
    QCOMPARE(stored.join(QLatin1Char(' ')), nulls);

    const AudioEssenceData loaded = SQL::AudioEssence::getAudioEssence(audio.essenceID());
    QCOMPARE(loaded.essenceID(), audio.essenceID());
    QCOMPARE(loaded.fileID(), audio.fileID());
    QCOMPARE(loaded.clipID(), audio.clipID());
    QCOMPARE(loaded.track(), audio.track());
    QCOMPARE(loaded.channel(), audio.channel());
    QCOMPARE(loaded.bitDepth(), audio.bitDepth());
    QCOMPARE(loaded.sampleRate(), audio.sampleRate());
    // Presence is compared on its own because valueOr(-1) gives -1 both for an absent count and
    // for a count of -1.
    QCOMPARE(loaded.sampleCount().isPresent(), audio.sampleCount().isPresent());
    QCOMPARE(loaded.sampleCount().valueOr(-1), audio.sampleCount().valueOr(-1));
    QCOMPARE(loaded.compression(), audio.compression());
    QVERIFY(!loaded.isDirty());
}

// Two channels of one track use the same compression name. The second insert has to reuse the id
// of the name stored by the first, not add another row to the name table.
void TestAudioEssence::compressionNameStoredOnce()
{
    AudioEssenceData first = essence(8, 80, 1, 0, QStringLiteral("aac-shared"));
    AudioEssenceData second = essence(8, 80, 1, 1, QStringLiteral("aac-shared"));
    QVERIFY(SQL::AudioEssence::createAudioEssence(first));
    QVERIFY(SQL::AudioEssence::createAudioEssence(second));
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.audio_compression_types WHERE name = ?"), {"aac-shared"}), 1);
    // COUNT(DISTINCT) skips NULL, so a result of 1 would also appear if one essence had lost its
    // compression. Loading the second essence below rules that out for the row that reuses the
    // name.
    QCOMPARE(
        direct.value(QStringLiteral("SELECT COUNT(DISTINCT compression_id) FROM velmorant.audio_essence")).toInt(), 1);
    QCOMPARE(SQL::AudioEssence::getAudioEssence(second.essenceID()).compression(), QStringLiteral("aac-shared"));
}

// The name table refuses the new name: the essence is not stored without its compression.
void TestAudioEssence::compressionThatCannotBeStored()
{
    DirectConnection direct;
    // Stays in force until the function returns, so it covers the insert and the later update.
    // Names go through the name table, so refusing them there has to stop the essence statement
    // too.
    FailureInjector refused(direct, QStringLiteral("velmorant.audio_compression_types"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    AudioEssenceData audio = essence(9, 90, 1, 0, QStringLiteral("never-stored"));
    // The failure has to leave no trace: the id stays -1 and the essence table stays empty. The
    // second half relies on that, since its last query has no WHERE and expects a single row.
    QVERIFY(!SQL::AudioEssence::createAudioEssence(audio));
    QCOMPARE(audio.essenceID(), -1);
    QCOMPARE(direct.count(gTable), 0);

    // An update that would change the compression to such a name fails too, marks kept.
    AudioEssenceData stored = essence(9, 90, 1, 0, QString());
    // An empty compression needs no row in the name table, so this insert succeeds although new
    // names are being refused.
    QVERIFY(SQL::AudioEssence::createAudioEssence(stored));
    // Creating keeps the marks, so they are cleared by hand. The compression is then the only
    // marked field, and the failed update can be put down to it alone.
    stored.clearDirty();
    stored.setCompression(QStringLiteral("never-stored-either"));
    QCOMPARE(SQL::AudioEssence::updateAudioEssence(stored), Database::Util::UpdateFailed);
    QVERIFY(stored.isDirty(Qorm::AudioEssenceCompression));
    QVERIFY(direct.value(QStringLiteral("SELECT compression_id FROM velmorant.audio_essence")).isNull());
}

// The row has a NULL compression_id, so no name belongs to it. It must still be listed, with an
// empty compression, and not drop out of the result for want of a matching name.
void TestAudioEssence::nullCompressionReadsEmpty()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 10, 100, 1, 0));
    const QList<AudioEssenceData> essences = SQL::AudioEssence::forClip(10);
    QCOMPARE(essences.size(), 1);
    QCOMPARE(essences.first().compression(), QString());
}

void TestAudioEssence::createWithoutConnection()
{
    Connection::remove();
    // After remove(), instance() still returns an object that can be asked, but one that is not
    // connected.
    QVERIFY(!Connection::instance()->connected());
    // Declared after the removal so that messages from closing the connection are not counted. The
    // create call itself has to fail without logging anything.
    MessageCapture capture;
    AudioEssenceData audio = essence(11, 110, 1, 0, QString());
    QVERIFY(!SQL::AudioEssence::createAudioEssence(audio));
    QCOMPARE(audio.essenceID(), -1);
    QVERIFY(capture.all().isEmpty());
}

// The essence insert itself is refused here, not the compression name. The id stays -1, so the
// record still counts as not stored.
void TestAudioEssence::failedInsertKeepsRecord()
{
    DirectConnection direct;
    FailureInjector refused(direct, gTable);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    AudioEssenceData audio = essence(12, 120, 1, 0, QString());
    QVERIFY(!SQL::AudioEssence::createAudioEssence(audio));
    QCOMPARE(audio.essenceID(), -1);
}

// Every row of the clip comes back, sorted, whatever their number; only an unusually high number
// is told. What follows a load works on all of them: here every track is deleted.
void TestAudioEssence::forClipReadsEveryTrack_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("warned");
    // The counts 24 and 25 must load quietly and 40 must warn. The odd count also gives a last
    // track with only one channel: index 24 becomes track 13, channel 0.
    QTest::newRow("24") << 24 << false;
    QTest::newRow("25") << 25 << false;
    QTest::newRow("40") << 40 << true;
}

void TestAudioEssence::forClipReadsEveryTrack()
{
    QFETCH(int, rows);
    QFETCH(bool, warned);

    DirectConnection direct;
    QList<TrackChannel> stored;
    // Each pair of indexes makes one track with channels 0 and 1: 0 gives (1, 0), 1 gives (1, 1),
    // 2 gives (2, 0), and 39 gives (20, 1). The list is therefore already in the expected order.
    for (int i = 0; i < rows; ++i)
        stored << TrackChannel(i / 2 + 1, i % 2);
    QList<TrackChannel> shuffled = stored;
    // Rows are inserted in mixed order, so returning them by insertion or by id would not match.
    // The generator is seeded with the row count, so a failing order comes back on the next run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(rows));
    for (const TrackChannel &row : qAsConst(shuffled))
        QVERIFY(addRow(direct, 20, 200, row.first, row.second));
    // A row of another clip, which must neither appear in the loaded list nor be removed by the
    // deletes below.
    QVERIFY(addRow(direct, 21, 210, 1, 0));

    QList<AudioEssenceData> essences;
    {
        // The inner block ends the capture before the deletes start, so the count covers only what
        // forClip() logs.
        MessageCapture capture;
        essences = SQL::AudioEssence::forClip(20);
        const QStringList warnings = capture.warnings(gCategory);
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        // The text holds the clip id first and the row count second, so the row with 40 tracks
        // expects "for 20 tracks 40".
        if (warned)
            QCOMPARE(warnings.first(),
                QStringLiteral("SQL::AudioEssence::forClip - unexpectedly high number of audio tracks for 20 tracks %1")
                    .arg(rows));
    }
    QCOMPARE(order(essences), stored);
    for (const AudioEssenceData &audio : qAsConst(essences))
        QVERIFY(SQL::AudioEssence::deleteAudioEssence(audio));
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE clip_id = 20")), 0);
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE clip_id = 21")), 1);
}

void TestAudioEssence::forClipOrder()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 30, 300, 2, 0));
    QVERIFY(addRow(direct, 30, 300, 1, 1));
    QVERIFY(addRow(direct, 30, 300, 1, 0));
    // No track sorts first.
    QVERIFY(addRow(direct, 30, 300, QVariant(QVariant::Int), 3));
    // A NULL track is read back as -1. Sorting goes by track first and by channel within it, so
    // (1, 0) precedes (1, 1) although it was inserted later.
    QCOMPARE(order(SQL::AudioEssence::forClip(30)), (QList<TrackChannel> {{-1, 3}, {1, 0}, {1, 1}, {2, 0}}));
}

void TestAudioEssence::fileIDsForClip_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<QList<int>>("files");
    QTest::newRow("two essences, one file") << 40 << QList<int> {400};
    QTest::newRow("two files") << 41 << QList<int> {410, 411};
    QTest::newRow("no essence") << 42 << QList<int> {};
}

// The same four rows are stored for every data row and only the clip asked for changes. Clip 40
// has two essences in file 400, which must give one id, and clip 42 has none, which must give an
// empty set.
void TestAudioEssence::fileIDsForClip()
{
    QFETCH(int, clip);
    QFETCH(QList<int>, files);
    DirectConnection direct;
    QVERIFY(addRow(direct, 40, 400, 1, 0));
    QVERIFY(addRow(direct, 40, 400, 1, 1));
    QVERIFY(addRow(direct, 41, 410, 1, 0));
    QVERIFY(addRow(direct, 41, 411, 2, 0));
    QCOMPARE(SQL::AudioEssence::fileIDsForClip(clip), QSet<int>(files.cbegin(), files.cend()));
}

void TestAudioEssence::update_data()
{
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<int>("track");
    // A test data column of this enum type works only because the enum is declared as a metatype
    // at the top.
    QTest::addColumn<Database::Util::UpdateResult>("result");
    QTest::addColumn<int>("statements");

    // These are the values addRow() has stored, so setting them again must mark nothing: the
    // result is Unchanged and no statement is sent. Two changed columns, as in the last row, still
    // go out in one statement.
    QTest::newRow("nothing marked") << 24 << 1 << Database::Util::Unchanged << 0;
    QTest::newRow("bit depth") << 16 << 1 << Database::Util::Updated << 1;
    QTest::newRow("bit depth and track") << 32 << 5 << Database::Util::Updated << 1;
}

void TestAudioEssence::update()
{
    QFETCH(int, bitDepth);
    QFETCH(int, track);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(int, statements);

    DirectConnection direct;
    QVERIFY(addRow(direct, 50, 500, 1, 0));
    QVERIFY(addRow(direct, 50, 500, 1, 1));
    // Both rows are on track 1, so the first one returned is channel 0. The check at the end
    // relies on this when it looks for an untouched channel 1.
    AudioEssenceData audio = SQL::AudioEssence::forClip(50).first();
    audio.setBitDepth(uint(bitDepth));
    audio.setTrack(uint(track));
    {
        // The block limits the log to the update. The SELECT that reloads the record afterwards
        // would otherwise add to the count.
        StatementLog log;
        QCOMPARE(SQL::AudioEssence::updateAudioEssence(audio), result);
        QCOMPARE(log.statements().size(), statements);
    }
    QVERIFY(!audio.isDirty());
    const AudioEssenceData loaded = SQL::AudioEssence::getAudioEssence(audio.essenceID());
    QCOMPARE(loaded.bitDepth(), bitDepth);
    QCOMPARE(loaded.track(), track);
    // The other channel is left alone.
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE channel = 1 AND bit_depth = 24 AND track = 1")), 1);
}

void TestAudioEssence::updateFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("row gone") << "gone";
    QTest::newRow("statement refused") << "refused";
    QTest::newRow("essence id 0") << "zero";
}

// Nothing is written and the marks stay for the next attempt.
void TestAudioEssence::updateFailures()
{
    QFETCH(QString, how);

    DirectConnection direct;
    QVERIFY(addRow(direct, 60, 600, 1, 0));
    // Loaded while the row is still there and updates are still allowed, so the record is valid
    // and the bit depth set next is its only change.
    AudioEssenceData audio = SQL::AudioEssence::forClip(60).first();
    audio.setBitDepth(8);
    // Held outside the if so that the refusal lasts through the update below. An injector local to
    // the branch would be gone before the call it has to affect.
    std::unique_ptr<FailureInjector> refused;
    if (how == QLatin1String("gone"))
        QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.audio_essence")));
    if (how == QLatin1String("refused")) {
        refused = std::make_unique<FailureInjector>(direct, gTable, FailureInjector::Event::Update);
        QVERIFY2(refused->isValid(), qPrintable(refused->error()));
    }
    // The row exists, but the record no longer points to it. This must be reported as a failure
    // and not as Unchanged, since there is a change waiting to be written.
    if (how == QLatin1String("zero"))
        audio.setEssenceID(0);
    QCOMPARE(SQL::AudioEssence::updateAudioEssence(audio), Database::Util::UpdateFailed);
    QVERIFY(audio.isDirty(Qorm::AudioEssenceBitDepth));
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE bit_depth = 8")), 0);
}

void TestAudioEssence::deleteRow()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 70, 700, 1, 0));
    QVERIFY(addRow(direct, 70, 700, 1, 1));
    const QList<AudioEssenceData> essences = SQL::AudioEssence::forClip(70);
    // Deletes by id first and then by record, which covers both overloads. The count of 1 after
    // each call shows that the other channel survives.
    QVERIFY(SQL::AudioEssence::deleteAudioEssence(essences.first().essenceID()));
    QCOMPARE(direct.count(gTable), 1);
    // A row that is gone already is no failure.
    QVERIFY(SQL::AudioEssence::deleteAudioEssence(essences.first()));
    QCOMPARE(direct.count(gTable), 1);
}

void TestAudioEssence::idsOfZeroOrLessRunNoStatement_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("-7") << -7;
}

void TestAudioEssence::idsOfZeroOrLessRunNoStatement()
{
    QFETCH(int, id);
    DirectConnection direct;
    // One real row is kept in the table, so the final count can show that none of the calls
    // removed it.
    QVERIFY(addRow(direct, 80, 800, 1, 0));
    AudioEssenceData audio = essence(80, 800, 1, 0, QString());
    audio.setEssenceID(id);
    // The marked changes make the update refusal meaningful: without marks, having nothing to
    // write could be the reason that no statement runs.
    audio.setBitDepth(8);
    audio.setClipID(81);

    // Started after the setup insert. From here on the list has to stay empty, so the ids must be
    // turned down before a query is sent.
    StatementLog log;
    QCOMPARE(SQL::AudioEssence::getAudioEssence(id).essenceID(), -1);
    QVERIFY(SQL::AudioEssence::forClip(id).isEmpty());
    QVERIFY(SQL::AudioEssence::fileIDsForClip(id).isEmpty());
    QCOMPARE(SQL::AudioEssence::updateAudioEssence(audio), Database::Util::UpdateFailed);
    QVERIFY(audio.isDirty());
    // A delete with such an id returns false, unlike a delete of a valid id whose row is already
    // gone, which returns true.
    QVERIFY(!SQL::AudioEssence::deleteAudioEssence(id));
    QVERIFY(!SQL::AudioEssence::deleteAudioEssence(audio));
    QCOMPARE(log.statements(), QStringList());
    QCOMPARE(direct.count(gTable), 1);
}

void TestAudioEssence::unknownIdGivesEmptyRecord()
{
    MessageCapture capture;
    QCOMPARE(SQL::AudioEssence::getAudioEssence(987654).essenceID(), -1);
    // Comparing the whole list demands exactly one warning with exactly this text, including the
    // class name as it is logged. Rewording the message means changing this line too.
    QCOMPARE(capture.warnings(gCategory),
        QStringList {QStringLiteral("SQL::AudioEssenceInfo::getAudioEssence: incorrect number of values")});
}

// Creates a main() with a QCoreApplication, so no display is needed. The moc file has to be
// included after the class because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAudioEssence)
#include "tst_audio_essence.moc"
