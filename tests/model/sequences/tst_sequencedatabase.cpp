// What live sequences and their entries read from the asset database directly.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "SequenceTestClips.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"

#include <QtTest>

#include <memory>

using namespace Qorm;
using namespace SequenceTest;
using Database::Connection;
using DatabaseTest::DirectConnection;

// Works against a real MariaDB fixture. The model reads through the shared Connection, while the
// tests use a DirectConnection to lay down rows and to change them behind the model's back.
class TestSequenceDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void entryFromLogEntry();
    void entryOfMissingLogEntry();
    void nonClipEntries_data();
    void nonClipEntries();
    void nonClipFirstEntrySkipsTheRateCheck();
    void captureSequenceFromTheDatabase();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    std::unique_ptr<AssetRegister> m_register;
};

void TestSequenceDatabase::initTestCase()
{
    // When a check fails here, Qt Test runs none of the test functions, so no test has to ask
    // again whether the server is there.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestSequenceDatabase::init()
{
    // The fixture server is chosen before the connection opens. The connection then stays open
    // between tests, and openIfNecessary() finds it again.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // The tables are emptied before each test and each row, since nonClipEntries rewrites the
    // types and the capture test adds and deletes rows.
    QVERIFY(direct.empty({QStringLiteral("velmorant.logging"), QStringLiteral("qorm_bins.playlist_extended_entries"),
        QStringLiteral("velmorant.link_chains_groups"), QStringLiteral("velmorant.link_chunk_groups_files")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( entry_id, thumbnail, in_time, out_time, "
                                       "comment, name ) VALUES( 7, '', '10:00:00:00:25/1', '10:00:01:00:25/1', "
                                       "'nice', 'Smile' )")));
    // The second value is the type: 0 stands for a clip entry, and 3 and 1 for entries of other
    // kinds. Id 504 is left without a row on purpose.
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO qorm_bins.playlist_extended_entries VALUES( 501, 0 ), ( 502, 3 ), ( 503, 1 )")));
    m_register = std::make_unique<AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
}

void TestSequenceDatabase::cleanup()
{
    m_register.reset();
}

void TestSequenceDatabase::cleanupTestCase()
{
    // This also runs after a failed initTestCase, when no connection may have been made.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestSequenceDatabase::entryFromLogEntry()
{
    ClipSpec spec;
    spec.id = 40;
    spec.start = 900000;
    const ClipPtr clip = makeClip(spec);
    const SequenceEntry entry = SequenceEntry::fromLogEntry(7, clip);
    QCOMPARE(entry.logEntryID(), 7);
    // The entry has no local id yet and counts as clean, although its fields have just been filled
    // from the log.
    QCOMPARE(entry.id(), -1);
    QCOMPARE(entry.clip(), clip);
    QCOMPARE(entry.clipID(), 40);
    QVERIFY(!entry.isDirty());
    QVERIFY(entry.thumbnailID().isEmpty());
    // 10:00:00:00 at 25 frames a second is 36000 seconds, or 900000 frames; the out time one
    // second later gives 900025.
    QCOMPARE(entry.start().totalFrames(), qint64(900000));
    QCOMPARE(entry.end().totalFrames(), qint64(900025));
    QCOMPARE(entry.comment(), QStringLiteral("nice"));
    QCOMPARE(entry.name(), QStringLiteral("Smile"));
}

void TestSequenceDatabase::entryOfMissingLogEntry()
{
    // Without a row for log entry 8 the result is an empty entry, and the clip passed in is not
    // kept either.
    const SequenceEntry entry = SequenceEntry::fromLogEntry(8, makeClip(ClipSpec()));
    QCOMPARE(entry.logEntryID(), -1);
    QVERIFY(!entry.clip());
}

void TestSequenceDatabase::nonClipEntries_data()
{
    QTest::addColumn<int>("databaseId");
    QTest::addColumn<bool>("nonClip");

    QTest::newRow("clip type") << 501 << false;
    QTest::newRow("other type") << 502 << true;
    QTest::newRow("no row") << 504 << false;
    QTest::newRow("never stored") << -1 << false;
}

void TestSequenceDatabase::nonClipEntries()
{
    QFETCH(int, databaseId);
    QFETCH(bool, nonClip);
    QCOMPARE(SequenceEntry::isNonClipEntry(databaseId), nonClip);
    SequenceEntry entry;
    entry.setDatabaseEntryID(databaseId);
    QCOMPARE(entry.isNonClipEntry(), nonClip);
    // The answer is kept, on copies too.
    DirectConnection direct;
    // This turns the types round: 0 becomes 1, while 3 and 1 become 0. A copy that asked the
    // database again would give the opposite answer for 501 and 502.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.playlist_extended_entries SET type = 1 - SIGN(type)")));
    QCOMPARE(SequenceEntry(entry).isNonClipEntry(), nonClip);
}

void TestSequenceDatabase::nonClipFirstEntrySkipsTheRateCheck()
{
    ClipSpec fast;
    fast.id = 41;
    fast.rate = Media::FrameRate(30000, 1001, false);
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    SequenceEntry title(makeClip(ClipSpec()), frame(0), frame(9));
    // Id 503 has type 1, so this entry is a non-clip one although it holds a clip. That clip runs
    // at 25 frames a second and would otherwise make the faster clip below fail the rate check.
    title.setDatabaseEntryID(503);
    sequence->insertEntry(title, -1);
    QString reason;
    QVERIFY(sequence->canAddEntry(makeClip(fast), false, reason));
    QVERIFY(reason.isEmpty());
    // The non-clip entry is not counted among the rates.
    QList<Media::FrameRate> rates;
    QVERIFY(!sequence->frameRatesMatch(&rates));
    QVERIFY(rates.isEmpty());
}

void TestSequenceDatabase::captureSequenceFromTheDatabase()
{
    DirectConnection direct;
    // Capture 5 leads to group 50, and group 50 to clips 301 and 302.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups VALUES( 5, 50 )")));
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) VALUES( 50, 301 ), ( 50, 302 )")));
    ClipSpec first;
    first.id = 301;
    first.frames = 10;
    ClipSpec second = first;
    second.id = 302;
    second.start = 10;
    second.frames = 5;
    // The handles keep both clips alive while the sequence, which gets only their ids from the
    // rows, is built and rebuilt.
    const ClipPtr a = makeClip(first);
    const ClipPtr b = makeClip(second);
    const SequencePtr sequence(new Sequence(Sequence::SEQUENCE_CAPTURE, 5));
    QCOMPARE(sequence->logID(), 5);
    QCOMPARE(sequence->size(), 2);
    // The second clip starts at 10 and has 5 frames, so the last one is 10 + 5 - 1 = 14: the end
    // is inclusive.
    QCOMPARE(sequence->timecodeEnd(), frame(14));

    // A rebuild reads the capture again.
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.link_chunk_groups_files WHERE clip_id = 302")));
    const int before = sequence->entryAt(0).id();
    // A capture sequence is rebuilt within this call and needs no updateItem(). The entries are
    // made anew, so even the one for clip 301 has another local id.
    sequence->refresh(false);
    QCOMPARE(sequence->size(), 1);
    QVERIFY(sequence->entryAt(0).id() != before);
    QCOMPARE(sequence->entryAt(0).clipID(), 301);
}

QTEST_GUILESS_MAIN(TestSequenceDatabase)
#include "tst_sequencedatabase.moc"
