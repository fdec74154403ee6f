// The project browser following a "project:removed" that another client publishes through the
// RabbitMQ broker CTest starts: the project leaves the view although the service no longer
// lists it. The metadata stand-in holds the projects; the MariaDB fixture the session's users.
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "model/assets/AssetRegister.h"
#include "model/users/User.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectBrowser.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectView.h"
#include "ui/resources/KitResources.h"
#include "util/http/Credentials.h"

#include <QComboBox>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Upper limit in milliseconds for the waits that depend on a broker round trip. The QTRY macros
// return as soon as their condition holds, so a high value only costs time when the test fails.
const int waitMs = 30000;

// Counts the probes that show the browser's bus is consuming.
class Probe : public SystemMessageHandlerInterface
{
public:
    // Only the exact key "project:probe" raises the count. The result is false for every key, the
    // counted one included.
    bool handleMessage(const QString &key, const QVariant &) override
    {
        if (key == QLatin1String("project:probe"))
            ++probes;
        return false;
    }
    int probes = 0;
};

} // namespace

class TestProjectBrowserBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void removedProjectLeavesTheView();

private:
    // Gives a bus the fixture broker's address and login. Both buses of the test pass through
    // here, so they end up at the same host and port.
    void configure(SystemMessageHandler *bus) const;

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_database;
    TestFixtures::ServerInfo m_broker;
    TestMetadataService m_service;
    // QormAPI is handed the raw pointer while ownership stays here, so cleanupTestCase() has to
    // reset it before this object is destroyed.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestProjectBrowserBus::configure(SystemMessageHandler *bus) const
{
    // Credentials, host and port are all set between the two setConfiguring() calls; a further
    // setting belongs inside the same pair.
    bus->setConfiguring(true);
    bus->setCredentials(Credentials(m_broker.user, m_broker.password));
    bus->setProvider(m_broker.host);
    bus->setPort(m_broker.port);
    bus->setConfiguring(false);
}

void TestProjectBrowserBus::initTestCase()
{
    KitResources::install();
    QVERIFY(m_environment.isValid());
    // The fixtures report why they are not valid in their reason field, and QVERIFY2 prints it. A
    // failed check returns from here at once, and Qt Test then skips the test function.
    m_database = TestFixtures::mariadb();
    QVERIFY2(m_database.valid, qPrintable(m_database.reason));
    m_broker = TestFixtures::rabbitmq();
    QVERIFY2(m_broker.valid, qPrintable(m_broker.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    User::current().setUserName(QStringLiteral("ada"));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    // The client needs the port of the running service, so start() has to come first.
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    m_service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_service.setUuidKey(QStringLiteral("projects"), QStringLiteral("project_uuid"));
    // Seeds two public projects: id 1 is named "a" and id 2 is named "b". The test later removes
    // id 2 and expects "a" to remain.
    for (int id : {1, 2}) {
        Qorm::ProjectData project(id == 1 ? QStringLiteral("a") : QStringLiteral("b"), id);
        project.setUuid(QUuid::createUuid());
        project.setPublic(true);
        m_service.put(QStringLiteral("projects"), id, project.toJSON(0).toMap());
    }
}

void TestProjectBrowserBus::cleanupTestCase()
{
    SystemMessageHandler::shutdownInstances();
    QormAPI::setClientForTesting(nullptr);
    // initTestCase() can fail before it opens a connection, and cleanup runs even then, hence the
    // check for an instance.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

void TestProjectBrowserBus::removedProjectLeavesTheView()
{
    Qorm::AssetRegister assets;
    assets.finaliseUpdatesAndShutdown();
    // The shared bus gets its broker settings before the browser is constructed.
    configure(SystemMessageHandler::instance());
    ProjectBrowser browser;
    // Both callbacks answer false, so the browser runs without any rights.
    browser.setRights([] { return false; }, [](Qorm::Feature) { return false; });
    auto *combo = browser.findChild<QComboBox *>(QStringLiteral("projectsComboBox"));
    // Three entries are the two seeded projects and one more. The list fills asynchronously, so
    // the test waits for it before choosing a project.
    QTRY_COMPARE(combo->count(), 3);
    browser.setProject(QStringLiteral("All"), true, true);
    QTRY_VERIFY_WITH_TIMEOUT(!browser.isLoading(), 30000);
    // This is the starting point for the removal: without two projects here, a later count of one
    // would prove nothing.
    QCOMPARE(browser.projectView()->projectModel()->projects().size(), 2);

    // Another client on the same exchange; probes until the browser's bus consumes.
    SystemMessageHandler other(SystemMessageHandler::instance()->exchangeName());
    // A second handler object on the same exchange, so its messages reach the browser's bus by way
    // of the broker and not by a direct call.
    configure(&other);
    Probe probe;
    SystemMessageHandler::instance()->installMessageHandler(&probe);
    QTimer probing;
    // The lambda holds a reference to the other bus. The timer is declared after that bus and so
    // is destroyed before it, which keeps the reference valid for each timeout.
    connect(
        &probing, &QTimer::timeout, [&other] { other.postMessage(SystemMessage(QStringLiteral("project:probe"), 0)); });
    probing.start(250);
    // One probe might be published before the browser's bus listens, so it is repeated every 250
    // ms, up to about 120 times in 30000 ms. The wait runs the event loop that the timer needs.
    QTRY_VERIFY_WITH_TIMEOUT(probe.probes > 0, waitMs);
    probing.stop();
    // The probe is a local object, so the bus has to let go of it before the function ends.
    SystemMessageHandler::instance()->uninstallMessageHandler(&probe);

    Qorm::ProjectData gone(QStringLiteral("b"), 2);
    // The service drops the project before the message goes out, so a reload triggered by the
    // message can no longer return it.
    QVERIFY(QormAPI::deleteProject(gone, false));
    other.postMessage(SystemMessage(QStringLiteral("project:removed"),
        QVariantMap {{QStringLiteral("project_id"), 2}, {QStringLiteral("name"), QStringLiteral("b")}}));
    // Goes from two to one once the message has arrived. The name check below shows that the right
    // project went.
    QTRY_COMPARE_WITH_TIMEOUT(browser.projectView()->projectModel()->projects().size(), 1, waitMs);
    QCOMPARE(browser.projectView()->projectModel()->projects().first().name(), QStringLiteral("a"));
    // Compared without waiting: the combo box must have dropped from three entries to two by the
    // time the model has changed.
    QCOMPARE(combo->count(), 2);
}

QTEST_MAIN(TestProjectBrowserBus)
#include "tst_projectbrowser_bus.moc"
