// The project browser over the metadata stand-in: the project combo and its pseudo items,
// choosing by name, the buttons per user, removing projects with and without items, the
// details and add dialogs, and the project messages of the bus (also through the in-memory
// broker). Item counts come from the MariaDB fixture; message boxes and dialogs are answered
// through scripted modal calls.
#include "DatabaseTestSupport.h"
#include "FakeBroker.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "RequestTargets.h"
#include "ScriptedModalCalls.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"
#include "model/users/User.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectBrowser.h"
#include "ui/projects/ProjectDetailsDialog.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectView.h"
#include "ui/resources/KitResources.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

const QString busHost = QStringLiteral("10.9.0.25");

// The broker is created on first use and deliberately not deleted: it stays valid for the message
// handler singleton, which was given its factory, whatever the order of destruction at exit.
FakeBroker &broker()
{
    static FakeBroker *instance = new FakeBroker;
    return *instance;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, apart from the four special
// ones around them; a slot ending in _data supplies the rows for the slot of the same name. The
// helpers below are ordinary methods, so they are not run as tests. They dereference m_browser,
// which is null until a test creates it.
class TestProjectBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void noProjects();
    void comboInNameOrder();
    void choosingByName_data();
    void choosingByName();
    void onlyTheLastChoiceIsShown();
    void comboFillLeavesTheGuiThreadFree();
    void projectsNotReadSaySo_data();
    void projectsNotReadSaySo();
    void projectsAnsweredOtherwiseSaySo();
    void ownerCheckOffTheGuiThread_data();
    void ownerCheckOffTheGuiThread();
    void detailsReadOffTheGuiThread();
    void removalOffTheGuiThread_data();
    void removalOffTheGuiThread();
    void changedProjectFoundById();
    void buttons_data();
    void buttons();
    void removal_data();
    void removal();
    void selectionAfterRemoval_data();
    void selectionAfterRemoval();
    void detailsChangeTheView();
    void addProject();
    void messages_data();
    void messages();
    void removedMessageThroughTheBroker();
    void openEntry();
    void signalsPassOn();

private:
    // The default owner is the user that init() logs in, so a project put without an owner belongs
    // to the current user.
    void putProject(int id, const QString &name, const QString &owner = QStringLiteral("ada"));
    // A browser, started, over the stored projects.
    void start(bool administrator = false, bool createProjects = false);
    // Looked up by object name on each call, so the result follows the browser a test has just
    // made. It is null while the browser has no such child.
    QComboBox *combo() const { return m_browser->findChild<QComboBox *>(QStringLiteral("projectsComboBox")); }
    QStringList comboTexts() const;
    QStringList shownProjects() const;
    // Whether the browser's reads and writes have all answered.
    bool settled() const
    {
        // Waiting spins the event loop, which the background answers need to arrive. True means
        // that nothing is under way, not that the reads succeeded: between two tries after a
        // failed read the browser is not loading either, which is what isWaitingToRetry() tells
        // apart.
        return QTest::qWaitFor([this] { return !m_browser->isLoading(); }, 30000);
    }
    QPushButton *button(const char *name) const { return m_browser->findChild<QPushButton *>(QLatin1String(name)); }
    SystemMessageHandlerInterface *receiver() const;

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    mutable TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    // Declared after the register and the client, so it would be destroyed before them, but before
    // m_calls, which would be gone first. The browser holds a pointer to m_calls, and cleanup()
    // therefore resets it after each test instead of leaving it to the destructor.
    std::unique_ptr<ProjectBrowser> m_browser;
    ScriptedModalCalls m_calls;
};

// A failed check here keeps the tests from running at all. What is set up here, unlike the work of
// init(), is shared by all the tests and has to be left by them as they found it.
void TestProjectBrowser::initTestCase()
{
    SystemMessageHandlerEnvironment bus;
    bus.transportFactory = broker().factory();
    // The in-memory transport is put in place before the first call of instance() here, so that
    // the handler is given the broker's factory before it is told which host to connect to.
    SystemMessageHandler::setInstanceEnvironment(bus);
    SystemMessageHandler::instance()->setProvider(busHost);
    KitResources::install();
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestProjectBrowser::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DatabaseTest::DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("admin.users"), QStringLiteral("qorm_bins.link_project_items")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES( 'ada' ), ( 'bob' )")));
    // The current user decides who counts as owner in the button tests: ada owns what putProject()
    // stores by default, bob is the other user.
    User::current().setUserName(QStringLiteral("ada"));
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    m_service.reset();
    m_service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_service.setUuidKey(QStringLiteral("projects"), QStringLiteral("project_uuid"));
    m_service.setPostAssignsUuid(QStringLiteral("projects"));
    m_service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    m_service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    m_service.setIdKey(QStringLiteral("users"), QStringLiteral("user_id"));
    m_calls.clear();
}

// The browser and the register go before the checks, because a failed QVERIFY2 returns at once and
// would otherwise leave them alive into the next test. The two checks cover both directions: a box
// or dialog nobody scripted, and a scripted answer nobody asked for. Tests rely on this and do not
// repeat it.
void TestProjectBrowser::cleanup()
{
    m_browser.reset();
    m_register.reset();
    QVERIFY2(m_calls.unexpected().isEmpty(), qPrintable(m_calls.unexpected().join(QLatin1Char(','))));
    QCOMPARE(m_calls.pending(), 0);
}

void TestProjectBrowser::cleanupTestCase()
{
    // Takes the pointer back while the client still exists; m_client itself is destroyed later,
    // together with the test object.
    QormAPI::setClientForTesting(nullptr);
    // Asking first avoids creating a connection merely to remove it, for instance when
    // initTestCase() failed before one was opened.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

void TestProjectBrowser::putProject(int id, const QString &name, const QString &owner)
{
    Qorm::ProjectData project(name, id);
    project.setUuid(QUuid::createUuid());
    project.setOwner(owner);
    // Everybody sees it, whoever owns it.
    project.setPublic(true);
    m_service.put(QStringLiteral("projects"), id, project.toJSON(0).toMap());
}

// Makes the browser and waits until its first reads are over. The checks in here return from this
// helper only, so after a failure the calling test is marked as failed but still runs on. A test
// that holds or breaks the first read must not use it, as the combo would stay empty until the
// wait runs out.
void TestProjectBrowser::start(bool administrator, bool createProjects)
{
    m_browser = std::make_unique<ProjectBrowser>();
    m_browser->setModalCalls(&m_calls);
    // The calls and the rights are set before control returns to the event loop, and so before the
    // browser's start uses them. The flags are captured by value because the browser keeps the
    // functions after this method has returned.
    m_browser->setRights([administrator] { return administrator; },
        [createProjects](Qorm::Feature feature) { return createProjects && feature == Qorm::FeatureCreateProjects; });
    // The start runs on the first pass of the event loop; the projects are read in the
    // background.
    QTRY_VERIFY(combo()->count() > 0);
    QVERIFY(settled());
}

// Gives each entry as its text and its item data, so that order, name and id are compared in one
// go: project "a" with id 2 reads "a=2". The pseudo items carry negative numbers, "All=-1" and
// "Click '+' to add:=-2", and so cannot be taken for a project.
QStringList TestProjectBrowser::comboTexts() const
{
    QStringList texts;
    for (int i = 0; i < combo()->count(); ++i)
        texts << combo()->itemText(i) + QLatin1Char('=') + QString::number(combo()->itemData(i).toInt());
    return texts;
}

// Waits first, so callers need no settled() of their own. On a timeout it returns a text no
// project has, which makes a comparison fail with a readable reason and also fails a check for an
// empty view. The names come in the order of the model; tests that don't care about the order sort
// them.
QStringList TestProjectBrowser::shownProjects() const
{
    // The chosen projects are read on a background thread.
    if (!QTest::qWaitFor([this] { return !m_browser->isLoading(); }, 30000))
        return {QStringLiteral("(still loading)")};
    QStringList names;
    for (const Qorm::ProjectData &project : m_browser->projectView()->projectModel()->projects())
        names << project.name();
    return names;
}

// Finds the browser's own message receiver among its direct children. Calling it directly delivers
// a message synchronously and returns whether it was handled, which the way through the bus would
// not show.
SystemMessageHandlerInterface *TestProjectBrowser::receiver() const
{
    for (QObject *child : m_browser->children()) {
        if (auto *found = qobject_cast<SystemMessageHandlerInterface *>(child))
            return found;
    }
    return nullptr;
}

// With no projects the combo still has one entry, the pseudo item, which is why start() can wait
// for a count above zero here too. selectedProject() returns that item's text as it stands.
void TestProjectBrowser::noProjects()
{
    start();
    QCOMPARE(comboTexts(), QStringList {QStringLiteral("Click '+' to add:=-2")});
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("Click '+' to add:"));
    QVERIFY(!m_browser->findChild<QPushButton *>(QStringLiteral("removeProjectButton"))->isEnabled());
    QVERIFY(m_browser->findChild<QPushButton *>(QStringLiteral("settingsButton"))->isEnabled());
    // No project: the details open nothing (an unexpected dialog would show in cleanup).
    QTest::mouseClick(m_browser->findChild<QPushButton *>(QStringLiteral("settingsButton")), Qt::LeftButton);
    QVERIFY(settled());
    QVERIFY(m_browser->refresh());
    QVERIFY(shownProjects().isEmpty());
}

// The ids are chosen so that the three possible orders differ: as put b, c, a; by id c, a, b; by
// name a, b, c. "All" comes after the projects and is not sorted among them.
void TestProjectBrowser::comboInNameOrder()
{
    putProject(3, QStringLiteral("b"));
    putProject(1, QStringLiteral("c"));
    putProject(2, QStringLiteral("a"));
    start();
    QCOMPARE(comboTexts(), (QStringList {"a=2", "b=3", "c=1", "All=-1"}));
    // The start shows nothing: the combo's first item, the tree still empty.
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("a"));
    QVERIFY(shownProjects().isEmpty());
    QVERIFY(!m_browser->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"))->accessibleName().isEmpty());
}

// The view starts at "a" in each row. "All" is refused without allowRestricted: the view stays and
// no signal comes. Choosing what is already chosen is silent unless it is marked as the first
// time. "B" matches no project, since case counts: the signal is sent all the same, while the view
// keeps "a".
void TestProjectBrowser::choosingByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("firstTime");
    QTest::addColumn<bool>("allowRestricted");
    QTest::addColumn<QStringList>("shown"); // the projects of the view afterwards
    QTest::addColumn<int>("chosen"); // projectChosen signals
    QTest::newRow("a project") << "b" << false << false << QStringList {"b"} << 1;
    QTest::newRow("All, restricted") << "All" << false << false << QStringList {"a"} << 0;
    QTest::newRow("All, allowed") << "All" << false << true << QStringList {"a", "b"} << 1;
    QTest::newRow("the current one") << "a" << false << false << QStringList {"a"} << 0;
    QTest::newRow("the current one, first time") << "a" << true << false << QStringList {"a"} << 1;
    QTest::newRow("in other case") << "B" << false << false << QStringList {"a"} << 1;
}

void TestProjectBrowser::choosingByName()
{
    QFETCH(QString, name);
    QFETCH(bool, firstTime);
    QFETCH(bool, allowRestricted);
    QFETCH(QStringList, shown);
    QFETCH(int, chosen);
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    start();
    m_browser->setProject(QStringLiteral("a"), true);
    QCOMPARE(shownProjects(), QStringList {QStringLiteral("a")});
    // Made after the first choice, so that choice's own signal is not counted. The count is
    // compared right after setProject() without a wait, so the signal has to be sent within the
    // call; the tree may follow later, and shownProjects() waits for it.
    QSignalSpy spy(m_browser.get(), &ProjectBrowser::projectChosen);
    m_browser->setProject(name, firstTime, allowRestricted);
    QCOMPARE(spy.count(), chosen);
    QCOMPARE(shownProjects(), shown);
}

// Two reads overlap and the first one answers last. Taking each answer as it comes would end with
// "a" in the tree under a combo that says "b".
void TestProjectBrowser::onlyTheLastChoiceIsShown()
{
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    // As an administrator: the remove button asks nothing of the held stand-in.
    start(true);
    // Drops the list read made by the start, so that the count at the end covers the two choices
    // alone: one for "a", one for "b".
    m_service.server().clearRequests();
    // The list for "a" waits in the stand-in while the user moves on to "b".
    m_service.holdNext("GET", QStringLiteral("/projects"), QStringLiteral("user"));
    m_browser->setProject(QStringLiteral("a"), true);
    QTRY_VERIFY(m_service.heldWaiting());
    QVERIFY(m_browser->isLoading());
    QVERIFY(!m_browser->isWaitingToRetry());
    m_browser->setProject(QStringLiteral("b"));
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("b"));
    m_service.releaseHeld();
    QCOMPARE(shownProjects(), QStringList {QStringLiteral("b")});
    // The stale answer for "a" came in too, and was dropped.
    QCOMPARE(TestHttp::targets(m_service.server().requests()).filter(QStringLiteral("/projects?user=")).size(), 2);
}

// Three moments times two faults gives six rows. The faults differ in how the client notices them:
// a refused connection fails promptly, a silent service only once the client's timeout has run
// out.
void TestProjectBrowser::projectsNotReadSaySo_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("silent");
    for (const char *when : {"start", "refresh", "choice"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, refused").arg(QLatin1String(when)))) << when << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, silent").arg(QLatin1String(when)))) << when << true;
    }
}

// Projects the service would not give are told of in the line under the tree, never as a user
// without projects: the combo and the tree keep what they show, nothing but reads is sent, and
// the projects are read again until the service answers.
void TestProjectBrowser::projectsNotReadSaySo()
{
    QFETCH(QString, when);
    QFETCH(bool, silent);
    const auto restore = qScopeGuard([this] {
        m_client->setTimeout(60);
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
    });
    // A silent service is given up after this timeout, so it is lowered from 60 to keep the
    // failure within the 20 second waits.
    m_client->setTimeout(1);
    const auto fault = [&](bool on) {
        if (silent)
            m_service.setSilent(on);
        else
            QVERIFY(m_service.server().setRefusing(on));
    };
    const auto line = [this] { return m_browser->findChild<QLabel *>(QStringLiteral("readFailureLine")); };
    // Reads the model as it is at this moment. shownProjects() would wait for a pause in the
    // loading, whereas this is to show what the tree holds while the reads are failing.
    const auto viewed = [this] {
        QStringList names;
        for (const Qorm::ProjectData &project : m_browser->projectView()->projectModel()->projects())
            names << project.name();
        return names;
    };
    // Stops at the parenthesis because what follows depends on the fault. The end of the line is
    // checked separately.
    const QString said = QStringLiteral("The projects could not be read: the metadata service cannot be reached (");
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    QStringList before;
    // The fault is there before the browser exists, so its very first read fails. start() cannot
    // be used, since it waits for combo items that do not come.
    if (when == QLatin1String("start")) {
        fault(true);
        m_browser = std::make_unique<ProjectBrowser>();
        m_browser->setModalCalls(&m_calls);
        m_browser->setRights([] { return true; }, [](Qorm::Feature) { return false; });
        // A choice made meanwhile waits for the list.
        m_browser->setProject(QStringLiteral("b"), true);
        // The label is looked up anew at each poll and may not exist until the browser's start has
        // run, hence the null check first.
        QTRY_VERIFY_WITH_TIMEOUT(line() && !line()->isHidden(), 20000);
        // Not "Click '+' to add:": nobody said there are none.
        QCOMPARE(combo()->count(), 0);
        QCOMPARE(combo()->placeholderText(), QStringLiteral("(not read)"));
    } else {
        start(true);
        QVERIFY(line());
        QVERIFY(line()->isHidden());
        // Only this case fills the tree before the fault: "before" is then a and b. For a choice
        // it stays empty, as the start shows no projects and the failed choice must not add any.
        if (when == QLatin1String("refresh")) {
            m_browser->setProject(QStringLiteral("All"), false, true);
            QCOMPARE(shownProjects(), (QStringList {"a", "b"}));
            before = viewed();
        }
        // Set after start(), so that the combo was filled by a good read and there is something
        // for the failed one to leave alone.
        fault(true);
        if (when == QLatin1String("refresh"))
            QVERIFY(m_browser->refresh());
        else
            m_browser->setProject(QStringLiteral("All"), false, true);
        QTRY_VERIFY_WITH_TIMEOUT(!line()->isHidden(), 20000);
        QCOMPARE(comboTexts(), (QStringList {"a=1", "b=2", "All=-1"}));
        QCOMPARE(viewed(), before);
    }
    QVERIFY2(line()->text().startsWith(said), qPrintable(line()->text()));
    QVERIFY(line()->text().endsWith(QStringLiteral("They are read again once it answers.")));
    QVERIFY(!line()->accessibleName().isEmpty());
    // Between its tries the browser waits and reads nothing; a try is a read again.
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->isWaitingToRetry(), 20000);
    QVERIFY(!m_browser->isLoading());
    // A try against a refusing service can be over between two polls, so its loading state might
    // be missed. Against a silent one it lasts until the timeout and is sure to be seen.
    if (silent) {
        QTRY_VERIFY_WITH_TIMEOUT(m_browser->isLoading(), 20000);
        QVERIFY(!m_browser->isWaitingToRetry());
    }

    // Project c did not exist at any earlier read, so its appearing below proves a new one. The
    // cleared log leaves the requests of the recovery and what follows it to be checked at the
    // end.
    m_service.server().clearRequests();
    putProject(3, QStringLiteral("c"));
    fault(false);
    QTRY_VERIFY_WITH_TIMEOUT(line()->isHidden(), 20000);
    QVERIFY(settled());
    QVERIFY(!m_browser->isWaitingToRetry());
    // The combo is read again when its own read failed; a choice reads only its projects.
    if (when == QLatin1String("choice"))
        QCOMPARE(comboTexts(), (QStringList {"a=1", "b=2", "All=-1"}));
    else
        QCOMPARE(comboTexts(), (QStringList {"a=1", "b=2", "c=3", "All=-1"}));
    // After a failed start the waiting choice of "b" is carried out, so c shows up in the combo
    // but not in the tree. The other two cases had chosen "All", whose tree gains c even where the
    // combo was not read again.
    const QStringList shown = when == QLatin1String("start") ? QStringList {"b"} : QStringList {"a", "b", "c"};
    QCOMPARE(shownProjects(), shown);
    // Nothing but reads because of the failed ones.
    for (const TestHttp::Request &request : m_service.server().requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

// Projects answered with something else (a proxy's sign-in page) are told as that answer, not as
// a service out of reach, and read again.
void TestProjectBrowser::projectsAnsweredOtherwiseSaySo()
{
    putProject(1, QStringLiteral("a"));
    // The status is 200, so the request itself succeeds and the failure has to be noticed from the
    // body. The answer is used up by one request; the next try gets the stored list and the line
    // goes away.
    m_service.answerNext("GET", QStringLiteral("/projects"),
        TestHttp::Reply::text(200, "<html><head><title>Sign in</title></head></html>", "text/html"));
    m_browser = std::make_unique<ProjectBrowser>();
    m_browser->setModalCalls(&m_calls);
    m_browser->setRights([] { return true; }, [](Qorm::Feature) { return false; });
    const auto line = [this] { return m_browser->findChild<QLabel *>(QStringLiteral("readFailureLine")); };
    QTRY_VERIFY_WITH_TIMEOUT(line() && !line()->isHidden(), 20000);
    QCOMPARE(line()->text(),
        QStringLiteral("The projects could not be read: the metadata service answered with a web page titled \"Sign "
                       "in\", not a list of projects. They are read again once the service gives them."));
    QTRY_VERIFY_WITH_TIMEOUT(line()->isHidden(), 60000);
}

// Holds the list twice, once for the first fill and once for a refresh, because the combo behaves
// differently: with nothing to show yet it is disabled and says that it is loading, with a list in
// place it stays enabled.
void TestProjectBrowser::comboFillLeavesTheGuiThreadFree()
{
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    m_service.holdNext("GET", QStringLiteral("/projects"), QStringLiteral("user"));
    GuiGapProbe probe;
    m_browser = std::make_unique<ProjectBrowser>();
    m_browser->setModalCalls(&m_calls);
    m_browser->setRights([] { return true; }, [](Qorm::Feature) { return false; });
    // A choice made before the list is in waits for it.
    m_browser->setProject(QStringLiteral("b"), true);
    QTRY_VERIFY(m_service.heldWaiting());
    // The probe ticks only while the event loop turns, so five more ticks with the answer still
    // held show that nothing on the GUI thread is waiting for it.
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QCOMPARE(combo()->count(), 0);
    QVERIFY(!combo()->isEnabled());
    QCOMPARE(combo()->placeholderText(), QStringLiteral("(loading…)"));
    QVERIFY(m_browser->isLoading());
    m_service.releaseHeld();
    QCOMPARE(shownProjects(), QStringList {QStringLiteral("b")});
    QVERIFY(combo()->isEnabled());
    QCOMPARE(comboTexts(), (QStringList {"a=1", "b=2", "All=-1"}));
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("b"));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    // A refresh keeps the combo usable, and the choice, while the list is read again.
    putProject(3, QStringLiteral("c"));
    // The hold is placed before refresh(), which sends the read it is meant for. Project c is
    // already stored by then, so the combo gains it only when this read is let through.
    m_service.holdNext("GET", QStringLiteral("/projects"), QStringLiteral("user"));
    QVERIFY(m_browser->refresh());
    QTRY_VERIFY(m_service.heldWaiting());
    QVERIFY(combo()->isEnabled());
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("b"));
    m_service.releaseHeld();
    QVERIFY(settled());
    QCOMPARE(comboTexts(), (QStringList {"a=1", "b=2", "c=3", "All=-1"}));
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("b"));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
}

// In the last row the held record says that ada owns project 1, but by then bob's project 2 is
// chosen. If the late answer were applied to the current choice, the button would come on for a
// project ada may not remove.
void TestProjectBrowser::ownerCheckOffTheGuiThread_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("moveOn"); // to a project of bob's while the record is held
    QTest::addColumn<bool>("remove");
    QTest::newRow("owner") << "ada" << false << true;
    QTest::newRow("another user's") << "bob" << false << false;
    QTest::newRow("owner, moved on meanwhile") << "ada" << true << false;
}

void TestProjectBrowser::ownerCheckOffTheGuiThread()
{
    QFETCH(QString, owner);
    QFETCH(bool, moveOn);
    QFETCH(bool, remove);
    putProject(1, QStringLiteral("a"), owner);
    putProject(2, QStringLiteral("b"), QStringLiteral("bob"));
    // Started without administrator rights, since an administrator's button does not depend on the
    // owner and the record would not be asked for.
    start();
    m_service.server().clearRequests();
    m_service.holdNext("GET", QStringLiteral("/projects/1"));
    GuiGapProbe probe;
    m_browser->setProject(QStringLiteral("a"), true);
    QTRY_VERIFY(m_service.heldWaiting());
    // Off until the owner is known.
    QVERIFY(!button("removeProjectButton")->isEnabled());
    if (moveOn)
        m_browser->setProject(QStringLiteral("b"));
    m_service.releaseHeld();
    QVERIFY(settled());
    QCOMPARE(button("removeProjectButton")->isEnabled(), remove);
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    QVERIFY(TestHttp::targets(m_service.server().requests()).contains(QStringLiteral("GET /projects/1")));
}

// Follows one use of the details button from the click to the changed view, with the first read
// held. Started as administrator, so that no owner check takes the hold that is meant for the
// details.
void TestProjectBrowser::detailsReadOffTheGuiThread()
{
    putProject(1, QStringLiteral("a"));
    start(true);
    m_browser->setProject(QStringLiteral("a"), true);
    QVERIFY(settled());
    m_service.server().clearRequests();
    m_service.holdNext("GET", QStringLiteral("/projects/1"));
    GuiGapProbe probe;
    QTest::mouseClick(button("settingsButton"), Qt::LeftButton);
    QTRY_VERIFY(m_service.heldWaiting());
    // The button is off while the project is read; a second click opens no second dialog.
    QVERIFY(!button("settingsButton")->isEnabled());
    // click() does nothing on a disabled button, so this stands for a second click that comes
    // while the first is being worked on. The request list below shows one read of the project
    // before the dialog, not two.
    QMetaObject::invokeMethod(button("settingsButton"), "click");
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QCOMPARE(m_calls.pending(), 0);
    // Queued only now, after the ticks: a dialog opened before the project was read would have
    // found no answer and been reported in cleanup().
    m_calls.dialogNext([](QDialog *dialog) {
        auto *details = qobject_cast<ProjectDetailsDialog *>(dialog);
        if (!details)
            return int(QDialog::Rejected);
        details->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("a2"));
        details->accept();
        // accept() starts a save that ends later, so the result is not known when it returns. The
        // handler spins the event loop until the save is over and then passes on the dialog's own
        // result; a timeout counts as rejected.
        if (!QTest::qWaitFor([details] { return !details->isSaving(); }, 30000))
            return int(QDialog::Rejected);
        return details->result();
    });
    m_service.releaseHeld();
    QVERIFY(settled());
    QCOMPARE(m_calls.pending(), 0);
    QVERIFY(button("settingsButton")->isEnabled());
    QCOMPARE(shownProjects(), QStringList {QStringLiteral("a2")});
    // The reads in their order: the project, every name, the users; then the change is sent,
    // the list read again and the changed project read for the view.
    QStringList sent;
    for (const QString &target : TestHttp::targets(m_service.server().requests())) {
        if (target.contains(QLatin1String(" /projects")) || target.contains(QLatin1String(" /users")))
            sent << target;
    }
    QCOMPARE(sent,
        (QStringList {"GET /projects/1", "GET /projects?names=true", "GET /users?details=basic", "PUT /projects/1",
            "GET /projects?user=ada", "GET /projects/1"}));
    // The dialog's save is still its own; the browser's steps leave the GUI thread.
    const QStringList warnings = probe.warnings().filter(QStringLiteral("ProjectBrowser"));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

// A status of 0 lets the DELETE succeed. With 500 the project stays in the service, and the
// browser has to keep it selected.
void TestProjectBrowser::removalOffTheGuiThread_data()
{
    QTest::addColumn<int>("status"); // of the held DELETE
    QTest::addColumn<QString>("selected");
    QTest::newRow("removed") << 0 << "b";
    QTest::newRow("refused") << 500 << "a";
}

void TestProjectBrowser::removalOffTheGuiThread()
{
    QFETCH(int, status);
    QFETCH(QString, selected);
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    start(true);
    m_browser->setProject(QStringLiteral("a"), true);
    QVERIFY(settled());
    m_service.server().clearRequests();
    // Failure and hold apply to the same request: it is held first and, once released, answered
    // with the status. The removal is thus under way for as long as the test needs, whichever way
    // it ends.
    if (status)
        m_service.failNext("DELETE", QStringLiteral("/projects/1"), status);
    m_service.holdNext("DELETE", QStringLiteral("/projects/1"));
    GuiGapProbe probe;
    QTest::mouseClick(button("removeProjectButton"), Qt::LeftButton);
    QTRY_VERIFY(m_service.heldWaiting());
    // Under way: the button is off and a second removal is refused.
    QVERIFY(!button("removeProjectButton")->isEnabled());
    QMetaObject::invokeMethod(button("removeProjectButton"), "click");
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    m_service.releaseHeld();
    QVERIFY(settled());
    // Other requests are left out because a removal also reads. Exactly one path shows that the
    // second click sent nothing.
    QStringList deletes;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "DELETE")
            deletes << request.path;
    }
    QCOMPARE(deletes, QStringList {QStringLiteral("/projects/1")});
    QCOMPARE(m_browser->selectedProject(), selected);
    QCOMPARE(m_service.count(QStringLiteral("projects")), status ? 2 : 1);
    // On again: for another try, or for the project chosen next.
    QVERIFY(button("removeProjectButton")->isEnabled());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
}

// A change arriving while the list is read again: the view's project is found by its id, not
// by the name it had.
void TestProjectBrowser::changedProjectFoundById()
{
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    start();
    m_browser->setProject(QStringLiteral("All"), true, true);
    QCOMPARE(shownProjects(), (QStringList {"a", "b"}));
    // Another client renames "a" to "b2" and then "b" to "a".
    putProject(1, QStringLiteral("b2"));
    putProject(2, QStringLiteral("a"));
    SystemMessageHandlerInterface *handler = receiver();
    QVERIFY(handler);
    QVERIFY(handler->handleMessage(QStringLiteral("project:metadata:changed"),
        QVariantMap {{QStringLiteral("project_id"), 1}, {QStringLiteral("name"), QStringLiteral("b2")}}));
    QVERIFY(handler->handleMessage(QStringLiteral("project:metadata:changed"),
        QVariantMap {{QStringLiteral("project_id"), 2}, {QStringLiteral("name"), QStringLiteral("a")}}));
    QVERIFY(settled());
    QStringList byId;
    for (const Qorm::ProjectData &project : m_browser->projectView()->projectModel()->projects())
        byId << QString::number(project.databaseProjectID()) + QLatin1Char('=') + project.name();
    byId.sort();
    QCOMPARE(byId, (QStringList {"1=b2", "2=a"}));
    // A removal message then takes out the project under its id.
    Qorm::ProjectData gone(QStringLiteral("a"), 2);
    // The record is deleted in the service before the message, as it would be when another client
    // removes a project; a list read because of the message then no longer contains it.
    QVERIFY(QormAPI::deleteProject(gone, false));
    QVERIFY(handler->handleMessage(QStringLiteral("project:removed"),
        QVariantMap {{QStringLiteral("project_id"), 2}, {QStringLiteral("name"), QStringLiteral("a")}}));
    QCOMPARE(shownProjects(), QStringList {QStringLiteral("b2")});
}

// Taken together the rows say: adding needs administrator rights or the right to create projects,
// removing needs administrator rights or ownership. Owning a project gives no right to add one,
// and the right to create gives none to remove another user's.
void TestProjectBrowser::buttons_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("createProjects");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    QTest::newRow("owner") << "ada" << false << false << false << true;
    QTest::newRow("another user's") << "bob" << false << true << true << false;
    QTest::newRow("administrator") << "bob" << true << false << true << true;
}

void TestProjectBrowser::buttons()
{
    QFETCH(QString, owner);
    QFETCH(bool, administrator);
    QFETCH(bool, createProjects);
    QFETCH(bool, add);
    QFETCH(bool, remove);
    putProject(1, QStringLiteral("a"), owner);
    start(administrator, createProjects);
    m_browser->setProject(QStringLiteral("a"), true);
    // The remove button is off until the owner has been read, so its state means something only
    // after this wait. For "All" below there is nothing to read and the button is off at once.
    QVERIFY(settled());
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("a"));
    QCOMPARE(m_browser->findChild<QPushButton *>(QStringLiteral("addProjectButton"))->isEnabled(), add);
    QCOMPARE(m_browser->findChild<QPushButton *>(QStringLiteral("removeProjectButton"))->isEnabled(), remove);
    // "All" is no project to remove.
    m_browser->setProject(QStringLiteral("All"), false, true);
    QVERIFY(!m_browser->findChild<QPushButton *>(QStringLiteral("removeProjectButton"))->isEnabled());
}

// Items decide the way. An empty project is deleted without a question; with items the owner is
// only warned, while an administrator is asked. After a yes the contents go first and the project
// second, and QCOMPARE on the list checks that order too.
void TestProjectBrowser::removal_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("answer"); // the question's answer, 0 when none is asked
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QStringList>("deletes");
    const QString contents = QStringLiteral("/projects/1?contents=true");
    const QString project = QStringLiteral("/projects/1?force=false");
    QTest::newRow("empty") << 0 << false << 0 << false << QStringList {project};
    QTest::newRow("items, owner") << 2 << false << 0 << true << QStringList();
    QTest::newRow("items, administrator, yes")
        << 2 << true << int(QMessageBox::Yes) << false << QStringList {contents, project};
    QTest::newRow("items, administrator, cancel") << 2 << true << int(QMessageBox::Cancel) << false << QStringList();
}

void TestProjectBrowser::removal()
{
    QFETCH(int, items);
    QFETCH(bool, administrator);
    QFETCH(int, answer);
    QFETCH(bool, warned);
    QFETCH(QStringList, deletes);
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    DatabaseTest::DirectConnection direct;
    // Each row links one more item to project 1, so two rows make the count 2. They are inserted
    // before the browser starts.
    for (int i = 0; i < items; ++i)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id ) VALUES( 1 )")));
    start(administrator);
    m_browser->setProject(QStringLiteral("a"), true);
    QVERIFY(settled());
    // 0 is no button and means here that no question is expected. The answers are queued before
    // the click because the box comes up while settled() or the click itself is running, when the
    // test can't step in.
    if (answer)
        m_calls.answerNext(QMessageBox::StandardButton(answer));
    if (warned)
        m_calls.answerNext(QMessageBox::Ok);
    m_service.server().clearRequests();
    QTest::mouseClick(m_browser->findChild<QPushButton *>(QStringLiteral("removeProjectButton")), Qt::LeftButton);
    QVERIFY(settled());
    QStringList sent;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == "DELETE")
            sent << request.path + QLatin1Char('?') + request.query;
    }
    // Path and query are compared together, since the deletion of the contents and that of the
    // project differ only in their query.
    QCOMPARE(sent, deletes);
    const QList<ModalCalls::MessageBox> boxes = m_calls.boxes();
    QCOMPARE(boxes.size(), (answer || warned) ? 1 : 0);
    if (warned) {
        QCOMPARE(boxes.first().text, QStringLiteral("Can't remove Project - there are still items in it."));
        QCOMPARE(boxes.first().icon, QMessageBox::Warning);
    }
    if (answer) {
        QCOMPARE(boxes.first().icon, QMessageBox::Question);
        QCOMPARE(
            boxes.first().text, QStringLiteral("Project 'a' contains items.\nAre you sure you want to remove it?"));
        QCOMPARE(boxes.first().buttonTexts.value(QMessageBox::Yes), QStringLiteral("Remove Project"));
    }
    // Derived from the expected requests, so the rows need no further column: where the project's
    // own DELETE is expected, one record is left and "b" is selected, otherwise both remain and
    // "a" keeps the selection.
    const bool removed = deletes.contains(QStringLiteral("/projects/1?force=false"));
    QCOMPARE(m_service.count(QStringLiteral("projects")), removed ? 1 : 2);
    QCOMPARE(m_browser->selectedProject(), removed ? QStringLiteral("b") : QStringLiteral("a"));
}

// The neighbour in the combo takes over. With a, b, c, doomed, All the removed one has index 3 and
// the item before it, c, is selected. With doomed, m, All it has index 0 with nothing before it,
// and m moves up. With none left the pseudo item is selected.
void TestProjectBrowser::selectionAfterRemoval_data()
{
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("selected");
    QTest::newRow("none left") << QStringList() << "Click '+' to add:";
    QTest::newRow("one left") << QStringList {"m"} << "m";
    QTest::newRow("three left") << QStringList {"b", "c", "a"} << "c";
}

void TestProjectBrowser::selectionAfterRemoval()
{
    QFETCH(QStringList, others);
    QFETCH(QString, selected);
    putProject(1, QStringLiteral("doomed"));
    int id = 2;
    for (const QString &name : others)
        putProject(id++, name);
    start();
    m_browser->setProject(QStringLiteral("doomed"), true);
    QVERIFY(settled());
    QTest::mouseClick(m_browser->findChild<QPushButton *>(QStringLiteral("removeProjectButton")), Qt::LeftButton);
    QVERIFY(settled());
    QCOMPARE(m_browser->selectedProject(), selected);
}

// A rename by the owner has to reach three places: the record in the service, the combo's text
// under the same id 1, and the tree, which finds its project again although the name it was chosen
// by is gone.
void TestProjectBrowser::detailsChangeTheView()
{
    putProject(1, QStringLiteral("a"));
    start();
    m_browser->setProject(QStringLiteral("a"), true);
    m_calls.dialogNext([](QDialog *dialog) {
        auto *details = qobject_cast<ProjectDetailsDialog *>(dialog);
        if (!details)
            return int(QDialog::Rejected);
        auto *name = details->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"));
        name->setText(QStringLiteral("a2"));
        details->accept();
        if (!QTest::qWaitFor([details] { return !details->isSaving(); }, 30000))
            return int(QDialog::Rejected);
        return details->result();
    });
    QTest::mouseClick(m_browser->findChild<QPushButton *>(QStringLiteral("settingsButton")), Qt::LeftButton);
    QVERIFY(settled());
    QCOMPARE(
        m_service.record(QStringLiteral("projects"), 1).value(QStringLiteral("name")).toString(), QStringLiteral("a2"));
    QCOMPARE(comboTexts(), (QStringList {"a2=1", "All=-1"}));
    QCOMPARE(shownProjects(), QStringList {QStringLiteral("a2")});
}

// Adding selects the new project as well: the tree changes from empty to the new project alone,
// and projectChosen is sent once, although the list was read again in between. The spy is made
// after start() so that it counts the click's effects only.
void TestProjectBrowser::addProject()
{
    putProject(1, QStringLiteral("a"));
    start(true);
    m_calls.dialogNext([](QDialog *dialog) {
        auto *details = qobject_cast<ProjectDetailsDialog *>(dialog);
        if (!details)
            return int(QDialog::Rejected);
        details->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("Fresh"));
        details->accept();
        if (!QTest::qWaitFor([details] { return !details->isSaving(); }, 30000))
            return int(QDialog::Rejected);
        return details->result();
    });
    QSignalSpy chosen(m_browser.get(), &ProjectBrowser::projectChosen);
    QTest::mouseClick(m_browser->findChild<QPushButton *>(QStringLiteral("addProjectButton")), Qt::LeftButton);
    QVERIFY(settled());
    QCOMPARE(m_service.count(QStringLiteral("projects")), 2);
    QCOMPARE(m_browser->selectedProject(), QStringLiteral("Fresh"));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(shownProjects(), QStringList {QStringLiteral("Fresh")});
}

// Covers which messages the browser takes and what decides. The id picks the project and a
// differing name is ignored, the key is matched with its case, and a message without a name is
// refused with a warning. A foreign key is refused silently, as it is meant for another receiver.
void TestProjectBrowser::messages_data()
{
    QTest::addColumn<QString>("current"); // the item shown before the message
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("value");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("shown");
    const auto value = [](int id, const QString &name) {
        QVariantMap map {{QStringLiteral("project_id"), id}};
        // A null name leaves the key out of the map altogether, which is the case the "without
        // name" row needs; an empty string would still be inserted.
        if (!name.isNull())
            map.insert(QStringLiteral("name"), name);
        return map;
    };
    QTest::newRow("added while All") << "All"
                                     << "project:added" << value(3, "n") << true << "" << QStringList {"a", "b", "n"};
    QTest::newRow("added while a project") << "a"
                                           << "project:added" << value(3, "n") << true << "" << QStringList {"a"};
    QTest::newRow("removed, shown") << "All"
                                    << "project:removed" << value(2, "b") << true << "" << QStringList {"a"};
    QTest::newRow("removed, the current project") << "b"
                                                  << "project:removed" << value(2, "b") << true << "" << QStringList();
    QTest::newRow("removed, another project's name")
        << "All"
        << "project:removed" << value(2, "a") << true << "" << QStringList {"a"};
    QTest::newRow("removed, not shown") << "a"
                                        << "project:removed" << value(2, "b") << true << "" << QStringList {"a"};
    // The message still carries the old name while the service has the new one. The tree must show
    // "a renamed", so the name has to come from a read and not from the message.
    QTest::newRow("metadata changed") << "a"
                                      << "project:metadata:changed" << value(1, "a") << true << ""
                                      << QStringList {"a renamed"};
    QTest::newRow("without name") << "All"
                                  << "project:removed" << value(2, QString()) << false
                                  << "ProjectBrowser::handleMessage: project name wasn't specified"
                                  << QStringList {"a", "b"};
    QTest::newRow("other message") << "All"
                                   << "project:folder:added" << value(2, "b") << false << "" << QStringList {"a", "b"};
    QTest::newRow("capitals") << "All"
                              << "Project:Removed" << value(2, "b") << false << "" << QStringList {"a", "b"};
    // "two" converts to 0, an id that none of the projects has. The message counts as handled
    // because its key and name are there, but nothing leaves the view.
    QTest::newRow("wrong-typed id") << "All"
                                    << "project:removed" << QVariantMap {{"project_id", "two"}, {"name", "b"}} << true
                                    << "" << QStringList {"a", "b"};
}

// Puts the service into the state the message speaks of, delivers the message directly and
// compares the view after the reads have ended. The choice before it is not waited for, so the
// message may come while its list is still being read.
void TestProjectBrowser::messages()
{
    QFETCH(QString, current);
    QFETCH(QString, name);
    QFETCH(QVariantMap, value);
    QFETCH(bool, handled);
    QFETCH(QString, warning);
    QFETCH(QStringList, shown);
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    start();
    m_browser->setProject(current, true, true);
    // What the service holds when the message arrives.
    if (name == QLatin1String("project:added"))
        putProject(3, QStringLiteral("n"));
    // The record is deleted only in rows whose message really removes project 2. For the missing
    // name and the id "two" it stays in the service, so a and b are expected in the view even if
    // the list is read again.
    if (name == QLatin1String("project:removed") && handled && value.value("project_id").toInt() == 2) {
        Qorm::ProjectData gone(QStringLiteral("b"), 2);
        QVERIFY(QormAPI::deleteProject(gone, false));
    }
    if (name == QLatin1String("project:metadata:changed"))
        putProject(1, QStringLiteral("a renamed"));
    SystemMessageHandlerInterface *handler = receiver();
    QVERIFY(handler);
    MessageCapture capture;
    QCOMPARE(handler->handleMessage(name, value), handled);
    // Other parts may warn while the message is handled; the filter keeps those out of the count.
    const QStringList warnings = capture.warnings().filter(QStringLiteral("ProjectBrowser::"));
    if (warning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith(warning));
    }
    QStringList names = shownProjects();
    names.sort();
    QCOMPARE(names, shown);
}

// Once through the bus: the removed project leaves the view although the service no longer lists it.
void TestProjectBrowser::removedMessageThroughTheBroker()
{
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    start();
    m_browser->setProject(QStringLiteral("All"), true, true);
    QCOMPARE(shownProjects().size(), 2);
    Qorm::ProjectData gone(QStringLiteral("b"), 2);
    QVERIFY(QormAPI::deleteProject(gone, false));
    // The handler connects in the background. A message routed before that would find no queue to
    // go to and be lost, and the comparison below would then wait in vain.
    QTRY_VERIFY(SystemMessageHandler::instance()->isConnected());
    const QByteArray json = R"({"key": "project:removed", "origin": "another-host",
        "value": {"project_id": 2, "name": "b"}})";
    // The host has to be the one given to setProvider() and the exchange the handler's own, as the
    // broker delivers by these two.
    broker().route(busHost, SystemMessageHandler::instance()->exchangeName(), Qorm::AMQP::Message(json));
    // Repeated until it holds: delivery takes some turns of the event loop, and until the message
    // is in, shownProjects() may well return the old list at once because nothing is loading yet.
    QTRY_COMPARE(shownProjects(), QStringList {QStringLiteral("a")});
    QCOMPARE(comboTexts(), (QStringList {"a=1", "All=-1"}));
}

// Two entries that lead to no project: a default one without a sequence, and one with a sequence
// but 0 for its project. Both must leave the choice and the empty tree as they are.
void TestProjectBrowser::openEntry()
{
    putProject(1, QStringLiteral("a"));
    putProject(2, QStringLiteral("b"));
    start();
    QSignalSpy chosen(m_browser.get(), &ProjectBrowser::projectChosen);
    // No sequence, or no project: nothing.
    m_browser->openEntryInProject(AssetEntry());
    Qorm::SequencePtr sequence = Qorm::Sequence::getSequence(72, Qorm::Asset::Asynchronous);
    m_browser->openEntryInProject(AssetEntry(sequence, 0));
    QCOMPARE(chosen.count(), 0);
    QVERIFY(shownProjects().isEmpty());
}

void TestProjectBrowser::signalsPassOn()
{
    putProject(1, QStringLiteral("a"));
    start();
    QSignalSpy restore(m_browser.get(), &ProjectBrowser::createRestoreJob);
    QSignalSpy entries(m_browser.get(), &ProjectBrowser::entryChosen);
    // Sent on the view's behalf, without any real restore or double click, as the test is about
    // the connection between view and browser alone. The first argument is compared to show that
    // the values are passed along too.
    emit m_browser->projectView()->createRestoreJob(QStringLiteral("job"), {});
    emit m_browser->projectView()->entryChosen(AssetEntry());
    QCOMPARE(restore.count(), 1);
    QCOMPARE(restore.first().first().toString(), QStringLiteral("job"));
    QCOMPARE(entries.count(), 1);
}

// Supplies main() with an application object, which the widgets and the event loop need. The
// include after it brings in the meta-object code for the Q_OBJECT class, which has to be compiled
// here because the class is declared in a source file.
QTEST_MAIN(TestProjectBrowser)
#include "tst_projectbrowser.moc"
