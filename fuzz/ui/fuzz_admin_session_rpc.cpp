// The admin session over RPC, connected to the tests' scripted admin server on 127.0.0.1: each
// input replaces the reply of one remote call with fuzzed bytes (the reply's status and result)
// and asks the session the question that makes the call, or has the server send a fuzzed signal
// packet. The first byte picks the question; the rest is the reply or the packet. The session
// answers from a reply it can read, or with its empty answer.
#include "AdminServerScript.h"
#include "FuzzSupport.h"
#include "TestHttpServer.h"
#include "TestRpcServer.h"

#include "services/admin/JSONClient.h"
#include "services/rpc/ClientObject.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/ManagedServer.h"
#include "util/http/ConnectionMode.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>

namespace {

// What the session finds in place of discovery: the admin server on 127.0.0.1.
class LocalDirectory : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service service) const override
    {
        return service == Qorm::AdminService ? Qorm::ServerData(QUuid(), machine, address, QString())
                                             : Qorm::ServerData();
    }
    QHostAddress serverHost(const QUuid &id) const override { return id == machine ? address : QHostAddress(); }
    QList<Qorm::Service> runningServices(const QUuid &id) const override
    {
        return id == machine ? QList<Qorm::Service> {Qorm::AdminService} : QList<Qorm::Service>();
    }

    const QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1"));
    const QUuid machine = QUuid(QStringLiteral("{7c1e0f52-3a9b-4d61-8e27-b5d04f9a6c13}"));
};

// The admin service's REST side, which the session asks after a login: it knows nobody here.
class RestClient : public Admin::JSONClient
{
public:
    RestClient(quint16 port, const Credentials &credentials)
        : Admin::JSONClient(QHostAddress(QHostAddress::LocalHost), credentials.userName(), credentials.password())
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

TestHttp::Server *rest = nullptr;
TestRpc::Server *server = nullptr;
TestRpc::AdminServerScript *script = nullptr;
const QString object = QStringLiteral("AdminServer");

Admin::Server *session()
{
    return Admin::Server::instance();
}

// Runs the event loop until the condition holds or a moment has passed.
void waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Question
{
    qint32 method; // the remote call whose reply is fuzzed; -1 for a signal packet
    std::function<void()> ask;
};

template<typename Value>
void fetched(const std::function<void(const std::function<void(const Value &)> &)> &fetch)
{
    bool done = false;
    fetch([&done](const Value &) { done = true; });
    waitFor([&done] { return done; }, 500);
}

const Question questions[] = {
    {6, [] { session()->acquire(1); }},
    {8, [] { session()->allChannels(); }},
    {9, [] { session()->outputFormats(1); }},
    {10, [] { session()->inputSources(1); }},
    {11, [] { session()->serverForChannel(1); }},
    {29, [] { session()->serverNameForChannel(1); }},
    {12, [] { session()->loggedInUsers(); }},
    {13, [] { session()->proxyMountDetails(); }},
    {14, [] { session()->scanMountUserDetails(); }},
    {15, [] { session()->automationMountUserDetails(); }},
    {4, [] { session()->login(QStringLiteral("ada"), QStringLiteral("secret"), Qorm::App(), QStringLiteral("fuzz")); }},
    {18, [] { session()->databaseServerDetails(); }},
    {19, [] { session()->fileServerDetails(); }},
    {20, [] { session()->scanServerDetails(); }},
    {21, [] { session()->automationServerDetails(); }},
    {22, [] { session()->pelorinServerDetails(); }},
    {23, [] { session()->ingestServersDetails(); }},
    {30, [] { session()->tovaxIngestServersDetails(); }},
    {33, [] { session()->devicecontrolServerDetails(); }},
    {27, [] { fetched<int>([](const std::function<void(const int &)> &d) { session()->fetchNetworkMode(d); }); }},
    {32, [] { fetched<bool>([](const std::function<void(const bool &)> &d) { session()->fetchAllowRememberMe(d); }); }},
    {19,
        [] {
            fetched<ServiceDetails>(
                [](const std::function<void(const ServiceDetails &)> &d) { session()->fetchFileServerDetails(d); });
        }},
    {-1, [] { waitFor([] { return false; }, 20); }},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QApplication(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("fuzz"));
    static QTemporaryDir home;
    if (!home.isValid())
        qFatal("fuzz_ui_admin_session_rpc: no temporary folder");
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(home.filePath(QStringLiteral("admin.conf")));

    rest = new TestHttp::Server;
    if (!rest->start())
        qFatal("fuzz_ui_admin_session_rpc: the REST stand-in did not start");
    rest->route("*", QStringLiteral("/*"), TestHttp::Reply::text(404));
    const quint16 restPort = rest->port();
    Admin::Server::setAdminClientMaker([restPort](const QHostAddress &, const Credentials &credentials) {
        return std::unique_ptr<Admin::JSONClient>(new RestClient(restPort, credentials));
    });

    server = new TestRpc::Server;
    if (!server->start())
        qFatal("fuzz_ui_admin_session_rpc: the RPC stand-in did not start");
    script = new TestRpc::AdminServerScript(*server);
    script->addUser(QStringLiteral("ada"), QStringLiteral("secret"));
    ManagedServer::setProbeInterval(50);
    Admin::Server::setRetryIntervalForTesting(50);
    Admin::Server::setPortForTesting(server->port());
    ManagedServerDirectory::install(new LocalDirectory);
    waitFor([] { return session()->connectionReady(); }, 20000);
    if (!session()->connectionReady())
        qFatal("fuzz_ui_admin_session_rpc: the session did not connect");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Question &question = questions[data[0] % (sizeof questions / sizeof questions[0])];
    const QByteArray bytes = fuzzBytes(data, size, 1);
    if (question.method < 0) {
        server->sendSignal(object, bytes);
    } else {
        server->handle(object, question.method, TestRpc::Answer::payload(bytes));
    }
    question.ask();
    QCoreApplication::processEvents();
    // The next question asks the server again, and the connection is the one made at the start
    // unless a reply ended it.
    session()->logout();
    if (question.method >= 0)
        server->removeHandler(object, question.method);
    server->clearCalls();
    rest->clearRequests();
    if (!session()->connectionReady())
        waitFor([] { return session()->connectionReady(); }, 2000);
    return 0;
}
