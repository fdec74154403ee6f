// Capture markers written, read, updated with their change information, moved and deleted in
// the markers table, with and without their custom values.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/markers/OldMarkers.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;

namespace {

// The tables emptied before each test: those init fills and those the marker functions write to. A
// table that a new test writes to belongs here too, or its rows stay for the next test.
const QStringList gTables = {QStringLiteral("velmorant.markers"), QStringLiteral("qorm_custom.link_custom_marker_data"),
    QStringLiteral("qorm_custom.custom_fields"), QStringLiteral("velmorant.link_chains_groups"),
    QStringLiteral("velmorant.link_chunk_groups_files"), QStringLiteral("velmorant.clips"),
    QStringLiteral("velmorant.assets"), QStringLiteral("velmorant.chains"),
    QStringLiteral("velmorant.change_information"), QStringLiteral("velmorant.link_markers_change_information")};

// UUID of marker 5, written without braces because that is how the column stores it.
const QString gUuid = QStringLiteral("0b7e3b9a-3c1d-4c5e-9a51-2f6a7d0e8c11");

// Gives 10:00:01 plus the frames, with the rate in the text. Stored and expected times both come
// from here, so the tests do not spell out the format, and a marker read back must bring its own
// rate with it.
QString timeText(int frames, const Media::FrameRate &rate)
{
    return Media::Timecode(10, 0, 1, frames, rate).toString(Media::Timecode::FormatWithRate);
}

// Revision of asset 1, which init sets to 4. It is read over a connection of its own, apart from
// the one the marker functions use, and is 0 if the row is missing.
int revision()
{
    DirectConnection direct;
    return direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 1")).toInt();
}

// Ids of a capture's markers in ascending order, read without the code under test. Markers 5 and 7
// come as "5,7" and become a list of two. Without markers the text is empty, and skipping empty
// parts keeps that from turning into a list with one 0.
QList<int> markersOf(int capture)
{
    DirectConnection direct;
    const QString ids = direct
                            .value(QStringLiteral("SELECT GROUP_CONCAT(entry_id ORDER BY entry_id) FROM "
                                                  "velmorant.markers WHERE chain_id = ?"),
                                {capture})
                            .toString();
    QList<int> list;
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list << id.toInt();
    return list;
}

} // namespace

// init builds the same small set of rows before each test and each data row: three markers, one
// custom value and the chain from capture 3 to an asset with a revision. The tests call the
// SQL::OldMarkers functions and compare the return value, the marker object and the rows. Many
// also check the revision, as it shows whether a change was passed on to the asset.
class TestOldMarkers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void byId_data();
    void byId();
    void customValues_data();
    void customValues();
    void create_data();
    void create();
    void createCustomValueRefused();
    void byUuid();
    void ofCapture();
    void update_data();
    void update();
    void updateStopsAtFailedField();
    void changeInformation();
    void changeInformationWithoutLink();
    void remove();
    void move_data();
    void move();
    void fieldTable();

private:
    // Lives as long as the test object, so the environment is set up before initTestCase and stays
    // for all tests.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestOldMarkers::initTestCase()
{
    // If one of these checks fails, Qt Test skips all test functions, so they can take a valid
    // environment and server for granted.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Marker 5 is on capture 3 at 25 fps, marker 6 has no capture and a rate of 30000/1001, marker 7
// was stored with a colour whose top byte is not opaque. Only marker 5 has custom values.
void TestOldMarkers::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    const QString insert = QStringLiteral("INSERT INTO velmorant.markers ( entry_id, chain_id, marker_uuid, time, "
                                          "comment, color ) VALUES( ?, ?, ?, ?, ?, ? )");
    // The colour is stored as one unsigned number with alpha in the top byte: 4278255360 is
    // 0xFF00FF00, opaque green, which byId expects as QColor(0, 255, 0).
    QVERIFY2(direct.exec(insert,
                 {5, 3, gUuid, timeText(12, Media::FrameRate(25, 1, false)), QStringLiteral("goal"), 4278255360u}),
        qPrintable(direct.lastError()));
    // A NULL chain_id is how a marker without capture is stored; reading it must give capture -1.
    // The UUID is random, as no test looks this marker up by a fixed one.
    QVERIFY2(direct.exec(insert,
                 {6, QVariant(QVariant::Int), QUuid::createUuid().toString(QUuid::WithoutBraces),
                     timeText(3, Media::FrameRate(30000, 1001, false)), QString(), 4294901760u}),
        qPrintable(direct.lastError()));
    QVERIFY2(direct.exec(insert,
                 {7, 3, QUuid::createUuid().toString(QUuid::WithoutBraces), timeText(0, Media::FrameRate(25, 1, false)),
                     QStringLiteral("half"), 0x800000ffu}),
        qPrintable(direct.lastError()));
    // Registers field_10 as a custom field. Reading custom values returns this key for every
    // marker, also for those without a row in link_custom_marker_data.
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                        "column_key, name, type, extends) VALUES (40, UUID(), 'field_10', 'Note', "
                                        "'QString', 2)")),
        qPrintable(direct.lastError()));
    // The only row of custom values at the start, which is why later checks for "nothing left
    // behind" expect a count of 1.
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_marker_data ( marker_id, field_10 ) "
                                        "VALUES ( 5, 'wide shot' )")),
        qPrintable(direct.lastError()));
    // Capture 3 has one clip (103) whose asset is 1.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) "
                                       "VALUES( 3, 30 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) "
                                       "VALUES( 30, 103 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips ( clip_id, asset_id ) VALUES( 103, 1 )")));
    // Last step of the path from capture 3 over group 30 and clip 103 to asset 1. The revision
    // starts at 4, so a change that reaches the asset shows as 5.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets ( asset_id, revision ) VALUES( 1, 4 )")));
    // Captures 3 and 4 both exist, but 4 has no group and so no asset whose revision could rise.
    // Captures 9 and 77, used when moving, have no row here.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.chains ( chain_id ) VALUES( 3 ), ( 4 )")));
}

void TestOldMarkers::cleanupTestCase()
{
    // This also runs after a failed initTestCase, when no connection has been asked for yet, hence
    // the check.
    if (Connection::haveInstance())
        Connection::remove();
}

// Covers the three stored markers, an id without row and two ids that no row can have. The last
// three expect the same invalid marker, so callers need not tell these cases apart.
void TestOldMarkers::byId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QColor>("color");

    QTest::newRow("stored marker") << 5 << true << 3 << timeText(12, Media::FrameRate(25, 1, false)) << "goal"
                                   << QColor(0, 255, 0);
    QTest::newRow("no capture, its own rate")
        << 6 << true << -1 << timeText(3, Media::FrameRate(30000, 1001, false)) << "" << QColor(255, 0, 0);
    // The stored 0x800000ff has alpha 0x80. Reading must set alpha to 255 and keep the blue.
    QTest::newRow("colour read opaque") << 7 << true << 3 << timeText(0, Media::FrameRate(25, 1, false)) << "half"
                                        << QColor(0, 0, 255);
    QTest::newRow("no row") << 8 << false << -1 << QString() << QString() << QColor();
    QTest::newRow("id 0") << 0 << false << -1 << QString() << QString() << QColor();
    QTest::newRow("id -1") << -1 << false << -1 << QString() << QString() << QColor();
}

void TestOldMarkers::byId()
{
    QFETCH(int, id);
    QFETCH(bool, valid);
    QFETCH(int, capture);
    QFETCH(QString, time);
    QFETCH(QString, comment);
    QFETCH(QColor, color);

    const Qorm::OldCaptureMarker marker = SQL::OldMarkers::getCaptureMarker(id, false);
    QCOMPARE(marker.isValid(), valid);
    QCOMPARE(marker.captureID(), capture);
    // Filling the marker from the row must not leave change marks, or the next update would write
    // fields that nobody changed.
    QVERIFY(!marker.isDirty());
    QVERIFY(marker.customData().isEmpty());
    // A marker that was not found has id -1, not the id asked for, and a null time. The other
    // fields are not compared for it.
    if (!valid) {
        QCOMPARE(marker.databaseEntryID(), -1);
        QVERIFY(marker.time().isNull());
        return;
    }
    QCOMPARE(marker.databaseEntryID(), id);
    QCOMPARE(marker.time().toString(Media::Timecode::FormatWithRate), time);
    QCOMPARE(marker.comment(), comment);
    QCOMPARE(marker.color(), color);
    QCOMPARE(marker.color().alpha(), 255);
    // Only marker 5 was inserted with a known UUID.
    if (id == 5)
        QCOMPARE(marker.uuid(), QUuid(gUuid));
}

// Without the request for custom values the map is empty. With it, each registered field has a
// key, so marker 6 gives field_10 with an invalid value rather than no key.
void TestOldMarkers::customValues_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QVariantMap>("values");

    QTest::newRow("asked for") << 5 << true << QVariantMap {{QStringLiteral("field_10"), QStringLiteral("wide shot")}};
    QTest::newRow("not asked for") << 5 << false << QVariantMap();
    QTest::newRow("marker without a row of values")
        << 6 << true << QVariantMap {{QStringLiteral("field_10"), QVariant()}};
}

void TestOldMarkers::customValues()
{
    QFETCH(int, id);
    QFETCH(bool, custom);
    QFETCH(QVariantMap, values);

    const Qorm::OldCaptureMarker marker = SQL::OldMarkers::getCaptureMarker(id, custom);
    QVERIFY(marker.isValid());
    const QVariantMap read = marker.customData();
    // The keys are compared first because a missing key and an empty value would both give an
    // empty text below. QVariantMap sorts its keys, so their order is fixed.
    QCOMPARE(read.keys(), values.keys());
    for (const QString &key : values.keys())
        QCOMPARE(read.value(key).toString(), values.value(key).toString());
    QVERIFY(!marker.isDirty());
}

// storedId is the id the marker object has before the call, -1 for a new one. The column written
// holds the custom values expected on reading the marker back, and stays empty where creation is
// refused.
void TestOldMarkers::create_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<int>("storedId");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QVariantMap>("custom");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QVariantMap>("written");

    const QString given = QStringLiteral("5d2a6f1e-0c3b-4d7a-8e9f-112233445566");
    QTest::newRow("live marker: new UUID, empty row of values")
        << 3 << -1 << QString() << QVariantMap() << true << QVariantMap {{QStringLiteral("field_10"), QVariant()}};
    QTest::newRow("its UUID kept") << 3 << -1 << given << QVariantMap() << true
                                   << QVariantMap {{QStringLiteral("field_10"), QVariant()}};
    QTest::newRow("custom value written")
        << 3 << -1 << QString() << QVariantMap {{QStringLiteral("field_10"), QStringLiteral("close-up")}} << true
        << QVariantMap {{QStringLiteral("field_10"), QStringLiteral("close-up")}};
    // field_10 is valid and field_99 is not. One unknown key must make the whole creation fail,
    // rather than store the marker with only part of its values.
    QTest::newRow("unknown custom key: nothing of the marker left")
        << 3 << -1 << QString()
        << QVariantMap {{QStringLiteral("field_10"), QStringLiteral("close-up")},
               {QStringLiteral("field_99"), QStringLiteral("lost")}}
        << false << QVariantMap();
    // Creation does not need clips. Capture 4 leads to no asset, so the marker is stored and the
    // revision remains 4.
    QTest::newRow("capture of no clips") << 4 << -1 << QString() << QVariantMap() << true
                                         << QVariantMap {{QStringLiteral("field_10"), QVariant()}};
    QTest::newRow("no capture") << -1 << -1 << QString() << QVariantMap() << false << QVariantMap();
    QTest::newRow("capture id 0") << 0 << -1 << QString() << QVariantMap() << false << QVariantMap();
    // The object already has id 5, so creating it again is refused and does not add a second row.
    QTest::newRow("stored already") << 3 << 5 << QString() << QVariantMap() << false << QVariantMap();
}

void TestOldMarkers::create()
{
    QFETCH(int, capture);
    QFETCH(int, storedId);
    QFETCH(QString, uuid);
    QFETCH(QVariantMap, custom);
    QFETCH(bool, created);
    QFETCH(QVariantMap, written);

    const Media::Timecode time(10, 2, 3, 4, Media::FrameRate(25, 1, false));
    // The quotes and the "; --" would break or cut a statement built by joining strings. The text
    // must come back unchanged, which shows that it is passed as a value.
    Qorm::OldCaptureMarker marker(time, QStringLiteral("it's \"live\"; --"), QColor(QStringLiteral("#ff8000")));
    marker.setCaptureID(capture);
    marker.setDatabaseEntryID(storedId);
    if (!uuid.isEmpty())
        marker.setUuid(QUuid(uuid));
    if (!custom.isEmpty())
        marker.setCustomData(custom);

    DirectConnection direct;
    const int before = direct.count(QStringLiteral("velmorant.markers"));
    QCOMPARE(SQL::OldMarkers::createCaptureMarker(marker), created);
    // This local variable hides the function revision() in the rest of the test, so the query is
    // written out here.
    const int revision
        = direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 1")).toInt();
    // A refused creation leaves no trace: the same number of markers, only marker 5's row of
    // custom values, the object's id as it was and the revision still at 4.
    if (!created) {
        QCOMPARE(direct.count(QStringLiteral("velmorant.markers")), before);
        QCOMPARE(direct.count(QStringLiteral("qorm_custom.link_custom_marker_data")), 1);
        QCOMPARE(marker.databaseEntryID(), storedId);
        QCOMPARE(revision, 4);
        return;
    }
    QCOMPARE(direct.count(QStringLiteral("velmorant.markers")), before + 1);
    // The highest id from init is 7, so a newly assigned id has to be above it. The id is put into
    // the caller's object, which the read below depends on.
    QVERIFY(marker.databaseEntryID() > 7);
    QVERIFY(!marker.uuid().isNull());
    if (!uuid.isEmpty())
        QCOMPARE(marker.uuid(), QUuid(uuid));
    QVERIFY(!marker.isDirty());
    // Capture 3 leads to asset 1, whose revision goes from 4 to 5. Capture 4 has no clips, so it
    // stays at 4.
    QCOMPARE(revision, capture == 3 ? 5 : 4);

    // Reads the marker back from the table, so the comparisons cover what was stored and not just
    // what the object in memory says.
    const Qorm::OldCaptureMarker read = SQL::OldMarkers::getCaptureMarker(marker.databaseEntryID(), true);
    QCOMPARE(read.captureID(), capture);
    QCOMPARE(read.uuid(), marker.uuid());
    QCOMPARE(read.time().toString(Media::Timecode::FormatWithRate), time.toString(Media::Timecode::FormatWithRate));
    QCOMPARE(read.comment(), marker.comment());
    QCOMPARE(read.color(), QColor(QStringLiteral("#ff8000")));
    // Each new marker gets exactly one row of custom values, even when none were given. The
    // condition is part of the text because count() puts it behind the table name.
    QCOMPARE(direct.count(
                 QStringLiteral("qorm_custom.link_custom_marker_data WHERE marker_id = ?"), {marker.databaseEntryID()}),
        1);
    const QVariantMap values = read.customData();
    QCOMPARE(values.keys(), written.keys());
    for (const QString &key : written.keys())
        QCOMPARE(values.value(key).toString(), written.value(key).toString());
}

// A custom value the server refuses after the row went in: nothing of the marker stays.
void TestOldMarkers::createCustomValueRefused()
{
    DirectConnection direct;
    // The refusal applies to an update that sets field_10 to "refused". Inserting the marker and
    // its empty row still works, so the failure comes late and there is something to undo.
    FailureInjector refuse(direct, QStringLiteral("qorm_custom.link_custom_marker_data"),
        FailureInjector::Event::Update, QStringLiteral("field_10"), QStringLiteral("refused"));
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    Qorm::OldCaptureMarker marker(Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false)), QString(), QColor());
    marker.setCaptureID(3);
    marker.setCustomData(QStringLiteral("field_10"), QStringLiteral("refused"));
    QVERIFY(!SQL::OldMarkers::createCaptureMarker(marker));
    // The object must not keep the id of a row that was taken back. It also stays dirty, so its
    // values still count as unsaved.
    QCOMPARE(marker.databaseEntryID(), -1);
    QVERIFY(marker.isDirty());
    // The three markers and the one row of custom values from init are all that is left, and the
    // asset's revision has not moved.
    QCOMPARE(direct.count(QStringLiteral("velmorant.markers")), 3);
    QCOMPARE(direct.count(QStringLiteral("qorm_custom.link_custom_marker_data")), 1);
    QCOMPARE(revision(), 4);
}

void TestOldMarkers::byUuid()
{
    QCOMPARE(SQL::OldMarkers::getCaptureMarker(QUuid(gUuid), true).databaseEntryID(), 5);
    QCOMPARE(SQL::OldMarkers::captureMarkerDatabaseIdFromUuid(QUuid(gUuid)), 5);
    // The column holds the text without braces: a braced text is no match.
    const QUuid braced = QUuid::createUuid();
    DirectConnection direct;
    // Gives marker 6 a braced UUID directly in the table. The lookup searches for the form without
    // braces and so returns -1, although both texts name the same UUID.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.markers SET marker_uuid = ? WHERE entry_id = 6"),
        {braced.toString(QUuid::WithBraces)}));
    QCOMPARE(SQL::OldMarkers::captureMarkerDatabaseIdFromUuid(braced), -1);
    // Starts after the lookups above, which do send statements. The three calls below have to be
    // turned down before any SQL is sent.
    DatabaseTest::StatementLog log;
    QCOMPARE(SQL::OldMarkers::getCaptureMarker(QUuid(), true).databaseEntryID(), -1);
    QCOMPARE(SQL::OldMarkers::captureMarkerDatabaseIdFromUuid(QUuid()), -1);
    // Table and column names go into the statement as text and cannot be bound. A table name that
    // is not a plain name therefore has to give -1 without a statement.
    QCOMPARE(
        SQL::OldMarkers::databaseIdFromUuid(QStringLiteral("markers; --"), QStringLiteral("entry_id"), QUuid(gUuid)),
        -1);
    QVERIFY(log.statements().isEmpty());
}

// Capture 3 has markers 5 and 7. Custom values are loaded along with them, so marker 7 also has
// the key field_10, though it has no row of values.
void TestOldMarkers::ofCapture()
{
    const QList<Qorm::OldCaptureMarker> markers = SQL::OldMarkers::getCaptureMarkers(3);
    QCOMPARE(markers.size(), 2);
    for (const Qorm::OldCaptureMarker &marker : markers) {
        QCOMPARE(marker.captureID(), 3);
        QVERIFY(!marker.isDirty());
        QCOMPARE(marker.customData().keys(), QStringList {QStringLiteral("field_10")});
        // The marker is picked by id, so the test does not depend on the order of the list.
        if (marker.databaseEntryID() == 5)
            QCOMPARE(marker.customData(QStringLiteral("field_10")).toString(), QStringLiteral("wide shot"));
    }
    // The count separates two cases that the list does not: 0 means a valid capture without
    // markers, -1 an id that cannot be a capture. For both, getCaptureMarkers returns an empty
    // list.
    QCOMPARE(SQL::OldMarkers::getCountOfMarkersForCapture(3), 2);
    QCOMPARE(SQL::OldMarkers::getCountOfMarkersForCapture(4), 0);
    QVERIFY(SQL::OldMarkers::getCaptureMarkers(4).isEmpty());
    QVERIFY(SQL::OldMarkers::getCaptureMarkers(-1).isEmpty());
    QCOMPARE(SQL::OldMarkers::getCountOfMarkersForCapture(0), -1);
}

// The column updates counts the UPDATE statements sent to the markers table, and changeRows the
// change information linked to marker 5. Together with the result and the revision they show which
// kinds of change touch which table.
void TestOldMarkers::update_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("updates");
    QTest::addColumn<int>("changeRows");
    QTest::addColumn<int>("revisionAfter");

    QTest::newRow("comment") << 5 << 3 << "comment" << int(Database::Util::Updated) << 1 << 0 << 5;
    // The statement is sent once but changes no row, so the result is Unchanged and the revision
    // stays at 4.
    QTest::newRow("same comment") << 5 << 3 << "same" << int(Database::Util::Unchanged) << 1 << 0 << 4;
    // User and custom value live in other tables, so the markers table gets no UPDATE. The custom
    // value still counts as a change and raises the revision to 5.
    QTest::newRow("user and custom value") << 5 << 3 << "user+custom" << int(Database::Util::Updated) << 0 << 1 << 5;
    // The user is recorded as change information, but that alone is not a change of the marker:
    // the result is Unchanged and the revision stays at 4.
    QTest::newRow("user alone") << 5 << 3 << "user" << int(Database::Util::Unchanged) << 0 << 1 << 4;
    QTest::newRow("invalid colour: opaque black") << 5 << 3 << "colour" << int(Database::Util::Updated) << 1 << 0 << 5;
    // An invalid marker id or capture id fails before the markers table is touched, and the
    // revision is not raised.
    QTest::newRow("marker id 0") << 0 << 3 << "comment" << int(Database::Util::UpdateFailed) << 0 << 0 << 4;
    QTest::newRow("capture id -1") << 5 << -1 << "comment" << int(Database::Util::UpdateFailed) << 0 << 0 << 4;
}

void TestOldMarkers::update()
{
    QFETCH(int, id);
    QFETCH(int, capture);
    QFETCH(QString, change);
    QFETCH(int, result);
    QFETCH(int, updates);
    QFETCH(int, changeRows);
    QFETCH(int, revisionAfter);

    // In this POSIX notation "-2" means two hours ahead of UTC. With a fixed zone other than UTC,
    // a local time stored by mistake would show as 05:04:05 instead of 03:04:05. The zone has to
    // be set before toLocalTime below.
    PinnedTimeZone zone("ZUR-2");
    // Marker 5 is always the one loaded, and id and capture are then overwritten with the values
    // of the data row. This gives the rows with invalid ids an otherwise complete marker.
    Qorm::OldCaptureMarker marker = SQL::OldMarkers::getCaptureMarker(5, true);
    marker.setDatabaseEntryID(id);
    marker.setCaptureID(capture);
    if (change == QLatin1String("comment"))
        marker.setComment(QStringLiteral("changed"));
    // Goes to another text and back, so the comment is marked as changed while its value equals
    // the stored one.
    if (change == QLatin1String("same")) {
        marker.setComment(QStringLiteral("x"));
        marker.setComment(QStringLiteral("goal"));
    }
    // The kinds are matched by start and end of the text, so "user+custom" enters both this block
    // and the one for custom values, while "user" enters only this one.
    if (change.startsWith(QLatin1String("user"))) {
        marker.setUser(QStringLiteral("lin"));
        marker.setModified(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC).toLocalTime());
    }
    if (change.endsWith(QLatin1String("custom")))
        marker.setCustomData(QStringLiteral("field_10"), QStringLiteral("changed"));
    // The colour is red for a moment and ends invalid. An invalid colour is written as opaque
    // black, 4278190080 or 0xFF000000, which is checked further down.
    if (change == QLatin1String("colour")) {
        marker.setColor(QColor(Qt::red));
        marker.setColor(QColor());
    }

    // Begins after the marker was loaded and edited, so it holds the statements of the update. The
    // filter leaves out those to other tables.
    DatabaseTest::StatementLog log;
    QCOMPARE(int(SQL::OldMarkers::updateCaptureMarker(marker)), result);
    QCOMPARE(log.statements().filter(QStringLiteral("UPDATE velmorant.markers")).size(), updates);
    QCOMPARE(revision(), revisionAfter);
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_markers_change_information WHERE marker_id = 5")), changeRows);
    // No condition is needed in these two queries, because init emptied change_information and the
    // update adds a single row.
    if (changeRows > 0) {
        QCOMPARE(direct
                     .value(QStringLiteral("SELECT DATE_FORMAT(created, '%H:%i:%s') FROM "
                                           "velmorant.change_information"))
                     .toString(),
            QStringLiteral("03:04:05"));
        QCOMPARE(direct.value(QStringLiteral("SELECT user FROM velmorant.change_information")).toString(),
            QStringLiteral("lin"));
    }
    if (change.endsWith(QLatin1String("custom")))
        QCOMPARE(SQL::OldMarkers::getCaptureMarker(5, true).customData(QStringLiteral("field_10")).toString(),
            QStringLiteral("changed"));
    if (change == QLatin1String("colour"))
        QCOMPARE(direct.value(QStringLiteral("SELECT color FROM velmorant.markers WHERE entry_id = 5")).toUInt(),
            4278190080u);
    // After Updated and also after Unchanged the marks are gone, so a second update would have
    // nothing to write.
    if (result != int(Database::Util::UpdateFailed))
        QVERIFY(!marker.isDirty());
}

// The first field that fails ends the update; what was not written keeps its mark.
void TestOldMarkers::updateStopsAtFailedField()
{
    // Three kinds of change are pending: comment, user and a custom value. Only the comment is
    // refused, so the test shows that it is written first and that the other two are not tried
    // afterwards.
    DirectConnection direct;
    FailureInjector refuse(direct, QStringLiteral("velmorant.markers"), FailureInjector::Event::Update,
        QStringLiteral("comment"), QStringLiteral("refused"));
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    Qorm::OldCaptureMarker marker = SQL::OldMarkers::getCaptureMarker(5, false);
    marker.setComment(QStringLiteral("refused"));
    marker.setUser(QStringLiteral("lin"));
    // The marker was loaded without custom values, yet setting one marks that field as changed.
    marker.setCustomData(QStringLiteral("field_10"), QStringLiteral("not yet"));
    QCOMPARE(SQL::OldMarkers::updateCaptureMarker(marker), Database::Util::UpdateFailed);
    // All three marks are still set, so calling the update again after the cause is gone would try
    // the same changes once more.
    QVERIFY(marker.isDirty(Qorm::MarkerComment));
    QVERIFY(marker.isDirty(Qorm::MarkerUser));
    QCOMPARE(marker.dirtyCustomFields(), QSet<QString> {QStringLiteral("field_10")});
    QCOMPARE(direct.count(QStringLiteral("velmorant.change_information")), 0);
    QCOMPARE(direct.value(QStringLiteral("SELECT comment FROM velmorant.markers WHERE entry_id = 5")).toString(),
        QStringLiteral("goal"));
}

// Of three calls only the one for marker 5 succeeds. Id 0 is invalid, and 99 is a possible id
// without a marker.
void TestOldMarkers::changeInformation()
{
    const QDateTime when(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);
    QVERIFY(SQL::OldMarkers::addChangeInformationForCaptureMarker(5, QStringLiteral("ada"), when));
    QVERIFY(!SQL::OldMarkers::addChangeInformationForCaptureMarker(0, QStringLiteral("ada"), when));
    QVERIFY(!SQL::OldMarkers::addChangeInformationForCaptureMarker(99, QStringLiteral("ada"), when));
    DirectConnection direct;
    // One row in total, so the failed call for marker 99 left no change information behind.
    QCOMPARE(direct.count(QStringLiteral("velmorant.change_information")), 1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_markers_change_information WHERE marker_id = 5")), 1);
}

// The change row does not stay without its link.
void TestOldMarkers::changeInformationWithoutLink()
{
    DirectConnection direct;
    // Makes the table of links refuse, while the change row itself can still be written. That row
    // has to be taken back when its link fails.
    FailureInjector refuse(direct, QStringLiteral("velmorant.link_markers_change_information"));
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!SQL::OldMarkers::addChangeInformationForCaptureMarker(
        5, QStringLiteral("ada"), QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC)));
    QCOMPARE(direct.count(QStringLiteral("velmorant.change_information")), 0);

    // The same failure reached through the update of a marker: it is reported as UpdateFailed, and
    // the user stays marked as not saved.
    Qorm::OldCaptureMarker marker = SQL::OldMarkers::getCaptureMarker(5, false);
    marker.setUser(QStringLiteral("lin"));
    QCOMPARE(SQL::OldMarkers::updateCaptureMarker(marker), Database::Util::UpdateFailed);
    QVERIFY(marker.isDirty(Qorm::MarkerUser));
}

// Markers are removed in steps and counted after each. Three at the start become two when marker 7
// goes, and one when capture 3 is cleared; the last is marker 6, which has no capture.
void TestOldMarkers::remove()
{
    QVERIFY(SQL::OldMarkers::deleteCaptureMarker(7));
    QCOMPARE(markersOf(3), QList<int> {5});
    // Deleting a single marker raises the revision of the capture's asset from 4 to 5.
    QCOMPARE(revision(), 5);
    QVERIFY(!SQL::OldMarkers::deleteCaptureMarker(0));
    Qorm::OldCaptureMarker none;
    // A default-constructed marker was never stored, so there is no row to delete and the call has
    // to fail.
    QVERIFY(!SQL::OldMarkers::deleteCaptureMarker(none));
    // For an invalid capture id nothing may be deleted. The count of 2 below confirms that marker
    // 6, whose capture is NULL, was not caught by it.
    QVERIFY(!SQL::OldMarkers::deleteMarkersForCapture(0));
    QVERIFY(!SQL::OldMarkers::deleteMarkersForCapture(-1));
    QCOMPARE(DirectConnection().count(QStringLiteral("velmorant.markers")), 2);
    QVERIFY(SQL::OldMarkers::deleteMarkersForCapture(3));
    QVERIFY(markersOf(3).isEmpty());
    // Deleting a capture's markers leaves the revisions alone.
    QCOMPARE(revision(), 5);
    QCOMPARE(DirectConnection().count(QStringLiteral("velmorant.markers")), 1);
}

// moved is the return value, and statement tells whether an UPDATE is sent at all. They differ for
// a move onto the same capture, which succeeds with nothing to do.
void TestOldMarkers::move_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("statement");
    QTest::addColumn<QList<int>>("onThree");
    QTest::addColumn<QList<int>>("onFour");

    QTest::newRow("3 into 4") << 3 << 4 << true << true << QList<int>() << QList<int> {5, 7};
    QTest::newRow("same capture") << 3 << 3 << true << false << QList<int> {5, 7} << QList<int>();
    // Capture 9 has no markers and no row in chains. The UPDATE is sent, touches nothing and still
    // counts as success, so only the target has to exist.
    QTest::newRow("from a capture without markers") << 9 << 4 << true << true << QList<int> {5, 7} << QList<int>();
    // Capture 77 has no row in chains, so the move is refused before the UPDATE and the markers
    // stay on 3.
    QTest::newRow("into a capture without row") << 3 << 77 << false << false << QList<int> {5, 7} << QList<int>();
    QTest::newRow("from id 0") << 0 << 4 << false << false << QList<int> {5, 7} << QList<int>();
    QTest::newRow("into id -1") << 3 << -1 << false << false << QList<int> {5, 7} << QList<int>();
}

// Both captures are read after the call, so a marker that was lost or is on both would show up.
// Moving leaves the revision at 4 in each case, even when markers change their capture.
void TestOldMarkers::move()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QFETCH(bool, statement);
    QFETCH(QList<int>, onThree);
    QFETCH(QList<int>, onFour);

    DatabaseTest::StatementLog log;
    QCOMPARE(SQL::OldMarkers::moveMarkersBetweenCaptures(from, to), moved);
    QCOMPARE(!log.statements().filter(QStringLiteral("UPDATE velmorant.markers")).isEmpty(), statement);
    QCOMPARE(markersOf(3), onThree);
    QCOMPARE(markersOf(4), onFour);
    QCOMPARE(revision(), 4);
}

// User and modification time are not columns of the markers table but go to the change
// information. Asking for their field name gives a null string and asking for their value an
// invalid QVariant, each with a warning.
void TestOldMarkers::fieldTable()
{
    QCOMPARE(SQL::OldMarkers::fieldName(Qorm::MarkerTime), QStringLiteral("time"));
    QCOMPARE(SQL::OldMarkers::fieldName(Qorm::MarkerColor), QStringLiteral("color"));
    // Has to stand before the call that warns. Qt Test fails the test if the announced message
    // does not come, so this also checks the warning, including the field's number in it.
    QTest::ignoreMessage(QtWarningMsg, "No database field for 4");
    QVERIFY(SQL::OldMarkers::fieldName(Qorm::MarkerUser).isNull());
    Qorm::OldCaptureMarker marker;
    marker.setColor(QColor(QStringLiteral("#00ff00")));
    // The same number init stores for marker 5: a colour given without alpha is written as opaque,
    // with 0xFF in the top byte.
    QCOMPARE(SQL::OldMarkers::dbvalue(marker, Qorm::MarkerColor).toUInt(), 4278255360u);
    QTest::ignoreMessage(QtWarningMsg, "No database field for 5");
    QVERIFY(!SQL::OldMarkers::dbvalue(marker, Qorm::MarkerModified).isValid());
}

// A QCoreApplication is enough here, since QColor is a plain value type and needs no display. The
// moc output is included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestOldMarkers)
#include "tst_old_markers.moc"
