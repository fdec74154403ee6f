// The sites table read and written directly: field conversions, insert, dirty-only update,
// lookups, deletion, moving the local site and the synchronisation with the installation's list,
// which is refused for an empty list and undone as a whole when one of its writes fails.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/sites/Sites.h"
#include "records/base/RecordClock.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

#include <algorithm>

using Database::Connection;
using DatabaseTest::DirectConnection;
namespace Sites = SQL::Sites;

// Lets QTest columns and QFETCH carry the result enumeration. The macro has to stand outside any
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

// The table name with its schema, as direct.empty(), direct.count() and the failure injector take
// it.
const QString gSites = QStringLiteral("velmorant.sites");
// Four fixed identities keep the expected rows readable: the local site, a live remote one, one
// stored as already deleted, and one that a test adds or looks for in vain.
const QUuid gLocal(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"));
const QUuid gRemote(QStringLiteral("{7d444840-9dc0-11d1-b245-5ffdce74fad2}"));
const QUuid gGone(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
const QUuid gNew(QStringLiteral("{6fa459ea-ee8a-3ca4-894e-db77e160355e}"));

// The clock of the deletion times: a whole second, as the column keeps it.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC);
}

using Recorder = DatabaseTest::StatementLog;

// Filled by position in brace lists, so the order of the members is part of its use: a member
// inserted in the middle would shift the values of the existing callers. Trailing members may be
// left out and take the defaults.
struct SiteRow
{
    QString uuid;
    QString name;
    QString label;
    int isLocal = 0;
    // UTC text, or empty for NULL.
    QString deleted;
    // The defaults describe a live remote site: not connected, storage on, no colour and a fixed
    // host name.
    int connected = 0;
    int storage = 1;
    // A null unsigned value, which is bound as SQL NULL.
    QVariant color = QVariant(QVariant::UInt);
    QString hostname = QStringLiteral("gw.example.org");
};

// Inserts a row without going through Sites, so a test of reading does not depend on the code that
// writes. Returns the new id, or -1 if the insert fails.
int addSite(DirectConnection &direct, const SiteRow &row)
{
    if (!direct.exec(QStringLiteral("INSERT INTO velmorant.sites (uuid, name, label, color, hostname, is_local, "
                                    "deleted, connected, storage) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.uuid, row.name, row.label, row.color, row.hostname, row.isLocal,
                row.deleted.isEmpty() ? QVariant(QVariant::String) : QVariant(row.deleted), row.connected,
                row.storage}))
        return -1;
    // The highest id is the row just inserted, provided that ids are handed out in rising order
    // and nothing else inserts meanwhile.
    return direct.value(QStringLiteral("SELECT MAX(site_id) FROM velmorant.sites")).toInt();
}

// Reads one cell as text, with NULL spelled out so that it differs from an empty text. A date-time
// arrives as a QDateTime and turns into ISO text with a T and milliseconds, unlike the server's
// own text in row().
QString column(DirectConnection &direct, const QString &name, int siteId)
{
    // A column name cannot be a bound parameter, so it is put into the statement itself; the id is
    // bound.
    const QVariant value
        = direct.value(QStringLiteral("SELECT %1 FROM velmorant.sites WHERE site_id=?").arg(name), {siteId});
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

// The whole row as text, for comparing before and after.
QString row(DirectConnection &direct, int siteId)
{
    // CONCAT_WS leaves out NULL arguments, so a NULL colour or deletion time would shift all later
    // parts. IFNULL keeps them in place: the uuid is always part 0 and connected part 7, which
    // migrateLocalSite() relies on.
    return direct
        .value(QStringLiteral("SELECT CONCAT_WS('|', uuid, name, label, IFNULL(color, 'NULL'), hostname, is_local, "
                              "IFNULL(deleted, 'NULL'), connected, storage) FROM velmorant.sites WHERE site_id=?"),
            {siteId})
        .toString();
}

QStringList allRows(DirectConnection &direct)
{
    // The rows come in the order of their ids, so two snapshots can be compared as lists. On an
    // empty table GROUP_CONCAT gives NULL, which becomes an empty text, and SkipEmptyParts turns
    // that into no rows instead of a lookup of id 0.
    QStringList rows;
    const QString ids = direct
                            .value(QStringLiteral("SELECT GROUP_CONCAT(site_id ORDER BY site_id) FROM "
                                                  "velmorant.sites"))
                            .toString();
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rows << row(direct, id.toInt());
    return rows;
}

QStringList uuidsOf(const QList<Qorm::SiteData> &sites)
{
    // Reduces a list of records to the text form of their UUIDs, keeping the order, so a mismatch
    // in a QCOMPARE names the sites.
    QStringList uuids;
    for (const Qorm::SiteData &site : sites)
        uuids << uuidToStrippedString(site.uuid());
    return uuids;
}

// A site as the installation would list it: no database id and no stored values beyond these four.
// A sync therefore has to find the matching row by UUID.
Qorm::SiteData given(const QUuid &uuid, const QString &name, const QString &label, bool local)
{
    Qorm::SiteData site;
    site.setUuid(uuid);
    site.setName(name);
    site.setLabel(label);
    site.setIsLocal(local);
    return site;
}

} // namespace

// Most tests put rows in through a DirectConnection, call a function of Sites, and look at the
// table through the DirectConnection again, so reading errors in Sites cannot hide writing errors.
// Where a test needs the statements or warnings, it creates a recorder just before the calls it
// watches. The order of the tests does not matter, because init() empties the table.
class TestSites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void fieldNames_data();
    void fieldNames();
    void createStoresEveryField();
    void createKeepsUuidAndMarks();
    void readById();
    void badReadsSendNothing();
    void lookups();
    void updateWritesDirtyFields();
    void updateResults_data();
    void updateResults();
    void failedUpdateKeepsMarks();
    void deletion();
    void migrateLocalSite_data();
    void migrateLocalSite();
    void syncWritesWhatChanged();
    void syncRefusesEmptyList();
    void syncMarksOnlyLiveVanishedSites();
    void failedSyncWritesNothing_data();
    void failedSyncWritesNothing();

private:
    // Both are members so that they last for the whole run and not just for initTestCase().
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestSites::initTestCase()
{
    // The order counts: the server has to be available and chosen before the program's connection
    // is opened. A failure at any of these steps ends the run before the first test, with the
    // server's reason in the output.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    // From here on deletion times come from fixedNow(), so the sync tests can compare them to the
    // second.
    RecordClock::setNowFunction(&fixedNow);
}

void TestSites::init()
{
    // Runs before every test and before every row of a data-driven one, so each starts with no
    // sites.
    DirectConnection direct;
    QVERIFY2(direct.empty({gSites}), qPrintable(direct.lastError()));
}

void TestSites::cleanupTestCase()
{
    // Puts the real clock back. This slot also runs when initTestCase() has failed, so the
    // connection may not exist and is removed only if it does.
    RecordClock::setNowFunction(nullptr);
    if (Connection::haveInstance())
        Connection::remove();
}

void TestSites::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");
    // Each column accepts a family of types, since the conversions depend on whether a number, a
    // text or a date-time arrives and not on its width.
    const QStringList integer {"int", "bigint", "smallint", "mediumint", "tinyint"};
    const QStringList text {"varchar", "text", "char"};
    QTest::newRow("site_id") << "site_id" << integer;
    QTest::newRow("uuid") << "uuid" << text;
    QTest::newRow("name") << "name" << text;
    QTest::newRow("label") << "label" << text;
    QTest::newRow("color") << "color" << integer;
    QTest::newRow("hostname") << "hostname" << text;
    QTest::newRow("is_local") << "is_local" << integer;
    QTest::newRow("deleted") << "deleted" << QStringList {"datetime", "timestamp"};
    QTest::newRow("connected") << "connected" << integer;
    QTest::newRow("storage") << "storage" << integer;
}

void TestSites::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA='velmorant' AND TABLE_NAME='sites' AND COLUMN_NAME=?"),
                                 {column})
                             .toString();
    // The type is shown on failure. An empty text there means that the column was not found at
    // all.
    QVERIFY2(types.contains(type), qPrintable(type));
}

void TestSites::fieldNames_data()
{
    // Raw numbers are used so that the rows can also cover values without a column. "writes" and
    // "reads" say whether a conversion exists in that direction.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<bool>("reads");
    // The id has a column name but is converted in neither direction: it serves as the row's key
    // and is not one of the fields written or read.
    QTest::newRow("id") << 0 << "site_id" << false << false;
    QTest::newRow("uuid") << 1 << "uuid" << true << true;
    QTest::newRow("name") << 2 << "name" << true << true;
    QTest::newRow("label") << 3 << "label" << true << true;
    QTest::newRow("colour") << 4 << "color" << true << true;
    QTest::newRow("5") << 5 << "" << false << false;
    QTest::newRow("local") << 6 << "is_local" << true << true;
    // The WAN address is part of a site but has no column. The LAN address in the next row is kept
    // in "hostname".
    QTest::newRow("WAN address") << 7 << "" << false << false;
    QTest::newRow("LAN address") << 8 << "hostname" << true << true;
    QTest::newRow("deleted") << 9 << "deleted" << true << true;
    QTest::newRow("connected") << 10 << "connected" << true << true;
    QTest::newRow("storage") << 11 << "storage" << true << true;
    // The largest value the enumeration can hold.
    QTest::newRow("outside") << 15 << "" << false << false;
}

void TestSites::fieldNames()
{
    QFETCH(int, field);
    QFETCH(QString, name);
    QFETCH(bool, writes);
    QFETCH(bool, reads);
    const auto number = Qorm::SiteDataField(field);
    MessageCapture capture;
    QCOMPARE(Sites::databaseFieldName(number), name);
    Qorm::SiteData site;
    // The UUID is set so that the record has one to convert; a valid result then tells whether the
    // field can be written.
    site.setUuid(gLocal);
    QCOMPARE(Sites::toDBValue(site, number).isValid(), writes);
    // "1" is neither a UUID nor a date, yet those fields must return true as well: the result says
    // whether the field is read, not whether the text made sense.
    QCOMPARE(Sites::fromDBValue(site, number, QVariant(QStringLiteral("1"))), reads);
    // One warning is due for each call that has no answer. The id gives 0 + 1 + 1 = 2, field 5
    // gives 1 + 1 + 1 = 3 and an ordinary field none.
    const int expected = (name.isEmpty() ? 1 : 0) + (writes ? 0 : 1) + (reads ? 0 : 1);
    QCOMPARE(capture.warnings().size(), expected);
}

void TestSites::createStoresEveryField()
{
    // The deletion time goes in as UTC from a local time east of it.
    PinnedTimeZone zone("ZUR-2");
    // Every field gets a value, and the ones with a simple default get the opposite of it, so a
    // column left out of the insert shows up.
    Qorm::SiteData site = given(gRemote, QStringLiteral("Remote"), QStringLiteral("remote-label"), false);
    site.setColor(QColor(0x12, 0x34, 0x56));
    site.setGatewayLanAddress(QStringLiteral("10.0.0.2:8080"));
    site.setGatewayWanAddress(QStringLiteral("wan.example.org"));
    // In a zone such as "ZUR-2" the sign counts westwards, so local time is UTC+2 and 12:00 must
    // be stored as 10:00.
    site.setDeleted(QDateTime(QDate(2025, 7, 1), QTime(12, 0), Qt::LocalTime));
    site.setConnected(true);
    site.setStorageEnabled(false);

    QVERIFY(Sites::createSite(site));
    QVERIFY(site.databaseId() > 0);
    DirectConnection direct;
    // The colour is stored as the unsigned number of rgb(), which includes full opacity:
    // 0xff123456, or 4279383126. That is beyond a signed 32-bit integer.
    QCOMPARE(row(direct, site.databaseId()),
        QStringLiteral("%1|Remote|remote-label|%2|10.0.0.2:8080|0|2025-07-01 10:00:00|1|0")
            .arg(uuidToStrippedString(gRemote))
            .arg(QColor(0x12, 0x34, 0x56).rgb()));

    const Qorm::SiteData read = Sites::getSite(site.databaseId());
    QCOMPARE(read.deleted(), QDateTime(QDate(2025, 7, 1), QTime(10, 0), Qt::UTC));
    // QDateTime compares moments, so the check above would also pass for a local time. The time
    // kind needs this check of its own.
    QCOMPARE(read.deleted().timeSpec(), Qt::UTC);
    QCOMPARE(read.color(), QColor(0x12, 0x34, 0x56));
    // The WAN address set before the insert is lost, because no column keeps it.
    QCOMPARE(read.gatewayWanAddress(), QString());
}

void TestSites::createKeepsUuidAndMarks()
{
    // Starts without a UUID: createSite() has to make one and hand it back in the record along
    // with the new id.
    Qorm::SiteData site;
    site.setName(QStringLiteral("fresh"));
    QVERIFY(Sites::createSite(site));
    QVERIFY(!site.uuid().isNull());
    // The mark of the UUID is gone once it is stored, but the name stays marked although it was
    // written too. A caller cannot take a clean record for granted after an insert.
    QVERIFY(!site.isDirty(Qorm::SiteDataUuid));
    QVERIFY(site.isDirty(Qorm::SiteDataName));
    DirectConnection direct;
    QCOMPARE(column(direct, QStringLiteral("uuid"), site.databaseId()), uuidToStrippedString(site.uuid()));
    // An invalid colour is stored as NULL.
    QCOMPARE(column(direct, QStringLiteral("color"), site.databaseId()), QStringLiteral("NULL"));

    // Set up after the first site is stored, so it refuses only the insert that follows.
    DatabaseTest::FailureInjector failing(direct, gSites);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Qorm::SiteData refused = given(gNew, QStringLiteral("n"), QStringLiteral("l"), false);
    QVERIFY(!Sites::createSite(refused));
    // A refused insert must leave the record without an id; otherwise a later update would aim at
    // a row that does not exist.
    QCOMPARE(refused.databaseId(), -1);
}

void TestSites::readById()
{
    // "ZUR+5" is five hours behind UTC. If the stored 23:30 were read as local time, it would
    // become 04:30 UTC on the next day and the check of the deletion time would fail.
    PinnedTimeZone zone("ZUR+5");
    DirectConnection direct;
    // Connected is 1 and storage 0, the reverse of the row's defaults, so that two swapped columns
    // would be noticed.
    SiteRow stored {uuidToStrippedString(gLocal), QStringLiteral("Local"), QStringLiteral("local-label"), 1,
        QStringLiteral("2024-12-31 23:30:00"), 1, 0, QVariant(uint(QColor(Qt::red).rgb()))};
    const int id = addSite(direct, stored);
    const Qorm::SiteData site = Sites::getSite(id);
    QVERIFY(site.isValid());
    QCOMPARE(site.databaseId(), id);
    QCOMPARE(site.uuid(), gLocal);
    QCOMPARE(site.name(), QStringLiteral("Local"));
    QCOMPARE(site.label(), QStringLiteral("local-label"));
    QCOMPARE(site.color(), QColor(Qt::red));
    QCOMPARE(site.gatewayLanAddress(), QStringLiteral("gw.example.org"));
    QVERIFY(site.isLocal());
    QCOMPARE(site.deleted(), QDateTime(QDate(2024, 12, 31), QTime(23, 30), Qt::UTC));
    QVERIFY(site.connected());
    QVERIFY(!site.storageEnabled());
    // Filling a record from its row must not mark anything, or the next updateSite() would write
    // every field back.
    QVERIFY(!site.isDirty());

    // A row without UUID reads as a record that is not valid, which the full list leaves out.
    const int blank = addSite(direct, {QStringLiteral(""), QStringLiteral("blank"), QStringLiteral("blank")});
    QVERIFY(!Sites::getSite(blank).isValid());
    // The record is invalid but still carries its id, so the caller can tell a row without UUID
    // from a row that is not there.
    QCOMPARE(Sites::getSite(blank).databaseId(), blank);
    const QList<Qorm::SiteData> all = Sites::getAllSites();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().databaseId(), id);

    Recorder recorder;
    // The sum of two positive ids is larger than either, so no row has it: with ids 1 and 2 this
    // asks for 3.
    QVERIFY(!Sites::getSite(id + blank).isValid());
    QVERIFY(recorder.warned(QStringLiteral("SQL::Sites::getSite: incorrect number of values")));
}

void TestSites::badReadsSendNothing()
{
    DirectConnection direct;
    // This row has an empty UUID, name and label. A lookup that sent its empty argument to the
    // server would find it, so it has to be there for the test to mean something.
    addSite(direct, {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});
    Recorder recorder;
    QCOMPARE(Sites::getSite(0).databaseId(), -1);
    QCOMPARE(Sites::getSite(-1).databaseId(), -1);
    QVERIFY(!Sites::getSite(QUuid()).isValid());
    QVERIFY(!Sites::findByName(QString()).isValid());
    QCOMPARE(Sites::databaseIdFromUuid(QUuid()), -1);
    // The ids 0 and -1, the null UUID and the empty name are all turned away before a statement is
    // built, and not by an empty result.
    QCOMPARE(recorder.statements(), QStringList());
}

void TestSites::lookups()
{
    DirectConnection direct;
    // The texts are crossed on purpose: "Home" is the label of the local site and the name of the
    // remote one, so a search in the wrong column finds the wrong row.
    const int local
        = addSite(direct, {uuidToStrippedString(gLocal), QStringLiteral("Local"), QStringLiteral("Home"), 1});
    const int remote
        = addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Home"), QStringLiteral("Away"), 0});
    QCOMPARE(Sites::getSite(gRemote).databaseId(), remote);
    QVERIFY(!Sites::getSite(gNew).isValid());
    QCOMPARE(Sites::databaseIdFromUuid(gLocal), local);
    QCOMPARE(Sites::databaseIdFromUuid(gNew), -1);
    // By label, not by name.
    QCOMPARE(Sites::findByName(QStringLiteral("Home")).databaseId(), local);
    QCOMPARE(Sites::findByName(QStringLiteral("Away")).databaseId(), remote);
    QVERIFY(!Sites::findByName(QStringLiteral("Local")).isValid());
    QCOMPARE(Sites::getLocal().databaseId(), local);

    // Two local sites: a warning, and the first one.
    addSite(direct, {uuidToStrippedString(gNew), QStringLiteral("Also"), QStringLiteral("Also"), 1});
    // Created after the second local site is inserted, so it records getLocal() alone.
    Recorder recorder;
    QCOMPARE(Sites::getLocal().databaseId(), local);
    QVERIFY(recorder.warned(QStringLiteral("More than 1 local site in the database")));

    // With no rows left, the lookup of the local site gives an invalid record and the full list is
    // empty.
    QVERIFY(direct.empty({gSites}));
    QVERIFY(!Sites::getLocal().isValid());
    QVERIFY(Sites::getAllSites().isEmpty());
}

void TestSites::updateWritesDirtyFields()
{
    // "ZUR-3" is UTC+3, so the local 03:04:05 set below must reach the table as 00:04:05 on the
    // same day.
    PinnedTimeZone zone("ZUR-3");
    DirectConnection direct;
    const int id = addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Remote"), QStringLiteral("R")});
    // A second row that must stay as it is: it would change if the update lacked its condition on
    // the id.
    const int other = addSite(direct, {uuidToStrippedString(gLocal), QStringLiteral("Local"), QStringLiteral("L")});
    const QString otherBefore = row(direct, other);
    Qorm::SiteData site = Sites::getSite(id);
    site.setLabel(QStringLiteral("R2"));
    site.setDeleted(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
    // Marks a field that has no column. The update must leave it out of the statement, still
    // succeed, and clear its mark with the others.
    site.setGatewayWanAddress(QStringLiteral("no column"));

    QCOMPARE(Sites::updateSite(site), Database::Util::Updated);
    QVERIFY(!site.isDirty());
    // The name, host name and storage flag were not marked and keep their stored values; only the
    // label and the deletion time differ from the inserted row.
    QCOMPARE(row(direct, id),
        QStringLiteral("%1|Remote|R2|NULL|gw.example.org|0|2026-01-02 00:04:05|0|1")
            .arg(uuidToStrippedString(gRemote)));
    QCOMPARE(row(direct, other), otherBefore);
}

void TestSites::updateResults_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<Database::Util::UpdateResult>("result");
    // "sends" separates the calls refused beforehand from those that reach the server; "marksKept"
    // tells whether the change is still pending afterwards.
    QTest::addColumn<bool>("sends");
    QTest::addColumn<bool>("marksKept");
    // id 1 stands for the stored site, 2 for an id that has no row.
    QTest::newRow("nothing dirty") << 1 << false << Database::Util::Unchanged << false << false;
    QTest::newRow("stored site") << 1 << true << Database::Util::Updated << true << false;
    // An id below 1 cannot belong to a row, so the update fails without a statement. The marks
    // stay, and the change is not lost.
    QTest::newRow("id 0") << 0 << true << Database::Util::UpdateFailed << false << true;
    QTest::newRow("id -1") << -1 << true << Database::Util::UpdateFailed << false << true;
    QTest::newRow("negative id") << -7 << true << Database::Util::UpdateFailed << false << true;
    // The statement itself succeeds but matches no row. That has to count as a failure; reporting
    // Updated would drop the change.
    QTest::newRow("id without row") << 2 << true << Database::Util::UpdateFailed << true << true;
}

void TestSites::updateResults()
{
    QFETCH(int, id);
    QFETCH(bool, dirty);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(bool, sends);
    QFETCH(bool, marksKept);
    DirectConnection direct;
    const int stored = addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Remote"), QStringLiteral("R")});
    Qorm::SiteData site = Sites::getSite(stored);
    // Case 1 keeps the id that was read. Case 2 becomes the stored id plus 100, which no row has,
    // since the table holds just this one. The others are used as they are.
    if (id != 1)
        site.setDatabaseId(id == 2 ? stored + 100 : id);
    if (dirty)
        site.setName(QStringLiteral("changed"));

    // Created after the insert and the read, so the statements it holds come from updateSite()
    // alone.
    Recorder recorder;
    QCOMPARE(Sites::updateSite(site), result);
    QCOMPARE(!recorder.statements().isEmpty(), sends);
    QCOMPARE(site.isDirty(), marksKept);
    // A warning has to appear exactly when the result is UpdateFailed, so "nothing dirty" stays
    // silent.
    QCOMPARE(!recorder.warnings().isEmpty(), result == Database::Util::UpdateFailed);
    QCOMPARE(column(direct, QStringLiteral("name"), stored),
        result == Database::Util::Updated ? QStringLiteral("changed") : QStringLiteral("Remote"));
}

void TestSites::failedUpdateKeepsMarks()
{
    DirectConnection direct;
    const int id = addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Remote"), QStringLiteral("R")});
    Qorm::SiteData site = Sites::getSite(id);
    site.setConnected(true);
    // Refuses updates only, after the row has been inserted and read.
    DatabaseTest::FailureInjector failing(direct, gSites, DatabaseTest::FailureInjector::Event::Update);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QCOMPARE(Sites::updateSite(site), Database::Util::UpdateFailed);
    // The mark has to outlive the failure so that the same record can be written again later.
    QVERIFY(site.isDirty(Qorm::SiteDataConnected));
    QCOMPARE(column(direct, QStringLiteral("connected"), id), QStringLiteral("0"));
}

void TestSites::deletion()
{
    DirectConnection direct;
    const int a = addSite(direct, {uuidToStrippedString(gLocal), QStringLiteral("a"), QStringLiteral("a")});
    const int b = addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("b"), QStringLiteral("b")});
    // Two rows exist, so the count and the id of the remaining one together show that only the
    // requested site was removed.
    QVERIFY(Sites::deleteSite(a));
    QCOMPARE(direct.count(gSites), 1);
    QCOMPARE(Sites::getAllSites().first().databaseId(), b);
    {
        Recorder recorder;
        // The ids 0 and -1 are refused without a statement, as in the reads and updates.
        QVERIFY(!Sites::deleteSite(0));
        QVERIFY(!Sites::deleteSite(-1));
        QCOMPARE(recorder.statements(), QStringList());
    }
    {
        // The injector lives only in this block. It has to be gone before the deletion of all
        // sites below, which is expected to succeed.
        DatabaseTest::FailureInjector failing(direct, gSites, DatabaseTest::FailureInjector::Event::Delete);
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        Recorder recorder;
        QVERIFY(!Sites::deleteSite(b));
        // Row b is still stored at this point, so deleting everything has a row to fail on, and
        // the count below proves that it stayed.
        QVERIFY(!Sites::deleteAllSites());
        QVERIFY(recorder.warned(QStringLiteral("Failed to remove site data from database")));
        QVERIFY(recorder.warned(QStringLiteral("Failed to remove all site data from database")));
        QCOMPARE(direct.count(gSites), 1);
    }
    // Together with b this makes two rows, so deleteAllSites() is seen to remove more than one.
    addSite(direct, {uuidToStrippedString(gNew), QStringLiteral("c"), QStringLiteral("c")});
    QVERIFY(Sites::deleteAllSites());
    QCOMPARE(direct.count(gSites), 0);
}

void TestSites::migrateLocalSite_data()
{
    QTest::addColumn<QUuid>("current");
    QTest::addColumn<QUuid>("storedUuid");
    QTest::addColumn<int>("connected");
    QTest::addColumn<Database::Util::UpdateResult>("result");
    QTest::addColumn<QString>("uuidAfter");
    QTest::addColumn<QString>("connectedAfter");
    // The site is already stored as connected, so nothing needs to be written. The next row
    // differs only in the flag, and the flag is then the one thing updated.
    QTest::newRow("same, connected") << gLocal << gLocal << 1 << Database::Util::Unchanged
                                     << uuidToStrippedString(gLocal) << "1";
    QTest::newRow("same, not connected") << gLocal << gLocal << 0 << Database::Util::Updated
                                         << uuidToStrippedString(gLocal) << "1";
    // When the UUID differs, the stored row takes the new one and keeps its connected flag at 0.
    // Moving and marking as connected are separate cases.
    QTest::newRow("moved") << gNew << gLocal << 0 << Database::Util::Updated << uuidToStrippedString(gNew) << "0";
    // A null UUID must not replace the stored one, so the row is left alone and the result is
    // Unchanged.
    QTest::newRow("current without uuid")
        << QUuid() << gLocal << 0 << Database::Util::Unchanged << uuidToStrippedString(gLocal) << "0";
}

void TestSites::migrateLocalSite()
{
    QFETCH(QUuid, current);
    QFETCH(QUuid, storedUuid);
    QFETCH(int, connected);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(QString, uuidAfter);
    QFETCH(QString, connectedAfter);
    DirectConnection direct;
    SiteRow stored {uuidToStrippedString(storedUuid), QStringLiteral("Local"), QStringLiteral("L"), 1};
    stored.connected = connected;
    const int id = addSite(direct, stored);
    const QString before = row(direct, id);
    // Name and label differ from the stored ones on purpose: a migration that copied them would
    // fail the comparison of the whole row at the end.
    Qorm::SiteData now = given(current, QStringLiteral("Now"), QStringLiteral("N"), true);

    Recorder recorder;
    QCOMPARE(Sites::migrateLocalSite(now, Sites::getSite(id)), result);
    // getSite() in the call above runs under the recorder too, so there are statements in any
    // case. Only writes must be absent.
    if (result == Database::Util::Unchanged)
        QCOMPARE(recorder.writes(), QStringList());
    QCOMPARE(column(direct, QStringLiteral("uuid"), id), uuidAfter);
    QCOMPARE(column(direct, QStringLiteral("connected"), id), connectedAfter);
    // Nothing else of the row changes.
    QStringList expected = before.split(QLatin1Char('|'));
    // Parts 0 and 7 of the row's text are the uuid and the connected flag. Replacing just these in
    // the earlier text gives the row expected now.
    expected[0] = uuidAfter;
    expected[7] = connectedAfter;
    QCOMPARE(row(direct, id), expected.join(QLatin1Char('|')));
}

void TestSites::syncWritesWhatChanged()
{
    DirectConnection direct;
    // local: unchanged; remote: renamed; gone: deleted, comes back.
    const int local = addSite(direct,
        {uuidToStrippedString(gLocal), QStringLiteral("Local"), QStringLiteral("L"), 1, QString(), 1, 0,
            QVariant(uint(QColor(Qt::blue).rgb()))});
    const int remote = addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Remote"), QStringLiteral("R")});
    const int gone = addSite(direct,
        {uuidToStrippedString(gGone), QStringLiteral("Gone"), QStringLiteral("G"), 0,
            QStringLiteral("2025-01-01 00:00:00")});
    // The local row has a colour and is connected, while the list entry for it has neither.
    // Comparing it with this text later shows that such differences do not count as changes.
    const QString localBefore = row(direct, local);

    Qorm::SiteData renamed = given(gRemote, QStringLiteral("Remote 2"), QStringLiteral("R2"), false);
    // A sync takes only the name, label and local flag of a stored site.
    renamed.setColor(Qt::green);
    // These values differ from the stored row and must all be ignored; the expected text of the
    // remote row below still has NULL, gw.example.org, 0 and 1 in their places.
    renamed.setConnected(true);
    renamed.setStorageEnabled(false);
    renamed.setGatewayLanAddress(QStringLiteral("elsewhere"));
    // The last entry has no UUID, so it cannot match a row and is inserted with a new one.
    const QList<Qorm::SiteData> list {given(gLocal, QStringLiteral("Local"), QStringLiteral("L"), true), renamed,
        given(gGone, QStringLiteral("Gone"), QStringLiteral("G"), false),
        given(QUuid(), QStringLiteral("Fresh"), QStringLiteral("F"), false)};

    const SQL::SiteSyncResult result = Sites::syncSitesToDatabase(list);
    QVERIFY(result.succeeded);
    QVERIFY(result.failed.isEmpty());
    QVERIFY(result.deleted.isEmpty());
    QCOMPARE(uuidsOf(result.updated), QStringList {uuidToStrippedString(gRemote)});
    // A site that comes back counts as added, not as updated, even though its old row is reused.
    // The entries follow the order of the list: first the revived site, then the new one.
    QCOMPARE(result.added.size(), 2);
    QCOMPARE(result.added.at(0).databaseId(), gone);
    QVERIFY(result.added.at(0).deleted().isNull());
    QVERIFY(!result.added.at(1).uuid().isNull());
    // A higher id shows that a new row was inserted, whereas the revived site above kept its old
    // id.
    QVERIFY(result.added.at(1).databaseId() > gone);

    QCOMPARE(row(direct, local), localBefore);
    QCOMPARE(row(direct, remote),
        QStringLiteral("%1|Remote 2|R2|NULL|gw.example.org|0|NULL|0|1").arg(uuidToStrippedString(gRemote)));
    QCOMPARE(column(direct, QStringLiteral("deleted"), gone), QStringLiteral("NULL"));
    // count() is given the table name with a condition attached, so that just the new row is
    // counted, under the UUID the result reported.
    QCOMPARE(direct.count(gSites + QStringLiteral(" WHERE name='Fresh' AND uuid=?"),
                 {uuidToStrippedString(result.added.at(1).uuid())}),
        1);
}

void TestSites::syncRefusesEmptyList()
{
    DirectConnection direct;
    addSite(direct, {uuidToStrippedString(gLocal), QStringLiteral("Local"), QStringLiteral("L"), 1});
    addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Remote"), QStringLiteral("R")});
    // Taken before the call: an empty list read as "no sites exist" would mark every row as
    // deleted.
    const QStringList before = allRows(direct);
    Recorder recorder;
    const SQL::SiteSyncResult result = Sites::syncSitesToDatabase({});
    QVERIFY(!result.succeeded);
    QVERIFY(result.added.isEmpty() && result.deleted.isEmpty() && result.updated.isEmpty());
    QVERIFY(recorder.warned(QStringLiteral("empty site list")));
    // Not even a read is sent, so the refusal comes before the table is looked at.
    QCOMPARE(recorder.statements(), QStringList());
    QCOMPARE(allRows(direct), before);
}

void TestSites::syncMarksOnlyLiveVanishedSites()
{
    // Local time is UTC+1 here. A deletion time written as local time would show up as 10:30:15
    // instead of 09:30:15.
    PinnedTimeZone zone("ZUR-1");
    DirectConnection direct;
    addSite(direct, {uuidToStrippedString(gLocal), QStringLiteral("Local"), QStringLiteral("L"), 1});
    const int remote = addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Remote"), QStringLiteral("R")});
    const int gone = addSite(direct,
        {uuidToStrippedString(gGone), QStringLiteral("Gone"), QStringLiteral("G"), 0,
            QStringLiteral("2025-01-01 00:00:00")});
    // Names just the local site, so both others are missing from it: one is live and has to be
    // marked, the other was deleted long before.
    const QList<Qorm::SiteData> list {given(gLocal, QStringLiteral("Local"), QStringLiteral("L"), true)};

    const SQL::SiteSyncResult first = Sites::syncSitesToDatabase(list);
    QVERIFY(first.succeeded);
    // The site deleted earlier is missing from the list too, but it is not reported again.
    QCOMPARE(uuidsOf(first.deleted), QStringList {uuidToStrippedString(gRemote)});
    QCOMPARE(first.deleted.first().deleted(), fixedNow());
    QVERIFY(first.added.isEmpty() && first.updated.isEmpty());
    QCOMPARE(column(direct, QStringLiteral("deleted"), remote), QStringLiteral("2026-03-01T09:30:15.000"));
    // The old deletion time has to stay. Marking the row again would move it to the time of this
    // sync.
    QCOMPARE(column(direct, QStringLiteral("deleted"), gone), QStringLiteral("2025-01-01T00:00:00.000"));
    QCOMPARE(Sites::getSite(remote).deleted(), fixedNow());

    // A second run finds nothing left to mark.
    const QStringList before = allRows(direct);
    // Created after the first run, so it shows what the second run writes. Reads are allowed,
    // because a sync has to compare the list with the table.
    Recorder recorder;
    const SQL::SiteSyncResult second = Sites::syncSitesToDatabase(list);
    QVERIFY(second.succeeded);
    QVERIFY(second.deleted.isEmpty() && second.added.isEmpty() && second.updated.isEmpty());
    QCOMPARE(recorder.writes(), QStringList());
    QCOMPARE(allRows(direct), before);
}

void TestSites::failedSyncWritesNothing_data()
{
    // Stored: local, remote (live), gone (deleted). The list names local (renamed), gone and a new
    // site; remote is to be marked deleted. One of the writes is refused.
    QTest::addColumn<int>("event");
    // The injector refuses only the write whose row has this value in this column. With both left
    // empty it refuses every write of the given kind.
    QTest::addColumn<QString>("markedColumn");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QStringList>("failed");
    // The rename of the local site is an update too but is let through, so the test also covers
    // taking back a write that had succeeded.
    QTest::newRow("revival refused") << int(DatabaseTest::FailureInjector::Event::Update) << "uuid"
                                     << uuidToStrippedString(gGone) << QStringList {uuidToStrippedString(gGone)};
    QTest::newRow("marking deleted refused")
        << int(DatabaseTest::FailureInjector::Event::Update) << "uuid" << uuidToStrippedString(gRemote)
        << QStringList {uuidToStrippedString(gRemote)};
    // The insert is one step among several: the rename and the revival can succeed and still have
    // to be undone.
    QTest::newRow("insert refused") << int(DatabaseTest::FailureInjector::Event::Insert) << "uuid"
                                    << uuidToStrippedString(gNew) << QStringList {uuidToStrippedString(gNew)};
    // All three updates are reported, those of listed sites in list order and the vanished one
    // last. The new site is not among them, since its insert was not refused, but it must not stay
    // in the table either.
    QTest::newRow("every update refused")
        << int(DatabaseTest::FailureInjector::Event::Update) << QString() << QString()
        << QStringList {uuidToStrippedString(gLocal), uuidToStrippedString(gGone), uuidToStrippedString(gRemote)};
}

void TestSites::failedSyncWritesNothing()
{
    // The event travels as a plain int, which a test column can hold without registering another
    // type, and is cast back where the injector is made.
    QFETCH(int, event);
    QFETCH(QString, markedColumn);
    QFETCH(QString, marked);
    QFETCH(QStringList, failed);
    DirectConnection direct;
    addSite(direct, {uuidToStrippedString(gLocal), QStringLiteral("Local"), QStringLiteral("L"), 1});
    addSite(direct, {uuidToStrippedString(gRemote), QStringLiteral("Remote"), QStringLiteral("R")});
    addSite(direct,
        {uuidToStrippedString(gGone), QStringLiteral("Gone"), QStringLiteral("G"), 0,
            QStringLiteral("2025-01-01 00:00:00")});
    // The state to return to, taken after the three inserts and before any write is refused.
    const QStringList before = allRows(direct);
    const QList<Qorm::SiteData> list {given(gLocal, QStringLiteral("Home"), QStringLiteral("H"), true),
        given(gGone, QStringLiteral("Gone"), QStringLiteral("G"), false),
        given(gNew, QStringLiteral("New"), QStringLiteral("N"), false)};

    // Created after the rows are in place, since the insert case would otherwise refuse the
    // preparation. An empty value is passed as an invalid variant, meaning no restriction to one
    // row.
    DatabaseTest::FailureInjector failing(direct, gSites, DatabaseTest::FailureInjector::Event(event), markedColumn,
        marked.isEmpty() ? QVariant() : QVariant(marked));
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Recorder recorder;
    const SQL::SiteSyncResult result = Sites::syncSitesToDatabase(list);
    QVERIFY(!result.succeeded);
    // Holding the exact list shows that the sync goes on after a refusal and collects each failure
    // instead of stopping at the first.
    QCOMPARE(uuidsOf(result.failed), failed);
    // Writes that went through before being undone must not be reported, or a caller would take
    // them for stored.
    QVERIFY(result.added.isEmpty() && result.deleted.isEmpty() && result.updated.isEmpty());
    QVERIFY(!recorder.warnings().isEmpty());
    // Compares every column of every row: no rename, revival, deletion mark or new row may remain.
    QCOMPARE(allRows(direct), before);
}

// Supplies main() with a QCoreApplication; the colours used here are plain values and need no
// display.
QTEST_GUILESS_MAIN(TestSites)
#include "tst_sites.moc"
