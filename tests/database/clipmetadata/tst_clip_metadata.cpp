// Clip metadata rows: insert and read (by id and UUID) with the capture time in UTC and the
// timecodes with their own rates, updates with the name derived from the name with extension
// and the asset revisions they raise in the same transaction, deletes refused while clips link
// the row, links, and what a clip's essences and file add.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/clipmetadata/MetaData.h"
#include "database/core/Connection.h"
#include "media/core/FrameRate.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::ClipMetaData;

// Lets UpdateResult be the type of a test data column. The macro has to stand outside any
// namespace, and before the first addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

// Also used as the start of a count expression, with a WHERE clause appended to the name.
const QString gTable = QStringLiteral("velmorant.clip_meta_data");
// The logging category whose warnings read() and deleteRow() inspect.
const QString gCategory = QStringLiteral("zuredi.database.clipmetadata");
// Every table that addFixture() or a test writes to, so that init() leaves nothing behind from the
// test before.
const QStringList gTables = {gTable, QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.assets"),
    QStringLiteral("velmorant.video_essence"), QStringLiteral("velmorant.audio_essence"),
    QStringLiteral("velmorant.files")};
// Stored for metadata 5 without braces but passed to the lookups as a QUuid, so finding the row
// depends on the same conversion on both sides.
const QUuid gUuid(QStringLiteral("{8a1f0a5e-3c4d-4b6e-9f70-112233445566}"));
const Media::FrameRate gPal(25, 1, false);
// A second rate beside gPal: create() writes timecodes at this one and the fixture holds 25/1, so
// a reader that assumed one fixed rate would fail a test.
const Media::FrameRate gNtsc(30000, 1001, false);

// Metadata 5 "Interview" (scene 12, take 3, captured 2024-05-06 10:20:30 UTC), named by clips
// 50 and 51 (assets 500 and 501, revisions 4 and NULL); metadata 6 is named by no clip.
bool addFixture(DirectConnection &direct)
{
    // The && chain stops at the first insert that fails, so the error init() prints belongs to
    // that insert. Clip 52 starts without metadata, and its asset 502 at revision 9 is the control
    // that an update of metadata 5 must not touch. The dashes are the stored form of a timecode
    // without a value, the same text create() expects for timecode_out.
    return direct.exec(QStringLiteral("INSERT INTO velmorant.clip_meta_data (clip_meta_id, clipname, scene, take, "
                                      "captured, timecode_in, timecode_out, clip_meta_data_uuid) VALUES "
                                      "(5, 'Interview', '12', '3', '2024-05-06 10:20:30', '10:00:00:00:25/1', "
                                      "'10:01:00:00:25/1', ?), (6, 'Lonely', '', '', NULL, '--:--:--:--:--', "
                                      "'--:--:--:--:--', ?)"),
               {uuidToStrippedString(gUuid), uuidToStrippedString(createRandomUuid())})
        && direct.exec(QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id, clip_meta_id) VALUES "
                                      "(50, 500, 5), (51, 501, 5), (52, 502, NULL)"))
        && direct.exec(
            QStringLiteral("INSERT INTO velmorant.assets (asset_id, revision) VALUES (500, 4), (501, NULL), (502, 9)"));
}

int revision(DirectConnection &direct, int asset)
{
    // A NULL revision comes back as 0 through toInt(), so the expected lists show asset 501 as 0
    // until it is raised.
    return direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"), {asset}).toInt();
}

ClipMetaData fresh()
{
    // The id is left unset, and failedInsert() relies on it being -1. The setters leave marks,
    // which create() compares before and after the insert.
    ClipMetaData metaData;
    metaData.setClipName(QStringLiteral("Skyline"));
    metaData.setScene(QStringLiteral("4"));
    // Quotes and an SQL comment sign: the text comes back unchanged only if it reaches the
    // database as a value and not as part of the statement.
    metaData.setTake(QStringLiteral("'2'; --"));
    // Noon in the pinned zone, an hour east of UTC.
    metaData.setCaptured(QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::LocalTime));
    metaData.setTimecodeIn(Media::Timecode(1, 0, 0, 0, gNtsc));
    metaData.setTimecodeOut(Media::Timecode());
    return metaData;
}

// The column's type as information_schema gives it: its data type, " unsigned" when it is.
QString columnType(DirectConnection &direct, const QString &table, const QString &column)
{
    // DATA_TYPE leaves out any display width, so a signed int column gives "int" whether or not
    // the server reports a width, and an unsigned one gives "int unsigned".
    return direct
        .value(QStringLiteral("SELECT CONCAT(DATA_TYPE, IF(COLUMN_TYPE LIKE '%unsigned%', ' unsigned', '')) FROM "
                              "information_schema.columns WHERE TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = ? AND "
                              "COLUMN_NAME = ?"),
            {table, column})
        .toString();
}

} // namespace

// The tests insert, change and delete rows under fixed ids, which works because init() rebuilds
// the fixture before each data row. No test may depend on what another one stored.
class TestClipMetaData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void create_data();
    void create();
    void failedInsert();
    void read_data();
    void read();
    void idsOfZeroOrLessRunNoStatement();
    void update_data();
    void update();
    void updateRefusals_data();
    void updateRefusals();
    void revisions_data();
    void revisions();
    void failedRevisionUndoesTheWrite();
    void deleteRow_data();
    void deleteRow();
    void link_data();
    void link();
    void forClip_data();
    void forClip();
    void extensions_data();
    void extensions();
    void idFromUuid();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // In a POSIX zone string the sign counts westward, so "ZUR-1" is one hour east of UTC. With
    // the zone pinned, local noon is 11:00 UTC on every machine, which is the value create() looks
    // for. As a member it takes effect before the first test function runs.
    PinnedTimeZone m_zone {"ZUR-1"};
};

void TestClipMetaData::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    // Opened once for the whole run, after the fixture server is selected. init() then only
    // rewrites rows through its own DirectConnection.
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestClipMetaData::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    // Runs after the tables are emptied, since the fixture inserts fixed ids such as 5 and 6 that
    // would otherwise still be there.
    QVERIFY2(addFixture(direct), qPrintable(direct.lastError()));
}

void TestClipMetaData::cleanupTestCase()
{
    // initTestCase() asks for the instance in its last step, so an earlier failure there can leave
    // none to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestClipMetaData::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    // The id is expected to be signed: columnType() would report "int unsigned" otherwise, and the
    // row would fail.
    QTest::newRow("clip_meta_data.clip_meta_id") << "clip_meta_data"
                                                 << "clip_meta_id"
                                                 << "int";
    QTest::newRow("clip_meta_data.clipname") << "clip_meta_data"
                                             << "clipname"
                                             << "varchar";
    QTest::newRow("clip_meta_data.scene") << "clip_meta_data"
                                          << "scene"
                                          << "varchar";
    QTest::newRow("clip_meta_data.take") << "clip_meta_data"
                                         << "take"
                                         << "varchar";
    QTest::newRow("clip_meta_data.captured") << "clip_meta_data"
                                             << "captured"
                                             << "datetime";
    QTest::newRow("clip_meta_data.timecode_in") << "clip_meta_data"
                                                << "timecode_in"
                                                << "varchar";
    QTest::newRow("clip_meta_data.timecode_out") << "clip_meta_data"
                                                 << "timecode_out"
                                                 << "varchar";
    QTest::newRow("clip_meta_data.clip_meta_data_uuid") << "clip_meta_data"
                                                        << "clip_meta_data_uuid"
                                                        << "varchar";
}

void TestClipMetaData::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    DirectConnection direct;
    QCOMPARE(columnType(direct, table, column), type);
}

void TestClipMetaData::create_data()
{
    QTest::addColumn<QUuid>("uuid");
    // A null UUID asks createMetaData() to make one and put it into the object. The other row
    // checks that a UUID already set is kept.
    QTest::newRow("new UUID") << QUuid();
    QTest::newRow("own UUID") << QUuid(QStringLiteral("{0f0e0d0c-0b0a-4908-8706-050403020100}"));
}

void TestClipMetaData::create()
{
    QFETCH(QUuid, uuid);
    ClipMetaData metaData = fresh();
    metaData.setUuid(uuid);
    // Taken after the last setter. createMetaData() must leave the marks as they are, unlike a
    // successful updateMetaData(), which clears them.
    const QSet<int> marks = metaData.dirty();
    QVERIFY(SQL::MetaData::createMetaData(metaData));
    // The fixture holds ids 5 and 6, so the id of a new row has to be higher.
    QVERIFY(metaData.metaDataID() > 6);
    QVERIFY(!metaData.uuid().isNull());
    if (!uuid.isNull())
        QCOMPARE(metaData.uuid(), uuid);
    QCOMPARE(metaData.dirty(), marks);

    // The columns are read directly, so an error made the same way in writing and in reading can't
    // cancel itself out. The capture time is cast to text on the server, which keeps the driver
    // from applying a time zone: 12:00 in the pinned zone must be stored as 11:00.
    DirectConnection direct;
    // Stored in UTC, the UUID without braces, the timecode without rate as dashes.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT CAST(captured AS CHAR) FROM velmorant.clip_meta_data WHERE "
                                       "clip_meta_id = ?"),
                     {metaData.metaDataID()})
                 .toString(),
        QStringLiteral("2025-01-15 11:00:00"));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT clip_meta_data_uuid FROM velmorant.clip_meta_data WHERE "
                                       "clip_meta_id = ?"),
                     {metaData.metaDataID()})
                 .toString(),
        uuidToStrippedString(metaData.uuid()));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT timecode_out FROM velmorant.clip_meta_data WHERE clip_meta_id = ?"),
                     {metaData.metaDataID()})
                 .toString(),
        QStringLiteral("--:--:--:--:--"));

    const ClipMetaData loaded = SQL::MetaData::getMetaData(metaData.metaDataID());
    QVERIFY(loaded.isValid());
    QCOMPARE(loaded.clipName(), QStringLiteral("Skyline"));
    QCOMPARE(loaded.take(), QStringLiteral("'2'; --"));
    // QDateTime compares points in time, so noon local equals 11:00 UTC and this line alone would
    // pass for a value in local time. The next check therefore looks at the time spec itself.
    QCOMPARE(loaded.captured(), metaData.captured());
    QCOMPARE(loaded.captured().timeSpec(), Qt::UTC);
    QCOMPARE(loaded.timecodeIn(), Media::Timecode(1, 0, 0, 0, gNtsc));
    QCOMPARE(loaded.timecodeIn().frameRate(), gNtsc);
    QVERIFY(loaded.timecodeOut().isNull());
    // A freshly read object carries no marks, so an update straight after reading has nothing to
    // write.
    QVERIFY(!loaded.isDirty());
}

void TestClipMetaData::failedInsert()
{
    DirectConnection direct;
    // Makes inserts into the table fail while it is in scope. It is declared after the connection
    // it uses and so is destroyed before it.
    FailureInjector refused(direct, gTable);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    ClipMetaData metaData = fresh();
    QVERIFY(!SQL::MetaData::createMetaData(metaData));
    // A refused insert must leave the object without an id, and the table with just the two
    // fixture rows.
    QCOMPARE(metaData.metaDataID(), -1);
    QCOMPARE(direct.count(gTable), 2);
}

void TestClipMetaData::read_data()
{
    // One QVariant column carries either an int or a QUuid, and the type inside it decides which
    // getMetaData() overload read() calls.
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<int>("id");
    QTest::newRow("by id") << QVariant(5) << 5;
    QTest::newRow("by UUID") << QVariant(gUuid) << 5;
    QTest::newRow("unknown id") << QVariant(77) << -1;
    QTest::newRow("unknown UUID") << QVariant(QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000009}"))) << -1;
}

void TestClipMetaData::read()
{
    QFETCH(QVariant, key);
    QFETCH(int, id);
    MessageCapture capture;
    const ClipMetaData metaData = key.userType() == qMetaTypeId<QUuid>() ? SQL::MetaData::getMetaData(key.toUuid())
                                                                         : SQL::MetaData::getMetaData(key.toInt());
    QCOMPARE(metaData.metaDataID(), id);
    // Checked for the unknown keys too: a row that isn't found gives an object with id -1 and no
    // warning.
    QVERIFY(capture.warnings(gCategory).isEmpty());
    if (id < 0)
        return;
    QCOMPARE(metaData.uuid(), gUuid);
    QCOMPARE(metaData.clipName(), QStringLiteral("Interview"));
    QCOMPARE(metaData.scene(), QStringLiteral("12"));
    QCOMPARE(metaData.take(), QStringLiteral("3"));
    QCOMPARE(metaData.captured(), QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30), Qt::UTC));
    QCOMPARE(metaData.timecodeIn(), Media::Timecode(10, 0, 0, 0, gPal));
    QCOMPARE(metaData.timecodeOut(), Media::Timecode(10, 1, 0, 0, gPal));
    QVERIFY(!metaData.isDirty());
}

void TestClipMetaData::idsOfZeroOrLessRunNoStatement()
{
    ClipMetaData metaData = fresh();
    // fresh() leaves marks on the object, so the refused update below is due to the id and not to
    // a lack of changes.
    metaData.setMetaDataID(0);
    // Started after the object is prepared, and read only at the end, so a single statement from
    // any of the calls in between fails the test.
    StatementLog log;
    QCOMPARE(SQL::MetaData::getMetaData(0).metaDataID(), -1);
    QCOMPARE(SQL::MetaData::getMetaData(-2).metaDataID(), -1);
    QCOMPARE(SQL::MetaData::getMetaData(QUuid()).metaDataID(), -1);
    QCOMPARE(SQL::MetaData::forClip(0).metaDataID(), -1);
    QCOMPARE(SQL::MetaData::updateMetaData(metaData, true), Database::Util::UpdateFailed);
    // The marks survive a refused update, so the change isn't taken for written.
    QVERIFY(metaData.isDirty(Qorm::ClipMetaDataClipName));
    QVERIFY(!SQL::MetaData::deleteMetadata(0));
    QVERIFY(!SQL::MetaData::linkToClip(0, 5));
    QVERIFY(!SQL::MetaData::linkToClip(50, -1));
    // The name is not empty, because an empty one gives an empty result by itself, as the last row
    // of extensions_data() shows.
    QCOMPARE(SQL::MetaData::getClipMetaDataExtensions(0, QStringLiteral("x")).clipNameWithExtension, QString());
    QCOMPARE(log.statements(), QStringList());
}

void TestClipMetaData::update_data()
{
    // Null and empty differ here: update() skips the setter for a null string, while an empty one
    // would be set as a value.
    QTest::addColumn<QString>("clipName"); // null: not set
    QTest::addColumn<QString>("withExtension"); // null: not set
    QTest::addColumn<QString>("scene"); // null: not set
    QTest::addColumn<Database::Util::UpdateResult>("result");
    QTest::addColumn<int>("statements");
    QTest::addColumn<QString>("storedName");

    // Only the part after the last full stop is dropped, so "Sky.line.mov" becomes "Sky.line". In
    // the next row there is no full stop and the whole text is the name.
    QTest::newRow("two full stops") << QString() << "Sky.line.mov" << QString() << Database::Util::Updated << 1
                                    << "Sky.line";
    QTest::newRow("no full stop") << QString() << "Skyline" << QString() << Database::Util::Updated << 1 << "Skyline";
    // A clip name set by the caller wins over the derived one, so "Other.mov" does not turn the
    // name into "Other".
    QTest::newRow("clip name marked itself") << "Own name"
                                             << "Other.mov" << QString() << Database::Util::Updated << 1 << "Own name";
    // "Interview.mxf" gives "Interview", which the row already holds. Nothing is left to write, so
    // the result is Unchanged without any statement.
    QTest::newRow("derived name as stored")
        << QString() << "Interview.mxf" << QString() << Database::Util::Unchanged << 0 << "Interview";
    QTest::newRow("scene") << QString() << QString() << "13" << Database::Util::Updated << 1 << "Interview";
}

void TestClipMetaData::update()
{
    QFETCH(QString, clipName);
    QFETCH(QString, withExtension);
    QFETCH(QString, scene);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(int, statements);
    QFETCH(QString, storedName);

    // Read before the log starts, so this SELECT isn't counted.
    ClipMetaData metaData = SQL::MetaData::getMetaData(5);
    if (!clipName.isNull())
        metaData.setClipName(clipName);
    if (!withExtension.isNull())
        metaData.setClipNameExt(withExtension);
    if (!scene.isNull())
        metaData.setScene(scene);
    {
        // The inner block keeps the log to the update alone. Raising revisions is off, so a real
        // change is exactly one statement.
        StatementLog log;
        QCOMPARE(SQL::MetaData::updateMetaData(metaData, false), result);
        QCOMPARE(log.statements().size(), statements);
    }
    // The marks are cleared for Unchanged as well as for Updated, so a derived name equal to the
    // stored one doesn't leave the object dirty.
    QVERIFY(!metaData.isDirty());
    const ClipMetaData stored = SQL::MetaData::getMetaData(5);
    QCOMPARE(stored.clipName(), storedName);
    QCOMPARE(stored.scene(), scene.isNull() ? QStringLiteral("12") : scene);
    // The other row must keep its name, which shows that the update is limited to the one id.
    QCOMPARE(SQL::MetaData::getMetaData(6).clipName(), QStringLiteral("Lonely"));
}

void TestClipMetaData::updateRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<Database::Util::UpdateResult>("result");
    QTest::newRow("no id") << -1 << true << Database::Util::UpdateFailed;
    QTest::newRow("id 0") << 0 << true << Database::Util::UpdateFailed;
    // Without a mark the result is Unchanged, not a failure.
    QTest::newRow("nothing marked") << 5 << false << Database::Util::Unchanged;
    // The id is valid but has no row. That must be reported as a failure, not as Unchanged, or the
    // caller would think the value is stored.
    QTest::newRow("row gone") << 99 << true << Database::Util::UpdateFailed;
}

void TestClipMetaData::updateRefusals()
{
    QFETCH(int, id);
    QFETCH(bool, marked);
    QFETCH(Database::Util::UpdateResult, result);
    ClipMetaData metaData;
    metaData.setMetaDataID(id);
    if (marked)
        metaData.setTake(QStringLiteral("9"));
    QCOMPARE(SQL::MetaData::updateMetaData(metaData, true), result);
    // The marks stay when the update fails. In the Unchanged row there were none to begin with, so
    // the object is clean there too.
    QCOMPARE(metaData.isDirty(), result == Database::Util::UpdateFailed);
    DirectConnection direct;
    // No row may have received the value, whichever way the update was refused.
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE take = '9'")), 0);
}

void TestClipMetaData::revisions_data()
{
    QTest::addColumn<bool>("raise");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QList<int>>("revisions"); // assets 500, 501, 502
    // Clips 50 and 51 both name metadata 5, so asset 500 goes from 4 to 5 and asset 501 from NULL
    // to 1. Asset 502 belongs to clip 52, which names no metadata, and stays at 9.
    QTest::newRow("raised") << true << "13" << QList<int> {5, 1, 9};
    QTest::newRow("not asked") << false << "13" << QList<int> {4, 0, 9};
    // Nothing changed, nothing raised.
    QTest::newRow("same value") << true << "12" << QList<int> {4, 0, 9};
}

void TestClipMetaData::revisions()
{
    QFETCH(bool, raise);
    QFETCH(QString, scene);
    QFETCH(QList<int>, revisions);

    ClipMetaData metaData = SQL::MetaData::getMetaData(5);
    // Sets another value first and clears the marks, so that the setter below sees a change even
    // when the scene is the stored "12". That row then sends a marked but equal value to
    // updateMetaData(), a case that reading and setting alone might not reach.
    metaData.setScene(QStringLiteral("changing"));
    metaData.clearDirty();
    metaData.setScene(scene);
    DirectConnection direct;
    // Only a failure is ruled out, because the rows differ in whether anything is stored. The
    // revisions in the next check tell them apart.
    QVERIFY(SQL::MetaData::updateMetaData(metaData, raise) != Database::Util::UpdateFailed);
    QCOMPARE((QList<int> {revision(direct, 500), revision(direct, 501), revision(direct, 502)}), revisions);
}

// The second statement (the revision of a clip's asset) fails: the metadata write is taken back
// and the marks stay.
void TestClipMetaData::failedRevisionUndoesTheWrite()
{
    DirectConnection direct;
    // Only the update of asset 501 is refused, so the metadata write, and perhaps the revision of
    // asset 500, has already gone through when the failure comes.
    FailureInjector refused(
        direct, QStringLiteral("velmorant.assets"), FailureInjector::Event::Update, QStringLiteral("asset_id"), 501);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    ClipMetaData metaData = SQL::MetaData::getMetaData(5);
    metaData.setScene(QStringLiteral("13"));
    QCOMPARE(SQL::MetaData::updateMetaData(metaData, true), Database::Util::UpdateFailed);
    // The object still knows that its scene isn't stored, so the caller can try the update again.
    QVERIFY(metaData.isDirty(Qorm::ClipMetaDataScene));
    QCOMPARE(SQL::MetaData::getMetaData(5).scene(), QStringLiteral("12"));
    // Asset 500 must be back at 4, not left at 5: the write and all the revisions stand or fall
    // together.
    QCOMPARE(revision(direct, 500), 4);
}

void TestClipMetaData::deleteRow_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("warning");
    // Clips 50 and 51 name this row, hence the 2 in the expected text. The warning is compared
    // word for word, so a new wording has to be changed here too.
    QTest::newRow("named by two clips") << 5 << false
                                        << "There are still 2 links to this meta data.  Won't remove it. MetaDataID: 5";
    QTest::newRow("named by none") << 6 << true << "";
}

void TestClipMetaData::deleteRow()
{
    QFETCH(int, id);
    QFETCH(bool, deleted);
    QFETCH(QString, warning);
    MessageCapture capture;
    QCOMPARE(SQL::MetaData::deleteMetadata(id), deleted);
    // The list has to match as a whole: one warning for a refused delete, none for a successful
    // one.
    QCOMPARE(capture.warnings(gCategory), warning.isEmpty() ? QStringList() : QStringList {warning});
    DirectConnection direct;
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE clip_meta_id = ?"), {id}), deleted ? 0 : 1);
    // The total is checked beside the row itself, so a delete that also took the other row would
    // show up: two rows stay after a refusal, one after a delete.
    QCOMPARE(direct.count(gTable), deleted ? 1 : 2);
}

void TestClipMetaData::link_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("metaData");
    QTest::addColumn<bool>("linked");
    QTest::newRow("clip without metadata") << 52 << 6 << true;
    // Storing the value a row already has changes nothing, and MariaDB can report 0 changed rows
    // for it. The link must still count as made, so that number alone can't decide the result.
    QTest::newRow("already linked") << 50 << 5 << true;
    // Clip 52 exists but metadata 77 doesn't. The link is refused and the clip keeps its NULL.
    QTest::newRow("metadata without row") << 52 << 77 << false;
    QTest::newRow("clip without row") << 53 << 6 << false;
}

void TestClipMetaData::link()
{
    QFETCH(int, clip);
    QFETCH(int, metaData);
    QFETCH(bool, linked);
    DirectConnection direct;
    QCOMPARE(SQL::MetaData::linkToClip(clip, metaData), linked);
    const QVariant stored
        = direct.value(QStringLiteral("SELECT clip_meta_id FROM velmorant.clips WHERE clip_id = ?"), {clip});
    if (linked)
        QCOMPARE(stored.toInt(), metaData);
    else
        QVERIFY(stored.isNull());
    // Linking must not add a row for the unknown clip 53, so the three fixture clips remain.
    QCOMPARE(direct.count(QStringLiteral("velmorant.clips")), 3);
}

void TestClipMetaData::forClip_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("id");
    QTest::newRow("linked") << 51 << 5;
    // A clip without metadata and a clip without a row look the same to the caller: both give id
    // -1.
    QTest::newRow("no metadata") << 52 << -1;
    QTest::newRow("no clip row") << 53 << -1;
}

void TestClipMetaData::forClip()
{
    QFETCH(int, clip);
    QFETCH(int, id);
    QCOMPARE(SQL::MetaData::forClip(clip).metaDataID(), id);
}

void TestClipMetaData::extensions_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("withExtension");
    QTest::addColumn<bool>("timecodes");
    QTest::addColumn<bool>("modified");

    // The extension comes from the type of the clip's file: "Interview" with an mxf file gives
    // "Interview.mxf". Timecodes are expected only where there is a video essence.
    QTest::newRow("video essence") << true << "Interview"
                                   << "Interview.mxf" << true << true;
    QTest::newRow("audio only") << false << "Interview"
                                << "Interview.wav" << false << true;
    // With an empty name nothing is filled in, neither timecodes nor file time, although the video
    // essence is there.
    QTest::newRow("empty name") << true << ""
                                << "" << false << false;
}

void TestClipMetaData::extensions()
{
    QFETCH(bool, video);
    QFETCH(QString, name);
    QFETCH(QString, withExtension);
    QFETCH(bool, timecodes);
    QFETCH(bool, modified);

    // Clip 52 alone names metadata 6.
    DirectConnection direct;
    // The fixture leaves metadata 6 without a clip. With this link there is a single clip whose
    // essences and file can be found.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.clips SET clip_meta_id = 6 WHERE clip_id = 52")));
    // Both files are always inserted, but file 700 belongs to the clip only through the video
    // essence added below. The different times show which file a result was taken from.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, type, modified) VALUES (700, 'mxf', "
                                       "'2024-05-07 08:00:00'), (701, 'wav', '2024-05-07 09:00:00')")));
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO velmorant.audio_essence (file_id, clip_id, track, channel) VALUES (701, 52, 1, 0)")));
    // The audio essence stays in place in these rows, so they also check that the video file is
    // preferred: mxf and 08:00, not wav and 09:00.
    if (video)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.video_essence (file_id, clip_id, timecode_start, "
                                           "timecode_end) VALUES (700, 52, '10:00:00:00:25/1', '10:00:05:00:25/1')")));

    // The name passed in is "Interview" while metadata 6 is stored as "Lonely", so the result has
    // to be built from the argument and not from the row.
    const SQL::MetaData::ClipMetaDataExtensions extensions = SQL::MetaData::getClipMetaDataExtensions(6, name);
    QCOMPARE(extensions.clipNameWithExtension, withExtension);
    QCOMPARE(extensions.timecodeStart.isNull(), !timecodes);
    if (timecodes) {
        QCOMPARE(extensions.timecodeStart, Media::Timecode(10, 0, 0, 0, gPal));
        QCOMPARE(extensions.timecodeEnd, Media::Timecode(10, 0, 5, 0, gPal));
    }
    QCOMPARE(extensions.fileModified.isNull(), !modified);
    if (modified) {
        QCOMPARE(extensions.fileModified.timeSpec(), Qt::UTC);
        // time() gives the hour in the value's own time spec, which the line above fixes as UTC,
        // so 8 and 9 are the hours as inserted, without the pinned zone's offset.
        QCOMPARE(extensions.fileModified.time(), QTime(video ? 8 : 9, 0));
    }
}

void TestClipMetaData::idFromUuid()
{
    QCOMPARE(SQL::MetaData::databaseIdFromUuid(gUuid), 5);
    // A UUID that no row has gives -1, the same answer an unknown key gets in read().
    QCOMPARE(SQL::MetaData::databaseIdFromUuid(createRandomUuid()), -1);
}

// The generated main() creates the test object before it runs any test, and with it the pinned
// time zone.
QTEST_GUILESS_MAIN(TestClipMetaData)
#include "tst_clip_metadata.moc"
