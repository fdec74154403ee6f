// The server directory tree's client of an ingest server (services/iingest/IngestDirectoryClient.cpp)
// against the tests' scripted ingest server on 127.0.0.1, whose answer to one call the input
// replaces: the version asked on connecting, a folder listing, or the making of a folder. The
// first byte picks the call; the rest is the reply's payload (its status, then the result or the
// exception's type and reason). Every call is answered exactly once, with a value or a failure
// that names the exception; the client is connected again after each input.
#include "IngestServerScript.h"
#include "SessionFuzzing.h"
#include "TestRpcServer.h"

#include "services/iingest/IngestDirectoryClient.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

TestRpc::Server *server = nullptr;
std::unique_ptr<TestRpc::IngestServerScript> script;
std::unique_ptr<iingest::IngestDirectoryClient> client;
const QString object = TestRpc::IngestServerScript::objectName();

const qint32 versionMethod = 1;
const qint32 listingMethod = 21;
const qint32 makingMethod = 22;

// Runs the event loop until the call has been answered; an answer that never comes is a fault.
void waitForAnswer(const int &answers)
{
    SessionFuzzing::waitFor([&answers] { return answers > 0; });
    check(answers == 1);
    // Nothing more comes for the same call.
    QCoreApplication::processEvents();
    check(answers == 1);
}

template<typename Value>
void checkFailure(const ServerDirectoryClient::Answer<Value> &answer)
{
    if (answer.hasFailed)
        check(!answer.failure.type().isEmpty());
}

void connectClient()
{
    int answers = 0;
    client->connectToServer(
        server->host(), server->port(), [&answers](const ServerDirectoryClient::Answer<Version> &a) {
            checkFailure(a);
            ++answers;
        });
    waitForAnswer(answers);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    SessionFuzzing::useTemporaryHome("fuzz_services_iingest_directory_replies");
    server = SessionFuzzing::startRpcStandIn("fuzz_services_iingest_directory_replies");
    script = std::make_unique<TestRpc::IngestServerScript>(*server);
    client = std::make_unique<iingest::IngestDirectoryClient>();
    connectClient();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray payload = fuzzBytes(data, size, 1);
    int answers = 0;
    switch (data[0] % 3) {
    case 0:
        server->handle(object, versionMethod, TestRpc::Answer::payload(payload));
        client = std::make_unique<iingest::IngestDirectoryClient>();
        client->connectToServer(
            server->host(), server->port(), [&answers](const ServerDirectoryClient::Answer<Version> &a) {
                checkFailure(a);
                ++answers;
            });
        break;
    case 1:
        server->handle(object, listingMethod, TestRpc::Answer::payload(payload));
        client->getDirectoryListing(QStringLiteral("/Rushes"), QStringLiteral("anna@Sport"),
            [&answers](const ServerDirectoryClient::Answer<QList<ServerDirectoryClient::Entry>> &a) {
                checkFailure(a);
                check(a.ok() || a.value.isEmpty());
                ++answers;
            });
        break;
    default:
        server->handle(object, makingMethod, TestRpc::Answer::payload(payload));
        client->makeDirectory(QStringLiteral("/Rushes/Day 2"), QStringLiteral("anna@Sport"),
            [&answers](const ServerDirectoryClient::Answer<bool> &a) {
                checkFailure(a);
                check(a.ok() || !a.value);
                ++answers;
            });
        break;
    }
    waitForAnswer(answers);

    // The next input meets the script's answers on a connection of its own.
    script.reset();
    script = std::make_unique<TestRpc::IngestServerScript>(*server);
    server->clearCalls();
    client = std::make_unique<iingest::IngestDirectoryClient>();
    connectClient();
    return 0;
}
