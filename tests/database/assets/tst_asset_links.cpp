// The links of files to the assets, clips and images they carry: a new row only where neither the
// clip nor the image nor a plain link of the file has one, else the file's rows move; the checks;
// and the removal of a secondary file's own asset.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;

namespace {

// Used bare and with a WHERE clause appended, so it has to remain a plain table name with nothing
// after it.
const QString gLinks = QStringLiteral("velmorant.link_files_assets");

// One link row as stored: file, asset, clip, image (NULL as -1).
using LinkRow = QList<int>;

// Counts the rows first, then fetches them cell by cell with one query per column. The order by
// file, clip and image, with NULL as 0, makes the result comparable with a literal list. The rows
// have to differ in one of these three, otherwise the four cells at one offset need not belong to
// the same row.
QList<LinkRow> storedLinks()
{
    QList<LinkRow> rows;
    DirectConnection direct;
    const int count = direct.count(gLinks);
    for (int i = 0; i < count; ++i) {
        // The first arg() fills %1 with the column and the second fills %2 with the offset. For
        // clip_id and i = 1 this reads the clip of the second row, or -1 where it is NULL.
        const QString cell = QStringLiteral("SELECT IFNULL(%1, -1) FROM velmorant.link_files_assets ORDER BY file_id, "
                                            "IFNULL(clip_id, 0), IFNULL(image_id, 0) LIMIT 1 OFFSET %2");
        LinkRow row;
        for (const char *column : {"file_id", "asset_id", "clip_id", "image_id"})
            row << direct.value(cell.arg(QLatin1String(column)).arg(i)).toInt();
        rows << row;
    }
    return rows;
}

} // namespace

// Lets addColumn() and QFETCH carry the expected rows. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<LinkRow>)

class TestAssetLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this before each data row as well, so a row starts from the same stored links
    // whatever the previous one wrote.
    void init();
    void cleanupTestCase();

    void ensureLinks_data();
    void ensureLinks();
    void ensureLinksRefused_data();
    void ensureLinksRefused();
    void wrappersRefuseWithoutStatement_data();
    void wrappersRefuseWithoutStatement();
    void failedInsert();
    void checks_data();
    void checks();
    void fileIdForClip();
    void deleteSecondaryAsset_data();
    void deleteSecondaryAsset();
    void deleteSecondaryAssetTogether();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// A failed check returns at once, and Qt Test then runs none of the tests. The server comes before
// the connection because openIfNecessary() needs something to connect to.
void TestAssetLinks::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Files 1 to 4 (1 and 2 with their own assets 11 and 12); assets 11 to 14. File 1 has a plain
// link to asset 11; file 3 carries clip 30 of asset 13.
void TestAssetLinks::init()
{
    DirectConnection direct;
    // Leftover rows would break the fixed ids inserted below and the exact lists and counts the
    // tests compare.
    QVERIFY(direct.empty({gLinks, QStringLiteral("velmorant.files"), QStringLiteral("velmorant.assets")}));
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id) VALUES (1, 'a', 11), "
                                        "(2, 'b', 12), (3, 'c', NULL), (4, 'd', NULL)")),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id) VALUES (11), (12), (13), (14)")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_files_assets (file_id, asset_id, clip_id, "
                                       "image_id) VALUES (1, 11, NULL, NULL), (3, 13, 30, NULL)")));
}

// Qt Test calls this even after a failed initTestCase(), so there may be no instance to remove.
void TestAssetLinks::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAssetLinks::ensureLinks_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("asset");
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<LinkRow>>("links");

    // The two link rows init() stores. Expected lists below follow the order of storedLinks(), so
    // a row of file 2 stands between them and a row of file 4 after them.
    const LinkRow plain1 = {1, 11, -1, -1};
    const LinkRow clip3 = {3, 13, 30, -1};
    // File 2 names asset 12 in its own row but has no link row, so one is added.
    QTest::newRow("plain link of a file without row")
        << 2 << 12 << -1 << -1 << true << QList<LinkRow> {plain1, {2, 12, -1, -1}, clip3};
    // The row (1, 11) becomes (1, 14). A second row for file 1 would fail the comparison.
    QTest::newRow("file with a plain row moves to the asset")
        << 1 << 14 << -1 << -1 << true << QList<LinkRow> {{1, 14, -1, -1}, clip3};
    // init() stores neither a clip 31 nor an image 50; the file and the asset are the rows set up
    // for these two cases.
    QTest::newRow("clip of a new file") << 4 << 14 << 31 << -1 << true
                                        << QList<LinkRow> {plain1, clip3, {4, 14, 31, -1}};
    QTest::newRow("image of a new file") << 4 << 14 << -1 << 50 << true
                                         << QList<LinkRow> {plain1, clip3, {4, 14, -1, 50}};
    // The clip has its row: the file's rows move to it, and a file without rows gets none.
    QTest::newRow("clip already linked, file without row")
        << 4 << 14 << 30 << -1 << true << QList<LinkRow> {plain1, clip3};
    // The row keeps clip 30 and changes its asset from 13 to 14.
    QTest::newRow("clip already linked, its file")
        << 3 << 14 << 30 << -1 << true << QList<LinkRow> {plain1, {3, 14, 30, -1}};
    // Asset and clip change together in the one row of file 1: (1, 11, none) becomes (1, 13, 32),
    // and the table still holds two rows.
    QTest::newRow("plain file gets its clip") << 1 << 13 << 32 << -1 << true << QList<LinkRow> {{1, 13, 32, -1}, clip3};
}

// The whole table is compared, so a change to the row of an uninvolved file fails too.
void TestAssetLinks::ensureLinks()
{
    QFETCH(int, file);
    QFETCH(int, asset);
    QFETCH(int, clip);
    QFETCH(int, image);
    QFETCH(bool, result);
    QFETCH(QList<LinkRow>, links);

    QCOMPARE(SQL::Asset::ensureLinks(file, asset, clip, image), result);
    QCOMPARE(storedLinks(), links);
}

// Nothing is written for a file that cannot be named, nothing to link to, or rows that do not
// exist.
void TestAssetLinks::ensureLinksRefused_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("asset");
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("image");
    // Tells a refusal made from the arguments alone (false) from one that had to ask the database
    // (true).
    QTest::addColumn<bool>("statements");

    QTest::newRow("image without file") << 0 << 14 << -1 << 50 << false;
    // Clip 0 counts as no clip, just as -1 does.
    QTest::newRow("nothing to link to") << 2 << -1 << 0 << -1 << false;
    QTest::newRow("file without row") << 9 << 14 << -1 << -1 << true;
    QTest::newRow("asset without row") << 2 << 99 << -1 << -1 << true;
}

void TestAssetLinks::ensureLinksRefused()
{
    QFETCH(int, file);
    QFETCH(int, asset);
    QFETCH(int, clip);
    QFETCH(int, image);
    QFETCH(bool, statements);

    const QList<LinkRow> before = storedLinks();
    // Opened after the first read of the table and checked before the second, so it is judged on
    // the call under test.
    StatementLog log;
    QVERIFY(!SQL::Asset::ensureLinks(file, asset, clip, image));
    QCOMPARE(!log.statements().isEmpty(), statements);
    QCOMPARE(storedLinks(), before);
}

void TestAssetLinks::wrappersRefuseWithoutStatement_data()
{
    // Picks the wrapper: 0 for a file link, 1 for a clip link, 2 for an image link. A file link
    // takes no item, so that column is ignored there.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("asset");
    QTest::addColumn<int>("item");

    QTest::newRow("file link, no file") << 0 << 0 << 14 << 0;
    QTest::newRow("file link, no asset") << 0 << 2 << -1 << 0;
    // File 4 and asset 14 both exist, which leaves the clip id of 0 as the one reason to refuse.
    QTest::newRow("clip link, clip 0") << 1 << 4 << 14 << 0;
    QTest::newRow("clip link, no asset") << 1 << 4 << 0 << 31;
    QTest::newRow("image link, image 0") << 2 << 4 << 14 << 0;
}

void TestAssetLinks::wrappersRefuseWithoutStatement()
{
    QFETCH(int, kind);
    QFETCH(int, file);
    QFETCH(int, asset);
    QFETCH(int, item);

    StatementLog log;
    bool result = true;
    if (kind == 0)
        result = SQL::Asset::ensureAssetFileLinks(file, asset);
    else if (kind == 1)
        result = SQL::Asset::ensureAssetClipLinks(file, asset, item);
    else
        result = SQL::Asset::ensureAssetImageLinks(file, asset, item);
    QVERIFY(!result);
    QVERIFY(log.statements().isEmpty());
}

// File 2 has no link row, so linking it needs an insert, which the injector refuses. The call has
// to report this, and the file must still count as unlinked.
void TestAssetLinks::failedInsert()
{
    DirectConnection direct;
    FailureInjector refused(direct, gLinks);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    QVERIFY(!SQL::Asset::ensureAssetFileLinks(2, 12));
    QVERIFY(!SQL::Asset::haveLinkForFile(2));
}

void TestAssetLinks::checks_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("result");

    QTest::newRow("file with a row") << "file" << 1 << true;
    QTest::newRow("file without") << "file" << 2 << false;
    QTest::newRow("asset link of a file") << "assetFile" << 3 << true;
    QTest::newRow("plain link") << "plain" << 1 << true;
    // File 3 does have an asset link, as the "assetFile" row shows, but that row names clip 30.
    QTest::newRow("clip row is not plain") << "plain" << 3 << false;
    QTest::newRow("valid asset link of a file") << "validFile" << 1 << true;
    QTest::newRow("clip") << "clip" << 30 << true;
    QTest::newRow("other clip") << "clip" << 31 << false;
    QTest::newRow("image") << "image" << 50 << false;
    QTest::newRow("asset with a file") << "validAsset" << 13 << true;
    // File 2 names asset 12 in its own row, yet no link row does, and the check goes by the links.
    QTest::newRow("asset without") << "validAsset" << 12 << false;
}

void TestAssetLinks::checks()
{
    QFETCH(QString, check);
    QFETCH(int, id);
    QFETCH(bool, result);

    // Starts as the wrong answer, so a misspelt check name that matches no branch fails the
    // comparison.
    bool answer = !result;
    if (check == QLatin1String("file"))
        answer = SQL::Asset::haveLinkForFile(id);
    else if (check == QLatin1String("assetFile"))
        answer = SQL::Asset::haveAssetLinkForFile(id);
    else if (check == QLatin1String("plain"))
        answer = SQL::Asset::haveAssetLinkForPlainFile(id);
    else if (check == QLatin1String("validFile"))
        answer = SQL::Asset::haveValidAssetLinkForFile(id);
    else if (check == QLatin1String("clip"))
        answer = SQL::Asset::haveAssetLinkForClip(id);
    else if (check == QLatin1String("image"))
        answer = SQL::Asset::haveAssetLinkForImage(id);
    else if (check == QLatin1String("validAsset"))
        answer = SQL::Asset::haveValidAssetLinkForAsset(id);
    QCOMPARE(answer, result);
}

void TestAssetLinks::fileIdForClip()
{
    QCOMPARE(SQL::Asset::fileIdForClip(30), 3);
    // A clip without a link gives -1, not 0.
    QCOMPARE(SQL::Asset::fileIdForClip(31), -1);
}

// File 1 (asset 11, plain link) becomes a secondary file of the clip of asset 13.
void TestAssetLinks::deleteSecondaryAsset_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("primary");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("assets");
    QTest::addColumn<int>("links");

    // Starting from four assets and two links, asset 11 goes together with its plain link, which
    // leaves three and one.
    QTest::newRow("own asset removed") << 1 << 13 << true << 3 << 1;
    // File 3 has no asset in its own row. Having nothing to remove counts as success, and its link
    // to asset 13 stays.
    QTest::newRow("file without asset") << 3 << 13 << true << 4 << 2;
    // The link of a file already on the primary asset is kept.
    QTest::newRow("already on the primary asset") << 1 << 11 << false << 4 << 2;
    QTest::newRow("no file") << 0 << 13 << true << 4 << 2;
}

void TestAssetLinks::deleteSecondaryAsset()
{
    QFETCH(int, file);
    QFETCH(int, primary);
    QFETCH(bool, result);
    QFETCH(int, assets);
    QFETCH(int, links);

    QCOMPARE(SQL::Asset::deleteSecondaryAssetForFile(file, primary), result);
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.assets")), assets);
    QCOMPARE(direct.count(gLinks), links);
}

// The call has to drop both the link of file 1 and asset 11. With the delete of the asset refused,
// the link has to be there still, so the count for the pair (1, 11) remains 1.
void TestAssetLinks::deleteSecondaryAssetTogether()
{
    DirectConnection direct;
    FailureInjector refused(direct, QStringLiteral("velmorant.assets"), FailureInjector::Event::Delete);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    QVERIFY(!SQL::Asset::deleteSecondaryAssetForFile(1, 13));
    // The link goes only with the asset.
    QCOMPARE(direct.count(gLinks + QStringLiteral(" WHERE file_id = 1 AND asset_id = 11")), 1);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below it because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestAssetLinks)
#include "tst_asset_links.moc"
