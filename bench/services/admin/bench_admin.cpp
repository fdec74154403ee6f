// One reply of 10,000 users and one of 10,000 media spaces, read through the admin client from
// a loopback HTTP server (the users as JSON, the media spaces as JSON and as a data stream),
// beside QJsonDocument::fromJson of the same JSON bytes: the floor under any reading of them.
// The client adds the request and its transfer, the decoding into variants (the data stream
// with its checks), and the records read from them, filtered and unmarked.
#include "PeerRatios.h"
#include "PlainAdminClient.h"
#include "TestHttpServer.h"

#include "records/mediaspaces/MediaSpaceData.h"
#include "records/users/UserAndGroupData.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// Sets the size of both replies, and the benchmarks compare it with the number of records read, so
// a short or failed read does not pass as a fast one.
constexpr int recordCount = 10000;

using LocalClient = TestAdmin::PlainClient;

// Benchmark functions receive only their state, so main passes its server through this pointer. It
// does not own the server and is set only while the benchmarks run.
TestHttp::Server *g_server = nullptr;

QVariantList users()
{
    QVariantList list;
    list.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        // Every hundredth user is an administrator, 100 in all; the lists are the same for each
        // user, while the names and pictures differ.
        list.append(QVariantMap {{"user_id", i + 1}, {"username", QStringLiteral("editor%1").arg(i)},
            {"fullname", QStringLiteral("Editor Number %1").arg(i)},
            {"email", QStringLiteral("editor%1@example.org").arg(i)}, {"status", QStringLiteral("on shift")},
            {"is_suspended", false}, {"is_administrator", i % 100 == 0},
            {"features", QStringList {"download", "upload", "meta_data_writes"}},
            {"applications", QStringList {"zuredi", "browse"}}, {"groups", QStringList {"editors", "news"}},
            {"group_features", QStringList {"ingest", "scan"}}, {"group_applications", QStringList {"control"}},
            {"thumbnail", QStringLiteral("user%1.png").arg(i)}, {"is_enabled", true}});
    }
    return list;
}

QVariantList mediaSpaces()
{
    QVariantList list;
    list.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        // The sizes need 64-bit numbers, hence the ll suffix. The last two parts of the host come
        // from i / 250 and i % 250 + 1: space 9999 gets 39 and 250, so the last part stays within
        // 1 to 250 and no host repeats. The user names repeat after 50 spaces.
        list.append(QVariantMap {{"mediaspace_id", i + 1},
            {"uuid", QUuid(quint32(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10).toString(QUuid::WithoutBraces)},
            {"name", QStringLiteral("Space %1").arg(i)}, {"description", QStringLiteral("News archive")},
            {"mount_type", "smb"}, {"project_type", "unmanaged"}, {"readonly", false}, {"archive", false},
            {"browse", true}, {"created", "2026-01-02T03:04:05Z"}, {"mount_size_bytes", 1000000000000ll + i},
            {"mount_used_bytes", 1000ll * i}, {"mount_scan_enabled", true},
            {"mount_scan_whitelist", QStringList {"*.mxf", "*.mov"}},
            {"mount_scan_blacklist", QStringList {".DS_Store"}},
            {"credentials",
                QVariantMap {{"smb_user", QStringLiteral("editor%1").arg(i % 50)},
                    {"smb_pass", QStringLiteral("secret-%1").arg(i)}, {"smb_share", QStringLiteral("share%1").arg(i)},
                    {"smb_host", QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1)},
                    {"smb_domain", "STUDIO"}}},
            {"users", QStringList {QStringLiteral("editor%1").arg(i % 50)}}});
    }
    return list;
}

// Serves as the server's reply and as the input of the plain parse, so both sides read identical
// bytes. main asks for it while setting up the routes, before anything is timed.
const QByteArray &usersJSON()
{
    static const QByteArray bytes = JSON::VariantToJSON(users());
    return bytes;
}

const QByteArray &mediaSpacesJSON()
{
    static const QByteArray bytes = JSON::VariantToJSON(mediaSpaces());
    return bytes;
}

void report(benchmark::State &state, qint64 bytes)
{
    state.SetItemsProcessed(state.iterations() * recordCount);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_AdminGetAllUsers(benchmark::State &state)
{
    // One client serves all iterations, so its construction is not timed.
    LocalClient client(g_server->port());
    for (auto _ : state) {
        const QList<Qorm::UserData> read = client.getAllUsers();
        if (read.size() != recordCount)
            state.SkipWithError("the users did not read");
    }
    report(state, usersJSON().size());
}

void BM_AdminGetAllMediaSpaces(benchmark::State &state)
{
    LocalClient client(g_server->port());
    // Argument 0 asks for JSON and 1 allows the data stream; the route in main picks the reply
    // from the Accept header.
    client.setAllowQVariant(state.range(0) != 0);
    for (auto _ : state) {
        const QList<Qorm::MediaSpaceData> read = client.getAllMediaSpaces(false);
        if (read.size() != recordCount)
            state.SkipWithError("the media spaces did not read");
    }
    // The JSON size is reported for the data stream as well, so the byte rates of both forms refer
    // to the same content and not to the bytes sent.
    report(state, mediaSpacesJSON().size());
}

// Shared by both floors. A document that failed to parse or is no array gives an empty array(), so
// the size check catches either case.
void fromJson(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (document.array().size() != recordCount)
            state.SkipWithError("the JSON did not parse");
    }
    report(state, bytes.size());
}

void BM_QJsonUsers(benchmark::State &state)
{
    fromJson(state, usersJSON());
}

void BM_QJsonMediaSpaces(benchmark::State &state)
{
    fromJson(state, mediaSpacesJSON());
}

// The same clock on both sides: the client's work runs partly in its network thread.
BENCHMARK(BM_AdminGetAllUsers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QJsonUsers)->Unit(benchmark::kMillisecond)->UseRealTime();
// ArgName puts ds:0 and ds:1 into the benchmark names, and main uses those to pair each form with
// the same JSON floor.
BENCHMARK(BM_AdminGetAllMediaSpaces)->ArgName("ds")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QJsonMediaSpaces)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Qt's networking needs the application object, so it comes before the server and the clients.
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    TestHttp::Server server;
    if (!server.start()) {
        fprintf(stderr, "the local server did not start\n");
        return 1;
    }
    // Encoded once in advance, so the handler does not repeat the encoding for each request. The
    // route holds it by reference, so it has to stay alive for as long as requests arrive.
    const QByteArray spacesStream = Util::qvariantToByteArray(mediaSpaces());
    server.route("GET", "/users", TestHttp::Reply::json(usersJSON()));
    server.route("GET", "/mediaspaces/all", [&spacesStream](const TestHttp::Request &request) {
        // Only an Accept header equal to the stream's content type gets the stream; any other
        // value, or none, gets JSON.
        if (request.header("Accept") == QByteArray(Util::QVariantContentType))
            return TestHttp::Reply::text(200, spacesStream, Util::QVariantContentType);
        return TestHttp::Reply::json(mediaSpacesJSON());
    });
    // Set after the routes are in place and before the run, since the benchmarks read the port
    // through it as soon as they start.
    g_server = &server;
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_AdminGetAllUsers", "BM_QJsonUsers"}, {"BM_AdminGetAllMediaSpaces/ds:0", "BM_QJsonMediaSpaces"},
            {"BM_AdminGetAllMediaSpaces/ds:1", "BM_QJsonMediaSpaces"}});
    g_server = nullptr;
    return result;
}
