// Sequences and their entries in qorm_bins: what is stored and read back, the refusals of ids
// that name nothing, and writes of a sequence with its asset that leave nothing half written.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "SequenceTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/Projects.h"
#include "database/projects/Sequence.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using namespace SequenceTest;

Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

// Builds an entry that has no database id yet, running from 1:00:00:00 to 1:00:02:00. The default
// clip 7 is used by neither of the entries that init() stores, which hold clips 8 and 9.
Qorm::SequenceEntryData newEntry(int sequenceId, int index, int clipId = 7)
{
    Qorm::SequenceEntryData entry(clipId, tc(1, 0, 0, 0), tc(1, 0, 2, 0), QStringLiteral("shot %1").arg(index),
        QStringLiteral("thumb"), QStringLiteral("note"));
    // Sequence id and index go in through this one call. The constructor takes neither, and the
    // index mark it sets is what entryRefusedWithoutSequence() later looks for.
    entry.setIndexInSequence(sequenceId, index);
    return entry;
}

// Gives a sequence with a name, a frame rate and a 30 second period, but no id and no owner. Tests
// that need an id or an owner set it themselves before writing.
Qorm::SequenceData newSequence(const QString &name)
{
    Qorm::SequenceData sequence;
    sequence.setName(name);
    sequence.setVideoFrameRate(pal());
    sequence.setTimecodePeriod(Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 0, 30, 0)));
    return sequence;
}

// Has the server format the date, so the test compares the stored text itself and no time zone
// conversion in the client can hide a shift.
QString storedDate(DirectConnection &direct, const QString &column, int sequenceId)
{
    // The column name is pasted in because a placeholder cannot stand for an identifier, so pass
    // column names from the test code only. arg() replaces %1 and leaves %Y, %m and the other
    // format letters alone, since they are not numbered.
    return direct
        .value(QStringLiteral("SELECT DATE_FORMAT(%1, '%Y-%m-%d %H:%i:%s') FROM qorm_bins.sequences WHERE "
                              "sequence_id = ?")
                   .arg(column),
            {sequenceId})
        .toString();
}

} // namespace

// Tests of sequence storage against a real database. Calls go through SQL::Sequence and
// SQL::Projects, and most results are then checked with plain SQL through a DirectConnection. Qt
// Test runs init() before each test function and again before each data row, so a test may change
// or delete the fixture rows without disturbing the next one. A slot ending in _data fills the
// table for the slot of the same name.
class TestSequences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void projectLookups();
    void entryRoundTrip_data();
    void entryRoundTrip();
    void entryRefusedWithoutSequence_data();
    void entryRefusedWithoutSequence();
    void entryUpdates();
    void failedEntryUpdateKeepsMarks();
    void entryLookupsAndDeletes();
    void createStoresEveryColumnInUtc();
    void createOwnerFromName_data();
    void createOwnerFromName();
    void failedCreateLeavesNothing_data();
    void failedCreateLeavesNothing();
    void readPeriodsAndProjects_data();
    void readPeriodsAndProjects();
    void readRefusals();
    void updateWritesSequenceAndAsset();
    void updateKeepsMarksNotWritten();
    void failedUpdateWritesNothing_data();
    void failedUpdateWritesNothing();
    void updateRefused_data();
    void updateRefused();
    void deleteTakesAsset();
    void failedAssetDeleteKeepsSequence();
    void deleteRefused_data();
    void deleteRefused();
    void lookups();

private:
    // Declared first, so it is constructed before the other members and destroyed after them.
    DatabaseTest::Environment m_environment;
    // Filled in initTestCase() and kept as a member, so it lasts as long as the test object. Its
    // reason text explains a server that could not be had.
    TestFixtures::ServerInfo m_server;
    // Two hours east of UTC: a local time bound as it is shows up in the stored text.
    PinnedTimeZone m_zone {"ZUR-2"};
};

// The order matters: environment, then server, then pointing the code under test at that server,
// then opening the shared connection. QVERIFY returns at the first failure, so a later step never
// runs on a failed earlier one, and Qt Test then skips the test functions.
void TestSequences::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Sequence 5 (asset 50) "Cut A" with entries 51 and 52; sequence 6 (asset 60) "Cut 'B'" held by
// user 3 "ada"; user 4 "bob".
void TestSequences::init()
{
    DirectConnection direct;
    // Emptying first lets the fixed ids below be inserted again, whatever the previous test left
    // behind, even one that stopped halfway.
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY2(addSequence(direct, 5, 50, QStringLiteral("Cut A")), qPrintable(direct.lastError()));
    QVERIFY(addSequence(direct, 6, 60, QStringLiteral("Cut 'B'"), 3));
    QVERIFY(addUser(direct, 3, QStringLiteral("ada")));
    QVERIFY(addUser(direct, 4, QStringLiteral("bob")));
    QVERIFY(addLocalSite(direct));
    // The sequence id is fixed at 5; the placeholders take entry id, index, clip, start, end and
    // name in that order. UUID() gives each row its own value.
    const QString entry = QStringLiteral("INSERT INTO qorm_bins.sequence_entries ( sequence_entry_id, sequence_id, "
                                         "entry_index, clip_id, timecode_start, timecode_end, name, "
                                         "sequence_entry_uuid ) VALUES( ?, 5, ?, ?, ?, ?, ?, UUID() )");
    // Entry 52 has index 1 but goes in before entry 51 with index 0, so a reader that returned
    // rows in order of insertion would fail entryLookupsAndDeletes().
    QVERIFY2(direct.exec(entry, {52, 1, 9, tcText(2, 0, 0, 0), tcText(2, 0, 1, 0), QStringLiteral("second")}),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(entry, {51, 0, 8, tcText(1, 0, 0, 0), tcText(1, 0, 1, 0), QStringLiteral("first")}));
}

void TestSequences::cleanupTestCase()
{
    // initTestCase() can return before it reaches Connection::instance(), so there may be no
    // instance to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

// The expected names are bare data_type values, without a length: a varchar column of any size
// reads as "varchar".
void TestSequences::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");

    QTest::newRow("owner id") << "sequences"
                              << "owner_id"
                              << "int";
    QTest::newRow("AAF write time") << "sequences"
                                    << "aaf_write_time"
                                    << "datetime";
    QTest::newRow("proxy write time") << "sequences"
                                      << "proxy_write_time"
                                      << "datetime";
    QTest::newRow("frame rate text") << "sequences"
                                     << "video_frame_rate"
                                     << "varchar";
    QTest::newRow("entry index") << "sequence_entries"
                                 << "entry_index"
                                 << "int";
    QTest::newRow("entry UUID text") << "sequence_entries"
                                     << "sequence_entry_uuid"
                                     << "varchar";
    QTest::newRow("marker colour") << "sequence_markers"
                                   << "color"
                                   << "int";
    QTest::newRow("marker mark time") << "sequence_markers"
                                      << "mark_time"
                                      << "varchar";
    QTest::newRow("marker event") << "sequence_markers"
                                  << "event"
                                  << "varchar";
    QTest::newRow("marker created") << "sequence_markers"
                                    << "created_date"
                                    << "datetime";
    QTest::newRow("comment created") << "sequence_markers_comments"
                                     << "created"
                                     << "datetime";
    QTest::newRow("comment reply") << "sequence_markers_comments"
                                   << "replying_to"
                                   << "int";
}

void TestSequences::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);

    DirectConnection direct;
    // Table and column can be bound here because they are compared as data in information_schema
    // and not used as identifiers. A column that does not exist gives no row, so the compare
    // covers its presence as well as its type.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE table_schema = "
                                       "'qorm_bins' AND table_name = ? AND column_name = ?"),
                     {table, column})
                 .toString(),
        type);
}

void TestSequences::projectLookups()
{
    DirectConnection direct;
    // The rows hold a repeated link (1, 5), a link without a project and one that belongs to
    // sequence 6. For sequence 5 that must come down to projects 1 and 2.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id, sequence_id ) VALUES "
                                       "( 1, 5 ), ( 1, 5 ), ( 2, 5 ), ( NULL, 5 ), ( 3, 6 )")));
    QList<int> projects = SQL::Projects::projectIDsForSequence(5);
    // Sorted so that the test does not depend on the order in which the ids are returned.
    std::sort(projects.begin(), projects.end());
    QCOMPARE(projects, (QList<int> {1, 2}));
    QCOMPARE(SQL::Projects::projectIDsForSequence(7), QList<int>());

    // The conversion goes by the type of the value: an invalid variant, a null int and even the
    // string "12" give -1, while unsigned and 64-bit integers are accepted. A real 0 stays 0 and
    // is not turned into -1.
    QCOMPARE(SQL::Projects::idFromValue(QVariant()), -1);
    QCOMPARE(SQL::Projects::idFromValue(QVariant(QVariant::Int)), -1);
    QCOMPARE(SQL::Projects::idFromValue(QStringLiteral("12")), -1);
    QCOMPARE(SQL::Projects::idFromValue(12u), 12);
    QCOMPARE(SQL::Projects::idFromValue(qlonglong(0)), 0);

    QCOMPARE(SQL::Projects::owner(3), Qorm::OwnerData(QStringLiteral("ada"), 3));
    // Started after the lookups above, so it records just the two calls that follow. Id 0 must be
    // answered with an empty result and no statement at all.
    StatementLog log;
    QCOMPARE(SQL::Projects::owner(0), Qorm::OwnerData());
    QCOMPARE(SQL::Projects::projectIDsForSequence(0), QList<int>());
    QVERIFY(log.statements().isEmpty());
}

// Pairs what is set on the entry with what the columns must hold and what a read must give back,
// as these can differ.
void TestSequences::entryRoundTrip_data()
{
    QTest::addColumn<Media::Timecode>("start");
    QTest::addColumn<Media::Timecode>("end");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("storedStart");
    QTest::addColumn<QVariant>("storedIndex");
    QTest::addColumn<int>("readIndex");

    QTest::newRow("times with their rate")
        << tc(1, 2, 3, 4) << tc(1, 2, 5, 0) << 3 << tcText(1, 2, 3, 4) << QVariant(3) << 3;
    // Null timecodes are stored as dashes, not as NULL, and must read back as null. Index 0 is a
    // real position and is stored as 0.
    QTest::newRow("null times") << Media::Timecode() << Media::Timecode() << 0 << "--:--:--:--:--" << QVariant(0) << 0;
    // Index -1 goes in as NULL and comes back as 0, so after a read an entry without an index
    // looks the same as one at position 0.
    QTest::newRow("no index is NULL, read as 0")
        << tc(1, 0, 0, 0) << tc(1, 0, 1, 0) << -1 << tcText(1, 0, 0, 0) << QVariant() << 0;
}

void TestSequences::entryRoundTrip()
{
    QFETCH(Media::Timecode, start);
    QFETCH(Media::Timecode, end);
    QFETCH(int, index);
    QFETCH(QString, storedStart);
    QFETCH(QVariant, storedIndex);
    QFETCH(int, readIndex);

    // The apostrophe in the name would break a statement that pasted the text in unescaped.
    Qorm::SequenceEntryData entry(12, start, end, QStringLiteral("it's"), QStringLiteral("t1"), QStringLiteral("c"));
    entry.setIndexInSequence(5, index);
    DirectConnection direct;
    // A successful create also changes the record passed in: it receives its row id and a UUID,
    // and its marks are cleared, so it can be used for updates without being read again.
    QVERIFY(SQL::Sequence::createSequenceEntry(entry));
    QVERIFY(entry.databaseEntryID() > 0);
    QVERIFY(!entry.uuid().isNull());
    QVERIFY(!entry.isDirty());
    // Storing an entry counts as a change of its sequence: asset 50, which belongs to sequence 5,
    // moves from revision 1 to 2.
    QCOMPARE(revision(direct, 50), 2);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT timecode_start FROM qorm_bins.sequence_entries WHERE "
                                       "sequence_entry_id = ?"),
                     {entry.databaseEntryID()})
                 .toString(),
        storedStart);
    const QVariant stored
        = direct.value(QStringLiteral("SELECT entry_index FROM qorm_bins.sequence_entries WHERE sequence_entry_id = ?"),
            {entry.databaseEntryID()});
    // Null is compared first because toInt() turns NULL into 0, which would make a missing index
    // pass for index 0.
    QCOMPARE(stored.isNull(), storedIndex.isNull());
    if (!storedIndex.isNull())
        QCOMPARE(stored.toInt(), storedIndex.toInt());

    // Reads the same row once by id and once by UUID, and holds both results to the same checks.
    for (const Qorm::SequenceEntryData &read :
        {SQL::Sequence::getSequenceEntry(entry.databaseEntryID()), SQL::Sequence::getSequenceEntry(entry.uuid())}) {
        QVERIFY(read.isValid());
        QCOMPARE(read.uuid(), entry.uuid());
        // Compared as text with the rate, so a timecode that kept its digits but lost its frame
        // rate is caught.
        QCOMPARE(
            read.start().toString(Media::Timecode::FormatWithRate), start.toString(Media::Timecode::FormatWithRate));
        QCOMPARE(read.start().isNull(), start.isNull());
        QCOMPARE(read.end().isNull(), end.isNull());
        QCOMPARE(read.indexInSequence(), readIndex);
        QCOMPARE(read.sequenceID(), 5);
        QCOMPARE(read.name(), QStringLiteral("it's"));
        // The entry was created with thumbnail "t1", yet a read gives an empty id: the thumbnail
        // does not survive the round trip.
        QCOMPARE(read.thumbnailID(), QString());
        QVERIFY(!read.isDirty());
    }
}

// Two ids that can never name a row and one, 99, that merely has no row; all three must be refused
// alike.
void TestSequences::entryRefusedWithoutSequence_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::newRow("id 0") << 0;
    QTest::newRow("id -1") << -1;
    QTest::newRow("no such sequence") << 99;
}

void TestSequences::entryRefusedWithoutSequence()
{
    QFETCH(int, sequenceId);
    DirectConnection direct;
    // Taken before the attempt, so that the compare at the end shows a stray insert as well as a
    // change to the existing rows.
    const QStringList before = snapshot(direct, gEntries, QStringLiteral("sequence_entry_id"));
    Qorm::SequenceEntryData entry = newEntry(sequenceId, 0);
    QVERIFY(!SQL::Sequence::createSequenceEntry(entry));
    // A refused create leaves the record as it was: no id, and the marks still set, so the caller
    // can correct the sequence id and try again.
    QCOMPARE(entry.databaseEntryID(), -1);
    QVERIFY(entry.isDirty(Qorm::SequenceEntryIndexInSequence));
    QCOMPARE(snapshot(direct, gEntries, QStringLiteral("sequence_entry_id")), before);
}

void TestSequences::entryUpdates()
{
    DirectConnection direct;
    Qorm::SequenceEntryData entry = SQL::Sequence::getSequenceEntry(51);
    QVERIFY(entry.isValid());

    // Only the sequence id marked: nothing to write, and the mark waits.
    entry.markDirty(Qorm::SequenceEntrySequenceID);
    {
        // The braces end this log before the real updates below, which do send statements.
        StatementLog log;
        QCOMPARE(SQL::Sequence::updateSequenceEntry(entry), Database::Util::Unchanged);
        QVERIFY(log.statements().isEmpty());
    }
    QVERIFY(entry.isDirty(Qorm::SequenceEntrySequenceID));

    entry.setName(QStringLiteral("renamed"));
    entry.setComment(QStringLiteral("O'Neil"));
    QCOMPARE(SQL::Sequence::updateSequenceEntry(entry), Database::Util::Updated);
    // The update wrote name and comment and cleared their marks, but it does not write the
    // sequence id, whose mark therefore stays. Moving an entry takes the field writer used below.
    QCOMPARE(entry.dirty(), QSet<int> {Qorm::SequenceEntrySequenceID});
    QCOMPARE(SQL::Sequence::getSequenceEntry(51).comment(), QStringLiteral("O'Neil"));
    // Two changed fields written by one call raise the revision once, from 1 to 2.
    QCOMPARE(revision(direct, 50), 2);

    // One field by number, the sequence id included.
    entry.setSequenceID(6);
    // Unlike the update of the whole entry, this writer accepts the sequence id. The entry moves
    // from sequence 5 to 6, and the asset of the sequence it now belongs to, 60, gets the new
    // revision.
    QCOMPARE(SQL::Sequence::updateSequenceEntryField(entry, Qorm::SequenceEntrySequenceID), Database::Util::Updated);
    QVERIFY(!entry.isDirty());
    QCOMPARE(SQL::Sequence::getSequenceForEntry(51), 6);
    QCOMPARE(revision(direct, 60), 2);

    // Sequence 5 exists and the name is marked, so the missing entry id is the one reason to
    // refuse. Both writers must notice it before they send a statement.
    Qorm::SequenceEntryData unstored = newEntry(5, 0);
    unstored.setName(QStringLiteral("x"));
    StatementLog log;
    QCOMPARE(SQL::Sequence::updateSequenceEntry(unstored), Database::Util::UpdateFailed);
    QCOMPARE(SQL::Sequence::updateSequenceEntryField(unstored, Qorm::SequenceEntryName), Database::Util::UpdateFailed);
    QVERIFY(log.statements().isEmpty());
}

void TestSequences::failedEntryUpdateKeepsMarks()
{
    DirectConnection direct;
    Qorm::SequenceEntryData entry = SQL::Sequence::getSequenceEntry(52);
    entry.setName(QStringLiteral("lost"));
    entry.setClipID(10);
    // Stays in force to the end of the function, so it covers both the update of the whole entry
    // and that of a single field.
    FailureInjector refused(direct, gEntries, FailureInjector::Event::Update);
    // Checked first, so that a refusal that could not be set up is reported as such and not as a
    // wrong update result.
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    QCOMPARE(SQL::Sequence::updateSequenceEntry(entry), Database::Util::UpdateFailed);
    // The marks are what a later update goes by. If a failed write cleared them, the change would
    // be lost without notice.
    QCOMPARE(entry.dirty(), (QSet<int> {Qorm::SequenceEntryName, Qorm::SequenceEntryClipID}));
    QCOMPARE(SQL::Sequence::updateSequenceEntryField(entry, Qorm::SequenceEntryName), Database::Util::UpdateFailed);
    QVERIFY(entry.isDirty(Qorm::SequenceEntryName));
    // The refusal is on the entries table, yet the asset's revision must stay at 1 too: a new
    // revision without a changed entry would be half a write.
    QCOMPARE(revision(direct, 50), 1);
}

void TestSequences::entryLookupsAndDeletes()
{
    // Must come back in index order, 51 before 52, although init() inserted them the other way
    // round.
    const QList<Qorm::SequenceEntryData> entries = SQL::Sequence::getSequenceEntries(5);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).databaseEntryID(), 51);
    QCOMPARE(entries.at(1).databaseEntryID(), 52);
    QCOMPARE(entries.at(1).indexInSequence(), 1);
    QVERIFY(!entries.at(0).isDirty());

    QCOMPARE(SQL::Sequence::getSequenceForEntry(52), 5);
    QCOMPARE(SQL::Sequence::getSequenceForEntry(99), -1);
    {
        StatementLog log;
        // Id 0 is handed back as 0 without a query, while an unknown id such as 99 is looked up
        // and gives -1. Callers that test for "no sequence" have to expect both.
        QCOMPARE(SQL::Sequence::getSequenceForEntry(0), 0);
        QVERIFY(!SQL::Sequence::deleteSequenceEntry(0));
        // An empty list is a success with nothing to do, in contrast to the single delete of id 0,
        // which is refused.
        QVERIFY(SQL::Sequence::deleteSequenceEntries({}));
        QVERIFY(!SQL::Sequence::getSequenceEntry(0).isValid());
        QVERIFY(!SQL::Sequence::getSequenceEntry(QUuid()).isValid());
        QVERIFY(log.statements().isEmpty());
    }
    QVERIFY(!SQL::Sequence::getSequenceEntry(99).isValid());

    DirectConnection direct;
    QVERIFY(SQL::Sequence::deleteSequenceEntry(51));
    // Deleting the same entry again still succeeds: the result says that the entry is gone, not
    // that this call removed it. The unknown id 98 in the list below is accepted for the same
    // reason.
    QVERIFY(SQL::Sequence::deleteSequenceEntry(51));
    QCOMPARE(direct.count(gEntries), 1);
    QVERIFY(SQL::Sequence::deleteSequenceEntries({52, 98}));
    QCOMPARE(direct.count(gEntries), 0);
    // Deletes leave the revision at 1, whereas creating or updating an entry raises it.
    QCOMPARE(revision(direct, 50), 1);
}

void TestSequences::createStoresEveryColumnInUtc()
{
    Qorm::SequenceData sequence = newSequence(QStringLiteral("New cut"));
    sequence.setOwner(Qorm::OwnerData(QStringLiteral("bob"), 4));
    sequence.setAaf(QStringLiteral("aaf-doc"));
    sequence.setXml(QStringLiteral("<xml/>"));
    sequence.setVrokEdit(QStringLiteral("edit"));
    sequence.setProxyFile(QStringLiteral("proxy.mp4"));
    // Local times of the pinned zone: 14:30 there is 12:30 UTC.
    const QDateTime local(QDate(2024, 2, 3), QTime(14, 30, 5), Qt::LocalTime);
    sequence.setAafWriteTime(local);
    // The four times are a minute apart, so two columns swapped in the insert would show up as a
    // wrong minute.
    sequence.setXmlWriteTime(local.addSecs(60));
    sequence.setVrokEditWriteTime(local.addSecs(120));
    sequence.setProxyWriteTime(local.addSecs(180));
    sequence.assetData().setComments(QStringLiteral("first cut"));

    QVERIFY(SQL::Sequence::createSequence(sequence));
    QVERIFY(sequence.sequenceID() > 0);
    QVERIFY(sequence.assetData().isValid());
    // The link runs both ways: the asset inside the record must know the new sequence id too,
    // without a fresh read.
    QCOMPARE(sequence.assetData().sequenceID(), sequence.sequenceID());
    QVERIFY(!sequence.isDirty());
    QVERIFY(!sequence.assetData().isDirty());

    DirectConnection direct;
    const int id = sequence.sequenceID();
    QCOMPARE(storedDate(direct, QStringLiteral("aaf_write_time"), id), QStringLiteral("2024-02-03 12:30:05"));
    QCOMPARE(storedDate(direct, QStringLiteral("xml_write_time"), id), QStringLiteral("2024-02-03 12:31:05"));
    QCOMPARE(storedDate(direct, QStringLiteral("vrok_edit_write_time"), id), QStringLiteral("2024-02-03 12:32:05"));
    QCOMPARE(storedDate(direct, QStringLiteral("proxy_write_time"), id), QStringLiteral("2024-02-03 12:33:05"));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT asset_type FROM velmorant.assets WHERE asset_id = ?"),
                     {sequence.assetData().assetID()})
                 .toInt(),
        10);

    const Qorm::SequenceData read = SQL::Sequence::getSequence(id, false);
    QCOMPARE(read.name(), QStringLiteral("New cut"));
    QCOMPARE(read.owner(), Qorm::OwnerData(QStringLiteral("bob"), 4));
    // QDateTime compares points in time, so a local time would be equal here as well. The check of
    // the time spec that follows is what proves that the value is returned in UTC.
    QCOMPARE(read.aafWriteTime(), local.toUTC());
    QCOMPARE(read.aafWriteTime().timeSpec(), Qt::UTC);
    QCOMPARE(read.proxyWriteTime(), local.addSecs(180).toUTC());
    QCOMPARE(read.videoFrameRate(), pal());
    QCOMPARE(read.timecodePeriod().start(), tc(10, 0, 0, 0));
    QCOMPARE(read.timecodePeriod().end(), tc(10, 0, 30, 0));
    QCOMPARE(read.assetData().comments(), QStringLiteral("first cut"));
    QCOMPARE(read.assetData().uuid(), sequence.assetData().uuid());
    QVERIFY(read.isValid());
    QVERIFY(!read.isDirty());
    // UUID, asset id and sequence id must lead to the same pair of rows, whichever of them the
    // caller starts from.
    QCOMPARE(SQL::Sequence::getSequence(sequence.assetData().uuid(), false).sequenceID(), id);
    QCOMPARE(SQL::Sequence::sequenceDatabaseIdFromUuid(sequence.assetData().uuid()), id);
    QCOMPARE(SQL::Sequence::sequenceIdForAssetId(sequence.assetData().assetID()), id);
    QCOMPARE(SQL::Sequence::assetDetails(id, false).assetID(), sequence.assetData().assetID());
}

void TestSequences::createOwnerFromName_data()
{
    QTest::addColumn<Qorm::OwnerData>("owner");
    QTest::addColumn<QVariant>("stored");

    // An id takes precedence over the name: user 4 is "bob", and "whoever" names no user, but 4 is
    // stored all the same.
    QTest::newRow("id") << Qorm::OwnerData(QStringLiteral("whoever"), 4) << QVariant(4);
    // With id -1 the name is looked up among the users, and "ada" gives 3. A name that nobody has
    // is stored as NULL, and the create still succeeds.
    QTest::newRow("known name, no id") << Qorm::OwnerData(QStringLiteral("ada"), -1) << QVariant(3);
    QTest::newRow("unknown name") << Qorm::OwnerData(QStringLiteral("eve"), -1) << QVariant();
    QTest::newRow("no owner") << Qorm::OwnerData() << QVariant();
}

void TestSequences::createOwnerFromName()
{
    QFETCH(Qorm::OwnerData, owner);
    QFETCH(QVariant, stored);

    Qorm::SequenceData sequence = newSequence(QStringLiteral("owned"));
    sequence.setOwner(owner);
    QVERIFY(SQL::Sequence::createSequence(sequence));
    DirectConnection direct;
    const QVariant value = direct.value(
        QStringLiteral("SELECT owner_id FROM qorm_bins.sequences WHERE sequence_id = ?"), {sequence.sequenceID()});
    QCOMPARE(value.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(value.toInt(), stored.toInt());
}

// A create writes to two tables, so each of them is refused in turn. Whichever insert comes first,
// one of the rows has to undo a write already made.
void TestSequences::failedCreateLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("sequence insert refused") << gSequences;
    QTest::newRow("asset insert refused") << gAssets;
}

void TestSequences::failedCreateLeavesNothing()
{
    QFETCH(QString, table);

    DirectConnection direct;
    const QStringList sequencesBefore = snapshot(direct, gSequences, QStringLiteral("sequence_id"));
    const QStringList assetsBefore = snapshot(direct, gAssets, QStringLiteral("asset_id"));
    Qorm::SequenceData sequence = newSequence(QStringLiteral("refused"));
    // The braces limit the refusal to the first attempt; once they close, the second create below
    // can go through.
    sequence.assetData().setComments(QStringLiteral("kept"));
    {
        FailureInjector refused(direct, table);
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QVERIFY(!SQL::Sequence::createSequence(sequence));
    }
    QCOMPARE(snapshot(direct, gSequences, QStringLiteral("sequence_id")), sequencesBefore);
    QCOMPARE(snapshot(direct, gAssets, QStringLiteral("asset_id")), assetsBefore);
    // Both ids must be back at -1, even if one insert had already handed out an id before the
    // other was refused. Otherwise the record would look stored and could not simply be created
    // again.
    QCOMPARE(sequence.sequenceID(), -1);
    QCOMPARE(sequence.assetData().assetID(), -1);
    QVERIFY(sequence.isDirty(Qorm::SequenceFieldName));
    QVERIFY(sequence.assetData().isDirty(Qorm::AssetComments));

    // The same record goes in once the table takes it.
    QVERIFY(SQL::Sequence::createSequence(sequence));
    QCOMPARE(direct.count(gSequences), sequencesBefore.size() + 1);
    QCOMPARE(direct.count(gAssets), assetsBefore.size() + 1);
}

void TestSequences::readPeriodsAndProjects_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<QList<int>>("projects");
    QTest::addColumn<bool>("nullPeriod");
    QTest::addColumn<Media::Timecode>("readStart");
    QTest::addColumn<int>("project");

    QTest::newRow("both, one project") << QVariant(tcText(10, 0, 0, 0)) << QVariant(tcText(10, 1, 0, 0))
                                       << QList<int> {4} << false << tc(10, 0, 0, 0) << 4;
    // A missing start counts as 0:00:00:00 as long as there is an end. With two linked projects
    // there is no single answer, so the project id is -1, just as with none.
    QTest::newRow("end only: from frame 0, two projects")
        << QVariant() << QVariant(tcText(10, 1, 0, 0)) << QList<int> {4, 8} << false << tc(0, 0, 0, 0) << -1;
    // The reverse does not hold: a start without an end gives no period at all.
    QTest::newRow("start only: no period, no project")
        << QVariant(tcText(10, 0, 0, 0)) << QVariant() << QList<int>() << true << Media::Timecode() << -1;
    QTest::newRow("missing texts") << QVariant(QStringLiteral("--:--:--:--")) << QVariant(QString()) << QList<int>()
                                   << true << Media::Timecode() << -1;
}

void TestSequences::readPeriodsAndProjects()
{
    QFETCH(QVariant, start);
    QFETCH(QVariant, end);
    QFETCH(QList<int>, projects);
    QFETCH(bool, nullPeriod);
    QFETCH(Media::Timecode, readStart);
    QFETCH(int, project);

    DirectConnection direct;
    // A missing value is bound as a null of string type, so that the column is set to NULL.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.sequences SET timecode_start = ?, timecode_end = ? WHERE "
                                       "sequence_id = 5"),
        {start.isNull() ? QVariant(QVariant::String) : start, end.isNull() ? QVariant(QVariant::String) : end}));
    for (const int id : projects)
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id, sequence_id ) VALUES( ?, 5 )"),
            {id}));

    const Qorm::SequenceData read = SQL::Sequence::getSequence(5, false);
    QCOMPARE(read.sequenceID(), 5);
    QCOMPARE(read.timecodePeriod().isNull(), nullPeriod);
    // The start has a meaning only when there is a period, so it is not compared for rows that
    // expect none.
    if (!nullPeriod)
        QCOMPARE(read.timecodePeriod().start(), readStart);
    QCOMPARE(read.projectID(), project);
    // The two entries from init() arrive with the sequence; no separate call for them is needed.
    QCOMPARE(read.entries().size(), 2);
    QCOMPARE(read.owner(), Qorm::OwnerData());
    QVERIFY(!read.isDirty());
}

// Id -1 and a null UUID are turned away without a query. Id 0 is not: it costs one statement and
// then gives an empty record, unlike the entry lookups and the writers here, which refuse 0 up
// front.
void TestSequences::readRefusals()
{
    {
        StatementLog log;
        QCOMPARE(SQL::Sequence::getSequence(-1, false).sequenceID(), -1);
        QCOMPARE(SQL::Sequence::getSequence(QUuid(), false).sequenceID(), -1);
        QVERIFY(log.statements().isEmpty());
    }
    StatementLog log;
    QCOMPARE(SQL::Sequence::getSequence(0, false).sequenceID(), -1);
    QCOMPARE(log.statements().size(), 1);
    QCOMPARE(SQL::Sequence::getSequence(99, false).sequenceID(), -1);
}

void TestSequences::updateWritesSequenceAndAsset()
{
    DirectConnection direct;
    Qorm::SequenceData sequence = SQL::Sequence::getSequence(5, false);
    sequence.setName(QStringLiteral("Cut A2"));
    sequence.assetData().setComments(QStringLiteral("director's note"));
    sequence.setAafWriteTime(QDateTime(QDate(2024, 7, 1), QTime(8, 0), Qt::LocalTime));
    QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::Updated);
    QVERIFY(!sequence.isDirty());
    QVERIFY(!sequence.assetData().isDirty());

    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM qorm_bins.sequences WHERE sequence_id = 5")).toString(),
        QStringLiteral("Cut A2"));
    QCOMPARE(direct.value(QStringLiteral("SELECT comments FROM velmorant.assets WHERE asset_id = 50")).toString(),
        QStringLiteral("director's note"));
    QCOMPARE(storedDate(direct, QStringLiteral("aaf_write_time"), 5), QStringLiteral("2024-07-01 06:00:00"));
    // Name, comment and write time touch two tables in one call, yet the revision rises once, from
    // 1 to 2. The record in memory follows, so it matches the row without being read again.
    QCOMPARE(revision(direct, 50), 2);
    QCOMPARE(sequence.assetData().revision(), 2);

    // The asset's own change alone is written too.
    sequence.assetData().setComments(QStringLiteral("second note"));
    QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::Updated);
    QCOMPARE(direct.value(QStringLiteral("SELECT comments FROM velmorant.assets WHERE asset_id = 50")).toString(),
        QStringLiteral("second note"));

    // The period writes both columns.
    sequence.setTimecodePeriod(Media::TimecodePeriod(tc(9, 0, 0, 0), tc(9, 0, 10, 0)));
    QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::Updated);
    QCOMPARE(SQL::Sequence::getSequence(5, false).timecodePeriod().start(), tc(9, 0, 0, 0));

    // The updates above cleared the marks, so nothing is left to write, and the call must find
    // that out without asking the database.
    StatementLog log;
    QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::Unchanged);
    QVERIFY(log.statements().isEmpty());
}

void TestSequences::updateKeepsMarksNotWritten()
{
    Qorm::SequenceData sequence = SQL::Sequence::getSequence(5, false);
    // Works on a copy of the list, so the changed entry has to be put back with setEntries().
    QList<Qorm::SequenceEntryData> entries = sequence.entries();
    entries[0].setName(QStringLiteral("entry change"));
    sequence.setEntries(entries);
    sequence.setProjectID(12);
    sequence.setName(QStringLiteral("renamed"));
    QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::Updated);
    // The project id is no column here and the entries have writers of their own.
    QCOMPARE(sequence.dirty(), QSet<int> {Qorm::SequenceFieldProjectID});
    // The entry's own mark must outlive the update of its sequence, or a later
    // updateSequenceEntry() would find nothing to write.
    QVERIFY(sequence.entries().at(0).isDirty(Qorm::SequenceEntryName));
}

// The same two points of failure as for a create: whichever table refuses, the change to the other
// must not remain.
void TestSequences::failedUpdateWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("sequence row refused") << gSequences;
    QTest::newRow("asset row refused") << gAssets;
}

void TestSequences::failedUpdateWritesNothing()
{
    QFETCH(QString, table);

    DirectConnection direct;
    const QStringList sequencesBefore = snapshot(direct, gSequences, QStringLiteral("sequence_id"));
    const QStringList assetsBefore = snapshot(direct, gAssets, QStringLiteral("asset_id"));
    Qorm::SequenceData sequence = SQL::Sequence::getSequence(5, false);
    sequence.setName(QStringLiteral("never"));
    sequence.assetData().setComments(QStringLiteral("never either"));
    {
        FailureInjector refused(direct, table, FailureInjector::Event::Update);
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::UpdateFailed);
    }
    QCOMPARE(snapshot(direct, gSequences, QStringLiteral("sequence_id")), sequencesBefore);
    QCOMPARE(snapshot(direct, gAssets, QStringLiteral("asset_id")), assetsBefore);
    // Both marks must survive, also the one for the table that would have taken its write, since
    // that write was undone too.
    QVERIFY(sequence.isDirty(Qorm::SequenceFieldName));
    QVERIFY(sequence.assetData().isDirty(Qorm::AssetComments));

    // The same record is written with no change set again; the marks that were kept are enough to
    // repeat the whole update.
    QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::Updated);
    QVERIFY(!sequence.isDirty());
}

// The second column tells whether the refusal may reach the database: 0 and -1 can be rejected on
// sight, while 99 has to be looked up first.
void TestSequences::updateRefused_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<bool>("statements");
    QTest::newRow("id 0") << 0 << false;
    QTest::newRow("id -1") << -1 << false;
    QTest::newRow("no such sequence") << 99 << true;
}

void TestSequences::updateRefused()
{
    QFETCH(int, sequenceId);
    QFETCH(bool, statements);

    DirectConnection direct;
    const QStringList before = snapshot(direct, gSequences, QStringLiteral("sequence_id"));
    Qorm::SequenceData sequence = newSequence(QStringLiteral("nowhere"));
    sequence.setSequenceID(sequenceId);
    // Started after the snapshot and the setup, so that it covers the update call alone.
    StatementLog log;
    QCOMPARE(SQL::Sequence::updateSequence(sequence), Database::Util::UpdateFailed);
    QCOMPARE(!log.statements().isEmpty(), statements);
    // For id 99 statements are expected, but none may be an update in qorm_bins: the missing
    // sequence has to be noticed before its row is written.
    for (const QString &statement : log.statements())
        QVERIFY2(!statement.contains(QLatin1String("UPDATE qorm_bins")), qPrintable(statement));
    QVERIFY(sequence.isDirty(Qorm::SequenceFieldName));
    QCOMPARE(snapshot(direct, gSequences, QStringLiteral("sequence_id")), before);
}

void TestSequences::deleteTakesAsset()
{
    DirectConnection direct;
    QVERIFY(SQL::Sequence::deleteSequence(6));
    // The condition is appended to the table name, because count() takes the text that names what
    // to count.
    QCOMPARE(direct.count(gSequences + QStringLiteral(" WHERE sequence_id = 6")), 0);
    QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_id = 60")), 0);
    QCOMPARE(direct.count(gAssets), 1);
    // Entries are not the delete's.
    QCOMPARE(direct.count(gEntries), 2);
}

// Refusing the asset delete shows that the two deletes stand or fall together: sequence 5 must not
// vanish while asset 50 stays behind.
void TestSequences::failedAssetDeleteKeepsSequence()
{
    DirectConnection direct;
    const QStringList sequencesBefore = snapshot(direct, gSequences, QStringLiteral("sequence_id"));
    const QStringList assetsBefore = snapshot(direct, gAssets, QStringLiteral("asset_id"));
    {
        FailureInjector refused(direct, gAssets, FailureInjector::Event::Delete);
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QVERIFY(!SQL::Sequence::deleteSequence(5));
    }
    QCOMPARE(snapshot(direct, gSequences, QStringLiteral("sequence_id")), sequencesBefore);
    QCOMPARE(snapshot(direct, gAssets, QStringLiteral("asset_id")), assetsBefore);
}

void TestSequences::deleteRefused_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::newRow("id 0") << 0;
    QTest::newRow("id -1") << -1;
}

// Ids that cannot name a row are reported as a failure, not as "already gone", and no statement is
// sent. The count of 2 is the pair of sequences from init().
void TestSequences::deleteRefused()
{
    QFETCH(int, sequenceId);
    DirectConnection direct;
    StatementLog log;
    QVERIFY(!SQL::Sequence::deleteSequence(sequenceId));
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(direct.count(gSequences), 2);
}

void TestSequences::lookups()
{
    QVERIFY(SQL::Sequence::isKnownSequence(5));
    QVERIFY(!SQL::Sequence::isKnownSequence(99));
    QStringList names = SQL::Sequence::sequenceNames();
    names.sort();
    // The apostrophe sorts before the letter A, so "Cut 'B'" comes first.
    QCOMPARE(names, (QStringList {QStringLiteral("Cut 'B'"), QStringLiteral("Cut A")}));
    QCOMPARE(SQL::Sequence::sequenceNames(6), QStringLiteral("Cut 'B'"));
    // An unknown id gives a null string, which callers can tell apart from a sequence whose name
    // is empty.
    QVERIFY(SQL::Sequence::sequenceNames(99).isNull());
    QCOMPARE(SQL::Sequence::matchingSequenceIds(QStringLiteral("Cut 'B'")), QList<int> {6});
    // A match has to be exact: neither another case nor a trailing space finds "Cut A". A plain
    // comparison in SQL can accept both, depending on the collation.
    QCOMPARE(SQL::Sequence::matchingSequenceIds(QStringLiteral("cut a")), QList<int>());
    QCOMPARE(SQL::Sequence::matchingSequenceIds(QStringLiteral("Cut A ")), QList<int>());
    // Clips 8 and 9 are the ones init() places in sequence 5; clip 10 is in none.
    QVERIFY(SQL::Sequence::isClipInASequence(9));
    QVERIFY(!SQL::Sequence::isClipInASequence(10));
    QCOMPARE(SQL::Sequence::sequenceIdsUsingClip(8), QList<int> {5});
    QCOMPARE(SQL::Sequence::sequenceIdForAssetId(60), 6);
    QCOMPARE(SQL::Sequence::sequenceIdForAssetId(61), -1);
    QCOMPARE(SQL::Sequence::assetDetails(99, false).assetID(), -1);
}

// Runs the tests with a core application, so no display is needed. The include after it brings in
// the meta-object code, which has to be compiled here because the Q_OBJECT class is defined in
// this source and not in a header.
QTEST_GUILESS_MAIN(TestSequences)
#include "tst_sequences.moc"
