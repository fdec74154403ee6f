// Finding one file from the hashes of several versions: rows found by an older hash are rewritten
// to the newest, several real files resolve by file id, and zero-size stubs found beside a real
// file are folded into it with every row that names them, or not at all.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/files/FileData.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::Hash;

// Stores file rows with chosen hashes and sizes, asks SQL::FileData::fileID for one id from a list
// of hashes, and then inspects the tables with plain SQL, because this lookup also writes. The
// size decides the part a row plays: 0 makes it a stub, anything above it a real file. match()
// covers which row wins, which rows survive and what hash they hold; the tests after it cover the
// rows in other tables that name a stub. The list gReferences drives both the planting of those
// rows and the emptying in init, so a table added there joins both.
Q_DECLARE_METATYPE(QList<Qorm::Hash>)

namespace {

const QString gFiles = QStringLiteral("velmorant.files");
const QByteArray gDigest("0123456789abcdef0123456789abcdef");
const QByteArray gOtherDigest("fedcba9876543210fedcba9876543210");
const QByteArray gThirdDigest("00112233445566778899aabbccddeeff");

// Every table that names a file, with what else its row needs.
struct Reference
{
    const char *table;
    // Takes exactly one bound value, the file id; whatever else the row needs is written into the
    // text.
    const char *insert;
};
// The positions matter: failedFoldMovesNothing() takes entry 0, the backups, and entry 6, the
// media-space links, by index. A new entry belongs at the end.
const Reference gReferences[] = {
    {"velmorant.keb_backups", "INSERT INTO velmorant.keb_backups (file_id, backup_type) VALUES (?, 'disk')"},
    {"velmorant.video_essence", "INSERT INTO velmorant.video_essence (file_id, clip_id) VALUES (?, 1)"},
    {"velmorant.audio_essence", "INSERT INTO velmorant.audio_essence (file_id, clip_id) VALUES (?, 1)"},
    {"velmorant.data_essence", "INSERT INTO velmorant.data_essence (file_id, clip_id) VALUES (?, 1)"},
    {"velmorant.images", "INSERT INTO velmorant.images (file_id) VALUES (?)"},
    {"velmorant.link_video_essence_frames",
        "INSERT INTO velmorant.link_video_essence_frames (video_essence_id, file_id) VALUES (1, ?)"},
    {"velmorant.files_in_media_spaces",
        "INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) VALUES (?, 3)"},
    {"velmorant.gone_file_locations",
        "INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id) VALUES (?, 4)"},
    {"velmorant.archive_file_locations",
        "INSERT INTO velmorant.archive_file_locations (file_id, backup_id, media_space_location_id) VALUES (?, 1, 5)"},
    {"velmorant.link_files_assets", "INSERT INTO velmorant.link_files_assets (file_id, asset_id) VALUES (?, 6)"},
    {"velmorant.link_files_aaf", "INSERT INTO velmorant.link_files_aaf (file_id, aaf) VALUES (?, 'stub.aaf')"},
    {"qorm_bins.link_project_items", "INSERT INTO qorm_bins.link_project_items (project_id, file_id) VALUES (1, ?)"},
};

QStringList referenceTables()
{
    QStringList tables;
    for (const Reference &reference : gReferences)
        tables << QLatin1String(reference.table);
    return tables;
}

// The hash is stored as its versioned text, the same form that storedHash() reads and match()
// compares with.
bool addFile(DirectConnection &direct, int id, long long size, const Hash &hash)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash) VALUES (?, ?, ?)"),
        {id, qlonglong(size), hash.toVersionedString()});
}

QByteArray storedHash(int fileId)
{
    DirectConnection direct;
    return direct.value(QStringLiteral("SELECT hash FROM velmorant.files WHERE file_id = ?"), {fileId}).toByteArray();
}

} // namespace

class TestFileHashMatching : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void match_data();
    void match();
    void noStatement_data();
    void noStatement();
    void stubFoldsEveryReference();
    void stubBesideAafOfRealFile();
    void failedFoldMovesNothing();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestFileHashMatching::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestFileHashMatching::init()
{
    DirectConnection direct;
    // The referencing tables are emptied along with the files, since the tests reuse ids 7 and 8
    // and count the rows that name them.
    QVERIFY2(direct.empty(QStringList {gFiles} + referenceTables()), qPrintable(direct.lastError()));
}

void TestFileHashMatching::cleanupTestCase()
{
    // The connection may not exist if initTestCase() stopped early.
    if (Connection::haveInstance())
        Connection::remove();
}

// The rows stored, the hashes asked for, the file found, and the hash each surviving row holds
// afterwards ("new": the newest hash asked for).
void TestFileHashMatching::match_data()
{
    // The ids, sizes and stored hashes are parallel lists: entry i of each describes the same row.
    // Ids in the last column are expected to hold the newest hash afterwards; the other surviving
    // rows must keep theirs.
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<long long>>("sizes");
    QTest::addColumn<QList<Hash>>("stored");
    QTest::addColumn<QList<Hash>>("asked");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<QList<int>>("rehashed");

    const Hash v1(Hash::V1, gDigest);
    const Hash v2(Hash::V2, gOtherDigest);
    const Hash v2b(Hash::V2, gThirdDigest);

    QTest::newRow("one hash") << QList<int> {7} << QList<long long> {100} << QList<Hash> {v1} << QList<Hash> {v1} << 7
                              << QList<int> {7} << QList<int> {};
    // The newest hash comes first in the list here and last in the next row, so the result must
    // depend on the versions and not on the order asked.
    QTest::newRow("found by the old hash is rewritten")
        << QList<int> {7} << QList<long long> {100} << QList<Hash> {v1} << QList<Hash> {v2, v1} << 7 << QList<int> {7}
        << QList<int> {7};
    QTest::newRow("found by the newest hash") << QList<int> {7} << QList<long long> {100} << QList<Hash> {v2}
                                              << QList<Hash> {v1, v2} << 7 << QList<int> {7} << QList<int> {};
    QTest::newRow("nothing stored") << QList<int> {} << QList<long long> {} << QList<Hash> {} << QList<Hash> {v1, v2}
                                    << -1 << QList<int> {} << QList<int> {};
    // Row 7 is real and found by V1, row 8 is a stub holding V2. The stub is deleted and row 7
    // takes over the V2 hash.
    QTest::newRow("real file and stub") << QList<int> {7, 8} << QList<long long> {5000000, 0} << QList<Hash> {v1, v2}
                                        << QList<Hash> {v1, v2} << 7 << QList<int> {7} << QList<int> {7};
    // The stub has the lower id, 3, but the size is looked at before the id, so 9 wins.
    QTest::newRow("stub before the real file")
        << QList<int> {3, 9} << QList<long long> {0, 5000000} << QList<Hash> {v2, v1} << QList<Hash> {v1, v2} << 9
        << QList<int> {9} << QList<int> {9};
    // Without a real file there is nothing to fold into: no id is returned, and both rows stay
    // with the hashes they had.
    QTest::newRow("two stubs") << QList<int> {3, 4} << QList<long long> {0, 0} << QList<Hash> {v1, v2}
                               << QList<Hash> {v1, v2} << -1 << QList<int> {3, 4} << QList<int> {};
    // Whatever order the server gives, the lower id wins and nothing is deleted.
    QTest::newRow("two real files") << QList<int> {12, 5} << QList<long long> {10, 20} << QList<Hash> {v1, v2b}
                                    << QList<Hash> {v1, v2b} << 5 << QList<int> {5, 12} << QList<int> {};
}

void TestFileHashMatching::match()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<long long>, sizes);
    QFETCH(QList<Hash>, stored);
    QFETCH(QList<Hash>, asked);
    QFETCH(int, fileId);
    QFETCH(QList<int>, remaining);
    QFETCH(QList<int>, rehashed);

    DirectConnection direct;
    // The hash text of each row as planted, for the rows that must not be rewritten.
    QHash<int, QByteArray> before;
    for (int i = 0; i < ids.size(); ++i) {
        QVERIFY2(addFile(direct, ids.at(i), sizes.at(i), stored.at(i)), qPrintable(direct.lastError()));
        before.insert(ids.at(i), stored.at(i).toVersionedString());
    }
    // The one call under test. It may delete and rewrite rows, so the planting has to be finished
    // before it and the inspection has to follow.
    QCOMPARE(SQL::FileData::fileID(asked), fileId);

    QList<Hash> sorted = asked;
    // Relies on the order of Hash placing the newest version last: {v2, v1} becomes {v1, v2}, and
    // last() is v2.
    std::sort(sorted.begin(), sorted.end());
    QList<int> left;
    for (const int id : ids) {
        if (direct.count(gFiles + QStringLiteral(" WHERE file_id = ?"), {id}) == 1)
            left << id;
    }
    // Needed because the rows are visited in planting order: 12 and 5 both survive, while the
    // expected list reads 5, 12.
    std::sort(left.begin(), left.end());
    QCOMPARE(left, remaining);
    for (const int id : remaining)
        QCOMPARE(storedHash(id), rehashed.contains(id) ? sorted.last().toVersionedString() : before.value(id));
}

void TestFileHashMatching::noStatement_data()
{
    QTest::addColumn<QList<Hash>>("asked");
    QTest::newRow("no hash") << QList<Hash> {};
    QTest::newRow("one invalid hash") << QList<Hash> {Hash()};
    // One invalid hash spoils the whole list: the valid V1 hash beside it is not looked up either.
    QTest::newRow("an invalid hash among valid ones") << QList<Hash> {Hash(Hash::V1, gDigest), Hash()};
}

void TestFileHashMatching::noStatement()
{
    QFETCH(QList<Hash>, asked);
    StatementLog log;
    QCOMPARE(SQL::FileData::fileID(asked), -1);
    QVERIFY(log.statements().isEmpty());
}

// A stub with a row in every table that names a file: all of them name the real file afterwards.
void TestFileHashMatching::stubFoldsEveryReference()
{
    DirectConnection direct;
    // The real file already holds the newest hash, so this test is about the references alone and
    // needs no rewrite.
    QVERIFY(addFile(direct, 7, 5000000, Hash(Hash::V2, gOtherDigest)));
    QVERIFY(addFile(direct, 8, 0, Hash(Hash::V1, gDigest)));
    // The table name doubles as the failure message, which tells the entries of the loop apart.
    for (const Reference &reference : gReferences)
        QVERIFY2(direct.exec(QLatin1String(reference.insert), {8}), reference.table);

    QCOMPARE(SQL::FileData::fileID({Hash(Hash::V1, gDigest), Hash(Hash::V2, gOtherDigest)}), 7);
    QCOMPARE(direct.count(gFiles), 1);
    for (const Reference &reference : gReferences) {
        // Both counts are needed: none left on 8 would also be true if the rows had been deleted,
        // and one on 7 shows that they were moved.
        QCOMPARE(direct.count(QLatin1String(reference.table) + QStringLiteral(" WHERE file_id = 8")), 0);
        QVERIFY2(
            direct.count(QLatin1String(reference.table) + QStringLiteral(" WHERE file_id = 7")) == 1, reference.table);
    }
}

// A real file that has its own AAF link keeps it; the stub's goes with the stub.
void TestFileHashMatching::stubBesideAafOfRealFile()
{
    DirectConnection direct;
    QVERIFY(addFile(direct, 7, 100, Hash(Hash::V2, gOtherDigest)));
    QVERIFY(addFile(direct, 8, 0, Hash(Hash::V1, gDigest)));
    // Both files have a link, so moving the stub's would leave file 7 with two.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_files_aaf (file_id, aaf) VALUES (7, 'real.aaf'), "
                                       "(8, 'stub.aaf')")));
    QCOMPARE(SQL::FileData::fileID({Hash(Hash::V1, gDigest), Hash(Hash::V2, gOtherDigest)}), 7);
    // Counted over the whole table, so a link still naming the deleted stub would be noticed as
    // well.
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_files_aaf")), 1);
    QCOMPARE(direct.value(QStringLiteral("SELECT aaf FROM velmorant.link_files_aaf WHERE file_id = 7")).toString(),
        QStringLiteral("real.aaf"));
}

// The move of the stub's media-space links is refused: its backups stay on it and so does its row.
void TestFileHashMatching::failedFoldMovesNothing()
{
    DirectConnection direct;
    QVERIFY(addFile(direct, 7, 100, Hash(Hash::V2, gOtherDigest)));
    QVERIFY(addFile(direct, 8, 0, Hash(Hash::V1, gDigest)));
    QVERIFY(direct.exec(QLatin1String(gReferences[0].insert), {8}));
    QVERIFY(direct.exec(QLatin1String(gReferences[6].insert), {8}));
    // Refuses updates only, and is created after the two inserts above. The fold moves a reference
    // by updating its row, so the move of the media-space link fails.
    FailureInjector refused(direct, QStringLiteral("velmorant.files_in_media_spaces"), FailureInjector::Event::Update);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    // The failed fold does not spoil the lookup: the real file is still found and returned.
    QCOMPARE(SQL::FileData::fileID({Hash(Hash::V1, gDigest), Hash(Hash::V2, gOtherDigest)}), 7);
    QCOMPARE(direct.count(gFiles), 2);
    // The backups table itself refuses nothing, so this row staying on 8 shows that the fold is
    // all or nothing across the tables.
    QCOMPARE(direct.count(QStringLiteral("velmorant.keb_backups WHERE file_id = 8")), 1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.files_in_media_spaces WHERE file_id = 8")), 1);
}

QTEST_GUILESS_MAIN(TestFileHashMatching)
#include "tst_file_hash_matching.moc"
