// The stored-AAF road of a clip drag to Avid: when the metadata service makes no AAF for the
// clip, the AAF data it keeps for the clip's media file (named in link_files_aaf of the
// fixture's database) is fetched from the files service, through the access the start-up
// installs, and carried whole in a file of the drag folder; the drag's halves read it on a worker
// and write the same bytes.
#include "DatabaseTestSupport.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "SequenceTestClips.h"
#include "TestFilesService.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "interchange/nle/NLE.h"
#include "model/aaf/AafFiles.h"
#include "model/dragexport/DragUtil.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/DragExport.h"
#include "ui/dragfiles/ServiceAafData.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

const int gFileId = 4101;

Qorm::ClipPtr opAtomClip(int id, int fileId)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.name = QStringLiteral("Stored%1").arg(id);
    spec.type = Util::FileType::mxfopatom();
    spec.fileId = fileId;
    spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
    spec.path = QStringLiteral("Media/%1.mxf").arg(spec.name);
    return SequenceTest::makeClip(spec);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStoredAafDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void storedDataIsCarried_data();
    void storedDataIsCarried();
    void uploadedDataComesBack();

private:
    QList<TestHttp::Request> filesRequests();

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    TestFilesService m_files {&m_service};
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestStoredAafDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    TestMetadata::routeServicesToLocalHost();
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    Qorm::Avid::Aaf::AafDataAccess::install(std::make_shared<ServiceAafData>());
}

void TestStoredAafDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty({QStringLiteral("velmorant.link_files_aaf")}), qPrintable(direct.lastError()));
    m_service.server().clearRequests();
    m_files.server().clearRequests();
    NLE::setPreferredNLE(NLE::AvidNLE);
}

void TestStoredAafDatabase::cleanup()
{
    DragUtil::cleanup();
    NLE::setPreferredNLE(NLE::NoNLE);
}

void TestStoredAafDatabase::cleanupTestCase()
{
    Qorm::Avid::Aaf::AafDataAccess::install(nullptr);
    QormAPI::setClientForTesting(nullptr);
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
    if (Connection::haveInstance())
        Connection::remove();
}

QList<TestHttp::Request> TestStoredAafDatabase::filesRequests()
{
    return m_files.server().requests();
}

void TestStoredAafDatabase::storedDataIsCarried_data()
{
    QTest::addColumn<QString>("stored"); // the file's aaf value; "null" for none, "-" for no row
    QTest::addColumn<bool>("fileMade");

    QTest::newRow("stored and served") << "stored-4101" << true;
    // No AAF data named for the file: no file, and the files service is not asked.
    QTest::newRow("row without aaf") << "null" << false;
    QTest::newRow("no row") << "-" << false;
    QTest::newRow("empty name") << "" << false;
}

// The service answers 500 for the interchange request, so the stored data is the drag's.
void TestStoredAafDatabase::storedDataIsCarried()
{
    QFETCH(QString, stored);
    QFETCH(bool, fileMade);
    // Bytes no writer makes: a NUL and every byte value, so nothing is read as text.
    QByteArray bytes("AAF\0stored", 10);
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    m_files.putFile(ResourceLocation::ResourceTypeAAF, QStringLiteral("stored-4101"), bytes);
    DirectConnection direct;
    if (stored != QLatin1String("-")) {
        QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.link_files_aaf ( file_id, aaf ) VALUES ( %1, %2 )")
                                 .arg(gFileId)
                                 .arg(stored == QLatin1String("null") ? QStringLiteral("NULL")
                                                                      : QStringLiteral("'%1'").arg(stored))),
            qPrintable(direct.lastError()));
    }
    const Qorm::ClipPtr clip = opAtomClip(901, gFileId);

    // The drag's halves: the database and the files service are asked on a worker, and the file
    // written on the GUI thread holds the same bytes.
    m_service.failNext("POST", QStringLiteral("/interchange/"), 500);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no master clip data returned from server")));
    if (fileMade)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("created temporary file for aaf data")));
    QFileInfo pendingFile;
    {
        GuiGapProbe probe;
        const std::shared_ptr<PendingDragFile> pending = DragExport().pendingMasterClipFile(clip);
        QFutureWatcher<void> reading;
        reading.setFuture(QtConcurrent::run([pending] { pending->read(); }));
        QTRY_VERIFY(reading.isFinished());
        pendingFile = pending->write();
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    }
    QCOMPARE(pendingFile.exists(), fileMade);
    QCOMPARE(filesRequests().size(), fileMade ? 1 : 0);
    const QByteArray pendingBytes = contents(pendingFile.filePath());
    DragUtil::cleanup();
    m_files.server().clearRequests();

    m_service.failNext("POST", QStringLiteral("/interchange/"), 500);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no master clip data returned from server")));
    if (fileMade)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("created temporary file for aaf data")));
    const QFileInfo file = DragFiles::createMasterClipFile(clip);

    if (!fileMade) {
        QVERIFY2(file.filePath().isEmpty(), qPrintable(file.filePath()));
        QVERIFY(Qorm::Avid::Aaf::temporaryFiles().isEmpty());
        QVERIFY(filesRequests().isEmpty());
        return;
    }
    QCOMPARE(pendingBytes, bytes);
    QVERIFY(file.exists());
    QCOMPARE(file.fileName(), QStringLiteral("Stored901.ziz.aaf"));
    QCOMPARE(contents(file.filePath()), bytes);
    QCOMPARE(Qorm::Avid::Aaf::temporaryFiles(), QStringList {file.filePath()});
    // One plain GET of the resource by its name, on the files service.
    const QList<TestHttp::Request> requests = filesRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("GET"));
    QVERIFY2(requests.first().path.endsWith(QLatin1String("/stored-4101")), qPrintable(requests.first().path));
    // The drag folder's clean-up takes it.
    DragUtil::cleanup();
    QVERIFY(!QFileInfo::exists(file.filePath()));
}

// Bytes stored for a media file on the metadata service come back by the name it answers, once
// the database names it for the file.
void TestStoredAafDatabase::uploadedDataComesBack()
{
    const QByteArray bytes("uploaded AAF bytes\0\x01\x02", 21);
    const QString name = ServiceAafData().setAafData(gFileId, bytes);
    QVERIFY(!name.isEmpty());
    QList<TestHttp::Request> posts;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "POST")
            posts << request;
    }
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().path, QStringLiteral("/aaf/%1").arg(gFileId));
    QCOMPARE(posts.first().body, bytes);

    DirectConnection direct;
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.link_files_aaf ( file_id, aaf ) VALUES ( %1, '%2' )")
                             .arg(gFileId)
                             .arg(name)),
        qPrintable(direct.lastError()));
    QCOMPARE(Qorm::Avid::Aaf::getAafData(gFileId), bytes);
    // A file id the database names nothing for asks no server.
    m_files.server().clearRequests();
    QTest::ignoreMessage(QtWarningMsg, "Failed to query for aaf file data");
    QVERIFY(Qorm::Avid::Aaf::getAafData(gFileId + 1).isEmpty());
    QVERIFY(filesRequests().isEmpty());
}

QTEST_MAIN(TestStoredAafDatabase)
#include "tst_storedaaf_database.moc"
