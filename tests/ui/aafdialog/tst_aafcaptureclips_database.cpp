// The clips a RED subclip is split over: the capture's clip ids from the fixture server's link
// tables, in the capture's order, each clip from the metadata stand-in. One clip; several chunks
// over several cameras; a capture with none; names holding quotes, a semicolon and "%"; a clip id
// the service does not know; a master of no capture, which asks nothing.
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "records/assets/ClipData.h"
#include "ui/aafdialog/AafImportRun.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;

class TestAafCaptureClipsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void clipsOfCapture_data();
    void clipsOfCapture();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
};

namespace {

const QString gChains = QStringLiteral("velmorant.link_chains_groups");
const QString gGroups = QStringLiteral("velmorant.link_chunk_groups_files");

const QString oddName = QStringLiteral("It's; 100% \"A\"");

// The names the stand-in holds, by clip id; 999 is linked but has no record.
const QMap<int, QString> &clipNames()
{
    static const QMap<int, QString> names = {{101, QStringLiteral("Solo")}, {201, QStringLiteral("A001_C001")},
        {202, QStringLiteral("A001_C002")}, {203, QStringLiteral("B001_C001")}, {204, QStringLiteral("B001_C002")},
        {401, oddName}, {402, QStringLiteral("'; DROP TABLE clips; --%")}};
    return names;
}

} // namespace

void TestAafCaptureClipsDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// Capture 1: group 10 with clip 101. Capture 2, two cameras: group 20 (A) holds 202 at chunk 1
// and 201 at 0, group 21 (B) 204 at 1 and 203 at 0, so chunk order and clip ids differ. Capture
// 3 has a group with no clips. Capture 4: the odd names. Capture 5: 101 and 999, the latter
// unknown to the service.
void TestAafCaptureClipsDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty({gChains, gGroups}), qPrintable(direct.lastError()));
    for (const auto &link : QList<QPair<int, int>> {{1, 10}, {2, 20}, {2, 21}, {3, 30}, {4, 40}, {5, 50}})
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) "
                                           "VALUES( ?, ? )"),
            {link.first, link.second}));
    const QList<QList<int>> links = {{10, 101, 0}, {20, 202, 1}, {20, 201, 0}, {21, 204, 1}, {21, 203, 0}, {40, 402, 1},
        {40, 401, 0}, {50, 999, 0}, {50, 101, 1}};
    for (const QList<int> &link : links)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                           "chunk_index ) VALUES( ?, ?, ? )"),
            {link.at(0), link.at(1), link.at(2)}));
    m_service.reset();
    for (auto name = clipNames().cbegin(); name != clipNames().cend(); ++name) {
        Qorm::ClipData clip;
        clip.setClipID(name.key());
        clip.metaData().setClipName(name.value());
        m_service.put(QStringLiteral("clips"), name.key(), clip.toJSON(0).toMap());
    }
    m_service.server().clearRequests();
}

void TestAafCaptureClipsDatabase::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAafCaptureClipsDatabase::clipsOfCapture_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<QList<int>>("clips"); // as returned, in order
    QTest::addColumn<QList<int>>("asked"); // the clip records asked for, in order

    QTest::newRow("one clip") << 1 << QList<int> {101} << QList<int> {101};
    QTest::newRow("several chunks and cameras")
        << 2 << QList<int> {201, 203, 202, 204} << QList<int> {201, 203, 202, 204};
    QTest::newRow("none") << 3 << QList<int>() << QList<int>();
    QTest::newRow("quotes, semicolon and percent") << 4 << QList<int> {401, 402} << QList<int> {401, 402};
    QTest::newRow("clip the service does not know") << 5 << QList<int> {101} << QList<int> {999, 101};
    QTest::newRow("no such capture") << 6 << QList<int>() << QList<int>();
    QTest::newRow("master of no capture") << -1 << QList<int>() << QList<int>();
}

void TestAafCaptureClipsDatabase::clipsOfCapture()
{
    QFETCH(int, capture);
    QFETCH(QList<int>, clips);
    QFETCH(QList<int>, asked);

    Qorm::ClipData master;
    master.setClipID(101);
    master.capture().setCaptureID(capture);
    TestMetadata::StandInClient client(m_service.port());
    const QList<Qorm::ClipData> found = AafImport::clipsOfCapture(client, master);

    QList<int> ids;
    QStringList names;
    for (const Qorm::ClipData &clip : found) {
        ids << clip.clipID();
        names << clip.metaData().clipName();
    }
    QCOMPARE(ids, clips);
    QStringList expectedNames;
    for (int id : clips)
        expectedNames << clipNames().value(id);
    QCOMPARE(names, expectedNames);

    QStringList paths;
    for (const TestHttp::Request &request : m_service.server().requests())
        paths << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    QStringList expectedPaths;
    for (int id : asked)
        expectedPaths << QStringLiteral("GET /clips/%1").arg(id);
    QCOMPARE(paths, expectedPaths);
}

QTEST_MAIN(TestAafCaptureClipsDatabase)
#include "tst_aafcaptureclips_database.moc"
