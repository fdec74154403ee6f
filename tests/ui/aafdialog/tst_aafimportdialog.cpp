// The AAF import dialog against the metadata stand-in: the reading on its thread with the
// "aaf:import" progress that arrives meanwhile, the options and where they are stored, Cancel,
// Escape during the reading, an unreadable file and a service that cannot read the bytes, the
// summary the reading gives, a dialog that stays while the import writes, and one that goes
// while they run (the worker's progress then reaches nothing).
#include "FixtureResources.h"
#include "LocalServices.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "TestHttpServer.h"
#include "TestMetadataService.h"
#include "TestSearchService.h"

#include "interchange/searchclient/SearchJSONClient.h"
#include "model/assets/Thumbnail.h"
#include "model/users/User.h"
#include "records/assets/VideoEssenceData.h"
#include "records/logentries/LogEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "records/projects/SequenceMarkerData.h"
#include "services/client/JSONClient.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/QormAPI.h"
#include "ui/aafdialog/AafClipImport.h"
#include "ui/aafdialog/AafImportDialog.h"
#include "ui/aafdialog/AafImportDialogPrivate.h"
#include "ui/aafdialog/AafImportRun.h"
#include "ui/aafdialog/AafImportThreadRemote.h"
#include "ui/aafdialog/ImportProgress.h"
#include "ui/aafdialog/ProgressUpdater.h"
#include "util/images/UtilPixmap.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using Private = AafImportDialog::AafImportDialogPrivate;

namespace {

// Arbitrary bytes stand for an AAF file: the service reads it, not the client.
const QByteArray interviewBytes = QByteArray("AAF\x00interview", 13) + QByteArray(70000, '\x7f') + "end";

// Reads column 0 of the direct children only, in row order, so a comparison with a list checks the
// order of the rows too. Deeper levels need another call on the child.
QStringList childTexts(const QStandardItem *item)
{
    QStringList texts;
    for (int row = 0; row < item->rowCount(); ++row)
        texts << item->child(row)->text();
    return texts;
}

// The headings of the summary are children of the model's invisible root, so this lists the
// sections that were built, in the order they are shown.
QStringList rootTexts(const QStandardItemModel *model)
{
    return childTexts(model->invisibleRootItem());
}

// Finds a top-level row by its exact text and gives null when there is none, which the tests use
// to check that an option took its section away. The item belongs to the model, so it has to be
// looked up again after a rebuild.
QStandardItem *section(const QStandardItemModel *model, const QString &text)
{
    const QStandardItem *root = model->invisibleRootItem();
    for (int row = 0; row < root->rowCount(); ++row) {
        if (root->child(row)->text() == text)
            return root->child(row);
    }
    return nullptr;
}

// This is the id the links are keyed by (importWrites looks it up in linkedClips). It ends in 1,
// while the mob id shown in the summary's interview row ends in 2; the two must not be mixed up.
const QString interviewMobId
    = QStringLiteral("urn:smpte:umid:060a2b34.01010105.01010f20.13000000.0000a1b2.0000c3d4.0000e5f6.00000001");

// Links the interview clip of the canned reading to one master clip through its tape.
class LinkLookups : public AafImport::RelinkLookups
{
public:
    // Keeps its own copy of the master, so the clip a test passes in may be a temporary.
    explicit LinkLookups(const Qorm::ClipData &master)
        : master(master)
    {
    }
    // Any other file gives a null string, which matches no tape below. So one of the reading's two
    // clips is linked and the other stays unlinked, and the expected writes of the import tests
    // rest on that.
    QString tapeMobIdFromFileMobId(const QString &fileMobId) override
    {
        return fileMobId == interviewMobId ? QStringLiteral("tape-1") : QString();
    }
    // The second half of the chain from file to tape to master. The client is not used, so
    // relinking sends no request that would show up in the service's list.
    QList<Qorm::ClipData> clipsFromTapeMobId(Metadata::JSONClient &, const QString &tape) override
    {
        return tape == QLatin1String("tape-1") ? QList<Qorm::ClipData> {master} : QList<Qorm::ClipData>();
    }
    // The other ways to find a clip give nothing, so a link in these tests can have come through
    // the tape alone.
    QList<int> clipIdsInSameCaptureGroupPosition(const Qorm::CaptureData &) override { return {}; }
    QList<int> clipIdsWithSameClipname(const QString &) override { return {}; }
    Qorm::ClipData clip(Metadata::JSONClient &, int) override { return Qorm::ClipData(); }

    Qorm::ClipData master;
};

// The search client on the stand-in's port.
class PortedSearchClient : public Search::JSONClient
{
public:
    explicit PortedSearchClient(quint16 port)
        : Search::JSONClient(QHostAddress::LocalHost, QStringLiteral("ada"), QStringLiteral("secret"))
    {
        m_portSet = true;
        m_port = port;
        setRetryEnabled(false);
    }
};

// A sequence of that name as the search service finds it, in the project of that id and name.
QVariantMap sequenceHit(int id, const QString &name, int projectId, const QString &projectName)
{
    // The parts sit at different depths: both ids at the top, the sequence's name under "data" and
    // the project's name under "capture". The import tests use project 42 for a name that is taken
    // and project 9 for one that does not count.
    return QVariantMap {{QStringLiteral("sequence_id"), id}, {QStringLiteral("project_id"), projectId},
        {QStringLiteral("data"), QVariantMap {{QStringLiteral("name"), name}}},
        {QStringLiteral("capture"), QVariantMap {{QStringLiteral("project"), projectName}}}};
}

// A master clip at 50 fps starting at 10:00:00:00, of capture 77, with its asset (id 900) and
// clip metadata (id 800) stored.
Qorm::ClipData masterClip()
{
    // Later checks repeat these values: clip 500 in linkedClips and in the sequence entry, capture
    // 77 on the log entries, and the UUID in the path of the metadata's PUT. Change them together.
    Qorm::ClipData clip;
    clip.setClipID(500);
    clip.assetData().setAssetID(900);
    clip.assetData().setAssetDataType(Qorm::ClipAssetType);
    clip.metaData().setMetaDataID(800);
    clip.metaData().setUuid(QUuid(QStringLiteral("{5b0c7c1e-8f3a-4d2e-9a61-0c2b3d4e5f60}")));
    clip.metaData().setClipName(QStringLiteral("Interview"));
    clip.capture().setCaptureID(77);
    Qorm::VideoEssenceData video;
    // The rate differs from the reading's 25 fps on purpose of the checks: a position has to be
    // rescaled and then added to this start. For example 25 units at 25 fps are one second, 50
    // frames here, so 10:00:01:00.
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, Media::FrameRate(50, 1, false)));
    clip.videoEssence() << video;
    // As read from the service: nothing changed yet.
    clip.assetData().clearDirty();
    clip.metaData().clearDirty();
    clip.capture().clearDirty();
    clip.clearDirty();
    return clip;
}

// Leaves out the GETs, so a test pins which writes are made and in what order without depending on
// how much is read in between. The query stays on the path; most callers cut it off before they
// compare.
QStringList writes(const QList<TestHttp::Request> &requests)
{
    QStringList lines;
    for (const TestHttp::Request &request : requests) {
        if (request.method != "GET")
            lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    }
    return lines;
}

} // namespace

// The tests look into the dialog through its private part. initTestCase starts the two services
// once; init puts them and the stored options back before each test and each data row. What a test
// wants different, such as settings, canned readings or faults of the reading, has to be set
// before open(), since the dialog takes its options and begins reading there.
class TestAafImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void progressMessages_data();
    void progressMessages();
    void threadReadings_data();
    void threadReadings();
    void defaultOptions();
    void storedOptions_data();
    void storedOptions();
    void newFolderBox();
    void progressDuringReading();
    void cancelAfterReading();
    void escapeDuringReading();
    void failedReadings_data();
    void failedReadings();
    void summary();
    void summaryIcons();
    void summaryFollowsOptions();
    void rebuildKeepsTicks();
    void importEndsWithDone();
    void heldDuringWrites_data();
    void heldDuringWrites();
    void progressAfterTheDialogWent();
    void progressRacingTheBarsEnd();
    void importOfADrop();
    void importWrites_data();
    void importWrites();
    void badReadings_data();
    void badReadings();
    void importSequences_data();
    void importSequences();
    void importClipMarkersAndMetadata_data();
    void importClipMarkersAndMetadata();
    void unreadEntriesAreNotReplaced_data();
    void unreadEntriesAreNotReplaced();
    void subClipComments();
    void sequenceEntriesAndMarkers();

private:
    // Gives the full path, or an empty string when the file could not be opened or not all of it
    // was written.
    QString writeFile(const QString &name, const QByteArray &bytes);
    // The dialog over the file, shown, its reading arrived (the summary shown) unless told:
    // the caller checks summaryShown.
    std::unique_ptr<AafImportDialog> open(
        const QString &path, bool waitForSummary = true, std::shared_ptr<AafImport::RelinkLookups> lookups = nullptr);
    static bool summaryShown(const AafImportDialog &dialog);
    // The collections the import creates in, and the read-back of new project entries.
    void serveImportCollections();
    // An old log entry of the capture the service holds, named "old <id>".
    void putOldEntry(int id, const Media::Timecode &in, const Media::Timecode &out);

    // Members are destroyed in reverse order, so the clients and the trusted certificates go
    // before the servers they belong to, and the folder holding the settings file goes last.
    QTemporaryDir m_folder;
    TestMetadataService m_service;
    TestSearch::Service m_search;
    TestHttp::Server m_searchServer;
    // Made from the search server's own certificates once it runs TLS, and kept for the whole run
    // so that the search client's connections are accepted.
    std::unique_ptr<TestHttp::TrustedCertificates> m_searchTrust;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    QString m_interview;
};

// The settings file is switched first, so that everything after it reads and writes a file in the
// temporary folder and the user's own settings are left alone.
void TestAafImportDialog::initTestCase()
{
    QVERIFY(m_folder.isValid());
    Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf")));
    // No broker: the test hands messages to the process-wide handler as the bus would.
    SystemMessageHandlerEnvironment quiet;
    // The environment is given before any test asks for the handler's instance, so the handler
    // comes up with its timers off and messages arrive only when a test hands them over.
    quiet.startTimers = false;
    SystemMessageHandler::setInstanceEnvironment(quiet);
    QVERIFY(m_service.start());
    m_search.attach(m_searchServer);
    QVERIFY2(m_searchServer.startTls(), qPrintable(m_searchServer.errorString()));
    m_searchTrust = std::make_unique<TestHttp::TrustedCertificates>(m_searchServer.certificates());
    TestMetadata::routeServicesToLocalHost();
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, m_service.port());
    User::current().setUserName(QStringLiteral("ada"));
    User::current().setPassword(QStringLiteral("secret"));
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // A plain pointer is handed over and m_client stays the owner, so the client has to live until
    // the pointer is reset.
    QormAPI::setClientForTesting(m_client.get());
    m_interview = writeFile(QStringLiteral("interview.aaf"), interviewBytes);
    // The summary's icons are drawn from the kit's pictures.
    FixtureResources::install();
}

void TestAafImportDialog::cleanupTestCase()
{
    // Runs before the test object and its m_client are destroyed, so the process-wide pointer is
    // not left pointing at a client that is gone.
    QormAPI::setClientForTesting(nullptr);
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, 0);
}

void TestAafImportDialog::init()
{
    // The reset comes first, as the id keys and readings below have to be put in after it. For the
    // same reason tests that import call serveImportCollections themselves, after this has run.
    m_service.reset();
    m_service.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    const QByteArray reading = TestMetadataService::cannedAafReading(QStringLiteral("interview"));
    // A canned reading that was not found would otherwise show up much later, as a dialog that
    // reads nothing.
    QVERIFY(!reading.isEmpty());
    m_service.addAafReading(interviewBytes, reading);
    // Removes the whole group, so each test sees the default options unless it stores its own, and
    // a key found afterwards was written by that test.
    Settings::instance()->remove(Settings::Key("aafimport"));
    m_search.setHits({});
    m_search.setFaults({});
    m_search.clearTrees();
}

// Lets go of whatever a test held back, also when the test stopped at a failed check, so that no
// worker is left waiting for an answer while the next test runs.
void TestAafImportDialog::cleanup()
{
    m_service.holdAafReadings(false);
    m_service.releaseHeld();
}

// Overwrites a file of the same name, so data rows may share one name with different bytes.
QString TestAafImportDialog::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The entry is stored as the record's own JSON, the form in which the import will read it back.
// Capture 77 is that of masterClip, so the import finds the entry among those of the clip it
// writes to.
void TestAafImportDialog::putOldEntry(int id, const Media::Timecode &in, const Media::Timecode &out)
{
    Qorm::LogEntryData old;
    old.setDatabaseEntryID(id);
    old.setCaptureID(77);
    old.setName(QStringLiteral("old %1").arg(id), true);
    old.setInTime(in);
    old.setOutTime(out);
    m_service.put(QStringLiteral("log_entries"), id, old.toJSON(0).toMap());
}

void TestAafImportDialog::serveImportCollections()
{
    m_service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    m_service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    m_service.setIdKey(QStringLiteral("log_entries"), QStringLiteral("log_entry_id"));
    m_service.setIdKey(QStringLiteral("project_clips"), QStringLiteral("project_clip_id"));
    m_service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    m_service.setIdKey(QStringLiteral("sequence_entries"), QStringLiteral("sequence_entry_id"));
    // A new sequence is answered whole, as the service does.
    m_service.setPostAnswersRecord(QStringLiteral("sequences"));
    // Metadata is addressed by UUID instead of by number, so the import's write goes to
    // /metadata/<uuid> although the record is stored under id 800.
    m_service.setUuidKey(QStringLiteral("metadata"), QStringLiteral("metadata_uuid"));
    // The service gives each new project and sequence entry its UUID, which the read-back carries.
    for (const QString &collection : {QStringLiteral("project_entries"), QStringLiteral("sequence_entries")}) {
        // Turns the plural into the singular key: "project_entries" without its last three letters
        // is "project_entr", and with "y_uuid" it becomes "project_entry_uuid".
        const QString uuidKey = collection.chopped(3) + QStringLiteral("y_uuid");
        // The handler runs long after this loop, so it holds copies of the two names. The UUID is
        // added to the answer alone and is a new one at each read; the stored record is left
        // without it.
        m_service.server().route("GET", QLatin1Char('/') + collection + QStringLiteral("/*"),
            [this, collection, uuidKey](const TestHttp::Request &request) {
                const int id = request.path.section(QLatin1Char('/'), -1).toInt();
                QVariantMap stored = m_service.record(collection, id);
                // An empty record means that the id was not created or has been deleted, so the
                // read-back fails as it would for an unknown entry.
                if (stored.isEmpty())
                    return TestHttp::Reply::text(404);
                stored.insert(uuidKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
                return TestHttp::Reply::json(JSON::VariantToJSON(stored));
            });
    }
}

// Three things have to hold: a model exists, the tree view shows that very model, and no build is
// under way. Without the last one, a wait after an option click could take the earlier summary for
// the new one.
bool TestAafImportDialog::summaryShown(const AafImportDialog &dialog)
{
    return dialog.d->summaryModel && dialog.d->ui.summary_treeView->model() == dialog.d->summaryModel.get()
        && !dialog.d->building;
}

// Everything the dialog takes from outside is replaced between its construction and setAafFile,
// because setAafFile is what starts the reading. Lookups are replaced only when the caller gives
// some; otherwise the dialog keeps its own.
std::unique_ptr<AafImportDialog> TestAafImportDialog::open(
    const QString &path, bool waitForSummary, std::shared_ptr<AafImport::RelinkLookups> lookups)
{
    auto dialog = std::make_unique<AafImportDialog>();
    if (lookups)
        dialog->d->lookups = std::move(lookups);
    const quint16 port = m_service.port();
    // The factories copy the port numbers and refer to nothing else, so they can run on another
    // thread and at a later time without touching the test object.
    dialog->d->makeWorkerClient = [port]() -> std::unique_ptr<Metadata::JSONClient> {
        return std::make_unique<TestMetadata::StandInClient>(port);
    };
    const quint16 searchPort = m_searchServer.port();
    dialog->d->makeSearchClient = [searchPort]() -> std::unique_ptr<Search::JSONClient> {
        return std::make_unique<PortedSearchClient>(searchPort);
    };
    // Id 42 and the name "Features" are what the search hits of importSequences use for a name
    // taken in the same project.
    Qorm::ProjectData project;
    project.setDatabaseProjectID(42);
    project.setName(QStringLiteral("Features"));
    dialog->setAafFile(path, project);
    dialog->show();
    // The outcome of the wait is dropped here because a helper that returns a value cannot use the
    // QVERIFY macros. The event loop runs during the wait, which lets the reading's thread hand
    // over its data and the summary be built.
    if (waitForSummary)
        (void)QTest::qWaitFor([&dialog] { return dialog->d->aafData && summaryShown(*dialog); });
    return dialog;
}

// The value is split at its colons: the first part is the number for the bar, the second the text
// put before the file's path. The bar starts at 5 and the label at "before", so a message that is
// not handled leaves both visibly untouched.
void TestAafImportDialog::progressMessages_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("label");

    const QString file = QStringLiteral(" /media/edit.aaf");
    QTest::newRow("percent and text") << "aaf:import"
                                      << "45:Reading clips" << true << 45 << "Reading clips" + file;
    // Without a colon the whole value is taken as the number. "Reading" is none, so the bar goes
    // to 0 and the label keeps just the path with its leading space.
    QTest::newRow("no colon") << "aaf:import"
                              << "Reading" << true << 0 << file;
    QTest::newRow("only a number") << "aaf:import"
                                   << "70" << true << 70 << file;
    // The value splits into "10", "a" and "b"; the third part is left out of the label.
    QTest::newRow("second colon dropped") << "aaf:import"
                                          << "10:a:b" << true << 10 << "a" + file;
    QTest::newRow("no number") << "aaf:import"
                               << "lots:Reading" << true << 0 << "Reading" + file;
    // Keys are compared with their case, so this one is not the updater's, although its value is
    // well formed.
    QTest::newRow("other case") << "AAF:IMPORT"
                                << "45:Reading" << false << 5 << "before";
    QTest::newRow("other key") << "project:changed"
                               << "45:Reading" << false << 5 << "before";
}

// Checks the updater twice, first called directly, where its return value tells whether the
// message was its own, and then through the handler, which shows that constructing it was enough
// to install it.
void TestAafImportDialog::progressMessages()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, handled);
    QFETCH(int, bar);
    QFETCH(QString, label);

    QProgressBar progressBar;
    progressBar.setRange(0, 100);
    progressBar.setValue(5);
    QLabel textLabel(QStringLiteral("before"));
    QPointer<ProgressUpdater> updater
        = new ProgressUpdater(&progressBar, &textLabel, QStringLiteral("/media/edit.aaf"));
    // As a child of the bar the updater goes with it at the latest, so it does not outlive the
    // widget it writes to.
    QCOMPARE(updater->parent(), &progressBar);
    QCOMPARE(updater->handleMessage(key, value), handled);
    QCOMPARE(progressBar.value(), bar);
    QCOMPARE(textLabel.text(), label);

    // Through the process-wide handler, as the bus delivers it; uninstalled when it goes.
    progressBar.setValue(5);
    SystemMessageHandler::instance()->handleMessage(SystemMessage(key, value));
    QCOMPARE(progressBar.value(), bar);
    // Deleting the updater has to take it off the handler. The message after it would set the bar
    // to 99 if it still arrived.
    delete updater;
    SystemMessageHandler::instance()->handleMessage(
        SystemMessage(QStringLiteral("aaf:import"), QStringLiteral("99:x")));
    QCOMPARE(progressBar.value(), bar);
}

// A clip count of -1 stands for no result. The request column separates the failures: a missing
// path or file ends the run before the service is asked, while bytes the service cannot read cost
// one request.
void TestAafImportDialog::threadReadings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("request");
    QTest::addColumn<int>("clips");
    QTest::addColumn<QString>("message");

    QTest::newRow("reading") << QStringLiteral("interview.aaf") << true << 2 << QString();
    QTest::newRow("no path") << QString() << false << -1 << QString();
    QTest::newRow("missing file") << QStringLiteral("missing.aaf") << false << -1
                                  << QStringLiteral("Error opening the file");
    QTest::newRow("service cannot read") << QStringLiteral("other.aaf") << true << -1
                                         << QStringLiteral("Failed to read aaf data");
}

// Runs the reading thread without a dialog, so what it leaves in its result and what it sends can
// be checked alone.
void TestAafImportDialog::threadReadings()
{
    QFETCH(QString, file);
    QFETCH(bool, request);
    QFETCH(int, clips);
    QFETCH(QString, message);

    const QByteArray otherBytes("not a file the service knows");
    QVERIFY(!writeFile(QStringLiteral("other.aaf"), otherBytes).isEmpty());
    const QString path = file.isEmpty() ? QString() : m_folder.filePath(file);
    m_service.server().clearRequests();
    // Set up before the thread starts, so that messages logged on the thread are caught from its
    // first line.
    MessageCapture capture;
    AafImportThreadRemote thread(path);
    // The spy exists before start(), as a reading that fails at once could finish before a later
    // spy is connected.
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    QVERIFY(finished.wait());
    // The finished signal is sent while the thread is still winding down. Waiting for its end
    // makes it right to read the result here and to destroy the thread object when the test
    // returns.
    thread.wait();
    if (!message.isEmpty())
        QVERIFY2(capture.mentions(message), qPrintable(capture.all().join('\n')));
    const QList<TestHttp::Request> requests = m_service.server().requests();
    QCOMPARE(requests.size(), request ? 1 : 0);
    if (request) {
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(requests.first().path, QStringLiteral("/aaf/"));
        // The file's bytes arrive whole, as they are.
        QCOMPARE(requests.first().body, file == QLatin1String("other.aaf") ? otherBytes : interviewBytes);
    }
    if (clips < 0) {
        QCOMPARE(thread.result, nullptr);
        return;
    }
    QVERIFY(thread.result);
    QCOMPARE(thread.result->getClips().size(), clips);
    QCOMPARE(thread.result->getEditRate(), Media::FrameRate(25, 1, false));
    // Ownership passes to the caller and the thread's pointer becomes null, so the data is deleted
    // once, by the unique_ptr.
    std::unique_ptr<AafImport::AafQormData> taken(thread.takeResult());
    QCOMPARE(thread.result, nullptr);
}

// No file is set and init has removed the stored options, so this is the bare state of a new
// dialog: relinking off, the other options on, and neither button usable until a reading has
// ended.
void TestAafImportDialog::defaultOptions()
{
    AafImportDialog dialog;
    Ui::aaf_import_dialog &ui = dialog.d->ui;
    QCOMPARE(dialog.objectName(), QStringLiteral("aaf_import_dialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import Aaf"));
    QCOMPARE(dialog.property("qorm-custom-dialog").toString(), QStringLiteral("light"));
    QCOMPARE(dialog.d->stage, Private::NoFile);
    for (QCheckBox *box : {ui.showClipsCheckBox, ui.showSequencesCheckBox, ui.showMarkersCheckBox,
             ui.showLogEntriesCheckBox, ui.showMetadataCheckBox, ui.addToClipCheckBox, ui.addToSeqCheckBox})
        QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(ui.append_radioButton->isChecked());
    QVERIFY(!ui.replace_radioButton->isChecked());
    QVERIFY(ui.logappend_radioButton->isChecked());
    QVERIFY(!ui.relinkToMasterCheckBox->isChecked());
    QVERIFY(!ui.relinkOnClipnameCheckBox->isChecked());
    QVERIFY(!ui.relinkOnClipnameCheckBox->isEnabled());
    // isHidden is asked because the dialog is not shown in this test: isVisible would be false for
    // every widget in it and so prove nothing.
    QVERIFY(ui.relinkOnFilenameCheckBox->isHidden());
    QVERIFY(ui.progressBar->isHidden());
    QVERIFY(ui.progress_label->text().isEmpty());
    QVERIFY(!ui.ok_button->isEnabled());
    QVERIFY(!ui.cancel_button->isEnabled());
    QCOMPARE(ui.ok_button->text(), QStringLiteral("Import"));
    QVERIFY(ui.ok_button->isDefault());
    QVERIFY(!ui.folder_lineEdit->accessibleName().isEmpty());
    QCOMPARE(ui.frame_3->property("qorm-frame").toString(), QStringLiteral("sunken"));
}

// Pairs each settings key, without its "aafimport/" prefix, with the object name of the button
// that shows it and the value used when nothing is stored.
void TestAafImportDialog::storedOptions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("defaultValue");

    QTest::newRow("appendmarkers") << "appendmarkers"
                                   << "append_radioButton" << true;
    QTest::newRow("appendlogs") << "appendlogs"
                                << "logappend_radioButton" << true;
    QTest::newRow("addmarkersclips") << "addmarkersclips"
                                     << "addToClipCheckBox" << true;
    QTest::newRow("addmarkersseqs") << "addmarkersseqs"
                                    << "addToSeqCheckBox" << true;
    QTest::newRow("showclips") << "showclips"
                               << "showClipsCheckBox" << true;
    QTest::newRow("showmarkers") << "showmarkers"
                                 << "showMarkersCheckBox" << true;
    QTest::newRow("showmetadata") << "showmetadata"
                                  << "showMetadataCheckBox" << true;
    QTest::newRow("showsequences") << "showsequences"
                                   << "showSequencesCheckBox" << true;
    QTest::newRow("showlogentries") << "showlogentries"
                                    << "showLogEntriesCheckBox" << true;
    QTest::newRow("relink") << "relink"
                            << "relinkToMasterCheckBox" << false;
    QTest::newRow("relink-on-clipname") << "relink-on-clipname"
                                        << "relinkOnClipnameCheckBox" << false;
    QTest::newRow("relink-on-filename") << "relink-on-filename"
                                        << "relinkOnFilenameCheckBox" << false;
}

// Follows one option through both ways out of the dialog: Cancel has to leave the stored value as
// it was, and the click on "Done" has to write what the button shows.
void TestAafImportDialog::storedOptions()
{
    QFETCH(QString, key);
    QFETCH(QString, widget);
    QFETCH(bool, defaultValue);

    const Settings::Key settingsKey(QStringLiteral("aafimport/") + key);
    // The opposite of the default is stored, so a button that shows it can only have got it from
    // the settings.
    Settings::instance()->setValue(settingsKey, !defaultValue);
    {
        auto dialog = open(m_interview);
        QVERIFY(summaryShown(*dialog));
        // Looked up as the common base class, since the rows name both check boxes and radio
        // buttons.
        auto *button = dialog->findChild<QAbstractButton *>(widget);
        QVERIFY(button);
        QCOMPARE(button->isChecked(), !defaultValue);
        // Cancel stores nothing, whatever the box shows.
        // (The two radio buttons default to checked: checking one unchecks its partner.)
        button->setChecked(defaultValue);
        QTest::mouseClick(dialog->d->ui.cancel_button, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(Settings::instance()->value(settingsKey), QVariant(!defaultValue));
    }
    // "Done" writes the value shown back, as a boolean.
    Settings::instance()->setValue(settingsKey, !defaultValue);
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    // The first click runs the import and the second, on the same button once it reads "Done",
    // accepts the dialog.
    QTest::mouseClick(dialog->d->ui.ok_button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->d->ui.ok_button->text(), QStringLiteral("Done"), 30000);
    // The key is taken out after the import has ended, so the value found below can only have been
    // written by the click on "Done".
    Settings::instance()->remove(settingsKey);
    QTest::mouseClick(dialog->d->ui.ok_button, Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(Settings::instance()->value(settingsKey), QVariant(!defaultValue));
}

// The name field follows clicks on the box, not its state. It starts enabled although the box is
// not ticked, stays so when a click ticks the box, and is disabled by the click that clears it.
void TestAafImportDialog::newFolderBox()
{
    AafImportDialog dialog;
    dialog.show();
    Ui::aaf_import_dialog &ui = dialog.d->ui;
    QVERIFY(ui.folder_lineEdit->isEnabled());
    QVERIFY(ui.folder_lineEdit->text().isEmpty());
    // Clicks land four pixels from the left edge at half height, on the box itself: the widget may
    // be wider than its text, and a click in its middle might then miss.
    QTest::mouseClick(ui.newfolder_checkBox, Qt::LeftButton, {}, QPoint(4, ui.newfolder_checkBox->height() / 2));
    QVERIFY(ui.newfolder_checkBox->isChecked());
    QVERIFY(ui.folder_lineEdit->isEnabled());
    QTest::mouseClick(ui.newfolder_checkBox, Qt::LeftButton, {}, QPoint(4, ui.newfolder_checkBox->height() / 2));
    QVERIFY(!ui.folder_lineEdit->isEnabled());
    // Programmatic changes are no clicks.
    ui.newfolder_checkBox->setChecked(true);
    QVERIFY(!ui.folder_lineEdit->isEnabled());
}

// Holds the reading at the service, which gives the test time to look at the dialog in between and
// to send progress messages by hand.
void TestAafImportDialog::progressDuringReading()
{
    m_service.holdAafReadings(true);
    // Opened without waiting for the summary, which cannot come while the reading is held.
    auto dialog = open(m_interview, false);
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    QCOMPARE(dialog->d->stage, Private::FileSet);
    QCOMPARE(ui.progress_label->text(), m_interview);
    // From here on the worker's request is known to have reached the service, so the checks below
    // see a reading that is under way and not one about to start.
    QTRY_COMPARE(m_service.aafReadingsWaiting(), 1);
    QVERIFY(ui.progressBar->isVisible());
    QCOMPARE(ui.progressBar->maximum(), 100);
    QVERIFY(!ui.ok_button->isEnabled());
    QVERIFY(!ui.cancel_button->isEnabled());

    // The message is handled within this call on the test's own thread, so the bar can be checked
    // right after it without waiting.
    SystemMessageHandler::instance()->handleMessage(
        SystemMessage(QStringLiteral("aaf:import"), QStringLiteral("45:Reading clips")));
    QCOMPARE(ui.progressBar->value(), 45);
    QCOMPARE(ui.progress_label->text(), QStringLiteral("Reading clips ") + m_interview);
    SystemMessageHandler::instance()->handleMessage(
        SystemMessage(QStringLiteral("aaf:import"), QStringLiteral("80:Reading sequences")));
    QCOMPARE(ui.progressBar->value(), 80);

    // A summary option clicked meanwhile changes only its box.
    QTest::mouseClick(
        ui.relinkToMasterCheckBox, Qt::LeftButton, {}, QPoint(4, ui.relinkToMasterCheckBox->height() / 2));
    QVERIFY(ui.relinkToMasterCheckBox->isChecked());
    // The box that depends on relinking stays disabled, as there is no reading to relink yet.
    // summaryFollowsOptions shows the same click enabling it once the summary is there.
    QVERIFY(!ui.relinkOnClipnameCheckBox->isEnabled());
    QVERIFY(!dialog->d->summaryModel);

    // Switching the hold off also answers the reading that is waiting, so its data arrives through
    // the event loop that the next lines run.
    m_service.holdAafReadings(false);
    QTRY_VERIFY(dialog->d->aafData);
    QTRY_VERIFY(summaryShown(*dialog));
    QCOMPARE(dialog->d->readThread, nullptr);
    QVERIFY(ui.ok_button->isEnabled());
    QVERIFY(ui.cancel_button->isEnabled());
    // Relinking was ticked during the reading and the first summary honours it: it has a fourth
    // column, where summary() finds three without relinking.
    QCOMPARE(dialog->d->summaryModel->columnCount(), 4);
    // Messages still move the bar after the reading.
    SystemMessageHandler::instance()->handleMessage(
        SystemMessage(QStringLiteral("aaf:import"), QStringLiteral("100:Done")));
    QCOMPARE(ui.progressBar->value(), 100);
}

// Cancel drops the data that was read, and none of the options reaches the settings; init had
// removed the group, so a stored key would show.
void TestAafImportDialog::cancelAfterReading()
{
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    QTest::mouseClick(dialog->d->ui.cancel_button, Qt::LeftButton);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(dialog->d->aafData, nullptr);
    QVERIFY(!Settings::instance()->haveValue(Settings::Key("aafimport/showclips")));
}

// Escape has to close the dialog at once even though its thread is blocked on the service, so the
// dialog and the thread must be able to end separately.
void TestAafImportDialog::escapeDuringReading()
{
    m_service.holdAafReadings(true);
    auto dialog = open(m_interview, false);
    QTRY_COMPARE(m_service.aafReadingsWaiting(), 1);
    // A guarded pointer, so the test can tell that the thread still exists after the dialog is
    // gone and later that it has been deleted.
    QPointer<AafImportThreadRemote> thread = dialog->d->readThread;
    QVERIFY(thread);
    QVERIFY(thread->isRunning());
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    // The caller destroys the dialog at once: the thread is left to end on its own.
    dialog.reset();
    // The answer is still held here, so the thread cannot have ended: destroying the dialog
    // neither waited for it nor deleted it.
    QVERIFY(thread);
    m_service.holdAafReadings(false);
    // The pointer becomes null when the thread object has been deleted, which shows that it cleans
    // up after itself with no dialog left to do so.
    QTRY_VERIFY(!thread);
}

// Status 0 leaves the service alone, so those rows fail through the file itself; any other status
// is the answer to the next reading.
void TestAafImportDialog::failedReadings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");

    QTest::newRow("unreadable file") << QStringLiteral("locked.aaf") << 0;
    QTest::newRow("service error") << QStringLiteral("interview.aaf") << 500;
    QTest::newRow("service unknown bytes") << QStringLiteral("unknown.aaf") << 0;
    // The path is quoted as written, never taken as markup.
    QTest::newRow("markup in the name") << QStringLiteral("<b>Cut<img src=\"cut.png\">.aaf") << 500;
}

// All four ways to fail must end in one state: no data, no thread, Import disabled and Cancel
// enabled, with the reason shown next to the path.
void TestAafImportDialog::failedReadings()
{
    QFETCH(QString, file);
    QFETCH(int, status);

    QString path = m_folder.filePath(file);
    if (file == QLatin1String("locked.aaf")) {
        // A folder of that name: it opens as no file.
        QVERIFY(QDir(m_folder.path()).mkpath(file));
    } else if (file == QLatin1String("unknown.aaf") || file.startsWith(QLatin1Char('<'))) {
        QVERIFY(!writeFile(file, "bytes the service cannot read").isEmpty());
    }
    // Arranged before the dialog opens, as the reading is sent as soon as the file is set.
    if (status)
        m_service.failNext("GET", QStringLiteral("/aaf/"), status);
    MessageCapture capture;
    auto dialog = open(path, false);
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    // Cancel is disabled while the reading runs and enabled when it ends either way, so it marks
    // the end here, where no summary will come.
    QTRY_VERIFY(ui.cancel_button->isEnabled());
    QCOMPARE(dialog->d->aafData, nullptr);
    QCOMPARE(dialog->d->readThread, nullptr);
    QVERIFY(!ui.ok_button->isEnabled());
    QCOMPARE(ui.ok_button->text(), QStringLiteral("Import"));
    QVERIFY(capture.warnings().contains(QStringLiteral("No data returned from Aaf Parser")));
    // The user sees it too, with the file.
    VERIFY_SHOWN_AS_WRITTEN(
        ui.progress_label, QStringLiteral("Reading of %1 failed: No data returned from Aaf Parser").arg(path));
    QVERIFY(ui.progress_label->isVisible());
    // Options clicked now rebuild nothing.
    QTest::mouseClick(ui.showClipsCheckBox, Qt::LeftButton, {}, QPoint(4, ui.showClipsCheckBox->height() / 2));
    QVERIFY(!dialog->d->summaryModel);
    QTest::mouseClick(ui.cancel_button, Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

// Walks through the whole tree built from the canned reading with the default options, so the
// order of rows, the ticks and the remarks in the columns are all fixed here.
void TestAafImportDialog::summary()
{
    // Has to be stored before the dialog opens, since the summary compares the reading's metadata
    // names with the custom fields. It extends log entries, which is why the asset's "Lens" below
    // still finds no field.
    m_service.put(QStringLiteral("custom_metadata_fields"), 1,
        {{"custom_field_id", 1}, {"name", "Lens"}, {"extends", "logs"}, {"type", "string"}});
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    const QStandardItemModel *model = dialog->d->summaryModel.get();
    // Three columns without relinking; ticking it adds a fourth.
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(rootTexts(model),
        QStringList({QStringLiteral("Edit Rate 25 fps"), QStringLiteral("Sub Clips"), QStringLiteral("Sequences"),
            QStringLiteral("Clips")}));

    const QString interviewRow = QStringLiteral("Interview.mov ( mobID = "
                                                "urn:smpte:umid:060a2b34.01010105.01010f20.13000000.0000a1b2.0000c3d4."
                                                "0000e5f6.00000002 )");
    QStandardItem *subClips = section(model, QStringLiteral("Sub Clips"));
    QCOMPARE(childTexts(subClips), QStringList {interviewRow});
    QStandardItem *subClipClip = subClips->child(0);
    QVERIFY(subClipClip->isCheckable());
    QCOMPARE(subClipClip->checkState(), Qt::Checked);
    QCOMPARE(subClipClip->rowCount(), 1);
    QStandardItem *subClip = subClipClip->child(0);
    // At 25 fps these times are units 250 and 375 of the clip. importWrites finds the same span on
    // the master as 10:00:10:00 to 10:00:15:00.
    QCOMPARE(subClip->text(), QStringLiteral("Answer Start 00:00:10:00 End 00:00:15:00"));
    QCOMPARE(subClip->checkState(), Qt::Checked);
    // The comment "Proxy File" is never shown; "Note" has no log-entry field.
    QCOMPARE(childTexts(subClip), QStringList {QStringLiteral("Metadata")});
    QCOMPARE(childTexts(subClip->child(0)), QStringList {QStringLiteral("Note = keep")});
    // A value with no field to go to is shown but cannot be ticked, so the user sees what will be
    // left out.
    QVERIFY(!subClip->child(0)->child(0)->isCheckable());

    QStandardItem *sequences = section(model, QStringLiteral("Sequences"));
    QCOMPARE(childTexts(sequences), QStringList {QStringLiteral("Edit")});
    QStandardItem *sequence = sequences->child(0);
    QCOMPARE(sequence->checkState(), Qt::Checked);
    // Each component shows where it starts in its clip and how long it is. The first one, from
    // unit 25 with a length of 100 at 25 fps, is the entry importSequences expects.
    QCOMPARE(childTexts(sequence),
        QStringList({QStringLiteral("Interview.mov Start Time 00:00:01:00 Length 00:00:04:00"),
            QStringLiteral("Cutaway.mov Start Time 00:00:00:00 Length 00:00:02:00"), QStringLiteral("Markers")}));
    // Without relinking every link is invalid: the components are red.
    QCOMPARE(sequence->child(0)->foreground().color(), QColor(Qt::red));
    // The sequence's marker is at unit 100. That is exactly the end of the first component, which
    // matters in importSequences.
    QCOMPARE(childTexts(sequence->child(2)), QStringList {QStringLiteral("00:00:04:00")});

    QStandardItem *clips = section(model, QStringLiteral("Clips"));
    QCOMPARE(clips->rowCount(), 2);
    QCOMPARE(clips->child(0)->text(), interviewRow);
    QCOMPARE(clips->child(0, 1)->text(), QString());
    QCOMPARE(childTexts(clips->child(0)), QStringList({QStringLiteral("Metadata"), QStringLiteral("Markers")}));
    const QStandardItem *metadata = clips->child(0)->child(0);
    QCOMPARE(childTexts(metadata), QStringList({QStringLiteral("Lens = 35mm"), QStringLiteral("Scene = 12")}));
    // "Lens" is a field of log entries, not of assets; "Scene" is a standard key.
    QVERIFY(!metadata->child(0)->isCheckable());
    QCOMPARE(metadata->child(0)->checkState(), Qt::Checked);
    // The third column gives the reason why the row has no box of its own.
    QCOMPARE(metadata->child(0, 2)->text(), QStringLiteral("no matching custom field"));
    QVERIFY(metadata->child(1)->isCheckable());
    QCOMPARE(childTexts(clips->child(0)->child(1)), QStringList {QStringLiteral("00:00:02:00 \"good take\"")});
    QVERIFY(dialog->d->ui.ok_button->isEnabled());
    // These lists tie the rows to their records, and an import works from them. There are two
    // marker groups: one below the interview clip and one below the sequence.
    QCOMPARE(dialog->d->clipItems.size(), 2);
    QCOMPARE(dialog->d->sequenceItems.size(), 1);
    QCOMPARE(dialog->d->subClipItems.size(), 1);
    QCOMPARE(dialog->d->markerGroupItems.size(), 2);
}

// Tells the icons apart by the colour of one pixel, since each fixture picture is known by a
// colour of its own.
void TestAafImportDialog::summaryIcons()
{
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    const QStandardItemModel *model = dialog->d->summaryModel.get();
    // A row without an icon gives an invalid colour, so the comparison fails there instead of the
    // lookup of a first size going wrong.
    const auto pixelOf = [](const QStandardItem *item, const QPoint &at) {
        const QList<QSize> sizes = item->icon().availableSizes();
        return sizes.isEmpty() ? QColor() : item->icon().pixmap(sizes.first()).toImage().pixelColor(at);
    };
    // Scaling an empty pixmap gives the width every thumbnail takes in the tree, so the test does
    // not repeat the number.
    const int iconWidth = MediaMetaData::Thumbnail::scaleForIcon(QPixmap()).width();

    // A clip's thumbnail with the status column beside it: no link, so offline.
    const QStandardItem *clip = section(model, QStringLiteral("Clips"))->child(0);
    QVERIFY(!clip->icon().isNull());
    QCOMPARE(clip->icon().availableSizes().first().width(), iconWidth + MediaMetaData::Thumbnail::StatusColumnWidth);
    // One pixel past the thumbnail's right edge is inside the status column that is joined to it.
    QCOMPARE(pixelOf(clip, QPoint(iconWidth + 1, 1)),
        FixtureResources::colour(QStringLiteral(":/icons/status/offline_on_8")));

    const QStandardItem *sequence = section(model, QStringLiteral("Sequences"))->child(0);
    QVERIFY(!sequence->icon().isNull());
    QCOMPARE(pixelOf(sequence, QPoint(iconWidth / 2, 10)),
        FixtureResources::colour(QStringLiteral(":/sequences/sequence_empty")));

    // The handle tinted with the marker's green.
    const QStandardItem *marker = clip->child(1)->child(0);
    QCOMPARE(marker->text(), QStringLiteral("00:00:02:00 \"good take\""));
    // The expected tint is made by the same colorize call on a single pixel of the handle's
    // colour, so the check does not depend on the exact blending.
    QPixmap handle(1, 1);
    handle.fill(FixtureResources::colour(QStringLiteral(":/style/marker-handle")));
    const QColor tinted = UtilPixmap::colorize(handle, QColor(0, 255, 0), 1.0).toImage().pixelColor(0, 0);
    // Makes sure that tinting changes the colour at all; otherwise the last comparison would also
    // pass for an untinted handle.
    QVERIFY(tinted != FixtureResources::colour(QStringLiteral(":/style/marker-handle")));
    QCOMPARE(pixelOf(marker, QPoint(iconWidth / 2, 10)), tinted);
}

// Each click builds the summary anew, and a section whose option is off has no heading at all.
// With clips, log entries and sequences off, the edit rate is the one row left.
void TestAafImportDialog::summaryFollowsOptions()
{
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    const auto click = [](QAbstractButton *button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    };
    click(ui.showClipsCheckBox);
    QTRY_VERIFY(summaryShown(*dialog));
    QVERIFY(!section(dialog->d->summaryModel.get(), QStringLiteral("Clips")));
    QVERIFY(dialog->d->clipItems.isEmpty());
    // Two clicks with no wait between them: the summary shown in the end has to reflect both,
    // although the second arrives when a build may already be running.
    click(ui.showLogEntriesCheckBox);
    click(ui.showSequencesCheckBox);
    QTRY_VERIFY(summaryShown(*dialog));
    QCOMPARE(rootTexts(dialog->d->summaryModel.get()), QStringList {QStringLiteral("Edit Rate 25 fps")});

    // Relinking adds its fourth column with the next summary, while the box that depends on it is
    // enabled by the click itself.
    click(ui.relinkToMasterCheckBox);
    QVERIFY(ui.relinkOnClipnameCheckBox->isEnabled());
    QTRY_VERIFY(summaryShown(*dialog));
    QCOMPARE(dialog->d->summaryModel->columnCount(), 4);
    click(ui.relinkToMasterCheckBox);
    QVERIFY(!ui.relinkOnClipnameCheckBox->isEnabled());
}

// The user's ticks live in items that a rebuild replaces, so the dialog has to carry them over to
// the new rows of the same records.
void TestAafImportDialog::rebuildKeepsTicks()
{
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    // Both rows are looked up at each use, as an item kept from before the rebuild would no longer
    // be the one on show.
    const auto sequenceRow
        = [&dialog] { return section(dialog->d->summaryModel.get(), QStringLiteral("Sequences"))->child(0); };
    // The path down is the first clip, its "Metadata" group, then the second value in it.
    const auto sceneRow = [&dialog] {
        return section(dialog->d->summaryModel.get(), QStringLiteral("Clips"))->child(0)->child(0)->child(1);
    };
    QCOMPARE(sceneRow()->text(), QStringLiteral("Scene = 12"));
    sequenceRow()->setCheckState(Qt::Unchecked);
    sceneRow()->setCheckState(Qt::Unchecked);
    QCheckBox *logs = dialog->d->ui.showLogEntriesCheckBox;
    QTest::mouseClick(logs, Qt::LeftButton, {}, QPoint(4, logs->height() / 2));
    QTRY_VERIFY(summaryShown(*dialog));
    QVERIFY(!section(dialog->d->summaryModel.get(), QStringLiteral("Sub Clips")));
    // The same records come back with the user's ticks; the others as a build makes them.
    QCOMPARE(sequenceRow()->checkState(), Qt::Unchecked);
    QCOMPARE(sceneRow()->checkState(), Qt::Unchecked);
    QCOMPARE(section(dialog->d->summaryModel.get(), QStringLiteral("Clips"))->child(0)->checkState(), Qt::Checked);

    // Two clicks, the second while the first build is under way: the ticks still come back.
    QTest::mouseClick(logs, Qt::LeftButton, {}, QPoint(4, logs->height() / 2));
    // The two clicks turn log entries on and off again. The ticks have to come through the first
    // of these builds too, though the next click may cut it short before it is shown.
    QTest::mouseClick(logs, Qt::LeftButton, {}, QPoint(4, logs->height() / 2));
    QTRY_VERIFY(summaryShown(*dialog));
    QCOMPARE(sequenceRow()->checkState(), Qt::Unchecked);
    QCOMPARE(sceneRow()->checkState(), Qt::Unchecked);
}

// The plain course of an import with the defaults: the button starts it, is disabled by other
// tests' account while it runs, and then turns into "Done", which closes the dialog.
void TestAafImportDialog::importEndsWithDone()
{
    serveImportCollections();
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    // Drops the requests of the reading, so the list holds those of the import alone.
    m_service.server().clearRequests();
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    // The stage changes within the click, before any write has been answered; a second click that
    // follows at once therefore meets an import already started.
    QCOMPARE(dialog->d->stage, Private::ImportStarted);
    QVERIFY(!ui.cancel_button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(ui.ok_button->text(), QStringLiteral("Done"), 30000);
    // Nothing is linked: only the sequence is made, with its file's bytes and no entries.
    QCOMPARE(ui.progress_label->text(), QStringLiteral("Finished import of %1").arg(m_interview));
    QCOMPARE(ui.progressBar->value(), 100);
    QVERIFY(ui.ok_button->isEnabled());
    QStringList written = writes(m_service.server().requests());
    for (QString &line : written)
        line = line.section(QLatin1Char('?'), 0, 0);
    // With relinking off the sequence keeps the AAF file itself, uploaded after the sequence
    // exists because its id is part of the path. With relinking on, importSequences sees entries
    // instead and no upload.
    QCOMPARE(written, (QStringList {QStringLiteral("POST /sequences"), QStringLiteral("PUT /sequences/1/aaf")}));
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "PUT")
            QCOMPARE(request.body, interviewBytes);
    }
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Nothing was stored before, so the value comes from the click on "Done", which writes the
    // options even when they are still the defaults.
    QCOMPARE(Settings::instance()->value(Settings::Key("aafimport/showclips")), QVariant(true));
}

void TestAafImportDialog::heldDuringWrites_data()
{
    QTest::addColumn<QString>("way");

    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("close event") << QStringLiteral("close");
    QTest::newRow("option click") << QStringLiteral("option");
    QTest::newRow("Import clicked twice") << QStringLiteral("import");
}

// Tries one way of disturbing a running import per row, and then checks that the dialog is still
// there, nothing was rebuilt and the writes were made once.
void TestAafImportDialog::heldDuringWrites()
{
    QFETCH(QString, way);

    serveImportCollections();
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    // Kept for comparing addresses: the same pointer later means that the summary was not built
    // again.
    const QStandardItemModel *summary = dialog->d->summaryModel.get();
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    m_service.server().clearRequests();
    // The sequence's write waits: the import is under way when the user acts.
    m_service.holdNext("POST", QStringLiteral("/sequences"));
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    // Waits until the request is at the service. Without this the user's action could come before
    // the import's thread has begun to write.
    QTRY_VERIFY(m_service.heldWaiting());

    if (way == QLatin1String("escape")) {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    } else if (way == QLatin1String("close")) {
        // close() gives false when the dialog refuses the close event.
        QVERIFY(!dialog->close());
    } else if (way == QLatin1String("option")) {
        QTest::mouseClick(ui.showClipsCheckBox, Qt::LeftButton, {}, QPoint(4, ui.showClipsCheckBox->height() / 2));
        QVERIFY(ui.showClipsCheckBox->isChecked());
        // Had the click come through, it would rebuild nothing either.
        dialog->d->onViewOptionChanged(false);
    } else {
        QTest::mouseClick(ui.ok_button, Qt::LeftButton);
        // The click goes to a disabled button, so the slot is called directly as well: the dialog
        // has to turn down a second start by itself and not through the button's state alone.
        dialog->d->onOK();
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog->d->aafData);
    QCOMPARE(dialog->d->summaryModel.get(), summary);
    QVERIFY(!dialog->d->building);
    QVERIFY(!ui.ok_button->isEnabled());
    QVERIFY(!ui.cancel_button->isEnabled());
    // The groups of options are disabled as a whole, so the plan being written cannot differ from
    // what the boxes show.
    for (QFrame *box : {ui.frame, ui.frame_2, ui.frame_4, ui.frame_3, ui.frame_6, ui.frame_7, ui.frame_5})
        QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
    QVERIFY(ui.progressBar->isVisible());

    // The writes end as one import; then "Done" closes.
    m_service.releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(ui.ok_button->text(), QStringLiteral("Done"), 30000);
    QVERIFY(ui.ok_button->isEnabled());
    QVERIFY(!ui.cancel_button->isEnabled());
    QStringList written = writes(m_service.server().requests());
    for (QString &line : written)
        line = line.section(QLatin1Char('?'), 0, 0);
    // A single POST and PUT show that the second start did not lead to a second import.
    QCOMPARE(written, (QStringList {QStringLiteral("POST /sequences"), QStringLiteral("PUT /sequences/1/aaf")}));
    QCOMPARE(dialog->d->summaryModel.get(), summary);
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(rejected.count(), 0);
}

// The dialog goes while the import's writes run (as when quitting ends its exec()): the worker
// reports its further steps to nothing and ends, letting go of what it was given.
void TestAafImportDialog::progressAfterTheDialogWent()
{
    // Prepared as for any import, because the writes have to go through to the end although nobody
    // is left to see them.
    serveImportCollections();
    auto dialog = open(m_interview);
    QVERIFY(summaryShown(*dialog));
    m_service.server().clearRequests();
    m_service.holdNext("POST", QStringLiteral("/sequences"));
    QTest::mouseClick(dialog->d->ui.ok_button, Qt::LeftButton);
    QTRY_VERIFY(m_service.heldWaiting());
    // What came before the sequence's write is on the bar.
    QTRY_COMPARE(dialog->d->ui.progressBar->value(), 20);
    // A weak pointer does not keep the progress object alive. It expires when both the dialog and
    // the worker have let go of it, so it tells the test when the worker is finished.
    const std::weak_ptr<AafImport::ImportProgress> given = dialog->d->progress;
    // Destroyed while the worker waits for its answer, so all later steps are reported after the
    // bar has gone.
    dialog.reset();

    m_service.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(given.expired(), 30000);
    QStringList written = writes(m_service.server().requests());
    for (QString &line : written)
        line = line.section(QLatin1Char('?'), 0, 0);
    // The upload after the held write shows that the import went on to its end and was not dropped
    // with the dialog.
    QCOMPARE(written, (QStringList {QStringLiteral("POST /sequences"), QStringLiteral("PUT /sequences/1/aaf")}));
    // Nothing queued to the dialog's widgets is left to run.
    QCoreApplication::sendPostedEvents();
}

// A worker reporting as fast as it can while the bar goes, many times: each value reaches the
// bar before it went, or nothing.
void TestAafImportDialog::progressRacingTheBarsEnd()
{
    // Many reports in a round and many rounds, since a clash between a report and the bar's end
    // depends on timing and would seldom show in a single try.
    const int reports = 4000;
    for (int round = 0; round < 100; ++round) {
        auto *bar = new QProgressBar;
        bar->setRange(0, reports);
        // The worker's function holds a copy of the shared pointer, so the progress object
        // outlives the bar and can still take the remaining reports.
        auto progress = std::make_shared<AafImport::ImportProgress>(bar);
        std::atomic<int> reported {0};
        std::thread worker([progress, &reported] {
            for (int value = 1; value <= reports; ++value) {
                progress->report(value);
                reported.store(value);
            }
        });
        // The bar goes while the worker is in the middle of its reports.
        const QDeadlineTimer giveUp(60000);
        // Goes on after 500 of the 4000 reports, so the worker is known to be running and usually
        // has most of them still ahead. The deadline keeps a worker that is stuck from blocking
        // this loop for good.
        while (reported.load() < reports / 8 && !giveUp.hasExpired())
            QThread::yieldCurrentThread();
        // The order matters: letGo cuts the tie to the bar first, and only then may the bar be
        // deleted while reports keep coming.
        progress->letGo();
        delete bar;
        // Joined within the round, because the worker refers to the counter declared in it.
        worker.join();
        // Runs what the reports have queued while still in this round, so a call left over for the
        // deleted bar would show here.
        QCoreApplication::sendPostedEvents();
    }
}

// Follows the way in through runImport, where the dialog is made and run inside the call. The
// scripted answer looks at the dialog in place of a user and rejects it, so nothing is imported.
void TestAafImportDialog::importOfADrop()
{
    Qorm::ProjectData project;
    project.setDatabaseProjectID(42);
    project.setName(QStringLiteral("Features"));
    ScriptedModalCalls calls;
    QString fileSeen;
    int projectSeen = 0;
    calls.dialogNext([&](QDialog *shown) {
        auto *dialog = dynamic_cast<AafImportDialog *>(shown);
        // For a dialog of another type nothing is recorded, and the comparisons after the run
        // fail.
        if (!dialog)
            return int(QDialog::Accepted);
        fileSeen = dialog->d->aafFile;
        projectSeen = dialog->d->project.databaseProjectID();
        return int(QDialog::Rejected);
    });
    AafImportDialog::runImport(m_interview, project, &calls);
    // Nothing pending means that the scripted dialog was really run; nothing unexpected means that
    // no other box or dialog came up.
    QCOMPARE(calls.pending(), 0);
    QVERIFY(calls.unexpected().isEmpty());
    QCOMPARE(fileSeen, m_interview);
    QCOMPARE(projectSeen, 42);
}

// Each row names its writes in order. A failed write is still in the list, since the service
// received it, and it does not stop the steps after it: without its folder the import still makes
// the log entry and the project clip. The failure then appears in the closing text.
void TestAafImportDialog::importWrites_data()
{
    QTest::addColumn<bool>("logs");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("clips");
    QTest::addColumn<QString>("failPost"); // a path prefix whose POST fails
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("end");

    const QString finished = QStringLiteral("Finished import of %1");
    QTest::newRow("every option off") << false << false << false << false << QString() << QStringList() << finished;
    QTest::newRow("log entries") << true << false << false << false << QString()
                                 << QStringList {QStringLiteral("POST /log_entries")} << finished;
    // The fixed order in full: the folder first, as the entries go into it, then the old log entry
    // removed before its replacement is added, and then the clip followed by its project entry.
    QTest::newRow("folder, replace, clips")
        << true << true << true << true << QString()
        << QStringList {QStringLiteral("POST /project_folders"), QStringLiteral("DELETE /log_entries/1"),
               QStringLiteral("POST /log_entries"), QStringLiteral("POST /project_clips"),
               QStringLiteral("POST /project_entries")}
        << finished;
    QTest::newRow("folder fails") << true << true << false << true << QStringLiteral("/project_folders")
                                  << QStringList {QStringLiteral("POST /project_folders"),
                                         QStringLiteral("POST /log_entries"), QStringLiteral("POST /project_clips"),
                                         QStringLiteral("POST /project_entries")}
                                  << QStringLiteral("Import of %1 failed: folder 'AAF cuts' not created");
    QTest::newRow("log entry fails") << true << false << false << false << QStringLiteral("/log_entries")
                                     << QStringList {QStringLiteral("POST /log_entries")}
                                     << QStringLiteral("Import of %1 failed: log entry 'Answer' not created");
    QTest::newRow("project entry fails") << true << false << false << true << QStringLiteral("/project_entries")
                                         << QStringList {QStringLiteral("POST /log_entries"),
                                                QStringLiteral("POST /project_clips"),
                                                QStringLiteral("POST /project_entries")}
                                         << QStringLiteral("Import of %1 failed: Failed to add project entry");
}

// Everything but the part under test is switched off through the stored options, which have to be
// in place before the dialog opens and reads them.
void TestAafImportDialog::importWrites()
{
    QFETCH(bool, logs);
    QFETCH(bool, folder);
    QFETCH(bool, replace);
    QFETCH(bool, clips);
    QFETCH(QString, failPost);
    QFETCH(QStringList, expected);
    QFETCH(QString, end);

    serveImportCollections();
    // Two entries of the capture: one at the new entry's times, one ending elsewhere.
    const Media::FrameRate fifty(50, 1, false);
    // Entry 1 runs from 10:00:10:00 to 10:00:15:00 exactly like the new one; entry 2 ends a second
    // later. A replacing import must remove the first and keep the second.
    for (int id : {1, 2})
        putOldEntry(id, Media::Timecode(10, 0, 10, 0, fifty), Media::Timecode(10, 0, id == 1 ? 15 : 16, 0, fifty));
    Settings::instance()->setValue(Settings::Key("aafimport/relink"), true);
    Settings::instance()->setValue(Settings::Key("aafimport/showsequences"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showmarkers"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showmetadata"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showclips"), clips);
    // The stored option says "append", so it is the opposite of the column.
    Settings::instance()->setValue(Settings::Key("aafimport/appendlogs"), !replace);
    Settings::instance()->setValue(Settings::Key("aafimport/showlogentries"), logs);
    auto dialog = open(m_interview, true, std::make_shared<LinkLookups>(masterClip()));
    QVERIFY(summaryShown(*dialog));
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    // The link is made with the summary already, before any import, and it is what the import then
    // works from.
    QCOMPARE(dialog->d->linkedClips.value(interviewMobId).clipID(), 500);
    if (folder) {
        QTest::mouseClick(ui.newfolder_checkBox, Qt::LeftButton, {}, QPoint(4, ui.newfolder_checkBox->height() / 2));
        QTest::keyClicks(ui.folder_lineEdit, QStringLiteral("AAF cuts"));
    }
    // Set once the dialog is open, so that the failure meets the import's own POST.
    if (!failPost.isEmpty())
        m_service.failNext("POST", failPost, 500);
    m_service.server().clearRequests();
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ui.ok_button->text(), QStringLiteral("Done"), 30000);
    QStringList written = writes(m_service.server().requests());
    // The query is cut from the creates alone. A DELETE is compared with its full path, so it has
    // to name the right entry and carry nothing else.
    for (QString &line : written) {
        // Creates are named by their collection.
        if (line.startsWith(QLatin1String("POST ")))
            line = line.section(QLatin1Char('?'), 0, 0);
    }
    QCOMPARE(written, expected);
    QCOMPARE(ui.progress_label->text(), end.arg(m_interview));
    QCOMPARE(ui.progressBar->value(), 100);
    // The rest looks at the log entry that was made, and in these rows there is none.
    if (!logs || failPost == QLatin1String("/log_entries"))
        return;
    // The log entry: the subclip's times at 25 fps rescaled to the clip's 50 fps and counted
    // from its start; the entry at the same times is gone in replace mode.
    QVariantMap created;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "POST" && request.path.startsWith(QLatin1String("/log_entries")))
            created = JSON::JSONToVariant(request.body).toMap();
    }
    Qorm::LogEntryData entry;
    entry.fromJSON(created);
    // The subclip begins at unit 250 of 25 fps, which is 10 seconds or 500 frames at 50 fps; added
    // to the clip's start this is 10:00:10:00. Its end at unit 375 gives 15 seconds.
    QCOMPARE(entry.inTime(), Media::Timecode(10, 0, 10, 0, fifty));
    QCOMPARE(entry.outTime(), Media::Timecode(10, 0, 15, 0, fifty));
    QCOMPARE(entry.captureID(), 77);
    QCOMPARE(entry.name(), QStringLiteral("Answer"));
    // The old entry with the same times is gone exactly when replacing was chosen, and appending
    // leaves it beside the new one.
    QCOMPARE(m_service.record(QStringLiteral("log_entries"), 1).isEmpty(), replace);
    QVERIFY(!m_service.record(QStringLiteral("log_entries"), 2).isEmpty());
}

// Readings that are valid JSON but hold odd values. An empty one still has its edit rate and an
// empty "Clips" section.
void TestAafImportDialog::badReadings_data()
{
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<QStringList>("sections");

    QTest::newRow("no clips") << TestMetadataService::cannedAafReading(QStringLiteral("empty"))
                              << QStringList {QStringLiteral("Edit Rate 25 fps"), QStringLiteral("Clips")};
    // The extents lie at the limits of 64 bits, where adding a start, a length or a rate
    // conversion could overflow. References to unknown clips have to be dropped, each beside a
    // good one that has to stay.
    QTest::newRow("unknown mob ids, negative and huge extents")
        << QByteArray(R"({"editrate":"25/1","clips":[{"mobid":"m1","sourcemobid":"s1","name":"A"}],
            "subclips":[{"starttime":9223372036854775807,"length":-100,"clip":"s1","name":"far"},
                        {"starttime":5,"length":5,"clip":"no such clip","name":"lost"}],
            "markers":{"s1":[{"position":-9223372036854775807,"comment":"early"}]},
            "sequences":{"q":{"name":"Edit","sequencecomponents":[{"clips":[
                {"starttime":1,"length":2,"clipRef":"missing"},{"starttime":0,"length":-1,"clip":"s1"}]}]}}})")
        << QStringList {QStringLiteral("Edit Rate 25 fps"), QStringLiteral("Sub Clips"), QStringLiteral("Sequences"),
               QStringLiteral("Clips")};
}

// The summary has to be built from such a reading, with sequences and without, and the import has
// to end normally.
void TestAafImportDialog::badReadings()
{
    QFETCH(QByteArray, reading);
    QFETCH(QStringList, sections);

    const QByteArray bytes = "bad reading " + QByteArray(QTest::currentDataTag());
    const QString path = writeFile(QStringLiteral("bad.aaf"), bytes);
    m_service.addAafReading(bytes, reading);
    Settings::instance()->setValue(Settings::Key("aafimport/showsequences"), false);
    auto dialog = open(path);
    QVERIFY(summaryShown(*dialog));
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    // Sequences off, so that the end text has nothing it leaves out.
    QStringList expected = sections;
    expected.removeAll(QStringLiteral("Sequences"));
    QCOMPARE(rootTexts(dialog->d->summaryModel.get()), expected);
    // Subclips whose clip is missing are left out.
    if (QStandardItem *subClips = section(dialog->d->summaryModel.get(), QStringLiteral("Sub Clips")))
        QCOMPARE(subClips->rowCount(), 1);
    QVERIFY(ui.ok_button->isEnabled());
    // click() acts as a user's click and so rebuilds the summary, hence the wait after it.
    ui.showSequencesCheckBox->click();
    QTRY_VERIFY(summaryShown(*dialog));
    QCOMPARE(rootTexts(dialog->d->summaryModel.get()), sections);
    if (QStandardItem *sequences = section(dialog->d->summaryModel.get(), QStringLiteral("Sequences")))
        QCOMPARE(sequences->child(0)->rowCount(), 1);
    ui.showSequencesCheckBox->click();
    QTRY_VERIFY(summaryShown(*dialog));
    // setChecked is no click and rebuilds nothing, so there is nothing to wait for. The two
    // options are off so that the closing text has no value or marker to report as left out.
    ui.showMetadataCheckBox->setChecked(false);
    ui.showMarkersCheckBox->setChecked(false);

    // Nothing is linked: the import writes nothing and says it finished.
    m_service.server().clearRequests();
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ui.ok_button->text(), QStringLiteral("Done"), 30000);
    QCOMPARE(ui.progress_label->text(), QStringLiteral("Finished import of %1").arg(path));
    QCOMPARE(writes(m_service.server().requests()), QStringList());
}

// A wanted name that is taken in the project is tried again with ".1", ".2" and so on, with one
// search per try. The searches column therefore gives the number of names looked at.
void TestAafImportDialog::importSequences_data()
{
    QTest::addColumn<QVariantList>("hits");
    QTest::addColumn<int>("searchStatus");
    QTest::addColumn<QString>("name"); // empty: no sequence is made
    QTest::addColumn<int>("searches");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("failPost"); // a path prefix whose POST fails

    const QString finished = QStringLiteral("Finished import of %1");
    const QString failed = QStringLiteral("Import of %1 failed: Failed to add sequence 'Edit'");
    QTest::newRow("free") << QVariantList() << 0 << QStringLiteral("Edit") << 1 << finished << QString();
    // "Edit" and "Edit.1" are found and "Edit.2" is not, which takes three searches.
    QTest::newRow("Edit and Edit.1 taken")
        << QVariantList {sequenceHit(7, QStringLiteral("Edit"), 42, QStringLiteral("Features")),
               sequenceHit(8, QStringLiteral("Edit.1"), 42, QStringLiteral("Features"))}
        << 0 << QStringLiteral("Edit.2") << 3 << finished << QString();
    // The wanted name itself is free and is taken after one search; the numbered one is not looked
    // at.
    QTest::newRow("only Edit.1 taken") << QVariantList {sequenceHit(
        8, QStringLiteral("Edit.1"), 42, QStringLiteral("Features"))}
                                       << 0 << QStringLiteral("Edit") << 1 << finished << QString();
    // The name is the same but the project is 9 and not 42, so it does not count as taken.
    QTest::newRow("Edit in another project")
        << QVariantList {sequenceHit(7, QStringLiteral("Edit"), 9, QStringLiteral("Shorts"))} << 0
        << QStringLiteral("Edit") << 1 << finished << QString();
    QVariantList all {sequenceHit(7, QStringLiteral("Edit"), 42, QStringLiteral("Features"))};
    // Fills the plain name and the numbers 1 to 50. After these 51 searches the import gives up
    // and makes no sequence.
    for (int n = 1; n <= 50; ++n)
        all << sequenceHit(7 + n, QStringLiteral("Edit.%1").arg(n), 42, QStringLiteral("Features"));
    QTest::newRow("every name taken") << all << 0 << QString() << 51 << failed << QString();
    QTest::newRow("sequence not created")
        << QVariantList() << 0 << QString() << 1 << failed << QStringLiteral("/sequences");
    QTest::newRow("entry not created") << QVariantList() << 0 << QStringLiteral("Edit") << 1
                                       << QStringLiteral("Import of %1 failed: Failed to add sequence entry")
                                       << QStringLiteral("/sequence_entries");
    // An unanswered search is not taken as "no hits": the name might be in use, so no sequence is
    // made.
    QTest::newRow("search fails") << QVariantList() << 500 << QString() << 1 << failed << QString();
}

// Only sequences are switched on, and one clip of the reading is linked, so the requests show the
// sequence and its entries and nothing else.
void TestAafImportDialog::importSequences()
{
    QFETCH(QVariantList, hits);
    QFETCH(int, searchStatus);
    QFETCH(QString, name);
    QFETCH(int, searches);
    QFETCH(QString, end);
    QFETCH(QString, failPost);

    serveImportCollections();
    m_search.setHits(hits);
    // A status of 0 is no fault, so the same lines serve the rows in which the search works.
    TestSearch::Service::Faults faults;
    faults.directStatus = searchStatus;
    m_search.setFaults(faults);
    Settings::instance()->setValue(Settings::Key("aafimport/relink"), true);
    Settings::instance()->setValue(Settings::Key("aafimport/showlogentries"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showmarkers"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showmetadata"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showclips"), false);
    auto dialog = open(m_interview, true, std::make_shared<LinkLookups>(masterClip()));
    QVERIFY(summaryShown(*dialog));
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    QVERIFY(ui.addToSeqCheckBox->isChecked());
    if (!failPost.isEmpty())
        m_service.failNext("POST", failPost, 500);
    m_service.server().clearRequests();
    // Cleared right before the click, so that the count is that of the import's name searches.
    m_search.clearTrees();
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ui.ok_button->text(), QStringLiteral("Done"), 30000);
    QCOMPARE(ui.progress_label->text(), end.arg(m_interview));
    QCOMPARE(m_search.searchTrees().size(), searches);
    const QList<TestHttp::Request> requests = m_service.server().requests();
    // The failed POST was received and is listed, but without a sequence there is no id to add
    // entries to.
    if (failPost == QLatin1String("/sequences")) {
        QCOMPARE(writes(requests), QStringList {QStringLiteral("POST /sequences")});
        return;
    }
    if (name.isEmpty()) {
        // A name not known to be free is not used.
        QCOMPARE(writes(requests), QStringList());
        return;
    }
    // Relinking on: no AAF bytes. The sequence's marker at 100 lies at the end of its one
    // linked entry (200 frames at 50 fps are 100 units at 25), so it is not made; the unlinked
    // second subclip gives no entry.
    QCOMPARE(
        writes(requests), (QStringList {QStringLiteral("POST /sequences"), QStringLiteral("POST /sequence_entries")}));
    Qorm::SequenceData sequence;
    Qorm::SequenceEntryData entry;
    for (const TestHttp::Request &request : requests) {
        if (request.method == "POST" && request.path.startsWith(QLatin1String("/sequences")))
            sequence.fromJSON(JSON::JSONToVariant(request.body));
        if (request.method == "POST" && request.path.startsWith(QLatin1String("/sequence_entries")))
            entry.fromJSON(JSON::JSONToVariant(request.body));
    }
    QCOMPARE(sequence.name(), name);
    QCOMPARE(sequence.projectID(), 42);
    QCOMPARE(sequence.assetData().comments(), QStringLiteral("aaf import"));
    // 25 and 100 units at 25 fps, counted from the clip's start at 50 fps.
    const Media::FrameRate fifty(50, 1, false);
    QCOMPARE(entry.clipID(), 500);
    // The component starts at unit 25, one second into the clip, and is 100 units or four seconds
    // long, so it ends at unit 125, five seconds in.
    QCOMPARE(entry.start(), Media::Timecode(10, 0, 1, 0, fifty));
    QCOMPARE(entry.end(), Media::Timecode(10, 0, 5, 0, fifty));
    QCOMPARE(entry.comment(), QStringLiteral("aaf import"));
    QCOMPARE(entry.indexInSequence(), 0);
}

// When replacing, the old entry at the marker's time is deleted before the new one is written. The
// metadata comes last, and only when its option is on.
void TestAafImportDialog::importClipMarkersAndMetadata_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("metadata");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("replace, metadata") << true << true
                                       << QStringList {QStringLiteral("POST /project_clips"),
                                              QStringLiteral("POST /project_entries"),
                                              QStringLiteral("DELETE /log_entries/1"),
                                              QStringLiteral("POST /log_entries"),
                                              QStringLiteral("PUT /metadata/5b0c7c1e-8f3a-4d2e-9a61-0c2b3d4e5f60")};
    QTest::newRow("append, no metadata") << false << false
                                         << QStringList {QStringLiteral("POST /project_clips"),
                                                QStringLiteral("POST /project_entries"),
                                                QStringLiteral("POST /log_entries")};
}

// A clip's marker becomes a log entry of the master's capture, so replacing markers means removing
// log entries at the same time.
void TestAafImportDialog::importClipMarkersAndMetadata()
{
    QFETCH(bool, replace);
    QFETCH(bool, metadata);
    QFETCH(QStringList, expected);

    serveImportCollections();
    // Old entries of the capture at the marker's time: one at the clip's rate, one whose colon
    // text is the same at another rate, which is another time.
    const Media::FrameRate fifty(50, 1, false);
    const Media::FrameRate twentyFive(25, 1, false);
    // Both read 10:00:02:00, which is 36002 seconds: frame 1800100 at 50 fps but frame 900050 at
    // 25. Only the first equals the new marker's time, so only that one may be deleted.
    for (int id : {1, 2}) {
        Qorm::LogEntryData old;
        old.setDatabaseEntryID(id);
        old.setCaptureID(77);
        old.setInTime(Media::Timecode(10, 0, 2, 0, id == 1 ? fifty : twentyFive));
        m_service.put(QStringLiteral("log_entries"), id, old.toJSON(0).toMap());
    }
    Settings::instance()->setValue(Settings::Key("aafimport/relink"), true);
    Settings::instance()->setValue(Settings::Key("aafimport/showsequences"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showlogentries"), false);
    // Stored under its id with the UUID inside, so that the import's PUT by UUID meets a record
    // that exists.
    m_service.put(QStringLiteral("metadata"), 800, masterClip().metaData().toJSON(0).toMap());
    Settings::instance()->setValue(Settings::Key("aafimport/appendmarkers"), !replace);
    Settings::instance()->setValue(Settings::Key("aafimport/showmetadata"), metadata);
    auto dialog = open(m_interview, true, std::make_shared<LinkLookups>(masterClip()));
    QVERIFY(summaryShown(*dialog));
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    m_service.server().clearRequests();
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ui.ok_button->text(), QStringLiteral("Done"), 30000);
    QCOMPARE(ui.progress_label->text(), QStringLiteral("Finished import of %1").arg(m_interview));
    QStringList written = writes(m_service.server().requests());
    for (QString &line : written)
        line = line.section(QLatin1Char('?'), 0, 0);
    QCOMPARE(written, expected);
    // Entry 2 has to survive in both rows: in one as a different time, in the other because
    // nothing is replaced.
    QVERIFY(!m_service.record(QStringLiteral("log_entries"), 2).isEmpty());
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "POST" && request.path.startsWith(QLatin1String("/log_entries"))) {
            // The marker at 50 units of 25 fps, on the clip's 50 fps from its start.
            Qorm::LogEntryData marker;
            marker.fromJSON(JSON::JSONToVariant(request.body));
            // Unit 50 at 25 fps is two seconds, or 100 frames at the clip's 50 fps, counted from
            // 10:00:00:00.
            QCOMPARE(marker.inTime(), Media::Timecode(10, 0, 2, 0, fifty));
            QCOMPARE(marker.comment(), QStringLiteral("good take"));
            QCOMPARE(marker.captureID(), 77);
        }
        if (request.method == "PUT") {
            const QVariantMap body = JSON::JSONToVariant(request.body).toMap();
            // The reading's "Scene" ends up in the record's own "scene" value, sent as text.
            QCOMPARE(body.value(QStringLiteral("scene")).toString(), QStringLiteral("12"));
        }
    }
}

// A service that cannot be reached, one that does not answer and one that turns down a single read
// all count as "not read". In the marker rows the project clip and entry are still written and
// only the markers are held back.
void TestAafImportDialog::unreadEntriesAreNotReplaced_data()
{
    QTest::addColumn<bool>("markers"); // the clip's markers, else the log entries
    QTest::addColumn<QString>("fault"); // "refused", "silent", or the status the read alone gets
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("said");

    // Stops at the bracket, since the reason that follows it differs from fault to fault.
    const QString entry
        = QStringLiteral("log entry 'Answer' not created: the log entries of its clip could not be read (");
    QTest::newRow("log entries, refused") << false << QStringLiteral("refused") << QStringList() << entry;
    QTest::newRow("log entries, silent") << false << QStringLiteral("silent") << QStringList() << entry;
    QTest::newRow("log entries, read answered 503") << false << QStringLiteral("503") << QStringList() << entry;
    const QStringList entries {QStringLiteral("POST /project_clips"), QStringLiteral("POST /project_entries")};
    const QString marker
        = QStringLiteral("markers of clip 'Interview' not created: its log entries could not be read (");
    QTest::newRow("markers, read answered 503") << true << QStringLiteral("503") << entries << marker;
    QTest::newRow("markers, read refused 403") << true << QStringLiteral("403") << entries << marker;
}

// Entries the service did not give are not "none": a replacing import neither deletes an old one
// nor adds the new ones beside those it should replace, and says why.
void TestAafImportDialog::unreadEntriesAreNotReplaced()
{
    QFETCH(bool, markers);
    QFETCH(QString, fault);
    QFETCH(QStringList, expected);
    QFETCH(QString, said);

    serveImportCollections();
    const Media::FrameRate fifty(50, 1, false);
    // Old entries of the capture at the times the new entry and the marker take.
    for (int id : {1, 2})
        putOldEntry(id, Media::Timecode(10, 0, id == 1 ? 10 : 2, 0, fifty), Media::Timecode(10, 0, 15, 0, fifty));
    Settings::instance()->setValue(Settings::Key("aafimport/relink"), true);
    Settings::instance()->setValue(Settings::Key("aafimport/showsequences"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showmetadata"), false);
    // Either the log entries or the markers are imported, each in its replacing mode, so the one
    // message expected can be told from the other.
    Settings::instance()->setValue(Settings::Key("aafimport/showlogentries"), !markers);
    Settings::instance()->setValue(Settings::Key("aafimport/appendlogs"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showmarkers"), markers);
    Settings::instance()->setValue(Settings::Key("aafimport/appendmarkers"), false);
    Settings::instance()->setValue(Settings::Key("aafimport/showclips"), markers);
    auto dialog = open(m_interview, true, std::make_shared<LinkLookups>(masterClip()));
    QVERIFY(summaryShown(*dialog));
    const quint16 port = m_service.port();
    // The factory is exchanged after the summary is there, so the reading had its usual client and
    // the import alone gets the short timeout. Without that the silent row would wait as long as a
    // normal client does.
    dialog->d->makeWorkerClient = [port]() -> std::unique_ptr<Metadata::JSONClient> {
        auto client = std::make_unique<TestMetadata::StandInClient>(port);
        client->setTimeout(1);
        return client;
    };
    // Puts the service back however the test ends: a failed check returns at once, and a service
    // left silent or refusing would spoil the tests that follow.
    const auto restore = qScopeGuard([this] {
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
    });
    // The first two faults hit every request of the import; the last hits the next read of the log
    // entries alone, so other writes can still succeed in that row.
    if (fault == QLatin1String("refused"))
        QVERIFY(m_service.server().setRefusing(true));
    else if (fault == QLatin1String("silent"))
        m_service.setSilent(true);
    else
        m_service.failNext("GET", QStringLiteral("/log_entries"), fault.toInt());
    m_service.server().clearRequests();
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    QTest::mouseClick(ui.ok_button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ui.ok_button->text(), QStringLiteral("Done"), 30000);
    QStringList written = writes(m_service.server().requests());
    for (QString &line : written)
        line = line.section(QLatin1Char('?'), 0, 0);
    QCOMPARE(written, expected);
    const QString end = ui.progress_label->text();
    QVERIFY2(end.startsWith(QStringLiteral("Import of %1 failed: ").arg(m_interview) + said), qPrintable(end));
    // Both old entries must still be there whichever part was imported.
    QVERIFY(!m_service.record(QStringLiteral("log_entries"), 1).isEmpty());
    QVERIFY(!m_service.record(QStringLiteral("log_entries"), 2).isEmpty());
}

// Calls the two functions that apply names and values directly, without a dialog, with fields that
// share a name and differ in what they extend and in their type.
void TestAafImportDialog::subClipComments()
{
    // "Note" names a custom field of log entries and one of assets; "Proxy File" is no metadata.
    QList<Qorm::CustomMetaDataFieldData> fields;
    for (const auto &[key, extends, type] :
        {std::make_tuple("note_log", Qorm::CustomMetaDataFieldData::Logs, QVariant::String),
            std::make_tuple("note_asset", Qorm::CustomMetaDataFieldData::Assets, QVariant::String),
            std::make_tuple("note_number", Qorm::CustomMetaDataFieldData::Logs, QVariant::Int)}) {
        Qorm::CustomMetaDataFieldData field;
        field.setDatabaseColumnName(QString::fromLatin1(key));
        field.setName(QStringLiteral("Note"));
        field.setExtends(extends);
        field.setType(type);
        fields << field;
    }
    // "Tape" belongs to no field here, so it has nowhere to go; the other three cover a custom
    // field, the entry's comment and a key that is passed over.
    const QVariantMap comments {{QStringLiteral("Note"), QStringLiteral("keep")},
        {QStringLiteral("Comments"), QStringLiteral("said yes")},
        {QStringLiteral("Proxy File"), QStringLiteral("/p.mov")}, {QStringLiteral("Tape"), QStringLiteral("T1")}};
    Qorm::LogEntryData entry;
    // The function in the middle answers whether a key is ticked in the summary; here all of them
    // are.
    AafImport::applySubClipComments(
        comments, [](const QString &) { return true; }, fields, entry);
    // "Comments" goes to the entry's own comment and needs no custom field.
    QCOMPARE(entry.comment(), QStringLiteral("said yes"));
    QCOMPARE(entry.customData().value(QStringLiteral("note_log")), QVariant(QStringLiteral("keep")));
    QVERIFY(!entry.customData().contains(QStringLiteral("note_asset")));
    // Text that is no number is not set on the number field.
    QVERIFY(!entry.customData().contains(QStringLiteral("note_number")));

    // An unticked key is left alone.
    Qorm::LogEntryData unticked;
    // The same comments with one key unticked, on a fresh entry, so an empty comment shows that
    // the key was skipped.
    AafImport::applySubClipComments(
        comments, [](const QString &key) { return key != QLatin1String("Comments"); }, fields, unticked);
    QCOMPARE(unticked.comment(), QString());

    // On a clip: scene and take whatever their case, comments on the asset, the custom field
    // of assets only.
    Qorm::ClipData master = masterClip();
    // "TAKE" is written in capitals to show that the case does not matter, and "Keywords" is one
    // of the names that lead to the asset's comments. "Custom" matches none of the fields.
    const QMap<QString, QString> metadata {{QStringLiteral("Scene"), QStringLiteral("12")},
        {QStringLiteral("TAKE"), QStringLiteral("3")}, {QStringLiteral("Note"), QStringLiteral("keep")},
        {QStringLiteral("Keywords"), QStringLiteral("rain")}, {QStringLiteral("Custom"), QStringLiteral("x")}};
    AafImport::applyClipMetadata(
        metadata, [](const QString &) { return true; }, fields, master);
    QCOMPARE(master.metaData().scene(), QStringLiteral("12"));
    QCOMPARE(master.metaData().take(), QStringLiteral("3"));
    QCOMPARE(master.assetData().comments(), QStringLiteral("rain"));
    QCOMPARE(master.assetData().customData().value(QStringLiteral("note_asset")), QVariant(QStringLiteral("keep")));
    QVERIFY(master.assetData().customData().contains(QStringLiteral("note_log")));
}

// Runs a plan made by hand, without a dialog or a reading, to check how subclips become entries
// and where markers land when one subclip is split over several clips.
void TestAafImportDialog::sequenceEntriesAndMarkers()
{
    serveImportCollections();
    const Media::FrameRate rate(25, 1, false);
    // A time on the clips, given as seconds after 10:00:00:00, to keep it apart from the positions
    // in the sequence, which are plain units.
    const auto at = [rate](int seconds) { return Media::Timecode(10, 0, seconds, 0, rate); };
    // The metadata's in and out times are the stretch that a clip covers; a split is worked out by
    // comparing the wanted range with them.
    const auto clipOver = [](int id, const Media::Timecode &in, const Media::Timecode &out) {
        Qorm::ClipData clip;
        clip.setClipID(id);
        clip.metaData().setClipName(QStringLiteral("clip %1").arg(id));
        clip.metaData().setTimecodeIn(in);
        clip.metaData().setTimecodeOut(out);
        clip.capture().setCaptureID(77);
        return clip;
    };

    AafImport::ImportPlan plan;
    plan.projectId = 42;
    plan.projectName = QStringLiteral("Features");
    plan.editRate = rate;
    AafImport::SequencePlan sequence;
    sequence.wantedName = QStringLiteral("Cut");
    sequence.addMarkers = true;
    // Four seconds linked, two unlinked, four of a RED clip whose capture has three clips, two
    // of them overlapping it, then two more linked.
    AafImport::SequenceSubClip first;
    // The length is in units of the edit rate, so 100 units at 25 fps match the four seconds from
    // start to end.
    first.linked = true;
    first.length = 100;
    first.master = clipOver(1, at(0), at(30));
    first.start = at(0);
    first.end = at(4);
    AafImport::SequenceSubClip unlinked;
    // Its length is all that is given. It makes no entry but still takes up 50 units, so it moves
    // everything after it.
    unlinked.length = 50;
    // Copied from the first subclip, so it is linked and 100 units long too; the lines below
    // change what differs.
    AafImport::SequenceSubClip red = first;
    red.master = clipOver(2, at(0), at(30));
    // This flag is what makes the import ask for the capture's clips and split the range over
    // them.
    red.red = true;
    red.start = at(10);
    red.end = at(14);
    // Entries carry the subclip's name when it has one, and otherwise the name of the clip, as
    // with the first and the last.
    red.name = QStringLiteral("shot");
    AafImport::SequenceSubClip last = first;
    last.length = 50;
    last.start = at(20);
    last.end = at(22);
    sequence.subClips = {first, unlinked, red, last};
    // Positions in units: the first subclip 0 to 100, the unlinked one 100 to 150, the RED one
    // 150 to 250, the last 250 to 300.
    for (const qint64 position : {0, 100, 175, 200, 300}) {
        Qorm::SequenceMarkerData marker;
        marker.setComment(QString::number(position));
        marker.setInTime(Media::Timecode::fromFrameCount(position, rate));
        sequence.markers.insert(position, marker);
    }
    plan.sequences << sequence;
    // Stands in for the database's list of clips. The wanted range is seconds 10 to 14: clip 21
    // covers 10 to 11, clip 22 covers 12 to 14, the second between them is in neither, and clip 23
    // begins too late.
    const AafImport::CaptureClips captureClips = [&](Metadata::JSONClient &, const Qorm::ClipData &master) {
        if (master.clipID() != 2)
            return QList<Qorm::ClipData>();
        return QList<Qorm::ClipData> {
            clipOver(21, at(5), at(11)), clipOver(22, at(12), at(40)), clipOver(23, at(50), at(59))};
    };

    // The import's writes run off the GUI thread, as the dialog runs them.
    QList<int> bar;
    AafImport::ImportOutcome outcome;
    const quint16 metadataPort = m_service.port();
    const quint16 searchPort = m_searchServer.port();
    std::thread worker([&] {
        // Both clients are made on the thread that uses them; the ports were read beforehand, so
        // the worker does not touch the servers' objects.
        TestMetadata::StandInClient client(metadataPort);
        PortedSearchClient search(searchPort);
        outcome = AafImport::runImportPlan(plan, client, search, captureClips, [&bar](int value) { bar << value; });
    });
    // The worker writes the outcome and the list of bar values without a lock, so they may be read
    // only after it has been joined.
    worker.join();
    QCOMPARE(outcome.fatal, QString());
    QCOMPARE(outcome.failures, QStringList());
    // One sequence: 20 a step.
    QCOMPARE(bar, (QList<int> {10, 20, 40, 60, 80, 100}));

    struct Entry
    {
        int clip;
        Media::Timecode start, end;
        int index;
        QString name;
    };
    QList<Qorm::SequenceEntryData> entries;
    QList<QPair<QString, Qorm::SequenceMarkerData>> markers;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method != "POST")
            continue;
        if (request.path.startsWith(QLatin1String("/sequence_entries"))) {
            Qorm::SequenceEntryData entry;
            entry.fromJSON(JSON::JSONToVariant(request.body));
            entries << entry;
        } else if (request.path.startsWith(QLatin1String("/sequence_markers"))) {
            // The marker's own JSON is kept together with its path, because the path names the
            // entry that the marker belongs to.
            Qorm::SequenceMarkerData marker;
            marker.fromJSON(JSON::JSONToVariant(request.body));
            markers << qMakePair(request.path.section(QLatin1Char('?'), 0, 0), marker);
        }
    }
    // The index counts subclips and not entries: 1 is missing, as the unlinked subclip would have
    // it, and both parts of the RED subclip have 2.
    const QList<Entry> expected {{1, at(0), at(4), 0, QStringLiteral("clip 1")},
        {21, at(10), at(11), 2, QStringLiteral("shot")}, {22, at(12), at(14), 2, QStringLiteral("shot")},
        {1, at(20), at(22), 3, QStringLiteral("clip 1")}};
    QCOMPARE(entries.size(), expected.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries.at(i).clipID(), expected.at(i).clip);
        QCOMPARE(entries.at(i).start(), expected.at(i).start);
        QCOMPARE(entries.at(i).end(), expected.at(i).end);
        QCOMPARE(entries.at(i).indexInSequence(), expected.at(i).index);
        QCOMPARE(entries.at(i).name(), expected.at(i).name);
    }
    // The marker at 0 on the first entry; 175 and 200 on the second RED entry, which follows the
    // first (25 units) without the gap between the capture's clips; none in the unlinked part,
    // none at the end.
    const auto clipOfMarker = [this](const QString &path) {
        // The entry's id is the last part of the path. Its stored record tells which clip it
        // shows, so the check needs no ids given out by the service.
        const int entryId = path.section(QLatin1Char('/'), -1).toInt();
        return m_service.record(QStringLiteral("sequence_entries"), entryId).value(QStringLiteral("clip_id")).toInt();
    };
    // Of the five markers, 100 falls at the start of the unlinked part and 300 after the last
    // unit, so three are left.
    QCOMPARE(markers.size(), 3);
    QCOMPARE(markers.at(0).second.comment(), QStringLiteral("0"));
    QCOMPARE(clipOfMarker(markers.at(0).first), 1);
    QCOMPARE(markers.at(0).second.timeInSequenceEntry(), at(0));
    QCOMPARE(markers.at(1).second.comment(), QStringLiteral("175"));
    QCOMPARE(clipOfMarker(markers.at(1).first), 22);
    // 175 is 25 units into the RED part. The first entry there is exactly 25 units long, so the
    // marker is at the start of the second, which begins at second 12.
    QCOMPARE(markers.at(1).second.timeInSequenceEntry(), at(12));
    QCOMPARE(markers.at(2).second.comment(), QStringLiteral("200"));
    QCOMPARE(clipOfMarker(markers.at(2).first), 22);
    // 200 is 50 units into the RED part, so 25 units or one second into the second entry: second
    // 13.
    QCOMPARE(markers.at(2).second.timeInSequenceEntry(), at(13));
}

QTEST_MAIN(TestAafImportDialog)
#include "tst_aafimportdialog.moc"
