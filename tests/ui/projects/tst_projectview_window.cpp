// The project view in a real window under Xvfb, as a host window would embed it: a project of
// the metadata stand-in expanded, its rows drawn (the screenshot checked for size and content),
// and a log entry renamed the way a user does it, by double-clicking its name and typing; then
// the project browser in a window: the user picks the project in the combo, and makes a folder
// from the context menu of an empty folder (the menu answered through scripted modal calls).
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "RequestTargets.h"
#include "ScriptedModalCalls.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "model/users/User.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectBrowser.h"
#include "ui/projects/ProjectModelItemDelegate.h"
#include "ui/projects/ProjectView.h"
#include "ui/resources/KitResources.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

#include <memory>

class TestProjectViewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void expandedProjectIsDrawnAndRenamed();
    void browserRoad();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    // QormAPI is given only a raw pointer to this client, so it has to be told to let go before
    // the client is destroyed.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestProjectViewWindow::initTestCase()
{
    KitResources::install();
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DatabaseTest::DirectConnection direct;
    // Emptied first, so rows left by an earlier run cannot clash with the insert; the current user
    // set below has to carry the inserted name.
    QVERIFY(direct.empty({QStringLiteral("admin.users")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES( 'ada' )")));
    User::current().setUserName(QStringLiteral("ada"));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    // Built only after the service has started, as it needs the port the service listens on.
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    m_service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    m_service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    m_service.put(QStringLiteral("projects"), 5,
        {{QStringLiteral("project_id"), 5}, {QStringLiteral("name"), "Features"},
            {QStringLiteral("project_uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    // A null parent puts both folders at the top of project 5: 10 is "Rushes" and 11 is "Cuts".
    // With entry 20 below they make the three rows both tests wait for.
    for (int id : {10, 11}) {
        m_service.put(QStringLiteral("project_folders"), id,
            {{QStringLiteral("project_folder_id"), id}, {QStringLiteral("project_id"), 5},
                {QStringLiteral("name"), id == 10 ? QStringLiteral("Rushes") : QStringLiteral("Cuts")},
                {QStringLiteral("parent_folder_id"), QVariant()}});
    }
    m_service.put(QStringLiteral("log_entries"), 30,
        {{QStringLiteral("log_entry_id"), 30}, {QStringLiteral("name"), "Sunrise"}, {QStringLiteral("rating"), 4}});
    // The entry has no name of its own here: it points to log entry 30, "Sunrise". Renaming its
    // row therefore has to change the log entry's record.
    m_service.put(QStringLiteral("project_entries"), 20,
        {{QStringLiteral("project_entry_id"), 20}, {QStringLiteral("project_id"), 5},
            {QStringLiteral("parent_folder_id"), QVariant()}, {QStringLiteral("log_entry_id"), 30}});
}

void TestProjectViewWindow::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    // Cleanup also runs when the setup failed early, possibly before a connection was opened.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

void TestProjectViewWindow::expandedProjectIsDrawnAndRenamed()
{
    QMainWindow window;
    auto *view = new ProjectView(&window);
    view->setItemDelegate(new ProjectModelItemDelegate(view));
    window.setCentralWidget(view);
    window.resize(640, 360);
    Qorm::ProjectData project(QStringLiteral("Features"), 5);
    project.setUuid(QUuid::createUuid());
    view->setProject(project);
    view->setFilter(QString(), true, true, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The project's rows come from a background read.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);

    const QImage shot = window.grab().toImage();
    // A grab is measured in device pixels: at a ratio of 2, the 640 x 360 window gives an image of
    // 1280 x 720.
    QCOMPARE(shot.size(), window.size() * window.devicePixelRatioF());
    QSet<QRgb> colours;
    // Every fourth pixel each way is enough to tell a drawn window from a blank one: 160 x 90
    // samples at a ratio of 1.
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    }
    QVERIFY2(colours.size() > 3, "the window is blank");
    shot.save(QDir::temp().filePath(QStringLiteral("zuredi-projectview.png")));

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The log entry's name, right of its icon: a click selects it, F2 opens the name editor.
    const QModelIndex sunrise = view->model()->index(2, 0, view->rootIndex());
    QCOMPARE(sunrise.data().toString(), QStringLiteral("Sunrise"));
    const QRect cell = view->visualRect(sunrise);
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 10, cell.center().y()));
    QCOMPARE(view->selectedEntries().size(), 1);
    QTest::keyClick(view, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    // Item views make their editors children of the viewport.
    QTRY_VERIFY((editor = view->viewport()->findChild<QLineEdit *>()) != nullptr);
    // The typed text has to replace the old name, not be added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Dawn"));
    m_service.server().clearRequests();
    QTest::keyClick(editor, Qt::Key_Return);
    // The index is looked up afresh at each try, so none is held while the model changes. The two
    // checks after it do not retry: the PUT must have been handled by the time the new name shows.
    QTRY_COMPARE(view->model()->index(2, 0, view->rootIndex()).data().toString(), QStringLiteral("Dawn"));
    QVERIFY(TestHttp::targets(m_service.server().requests()).contains(QStringLiteral("PUT /log_entries/30")));
    QCOMPARE(m_service.record(QStringLiteral("log_entries"), 30).value(QStringLiteral("name")).toString(),
        QStringLiteral("Dawn"));
}

void TestProjectViewWindow::browserRoad()
{
    QMainWindow window;
    auto *browser = new ProjectBrowser(&window);
    ScriptedModalCalls calls;
    // Menus are answered by the script; a real one would block the test waiting for a user.
    browser->setModalCalls(&calls);
    browser->setRights([] { return false; }, [](Qorm::Feature) { return false; });
    window.setCentralWidget(browser);
    window.resize(480, 520);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *combo = browser->findChild<QComboBox *>(QStringLiteral("projectsComboBox"));
    QTRY_COMPARE(combo->count(), 2);
    auto *view = browser->projectView();
    // The combo already lists the project, but the tree stays empty until the user makes a choice.
    QCOMPARE(view->model()->rowCount(view->rootIndex()), 0);

    // The user steps to "All" and back to the project with the keyboard.
    QSignalSpy chosen(browser, &ProjectBrowser::projectChosen);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.last().first().toString(), QStringLiteral("Features"));
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);

    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.size(), window.size() * window.devicePixelRatioF());
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    }
    QVERIFY2(colours.size() > 3, "the window is blank");
    shot.save(QDir::temp().filePath(QStringLiteral("zuredi-projectbrowser.png")));

    // A right-click on the empty folder "Cuts" offers to make a folder inside it.
    QModelIndex cuts;
    // Found by name, so the test does not depend on how the rows are sorted.
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
        if (index.data().toString() == QLatin1String("Cuts"))
            cuts = index;
    }
    QVERIFY(cuts.isValid());
    const QRect cell = view->visualRect(cuts);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The answer must be queued before the event is sent, because the menu opens and is answered
    // inside sendEvent().
    calls.chooseNext(QStringLiteral("Create folder"));
    m_service.server().clearRequests();
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &click);
    QCOMPARE(calls.menus().size(), 1);
    QVERIFY(calls.menus().first().contains(QStringLiteral("Create sequence")));
    // Sent on a background thread.
    QTRY_VERIFY(TestHttp::targets(m_service.server().requests()).contains(QStringLiteral("POST /project_folders")));
    // A plain index, not a persistent one: it serves here only as long as the new folder arrives
    // beneath "Cuts" without the top-level rows being reset or moved.
    QTRY_VERIFY(view->model()->hasChildren(cuts));
    QVERIFY(calls.unexpected().isEmpty());
}

QTEST_MAIN(TestProjectViewWindow)
#include "tst_projectview_window.moc"
