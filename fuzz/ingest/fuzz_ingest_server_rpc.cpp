// An ingest server proxy over RPC, connected to the tests' scripted ingest server on 127.0.0.1:
// each input replaces the reply of one remote call with fuzzed bytes (the reply's status and
// result) and asks the proxy the question that makes the call, or has the server send a fuzzed
// signal packet; the connection questions drop the connection so that the proxy meets the
// fuzzed reply while it connects. The first byte picks the question; the rest is the reply or
// the packet. Whatever comes, the sources the proxy keeps carry its server's id, and no mount of
// another user is taken as the user's.
#include "IngestServerScript.h"
#include "SessionFuzzing.h"
#include "TestRpcServer.h"

#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "records/mediaspaces/MediaSpaceType.h"
#include "records/mediaspaces/VelmorantCredentials.h"
#include "records/users/UserAndGroupData.h"
#include "services/iingest/IngestServer.h"
#include "ui/sessions/ManagedServer.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

TestRpc::Server *server = nullptr;
std::unique_ptr<TestRpc::IngestServerScript> script;
Ingest::Server *proxy = nullptr;
const QString object = TestRpc::IngestServerScript::objectName();

using SessionFuzzing::waitFor;

// The script's handlers again, over whatever replaced one of them.
void restoreScript()
{
    script.reset();
    script = std::make_unique<TestRpc::IngestServerScript>(*server);
    script->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
}

// Signals the proxy has queued are delivered once a ping is answered behind them.
void settle()
{
    try {
        proxy->server()->pingServer();
    } catch (const QRPC::Exception &) {
    }
    QCoreApplication::processEvents();
}

Qorm::MediaSpaceData space(const QString &user, const QString &name)
{
    Qorm::MediaSpaceData data;
    data.setMediaSpaceID(7);
    data.setName(name);
    data.setType(Qorm::SpaceTypeVelmorant);
    Qorm::VelmorantCredentials credentials;
    credentials.username = user;
    data.setVelmorantCredentials(credentials);
    return data;
}

const Ingest::Source someSource(
    QUuid(QStringLiteral("{0b5e1a2c-0000-4000-8000-000000000001}")), QStringLiteral("sdi"), QStringLiteral("SDI 1"), 1);

struct Question
{
    qint32 method; // the remote call whose reply is fuzzed; -1 for a signal packet
    bool reconnect; // the reply is met while connecting
    std::function<void()> ask;
};

const Question questions[] = {
    {1, true, [] {}},
    {3, true, [] {}},
    {4, true, [] {}},
    {8, true, [] {}},
    {10, true, [] {}},
    {30, true, [] {}},
    {31, true, [] {}},
    {10, false, [] { proxy->sources(); }},
    {11, false, [] { proxy->allOutputFormats(); }},
    {12, false, [] { proxy->outputFormats(QUuid::createUuid()); }},
    {13, false, [] { proxy->outputFormats(Media::FrameFormat(QStringLiteral("pal"))); }},
    {26, false, [] { proxy->isMounted(space(QStringLiteral("anna"), QStringLiteral("a"))); }},
    {27, false,
        [] {
            script->setMountedKeys({QStringLiteral("anna@a")});
            settle();
            proxy->mediaSpaceDiskInfo(
                space(QStringLiteral("anna"), QStringLiteral("a")), Ingest::Server::DiskInfoFresh);
        }},
    {28, false, [] { proxy->acquireSource(someSource, 1); }},
    {31, false, [] { proxy->getCaptureJob(1); }},
    {31, false, [] { proxy->getCaptureJobs(Ingest::JobUserOthers, Ingest::JobTypes(Ingest::JobTypeAny), -1); }},
    {32, false, [] { proxy->checkServerDetails(); }},
    {33, false, [] { proxy->streamingPort(); }},
    {-1, false, [] { settle(); }},
};

void checkInvariants()
{
    for (const Ingest::Source &source : proxy->sources())
        check(source.serverID() == proxy->id());
    check(!proxy->isMounted(space(QStringLiteral("annabel"), QStringLiteral("a"))));
    check(!proxy->isMounted(space(QString(), QStringLiteral("a"))));
    // Cached queries over whatever jobs came answer without a call.
    proxy->getActiveJobs();
    proxy->jobUsingSource(someSource.moduleID(), Ingest::JobTypeAny, Ingest::JobUserOthers);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    SessionFuzzing::useTemporaryHome("fuzz_ingest_server_rpc");
    server = SessionFuzzing::startRpcStandIn("fuzz_ingest_server_rpc");
    restoreScript();
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), server->port());
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));
    // A lost connection is probed for again at once: each input that drops it waits for the next.
    ManagedServer::setProbeInterval(1);
    proxy = new Ingest::Server(QHostAddress(QStringLiteral("127.0.0.1")), QUuid());
    proxy->setMonitoringEnabled(true);
    SessionFuzzing::waitForFirstConnection([] { return proxy->connected(); }, "fuzz_ingest_server_rpc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Question &question = SessionFuzzing::feed(*server, object, questions, data, size);
    if (question.reconnect)
        SessionFuzzing::reconnect(proxy, proxy->server(), [] { server->closeConnections(object); });
    question.ask();
    settle();
    checkInvariants();

    // The next input meets the script's answers, empty source and mount caches and a connection.
    restoreScript();
    server->emitSignal(object, 5, QUuid());
    server->emitSignal(object, 3, QUuid());
    server->emitSignal(object, 1, QStringList());
    settle();
    server->clearCalls();
    if (!proxy->connected())
        waitFor([] { return proxy->connected(); }, 5000);
    return 0;
}
