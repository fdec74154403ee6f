// An "Avid AAF" metadata import over the real AAF link, file and clip tables of the fixture
// server: the metadata stand-in answers the file's reading on its "/aaf/" route, the reading's
// clip is found through its file mob id, and its markers reach the entry's bundle, through the
// runner on the calling thread and through the dialog's worker.
#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "records/assets/ClipData.h"
#include "services/metadata/QormAPI.h"
#include "ui/metadatadialogs/MetaDataImport.h"
#include "ui/metadatadialogs/MetaDataImportDialog.h"
#include "ui/metadatadialogs/MetaDataImportDialogPrivate.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::ClipFixture;
using DatabaseTest::DirectConnection;

class TestMetaDataImportDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void aafThroughTheService();
    void aafThroughTheDialog();

private:
    AssetEntry entry() const;
    QList<TestHttp::Request> writes() const;

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    // Declared after the service, so it is destroyed first. QormAPI holds only a raw pointer to
    // it, which cleanupTestCase resets while the object still exists.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    QTemporaryDir m_files;
    ClipFixture m_clip;
    QString m_aafPath;
    const QByteArray m_aafBytes = QByteArray("\x06\x0e\x2b\x34 an AAF of one clip");
};

void TestMetaDataImportDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QVERIFY(m_files.isValid());
    Settings::setConfFile(m_files.filePath(QStringLiteral("zuredi.conf")));
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    m_aafPath = m_files.filePath(QStringLiteral("EDIT.AAF"));
    QFile file(m_aafPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed when the local QFile goes out of scope, so the whole content is on disk
    // before the first test reads it.
    QCOMPARE(file.write(m_aafBytes), qint64(m_aafBytes.size()));
}

void TestMetaDataImportDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // Clip number 1 is inserted again for each test, so the rows of the test before have to go
    // first.
    QVERIFY2(direct.empty(DatabaseTest::clipTables()), qPrintable(direct.lastError()));
    QString error;
    DatabaseTest::ClipFixtureOptions options;
    options.number = 1;
    QVERIFY2(DatabaseTest::insertClip(direct, options, m_clip, &error), qPrintable(error));
    m_service.reset();
    // The service gets a record with the same id and name as the database row, so that the id
    // found in the tables leads to a clip the service can return.
    Qorm::ClipData clip;
    clip.setClipID(m_clip.clipId);
    clip.metaData().setClipName(m_clip.clipName);
    m_service.put(QStringLiteral("clips"), m_clip.clipId, clip.toJSON(0).toMap());
    // Markers hang on the clip in two steps: the fixture's video mob id names the clip, and its
    // source mob id "tape-1" is the key of the marker list. Changing only one of the two "tape-1"
    // texts would cut the markers off from the clip.
    const QVariantMap reading {{"editrate", "25/1"},
        {"clips",
            QVariantList {
                QVariantMap {{"mobid", m_clip.videoMobId}, {"sourcemobid", "tape-1"}, {"name", "From the AAF"}}}},
        {"markers",
            QVariantMap {{"tape-1",
                QVariantList {QVariantMap {{"user", "ada"}, {"name", "Good"}, {"comment", "good take"},
                                  {"position", 50}, {"color", "#00ff00"}},
                    QVariantMap {{"user", "ada"}, {"name", "Cut"}, {"comment", "cut here"}, {"position", 75},
                        {"color", "#ff0000"}}}}}}};
    m_service.addAafReading(m_aafBytes, JSON::VariantToJSON(reading));
}

void TestMetaDataImportDatabase::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    // Asked first because a setup that failed early may never have made a connection.
    if (Connection::haveInstance())
        Connection::remove();
}

AssetEntry TestMetaDataImportDatabase::entry() const
{
    Qorm::ClipData data;
    data.setClipID(m_clip.clipId);
    data.metaData().setClipName(m_clip.clipName);
    data.clearDirty();
    return AssetEntry(Qorm::ClipPtr(new Qorm::Clip(data, false)));
}

QList<TestHttp::Request> TestMetaDataImportDatabase::writes() const
{
    QList<TestHttp::Request> found;
    // In a const method the service is const too, so the cast is needed to reach its server. The
    // loop only reads the log.
    for (const TestHttp::Request &request : const_cast<TestMetadataService &>(m_service).server().requests()) {
        if (request.method != "GET")
            found << request;
    }
    return found;
}

void TestMetaDataImportDatabase::aafThroughTheService()
{
    Qorm::MetadataMapping aaf;
    aaf.setBaseFormat(AssetIO::ImportExportAAF);
    aaf.setName(QStringLiteral("Avid AAF"));
    const AssetEntry clip = entry();
    const auto import = AssetIO::MetaDataImport::import(m_aafPath, aaf, {clip});
    const AssetIO::AssetMetaData bundle = import->metaDataFor(clip);
    QCOMPARE(bundle.markers.size(), 2);
    QCOMPARE(bundle.markers.at(0).comment(), QStringLiteral("good take"));
    // Only the end of the text is fixed: the count, an empty line, then a rule of 64 dashes and a
    // line break.
    QVERIFY2(import->resultText().endsWith(
                 QStringLiteral("Read 2 marker(s).\n\n") + QString(64, QLatin1Char('-')) + QLatin1Char('\n')),
        qPrintable(import->resultText()));
    bool asked = false;
    // Path and body are checked together, which shows that the file's bytes arrived unchanged. As
    // writes() must also be empty, this request has to be a GET although it carries a body.
    for (const TestHttp::Request &request : m_service.server().requests())
        asked = asked || (request.path == QLatin1String("/aaf/") && request.body == m_aafBytes);
    QVERIFY(asked);
    QVERIFY(writes().isEmpty());
}

void TestMetaDataImportDatabase::aafThroughTheDialog()
{
    MetaDataImportDialog dialog;
    dialog.setAssetEntries({entry()});
    dialog.setImportPath(m_aafPath);
    // No button is pressed: entries and path are enough to start the import. The wait keeps the
    // event loop turning for up to ten seconds, so that queued results from the worker can be
    // delivered.
    QVERIFY(QTest::qWaitFor([&dialog] { return !dialog.isRunning(); }, 10000));
    auto *d = dialog.d_func();
    // The test picks no format, so this one was selected by the dialog itself.
    QCOMPARE(d->ui.comboBox->currentText(), QStringLiteral("Avid AAF"));
    QVERIFY2(d->ui.plainTextEdit->toPlainText().contains(QStringLiteral("Read 2 marker(s).\n")),
        qPrintable(d->ui.plainTextEdit->toPlainText()));
    QVERIFY(dialog.data());
    // Uses the dialog's own entry, since entry() would build a new Clip object on a further call.
    QCOMPARE(dialog.data()->metaDataFor(dialog.assetEntries().constFirst()).markers.size(), 2);
    QVERIFY(writes().isEmpty());
}

QTEST_MAIN(TestMetaDataImportDatabase)
#include "tst_metadataimport_database.moc"
