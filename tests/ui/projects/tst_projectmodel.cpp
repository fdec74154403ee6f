// The project model and its tree items over an in-memory project tree on the metadata stand-in:
// lazy loading under the model tester, row placement, the capture-chunk rule, removals the
// service refuses, flags and data per class and column, renames seen on the bus, lock toggles
// and the browser's filter. Owners' ids come from the users of the MariaDB fixture.
#include "DatabaseTestSupport.h"
#include "FakeBroker.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "RequestTargets.h"
#include "TestFilesService.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/sequences/Sequence.h"
#include "model/users/User.h"
#include "records/assets/ClipData.h"
#include "records/logentries/LogEntryData.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectModelItemDelegate.h"
#include "ui/projects/ProjectSortModel.h"
#include "ui/projects/ProjectView.h"
#include "ui/resources/KitResources.h"
#include "util/settings/Settings.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString busHost = QStringLiteral("10.9.0.24");
const int ProjectId = 5;

FakeBroker &broker()
{
    static FakeBroker *instance = new FakeBroker;
    return *instance;
}

// The keys and values of "project:entry:renamed" messages published so far.
QList<QVariantMap> renameMessages()
{
    QList<QVariantMap> found;
    for (const FakeBroker::Published &published : broker().published) {
        const SystemMessage message = SystemMessageHandler::messageFromJSON(published.message.payload());
        if (message.key() == QLatin1String("project:entry:renamed"))
            found.append(message.value().toMap());
    }
    return found;
}

// A picture as the files service keeps it: PNG bytes of one colour.
QByteArray pngOf(const QColor &colour)
{
    QImage image(16, 9, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The row's first cell as the view's delegate paints it, on white.
QImage painted(const QModelIndex &index)
{
    QImage image(200, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled;
    option.decorationSize = QSize(33, 21);
    option.font = QApplication::font();
    // Text in a colour the pictures do not have.
    option.palette.setColor(QPalette::Text, Qt::blue);
    option.palette.setColor(QPalette::WindowText, Qt::blue);
    ProjectModelItemDelegate delegate;
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
}

Media::Timecode tc(const QString &text)
{
    return Media::Timecode::fromString(text, Media::FrameRate(25, 1, false));
}

} // namespace

class TestProjectModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void emptyModel();
    void projectsByName();
    void lazyLoading();
    void loadingLeavesTheGuiThreadFree();
    void replyForARowSinceGoneIsDropped_data();
    void replyForARowSinceGoneIsDropped();
    void contentsNotReadSaySo_data();
    void contentsNotReadSaySo();
    void contentsAnsweredOtherwiseSaySo();
    void contentsNotReadTipAsWritten_data();
    void contentsNotReadTipAsWritten();
    void rowPlacement();
    void unsupportedEntryTypes_data();
    void unsupportedEntryTypes();
    void sequenceEntryReplacesItsRecord();
    void captureChunks();
    void logEntryWithoutACaptureAsksForNoChunks_data();
    void logEntryWithoutACaptureAsksForNoChunks();
    void thumbnailsFetchedOffTheGuiThread_data();
    void thumbnailsFetchedOffTheGuiThread();
    void clipEntryPictureHoldsNoListing_data();
    void clipEntryPictureHoldsNoListing();
    void newSequenceHolderReadOffTheGuiThread();
    void newSequenceWrittenBeforeItsHolderIsKnown_data();
    void newSequenceWrittenBeforeItsHolderIsKnown();
    void sequenceRemovalLeavesTheGuiThreadFree();
    void removals_data();
    void removals();
    void removalCountsAndRowsOutsideTheList_data();
    void removalCountsAndRowsOutsideTheList();
    void flags_data();
    void flags();
    void padlocks_data();
    void padlocks();
    void lockToggles_data();
    void lockToggles();
    void renames_data();
    void renames();
    void writesLeaveTheGuiThreadFree_data();
    void writesLeaveTheGuiThreadFree();
    void deletionsOneAfterAnother();
    void remoteAdditionsLeaveTheGuiThreadFree_data();
    void remoteAdditionsLeaveTheGuiThreadFree();
    void clearedRowsWriteNothing();
    void filter_data();
    void filter();
    void projectForIndex();
    void createFolder_data();
    void createFolder();
    void createSequence();
    void addSharedResource();
    void viewSortsFoldersFirst();
    void viewFilters();
    void viewActivationAndHighlight();
    void viewTarget();
    void viewShowsOnlyTheProjectChosenLast();
    void messages_data();
    void messages();
    void messageThroughTheBroker();

private:
    // The shown tree of messages(): folders Rushes (10, holding Inner 12 and the log entry
    // Deep 21) and Cuts (11), the log entry Sunrise (20) and sequence 72 (entry 22, locked by
    // bob), all fetched.
    void showMessageTree();
    // One line per row, indented per level; sequences as "sequence <padlock colour>".
    QStringList treeText(const QModelIndex &parent = QModelIndex(), int depth = 0) const;
    QVariantMap project(int id, const QString &name) const;
    void putFolder(int id, const QString &name, int parent = -1);
    // A project entry of the kind (its item key), under the folder.
    void putEntry(int id, const QString &itemKey, int itemId, int parent = -1, const QVariantMap &extra = {});
    void putLogEntry(int id, const QString &name, int captureId = -1);
    void putSequenceEntry(int id, int sequenceId, const QString &owner = QString(), int parent = -1);
    // A model over project 5 ("Features"), its top level fetched, under the tester.
    void show();
    QModelIndex rowNamed(const QString &name, const QModelIndex &parent = QModelIndex()) const;
    int contentRequests() const;
    // The files service's requests for the picture of that name.
    int fileRequests(const QString &name)
    {
        int count = 0;
        for (const TestHttp::Request &request : m_files.server().requests())
            count += request.path.endsWith(QLatin1Char('/') + name) ? 1 : 0;
        return count;
    }
    // The next contents read of project 5 waits in the stand-in until release().
    void holdNextContentsRead()
    {
        m_service.holdNext("GET", QStringLiteral("/projects/5"), QStringLiteral("contents"));
    }
    void release() { m_service.releaseHeld(); }
    // Waits for the contents reads under way to answer.
    bool settled() const
    {
        return QTest::qWaitFor([this] { return !m_model->loadsUnderWay(); }, 30000);
    }
    // Waits for the changes and deletions sent to answer.
    bool written() const
    {
        return QTest::qWaitFor([this] { return !m_model->writesUnderWay(); }, 30000);
    }
    SystemMessageHandlerInterface *receiver() const
    {
        for (QObject *child : m_model->children()) {
            if (auto *found = qobject_cast<SystemMessageHandlerInterface *>(child))
                return found;
        }
        return nullptr;
    }
    void fetch(const QModelIndex &index)
    {
        m_model->fetchMore(index);
        QVERIFY(settled());
    }

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    mutable TestMetadataService m_service;
    TestFilesService m_files;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    int m_ada = -1;
    int m_bob = -1;
};

void TestProjectModel::initTestCase()
{
    // Before anything makes the process-wide handler, so that it runs over the in-memory bus.
    SystemMessageHandlerEnvironment bus;
    bus.transportFactory = broker().factory();
    SystemMessageHandler::setInstanceEnvironment(bus);
    SystemMessageHandler::instance()->setProvider(busHost);
    KitResources::install();
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestProjectModel::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DatabaseTest::DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("admin.users")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES( 'ada' ), ( 'bob' )")));
    m_ada = direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username='ada'")).toInt();
    m_bob = direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username='bob'")).toInt();
    User::current().setUserName(QStringLiteral("ada"));
    m_service.reset();
    m_service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    m_service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    m_service.setIdKey(QStringLiteral("shared_resources"), QStringLiteral("shared_resource_id"));
    m_service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    m_service.put(QStringLiteral("projects"), ProjectId, project(ProjectId, QStringLiteral("Features")));
    broker().published.clear();
}

void TestProjectModel::cleanup()
{
    // A read still under way would reach the stand-in in the next test.
    if (m_model)
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->loadsUnderWay(), 30000);
    m_tester.reset();
    m_model.reset();
}

void TestProjectModel::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

QVariantMap TestProjectModel::project(int id, const QString &name) const
{
    Qorm::ProjectData data(name, id);
    data.setUuid(QUuid::createUuid());
    data.setOwner(QStringLiteral("ada"));
    return data.toJSON(0).toMap();
}

void TestProjectModel::putFolder(int id, const QString &name, int parent)
{
    QVariantMap folder {{QStringLiteral("project_folder_id"), id}, {QStringLiteral("project_id"), ProjectId},
        {QStringLiteral("name"), name}, {QStringLiteral("parent_folder_id"), parent == -1 ? QVariant() : parent}};
    m_service.put(QStringLiteral("project_folders"), id, folder);
}

void TestProjectModel::putEntry(int id, const QString &itemKey, int itemId, int parent, const QVariantMap &extra)
{
    QVariantMap entry = extra;
    entry.insert(QStringLiteral("project_entry_id"), id);
    entry.insert(QStringLiteral("project_entry_uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    entry.insert(QStringLiteral("project_id"), ProjectId);
    entry.insert(QStringLiteral("parent_folder_id"), parent == -1 ? QVariant() : parent);
    entry.insert(itemKey, itemId);
    m_service.put(QStringLiteral("project_entries"), id, entry);
}

void TestProjectModel::putLogEntry(int id, const QString &name, int captureId)
{
    QVariantMap record {{QStringLiteral("log_entry_id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("rating"), 3}, {QStringLiteral("capture_id"), captureId == -1 ? QVariant() : captureId}};
    m_service.put(QStringLiteral("log_entries"), id, record);
}

void TestProjectModel::putSequenceEntry(int id, int sequenceId, const QString &owner, int parent)
{
    QVariantMap extra;
    if (!owner.isEmpty()) {
        extra.insert(QStringLiteral("owner_name"), owner);
        extra.insert(QStringLiteral("owner_id"), owner == QLatin1String("ada") ? m_ada : m_bob);
    }
    putEntry(id, QStringLiteral("sequence_id"), sequenceId, parent, extra);
    m_service.put(QStringLiteral("sequences"), sequenceId, {{QStringLiteral("sequence_id"), sequenceId}});
}

void TestProjectModel::show()
{
    Qorm::ProjectData features(QStringLiteral("Features"), ProjectId);
    m_model = std::make_unique<ProjectModel>(QList<Qorm::ProjectData> {features});
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester expands what it finds; those reads answer later.
    QVERIFY(settled());
    m_model->forceFetchMore(m_model->index(0, 0));
}

QModelIndex TestProjectModel::rowNamed(const QString &name, const QModelIndex &parent) const
{
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
    }
    return QModelIndex();
}

int TestProjectModel::contentRequests() const
{
    int count = 0;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.path.startsWith(QLatin1String("/projects/"))
            && request.queryItems().hasQueryItem(QStringLiteral("contents")))
            ++count;
    }
    return count;
}

void TestProjectModel::emptyModel()
{
    ProjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.hasChildren());
    QVERIFY(!model.canFetchMore(QModelIndex()));
    QVERIFY(model.projects().isEmpty());
    QCOMPARE(model.itemType(QModelIndex()), 1);
    QCOMPARE(model.columnCount(), 5);
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.insertRows(0, 1));
}

void TestProjectModel::projectsByName()
{
    const Qorm::ProjectData a(QStringLiteral("Same"), 1);
    const Qorm::ProjectData b(QStringLiteral("Same"), 2);
    ProjectModel both({a, b});
    QCOMPARE(both.rowCount(), 2);
    ProjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.addProject(a);
    model.addProject(b);
    // The tester expands the new row; its read answers later.
    QTRY_VERIFY_WITH_TIMEOUT(!model.loadsUnderWay(), 30000);
    QCOMPARE(model.rowCount(), 1);
    // With an id the project is found by it: "Same" of id 2 is not the one shown.
    QCOMPARE(model.projectIndex(a), model.index(0, 0));
    QVERIFY(!model.projectIndex(b).isValid());
    QCOMPARE(model.projectIndex(Qorm::ProjectData(QStringLiteral("Same"))), model.index(0, 0));
    Qorm::ProjectData renamed(QStringLiteral("Renamed"), 1);
    model.updateProject(renamed);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Renamed"));
    m_service.server().clearRequests();
    model.removeProject(renamed);
    QCOMPARE(model.rowCount(), 0);
    // Projects ask nothing of the service when they leave.
    QCOMPARE(m_service.server().requestCount(), 0);
}

void TestProjectModel::lazyLoading()
{
    putFolder(10, QStringLiteral("Rushes"));
    putFolder(11, QStringLiteral("Cuts"));
    putFolder(12, QStringLiteral("Inner"), 10);
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    putLogEntry(31, QStringLiteral("Deep"));
    putEntry(21, QStringLiteral("log_entry_id"), 31, 10);

    Qorm::ProjectData features(QStringLiteral("Features"), ProjectId);
    m_model = std::make_unique<ProjectModel>(QList<Qorm::ProjectData> {features});
    const QModelIndex projectRow = m_model->index(0, 0);
    QVERIFY(m_model->hasChildren(projectRow));
    QCOMPARE(m_model->rowCount(projectRow), 0);
    QVERIFY(m_model->canFetchMore(projectRow));
    QCOMPARE(contentRequests(), 0);

    fetch(projectRow);
    QCOMPARE(contentRequests(), 1);
    // The tester walks every row and expands every folder as it starts.
    m_service.server().clearRequests();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester expands what it finds; those reads answer later.
    QVERIFY(settled());
    QVERIFY(!m_model->canFetchMore(projectRow));
    // Folders ahead of entries; folders come unfetched, with an expander.
    QCOMPARE(m_model->rowCount(projectRow), 3);
    QCOMPARE(m_model->index(0, 0, projectRow).data().toString(), QStringLiteral("Rushes"));
    QCOMPARE(m_model->index(1, 0, projectRow).data().toString(), QStringLiteral("Cuts"));
    QCOMPARE(m_model->index(2, 0, projectRow).data().toString(), QStringLiteral("Sunrise"));
    QCOMPARE(m_model->index(2, 1, projectRow).data().toInt(), 3);
    QVERIFY(m_model->index(0, 0, projectRow).data(ProjectModel::IsFolderRole).toBool());
    QVERIFY(!m_model->index(2, 0, projectRow).data(ProjectModel::IsFolderRole).toBool());
    QCOMPARE(m_model->itemType(m_model->index(0, 0, projectRow)), 4);
    QCOMPARE(m_model->itemType(m_model->index(2, 0, projectRow)), 3);

    // The tester expanded the three folders, the one inside included: one request each.
    QCOMPARE(contentRequests(), 3);
    const QModelIndex rushes = rowNamed(QStringLiteral("Rushes"), projectRow);
    QVERIFY(m_model->hasChildren(rushes));
    QCOMPARE(m_model->rowCount(rushes), 2);
    QCOMPARE(m_model->index(0, 0, rushes).data().toString(), QStringLiteral("Inner"));
    QCOMPARE(m_model->index(1, 0, rushes).data().toString(), QStringLiteral("Deep"));
    QStringList levels = TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("contents"));
    levels.sort();
    QCOMPARE(levels,
        QStringList({"GET /projects/5?contents=true&folder_id=10", "GET /projects/5?contents=true&folder_id=11",
            "GET /projects/5?contents=true&folder_id=12"}));
    // A fetched level is not asked again.
    m_model->forceFetchMore(rushes);
    QCOMPARE(contentRequests(), 3);

    // An empty folder is fetched and empty.
    const QModelIndex cuts = rowNamed(QStringLiteral("Cuts"), projectRow);
    fetch(cuts);
    QVERIFY(!m_model->hasChildren(cuts));
    // Cells past the columns and under a parent of another column.
    QVERIFY(!m_model->index(0, 0, m_model->index(0, 1, projectRow)).isValid());
    QCOMPARE(m_model->rowCount(m_model->index(0, 1)), 0);
}

void TestProjectModel::loadingLeavesTheGuiThreadFree()
{
    putFolder(10, QStringLiteral("Rushes"));
    putFolder(11, QStringLiteral("Cuts"));
    for (int i = 0; i < 4; ++i) {
        putLogEntry(30 + i, QStringLiteral("Log %1").arg(i));
        putEntry(20 + i, QStringLiteral("log_entry_id"), 30 + i);
    }
    m_model = std::make_unique<ProjectModel>(
        QList<Qorm::ProjectData> {Qorm::ProjectData(QStringLiteral("Features"), ProjectId)});
    holdNextContentsRead();
    const QModelIndex projectRow = m_model->index(0, 0);
    QSignalSpy loading(m_model.get(), &ProjectModel::loadingChanged);
    GuiGapProbe probe;
    m_model->fetchMore(projectRow);
    // It finds the project loading, and the rows follow under its eyes.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QVERIFY(m_model->isLoading(projectRow));
    QVERIFY(!m_model->canFetchMore(projectRow));
    QCOMPARE(projectRow.data().toString(), QStringLiteral("Features (loading…)"));
    QCOMPARE(projectRow.data(Qt::EditRole).toString(), QStringLiteral("Features"));
    // The project's own announcements (the tester expands the folders as they come).
    const auto projectLoading = [&loading, &projectRow] {
        QList<bool> states;
        for (const QList<QVariant> &signal : loading) {
            if (signal.at(0).toModelIndex() == projectRow)
                states << signal.at(1).toBool();
        }
        return states;
    };
    QCOMPARE(projectLoading(), QList<bool> {true});
    // The event loop keeps turning while the stand-in holds the reply.
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QCOMPARE(m_model->rowCount(projectRow), 0);
    QVERIFY(m_model->isLoading(projectRow));
    release();
    QVERIFY(settled());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    QCOMPARE(projectLoading(), QList<bool>({true, false}));
    QCOMPARE(projectRow.data().toString(), QStringLiteral("Features"));
    // Folders first, then the entries in the service's order, each with its log entry's name.
    QStringList names;
    for (int row = 0; row < m_model->rowCount(projectRow); ++row)
        names << m_model->index(row, 0, projectRow).data().toString();
    QCOMPARE(names, QStringList({"Rushes", "Cuts", "Log 0", "Log 1", "Log 2", "Log 3"}));
    QCOMPARE(m_model->index(2, 1, projectRow).data().toInt(), 3);
}

void TestProjectModel::replyForARowSinceGoneIsDropped_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("folder removed by another client") << "folder";
    QTest::newRow("project taken out") << "project";
    QTest::newRow("read again at once") << "again";
}

void TestProjectModel::replyForARowSinceGoneIsDropped()
{
    QFETCH(QString, change);
    putFolder(10, QStringLiteral("Rushes"));
    putFolder(12, QStringLiteral("Inner"), 10);
    putLogEntry(31, QStringLiteral("Deep"));
    putEntry(21, QStringLiteral("log_entry_id"), 31, 10);
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    const QModelIndex rushes = rowNamed(QStringLiteral("Rushes"), projectRow);
    QVERIFY(rushes.isValid());
    holdNextContentsRead();
    m_model->fetchMore(rushes);
    QVERIFY(m_model->isLoading(rushes));
    QTRY_VERIFY(m_service.heldWaiting());
    if (change == QLatin1String("folder"))
        m_model->updateRemoveFolder(10);
    else if (change == QLatin1String("project"))
        m_model->removeProject(Qorm::ProjectData(QStringLiteral("Features"), ProjectId));
    release();
    // A read that waits for its answer, while the held one is still to be delivered.
    if (change == QLatin1String("again"))
        m_model->forceFetchMore(rushes);
    QVERIFY(settled());
    if (change == QLatin1String("again")) {
        // The rows of the read that answered at once, not a second copy.
        QCOMPARE(m_model->rowCount(rushes), 2);
        QCOMPARE(m_model->index(0, 0, rushes).data().toString(), QStringLiteral("Inner"));
        QCOMPARE(m_model->index(1, 0, rushes).data().toString(), QStringLiteral("Deep"));
    } else if (change == QLatin1String("folder")) {
        QCOMPARE(m_model->rowCount(projectRow), 0);
    } else {
        QCOMPARE(m_model->rowCount(), 0);
    }
}

void TestProjectModel::contentsNotReadTipAsWritten_data()
{
    MarkupNames::addRows();
}

// The row's tip names the project, whose name other users give it: shown as written.
void TestProjectModel::contentsNotReadTipAsWritten()
{
    QFETCH(QString, name);
    ProjectModel::setRereadPauses(60000, 60000);
    const auto restore = qScopeGuard([this] {
        ProjectModel::setRereadPauses(2000, 60000);
        m_service.server().setRefusing(false);
    });
    m_model = std::make_unique<ProjectModel>(QList<Qorm::ProjectData> {Qorm::ProjectData(name, ProjectId)});
    const QModelIndex projectRow = m_model->index(0, 0);
    QVERIFY(m_service.server().setRefusing(true));
    m_model->fetchMore(projectRow);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->readFailures().isEmpty(), 20000);
    QVERIFY(
        m_model->readFailures().first().startsWith(QStringLiteral("The contents of %1 could not be read").arg(name)));
    VERIFY_SHOWN_AS_WRITTEN(projectRow.data(Qt::ToolTipRole).toString(), m_model->readFailures().first());
}

void TestProjectModel::contentsNotReadSaySo_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("refused") << false;
    QTest::newRow("silent") << true;
}

// Contents the service would not give leave the row saying so, never a project that holds
// nothing: the rows shown stay, nothing but reads is sent, and the contents are read again
// until the service answers.
void TestProjectModel::contentsNotReadSaySo()
{
    QFETCH(bool, silent);
    ProjectModel::setRereadPauses(50, 50);
    const auto restore = qScopeGuard([this] {
        ProjectModel::setRereadPauses(2000, 60000);
        m_client->setTimeout(60);
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
    });
    m_client->setTimeout(1);
    putFolder(10, QStringLiteral("Rushes"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    const auto fault = [&](bool on) {
        if (silent)
            m_service.setSilent(on);
        else
            QVERIFY(m_service.server().setRefusing(on));
    };

    Qorm::ProjectData features(QStringLiteral("Features"), ProjectId);
    m_model = std::make_unique<ProjectModel>(QList<Qorm::ProjectData> {features});
    QSignalSpy failures(m_model.get(), &ProjectModel::readFailuresChanged);
    const QModelIndex projectRow = m_model->index(0, 0);
    fault(true);
    m_model->fetchMore(projectRow);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->readFailures().isEmpty(), 20000);
    QCOMPARE(m_model->readFailures().size(), 1);
    QVERIFY2(m_model->readFailures().first().startsWith(QStringLiteral(
                 "The contents of Features could not be read: the metadata service cannot be reached (")),
        qPrintable(m_model->readFailures().first()));
    QVERIFY(m_model->readFailures().first().endsWith(QStringLiteral("They are read again once it answers.")));
    QCOMPARE(projectRow.data().toString(), QStringLiteral("Features (could not be read)"));
    VERIFY_SHOWN_AS_WRITTEN(projectRow.data(Qt::ToolTipRole).toString(), m_model->readFailures().first());
    QVERIFY(m_model->isUnread(projectRow));
    // Not read is not empty: the expander stays.
    QVERIFY(m_model->hasChildren(projectRow));
    QCOMPARE(m_model->rowCount(projectRow), 0);
    QVERIFY(failures.count() >= 1);

    // The service answers: the contents come, the word goes.
    fault(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(projectRow), 2, 20000);
    QTRY_VERIFY(m_model->readFailures().isEmpty());
    QVERIFY(!m_model->isUnread(projectRow));
    QCOMPARE(projectRow.data().toString(), QStringLiteral("Features"));

    // A read again that fails keeps the rows shown, and then adds what came meanwhile.
    putLogEntry(31, QStringLiteral("Sunset"));
    putEntry(21, QStringLiteral("log_entry_id"), 31);
    m_service.server().clearRequests();
    fault(true);
    m_model->fetchMore(projectRow);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->readFailures().isEmpty(), 20000);
    QCOMPARE(m_model->rowCount(projectRow), 2);
    QCOMPARE(m_model->index(1, 0, projectRow).data().toString(), QStringLiteral("Sunrise"));
    fault(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(projectRow), 3, 20000);
    QVERIFY(settled());
    QTRY_VERIFY(m_model->readFailures().isEmpty());
    // Nothing but reads because of the failed ones.
    for (const TestHttp::Request &request : m_service.server().requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

// Contents answered with something else (a proxy's sign-in page) are told as that answer, not as
// a service out of reach, and read again.
void TestProjectModel::contentsAnsweredOtherwiseSaySo()
{
    ProjectModel::setRereadPauses(50, 50);
    const auto restore = qScopeGuard([] { ProjectModel::setRereadPauses(2000, 60000); });
    putFolder(10, QStringLiteral("Rushes"));
    m_service.answerNext("GET", QStringLiteral("/projects/%1").arg(ProjectId),
        TestHttp::Reply::text(200, "<html><head><title>Sign in</title></head></html>", "text/html"));
    m_model = std::make_unique<ProjectModel>(
        QList<Qorm::ProjectData> {Qorm::ProjectData(QStringLiteral("Features"), ProjectId)});
    const QModelIndex projectRow = m_model->index(0, 0);
    m_model->fetchMore(projectRow);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->readFailures().isEmpty(), 20000);
    QCOMPARE(m_model->readFailures().first(),
        QStringLiteral("The contents of Features could not be read: the metadata service answered with a web page "
                       "titled \"Sign in\", not a list of project entries. They are read again once the service "
                       "gives them."));
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(projectRow), 1, 20000);
    QTRY_VERIFY(m_model->readFailures().isEmpty());
}

void TestProjectModel::rowPlacement()
{
    putFolder(10, QStringLiteral("A"));
    putFolder(11, QStringLiteral("B"));
    for (int i = 0; i < 3; ++i) {
        putLogEntry(30 + i, QStringLiteral("Log %1").arg(i));
        putEntry(20 + i, QStringLiteral("log_entry_id"), 30 + i);
    }
    putFolder(12, QStringLiteral("Child of A"), 10);
    // No tester until the end: it would expand folder A.
    m_model = std::make_unique<ProjectModel>(
        QList<Qorm::ProjectData> {Qorm::ProjectData(QStringLiteral("Features"), ProjectId)});
    const QModelIndex projectRow = m_model->index(0, 0);
    fetch(projectRow);
    QCOMPARE(m_model->rowCount(projectRow), 5);

    Qorm::FolderData folder;
    folder.setDatabaseFolderID(13);
    folder.setProjectID(ProjectId);
    folder.setName(QStringLiteral("New"));
    m_model->addFolder(folder, true, true);
    QCOMPARE(m_model->index(2, 0, projectRow).data().toString(), QStringLiteral("New"));
    m_model->addFolder(folder, true, true);
    QCOMPARE(m_model->rowCount(projectRow), 6);

    // A folder under a parent that was never fetched waits for that fetch.
    Qorm::FolderData nested;
    nested.setDatabaseFolderID(14);
    nested.setProjectID(ProjectId);
    nested.setParentFolderID(10);
    nested.setName(QStringLiteral("Later"));
    m_model->addFolder(nested, true, false);
    const QModelIndex a = rowNamed(QStringLiteral("A"), projectRow);
    QCOMPARE(m_model->rowCount(a), 0);
    fetch(a);
    QCOMPARE(m_model->rowCount(a), 1);
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester expands what it finds; those reads answer later.
    QVERIFY(settled());

    putLogEntry(40, QStringLiteral("Appended"));
    Qorm::ProjectEntryData entry;
    entry.setDatabaseEntryID(25);
    entry.setProjectID(ProjectId);
    entry.setLogEntryID(40);
    {
        // The entry's records are read on a background thread, the row announced when they come;
        // added twice before that, it comes once.
        GuiGapProbe probe;
        m_model->addEntry(entry, false, true);
        m_model->addEntry(entry, false, true);
        QVERIFY(m_model->loadsUnderWay());
        QCOMPARE(m_model->rowCount(projectRow), 6);
        QVERIFY(settled());
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    }
    QCOMPARE(m_model->rowCount(projectRow), 7);
    QCOMPARE(m_model->index(6, 0, projectRow).data().toString(), QStringLiteral("Appended"));
    // Again: already there.
    m_model->addEntry(entry, false, true);
    QVERIFY(settled());
    QCOMPARE(m_model->rowCount(projectRow), 7);
    // A project not in the tree adds nothing.
    entry.setProjectID(99);
    entry.setDatabaseEntryID(26);
    m_model->addEntry(entry, false, true);
    QCOMPARE(m_model->rowCount(projectRow), 7);
}

void TestProjectModel::unsupportedEntryTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("capture") << int(Qorm::EntryTypeCapture);
    QTest::newRow("folder record") << int(Qorm::EntryTypeFolder);
    QTest::newRow("unknown") << int(Qorm::EntryTypeUnknown);
}

void TestProjectModel::unsupportedEntryTypes()
{
    QFETCH(int, type);
    show();
    Qorm::ProjectEntryData entry;
    entry.setDatabaseEntryID(40);
    entry.setProjectID(ProjectId);
    if (type == Qorm::EntryTypeCapture)
        entry.setCaptureID(3);
    else if (type == Qorm::EntryTypeFolder)
        entry.setFolder(Qorm::FolderData());
    else
        QVERIFY(entry.fromJSON(QVariantMap {{QStringLiteral("project_entry_id"), 40},
            {QStringLiteral("project_id"), ProjectId}, {QStringLiteral("mystery_id"), 1}}));
    QCOMPARE(int(entry.entryType()), type);
    MessageCapture capture;
    m_model->addEntry(entry, false, true);
    QVERIFY2(capture.warnings().contains(QStringLiteral("project entry type not supported")),
        qPrintable(capture.warnings().join(QLatin1Char('\n'))));
    QCOMPARE(m_model->rowCount(m_model->index(0, 0)), 0);
}

void TestProjectModel::sequenceEntryReplacesItsRecord()
{
    putSequenceEntry(20, 70);
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    QCOMPARE(m_model->rowCount(projectRow), 1);
    Qorm::ProjectEntryData again;
    again.setDatabaseEntryID(21);
    again.setProjectID(ProjectId);
    again.setSequenceID(70);
    again.setOwner(Qorm::OwnerData(QStringLiteral("ada"), m_ada));
    m_model->addEntry(again, false, true);
    QVERIFY(settled());
    QCOMPARE(m_model->rowCount(projectRow), 1);
    // The replaced record holds the lock now.
    QCOMPARE(m_model->index(0, 3, projectRow).data(Qt::DecorationRole).value<QPixmap>().toImage(),
        QPixmap(QStringLiteral(":/padlock/green")).toImage());
    AssetEntry sequence;
    sequence.sequence = m_model->entry(m_model->index(0, 0, projectRow)).sequence;
    sequence.projectID = ProjectId;
    QCOMPARE(m_model->findEntry(sequence), m_model->index(0, 0, projectRow));
    sequence.projectID = 99;
    QVERIFY(!m_model->findEntry(sequence).isValid());
}

void TestProjectModel::captureChunks()
{
    // Two chunks of capture 7: the first 00:00:00:00-00:01:00:00, the second 30 seconds long.
    const auto clip = [](int id, int chunk, const QString &start, const QString &end) {
        Qorm::ClipData data;
        data.setClipID(id);
        data.metaData().setTimecodeIn(tc(start));
        data.metaData().setTimecodeOut(tc(end));
        data.capture().setChunkGroupIndex(chunk);
        return data.toJSON(0).toMap();
    };
    m_service.put(QStringLiteral("clips"), 1, clip(1, 0, QStringLiteral("00:00:00:00"), QStringLiteral("00:01:00:00")));
    m_service.put(QStringLiteral("clips"), 2, clip(2, 1, QStringLiteral("10:00:00:00"), QStringLiteral("10:00:30:00")));
    m_service.server().route("GET", QStringLiteral("/captures/7/clips"), TestHttp::Reply::json("[2, 1]"));
    Qorm::LogEntryData log;
    log.setDatabaseEntryID(30);
    log.setName(QStringLiteral("Across"), false);
    log.setCaptureID(7);
    log.setInTime(tc(QStringLiteral("00:00:50:00")));
    log.setOutTime(tc(QStringLiteral("00:01:10:00")));
    m_service.put(QStringLiteral("log_entries"), 30, log.toJSON(0).toMap());
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    show();

    const QList<AssetEntry> assets = m_model->entries(m_model->index(0, 0, m_model->index(0, 0)));
    QCOMPARE(assets.size(), 2);
    QCOMPARE(assets.at(0).clip->clipID(), 1);
    QCOMPARE(assets.at(0).inTime, tc(QStringLiteral("00:00:50:00")));
    QCOMPARE(assets.at(0).outTime, tc(QStringLiteral("00:01:00:00")));
    QCOMPARE(assets.at(1).clip->clipID(), 2);
    QCOMPARE(assets.at(1).inTime, tc(QStringLiteral("00:01:00:00")) + 1);
    QCOMPARE(assets.at(1).outTime, tc(QStringLiteral("00:01:10:00")));
    QCOMPARE(assets.at(0).logEntryID, 30);
}

void TestProjectModel::logEntryWithoutACaptureAsksForNoChunks_data()
{
    QTest::addColumn<QVariant>("captureId");
    QTest::newRow("none stored") << QVariant();
    QTest::newRow("0") << QVariant(0);
    QTest::newRow("-1") << QVariant(-1);
}

// A log entry with no capture has no chunks: nothing is asked of "/captures", and its row is
// shown as any other.
void TestProjectModel::logEntryWithoutACaptureAsksForNoChunks()
{
    QFETCH(QVariant, captureId);
    m_service.put(QStringLiteral("log_entries"), 30,
        {{QStringLiteral("log_entry_id"), 30}, {QStringLiteral("name"), QStringLiteral("Loose")},
            {QStringLiteral("capture_id"), captureId}});
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    m_service.server().clearRequests();
    show();
    QCOMPARE(m_model->index(0, 0, m_model->index(0, 0)).data().toString(), QStringLiteral("Loose"));
    QCOMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("/captures")), QStringList());
}

void TestProjectModel::thumbnailsFetchedOffTheGuiThread_data()
{
    QTest::addColumn<QString>("kind"); // the row's record: "shared resource" or "log entry"
    QTest::addColumn<QString>("file"); // "stored", "missing" (404) or "cut" (the fetch fails)
    QTest::addColumn<QColor>("shown"); // what the picture shows once settled; invalid: nothing
    QTest::newRow("shared resource") << "shared resource"
                                     << "stored" << QColor(Qt::green);
    QTest::newRow("log entry") << "log entry"
                               << "stored" << QColor(Qt::green);
    // A 404 is an answer: the blank picture stands in, as before.
    QTest::newRow("shared resource, missing") << "shared resource"
                                              << "missing" << QColor(Qt::black);
    QTest::newRow("shared resource, fetch fails") << "shared resource"
                                                  << "cut" << QColor();
}

// Painting a row whose picture is on the files service: the paint never waits for it, the
// empty frame shows meanwhile, a second paint asks nothing more, and the row is announced
// once the picture has come; a failed fetch is not asked again on every paint.
void TestProjectModel::thumbnailsFetchedOffTheGuiThread()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QColor, shown);
    // A name of its own per row: the process keeps the pictures it fetched.
    const QString name = QStringLiteral("row-%1.png").arg(QString::number(qHash(QString(QTest::currentDataTag()))));
    if (file != QLatin1String("missing"))
        m_files.putFile(ResourceLocation::ResourceTypeImages, name, pngOf(Qt::green));
    if (kind == QLatin1String("log entry")) {
        m_service.put(QStringLiteral("log_entries"), 30,
            {{QStringLiteral("log_entry_id"), 30}, {QStringLiteral("name"), QStringLiteral("Sunrise")},
                {QStringLiteral("thumbnail"), name}});
        putEntry(20, QStringLiteral("log_entry_id"), 30);
    }
    m_files.setMode(file == QLatin1String("cut") ? TestFilesService::Mode::Cut : TestFilesService::Mode::Normal);
    m_files.setReplyDelay(400);
    m_files.server().clearRequests();
    const auto requests = [this, &name] { return fileRequests(name); };
    // No model tester here: it would ask for the picture before the first paint.
    m_model = std::make_unique<ProjectModel>(
        QList<Qorm::ProjectData> {Qorm::ProjectData(QStringLiteral("Features"), ProjectId)});
    m_model->forceFetchMore(m_model->index(0, 0));
    if (kind == QLatin1String("shared resource")) {
        // Added as the user adds one: a resource record the service holds is read with the
        // user's own credentials, which no stand-in answers.
        m_service.setPostAnswersRecord(QStringLiteral("project_entries"));
        Qorm::SharedResourceData resource;
        resource.setDatabaseID(44);
        resource.setName(QStringLiteral("Logo"));
        resource.setThumbnailID(name);
        QVERIFY(m_model->addSharedResource(m_model->index(0, 0), resource).isValid());
    }
    const QModelIndex row = m_model->index(0, 0, m_model->index(0, 0));
    QVERIFY(row.isValid());
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy settled(MediaMetaData::ThumbnailFetcher::instance(),
        file == QLatin1String("cut") ? &MediaMetaData::ThumbnailFetcher::failed
                                     : &MediaMetaData::ThumbnailFetcher::arrived);
    QCOMPARE(requests(), 0);

    GuiGapProbe probe(400);
    // Painted twice while the fetch runs: the empty frame, and no second request.
    for (int paint = 0; paint < 2; ++paint) {
        const QImage image = painted(row);
        QCOMPARE(pixelsOf(image, Qt::green), 0);
        QCOMPARE(pixelsOf(image, Qt::black), 0);
    }
    QTRY_COMPARE(requests(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    m_files.setReplyDelay(0);
    m_files.setMode(TestFilesService::Mode::Normal);

    // The row is announced, and the next paint shows what came.
    QTRY_VERIFY(std::any_of(changed.cbegin(), changed.cend(),
        [&row](const QList<QVariant> &arguments) { return arguments.at(0).toModelIndex() == row; }));
    for (int paint = 0; paint < 3; ++paint) {
        const QImage image = painted(row);
        if (shown.isValid())
            QVERIFY(pixelsOf(image, shown) > 0);
        else
            QCOMPARE(pixelsOf(image, Qt::green) + pixelsOf(image, Qt::black), 0);
    }
    QCOMPARE(requests(), 1);
}

void TestProjectModel::clipEntryPictureHoldsNoListing_data()
{
    QTest::addColumn<bool>("stored"); // the entry's own picture is a picture, or bytes that hold none
    QTest::addColumn<QColor>("shown"); // what the row shows once settled: its own, or its clip's
    QTest::newRow("own picture") << true << QColor(Qt::green);
    QTest::newRow("own picture refused: the clip's") << false << QColor(Qt::red);
}

// A clip entry of the project with a picture of its own on a files service that answers late:
// the project's contents are listed without asking that service anything, the row is drawn at
// once with its placeholder, and the picture is fetched off the GUI thread as the row is drawn;
// the row is announced when it has come. One whose bytes hold no picture gives way to the clip's.
void TestProjectModel::clipEntryPictureHoldsNoListing()
{
    QFETCH(bool, stored);
    QFETCH(QColor, shown);
    // Names of their own per row: the process keeps the pictures it fetched.
    const QString tag = QString::number(qHash(QString(QTest::currentDataTag())));
    const QString own = QStringLiteral("entry-%1.png").arg(tag);
    const QString ofClip = QStringLiteral("clip-%1.png").arg(tag);
    m_files.putFile(ResourceLocation::ResourceTypeImages, own, stored ? pngOf(Qt::green) : QByteArray("no picture"));
    m_files.putFile(ResourceLocation::ResourceTypeImages, ofClip, pngOf(Qt::red));
    // The entry's clip as the register holds it, its own picture named.
    Qorm::AssetRegister assets;
    assets.finaliseUpdatesAndShutdown();
    Qorm::ClipData clip;
    clip.setClipID(7);
    clip.assetData().setThumbnailID(ofClip);
    const Qorm::ClipPtr held = Qorm::Clip::getClip(clip);
    // The rows go before the register does.
    const auto dropModel = qScopeGuard([this] {
        if (m_model)
            (void)QTest::qWaitFor([this] { return !m_model->loadsUnderWay(); }, 30000);
        m_model.reset();
    });
    m_service.put(QStringLiteral("project_clips"), 60,
        {{QStringLiteral("project_clip_id"), 60}, {QStringLiteral("clip_id"), 7},
            {QStringLiteral("name"), QStringLiteral("Take")}, {QStringLiteral("thumbnail"), own}});
    putEntry(20, QStringLiteral("project_clip_id"), 60);
    m_files.setReplyDelay(400);
    const auto normal = qScopeGuard([this] { m_files.setReplyDelay(0); });
    m_files.server().clearRequests();
    const auto requests = [this](const QString &name) { return fileRequests(name); };

    // No model tester: it would draw the row as soon as it comes.
    m_model = std::make_unique<ProjectModel>(
        QList<Qorm::ProjectData> {Qorm::ProjectData(QStringLiteral("Features"), ProjectId)});
    const QModelIndex projectRow = m_model->index(0, 0);
    GuiGapProbe probe(400);
    m_model->fetchMore(projectRow);
    QVERIFY(settled());
    QCOMPARE(m_model->rowCount(projectRow), 1);
    const QModelIndex row = m_model->index(0, 0, projectRow);
    QCOMPARE(row.data().toString(), QStringLiteral("Take"));
    // The listing asked the files service nothing.
    QCOMPARE(m_files.server().requestCount(), 0);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    const QImage first = painted(row);
    QCOMPARE(pixelsOf(first, Qt::green) + pixelsOf(first, Qt::red), 0);
    QTRY_COMPARE(requests(own), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(painted(row), shown) > 0, 30000);
    QVERIFY(std::any_of(changed.cbegin(), changed.cend(),
        [&row](const QList<QVariant> &arguments) { return arguments.at(0).toModelIndex() == row; }));
    QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    // Drawn again, nothing more is asked.
    painted(row);
    QCoreApplication::processEvents();
    QCOMPARE(requests(own), 1);
    QCOMPARE(requests(ofClip), stored ? 0 : 1);
}

// A sequence the user has just stored is shown before its entry's id is known: that entry is
// read off the GUI thread once the sequence becomes valid, and its deletion then names it.
void TestProjectModel::newSequenceHolderReadOffTheGuiThread()
{
    putSequenceEntry(22, 71);
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    QCOMPARE(m_model->rowCount(projectRow), 1);
    m_service.put(QStringLiteral("sequences"), 72, {{QStringLiteral("sequence_id"), 72}});
    putEntry(23, QStringLiteral("sequence_id"), 72, 999);
    m_service.server().clearRequests();
    m_service.holdNext("GET", QStringLiteral("/sequences/72/project_entries"));
    GuiGapProbe probe;
    Qorm::SequencePtr sequence(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, 72));
    const QPersistentModelIndex row = m_model->addSequence(projectRow, sequence, {});
    QVERIFY(row.isValid());
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    emit sequence->validChanged(true);
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    // A second change of validity while the read is under way asks nothing more.
    emit sequence->validChanged(true);
    m_service.releaseHeld();
    QTRY_VERIFY(std::any_of(changed.cbegin(), changed.cend(),
        [&row](const QList<QVariant> &arguments) { return arguments.at(0).toModelIndex() == row; }));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    QTRY_COMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("project_entries")).size(), 1);

    // Locked by the user first: only then is it theirs to delete.
    QVERIFY(m_model->setData(QModelIndex(row).siblingAtColumn(3), true));
    QVERIFY(written());
    m_service.server().clearRequests();
    m_model->removeLater(row);
    QVERIFY(written());
    QVERIFY(!row.isValid());
    QCOMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("DELETE /project_entries")),
        QStringList {"DELETE /project_entries/23"});
}

void TestProjectModel::newSequenceWrittenBeforeItsHolderIsKnown_data()
{
    QTest::addColumn<bool>("moved"); // moved into a folder, else deleted
    QTest::addColumn<QString>("request");
    QTest::newRow("deleted") << false << "DELETE /project_entries/23";
    QTest::newRow("moved") << true << "PUT /project_entries/23";
}

// The read of a just stored sequence's entry failed, or has not answered yet, when the user
// deletes or moves the row: the write reads the entry's id itself and names that entry.
void TestProjectModel::newSequenceWrittenBeforeItsHolderIsKnown()
{
    QFETCH(bool, moved);
    QFETCH(QString, request);
    putFolder(10, QStringLiteral("Rushes"));
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    m_service.put(QStringLiteral("sequences"), 72, {{QStringLiteral("sequence_id"), 72}});
    putEntry(23, QStringLiteral("sequence_id"), 72);
    m_service.failNext("GET", QStringLiteral("/sequences/72/project_entries"), 503);
    Qorm::SequencePtr sequence(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, 72));
    const QPersistentModelIndex row = m_model->addSequence(projectRow, sequence, {});
    QVERIFY(row.isValid());
    m_service.server().clearRequests();
    emit sequence->validChanged(true);
    QTRY_COMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("project_entries")).size(), 1);
    QVERIFY(m_model->setData(QModelIndex(row).siblingAtColumn(3), true));
    QVERIFY(written());
    m_service.server().clearRequests();
    if (moved) {
        std::unique_ptr<QMimeData> data(m_model->mimeData({QModelIndex(row)}));
        QVERIFY(
            m_model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, rowNamed(QStringLiteral("Rushes"), projectRow)));
    } else {
        m_model->removeLater(row);
    }
    QVERIFY(written());
    QCOMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral(" /project_entries")),
        QStringList {request});
    if (moved) {
        QCOMPARE(m_model->rowCount(rowNamed(QStringLiteral("Rushes"), projectRow)), 1);
        QCOMPARE(
            m_service.record(QStringLiteral("project_entries"), 23).value(QStringLiteral("parent_folder_id")).toInt(),
            10);
    } else {
        QVERIFY(!row.isValid());
        QCOMPARE(m_service.count(QStringLiteral("project_entries")), 0);
    }
}

// The stored sequence of a deleted entry goes after the entry, off the GUI thread; the sequence
// reports itself invalid once it has gone.
void TestProjectModel::sequenceRemovalLeavesTheGuiThreadFree()
{
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    m_service.put(QStringLiteral("sequences"), 72, {{QStringLiteral("sequence_id"), 72}});
    putEntry(23, QStringLiteral("sequence_id"), 72, 999);
    const Qorm::SequencePtr sequence(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, 72));
    Qorm::ProjectEntryData holder;
    holder.setDatabaseEntryID(23);
    const QPersistentModelIndex created = m_model->addSequence(projectRow, sequence, {holder});
    QVERIFY(created.isValid());
    QVERIFY(sequence->isValid());
    const int sequenceId = 72;
    QSignalSpy valid(sequence.data(), &Qorm::Sequence::validChanged);

    QVERIFY(m_model->setData(QModelIndex(created).siblingAtColumn(3), true));
    QVERIFY(written());
    m_service.server().clearRequests();
    const QString path = QStringLiteral("/sequences/%1").arg(sequenceId);
    m_service.holdNext("DELETE", path);
    GuiGapProbe probe;
    m_model->removeLater(created);
    QVERIFY(written());
    QVERIFY(!created.isValid());
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QVERIFY(sequence->isValid());
    m_service.releaseHeld();
    QTRY_VERIFY(!sequence->isValid());
    QTRY_COMPARE(valid.count(), 1);
    QCOMPARE(valid.first().at(0).toBool(), false);
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    const QStringList deletes = TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("DELETE"));
    QCOMPARE(deletes.size(), 2);
    QVERIFY2(deletes.at(0).startsWith(QStringLiteral("DELETE /project_entries/")), qPrintable(deletes.join(',')));
    QCOMPARE(deletes.at(1), QStringLiteral("DELETE ") + path);
    QVERIFY(m_service.record(QStringLiteral("sequences"), sequenceId).isEmpty());
}

void TestProjectModel::removals_data()
{
    QTest::addColumn<QString>("failure"); // "" none, "status" a refused request, "error" an item error
    QTest::addColumn<bool>("removed");
    QTest::newRow("deleted") << "" << true;
    QTest::newRow("refused request") << "status" << false;
    QTest::newRow("item error") << "error" << false;
}

void TestProjectModel::removals()
{
    QFETCH(QString, failure);
    QFETCH(bool, removed);
    putFolder(10, QStringLiteral("Empty"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    if (failure == QLatin1String("status")) {
        m_service.failNext("DELETE", QStringLiteral("/project_entries/20"), 500);
        m_service.failNext("DELETE", QStringLiteral("/project_folders/10"), 500);
    } else if (failure == QLatin1String("error")) {
        m_service.setDeleteError(QStringLiteral("project_entries"), 20, QStringLiteral("in use"));
        m_service.setDeleteError(QStringLiteral("project_folders"), 10, QStringLiteral("in use"));
    }
    QCOMPARE(m_model->removeRows(1, 1, projectRow), removed);
    QCOMPARE(m_model->removeRows(0, 1, projectRow), removed);
    QCOMPARE(m_model->rowCount(projectRow), removed ? 0 : 2);
    QCOMPARE(m_service.count(QStringLiteral("project_entries")), removed ? 0 : 1);
    QCOMPARE(m_service.count(QStringLiteral("project_folders")), removed ? 0 : 1);
}

void TestProjectModel::removalCountsAndRowsOutsideTheList_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::newRow("two rows") << 0 << 2;
    QTest::newRow("negative row") << -1 << 1;
    QTest::newRow("past the end") << 1 << 1;
    QTest::newRow("folder with children") << 0 << 1;
}

void TestProjectModel::removalCountsAndRowsOutsideTheList()
{
    QFETCH(int, row);
    QFETCH(int, count);
    putFolder(10, QStringLiteral("Full"));
    putLogEntry(30, QStringLiteral("Inside"));
    putEntry(20, QStringLiteral("log_entry_id"), 30, 10);
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    fetch(m_model->index(0, 0, projectRow));
    m_service.server().clearRequests();
    MessageCapture capture;
    QVERIFY(!m_model->removeRows(row, count, projectRow));
    if (count == 2)
        QVERIFY(capture.debugs().contains(
            QStringLiteral("ProjectModel::removeRows: multi row removal not currently supported")));
    QCOMPARE(m_model->rowCount(projectRow), 1);
    QCOMPARE(m_service.server().requestCount(), 0);
}

void TestProjectModel::flags_data()
{
    QTest::addColumn<QString>("row"); // the row's name, or "project"
    QTest::addColumn<bool>("readOnlyProject");
    QTest::addColumn<QList<int>>("flags"); // per column
    const QList<int> editable0 {47, 45, 45, 45, 45};
    const QList<int> lockable {47, 45, 45, 47, 45};
    const QList<int> plain {45, 45, 45, 45, 45};
    QTest::newRow("project") << "project" << false << plain;
    QTest::newRow("folder") << "Rushes" << false << editable0;
    QTest::newRow("folder of a read-only project") << "Rushes" << true << QList<int> {41, 41, 41, 41, 41};
    QTest::newRow("log entry") << "Sunrise" << false << editable0;
    QTest::newRow("log entry of a read-only project") << "Sunrise" << true << plain;
    QTest::newRow("sequence locked by the user") << "mine" << false << lockable;
    QTest::newRow("sequence locked by another") << "theirs" << false << plain;
    QTest::newRow("unlocked sequence") << "free" << false << plain;
}

void TestProjectModel::flags()
{
    QFETCH(QString, row);
    QFETCH(bool, readOnlyProject);
    QFETCH(QList<int>, flags);
    putFolder(10, QStringLiteral("Rushes"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    putSequenceEntry(21, 71, QStringLiteral("ada"));
    putSequenceEntry(22, 72, QStringLiteral("bob"));
    putSequenceEntry(23, 73);
    Qorm::ProjectData features(QStringLiteral("Features"), ProjectId);
    features.setOwner(QStringLiteral("bob"));
    if (readOnlyProject)
        features.setReadOnly(true);
    m_model = std::make_unique<ProjectModel>(QList<Qorm::ProjectData> {features});
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester expands what it finds; those reads answer later.
    QVERIFY(settled());
    const QModelIndex projectRow = m_model->index(0, 0);
    fetch(projectRow);
    QCOMPARE(m_model->isReadOnly(projectRow), readOnlyProject);
    QModelIndex index = projectRow;
    if (row != QLatin1String("project")) {
        const int sequenceRow = row == QLatin1String("mine") ? 2 : row == QLatin1String("theirs") ? 3 : 4;
        index = row == QLatin1String("mine") || row == QLatin1String("theirs") || row == QLatin1String("free")
            ? m_model->index(sequenceRow, 0, projectRow)
            : rowNamed(row, projectRow);
    }
    QVERIFY(index.isValid());
    QList<int> actual;
    for (int column = 0; column < 5; ++column)
        actual << int(m_model->flags(index.siblingAtColumn(column)));
    QCOMPARE(actual, flags);
    QCOMPARE(int(m_model->flags(QModelIndex())), 0);
}

void TestProjectModel::padlocks_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("padlock");
    QTest::addColumn<QString>("lockedBy");
    QTest::newRow("the user") << "ada"
                              << ":/padlock/green"
                              << "";
    QTest::newRow("another user") << "bob"
                                  << ":/padlock/red"
                                  << "bob";
    QTest::newRow("nobody") << ""
                            << ":/padlock/yellow"
                            << "";
}

void TestProjectModel::padlocks()
{
    QFETCH(QString, owner);
    QFETCH(QString, padlock);
    QFETCH(QString, lockedBy);
    putSequenceEntry(21, 71, owner);
    show();
    const QModelIndex row = m_model->index(0, 0, m_model->index(0, 0));
    QVERIFY(!QPixmap(padlock).isNull());
    QCOMPARE(row.siblingAtColumn(3).data(Qt::DecorationRole).value<QPixmap>().toImage(), QPixmap(padlock).toImage());
    QVERIFY(!row.siblingAtColumn(3).data(Qt::DisplayRole).isValid());
    QCOMPARE(row.siblingAtColumn(3).data(Qt::SizeHintRole).toSize(), QSize(20, 20));
    QCOMPARE(row.siblingAtColumn(4).data().toString(), lockedBy);
}

void TestProjectModel::lockToggles_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("serviceAnswers");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("sent"); // what setData answers: the request went out
    QTest::newRow("unlocked: acquired") << "" << true << true << "PUT /sequences/71?acquire=true" << true;
    QTest::newRow("unlocked: refused") << "" << false << false << "PUT /sequences/71?acquire=true" << true;
    QTest::newRow("the user's: released") << "ada" << true << true << "PUT /sequences/71?release=true" << true;
    QTest::newRow("the user's: refused") << "ada" << false << false << "PUT /sequences/71?release=true" << true;
    QTest::newRow("another user's: not asked") << "bob" << true << false << "" << false;
}

void TestProjectModel::lockToggles()
{
    QFETCH(QString, owner);
    QFETCH(bool, serviceAnswers);
    QFETCH(bool, toggled);
    QFETCH(QString, request);
    QFETCH(bool, sent);
    putSequenceEntry(21, 71, owner);
    show();
    if (!serviceAnswers)
        m_service.failNext("PUT", QStringLiteral("/sequences/71"), 409);
    m_service.server().clearRequests();
    const QModelIndex lock = m_model->index(0, 3, m_model->index(0, 0));
    QSignalSpy finished(m_model.get(), &ProjectModel::writeFinished);
    QCOMPARE(m_model->setData(lock, true), sent);
    QVERIFY(written());
    QCOMPARE(finished.count(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(finished.first().at(1).toBool(), toggled);
    const QStringList requests = TestHttp::targets(m_service.server().requests());
    QCOMPARE(requests, request.isEmpty() ? QStringList() : QStringList {request});
    const bool lockedNow = toggled ? owner.isEmpty() : !owner.isEmpty();
    QCOMPARE(lock.data(Qt::DecorationRole).value<QPixmap>().toImage(),
        QPixmap(!lockedNow                      ? QStringLiteral(":/padlock/yellow")
                : owner == QLatin1String("bob") ? QStringLiteral(":/padlock/red")
                                                : QStringLiteral(":/padlock/green"))
            .toImage());
}

void TestProjectModel::renames_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("announced");
    QTest::newRow("folder") << "Rushes"
                            << "Dailies" << true << QStringList {"PUT /project_folders/10"} << false;
    QTest::newRow("log entry") << "Sunrise"
                               << "Sunset" << true << QStringList {"PUT /log_entries/30"} << true;
    QTest::newRow("project") << "project"
                             << "Other" << false << QStringList() << false;
    QTest::newRow("folder: empty name") << "Rushes"
                                        << "" << false << QStringList() << false;
    QTest::newRow("log entry: blank name") << "Sunrise"
                                           << "  " << false << QStringList() << false;
    // Sent, refused: the row keeps its name, nothing is announced.
    QTest::newRow("folder: refused") << "Rushes"
                                     << "Dailies" << false << QStringList {"PUT /project_folders/10"} << false;
    QTest::newRow("log entry: refused") << "Sunrise"
                                        << "Sunset" << false << QStringList {"PUT /log_entries/30"} << false;
}

// What QAbstractItemView writes over the source rows of a drag that ended as a move: every role
// cleared. The model moved the rows itself, so nothing may reach the service.
void TestProjectModel::clearedRowsWriteNothing()
{
    putFolder(10, QStringLiteral("Rushes"));
    putSequenceEntry(21, 71, QString());
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    m_service.server().clearRequests();
    for (int row = 0; row < m_model->rowCount(projectRow); ++row) {
        for (int column = 0; column < m_model->columnCount(projectRow); ++column) {
            const QModelIndex index = m_model->index(row, column, projectRow);
            QMap<int, QVariant> roles = m_model->itemData(index);
            for (auto it = roles.begin(); it != roles.end(); ++it)
                it.value() = QVariant();
            roles.insert(Qt::EditRole, QVariant());
            QVERIFY(!m_model->setItemData(index, roles));
        }
    }
    QCOMPARE(TestHttp::targets(m_service.server().requests()), QStringList());
    QVERIFY(rowNamed(QStringLiteral("Rushes"), projectRow).isValid());
}

void TestProjectModel::renames()
{
    QFETCH(QString, row);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QStringList, requests);
    QFETCH(bool, announced);
    putFolder(10, QStringLiteral("Rushes"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    show();
    QTRY_VERIFY(SystemMessageHandler::instance()->isConnected());
    const QModelIndex projectRow = m_model->index(0, 0);
    const QModelIndex index = row == QLatin1String("project") ? projectRow : rowNamed(row, projectRow);
    m_service.server().clearRequests();
    const bool refused = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("refused"));
    if (refused) {
        m_service.failNext("PUT", QStringLiteral("/project_folders/10"), 500);
        m_service.failNext("PUT", QStringLiteral("/log_entries/30"), 500);
    }
    QSignalSpy finished(m_model.get(), &ProjectModel::writeFinished);
    QCOMPARE(m_model->setData(index, name), !requests.isEmpty());
    QVERIFY(written());
    QCOMPARE(TestHttp::targets(m_service.server().requests()), requests);
    QCOMPARE(finished.count(), requests.size());
    if (!requests.isEmpty())
        QCOMPARE(finished.first().at(1).toBool(), accepted);
    if (accepted)
        QCOMPARE(index.data().toString(), name);
    if (refused)
        QCOMPARE(index.data().toString(), row);
    if (announced) {
        QTRY_COMPARE(renameMessages().size(), 1);
        const QVariantMap message = renameMessages().first();
        QCOMPARE(message.value(QStringLiteral("project_id")).toInt(), ProjectId);
        QCOMPARE(message.value(QStringLiteral("project_entry_id")).toInt(), 20);
        QCOMPARE(message.value(QStringLiteral("name")).toString(), name);
    } else {
        QVERIFY(renameMessages().isEmpty());
    }
}

void TestProjectModel::writesLeaveTheGuiThreadFree_data()
{
    QTest::addColumn<QString>("write"); // "rename folder", "rename log entry", "lock", "delete"
    QTest::addColumn<QString>("held"); // the request held: method and path
    QTest::addColumn<QString>("outcome"); // "taken", "refused" or "row gone"
    QTest::addColumn<QString>("busy"); // the name while under way
    QTest::addColumn<QStringList>("after"); // the project's rows afterwards
    const QStringList before {"Rushes", "Sunrise", "Cut"};
    for (const QString outcome : {"taken", "refused", "row gone"}) {
        const bool taken = outcome == QLatin1String("taken");
        QTest::addRow("rename folder, %s", qPrintable(outcome))
            << "rename folder"
            << "PUT /project_folders/10" << outcome << "Rushes (saving…)"
            << (outcome == QLatin1String("row gone") ? QStringList {"Sunrise", "Cut"}
                       : taken                       ? QStringList {"Dailies", "Sunrise", "Cut"}
                                                     : before);
        QTest::addRow("rename log entry, %s", qPrintable(outcome))
            << "rename log entry"
            << "PUT /log_entries/30" << outcome << "Sunrise (saving…)"
            << (outcome == QLatin1String("row gone") ? QStringList {"Rushes", "Cut"}
                       : taken                       ? QStringList {"Rushes", "Sunset", "Cut"}
                                                     : before);
        QTest::addRow("delete, %s", qPrintable(outcome))
            << "delete"
            << "DELETE /project_entries/20" << outcome << "Sunrise (deleting…)"
            << (taken || outcome == QLatin1String("row gone") ? QStringList {"Rushes", "Cut"} : before);
    }
    QTest::newRow("lock, taken") << "lock"
                                 << "PUT /sequences/71"
                                 << "taken"
                                 << "Cut (saving…)" << before;
    QTest::newRow("lock, refused") << "lock"
                                   << "PUT /sequences/71"
                                   << "refused"
                                   << "Cut (saving…)" << before;
}

// The service holds the answer of a change: the event loop turns, the row says so, a second
// change of the row is refused, and the answer decides the row, or is dropped when the row has
// gone meanwhile.
void TestProjectModel::writesLeaveTheGuiThreadFree()
{
    QFETCH(QString, write);
    QFETCH(QString, held);
    QFETCH(QString, outcome);
    QFETCH(QString, busy);
    QFETCH(QStringList, after);
    putFolder(10, QStringLiteral("Rushes"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    putSequenceEntry(22, 71, QString());
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    const QPersistentModelIndex sequenceRow(m_model->index(2, 0, projectRow));
    // The sequence row's name comes from its sequence, which these tests do not load.
    const auto rows = [this, &projectRow, &sequenceRow] {
        QStringList names;
        for (int row = 0; row < m_model->rowCount(projectRow); ++row) {
            const QModelIndex index = m_model->index(row, 0, projectRow);
            QString name = index.data().toString();
            if (sequenceRow == index) {
                const int suffix = name.indexOf(QLatin1String(" ("));
                name.replace(0, suffix < 0 ? name.size() : suffix, QStringLiteral("Cut"));
            }
            names << name;
        }
        return names;
    };
    const int space = held.indexOf(QLatin1Char(' '));
    const QByteArray method = held.left(space).toLatin1();
    const QString path = held.mid(space + 1);
    if (outcome == QLatin1String("refused"))
        m_service.failNext(method, path, 500);
    m_service.server().clearRequests();
    m_service.holdNext(method, path);
    QSignalSpy finished(m_model.get(), &ProjectModel::writeFinished);
    GuiGapProbe probe;
    QModelIndex row;
    if (write == QLatin1String("rename folder")) {
        row = rowNamed(QStringLiteral("Rushes"), projectRow);
        QVERIFY(m_model->setData(row, QStringLiteral("Dailies")));
        QVERIFY(!m_model->setData(row, QStringLiteral("Again")));
    } else if (write == QLatin1String("rename log entry")) {
        row = rowNamed(QStringLiteral("Sunrise"), projectRow);
        QVERIFY(m_model->setData(row, QStringLiteral("Sunset")));
        QVERIFY(!m_model->setData(row, QStringLiteral("Again")));
    } else if (write == QLatin1String("lock")) {
        row = sequenceRow;
        QVERIFY(m_model->setData(row.siblingAtColumn(3), true));
        QVERIFY(!m_model->setData(row.siblingAtColumn(3), true));
    } else {
        row = rowNamed(QStringLiteral("Sunrise"), projectRow);
        m_model->removeLater(row);
        m_model->removeLater(row);
    }
    const QPersistentModelIndex keptRow(row);
    const auto kept = [&keptRow] { return QModelIndex(keptRow); };
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QVERIFY(m_model->isWriting(kept()));
    QVERIFY(m_model->writesUnderWay());
    if (write != QLatin1String("lock"))
        QCOMPARE(kept().data().toString(), busy);
    else
        QVERIFY2(kept().data().toString().endsWith(QStringLiteral(" (saving…)")), qPrintable(kept().data().toString()));
    QVERIFY(!kept().data(Qt::EditRole).toString().contains(QStringLiteral("…")));
    if (outcome == QLatin1String("row gone")) {
        if (write == QLatin1String("rename folder"))
            m_model->updateRemoveFolder(10);
        else
            m_model->updateRemoveEntry(20);
    }
    m_service.releaseHeld();
    QVERIFY(written());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), outcome == QLatin1String("taken"));
    QCOMPARE(rows(), after);
    // One request: the second change waited for nothing, and was never sent.
    QCOMPARE(TestHttp::targets(m_service.server().requests()).filter(QRegularExpression("^(PUT|DELETE) ")).size(), 1);
    if (write == QLatin1String("lock")) {
        const QString padlock = outcome == QLatin1String("taken") ? QStringLiteral(":/padlock/green")
                                                                  : QStringLiteral(":/padlock/yellow");
        QCOMPARE(
            kept().siblingAtColumn(3).data(Qt::DecorationRole).value<QPixmap>().toImage(), QPixmap(padlock).toImage());
    }
}

// Deletions go one after another, each checked at its turn: a folder whose entry is deleted
// first is empty by then; a folder that still holds a row stays.
void TestProjectModel::deletionsOneAfterAnother()
{
    putFolder(10, QStringLiteral("Rushes"));
    putFolder(11, QStringLiteral("Cuts"));
    putLogEntry(31, QStringLiteral("Deep"));
    putEntry(21, QStringLiteral("log_entry_id"), 31, 10);
    putLogEntry(32, QStringLiteral("Kept"));
    putEntry(22, QStringLiteral("log_entry_id"), 32, 11);
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    fetch(rowNamed(QStringLiteral("Rushes"), projectRow));
    fetch(rowNamed(QStringLiteral("Cuts"), projectRow));
    const QModelIndex rushes = rowNamed(QStringLiteral("Rushes"), projectRow);
    m_service.server().clearRequests();
    m_model->removeLater(m_model->index(0, 0, rushes));
    m_model->removeLater(rushes, true);
    m_model->removeLater(rowNamed(QStringLiteral("Cuts"), projectRow), true);
    QVERIFY(written());
    QCOMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("DELETE")),
        (QStringList {"DELETE /project_entries/21", "DELETE /project_folders/10"}));
    QCOMPARE(treeText(), (QStringList {"Features", " Cuts", "  Kept"}));
}

void TestProjectModel::remoteAdditionsLeaveTheGuiThreadFree_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("held"); // the path of the record read
    QTest::addColumn<bool>("folderGone"); // Rushes is removed while the record is held
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("folder") << "project:folder:added" << 13 << "/project_folders/13" << false
                            << QStringList {"Features", " Rushes", " Announced", " Arrived"};
    QTest::newRow("entry") << "project:entry:added" << 26 << "/project_entries/26" << false
                           << QStringList {"Features", " Rushes", "  Arrived"};
    QTest::newRow("entry, its folder gone meanwhile")
        << "project:entry:added" << 26 << "/project_entries/26" << true << QStringList {"Features"};
}

void TestProjectModel::remoteAdditionsLeaveTheGuiThreadFree()
{
    QFETCH(QString, message);
    QFETCH(int, id);
    QFETCH(QString, held);
    QFETCH(bool, folderGone);
    QFETCH(QStringList, tree);
    putFolder(10, QStringLiteral("Rushes"));
    show();
    fetch(rowNamed(QStringLiteral("Rushes"), m_model->index(0, 0)));
    putFolder(13, QStringLiteral("Announced"));
    putLogEntry(32, QStringLiteral("Arrived"));
    if (message == QLatin1String("project:folder:added"))
        putEntry(25, QStringLiteral("log_entry_id"), 32);
    else
        putEntry(26, QStringLiteral("log_entry_id"), 32, 10);
    m_service.server().clearRequests();
    m_service.holdNext("GET", held);
    GuiGapProbe probe;
    const QString key = message == QLatin1String("project:folder:added") ? QStringLiteral("project_folder_id")
                                                                         : QStringLiteral("project_entry_id");
    receiver()->handleMessage(message, QVariantMap {{QStringLiteral("project_id"), ProjectId}, {key, id}});
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QVERIFY(m_model->loadsUnderWay());
    QCOMPARE(m_model->rowCount(m_model->index(0, 0)), 1);
    if (folderGone)
        m_model->updateRemoveFolder(10);
    m_service.releaseHeld();
    QVERIFY(settled());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    // A folder's announcement brings the folder alone; the entry at the top is another message's.
    QStringList expected = tree;
    if (message == QLatin1String("project:folder:added"))
        expected.removeAll(QStringLiteral(" Arrived"));
    QCOMPARE(treeText(), expected);
    // The record, then (for an entry with a place) its log entry: the reads of before.
    QStringList reads = TestHttp::targets(m_service.server().requests());
    if (message == QLatin1String("project:folder:added"))
        QCOMPARE(reads, QStringList {"GET " + held});
    else if (folderGone)
        QCOMPARE(reads, QStringList {"GET " + held});
    else
        QVERIFY2(reads.size() >= 2 && reads.at(0) == "GET " + held && reads.at(1).startsWith("GET /log_entries/32"),
            qPrintable(reads.join(QLatin1Char(','))));
}

void TestProjectModel::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sequences");
    QTest::addColumn<bool>("clips");
    QTest::addColumn<QStringList>("shown"); // top-level rows of the project, and the project
    QTest::newRow("everything") << "" << true << true << QStringList {"Features", "Interviews", "Other", "Sunrise"};
    QTest::newRow("no clips") << "" << true << false << QStringList {"Features", "Interviews", "Other"};
    QTest::newRow("inter") << "inter" << true << true << QStringList {"Features", "Interviews"};
    QTest::newRow("a log entry's name") << "sunr" << false << true << QStringList {"Features", "Sunrise"};
    QTest::newRow("nothing matches") << "zzz" << true << true << QStringList();
}

void TestProjectModel::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, sequences);
    QFETCH(bool, clips);
    QFETCH(QStringList, shown);
    putFolder(10, QStringLiteral("Interviews"));
    putFolder(11, QStringLiteral("Other"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    show();
    QStringList actual;
    const QModelIndex projectRow = m_model->index(0, 0);
    if (m_model->shouldDisplay(projectRow, text, sequences, clips, false))
        actual << projectRow.data().toString();
    for (int row = 0; row < m_model->rowCount(projectRow); ++row) {
        const QModelIndex index = m_model->index(row, 0, projectRow);
        if (m_model->shouldDisplay(index, text, sequences, clips, false))
            actual << index.data().toString();
    }
    QCOMPARE(actual, shown);
    QVERIFY(!m_model->shouldDisplay(QModelIndex(), QString(), true, true, true));
}

void TestProjectModel::projectForIndex()
{
    putFolder(10, QStringLiteral("Rushes"));
    show();
    const QModelIndex projectRow = m_model->index(0, 0);
    const Qorm::ProjectData record = m_model->projectForIndex(m_model->index(0, 2, projectRow));
    QCOMPARE(record.name(), QStringLiteral("Features"));
    QCOMPARE(record.databaseProjectID(), -1);
    QVERIFY(m_model->projectForIndex(QModelIndex()).name().isEmpty());
    const Qorm::Projects::FolderStructure contents = m_model->itemContents(projectRow);
    QCOMPARE(contents.name, QStringLiteral("Features"));
    QCOMPARE(contents.subFolders.size(), 1);
    QCOMPARE(contents.subFolders.first().name, QStringLiteral("Rushes"));
}

void TestProjectModel::createFolder_data()
{
    QTest::addColumn<QString>("row"); // where the user asked
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("in the project") << "project" << false
                                    << QStringList({"Features", " Rushes", " Untitled", " Sunrise"});
    QTest::newRow("in a fetched folder") << "Rushes" << false
                                         << QStringList({"Features", " Rushes", "  Untitled", " Sunrise"});
    QTest::newRow("refused") << "project" << true << QStringList({"Features", " Rushes", " Sunrise"});
}

void TestProjectModel::createFolder()
{
    QFETCH(QString, row);
    QFETCH(bool, refused);
    QFETCH(QStringList, tree);
    putFolder(10, QStringLiteral("Rushes"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    show();
    if (refused)
        m_service.failNext("POST", QStringLiteral("/project_folders"), 500);
    const QModelIndex projectRow = m_model->index(0, 0);
    const QModelIndex index = row == QLatin1String("project") ? projectRow : rowNamed(row, projectRow);
    QSignalSpy finished(m_model.get(), &ProjectModel::writeFinished);
    QVERIFY(m_model->createFolder(index));
    QVERIFY(written());
    QVERIFY(settled());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), !refused);
    QCOMPARE(treeText(), tree);
    QCOMPARE(m_service.count(QStringLiteral("project_folders")), refused ? 1 : 2);
    QVERIFY(!m_model->createFolder(QModelIndex()));
}

void TestProjectModel::createSequence()
{
    putFolder(10, QStringLiteral("Rushes"));
    show();
    m_service.setPostAnswersRecord(QStringLiteral("sequences"), true);
    const QModelIndex rushes = rowNamed(QStringLiteral("Rushes"), m_model->index(0, 0));
    // Made on a background thread; the row (here after the folder's contents) follows.
    QModelIndex created;
    bool answered = false;
    const auto made = [&created, &answered](const QModelIndex &row) {
        created = row;
        answered = true;
    };
    QVERIFY(m_model->createSequence(rushes, made));
    QTRY_VERIFY(answered);
    QVERIFY(created.isValid());
    QCOMPARE(created.parent(), rushes);
    QCOMPARE(created.row(), m_model->rowCount(rushes) - 1);
    const QVariantMap stored = m_service.record(QStringLiteral("sequences"), m_model->entry(created).sequence->db_id());
    QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("New Sequence"));
    QCOMPARE(stored.value(QStringLiteral("project_folder_id")).toInt(), 10);
    // The user made it: it is theirs to edit.
    QCOMPARE(m_model->entry(created).sequence->owner(), QStringLiteral("ada"));

    m_service.failNext("POST", QStringLiteral("/sequences"), 500);
    MessageCapture capture;
    answered = false;
    QVERIFY(m_model->createSequence(rushes, made));
    QTRY_VERIFY(answered);
    QVERIFY(!created.isValid());
    QVERIFY(capture.warnings().contains(QStringLiteral("Failed to create new sequence")));
    QCOMPARE(m_model->rowCount(rushes), 1);
    QVERIFY(!m_model->createSequence(QModelIndex(), made));
}

void TestProjectModel::addSharedResource()
{
    show();
    m_service.setPostAnswersRecord(QStringLiteral("project_entries"));
    Qorm::SharedResourceData resource;
    resource.setDatabaseID(44);
    resource.setName(QStringLiteral("Logo"));
    // The row shows at once; its entry is stored off the GUI thread.
    m_service.holdNext("POST", QStringLiteral("/project_entries"));
    GuiGapProbe probe;
    const QModelIndex row = m_model->addSharedResource(m_model->index(0, 0), resource);
    QVERIFY(row.isValid());
    QCOMPARE(row.data().toString(), QStringLiteral("Logo"));
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    m_service.releaseHeld();
    QTRY_COMPARE(m_service.count(QStringLiteral("project_entries")), 1);
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    const QVariantMap stored = m_service.record(QStringLiteral("project_entries"), m_service.nextId() - 1);
    QCOMPARE(stored.value(QStringLiteral("shared_resource_id")).toInt(), 44);
    QCOMPARE(stored.value(QStringLiteral("project_id")).toInt(), ProjectId);
    QVERIFY(!m_model->addSharedResource(QModelIndex(), resource).isValid());
}

namespace {

QStringList shownNames(const QAbstractItemModel *model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    return names;
}

Qorm::ProjectData features()
{
    Qorm::ProjectData project(QStringLiteral("Features"), ProjectId);
    project.setUuid(QUuid::createUuid());
    return project;
}

} // namespace

void TestProjectModel::viewSortsFoldersFirst()
{
    putFolder(10, QStringLiteral("zeta"));
    putFolder(11, QStringLiteral("Alpha"));
    putLogEntry(30, QStringLiteral("Bravo"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    putLogEntry(31, QStringLiteral("apple"));
    putEntry(21, QStringLiteral("log_entry_id"), 31);
    ProjectView view;
    QVERIFY(!view.rootIndex().isValid());
    QCOMPARE(view.model()->rowCount(), 0);
    QVERIFY(view.selectedEntries().isEmpty());
    view.setProject(features());
    QTRY_VERIFY_WITH_TIMEOUT(!view.projectModel()->loadsUnderWay(), 30000);
    view.setFilter(QString(), true, true, true);
    QVERIFY(view.rootIndex().isValid());
    // Folders first, each group in the order of the process's collation (only C here).
    const auto collated = [](QStringList names) {
        std::sort(names.begin(), names.end(),
            [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
        return names;
    };
    QCOMPARE(shownNames(view.model(), view.rootIndex()), collated({"zeta", "Alpha"}) + collated({"Bravo", "apple"}));
    view.setProject(Qorm::ProjectData());
    QCOMPARE(view.model()->rowCount(), 0);
}

void TestProjectModel::viewFilters()
{
    putFolder(10, QStringLiteral("Interviews"));
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    ProjectView view;
    view.setProject(features());
    QTRY_VERIFY_WITH_TIMEOUT(!view.projectModel()->loadsUnderWay(), 30000);
    view.setFilter(QStringLiteral("inter"), true, true, true);
    QCOMPARE(shownNames(view.model(), view.rootIndex()), QStringList({"Interviews"}));
    // A new project starts unfiltered.
    view.setProject(features());
    QTRY_VERIFY_WITH_TIMEOUT(!view.projectModel()->loadsUnderWay(), 30000);
    QVERIFY(view.sortModel()->filterText().isEmpty());
    view.setFilter(QString(), true, false, true);
    QCOMPARE(shownNames(view.model(), view.rootIndex()), QStringList({"Interviews"}));
}

void TestProjectModel::viewActivationAndHighlight()
{
    putFolder(10, QStringLiteral("Rushes"));
    putSequenceEntry(22, 72, QStringLiteral("ada"));
    ProjectView view;
    view.setProject(features());
    QTRY_VERIFY_WITH_TIMEOUT(!view.projectModel()->loadsUnderWay(), 30000);
    view.setFilter(QString(), true, true, true);
    QSignalSpy chosen(&view, &ProjectView::entryChosen);
    const QModelIndex folder = view.model()->index(0, 0, view.rootIndex());
    const QModelIndex sequence = view.model()->index(1, 0, view.rootIndex());
    emit view.activated(folder);
    QCOMPARE(chosen.count(), 0);
    emit view.activated(sequence);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<AssetEntry>().sequence->db_id(), 72);

    AssetEntry entry;
    entry.sequence = chosen.first().first().value<AssetEntry>().sequence;
    entry.projectID = ProjectId;
    view.highlightEntry(entry);
    QCOMPARE(view.selectionModel()->selectedRows(0), QModelIndexList {sequence});
    QCOMPARE(view.selectedEntries().size(), 1);
    // Hidden by the filter: the selection stays as it is.
    view.selectionModel()->clearSelection();
    view.setFilter(QString(), false, true, true);
    view.highlightEntry(entry);
    QVERIFY(view.selectionModel()->selectedRows(0).isEmpty());
    // A clip entry is no sequence.
    view.highlightEntry(AssetEntry());
    QVERIFY(view.selectionModel()->selectedRows(0).isEmpty());
}

void TestProjectModel::viewTarget()
{
    putFolder(10, QStringLiteral("Rushes"));
    ProjectView view;
    view.setProject(features());
    QTRY_VERIFY_WITH_TIMEOUT(!view.projectModel()->loadsUnderWay(), 30000);
    view.setFilter(QString(), true, true, true);
    QCOMPARE(view.targetIndex(), view.projectModel()->projectIndex(features()));
    const QModelIndex folder = view.model()->index(0, 0, view.rootIndex());
    view.selectionModel()->setCurrentIndex(
        folder.siblingAtColumn(3), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(view.targetIndex().column(), 3);
    QCOMPARE(view.targetIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Rushes"));
    view.setProjects({features(), Qorm::ProjectData(QStringLiteral("Other"), 6)});
    QVERIFY(!view.targetIndex().isValid());
}

void TestProjectModel::viewShowsOnlyTheProjectChosenLast()
{
    putFolder(10, QStringLiteral("Rushes"));
    m_service.put(QStringLiteral("projects"), 6, project(6, QStringLiteral("Other")));
    m_service.put(QStringLiteral("project_folders"), 40,
        {{QStringLiteral("project_folder_id"), 40}, {QStringLiteral("project_id"), 6},
            {QStringLiteral("name"), QStringLiteral("Elsewhere")}, {QStringLiteral("parent_folder_id"), QVariant()}});
    ProjectView view;
    holdNextContentsRead();
    view.setProject(features());
    view.setFilter(QString(), true, true, true);
    QTRY_VERIFY(m_service.heldWaiting());
    // Another project is chosen while the first one's contents are still on their way.
    Qorm::ProjectData other(QStringLiteral("Other"), 6);
    other.setUuid(QUuid::createUuid());
    view.setProject(other);
    view.setFilter(QString(), true, true, true);
    release();
    QTRY_VERIFY_WITH_TIMEOUT(!view.projectModel()->loadsUnderWay(), 30000);
    QCOMPARE(view.projectModel()->rowCount(), 1);
    QCOMPARE(view.rootIndex().data().toString(), QStringLiteral("Other"));
    QCOMPARE(shownNames(view.model(), view.rootIndex()), QStringList({"Elsewhere"}));
}

void TestProjectModel::showMessageTree()
{
    putFolder(10, QStringLiteral("Rushes"));
    putFolder(11, QStringLiteral("Cuts"));
    putFolder(12, QStringLiteral("Inner"), 10);
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    putLogEntry(31, QStringLiteral("Deep"));
    putEntry(21, QStringLiteral("log_entry_id"), 31, 10);
    putSequenceEntry(22, 72, QStringLiteral("bob"));
    show();
    // Known to the service only: what "added" messages announce.
    putFolder(13, QStringLiteral("Announced"));
    putLogEntry(32, QStringLiteral("Arrived"));
    putEntry(25, QStringLiteral("log_entry_id"), 32);
    QCOMPARE(
        treeText(), QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " Sunrise", " sequence red"}));
}

QStringList TestProjectModel::treeText(const QModelIndex &parent, int depth) const
{
    const QImage green = QPixmap(QStringLiteral(":/padlock/green")).toImage();
    const QImage red = QPixmap(QStringLiteral(":/padlock/red")).toImage();
    QStringList lines;
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        QString text = index.data().toString();
        const QVariant padlock = index.siblingAtColumn(3).data(Qt::DecorationRole);
        if (padlock.isValid()) {
            const QImage image = padlock.value<QPixmap>().toImage();
            text = QStringLiteral("sequence ")
                + (image == green      ? QStringLiteral("green")
                        : image == red ? QStringLiteral("red")
                                       : QStringLiteral("yellow"));
        }
        lines << QString(depth, QLatin1Char(' ')) + text;
        lines += treeText(index, depth + 1);
    }
    return lines;
}

void TestProjectModel::messages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("value");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("warning"); // the start of the one warning logged, or none
    QTest::addColumn<QStringList>("tree"); // after the message; empty: unchanged

    const QString noProject = "ProjectModel::handleMessage: add entry - unexpected message values - no 'project_id'";
    const QString lockArguments = "ProjectModel::handleMessage: lock/release - unexpected arguments";
    const QVariantMap p {{"project_id", ProjectId}};
    const auto with = [&p](const QVariantMap &more) {
        QVariantMap map = p;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    };
    const QStringList none;

    QTest::newRow("no project_id") << "project:entry:added" << QVariantMap {{"project_entry_id", 25}} << false
                                   << noProject << none;
    QTest::newRow("project id of another type")
        << "project:entry:added" << QVariantMap {{"project_id", "five"}, {"project_entry_id", 25}} << false << noProject
        << none;
    QTest::newRow("whole project message") << "project:added" << p << false << "" << none;
    QTest::newRow("whole project message without id") << "project:added" << QVariantMap() << false << noProject << none;
    QTest::newRow("capitals") << "PROJECT:ENTRY:ADDED" << with({{"project_entry_id", 25}}) << false << "" << none;
    QTest::newRow("unknown name") << "project:entry:exploded" << with({{"project_entry_id", 20}}) << false << ""
                                  << none;

    QTest::newRow("entry lock by the user")
        << "project:entry:lock" << with({{"project_entry_id", 22}, {"owner_name", "ada"}}) << true << ""
        << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " Sunrise", " sequence green"});
    QTest::newRow("entry lock without owner")
        << "project:entry:lock" << with({{"project_entry_id", 22}}) << false << lockArguments << none;
    QTest::newRow("entry lock of an unknown entry")
        << "project:entry:lock" << with({{"project_entry_id", 999}, {"owner_name", "ada"}}) << true << "" << none;
    QTest::newRow("entry release") << "project:entry:release" << with({{"project_entry_id", 22}}) << true << ""
                                   << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " Sunrise",
                                          " sequence yellow"});
    QTest::newRow("sequence release without owner")
        << "sequence:release" << with({{"sequence_id", 72}}) << true << ""
        << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " Sunrise", " sequence yellow"});
    QTest::newRow("sequence lock of another project")
        << "sequence:lock" << QVariantMap {{"project_id", 6}, {"sequence_id", 72}, {"owner_name", "ada"}} << true << ""
        << none;
    QTest::newRow("sequence lock without ids")
        << "sequence:lock" << QVariantMap {{"owner_name", "ada"}} << false << lockArguments << none;

    QTest::newRow("folder to the top level")
        << "project:folder:moved" << with({{"project_folder_id", 12}, {"parent_folder_id", -1}}) << false << ""
        << QStringList({"Features", " Rushes", "  Deep", " Cuts", " Inner", " Sunrise", " sequence red"});
    QTest::newRow("folder into its own subfolder")
        << "project:folder:moved" << with({{"project_folder_id", 10}, {"parent_folder_id", 12}}) << false
        << "ProjectModel::reparentItem: refused" << none;
    QTest::newRow("folder into itself") << "project:folder:moved"
                                        << with({{"project_folder_id", 10}, {"parent_folder_id", 10}}) << false << ""
                                        << none;
    QTest::newRow("entry into another folder")
        << "project:entry:moved" << with({{"project_entry_id", 20}, {"parent_folder_id", 11}}) << true << ""
        << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", "  Sunrise", " sequence red"});
    QTest::newRow("entry into an unknown folder")
        << "project:entry:moved" << with({{"project_entry_id", 20}, {"parent_folder_id", 99}}) << true << "" << none;
    QTest::newRow("entry into a project not shown")
        << "project:entry:moved" << QVariantMap {{"project_id", 6}, {"project_entry_id", 20}, {"parent_folder_id", -1}}
        << true << "" << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " sequence red"});
    QTest::newRow("entry move without id")
        << "project:entry:moved" << with({{"parent_folder_id", 11}}) << false
        << "ProjectModel::handleMessage: move entry - unexpected message values" << none;

    QTest::newRow("folder renamed") << "project:folder:renamed" << with({{"project_folder_id", 11}, {"name", "Final"}})
                                    << false << ""
                                    << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Final", " Sunrise",
                                           " sequence red"});
    QTest::newRow("entry renamed") << "project:entry:renamed" << with({{"project_entry_id", 20}, {"name", "Dusk"}})
                                   << false << ""
                                   << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " Dusk",
                                          " sequence red"});

    QTest::newRow("entry removed") << "project:entry:removed" << with({{"project_entry_id", 21}}) << true << ""
                                   << QStringList(
                                          {"Features", " Rushes", "  Inner", " Cuts", " Sunrise", " sequence red"});
    QTest::newRow("entry removed without its key")
        << "project:entry:removed" << p << false
        << "ProjectModel::handleMessage: remove entry - 'project_entry_id' not found" << none;
    QTest::newRow("entry removed, bad id") << "project:entry:removed" << with({{"project_entry_id", -4}}) << false
                                           << "ProjectModel::handleMessage: remove entry - bad folder id" << none;
    QTest::newRow("entry not loaded removed")
        << "project:entry:removed" << with({{"project_entry_id", 999}}) << true << "" << none;
    QTest::newRow("folder removed with its contents")
        << "project:folder:removed" << with({{"project_folder_id", 10}}) << true << ""
        << QStringList({"Features", " Cuts", " Sunrise", " sequence red"});
    QTest::newRow("folder removed, no id") << "project:folder:removed" << p << false
                                           << "ProjectModel::handleMessage: remove folder - bad folder id" << none;

    QTest::newRow("folder added") << "project:folder:added" << with({{"project_folder_id", 13}}) << false << ""
                                  << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " Announced",
                                         " Sunrise", " sequence red"});
    QTest::newRow("folder added, bad id") << "project:folder:added" << with({{"project_folder_id", 0}}) << false
                                          << "ProjectModel::handleMessage: add folder - bad folder id" << none;
    QTest::newRow("entry added") << "project:entry:added" << with({{"project_entry_id", 25}}) << true << ""
                                 << QStringList({"Features", " Rushes", "  Inner", "  Deep", " Cuts", " Sunrise",
                                        " sequence red", " Arrived"});
    QTest::newRow("entry added, unknown to the service")
        << "project:entry:added" << with({{"project_entry_id", 998}}) << true << "" << none;
    QTest::newRow("entry added, wrong-typed id")
        << "project:entry:added" << with({{"project_entry_id", QVariantList {25}}}) << false
        << "ProjectModel::handleMessage: add entry - unexpected message values" << none;
}

void TestProjectModel::messages()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, value);
    QFETCH(bool, handled);
    QFETCH(QString, warning);
    QFETCH(QStringList, tree);
    showMessageTree();
    const QStringList before = treeText();
    m_service.server().clearRequests();
    MessageCapture capture;
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    SystemMessageHandlerInterface *receiver = nullptr;
    for (QObject *child : m_model->children()) {
        if ((receiver = qobject_cast<SystemMessageHandlerInterface *>(child)))
            break;
    }
    QVERIFY(receiver);
    QCOMPARE(receiver->handleMessage(name, value), handled);
    // Added records are read on a background thread.
    QVERIFY(settled());
    const QStringList warnings = capture.warnings().filter(QStringLiteral("ProjectModel::"));
    if (warning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
    }
    QCOMPARE(treeText(), tree.isEmpty() ? before : tree);
    if (tree.isEmpty() && !name.endsWith(QLatin1String(":added")))
        QCOMPARE(changed.count(), 0);
    // Nothing here writes to the service.
    for (const QString &request : TestHttp::targets(m_service.server().requests()))
        QVERIFY2(request.startsWith(QLatin1String("GET ")), qPrintable(request));
}

void TestProjectModel::messageThroughTheBroker()
{
    showMessageTree();
    QTRY_VERIFY(SystemMessageHandler::instance()->isConnected());
    const QByteArray json = R"({"key": "project:folder:renamed", "origin": "another-host",
        "value": {"project_id": 5, "project_folder_id": 10, "name": "Dailies"}})";
    broker().route(busHost, SystemMessageHandler::instance()->exchangeName(), Qorm::AMQP::Message(json));
    QTRY_COMPARE(m_model->index(0, 0, m_model->index(0, 0)).data().toString(), QStringLiteral("Dailies"));
}

QTEST_MAIN(TestProjectModel)
#include "tst_projectmodel.moc"
