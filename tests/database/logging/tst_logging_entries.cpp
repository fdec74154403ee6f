// Log entries written, read, filtered by source, moved and deleted in the logging table, and the
// clip an entry falls on.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/logging/CaptureLookups.h"
#include "database/logging/Logging.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;

namespace {

// Tables that init() empties before it writes its fixed ids. Rows are not removed after a test, so
// a table that a test starts to write has to be added here, or its old rows stay for the next
// test. The video essence is listed for that reason, although init() puts nothing into it.
const QStringList gTables = {QStringLiteral("velmorant.logging"),
    QStringLiteral("qorm_custom.link_custom_log_entry_data"), QStringLiteral("qorm_custom.custom_fields"),
    QStringLiteral("velmorant.chains"), QStringLiteral("velmorant.link_chains_groups"),
    QStringLiteral("velmorant.link_chunk_groups_files"), QStringLiteral("velmorant.clips"),
    QStringLiteral("velmorant.assets"), QStringLiteral("velmorant.video_essence")};

// At 25 frames a second the frame number runs from 0 to 24, so 10:00:59:24 is followed by
// 10:01:00:00. The clip layouts further down count on this.
const Media::FrameRate gRate(25, 1, false);

// Ties the timecodes of the tests to one rate, so that comparisons and the stored text do not
// differ by rate.
Media::Timecode tc(int h, int m, int s, int f)
{
    return Media::Timecode(h, m, s, f, gRate);
}

// The same form is bound into the time columns and used in comparisons, so a failed comparison
// shows a readable timecode with its rate.
QString text(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// Reads the one asset that init() creates at revision 4. A result of 5 therefore means the call
// under test raised it once, and 4 means it left it alone.
int revision()
{
    DirectConnection direct;
    return direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 1")).toInt();
}

// The entry ids of capture 3 in id order.
QList<int> idsOf(int capture)
{
    DirectConnection direct;
    // GROUP_CONCAT gives NULL when the capture has no entries. That becomes an empty string, and
    // skipping empty parts turns it into an empty list, not a list holding 0. The ORDER BY makes
    // the result comparable with a literal list: "1,2,3,4" becomes {1, 2, 3, 4}.
    const QString ids = direct
                            .value(QStringLiteral("SELECT GROUP_CONCAT(entry_id ORDER BY entry_id) FROM "
                                                  "velmorant.logging WHERE chain_id = ?"),
                                {capture})
                            .toString();
    QList<int> list;
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list << id.toInt();
    return list;
}

// Sorted here, so the tests fix which entries are returned but not the order in which they are
// returned.
QList<int> idsIn(const QList<Qorm::LogEntryData> &entries)
{
    QList<int> ids;
    for (const Qorm::LogEntryData &entry : entries)
        ids << entry.databaseEntryID();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Lets a source set be the type of a test data column, as sources_data() and sources() need. It
// has to stand outside the unnamed namespace and before the first use of the type.
Q_DECLARE_METATYPE(Qorm::LogEntrySources)

class TestLoggingEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls init() and cleanup() around each data row, not just around each test function.
    // A row may therefore move or delete entries without affecting the next one.
    void init();
    void cleanup();
    void cleanupTestCase();

    void createAndRead();
    // A slot ending in _data fills the table for the slot of the same name without the ending.
    // Renaming one of the two alone breaks the pair.
    void storedValues_data();
    void storedValues();
    void createRefused_data();
    void createRefused();
    void createCustomValueFails();
    void update_data();
    void update();
    void updateKeepsMarksOfFailedFields();
    void readByUuidAndNaming();
    void sources_data();
    void sources();
    void sourceNamesAreBound();
    void move_data();
    void move();
    void deleteOne();
    void lookupsByBadIds();
    void clipForEntry_data();
    void clipForEntry();
    void clipForEntryFromTheTables();
    void fieldTable();

private:
    // Built together with the test object, so it exists before the first slot runs. initTestCase()
    // checks that it is usable.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// When a check fails here, QtTest runs none of the test functions, so they may take the
// environment and the server for granted.
void TestLoggingEntries::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Captures 3 and 4 have rows; capture 3 has one clip (103) whose asset (1) stands at revision 4,
// capture 4 none. Entries 1 to 4 are on capture 3 from the sources user, qc, review_approve and
// user; entry 5 is on capture 4. All are named. Field_7 is the one custom field of log entries.
void TestLoggingEntries::init()
{
    // The server is chosen before the shared connection is opened. The tests use that connection
    // through SQL::Logging and check the outcome through a DirectConnection of their own.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY(
        direct.exec(QStringLiteral("INSERT INTO velmorant.chains ( chain_id, tape ) VALUES( 3, 'A001' ), ( 4, '' )")));
    // This and the next rows form the path from capture 3 through group 30 and clip 103 to asset
    // 1. Without it a changed entry would have no asset whose revision could go up.
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES( 3, 30 )")));
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) VALUES( 30, 103 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips ( clip_id, asset_id ) VALUES( 103, 1 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets ( asset_id, revision ) VALUES( 1, 4 )")));
    // Makes field_7 a known key. No row is made for field_99, which is how the tests get a custom
    // value that cannot be written.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                       "column_key, name, type, extends) VALUES (41, UUID(), 'field_7', 'Scene', "
                                       "'QString', 1)")));
    // Comment, user, colour and thumbnail are left out. Later tests rely on the comment being
    // NULL, for instance to show that a refused comment was not stored.
    const QString insert = QStringLiteral("INSERT INTO velmorant.logging ( entry_id, chain_id, log_entry_uuid, "
                                          "in_time, out_time, name, source, rating ) VALUES( ?, ?, ?, ?, ?, ?, ?, 3 )");
    const QStringList sources = {QStringLiteral("user"), QStringLiteral("qc"), QStringLiteral("review_approve"),
        QStringLiteral("user"), QStringLiteral("user")};
    // Ids start at 1 and the list of sources at 0, hence id - 1. Entry 2 runs from 10:00:02:00 to
    // 10:00:02:10, is named "Shot 2" and has the source qc. Only entry 5 goes to capture 4, where
    // it shows whether a call on capture 3 reaches too far.
    for (int id = 1; id <= 5; ++id) {
        QVERIFY2(direct.exec(insert,
                     {id, id == 5 ? 4 : 3, QUuid::createUuid().toString(QUuid::WithoutBraces), text(tc(10, 0, id, 0)),
                         text(tc(10, 0, id, 10)), QStringLiteral("Shot %1").arg(id), sources.at(id - 1)}),
            qPrintable(direct.lastError()));
    }
}

void TestLoggingEntries::cleanup()
{
    // Takes out the lookups that a test installed, even when that test failed.
    // clipForEntryFromTheTables() runs right after clipForEntry() and would otherwise be answered
    // by the lambdas and not by the tables.
    SQL::LoggingLookups::reset();
}

void TestLoggingEntries::cleanupTestCase()
{
    // There may be no instance, as when a run stops before init() reaches the connection.
    if (Connection::haveInstance())
        Connection::remove();
}

// Every field goes into its column and comes back, the date in UTC whatever the local zone.
void TestLoggingEntries::createAndRead()
{
    // In this POSIX notation a minus sign means ahead of UTC, so local time is UTC plus three
    // hours. The 07:08:09 used below is 10:08:09 local, and a date stored without conversion would
    // show up as the latter.
    PinnedTimeZone zone("ZUR-3");
    // The quotes, the semicolon and the dashes would end or cut a statement if the name were
    // pasted into its text. It has to come back unchanged.
    Qorm::LogEntryData entry(tc(10, 1, 0, 0), tc(10, 1, 2, 5), QStringLiteral("it's \"wide\"; --"),
        QStringLiteral("note"), QColor(QStringLiteral("#00ff00")));
    entry.setCaptureID(3);
    entry.setMarkTime(tc(10, 1, 1, 0));
    const QDateTime created(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    entry.setCreatedDate(created.toLocalTime());
    entry.setRating(4);
    entry.setUser(QStringLiteral("ada"));
    entry.setSource(Qorm::LogEntrySourceQC);
    entry.setSourceMetadata(QVariantMap {{QStringLiteral("take"), 2}});
    entry.setApproved(true);
    entry.setThumbnailID(QStringLiteral("thumb-1"));
    entry.setCustomData(QStringLiteral("field_7"), QStringLiteral("scene 4"));

    QVERIFY(SQL::Logging::createEntry(entry));
    // init() uses the ids 1 to 5, so a new row has to get a higher one. createEntry() puts the id
    // and the UUID into the record it was given and clears its marks, which the checks after this
    // one cover.
    QVERIFY(entry.databaseEntryID() > 5);
    QVERIFY(!entry.uuid().isNull());
    QVERIFY(!entry.isDirty());
    QCOMPARE(revision(), 5);

    DirectConnection direct;
    // The server turns the date into text, so no conversion between time zones on the client can
    // hide a shifted value.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(created_date, '%Y-%m-%d %H:%i:%s') FROM "
                                       "velmorant.logging WHERE entry_id = ?"),
                     {entry.databaseEntryID()})
                 .toString(),
        QStringLiteral("2024-05-06 07:08:09"));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT log_entry_uuid FROM velmorant.logging WHERE entry_id = ?"),
                     {entry.databaseEntryID()})
                 .toString(),
        entry.uuid().toString(QUuid::WithoutBraces));

    const Qorm::LogEntryData read = SQL::Logging::getEntry(entry.databaseEntryID(), true);
    QCOMPARE(read.databaseEntryID(), entry.databaseEntryID());
    QCOMPARE(read.captureID(), 3);
    QCOMPARE(read.uuid(), entry.uuid());
    QCOMPARE(text(read.inTime()), text(tc(10, 1, 0, 0)));
    QCOMPARE(text(read.markTime()), text(tc(10, 1, 1, 0)));
    QCOMPARE(text(read.outTime()), text(tc(10, 1, 2, 5)));
    QCOMPARE(read.createdDate(), created);
    // Two QDateTime values are equal when they are the same instant, whatever their zones. That
    // the date comes back as UTC therefore needs a check of its own.
    QCOMPARE(read.createdDate().timeSpec(), Qt::UTC);
    QCOMPARE(read.name(), entry.name());
    QCOMPARE(read.comment(), QStringLiteral("note"));
    QCOMPARE(read.color(), QColor(QStringLiteral("#00ff00")));
    QCOMPARE(read.rating(), 4);
    QCOMPARE(read.user(), QStringLiteral("ada"));
    QCOMPARE(read.source(), Qorm::LogEntrySourceQC);
    QCOMPARE(read.sourceMetadata().toMap().value(QStringLiteral("take")).toInt(), 2);
    QVERIFY(read.approved());
    QCOMPARE(read.thumbnailID(), QStringLiteral("thumb-1"));
    QVERIFY(read.event().isNull());
    QCOMPARE(read.customData(QStringLiteral("field_7")).toString(), QStringLiteral("scene 4"));
    QVERIFY(!read.isDirty());

    // The small lookups have to agree with the full read of the same entry.
    QCOMPARE(SQL::Logging::databaseIdFromUuid(entry.uuid()), entry.databaseEntryID());
    QCOMPARE(SQL::Logging::getCaptureForLogEntry(entry.databaseEntryID()), 3);
    QCOMPARE(text(SQL::Logging::getEntryInTime(entry.databaseEntryID())), text(tc(10, 1, 0, 0)));
}

// The first four columns are set on the entry, the last four are expected in the table. An invalid
// QVariant among the latter stands for SQL NULL.
void TestLoggingEntries::storedValues_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<QVariant>("metadata");
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("storedRating");
    QTest::addColumn<QVariant>("storedMetadata");
    QTest::addColumn<QVariant>("storedThumbnail");
    QTest::addColumn<QVariant>("storedColor");

    const QVariant null;
    QTest::newRow("rating 0 stored as 1, no metadata, pending thumbnail")
        << 0 << QVariant() << QStringLiteral("_pending_") << QColor() << 1 << null << null << null;
    // The colour is stored as one number with the alpha in the highest byte: opaque green is
    // 0xff00ff00, which is 4278255360. That is above 2147483647, the largest signed 32-bit value,
    // so both the comparison and the column have to be unsigned.
    QTest::newRow("rating 9 stored as 5, metadata as compact JSON")
        << 9 << QVariant(QVariantMap {{QStringLiteral("a"), 1}}) << QStringLiteral("t") << QColor(0, 255, 0) << 5
        << QVariant(QStringLiteral("{\"a\":1}")) << QVariant(QStringLiteral("t")) << QVariant(4278255360u);
}

void TestLoggingEntries::storedValues()
{
    QFETCH(int, rating);
    QFETCH(QVariant, metadata);
    QFETCH(QString, thumbnail);
    QFETCH(QColor, color);
    QFETCH(int, storedRating);
    QFETCH(QVariant, storedMetadata);
    QFETCH(QVariant, storedThumbnail);
    QFETCH(QVariant, storedColor);

    Qorm::LogEntryData entry;
    entry.setCaptureID(3);
    entry.setSportsRating(rating);
    entry.setSourceMetadata(metadata);
    entry.setThumbnailID(thumbnail);
    entry.setColor(color);
    QVERIFY(SQL::Logging::createEntry(entry));

    DirectConnection direct;
    // A column name cannot be bound as a parameter, so it is put into the text. It comes only from
    // the literals below, and the entry id is still bound.
    const auto column = [&](const char *name) {
        return direct.value(
            QStringLiteral("SELECT %1 FROM velmorant.logging WHERE entry_id = ?").arg(name), {entry.databaseEntryID()});
    };
    QCOMPARE(column("rating").toInt(), storedRating);
    // Whether the column is NULL is compared separately, because NULL and an empty text both give
    // an empty string from toString().
    QCOMPARE(column("source_metadata").isNull(), storedMetadata.isNull());
    if (!storedMetadata.isNull())
        QCOMPARE(column("source_metadata").toString(), storedMetadata.toString());
    QCOMPARE(column("thumbnail").isNull(), storedThumbnail.isNull());
    QCOMPARE(column("color").isNull(), storedColor.isNull());
    if (!storedColor.isNull())
        QCOMPARE(column("color").toUInt(), storedColor.toUInt());

    const Qorm::LogEntryData read = SQL::Logging::getEntry(entry.databaseEntryID(), false);
    // NULL metadata has to come back as an invalid QVariant and not as an empty map, so that
    // "none" stays apart from "empty".
    QCOMPARE(read.sourceMetadata().isValid(), metadata.isValid());
    if (metadata.isValid())
        QCOMPARE(read.sourceMetadata().toMap(), metadata.toMap());
    // The read returns what was stored and not what was set: 1 for a rating of 0, and 5 for a
    // rating of 9.
    QCOMPARE(read.rating(), storedRating);
}

void TestLoggingEntries::createRefused_data()
{
    QTest::addColumn<int>("capture");
    QTest::newRow("capture id -1") << -1;
    QTest::newRow("capture id 0") << 0;
    // A positive id that init() gives no row. It can only be refused by looking for the capture,
    // while -1 and 0 are wrong by themselves.
    QTest::newRow("capture without row") << 77;
}

// Refused before anything is written; the record keeps its marks.
void TestLoggingEntries::createRefused()
{
    QFETCH(int, capture);
    Qorm::LogEntryData entry(tc(10, 0, 0, 0), QStringLiteral("c"), QColor(Qt::red));
    entry.setCaptureID(capture);
    entry.setComment(QStringLiteral("dirty"));
    DirectConnection direct;
    QVERIFY(!SQL::Logging::createEntry(entry));
    QCOMPARE(direct.count(QStringLiteral("velmorant.logging")), 5);
    QCOMPARE(direct.count(QStringLiteral("qorm_custom.link_custom_log_entry_data")), 0);
    // -1 marks a record that has no row. The reads give the same id for an entry they do not find.
    QCOMPARE(entry.databaseEntryID(), -1);
    QVERIFY(entry.isDirty());
    QCOMPARE(revision(), 4);
}

// A custom value that cannot be written fails the whole entry: no row, no row of values.
void TestLoggingEntries::createCustomValueFails()
{
    DirectConnection direct;
    {
        // The first case uses a key that is not defined as a custom field. The entry itself is in
        // order, so only the custom value can make the call fail.
        Qorm::LogEntryData entry(tc(10, 0, 0, 0), QStringLiteral("c"), QColor(Qt::red));
        entry.setCaptureID(3);
        entry.setCustomData(QStringLiteral("field_99"), QStringLiteral("no such field"));
        QVERIFY(!SQL::Logging::createEntry(entry));
        QCOMPARE(entry.databaseEntryID(), -1);
    }
    {
        // Here the key is known, but the server refuses the value when it is written by an UPDATE.
        // The block limits the injector to this case.
        FailureInjector refuse(direct, QStringLiteral("qorm_custom.link_custom_log_entry_data"),
            FailureInjector::Event::Update, QStringLiteral("field_7"), QStringLiteral("refused"));
        QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
        Qorm::LogEntryData entry(tc(10, 0, 0, 0), QStringLiteral("c"), QColor(Qt::red));
        entry.setCaptureID(3);
        entry.setCustomData(QStringLiteral("field_7"), QStringLiteral("refused"));
        QVERIFY(!SQL::Logging::createEntry(entry));
    }
    // Counted after both cases: whatever was written ahead of the failure has to be gone again,
    // and the revision must not have moved.
    QCOMPARE(direct.count(QStringLiteral("velmorant.logging")), 5);
    QCOMPARE(direct.count(QStringLiteral("qorm_custom.link_custom_log_entry_data")), 0);
    QCOMPARE(revision(), 4);
}

// The column "statements" is the number of UPDATEs on the logging table, plus one if the custom
// values were touched at all. The revision goes from 4 to 5 only in the rows where the result is
// Updated.
void TestLoggingEntries::update_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("statements");
    QTest::addColumn<int>("revisionAfter");

    QTest::newRow("nothing marked") << 1 << "" << int(Database::Util::Unchanged) << 0 << 4;
    QTest::newRow("pending thumbnail only") << 1 << "pending" << int(Database::Util::Unchanged) << 0 << 4;
    QTest::newRow("comment") << 1 << "comment" << int(Database::Util::Updated) << 1 << 5;
    QTest::newRow("comment and custom value") << 1 << "comment+custom" << int(Database::Util::Updated) << 2 << 5;
    // The statement is sent but changes no row, which counts as Unchanged and leaves the revision
    // alone. An entry without a row ends the same way, while the ids 0 and -1 fail before any
    // statement is sent.
    QTest::newRow("same comment") << 1 << "same" << int(Database::Util::Unchanged) << 1 << 4;
    QTest::newRow("entry without row") << 70 << "comment" << int(Database::Util::Unchanged) << 1 << 4;
    QTest::newRow("entry id 0") << 0 << "comment" << int(Database::Util::UpdateFailed) << 0 << 4;
    QTest::newRow("entry id -1") << -1 << "comment" << int(Database::Util::UpdateFailed) << 0 << 4;
}

void TestLoggingEntries::update()
{
    QFETCH(int, id);
    QFETCH(QString, change);
    QFETCH(int, result);
    QFETCH(int, statements);
    QFETCH(int, revisionAfter);

    // Built from nothing and not read from the table, so just the fields marked below are up for
    // writing.
    Qorm::LogEntryData entry;
    entry.setDatabaseEntryID(id);
    entry.setCaptureID(3);
    if (change.startsWith(QLatin1String("comment")))
        entry.setComment(QStringLiteral("changed"));
    if (change == QLatin1String("same"))
        entry.setComment(QString());
    if (change == QLatin1String("pending")) {
        entry.setThumbnailID(Qorm::PendingThumbnailID);
        entry.markThumbnailDirty();
    }
    // Only "comment+custom" ends this way, and it also starts with "comment", so that row marks
    // both a plain field and a custom one.
    if (change.endsWith(QLatin1String("custom"))) {
        entry.setCustomData(QStringLiteral("field_7"), QStringLiteral("v"));
        entry.markDirty(QStringLiteral("field_7"));
    }
    // Marked by hand, because the empty comment equals the one the new record already has. Without
    // the mark the row would test the case where nothing is marked.
    if (change == QLatin1String("same"))
        entry.markDirty(Qorm::LogEntryFieldComment);

    DatabaseTest::StatementLog log;
    QCOMPARE(int(SQL::Logging::updateEntry(entry)), result);
    const QStringList writes = log.statements().filter(QStringLiteral("UPDATE velmorant.logging"));
    // Counted as one however many statements mention the table, so the test does not fix how
    // custom values are written. For "comment+custom" the sum is 1 + 1 = 2.
    const int customWrites = log.statements().filter(QStringLiteral("link_custom_log_entry_data")).isEmpty() ? 0 : 1;
    QCOMPARE(writes.size() + customWrites, statements);
    QCOMPARE(revision(), revisionAfter);
    if (result == int(Database::Util::Updated)) {
        DirectConnection direct;
        // The id can be fixed because the rows that expect Updated all use entry 1.
        QCOMPARE(direct.value(QStringLiteral("SELECT comment FROM velmorant.logging WHERE entry_id = 1")).toString(),
            QStringLiteral("changed"));
        QVERIFY(!entry.isDirty());
    }
    // The placeholder is not written, yet the mark stays although the result is Unchanged. The
    // thumbnail is thus still known to be outstanding.
    if (change == QLatin1String("pending"))
        QVERIFY(entry.isDirty(Qorm::LogEntryFieldThumbnail));
}

// A field whose statement fails keeps its mark and makes the result failed; the others are
// written and unmarked.
void TestLoggingEntries::updateKeepsMarksOfFailedFields()
{
    DirectConnection direct;
    FailureInjector refuse(direct, QStringLiteral("velmorant.logging"), FailureInjector::Event::Update,
        QStringLiteral("comment"), QStringLiteral("refused"));
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));

    // Read from the table first, so the record starts without marks and the ones checked later
    // come from this test.
    Qorm::LogEntryData entry = SQL::Logging::getEntry(2, false);
    QVERIFY(!entry.isDirty());
    entry.setComment(QStringLiteral("refused"));
    entry.setUser(QStringLiteral("grace"));
    entry.setCustomData(QStringLiteral("field_99"), QStringLiteral("no such field"));
    entry.markDirty(QStringLiteral("field_99"));
    // Unlike createEntry(), which writes all or nothing, an update keeps what it could write. Of
    // the three marked fields the comment is refused, field_99 does not exist and only the user is
    // stored, so the result is failed and two marks remain.
    QCOMPARE(SQL::Logging::updateEntry(entry), Database::Util::UpdateFailed);
    QVERIFY(entry.isDirty(Qorm::LogEntryFieldComment));
    QVERIFY(!entry.isDirty(Qorm::LogEntryFieldUser));
    // Custom fields are marked by key, apart from the fixed fields, so they need their own check.
    QCOMPARE(entry.dirtyCustomFields(), QSet<QString> {QStringLiteral("field_99")});
    QCOMPARE(direct.value(QStringLiteral("SELECT user FROM velmorant.logging WHERE entry_id = 2")).toString(),
        QStringLiteral("grace"));
    QVERIFY(direct.value(QStringLiteral("SELECT comment FROM velmorant.logging WHERE entry_id = 2")).isNull());
    // What was written still counts as a change of the capture.
    QCOMPARE(revision(), 5);
}

// An unnamed entry is named on its first read, and the name is stored.
void TestLoggingEntries::readByUuidAndNaming()
{
    SQL::LoggingLookups::Lookups lookups;
    // init() stores no video essence from which a period could be taken, so the test supplies one.
    // Entry 2 at 10:00:02:00 lies within it.
    lookups.capturePeriod = [](int) { return Media::TimecodePeriod(tc(10, 0, 0, 0), tc(11, 0, 0, 0)); };
    SQL::LoggingLookups::install(lookups);
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.logging SET name = NULL WHERE entry_id = 2")));
    const QUuid uuid(
        direct.value(QStringLiteral("SELECT log_entry_uuid FROM velmorant.logging WHERE entry_id = 2")).toString());

    const Qorm::LogEntryData read = SQL::Logging::getEntry(uuid, false);
    QCOMPARE(read.databaseEntryID(), 2);
    // Four entries on capture 3, none named "Marker ...": the next number is 5.
    QCOMPARE(read.name(), QStringLiteral("Marker 5"));
    // Reading an unnamed entry thus also writes to the table. A caller that expects getEntry() to
    // leave the row alone has to know this.
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM velmorant.logging WHERE entry_id = 2")).toString(),
        QStringLiteral("Marker 5"));
    // A null UUID and one that no entry has give the same empty result.
    QVERIFY(SQL::Logging::getEntry(QUuid(), false).databaseEntryID() == -1);
    QVERIFY(SQL::Logging::getEntry(QUuid::createUuid(), false).databaseEntryID() == -1);
}

void TestLoggingEntries::sources_data()
{
    QTest::addColumn<Qorm::LogEntrySources>("sources");
    QTest::addColumn<QList<int>>("ids");

    // No source chosen means no filter. Entry 5 is missing from the list because it is on capture
    // 4.
    QTest::newRow("empty set: every entry") << Qorm::LogEntrySources() << QList<int> {1, 2, 3, 4};
    QTest::newRow("user") << Qorm::LogEntrySources(Qorm::LogEntrySourceUser) << QList<int> {1, 4};
    QTest::newRow("user and review_approve")
        << (Qorm::LogEntrySourceUser | Qorm::LogEntrySourceReviewApprove) << QList<int> {1, 3, 4};
    QTest::newRow("ingest: none stored") << Qorm::LogEntrySources(Qorm::LogEntrySourceIngest) << QList<int>();
    // A set that holds only unknown bits is not the same as an empty one. If the bits were simply
    // dropped, the set would select every entry, and the delete in sources() would clear the
    // capture.
    QTest::newRow("unknown bits only: nothing") << Qorm::LogEntrySources(QFlag(0x80 | 0x400)) << QList<int>();
    QTest::newRow("unknown bit beside qc")
        << (Qorm::LogEntrySources(QFlag(0x80)) | Qorm::LogEntrySourceQC) << QList<int> {2};
}

// Reads, counts and deletes take the same entries for a source set.
void TestLoggingEntries::sources()
{
    QFETCH(Qorm::LogEntrySources, sources);
    QFETCH(QList<int>, ids);

    QCOMPARE(idsIn(SQL::Logging::getEntriesForCapture(3, sources)), ids);
    QCOMPARE(SQL::Logging::getCountOfEntriesForCapture(3, sources), ids.size());
    // Comes last, since it removes the entries that the read and the count need. It also succeeds
    // when nothing matches, as for ingest.
    QVERIFY(SQL::Logging::deleteEntriesForCapture(3, sources));
    // Works out what has to remain: for the source user the ids 1 and 4 go, and 2 and 3 are left.
    // Capture 4 has to keep its entry in every row.
    QList<int> left = {1, 2, 3, 4};
    for (const int id : ids)
        left.removeOne(id);
    QCOMPARE(idsOf(3), left);
    QCOMPARE(idsOf(4), QList<int> {5});
}

void TestLoggingEntries::sourceNamesAreBound()
{
    // The condition is added to a WHERE clause that already has a term, hence the leading AND. Its
    // placeholders and the list of values come from two calls and have to agree in number and
    // order, or a source would be bound to the wrong place.
    const QString condition
        = SQL::Logging::buildQueryForLogEntrySources(Qorm::LogEntrySourceUser | Qorm::LogEntrySourceReviewApprove);
    QCOMPARE(condition, QStringLiteral(" AND ( source = ? OR source = ? )"));
    QCOMPARE(SQL::Logging::logEntrySourceValues(Qorm::LogEntrySourceUser | Qorm::LogEntrySourceReviewApprove),
        (QList<QVariant> {QStringLiteral("user"), QStringLiteral("review_approve")}));
    QVERIFY(SQL::Logging::buildQueryForLogEntrySources(Qorm::LogEntrySources()).isEmpty());
    QCOMPARE(
        SQL::Logging::buildQueryForLogEntrySources(Qorm::LogEntrySources(QFlag(0x100))), QStringLiteral(" AND FALSE"));

    const QList<Qorm::LogEntryData> entries = SQL::Logging::getEntriesForCapture(3, Qorm::LogEntrySourceQC);
    QCOMPARE(entries.size(), 1);
    // The key is there although entry 2 has no custom value stored, so callers can go through the
    // defined fields without asking which ones are filled.
    QCOMPARE(entries.first().customData().keys(), QStringList {QStringLiteral("field_7")});
    QVERIFY(SQL::Logging::getEntriesForCapture(0, {}).isEmpty());
    QVERIFY(!SQL::Logging::deleteEntriesForCapture(0, {}));
    QVERIFY(!SQL::Logging::deleteEntriesForCapture(-1, {}));
    // -1 tells a refused capture id from a valid capture with no entries, whose count is 0.
    QCOMPARE(SQL::Logging::getCountOfEntriesForCapture(0, {}), -1);
    QCOMPARE(DirectConnection().count(QStringLiteral("velmorant.logging")), 5);
}

// "moved" is the return value and "statement" tells whether an UPDATE was sent. Both are needed,
// because moving a capture into itself succeeds without one.
void TestLoggingEntries::move_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("statement");
    QTest::addColumn<QList<int>>("onThree");
    QTest::addColumn<QList<int>>("onFour");

    QTest::newRow("3 into 4") << 3 << 4 << true << true << QList<int>() << QList<int> {1, 2, 3, 4, 5};
    QTest::newRow("same capture") << 3 << 3 << true << false << QList<int> {1, 2, 3, 4} << QList<int> {5};
    // Capture 9 has no row either, but only the target is checked for one. The UPDATE runs,
    // matches nothing and still counts as success. Capture 77 as the target is refused, which
    // keeps entries from ending up on a capture that does not exist.
    QTest::newRow("from a capture without entries")
        << 9 << 4 << true << true << QList<int> {1, 2, 3, 4} << QList<int> {5};
    QTest::newRow("into a capture without row")
        << 3 << 77 << false << false << QList<int> {1, 2, 3, 4} << QList<int> {5};
    QTest::newRow("from id 0") << 0 << 4 << false << false << QList<int> {1, 2, 3, 4} << QList<int> {5};
    QTest::newRow("into id -1") << 3 << -1 << false << false << QList<int> {1, 2, 3, 4} << QList<int> {5};
}

void TestLoggingEntries::move()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QFETCH(bool, statement);
    QFETCH(QList<int>, onThree);
    QFETCH(QList<int>, onFour);

    DatabaseTest::StatementLog log;
    QCOMPARE(SQL::Logging::moveLogEntriesBetweenCaptures(from, to), moved);
    QCOMPARE(!log.statements().filter(QStringLiteral("UPDATE velmorant.logging")).isEmpty(), statement);
    // Both captures are compared in full, so an entry that is lost or moved by mistake shows up on
    // either side.
    QCOMPARE(idsOf(3), onThree);
    QCOMPARE(idsOf(4), onFour);
    // Moves do not touch the revisions.
    QCOMPARE(revision(), 4);
}

void TestLoggingEntries::deleteOne()
{
    QVERIFY(SQL::Logging::deleteEntry(2));
    QCOMPARE(idsOf(3), (QList<int> {1, 3, 4}));
    QCOMPARE(revision(), 5);
    // A record that was not stored has no row to delete, so it is refused like the id 0. The lists
    // are compared once more afterwards to show that neither call removed anything.
    Qorm::LogEntryData none;
    QVERIFY(!SQL::Logging::deleteEntry(none));
    QVERIFY(!SQL::Logging::deleteEntry(0));
    QCOMPARE(idsOf(3), (QList<int> {1, 3, 4}));
    QCOMPARE(idsOf(4), QList<int> {5});
}

void TestLoggingEntries::lookupsByBadIds()
{
    DatabaseTest::StatementLog log;
    QCOMPARE(SQL::Logging::getEntry(0, true).databaseEntryID(), -1);
    QCOMPARE(SQL::Logging::getEntry(-1, false).databaseEntryID(), -1);
    QVERIFY(SQL::Logging::getEntryInTime(0).isNull());
    QCOMPARE(SQL::Logging::getCaptureForLogEntry(0), -1);
    QCOMPARE(SQL::Logging::databaseIdFromUuid(QUuid()), -1);
    // Has to stand before the lookups of entry 70. Up to here the ids cannot belong to a row and
    // no statement may be sent; entry 70 could exist, so it is looked up and gives the same empty
    // results.
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(SQL::Logging::getEntry(70, false).databaseEntryID(), -1);
    QCOMPARE(SQL::Logging::getCaptureForLogEntry(70), -1);
    QVERIFY(SQL::Logging::getEntryInTime(70).isNull());
}

void TestLoggingEntries::clipForEntry_data()
{
    QTest::addColumn<Media::Timecode>("in");
    QTest::addColumn<Media::Timecode>("out");
    QTest::addColumn<int>("capture");
    QTest::addColumn<int>("clip");

    // The first clip covers 10:00:00:00 to 10:00:59:24; the second, 25 frames long, is laid
    // after it from 10:01:00:00 to 10:01:01:00, whatever its own timecodes.
    QTest::newRow("on the second clip") << tc(10, 1, 0, 10) << tc(10, 1, 0, 20) << 3 << 202;
    QTest::newRow("on the first clip") << tc(10, 0, 30, 0) << tc(10, 0, 31, 0) << 3 << 201;
    QTest::newRow("across both: the first") << tc(10, 0, 59, 20) << tc(10, 1, 0, 5) << 3 << 201;
    // The end of a clip belongs to it: 10:01:01:00 is still on the second clip, and one frame
    // later, in the next row, there is no clip.
    QTest::newRow("last frame of the second") << tc(10, 1, 1, 0) << tc(10, 1, 1, 0) << 3 << 202;
    QTest::newRow("after both") << tc(10, 1, 1, 1) << tc(10, 1, 2, 0) << 3 << -1;
    QTest::newRow("no capture") << tc(10, 0, 30, 0) << tc(10, 0, 31, 0) << -1 << -1;
}

void TestLoggingEntries::clipForEntry()
{
    QFETCH(Media::Timecode, in);
    QFETCH(Media::Timecode, out);
    QFETCH(int, capture);
    QFETCH(int, clip);

    SQL::LoggingLookups::Lookups lookups;
    // The order of the list is the order in which the clips are laid, so 202 follows 201. Any
    // capture other than 3 has no clips.
    lookups.clipIDsInCapture = [](int id) { return id == 3 ? QList<int> {201, 202} : QList<int>(); };
    // The second clip has timecodes of its own around 14:00. An entry at 10:01:00:10 is in neither
    // period as given, so it can be found only after the clip is moved to 10:01:00:00, the frame
    // after the first one ends.
    lookups.clipPeriod = [](int id) {
        return id == 201 ? Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 0, 59, 24))
                         : Media::TimecodePeriod(tc(14, 0, 0, 0), tc(14, 0, 1, 0));
    };
    SQL::LoggingLookups::install(lookups);
    Qorm::LogEntryData entry;
    entry.setCaptureID(capture);
    entry.setInTime(in);
    entry.setOutTime(out);
    QCOMPARE(SQL::Logging::getClipForEntry(entry), clip);
}

// The same layout stored: the clips in chunk-index order, their periods from their video essence.
void TestLoggingEntries::clipForEntryFromTheTables()
{
    // Uses a new capture, because capture 3 already has clip 103. No lookups are installed, so the
    // answers have to come from the tables.
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.chains ( chain_id ) VALUES( 6 )")));
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES( 6, 60 )")));
    // Clip 602 is inserted first but has the higher index. Taking the rows as they were inserted
    // would lay the clips the wrong way round.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                       "chunk_index ) VALUES( 60, 602, 1 ), ( 60, 601, 0 )")));
    const QString essence = QStringLiteral(
        "INSERT INTO velmorant.video_essence ( clip_id, timecode_start, timecode_end ) VALUES( ?, ?, ? )");
    QVERIFY2(
        direct.exec(essence, {601, text(tc(10, 0, 0, 0)), text(tc(10, 0, 59, 24))}), qPrintable(direct.lastError()));
    QVERIFY(direct.exec(essence, {602, text(tc(14, 0, 0, 0)), text(tc(14, 0, 1, 0))}));

    Qorm::LogEntryData entry;
    entry.setCaptureID(6);
    entry.setInTime(tc(10, 1, 0, 10));
    entry.setOutTime(tc(10, 1, 0, 20));
    QCOMPARE(SQL::Logging::getClipForEntry(entry), 602);
    entry.setInTime(tc(10, 0, 0, 0));
    entry.setOutTime(tc(10, 0, 0, 5));
    QCOMPARE(SQL::Logging::getClipForEntry(entry), 601);
    // Capture 4 exists but has no clips, so the times that were found on 601 a moment ago give -1.
    entry.setCaptureID(4);
    QCOMPARE(SQL::Logging::getClipForEntry(entry), -1);
}

void TestLoggingEntries::fieldTable()
{
    QCOMPARE(SQL::Logging::fieldName(Qorm::LogEntryFieldSequenceEntryID), QStringLiteral("sequence_entry_id"));
    QCOMPARE(SQL::Logging::fieldName(Qorm::LogEntryFieldApproved), QStringLiteral("approved"));
    Qorm::LogEntryData entry;
    // QtTest needs the expected message before the call that logs it, and the test fails if it
    // does not appear. This field has a column name but no value to write, so dbvalue() warns and
    // returns an invalid QVariant.
    QTest::ignoreMessage(QtWarningMsg, "No database field for 15");
    QVERIFY(!SQL::Logging::dbvalue(entry, Qorm::LogEntryFieldSequenceEntryID).isValid());
    QTest::ignoreMessage(QtWarningMsg, "No database field for 1");
    QVERIFY(SQL::Logging::fieldName(Qorm::LogEntryField(1)).isNull());
    // A null QVariant of type string, as Qt gives for a NULL text column, has to count as no
    // metadata.
    QVERIFY(!SQL::Logging::metadataFromValue(QVariant(QVariant::String)).isValid());

    // The column types the entries are written into.
    DirectConnection direct;
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE TABLE_SCHEMA = "
                                       "'velmorant' AND TABLE_NAME = 'logging' AND COLUMN_NAME = 'color'"))
                 .toString(),
        QStringLiteral("int"));
    // DATA_TYPE says only "int". The sign is visible in COLUMN_TYPE, and opaque colours need the
    // unsigned form because their alpha sets the highest bit.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT COLUMN_TYPE FROM information_schema.columns WHERE TABLE_SCHEMA = "
                                       "'velmorant' AND TABLE_NAME = 'logging' AND COLUMN_NAME = 'color'"))
                 .toString(),
        QStringLiteral("int(10) unsigned"));
}

// Runs without a GUI application, so no display is needed. The moc file has to be included after
// it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLoggingEntries)
#include "tst_logging_entries.moc"
