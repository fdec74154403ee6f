// The project view's context menu and its actions over the metadata stand-in's project tree:
// the entries per row kind, rights and clipboard, the order of a selection's deletion, the
// sequence clipboard and server-side clones, restore jobs, the proxy download and export
// dialogs and automation templates. Menus and dialogs are answered through scripted modal
// calls; owners' ids come from the users of the MariaDB fixture.
#include "DatabaseTestSupport.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "RequestTargets.h"
#include "ScriptedModalCalls.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "interchange/automation/SimpleAutomationService.h"
#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"
#include "model/users/User.h"
#include "records/assets/ClipData.h"
#include "records/logentries/LogEntryData.h"
#include "services/metadata/QormAPI.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectSortModel.h"
#include "ui/projects/ProjectView.h"
#include "ui/proxydownload/DownloadProxyDialog.h"
#include "ui/resources/KitResources.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

// The project that every folder and entry of the tree is filed under, and the one that features()
// describes.
const int ProjectId = 5;
// The clipboard format for copied sequences: their ids one after another, each as a 32-bit
// big-endian number, as bigEndian() writes them.
const QString SequenceIds = QStringLiteral("application/sequence.id.list");

// Reads a timecode at 25 frames per second, so "00:00:50:00" is 50 seconds, or frame 1250.
Media::Timecode tc(const QString &text)
{
    return Media::Timecode::fromString(text, Media::FrameRate(25, 1, false));
}

// Lists the entries in menu order, with a submenu's title in square brackets. No menu gives an
// empty list, so a test can compare texts without first asking whether contextMenu() returned one.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction *action : menu->actions())
        texts << (action->menu() ? QStringLiteral("[") + action->text() + QStringLiteral("]") : action->text());
    return texts;
}

// Finds the first entry whose text matches exactly, including its case; a missing menu or entry
// gives null. Submenus are found by their plain title, without the brackets of actionTexts().
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Runs the entry as a click would. It returns false when there is no such entry, so the QVERIFY
// around each call also checks that the entry is offered.
bool trigger(QMenu *menu, const QString &text)
{
    QAction *action = actionNamed(menu, text);
    if (action)
        action->trigger();
    return action;
}

// QDataStream writes big-endian unless told otherwise, so {72} becomes the four bytes 00 00 00 48
// in hexadecimal.
QByteArray bigEndian(const QList<int> &ids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int id : ids)
        stream << qint32(id);
    return bytes;
}

// The automation service a test installs: templates offered per entry kind, triggers recorded.
class FakeAutomation : public SimpleAutomationService
{
public:
    bool available = true;
    QStringList templates;
    // What triggerTemplate() answers; false leads the view to its warning about a failed trigger.
    bool triggerResult = true;
    QList<QPair<QString, int>> triggered; // name, number of entries
    // The location flag of each trigger, in step with the list above.
    QList<bool> locations;

    bool isAvailable() const override { return available; }
    QStringList availableTemplates(const QList<AssetEntry> &entries) override
    {
        // Offers the templates for one single entry holding a clip, and nothing for several
        // entries or for other kinds.
        return entries.size() == 1 && entries.first().clip ? templates : QStringList();
    }
    bool triggerTemplate(const QString &name, const QList<AssetEntry> &entries, bool useLocation) override
    {
        triggered.append(qMakePair(name, entries.size()));
        locations.append(useLocation);
        return triggerResult;
    }
};

} // namespace

// A test stores a tree with putTree(), opens it with show(), picks rows by name with select(), and
// asks the view for its context menu. It then compares the entries or triggers one, and reads the
// outcome from the service's request log, the model's rows or the view's signals. Deletions,
// clones and exports run in the background, so their outcome is waited for. Answers for menus and
// dialogs must be queued in m_calls before the action that opens them.
class TestProjectMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void singleRowMenus_data();
    void singleRowMenus();
    void readOnlyProject_data();
    void readOnlyProject();
    void deleteFolderFollowsTheFilter();
    void selectionMenus();
    void deleteOrder_data();
    void deleteOrder();
    void deleteCurrentEntry();
    void requestRunsTheMenu();
    void copyAndPasteSequence();
    void pasteSkipsFailedClones();
    void pasteAndCreateLeaveTheGuiThreadFree();
    void restoreEntriesOrder();
    void restoreJob_data();
    void restoreJob();
    void downloadProxies();
    void exportDialog_data();
    void exportDialog();
    void exportWithoutTheLogEntriesSaysSo_data();
    void exportWithoutTheLogEntriesSaysSo();
    void automation_data();
    void automation();

private:
    // Project 5 "Features" (ada's): folder Rushes (10) holding folder Inner (12) with the log
    // entry Deep (21), and the sequence entry 23 (sequence 73) when asked; the empty folder
    // Empty (11); the log entry Sunrise (20) over the two chunks of capture 7; the sequence
    // entry 22 (sequence 72, "Cut A", locked by ada).
    void putTree(bool sequenceInRushes = false);
    void putFolder(int id, const QString &name, int parent = -1);
    void putEntry(int id, const QString &itemKey, int itemId, int parent = -1, const QVariantMap &extra = {});
    void putSequenceEntry(int id, int sequenceId, const QString &name, int parent = -1);
    Qorm::ProjectData features() const;
    // A view over the project, every folder fetched and expanded.
    void show(const Qorm::ProjectData &project);
    QModelIndex shownRow(const QString &name, const QModelIndex &parent = QModelIndex()) const;
    // Makes the named rows the selection, the last one current.
    void select(const QStringList &names);
    QStringList deletes() const;

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // Mutable because deletes() is const and still reads the request log through this object.
    mutable TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    // Keeps the loaded sequences alive for as long as the view shows them.
    QList<Qorm::SequencePtr> m_sequences;
    std::unique_ptr<ProjectView> m_view;
    // The view holds a pointer to this, and cleanup() destroys the view before it asks for calls
    // that no script answered.
    ScriptedModalCalls m_calls;
    // The view's feature check looks in here each time it is asked, so a test can grant rights
    // after show() and before it opens the menu.
    QList<Qorm::Feature> m_features;
    // Given by the database on insertion, so it is looked up in init() and not assumed.
    int m_ada = -1;
    QUuid m_uuid;
};

void TestProjectMenu::initTestCase()
{
    KitResources::install();
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

// The order matters: the database connection comes first, then the users, since putSequenceEntry()
// needs ada's id, and then the service's keys and the project.
void TestProjectMenu::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DatabaseTest::DirectConnection direct;
    // The table is emptied first, so that users from an earlier test do not stand beside the two
    // inserted next.
    QVERIFY(direct.empty({QStringLiteral("admin.users")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES( 'ada' ), ( 'bob' )")));
    m_ada = direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username='ada'")).toInt();
    User::current().setUserName(QStringLiteral("ada"));
    m_service.reset();
    m_service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    m_service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    m_service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    m_service.setPostAnswersRecord(QStringLiteral("sequences"), true);
    m_service.setPostAnswersRecord(QStringLiteral("project_entries"));
    // Must precede features(), which copies the uuid into the project.
    m_uuid = QUuid::createUuid();
    const Qorm::ProjectData project = features();
    m_service.put(QStringLiteral("projects"), ProjectId, project.toJSON(0).toMap());
    m_register = std::make_unique<Qorm::AssetRegister>();
    // Nothing here is written back: the update thread stays still.
    m_register->finaliseUpdatesAndShutdown();
    m_calls.clear();
    m_features.clear();
    // The clipboard belongs to the whole process. Sequences left on it by one test would add a
    // paste entry to the menus of the next.
    QApplication::clipboard()->clear();
}

void TestProjectMenu::cleanup()
{
    // The view goes first, since it still uses the sequences, the register and the scripted calls.
    // The sequences go before the register they were loaded under.
    m_view.reset();
    m_sequences.clear();
    m_register.reset();
    // automation() installs an object from its own stack, which is gone by now, so the pointer to
    // it must not stay.
    SimpleAutomationService::install(nullptr);
    // Fails the test when a menu, box or dialog was opened that no script had prepared for.
    QVERIFY2(m_calls.unexpected().isEmpty(), qPrintable(m_calls.unexpected().join(QLatin1Char(','))));
}

void TestProjectMenu::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    // Asks first, so that ending a run that made no connection does not create one just to remove
    // it.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

// Gives the same project as the record stored by init(), since both use m_uuid. Ada owns it, so
// her menus offer the entries that change it; readOnlyProject() alters its copy.
Qorm::ProjectData TestProjectMenu::features() const
{
    Qorm::ProjectData project(QStringLiteral("Features"), ProjectId);
    project.setUuid(m_uuid);
    project.setOwner(QStringLiteral("ada"));
    return project;
}

void TestProjectMenu::putFolder(int id, const QString &name, int parent)
{
    // A parent of -1 is stored as a null value, which places the folder directly under the
    // project.
    QVariantMap folder {{QStringLiteral("project_folder_id"), id}, {QStringLiteral("project_id"), ProjectId},
        {QStringLiteral("name"), name}, {QStringLiteral("parent_folder_id"), parent == -1 ? QVariant() : parent}};
    m_service.put(QStringLiteral("project_folders"), id, folder);
}

void TestProjectMenu::putEntry(int id, const QString &itemKey, int itemId, int parent, const QVariantMap &extra)
{
    // The extra values go in first, so the fixed keys below win if both name the same one.
    QVariantMap entry = extra;
    entry.insert(QStringLiteral("project_entry_id"), id);
    entry.insert(QStringLiteral("project_entry_uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    entry.insert(QStringLiteral("project_id"), ProjectId);
    entry.insert(QStringLiteral("parent_folder_id"), parent == -1 ? QVariant() : parent);
    // The key tells what kind of entry this is: "log_entry_id" or "sequence_id" with the id of the
    // item it points to.
    entry.insert(itemKey, itemId);
    m_service.put(QStringLiteral("project_entries"), id, entry);
}

// Stores the entry and its sequence and then loads the sequence at once. The entry carries ada as
// owner, by name and by id, which is what makes the sequence locked by her.
void TestProjectMenu::putSequenceEntry(int id, int sequenceId, const QString &name, int parent)
{
    const QVariantMap extra {
        {QStringLiteral("owner_name"), QStringLiteral("ada")}, {QStringLiteral("owner_id"), m_ada}};
    putEntry(id, QStringLiteral("sequence_id"), sequenceId, parent, extra);
    m_service.put(QStringLiteral("sequences"), sequenceId,
        {{QStringLiteral("sequence_id"), sequenceId}, {QStringLiteral("name"), name}});
    // Loaded now, so that the model's rows show the name rather than wait for the update thread.
    // The register holds them only while someone does.
    m_sequences << Qorm::Sequence::getSequence(sequenceId, Qorm::Asset::Synchronous);
    QCOMPARE(m_sequences.last()->name(), name);
}

void TestProjectMenu::putTree(bool sequenceInRushes)
{
    putFolder(10, QStringLiteral("Rushes"));
    putFolder(11, QStringLiteral("Empty"));
    // Inner is the only folder with a parent here, so deleteOrder() has one folder within another
    // to work on.
    putFolder(12, QStringLiteral("Inner"), 10);
    // Two chunks of capture 7, and a log entry across them.
    const auto clip = [](int id, int chunk, const QString &start, const QString &end) {
        Qorm::ClipData data;
        data.setClipID(id);
        data.metaData().setTimecodeIn(tc(start));
        data.metaData().setTimecodeOut(tc(end));
        data.capture().setCaptureID(7);
        data.capture().setChunkGroupIndex(chunk);
        return data.toJSON(0).toMap();
    };
    m_service.put(QStringLiteral("clips"), 1, clip(1, 0, QStringLiteral("00:00:00:00"), QStringLiteral("00:01:00:00")));
    m_service.put(QStringLiteral("clips"), 2, clip(2, 1, QStringLiteral("10:00:00:00"), QStringLiteral("10:00:30:00")));
    // The capture answers with the ids of its clips in chunk order; the clips themselves are the
    // two records stored above.
    m_service.server().route("GET", QStringLiteral("/captures/7/clips"), TestHttp::Reply::json("[1, 2]"));
    Qorm::LogEntryData log;
    log.setDatabaseEntryID(30);
    log.setName(QStringLiteral("Sunrise"), false);
    log.setCaptureID(7);
    // The log entry runs from 50 to 70 seconds. The first chunk lasts 60 seconds, so 10 seconds
    // fall into it and 10 into the second one. That is why restoreJob() expects both clips, from
    // 00:00:50:00 to 00:01:10:00.
    log.setInTime(tc(QStringLiteral("00:00:50:00")));
    log.setOutTime(tc(QStringLiteral("00:01:10:00")));
    m_service.put(QStringLiteral("log_entries"), 30, log.toJSON(0).toMap());
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    // This entry has neither a capture nor times, so it leads to no clip. The tests of restore
    // jobs and proxy downloads use it as the row that yields nothing.
    Qorm::LogEntryData deep;
    deep.setDatabaseEntryID(31);
    deep.setName(QStringLiteral("Deep"), false);
    m_service.put(QStringLiteral("log_entries"), 31, deep.toJSON(0).toMap());
    putEntry(21, QStringLiteral("log_entry_id"), 31, 12);
    putSequenceEntry(22, 72, QStringLiteral("Cut A"));
    // Gives Rushes a second child that deleteOrder() leaves unselected, to see that the folder is
    // then kept.
    if (sequenceInRushes)
        putSequenceEntry(23, 73, QStringLiteral("Cut B"), 10);
}

// Builds a fresh view, which replaces an earlier one, and returns only when the whole tree is
// loaded. Without the two waits the rows inside folders might not exist yet when a test looks them
// up.
void TestProjectMenu::show(const Qorm::ProjectData &project)
{
    m_view = std::make_unique<ProjectView>();
    m_view->setModalCalls(&m_calls);
    // The check captures the test object and not the present list, so rights set later are seen.
    m_view->setFeatureCheck([this](Qorm::Feature feature) { return m_features.contains(feature); });
    m_view->setProject(project);
    m_view->setFilter(QString(), true, true, true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->projectModel()->loadsUnderWay(), 30000);
    // Fetch every folder, so that the rows inside them can be chosen.
    for (const QString &name : {QStringLiteral("Rushes"), QStringLiteral("Inner"), QStringLiteral("Empty")}) {
        // shownRow() gives an index of the sorted and filtered model, while fetching is done by
        // the model beneath it, so the index has to be mapped first.
        const QModelIndex source = m_view->sortModel()->mapToSource(shownRow(name));
        if (source.isValid() && m_view->projectModel()->canFetchMore(source))
            m_view->projectModel()->forceFetchMore(source);
    }
    m_view->expandAll();
    // Expanding reads the rest on a background thread.
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->projectModel()->loadsUnderWay(), 30000);
}

// Searches depth first for the first row with exactly this text, and gives an invalid index if
// there is none. It starts at the view's root, so the project's own row is found only when the
// root has been moved above it. Rows that the filter hides are not found.
QModelIndex TestProjectMenu::shownRow(const QString &name, const QModelIndex &parent) const
{
    QAbstractItemModel *model = m_view->model();
    const QModelIndex under = parent.isValid() ? parent : m_view->rootIndex();
    for (int row = 0; row < model->rowCount(under); ++row) {
        const QModelIndex index = model->index(row, 0, under);
        if (index.data().toString() == name)
            return index;
        const QModelIndex inside = shownRow(name, index);
        if (inside.isValid())
            return inside;
    }
    return QModelIndex();
}

void TestProjectMenu::select(const QStringList &names)
{
    QItemSelectionModel *selection = m_view->selectionModel();
    // The names are added one by one to an empty selection, so the order of the list is the order
    // of selecting; deleteOrder() relies on this.
    selection->clearSelection();
    for (const QString &name : names) {
        // Sequences show their names once loaded.
        QTRY_VERIFY2(shownRow(name).isValid(), qPrintable(name));
        // The row is looked up again after the wait, because an index taken earlier may no longer
        // hold once rows have loaded. If a row does not come, only this helper returns early: the
        // test is marked as failed but runs on.
        selection->setCurrentIndex(shownRow(name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Waits for the background deletions, then gives the paths of the DELETE requests in the order
// they arrived. The list covers everything since the log was last cleared. On a time-out it gives
// a text that equals no path, so that the comparison fails.
QStringList TestProjectMenu::deletes() const
{
    // Deletions are sent one after another on a background thread.
    if (!QTest::qWaitFor([this] { return !m_view->projectModel()->writesUnderWay(); }, 30000))
        return {QStringLiteral("(still deleting)")};
    QStringList paths;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "DELETE")
            paths << request.path;
    }
    return paths;
}

void TestProjectMenu::singleRowMenus_data()
{
    QTest::addColumn<QString>("row"); // empty: nothing selected, the project is the target
    QTest::addColumn<bool>("rights"); // "keb_file_restore" and "download"
    QTest::addColumn<QString>("clipboard"); // "", "text" or "sequences"
    QTest::addColumn<QStringList>("texts");
    const QString restore = QStringLiteral("Create Keb Restore Job from '%1'");
    QTest::newRow("project") << "" << false << ""
                             << QStringList {QStringLiteral("Create sequence"), QStringLiteral("Create folder")};
    // Pasting needs no right, only sequences on the clipboard; the restore entry needs its right.
    // Both are missing from the row above, which has neither.
    QTest::newRow("project, rights, sequences on the clipboard")
        << "" << true << "sequences"
        << QStringList {QStringLiteral("Create sequence"), QStringLiteral("Create folder"),
               QStringLiteral("Paste sequence"), restore.arg(QStringLiteral("Features"))};
    // The text is "72", the id of a stored sequence. It offers no paste all the same, because the
    // clipboard's format decides and not its content.
    QTest::newRow("project, text on the clipboard")
        << "" << false << "text" << QStringList {QStringLiteral("Create sequence"), QStringLiteral("Create folder")};
    // No "Delete folder" here, as Rushes still holds rows; the empty folder in the next row has
    // it.
    QTest::newRow("folder with rows") << "Rushes" << false << ""
                                      << QStringList {
                                             QStringLiteral("Create folder"), QStringLiteral("Create sequence")};
    // The entry reads "Paste Sequence" for a folder but "Paste sequence" for the project.
    // trigger() compares the case too, so tests must use the spelling of their target.
    QTest::newRow("empty folder, rights, sequences")
        << "Empty" << true << "sequences"
        << QStringList {QStringLiteral("Create folder"), QStringLiteral("Delete folder"),
               QStringLiteral("Create sequence"), QStringLiteral("Paste Sequence"),
               restore.arg(QStringLiteral("Empty"))};
    QTest::newRow("log entry") << "Sunrise" << false << ""
                               << QStringList {
                                      QStringLiteral("Delete 'Sunrise'"), QStringLiteral("Metadata Export...")};
    // Sequences are on the clipboard here as well, but a log entry cannot hold them, so no paste
    // is offered.
    QTest::newRow("log entry, rights") << "Sunrise" << true << "sequences"
                                       << QStringList {QStringLiteral("Delete 'Sunrise'"),
                                              restore.arg(QStringLiteral("Sunrise")),
                                              QStringLiteral("Metadata Export..."),
                                              QStringLiteral("Download Proxies...")};
    QTest::newRow("sequence") << "Cut A" << false << ""
                              << QStringList {QStringLiteral("Delete 'Cut A'"), QStringLiteral("Copy Sequence 'Cut A'"),
                                     QStringLiteral("Metadata Export...")};
}

void TestProjectMenu::singleRowMenus()
{
    QFETCH(QString, row);
    QFETCH(bool, rights);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, texts);
    putTree();
    show(features());
    if (rights)
        m_features = {Qorm::FeatureKebFileRestore, Qorm::FeatureDownload};
    if (clipboard == QLatin1String("text")) {
        QApplication::clipboard()->setText(QStringLiteral("72"));
    } else if (clipboard == QLatin1String("sequences")) {
        // setMimeData() passes the object to the clipboard, which deletes it, so it is not freed
        // here.
        auto *data = new QMimeData;
        data->setData(SequenceIds, bigEndian({72}));
        QApplication::clipboard()->setMimeData(data);
    }
    if (!row.isEmpty())
        select({row});
    // The menu belongs to the caller, who must delete it.
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu.get()), texts);
    for (QAction *action : menu->actions())
        QVERIFY(action->shortcut().isEmpty());
}

void TestProjectMenu::readOnlyProject_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("with the restore right") << true;
    QTest::newRow("without") << false;
}

// Bob's read-only project offers ada nothing but the restore job.
void TestProjectMenu::readOnlyProject()
{
    QFETCH(bool, restore);
    putTree();
    Qorm::ProjectData project = features();
    // Someone else's project is locked for ada only together with the read-only mark below, so the
    // test sets both.
    project.setOwner(QStringLiteral("bob"));
    project.setReadOnly(true);
    show(project);
    if (restore)
        m_features = {Qorm::FeatureKebFileRestore};
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    if (restore) {
        QCOMPARE(actionTexts(menu.get()), QStringList {QStringLiteral("Create Keb Restore Job from 'Features'")});
    } else {
        // No entries: the request shows nothing.
        QVERIFY(!menu || menu->actions().isEmpty());
        QVERIFY(m_calls.menus().isEmpty());
        // Goes the way of a real right-click: with nothing to offer, the view must not run a menu
        // at all, so the scripted calls record none.
        emit m_view->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(m_calls.menus().isEmpty());
    }
    // Nor are its folders deletable.
    select({QStringLiteral("Empty")});
    // Empty has no rows and would offer its deletion in ada's own project, so it is the project's
    // rights that withhold it here.
    menu.reset(m_view->contextMenu(QPoint()));
    QVERIFY(!actionTexts(menu.get()).contains(QStringLiteral("Delete folder")));
}

// "Delete folder" asks the view's own model: rows filtered out do not count.
void TestProjectMenu::deleteFolderFollowsTheFilter()
{
    putFolder(10, QStringLiteral("Rushes"));
    Qorm::LogEntryData log;
    log.setDatabaseEntryID(31);
    log.setName(QStringLiteral("Deep"), false);
    m_service.put(QStringLiteral("log_entries"), 31, log.toJSON(0).toMap());
    putEntry(21, QStringLiteral("log_entry_id"), 31, 10);
    show(features());
    select({QStringLiteral("Rushes")});
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    // With every kind of row shown, Deep sits under Rushes, and the folder does not count as
    // empty.
    QVERIFY(!actionTexts(menu.get()).contains(QStringLiteral("Delete folder")));
    // The pattern keeps Rushes and hides Deep beneath it, so the view's model now has no row
    // inside the folder.
    m_view->setFilter(QStringLiteral("Rushes"), false, false, false);
    // Selected again, because changing the filter rebuilds which rows are shown.
    select({QStringLiteral("Rushes")});
    menu.reset(m_view->contextMenu(QPoint()));
    QVERIFY(actionTexts(menu.get()).contains(QStringLiteral("Delete folder")));
}

void TestProjectMenu::selectionMenus()
{
    putTree();
    // Built by hand, since show() opens a single project and this part needs two.
    m_view = std::make_unique<ProjectView>();
    m_view->setModalCalls(&m_calls);
    m_view->setFeatureCheck([this](Qorm::Feature feature) { return m_features.contains(feature); });
    Qorm::ProjectData other(QStringLiteral("Other"), 6);
    other.setUuid(QUuid::createUuid());
    m_view->setProjects({features(), other});
    m_view->setFilter(QString(), true, true, true);
    // Two projects: nothing to delete, no menu.
    select({QStringLiteral("Features"), QStringLiteral("Other")});
    QVERIFY(!m_view->contextMenu(QPoint()));

    show(features());
    // A view of one project is rooted at that project, which hides the project's own row. Moving
    // the root up makes "Features" a row that can be selected.
    m_view->setRootIndex(QModelIndex());
    m_features = {Qorm::FeatureDownload};
    select({QStringLiteral("Features"), QStringLiteral("Empty")});
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    // The number counts the selected rows, including the project, although a project is not
    // deleted from this menu.
    QCOMPARE(actionTexts(menu.get()),
        (QStringList {QStringLiteral("Delete 2 Item(s)"), QStringLiteral("Download Proxies...")}));
    m_service.server().clearRequests();
    QVERIFY(trigger(menu.get(), QStringLiteral("Delete 2 Item(s)")));
    // Only the folder is sent. Of the three folders Rushes and Inner remain, and the project stays
    // in the model.
    QCOMPARE(deletes(), QStringList {QStringLiteral("/project_folders/11")});
    QCOMPARE(m_service.count(QStringLiteral("project_folders")), 2);
    QCOMPARE(m_view->projectModel()->projects().size(), 1);
}

void TestProjectMenu::deleteOrder_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("unselectedSequence");
    QTest::addColumn<QStringList>("deleted");
    // The one expected order, from the innermost outwards: the entry Deep, then Inner, then
    // Rushes. The first five rows select these three in different orders and expect the same
    // result.
    const QStringList all {QStringLiteral("/project_entries/21"), QStringLiteral("/project_folders/12"),
        QStringLiteral("/project_folders/10")};
    const QString rushes = QStringLiteral("Rushes");
    const QString inner = QStringLiteral("Inner");
    const QString deep = QStringLiteral("Deep");
    QTest::newRow("outer first") << QStringList {rushes, inner, deep} << false << all;
    QTest::newRow("inner first") << QStringList {inner, rushes, deep} << false << all;
    QTest::newRow("entry first") << QStringList {deep, inner, rushes} << false << all;
    QTest::newRow("entry, outer, inner") << QStringList {deep, rushes, inner} << false << all;
    QTest::newRow("inner, entry, outer") << QStringList {inner, deep, rushes} << false << all;
    // Cut B lies in Rushes and is not selected. Deep and Inner still go, which are the first two
    // paths, while Rushes has to stay.
    QTest::newRow("unselected sequence keeps the outer folder")
        << QStringList {rushes, inner, deep} << true << QStringList(all.mid(0, 2));
    // Deep is not selected, so Inner is not empty and stays; Rushes then still holds Inner and
    // stays too. Nothing is sent.
    QTest::newRow("inner folder alone stays while it holds its entry")
        << QStringList {inner, rushes} << false << QStringList();
}

// Entries go first, then each sub-folder before the folder holding it; a folder holding anything
// unselected stays.
void TestProjectMenu::deleteOrder()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, unselectedSequence);
    QFETCH(QStringList, deleted);
    putTree(unselectedSequence);
    show(features());
    select(selection);
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(menu);
    m_service.server().clearRequests();
    MessageCapture capture;
    // With more than one row selected the entry names a number and not a row, so its text is built
    // from the size of the selection.
    QVERIFY(trigger(menu.get(), QStringLiteral("Delete %1 Item(s)").arg(selection.size())));
    QCOMPARE(deletes(), deleted);
    // Fewer than three deletions means that a folder was kept back, and that must leave a trace in
    // the debug output.
    if (deleted.size() < 3)
        QVERIFY(capture.debugs().join(QLatin1Char('\n')).contains(QStringLiteral("folder still has children:")));
    // What was deleted left the tree; the rest is there.
    QCOMPARE(shownRow(QStringLiteral("Rushes")).isValid(), deleted.size() < 3);
    QVERIFY(shownRow(QStringLiteral("Sunrise")).isValid());
    QVERIFY(shownRow(QStringLiteral("Empty")).isValid());
}

void TestProjectMenu::deleteCurrentEntry()
{
    putTree();
    show(features());
    select({QStringLiteral("Sunrise")});
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    m_service.server().clearRequests();
    QVERIFY(trigger(menu.get(), QStringLiteral("Delete 'Sunrise'")));
    QCOMPARE(deletes(), QStringList {QStringLiteral("/project_entries/20")});
    QVERIFY(!shownRow(QStringLiteral("Sunrise")).isValid());

    // A refused deletion keeps the row.
    select({QStringLiteral("Empty")});
    menu.reset(m_view->contextMenu(QPoint()));
    // Only the next deletion of this folder fails, so the same menu entry works when it is
    // triggered again below.
    m_service.failNext("DELETE", QStringLiteral("/project_folders/11"), 500);
    QVERIFY(trigger(menu.get(), QStringLiteral("Delete folder")));
    // The log is not cleared between the steps, so the count grows: Sunrise, then the refused
    // folder, then the folder once more.
    QCOMPARE(deletes().size(), 2);
    QVERIFY(shownRow(QStringLiteral("Empty")).isValid());
    QCOMPARE(shownRow(QStringLiteral("Empty")).data().toString(), QStringLiteral("Empty"));
    QVERIFY(trigger(menu.get(), QStringLiteral("Delete folder")));
    QCOMPARE(deletes().size(), 3);
    QVERIFY(!shownRow(QStringLiteral("Empty")).isValid());
}

// A right-click runs the menu at the point mapped to global coordinates; the chosen entry acts.
void TestProjectMenu::requestRunsTheMenu()
{
    putTree();
    show(features());
    m_view->resize(400, 300);
    select({QStringLiteral("Empty")});
    // The choice has to be queued before the signal, since the menu is run and answered while the
    // signal is being handled.
    m_calls.chooseNext(QStringLiteral("Create folder"));
    const QPoint at(12, 7);
    emit m_view->customContextMenuRequested(at);
    QCOMPARE(m_calls.menus().size(), 1);
    QCOMPARE(m_calls.menuPositions().first(), m_view->viewport()->mapToGlobal(at));
    QTRY_VERIFY(!m_view->projectModel()->writesUnderWay());
    // The tree has three folders; the new one makes four.
    QCOMPARE(m_service.count(QStringLiteral("project_folders")), 4);
    // The service has just given out the id before its next one, so this is the record of the new
    // folder. Its parent is 11, the selected folder Empty.
    const QVariantMap created = m_service.record(QStringLiteral("project_folders"), m_service.nextId() - 1);
    QCOMPARE(created.value(QStringLiteral("parent_folder_id")).toInt(), 11);
}

void TestProjectMenu::copyAndPasteSequence()
{
    putTree();
    m_service.put(QStringLiteral("projects"), 6, Qorm::ProjectData(QStringLiteral("Other"), 6).toJSON(0).toMap());
    show(features());
    select({QStringLiteral("Cut A")});
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Copy Sequence 'Cut A'")));
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->data(SequenceIds), bigEndian({72}));

    // The spy starts before the paste, as the signal comes later from the event loop and must not
    // be missed.
    QSignalSpy chosen(m_view.get(), &ProjectView::entryChosen);
    select({QStringLiteral("Empty")});
    menu.reset(m_view->contextMenu(QPoint()));
    m_service.server().clearRequests();
    QVERIFY(trigger(menu.get(), QStringLiteral("Paste Sequence")));
    // The clone is made on a background thread; its row follows.
    QTRY_COMPARE(chosen.count(), 1);
    int clones = 0;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "POST" && request.path == QLatin1String("/sequences")) {
            // The clone is asked of the service by naming the source in the query; the sequence's
            // content is not sent from here.
            QCOMPARE(request.queryItems().queryItemValue(QStringLiteral("source")), QStringLiteral("72"));
            ++clones;
        }
    }
    QCOMPARE(clones, 1);
    QCOMPARE(chosen.count(), 1);
    const AssetEntry entry = chosen.first().first().value<AssetEntry>();
    QVERIFY(entry.sequence);
    const int cloneId = entry.sequence->db_id();
    QVERIFY(cloneId > 0);
    // The folder must hold a sequence of its own and not a second reference to the copied one.
    QVERIFY(cloneId != 72);
    QCOMPARE(entry.projectID, -1);
    // The clone sits in the folder and is current; the copied sequence is as it was.
    const QModelIndex current = m_view->sortModel()->mapToSource(m_view->currentIndex());
    QCOMPARE(current.parent().data().toString(), QStringLiteral("Empty"));
    QCOMPARE(m_view->projectModel()->entry(current).sequence->db_id(), cloneId);
    QCOMPARE(m_service.record(QStringLiteral("sequences"), 72).value(QStringLiteral("name")).toString(),
        QStringLiteral("Cut A"));
    // Pasting leaves the clipboard as it was, so the same sequence can be pasted again.
    QCOMPARE(QApplication::clipboard()->mimeData()->data(SequenceIds), bigEndian({72}));
}

// A clone the service refuses is skipped; the next id is still pasted, each with its signal.
void TestProjectMenu::pasteSkipsFailedClones()
{
    putTree();
    show(features());
    auto *data = new QMimeData;
    // Ten bytes: the ids 99 and 72, then two bytes that make no whole id. No sequence 99 is
    // stored, so its clone is refused, and the stray end must not be read as a third id.
    data->setData(SequenceIds, bigEndian({99, 72}) + QByteArray("\x01\x02", 2));
    QApplication::clipboard()->setMimeData(data);
    QSignalSpy chosen(m_view.get(), &ProjectView::entryChosen);
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Paste sequence")));
    QTRY_COMPARE(chosen.count(), 1);
    // The project holds Rushes, Empty, Sunrise and Cut A; the one clone that worked makes five.
    QCOMPARE(m_view->projectModel()->rowCount(m_view->projectModel()->index(0, 0)), 5);
}

// The service holds the clone: the event loop turns, a second paste sends nothing, and the
// row follows the answer; a new sequence's row likewise.
void TestProjectMenu::pasteAndCreateLeaveTheGuiThreadFree()
{
    putTree();
    show(features());
    auto *data = new QMimeData;
    data->setData(SequenceIds, bigEndian({72}));
    QApplication::clipboard()->setMimeData(data);
    QSignalSpy chosen(m_view.get(), &ProjectView::entryChosen);
    m_service.server().clearRequests();
    m_service.holdNext("POST", QStringLiteral("/sequences"));
    GuiGapProbe probe;
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Paste sequence")));
    QTRY_VERIFY(m_service.heldWaiting());
    // The first clone is still held, so this second trigger must be dropped and not queued: one
    // POST is counted after the release.
    QVERIFY(trigger(menu.get(), QStringLiteral("Paste sequence")));
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QCOMPARE(chosen.count(), 0);
    m_service.releaseHeld();
    QTRY_COMPARE(chosen.count(), 1);
    QVERIFY(chosen.first().first().value<AssetEntry>().sequence);
    QCOMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("POST /sequences")).size(), 1);
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));

    // A new sequence under the project, which reads "(adding…)" until it is made.
    const QModelIndex projectRow = m_view->projectModel()->index(0, 0);
    const int rows = m_view->projectModel()->rowCount(projectRow);
    m_service.holdNext("POST", QStringLiteral("/sequences"));
    // The paste made its clone the current row. Both the current row and the selection are
    // cleared, so that the project becomes the target again.
    m_view->setCurrentIndex(QModelIndex());
    m_view->selectionModel()->clearSelection();
    menu.reset(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Create sequence")));
    QTRY_VERIFY(m_service.heldWaiting());
    QCOMPARE(projectRow.data().toString(), QStringLiteral("Features (adding…)"));
    // No row may appear before the service has made the sequence, since a refusal would then leave
    // a row with nothing behind it.
    QCOMPARE(m_view->projectModel()->rowCount(projectRow), rows);
    m_service.releaseHeld();
    // The spy still holds the signal of the paste, so the new sequence brings the count to two.
    QTRY_COMPARE(chosen.count(), 2);
    QCOMPARE(m_view->projectModel()->rowCount(projectRow), rows + 1);
    QCOMPARE(projectRow.data().toString(), QStringLiteral("Features"));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
}

// Checks the flattening of a folder structure by itself, without a view or a service. Sub-folders
// come before the folder's own items, and a sequence is opened up into its entries in their order.
void TestProjectMenu::restoreEntriesOrder()
{
    const auto clip = [](int id) {
        Qorm::ClipData data;
        data.setClipID(id);
        data.metaData().setTimecodeIn(tc(QStringLiteral("01:00:00:00")));
        data.metaData().setTimecodeOut(tc(QStringLiteral("01:00:10:00")));
        return Qorm::ClipPtr(new Qorm::Clip(data, false));
    };
    Qorm::Projects::FolderStructure inner;
    Qorm::Projects::FolderStructureItem single;
    single.clip = clip(1);
    single.in = tc(QStringLiteral("01:00:01:00"));
    single.out = tc(QStringLiteral("01:00:02:00"));
    inner.items << single;
    Qorm::Projects::FolderStructure folder;
    folder.name = QStringLiteral("Rushes");
    folder.subFolders << inner;
    Qorm::Projects::FolderStructureItem sequence;
    // Clip 2 stands in the sequence twice, so a result that dropped repeated clips would come out
    // one entry short.
    sequence.sequence = Qorm::SequencePtr(
        new Qorm::Sequence(QList<Qorm::ClipPtr> {clip(2), clip(3), clip(2)}, Qorm::Sequence::SEQUENCE_CAPTURE));
    folder.items << sequence;
    // An item holding neither adds nothing.
    folder.items << Qorm::Projects::FolderStructureItem();

    const Keb::KebRestoreEntryList entries = ProjectView::restoreEntries(folder);
    const QList<Qorm::SequenceEntry> inSequence = sequence.sequence->entries();
    QCOMPARE(inSequence.size(), 3);
    // One entry for the single clip in the sub-folder and three for the sequence. The empty item
    // adds none.
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(0).clip->clipID(), 1);
    QCOMPARE(entries.at(0).start, single.in);
    QCOMPARE(entries.at(0).end, single.out);
    // A single clip has no name of its own to give, while the entries of a sequence keep theirs.
    QVERIFY(entries.at(0).name.isEmpty());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(entries.at(i + 1).clip, inSequence.at(i).clip());
        QCOMPARE(entries.at(i + 1).start, inSequence.at(i).start());
        QCOMPARE(entries.at(i + 1).end, inSequence.at(i).end());
        QCOMPARE(entries.at(i + 1).name, inSequence.at(i).name());
    }
    QVERIFY(ProjectView::restoreEntries(Qorm::Projects::FolderStructure()).isEmpty());
}

void TestProjectMenu::restoreJob_data()
{
    QTest::addColumn<QString>("row"); // empty: nothing selected
    QTest::addColumn<QString>("name"); // empty: no job
    QTest::addColumn<QList<int>>("clips");
    QTest::newRow("nothing selected, one project") << ""
                                                   << "Features" << QList<int> {1, 2};
    QTest::newRow("log entry") << "Sunrise"
                               << "Sunrise" << QList<int> {1, 2};
    // Rushes leads only to Deep, which has no clips. The menu still offers the job, but triggering
    // it must send no signal.
    QTest::newRow("folder without clips") << "Rushes"
                                          << "" << QList<int>();
}

void TestProjectMenu::restoreJob()
{
    QFETCH(QString, row);
    QFETCH(QString, name);
    QFETCH(QList<int>, clips);
    putTree();
    show(features());
    m_features = {Qorm::FeatureKebFileRestore};
    if (!row.isEmpty())
        select({row});
    QSignalSpy jobs(m_view.get(), &ProjectView::createRestoreJob);
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    // With nothing selected the only project is the target, so its name stands in the entry and in
    // the job.
    const QString shown = row.isEmpty() ? QStringLiteral("Features") : row;
    QVERIFY(trigger(menu.get(), QStringLiteral("Create Keb Restore Job from '%1'").arg(shown)));
    if (name.isEmpty()) {
        QCOMPARE(jobs.count(), 0);
        return;
    }
    QCOMPARE(jobs.count(), 1);
    QCOMPARE(jobs.first().at(0).toString(), name);
    const auto entries = jobs.first().at(1).value<Keb::KebRestoreEntryList>();
    QList<int> ids;
    for (const Keb::KebRestoreEntry &entry : entries)
        ids << entry.clip->clipID();
    // The log entry crosses both chunks of its capture, so it gives one entry per clip, in chunk
    // order.
    QCOMPARE(ids, clips);
    // The log entry's section of each chunk.
    QCOMPARE(entries.first().start, tc(QStringLiteral("00:00:50:00")));
    QCOMPARE(entries.last().end, tc(QStringLiteral("00:01:10:00")));
}

void TestProjectMenu::downloadProxies()
{
    putTree();
    show(features());
    m_features = {Qorm::FeatureDownload};
    select({QStringLiteral("Sunrise"), QStringLiteral("Deep")});
    QList<int> offered;
    // Queued before the entry is triggered, since the dialog is answered while trigger() runs.
    // Rejecting it ends the test there without a download.
    m_calls.dialogNext([&offered](QDialog *dialog) {
        auto *download = qobject_cast<DownloadProxyDialog *>(dialog);
        if (download) {
            for (const AssetEntry &entry : download->entries())
                offered << entry.clip->clipID();
        }
        return int(QDialog::Rejected);
    });
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Download Proxies...")));
    // Sunrise is offered as its two clips. Deep adds nothing and does not keep the dialog from
    // opening.
    QCOMPARE(offered, (QList<int> {1, 2}));

    // Rows without clips open nothing.
    select({QStringLiteral("Empty"), QStringLiteral("Deep")});
    menu.reset(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Download Proxies...")));
    // No answer was queued for this second try. If a dialog had opened, it would be listed as
    // unexpected and cleanup() would fail the test.
    QCOMPARE(m_calls.pending(), 0);
}

void TestProjectMenu::exportDialog_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("clips");
    QTest::addColumn<int>("logEntries");
    // The stored sequence has no entries, so the export opens with nothing to list.
    QTest::newRow("sequence") << "Cut A" << 0 << 0;
    // The capture has two chunks but is exported as one clip, carrying its one log entry.
    QTest::newRow("log entry over a capture") << "Sunrise" << 1 << 1;
}

void TestProjectMenu::exportDialog()
{
    QFETCH(QString, row);
    QFETCH(int, clips);
    QFETCH(int, logEntries);
    putTree();
    show(features());
    select({row});
    // Starts at -1, so that a dialog that has not opened yet is told apart from one that shows 0
    // clips, as in the sequence row.
    int shownClips = -1;
    int shownLogEntries = 0;
    int others = -1;
    m_calls.dialogNext([&](QDialog *dialog) {
        auto *exporter = qobject_cast<MetaDataExportDialog *>(dialog);
        if (exporter) {
            shownClips = exporter->clips().size();
            for (const AssetIO::ClipExport &clip : exporter->clips())
                shownLogEntries += clip.logEntries.size();
            others = exporter->images().size() + exporter->files().size();
        }
        return int(QDialog::Rejected);
    });
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Metadata Export...")));
    // The log entries are fetched off the GUI thread before the dialog opens.
    QTRY_COMPARE(shownClips, clips);
    QCOMPARE(shownLogEntries, logEntries);
    QCOMPARE(others, 0);
}

void TestProjectMenu::exportWithoutTheLogEntriesSaysSo_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("refused") << "refused";
    QTest::newRow("silent") << "silent";
    QTest::newRow("sign-in page") << "sign-in page";
}

// The capture's entries the service did not give leave the export closed (its file would read as
// a clip never logged) and the error box says why; the menu works again after.
void TestProjectMenu::exportWithoutTheLogEntriesSaysSo()
{
    QFETCH(QString, fault);
    putTree();
    show(features());
    select({QStringLiteral("Sunrise")});
    // A failed check returns from the middle of the test, and the client and the service are
    // shared by all tests, so the settings have to be put back on every way out.
    const auto restore = qScopeGuard([this] {
        m_client->setTimeout(60);
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
    });
    // Shortened so that the row with the silent service gives up soon and not after the usual
    // wait.
    m_client->setTimeout(1);
    if (fault == QLatin1String("silent"))
        m_service.setSilent(true);
    else if (fault == QLatin1String("refused"))
        QVERIFY(m_service.server().setRefusing(true));
    else
        m_service.answerNext("GET", QStringLiteral("/log_entries"),
            TestHttp::Reply::text(200, "<html><head><title>Sign in</title></head></html>", "text/html"));
    bool opened = false;
    // Queued although no dialog should come: if one opens after all, the flag shows it and the
    // test does not hang on it.
    m_calls.dialogNext([&](QDialog *) {
        opened = true;
        return int(QDialog::Rejected);
    });
    m_calls.answerNext(QMessageBox::Ok);
    const int boxesBefore = m_calls.boxes().size();
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(menu.get(), QStringLiteral("Metadata Export...")));
    QTRY_COMPARE_WITH_TIMEOUT(m_calls.boxes().size(), boxesBefore + 1, 20000);
    const ModalCalls::MessageBox box = m_calls.boxes().last();
    QCOMPARE(box.title, QStringLiteral("Export"));
    // The advice differs with the cause. Here the service did answer, only with the wrong thing,
    // so the text names what came; in the other rows it could not be reached, and the text says to
    // wait until it answers.
    if (fault == QLatin1String("sign-in page")) {
        QCOMPARE(box.text,
            QStringLiteral("The log entries of Sunrise could not be read: the metadata service answered with a web "
                           "page titled \"Sign in\", not a list of log entries. No file was written: export again "
                           "once the service gives them."));
    } else {
        QVERIFY2(box.text.startsWith(QStringLiteral(
                     "The log entries of Sunrise could not be read: the metadata service cannot be reached (")),
            qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("). No file was written: export again once it answers.")));
    }
    QVERIFY(!opened);
    m_service.setSilent(false);
    m_service.server().setRefusing(false);
    // Once it answers, the export opens with the entry.
    int shownLogEntries = -1;
    // The dialog script from above was not used and is still queued. It has to go, or it would
    // answer the export that follows.
    m_calls.clear();
    m_calls.dialogNext([&](QDialog *dialog) {
        // value(0) gives an empty export when there are no clips, so the comparison fails with 0
        // and nothing is read past the end.
        if (auto *exporter = qobject_cast<MetaDataExportDialog *>(dialog))
            shownLogEntries = exporter->clips().value(0).logEntries.size();
        return int(QDialog::Rejected);
    });
    std::unique_ptr<QMenu> again(m_view->contextMenu(QPoint()));
    QVERIFY(trigger(again.get(), QStringLiteral("Metadata Export...")));
    QTRY_COMPARE(shownLogEntries, 1);
}

void TestProjectMenu::automation_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<bool>("result");
    // A template is set here too, so it is the unavailable service alone that removes the submenu.
    QTest::newRow("unavailable") << false << QStringList {QStringLiteral("Transcode")} << true;
    QTest::newRow("no template applies") << true << QStringList() << true;
    QTest::newRow("two templates") << true << QStringList {QStringLiteral("Transcode"), QStringLiteral("Publish")}
                                   << true;
    QTest::newRow("trigger refused") << true << QStringList {QStringLiteral("Transcode")} << false;
}

void TestProjectMenu::automation()
{
    QFETCH(bool, available);
    QFETCH(QStringList, templates);
    QFETCH(bool, result);
    // Lives on the stack of this test; cleanup() uninstalls it afterwards.
    FakeAutomation service;
    service.available = available;
    service.templates = templates;
    service.triggerResult = result;
    SimpleAutomationService::install(&service);
    putTree();
    show(features());
    select({QStringLiteral("Sunrise")});
    std::unique_ptr<QMenu> menu(m_view->contextMenu(QPoint()));
    QAction *submenu = actionNamed(menu.get(), QStringLiteral("Automation..."));
    // Without a usable template there must be no submenu at all, not even an empty one.
    if (!available || templates.isEmpty()) {
        QVERIFY(!submenu);
        return;
    }
    QVERIFY(submenu && submenu->menu());
    QCOMPARE(actionTexts(submenu->menu()), templates);
    MessageCapture capture;
    // Takes the last entry, so with two templates the name that arrives, "Publish", must come from
    // the chosen entry and not from the first in the list.
    submenu->menu()->actions().last()->trigger();
    QCOMPARE(service.triggered.size(), 1);
    QCOMPARE(service.triggered.first().first, templates.last());
    QCOMPARE(service.triggered.first().second, 1);
    QCOMPARE(service.locations.first(), false);
    // The warning appears exactly when the service turned the trigger down; a successful one stays
    // silent.
    QCOMPARE(capture.warnings().contains(QStringLiteral("failed to trigger template")), !result);
}

QTEST_MAIN(TestProjectMenu)
#include "tst_projectmenu.moc"
