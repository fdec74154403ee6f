// The relinking over the real AAF link, file, clip and metadata tables of the fixture server,
// with the clip records at the metadata stand-in: the option off, one and three clips on a tape
// mob id, clip names (holding quotes, a semicolon and "%") only when the tape found nothing, and
// no match.
#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "records/assets/ClipData.h"
#include "ui/aafdialog/AafRelinking.h"

#include <QtTest>

using namespace AafImport;
using Database::Connection;
using DatabaseTest::ClipFixture;
using DatabaseTest::DirectConnection;

Q_DECLARE_METATYPE(RelinkMode)

class TestAafRelinkingDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void relink_data();
    void relink();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    // Filled anew by init(); the position in this list is what the "linked" column refers to.
    QList<ClipFixture> m_clips;
};

namespace {

// Kept in one place because the table, the service's record and the input names must agree on it
// to the letter.
const QString oddName = QStringLiteral("It's; 100% \"A\"");

} // namespace

void TestAafRelinkingDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// Runs before each data row, so a row starts from three fresh clips. The "three tape matches" row
// rewrites file links, and without the emptying that change would reach the rows after it.
void TestAafRelinkingDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(DatabaseTest::clipTables()), qPrintable(direct.lastError()));
    m_service.reset();
    m_clips.clear();
    for (int number = 1; number <= 3; ++number) {
        DatabaseTest::ClipFixtureOptions options;
        options.number = number;
        ClipFixture clip;
        QString error;
        QVERIFY2(DatabaseTest::insertClip(direct, options, clip, &error), qPrintable(error));
        m_clips << clip;
    }
    // The second clip's name holds what a statement text must never carry.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.clip_meta_data SET clipname=? WHERE clip_meta_id=?"),
        {oddName, m_clips.at(1).metaDataId}));
    // The fixture in memory has to follow the table, since the service's record below takes its
    // name from here.
    m_clips[1].clipName = oddName;
    for (const ClipFixture &fixture : qAsConst(m_clips)) {
        Qorm::ClipData clip;
        clip.setClipID(fixture.clipId);
        clip.metaData().setClipName(fixture.clipName);
        // The tables give clip ids while the records come from the service, so each record is
        // stored under the id the database gave its clip.
        m_service.put(QStringLiteral("clips"), fixture.clipId, clip.toJSON(0).toMap());
    }
}

void TestAafRelinkingDatabase::cleanupTestCase()
{
    // Asks first, so that a setup that failed before connecting does not remove a connection that
    // is not there.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAafRelinkingDatabase::relink_data()
{
    QTest::addColumn<QString>("mobId"); // "first": the first clip's video file mob id
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relink");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("sharedTape");
    QTest::addColumn<int>("linked"); // index into the clips, -1 for none
    QTest::addColumn<RelinkMode>("mode");

    // The rows with -1 need some mode to fill the column, but relink() does not compare it.
    QTest::newRow("option off") << "first"
                                << "A.mov" << false << false << false << -1 << RelinkByMagic;
    QTest::newRow("one tape match") << "first"
                                    << "A.mov" << true << false << false << 0 << RelinkByTapeMobId;
    QTest::newRow("three tape matches") << "first"
                                        << "A.mov" << true << false << true << 0 << RelinkByTapeMobId;
    // The name belongs to the second clip and the mob id to the first, so linking index 0 shows
    // that the tape wins.
    QTest::newRow("tape match beats a name")
        << "first" << oddName + ".mov" << true << true << false << 0 << RelinkByTapeMobId;
    // No link row has the mob id "unknown", so the search falls back to the name. With ".mov"
    // dropped it equals oddName, which leads to the second clip.
    QTest::newRow("clip name") << "unknown" << oddName + ".mov" << true << true << false << 1 << RelinkByClipname;
    QTest::newRow("no match") << "unknown"
                              << "Nobody.mov" << true << true << false << -1 << RelinkByMagic;
}

// Prepares the row's links, checks the single lookups against the database, then relinks one input
// and compares the tables with the row.
void TestAafRelinkingDatabase::relink()
{
    QFETCH(QString, mobId);
    QFETCH(QString, name);
    QFETCH(bool, relink);
    QFETCH(bool, byName);
    QFETCH(bool, sharedTape);
    QFETCH(int, linked);
    QFETCH(RelinkMode, mode);

    if (sharedTape) {
        // The second and third clips' files name the first clip's tape, as a second capture of
        // the same tape does.
        DirectConnection direct;
        // The first clip keeps its own tape, so after the loop the files of all three clips name
        // the same one.
        for (int index : {1, 2}) {
            for (int fileId : m_clips.at(index).fileIds())
                QVERIFY(
                    direct.exec(QStringLiteral("UPDATE velmorant.link_files_aaf SET source_mob_id=? WHERE file_id=?"),
                        {m_clips.first().tapeMobId, fileId}));
        }
    }
    // The fixtures exist only after init(), so the data table holds a word that is replaced here
    // by the real mob id.
    const QString fileMobId = mobId == QLatin1String("first") ? m_clips.first().videoMobId : QStringLiteral("unknown");
    RelinkOptions options;
    options.relinkToMaster = relink;
    options.relinkOnClipname = byName;
    RelinkLookups lookups;
    // Checked apart from the relinking, so that a failing table query is not mistaken for a wrong
    // choice: "first" must give a tape, "unknown" must not.
    if (relink)
        QCOMPARE(lookups.tapeMobIdFromFileMobId(fileMobId).isEmpty(), mobId != QLatin1String("first"));
    if (sharedTape) {
        TestMetadata::StandInClient client(m_service.port());
        // Confirms that the rewritten links are seen as three clips; otherwise the row would pass
        // as a second case of a single match.
        QCOMPARE(lookups.clipsFromTapeMobId(client, m_clips.first().tapeMobId).size(), 3);
    }
    TestMetadata::StandInClient client(m_service.port());
    const RelinkTables tables = relinkClips({{fileMobId, QStringLiteral("s1"), name}}, options, lookups, client);
    const Qorm::ClipData link = tables.linkedClips.value(fileMobId);
    // An entry without a link has the clip id -1; otherwise the id must be the one the database
    // gave to the clip at that index.
    QCOMPARE(link.clipID(), linked < 0 ? -1 : m_clips.at(linked).clipId);
    QCOMPARE(tables.relinkModes.contains(fileMobId), linked >= 0);
    if (linked >= 0)
        QCOMPARE(tables.relinkModes.value(fileMobId), mode);
    // With the option off, the clip carries the input's name unchanged, extension included:
    // "A.mov".
    if (!relink)
        QCOMPARE(link.metaData().clipName(), name);
}

QTEST_MAIN(TestAafRelinkingDatabase)
#include "tst_aafrelinking_database.moc"
