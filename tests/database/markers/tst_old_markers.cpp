// Capture markers read back by id from the markers table, with and without their custom values.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/markers/OldMarkers.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

const QStringList gTables = {QStringLiteral("velmorant.markers"), QStringLiteral("qorm_custom.link_custom_marker_data"),
    QStringLiteral("qorm_custom.custom_fields"), QStringLiteral("velmorant.link_chains_groups"),
    QStringLiteral("velmorant.link_chunk_groups_files"), QStringLiteral("velmorant.clips"),
    QStringLiteral("velmorant.assets")};

const QString gUuid = QStringLiteral("0b7e3b9a-3c1d-4c5e-9a51-2f6a7d0e8c11");

QString timeText(int frames, const Media::FrameRate &rate)
{
    return Media::Timecode(10, 0, 1, frames, rate).toString(Media::Timecode::FormatWithRate);
}

} // namespace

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

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestOldMarkers::initTestCase()
{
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
    QVERIFY2(direct.exec(insert,
                 {5, 3, gUuid, timeText(12, Media::FrameRate(25, 1, false)), QStringLiteral("goal"), 4278255360u}),
        qPrintable(direct.lastError()));
    QVERIFY2(direct.exec(insert,
                 {6, QVariant(QVariant::Int), QUuid::createUuid().toString(QUuid::WithoutBraces),
                     timeText(3, Media::FrameRate(30000, 1001, false)), QString(), 4294901760u}),
        qPrintable(direct.lastError()));
    QVERIFY2(direct.exec(insert,
                 {7, 3, QUuid::createUuid().toString(QUuid::WithoutBraces), timeText(0, Media::FrameRate(25, 1, false)),
                     QStringLiteral("half"), 0x800000ffu}),
        qPrintable(direct.lastError()));
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                        "column_key, name, type, extends) VALUES (40, UUID(), 'field_10', 'Note', "
                                        "'QString', 2)")),
        qPrintable(direct.lastError()));
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_marker_data ( marker_id, field_10 ) "
                                        "VALUES ( 5, 'wide shot' )")),
        qPrintable(direct.lastError()));
    // Capture 3 has one clip (103) whose asset is 1.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) "
                                       "VALUES( 3, 30 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) "
                                       "VALUES( 30, 103 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips ( clip_id, asset_id ) VALUES( 103, 1 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets ( asset_id, revision ) VALUES( 1, 4 )")));
}

void TestOldMarkers::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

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
    QVERIFY(!marker.isDirty());
    QVERIFY(marker.customData().isEmpty());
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
    if (id == 5)
        QCOMPARE(marker.uuid(), QUuid(gUuid));
}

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
    QCOMPARE(read.keys(), values.keys());
    for (const QString &key : values.keys())
        QCOMPARE(read.value(key).toString(), values.value(key).toString());
    QVERIFY(!marker.isDirty());
}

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
    QTest::newRow("custom value written, unknown key skipped")
        << 3 << -1 << QString()
        << QVariantMap {{QStringLiteral("field_10"), QStringLiteral("close-up")},
               {QStringLiteral("field_99"), QStringLiteral("lost")}}
        << true << QVariantMap {{QStringLiteral("field_10"), QStringLiteral("close-up")}};
    QTest::newRow("capture of no clips") << 4 << -1 << QString() << QVariantMap() << true
                                         << QVariantMap {{QStringLiteral("field_10"), QVariant()}};
    QTest::newRow("no capture") << -1 << -1 << QString() << QVariantMap() << false << QVariantMap();
    QTest::newRow("capture id 0") << 0 << -1 << QString() << QVariantMap() << false << QVariantMap();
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
    const int revision
        = direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 1")).toInt();
    if (!created) {
        QCOMPARE(direct.count(QStringLiteral("velmorant.markers")), before);
        QCOMPARE(marker.databaseEntryID(), storedId);
        QCOMPARE(revision, 4);
        return;
    }
    QCOMPARE(direct.count(QStringLiteral("velmorant.markers")), before + 1);
    QVERIFY(marker.databaseEntryID() > 7);
    QVERIFY(!marker.uuid().isNull());
    if (!uuid.isEmpty())
        QCOMPARE(marker.uuid(), QUuid(uuid));
    QVERIFY(!marker.isDirty());
    QCOMPARE(revision, capture == 3 ? 5 : 4);

    const Qorm::OldCaptureMarker read = SQL::OldMarkers::getCaptureMarker(marker.databaseEntryID(), true);
    QCOMPARE(read.captureID(), capture);
    QCOMPARE(read.uuid(), marker.uuid());
    QCOMPARE(read.time().toString(Media::Timecode::FormatWithRate), time.toString(Media::Timecode::FormatWithRate));
    QCOMPARE(read.comment(), marker.comment());
    QCOMPARE(read.color(), QColor(QStringLiteral("#ff8000")));
    QCOMPARE(direct.count(
                 QStringLiteral("qorm_custom.link_custom_marker_data WHERE marker_id = ?"), {marker.databaseEntryID()}),
        1);
    const QVariantMap values = read.customData();
    QCOMPARE(values.keys(), written.keys());
    for (const QString &key : written.keys())
        QCOMPARE(values.value(key).toString(), written.value(key).toString());
}

QTEST_GUILESS_MAIN(TestOldMarkers)
#include "tst_old_markers.moc"
