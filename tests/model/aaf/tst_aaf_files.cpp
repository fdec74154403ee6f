// Temporary AAF files of drags: names made safe, bytes fetched by the file's AAF resource, the
// private folder they live in, and their removal at shut-down.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "model/aaf/AafFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
namespace Aaf = Qorm::Avid::Aaf;

namespace {

// Stands in for the metadata service: serves bytes by resource name and records uploads.
class FakeAafService : public Aaf::AafDataAccess
{
public:
    // The name handed back is built from the id, so file 42 gives "aaf-42". The bytes go to stored
    // and not to resources, so getAafData() does not find them under that name.
    QString setAafData(int fileId, const QByteArray &data) override
    {
        stored.append(qMakePair(fileId, data));
        return QStringLiteral("aaf-%1").arg(fileId);
    }
    // The request is noted before the lookup, so names without an entry are recorded too; for
    // those, value() gives an empty array.
    QByteArray getAafData(const QString &resourceName) override
    {
        asked.append(resourceName);
        return resources.value(resourceName);
    }

    QMap<QString, QByteArray> resources;
    QStringList asked;
    QList<QPair<int, QByteArray>> stored;
};

// "missing" stands for a file that cannot be opened. Without it, a file that was never made would
// look the same as an empty one, which several tests expect.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

} // namespace

// Every test starts with the same three table rows, a new service and no temporary files, so file
// names start again without a number.
class TestAafFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void namesAreMadeSafe_data();
    void namesAreMadeSafe();
    void fileHoldsTheServersBytes();
    void fileWithoutAafDataIsStillMade();
    void eachCallGetsItsOwnFile_data();
    void eachCallGetsItsOwnFile();
    void folderIsPrivateToTheUser();
    void noTemporaryFolderGivesNoFile();
    void cleanupTwiceLeavesNothing();
    void addFileDataStoresOnTheService();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // Serves as the system's temporary folder during the tests, so whatever they leave behind goes
    // when this object is destroyed.
    QTemporaryDir m_temp;
    QByteArray m_oldTmp;
    std::shared_ptr<FakeAafService> m_service;
};

void TestAafFiles::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QVERIFY(m_temp.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // Must be saved here, since init() overwrites it before the first test.
    m_oldTmp = qgetenv("TMPDIR");
}

void TestAafFiles::init()
{
    // Set again before every test because noTemporaryFolderGivesNoFile() leaves it pointing at a
    // folder that does not exist.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.link_files_aaf")}));
    // Three cases: 10 names a resource the service holds, 11 has no resource name, and 12 names
    // one the service does not know. Tests use 99 for a file without any row.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_files_aaf ( file_id, aaf ) VALUES "
                                       "( 10, 'res-10' ), ( 11, NULL ), ( 12, 'res-12' )")));
    m_service = std::make_shared<FakeAafService>();
    // The length is needed because of the zero byte: 3 + 1 + 5 + 1 = 10 bytes. Without it the
    // array would end after "AAF", and truncated contents would go unnoticed.
    m_service->resources.insert(QStringLiteral("res-10"), QByteArray("AAF\0bytes\xff", 10));
    Aaf::AafDataAccess::install(m_service);
}

// Qt Test calls this after a failed test as well, so files of one test never reach the next.
void TestAafFiles::cleanup()
{
    Aaf::cleanup();
    Aaf::AafDataAccess::install(nullptr);
}

void TestAafFiles::cleanupTestCase()
{
    qputenv("TMPDIR", m_oldTmp);
    // This also runs when initTestCase() failed, and then there may be no connection to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAafFiles::namesAreMadeSafe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("slash and colon") << "A/B:C"
                                     << "A-B-C.ziz.aaf";
    // Only the slashes are replaced. The dots may stay, because without a separator they are
    // ordinary characters of one file name.
    QTest::newRow("traversal") << "../../etc/passwd"
                               << "..-..-etc-passwd.ziz.aaf";
    // Nothing usable is left of a name that is just "~" or "..", so a fixed word takes its place.
    QTest::newRow("tilde") << "~"
                           << "invalid.ziz.aaf";
    QTest::newRow("dot dot") << ".."
                             << "invalid.ziz.aaf";
    QTest::newRow("plain") << "Interview 3"
                           << "Interview 3.ziz.aaf";
    // File systems take 255 bytes a name: room is kept for the largest number.
    QTest::newRow("300 letters") << QString(300, 'a') << QString(241, 'a') + ".ziz.aaf";
    const QString e = QString::fromUtf8("\xC3\xA9");
    // The row above allows 241 bytes before the suffix. Here 120 letters take 240, and a 121st
    // would end at 242, so it is dropped whole and not cut after its first byte.
    QTest::newRow("200 two-byte letters, none split") << e.repeated(200) << e.repeated(120) + ".ziz.aaf";
}

void TestAafFiles::namesAreMadeSafe()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const QString path = Aaf::createAafFile(name, 10);
    QVERIFY(!path.isEmpty());
    const QFileInfo info(path);
    QCOMPARE(info.fileName(), fileName);
    QVERIFY(info.exists());
    // The limit counts bytes, not characters, hence the conversion to UTF-8.
    QVERIFY(info.fileName().toUtf8().size() <= 255);
    // Goes up two levels from the file: its own folder must lie directly in the temporary folder,
    // which a name with "../" in it must not change.
    QCOMPARE(QFileInfo(info.absolutePath()).absolutePath(), QFileInfo(m_temp.path()).absoluteFilePath());
}

void TestAafFiles::fileHoldsTheServersBytes()
{
    MessageCapture capture;
    const QString path = Aaf::createAafFile(QStringLiteral("clip"), 10);
    QCOMPARE(contents(path), QByteArray("AAF\0bytes\xff", 10));
    // The service is asked once, with the resource name from the table row and not with the file
    // id.
    QCOMPARE(m_service->asked, QStringList {QStringLiteral("res-10")});
    QCOMPARE(Aaf::temporaryFiles(), QStringList {path});
    QVERIFY(capture.warnings().contains(
        QStringLiteral("Aaf::createAafFile: created temporary file for aaf data \"%1\"").arg(path)));
}

// No resource name (11) and no row at all (99) end alike: one warning, an empty file, and no
// request to the service.
void TestAafFiles::fileWithoutAafDataIsStillMade()
{
    for (int fileId : {11, 99}) {
        // Created anew for each id, so the count of one warning below applies to that id alone.
        MessageCapture capture;
        const QString path = Aaf::createAafFile(QStringLiteral("none %1").arg(fileId), fileId);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(contents(path), QByteArray());
        QCOMPARE(capture.warnings().filter(QStringLiteral("Failed to query for aaf file data")).size(), 1);
    }
    QVERIFY(m_service->asked.isEmpty());
    QCOMPARE(Aaf::temporaryFiles().size(), 2);
    // A resource the service does not know gives an empty file too.
    QVERIFY(contents(Aaf::createAafFile(QStringLiteral("gone"), 12)).isEmpty());
}

// Every call gets a file of its own: the file handed out first keeps its bytes.
void TestAafFiles::eachCallGetsItsOwnFile_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("fileNames");
    // The number goes before the suffix and starts at 2; the first file carries none.
    QTest::newRow("same name") << "twice"
                               << "twice" << QStringList {"twice.ziz.aaf", "twice-2.ziz.aaf"};
    // Names are compared after they are made safe: both become "a-b", so the second needs a number
    // although the inputs differ.
    QTest::newRow("names alike once made safe") << "a/b"
                                                << "a-b" << QStringList {"a-b.ziz.aaf", "a-b-2.ziz.aaf"};
    QTest::newRow("empty name") << ""
                                << "" << QStringList {"untitled.ziz.aaf", "untitled-2.ziz.aaf"};
}

void TestAafFiles::eachCallGetsItsOwnFile()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, fileNames);
    // The two ids tell the files apart by content: 10 has bytes and 11 has none, so a second call
    // that reused the first file would leave it empty.
    const QString firstPath = Aaf::createAafFile(first, 10);
    const QString secondPath = Aaf::createAafFile(second, 11);
    QCOMPARE(QFileInfo(firstPath).fileName(), fileNames.at(0));
    QCOMPARE(QFileInfo(secondPath).fileName(), fileNames.at(1));
    QCOMPARE(contents(firstPath), QByteArray("AAF\0bytes\xff", 10));
    QCOMPARE(contents(secondPath), QByteArray());
    // The list keeps the order in which the files were made.
    QCOMPARE(Aaf::temporaryFiles(), (QStringList {firstPath, secondPath}));
    Aaf::cleanup();
    QVERIFY(!QFileInfo::exists(firstPath));
    QVERIFY(!QFileInfo::exists(secondPath));
}

void TestAafFiles::folderIsPrivateToTheUser()
{
    const QString path = Aaf::createAafFile(QStringLiteral("private"), 10);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    QVERIFY(folder.isDir());
    // Masks out the owner's bits, so only access for the group and for others is tested, and none
    // of it may be granted.
    QCOMPARE(folder.permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                | QFile::ExeOther),
        QFile::Permissions());
    // Files of the program's other temporary uses or of other users are never in it.
    QCOMPARE(QDir(folder.absoluteFilePath()).entryList(QDir::Files), QStringList {QStringLiteral("private.ziz.aaf")});
}

void TestAafFiles::noTemporaryFolderGivesNoFile()
{
    // Neither "missing" nor "deeper" exists, so no folder can be made there without first creating
    // its parents.
    qputenv("TMPDIR", QFile::encodeName(m_temp.filePath(QStringLiteral("missing/deeper"))));
    MessageCapture capture;
    const QString made = Aaf::createAafFile(QStringLiteral("nowhere"), 10);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QVERIFY(Aaf::temporaryFiles().isEmpty());
    // Compared as a whole list: giving up on the folder must be the only thing reported.
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("Aaf::createAafFile: could not locate temporary dir for aaf data")});
}

void TestAafFiles::cleanupTwiceLeavesNothing()
{
    const QString a = Aaf::createAafFile(QStringLiteral("a"), 10);
    const QString b = Aaf::createAafFile(QStringLiteral("b"), 11);
    const QString folder = QFileInfo(a).absolutePath();
    Aaf::cleanup();
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(!QFileInfo::exists(b));
    // The private folder goes as well, not just the files in it.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(Aaf::temporaryFiles().isEmpty());
    // A second call finds nothing to remove and must leave the list empty.
    Aaf::cleanup();
    QVERIFY(Aaf::temporaryFiles().isEmpty());
    // A later drag makes a new folder.
    QVERIFY(QFileInfo::exists(Aaf::createAafFile(QStringLiteral("c"), 10)));
}

void TestAafFiles::addFileDataStoresOnTheService()
{
    // The id and the bytes must reach the service unchanged, and just once.
    Aaf::addFileData(42, QByteArray("payload"));
    QCOMPARE(m_service->stored.size(), 1);
    QCOMPARE(m_service->stored.first().first, 42);
    QCOMPARE(m_service->stored.first().second, QByteArray("payload"));
}

QTEST_GUILESS_MAIN(TestAafFiles)
#include "tst_aaf_files.moc"
