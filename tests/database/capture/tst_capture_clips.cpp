// The clips of a capture and of one of its chunk groups, read from the link tables in the
// capture's order: by chunk index, then clip id.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/capture/Capture.h"
#include "database/core/Connection.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

const QString gChains = QStringLiteral("velmorant.link_chains_groups");
const QString gGroups = QStringLiteral("velmorant.link_chunk_groups_files");

} // namespace

class TestCaptureClips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void clipsOfCapture_data();
    void clipsOfCapture();
    void clipsOfGroup_data();
    void clipsOfGroup();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestCaptureClips::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Capture 1 has groups 10 and 11, capture 2 group 20. Clip 103 is in both groups of capture 1, at
// index 1 in group 10 and at 0 in group 11; clip 101 stands last in group 10, so the clip ids
// and the indexes run in different orders. Clip 201 of capture 2 is also linked to a group of no
// capture (99).
void TestCaptureClips::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({gChains, gGroups}));
    for (const auto &link : QList<QPair<int, int>> {{1, 10}, {1, 11}, {2, 20}})
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) "
                                           "VALUES( ?, ? )"),
            {link.first, link.second}));
    const QList<QList<int>> links = {
        {10, 101, 2}, {10, 102, 0}, {10, 103, 1}, {11, 103, 0}, {11, 104, 1}, {20, 201, 0}, {99, 201, 0}, {99, 999, 0}};
    for (const QList<int> &link : links)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                           "chunk_index ) VALUES( ?, ?, ? )"),
            {link.at(0), link.at(1), link.at(2)}));
}

void TestCaptureClips::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCaptureClips::clipsOfCapture_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<QList<int>>("clips");

    // 103 stands at its lowest index, 0, beside 102; 101 comes last at 2.
    QTest::newRow("two groups, shared clip once") << 1 << QList<int> {102, 103, 104, 101};
    QTest::newRow("group also linked elsewhere") << 2 << QList<int> {201};
    QTest::newRow("no such capture") << 3 << QList<int>();
    QTest::newRow("invalid id") << -1 << QList<int>();
    QTest::newRow("id 0") << 0 << QList<int>();
}

void TestCaptureClips::clipsOfCapture()
{
    QFETCH(int, capture);
    QFETCH(QList<int>, clips);
    QCOMPARE(SQL::Capture::clipIDsInCapture(capture), clips);
}

void TestCaptureClips::clipsOfGroup_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("clips");

    QTest::newRow("by index, not by clip id") << 10 << QList<int> {102, 103, 101};
    QTest::newRow("group of a capture") << 11 << QList<int> {103, 104};
    QTest::newRow("group of no capture") << 99 << QList<int> {201, 999};
    QTest::newRow("empty group") << 12 << QList<int>();
}

void TestCaptureClips::clipsOfGroup()
{
    QFETCH(int, group);
    QFETCH(QList<int>, clips);
    QCOMPARE(SQL::Capture::clipIDsInCaptureGroup(group), clips);
}

QTEST_GUILESS_MAIN(TestCaptureClips)
#include "tst_capture_clips.moc"
