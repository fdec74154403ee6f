// The admin session over RPC, connected to the tests' scripted admin server on 127.0.0.1: each
// input replaces the reply of one remote call with fuzzed bytes (the reply's status and result)
// and asks the session the question that makes the call, or has the server send a fuzzed signal
// packet. The first byte picks the question; the rest is the reply or the packet. The session
// answers from a reply it can read, or with its empty answer.
#include "AdminServerScript.h"
#include "LocalAdminDirectory.h"
#include "SessionFuzzing.h"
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

#include <cstdint>
#include <functional>

namespace {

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

using SessionFuzzing::waitFor;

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
    SessionFuzzing::useTemporaryHome("fuzz_ui_admin_session_rpc");

    rest = new TestHttp::Server;
    if (!rest->start())
        qFatal("fuzz_ui_admin_session_rpc: the REST stand-in did not start");
    rest->route("*", QStringLiteral("/*"), TestHttp::Reply::text(404));
    const quint16 restPort = rest->port();
    Admin::Server::setAdminClientMaker([restPort](const QHostAddress &, const Credentials &credentials) {
        return std::unique_ptr<Admin::JSONClient>(new RestClient(restPort, credentials));
    });

    server = SessionFuzzing::startRpcStandIn("fuzz_ui_admin_session_rpc");
    script = new TestRpc::AdminServerScript(*server);
    script->addUser(QStringLiteral("ada"), QStringLiteral("secret"));
    ManagedServer::setProbeInterval(50);
    Admin::Server::setRetryIntervalForTesting(50);
    Admin::Server::setPortForTesting(server->port());
    ManagedServerDirectory::install(new LocalAdminDirectory);
    SessionFuzzing::waitForFirstConnection([] { return session()->connectionReady(); }, "fuzz_ui_admin_session_rpc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Question &question = SessionFuzzing::feed(*server, object, questions, data, size);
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
