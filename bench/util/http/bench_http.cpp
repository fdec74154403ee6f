// The blocking client against libcurl's easy interface on the same loopback stand-in
// server: 10,000 small GETs on one kept-alive connection (median and 99th-percentile
// latency), and 200 range GETs of 1 MiB (throughput). The "http.sync" debug lines are
// switched off, as they are in a quiet deployment.
#include "Latencies.h"
#include "PeerRatios.h"
#include "util/http/SyncHttp.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Both the fixed number of iterations and the room reserved for samples: one sample an iteration,
// so the vector does not grow inside the loop.
constexpr int smallCount = 10000;
constexpr int rangeCount = 200;
constexpr quint64 rangeSize = 1 << 20;
constexpr int contentSize = 16 << 20;

// Not owned. Main sets it once the routes are in place and clears it after the run; the benchmarks
// use it without a null test.
TestHttp::Server *g_server = nullptr;
// 35 characters of JSON and 60 blanks, 95 bytes in all; blanks after the value leave the JSON
// valid.
const QByteArray smallBody = R"({"id":1,"name":"clip","fps":"25/1"})" + QByteArray(60, ' ');

// Fills the content from a linear congruential generator that wraps at 32 bits. The start is
// fixed, so each run serves the same bytes; the top byte is taken because the low bits of such a
// generator repeat after short periods.
QByteArray makeContent()
{
    QByteArray content(contentSize, '\0');
    quint32 state = 0x9e3779b9;
    for (int i = 0; i < content.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        content[i] = char(state >> 24);
    }
    return content;
}

// Cycles through 16 - 1 = 15 offsets, each 17 bytes past a MiB boundary. For i = 14 the range runs
// from 14,680,081 to 15,728,656, inside the 16,777,216 bytes; i = 15 starts again at 17. A
// sixteenth offset would run 17 bytes past the end, hence the - 1.
quint64 rangeOffset(int i)
{
    return quint64(i % (contentSize / int(rangeSize) - 1)) * rangeSize + 17;
}

// libcurl may deliver a body in several pieces, so each is appended. Returning any other count
// than the one received would make libcurl abort the transfer.
size_t appendToString(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

void BM_SyncHttpSmallGet(benchmark::State &state)
{
    SyncHttp client(g_server->host(), g_server->port());
    QByteArray out;
    client.syncGet("/small", out); // opens the connection
    std::vector<double> micros;
    micros.reserve(smallCount);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = client.syncGet("/small", out);
        // The sample is taken before the result is checked, so the check is not part of the
        // latency.
        micros.push_back(Bench::microsSince(start));
        if (!ok || out.size() != smallBody.size())
            state.SkipWithError("GET failed");
    }
    Bench::reportLatencies(state, micros);
}

// The floor under the blocking client: Qt's network manager driven from this thread's
// own event loop, without a second thread and without the hand-over.
void BM_QtManagerSmallGet(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QNetworkRequest request(QUrl(g_server->url("/small")));
    const auto get = [&] {
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // If the reply had already finished, its signal would have come before exec and the loop
        // would wait for a quit that never arrives.
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->readAll();
        // The caller owns the reply. It can be deleted directly here, since the event loop has
        // returned and no signal of the reply is being handled.
        delete reply;
        return body;
    };
    get(); // opens the connection
    std::vector<double> micros;
    micros.reserve(smallCount);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray body = get();
        micros.push_back(Bench::microsSince(start));
        if (body != smallBody)
            state.SkipWithError("GET failed");
    }
    Bench::reportLatencies(state, micros);
}

// One easy handle serves every request, which is what lets libcurl keep the connection open
// between them.
void BM_CurlSmallGet(benchmark::State &state)
{
    CURL *easy = curl_easy_init();
    std::string out;
    const std::string url = g_server->url("/small").toStdString();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendToString);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out);
    curl_easy_perform(easy); // opens the connection
    std::vector<double> micros;
    micros.reserve(smallCount);
    for (auto _ : state) {
        // The callback only appends, so without this the second body would make 190 bytes and fail
        // the size test. It stands before the clock starts.
        out.clear();
        const auto start = std::chrono::steady_clock::now();
        const CURLcode code = curl_easy_perform(easy);
        micros.push_back(Bench::microsSince(start));
        if (code != CURLE_OK || out.size() != size_t(smallBody.size()))
            state.SkipWithError("GET failed");
    }
    Bench::reportLatencies(state, micros);
    curl_easy_cleanup(easy);
}

void BM_SyncHttpRange1MiB(benchmark::State &state)
{
    SyncHttp client(g_server->host(), g_server->port());
    QByteArray out;
    int i = 0;
    for (auto _ : state) {
        // The size test also catches a reply that is cut short or holds the whole content instead
        // of the range.
        if (!client.syncGetPartialContent("/content", out, rangeOffset(i++), rangeSize) || out.size() != int(rangeSize))
            state.SkipWithError("range GET failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rangeSize));
}

void BM_CurlRange1MiB(benchmark::State &state)
{
    CURL *easy = curl_easy_init();
    std::string out;
    const std::string url = g_server->url("/content").toStdString();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendToString);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out);
    int i = 0;
    for (auto _ : state) {
        out.clear();
        const quint64 offset = rangeOffset(i++);
        // Both ends of an HTTP range are inclusive, hence the - 1: the first request asks for
        // "17-1048592", exactly 1,048,576 bytes.
        const std::string range = std::to_string(offset) + '-' + std::to_string(offset + rangeSize - 1);
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        // CURLE_OK alone does not prove success, as libcurl by default also returns it for an HTTP
        // error status; the size is tested too.
        if (curl_easy_perform(easy) != CURLE_OK || out.size() != rangeSize)
            state.SkipWithError("range GET failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rangeSize));
    curl_easy_cleanup(easy);
}

// Fixed iterations give each client's percentiles the same number of samples. Real time is needed
// because waiting for the server uses hardly any processor time.
BENCHMARK(BM_SyncHttpSmallGet)->Iterations(smallCount)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QtManagerSmallGet)->Iterations(smallCount)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CurlSmallGet)->Iterations(smallCount)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SyncHttpRange1MiB)->Iterations(rangeCount)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlRange1MiB)->Iterations(rangeCount)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The network manager and the event loops need an application object, so it is made before any
    // of them.
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=false"));
    curl_global_init(CURL_GLOBAL_DEFAULT);

    TestHttp::Server server;
    if (!server.start()) {
        fprintf(stderr, "stand-in server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QByteArray content = makeContent();
    server.route("GET", "/small", TestHttp::Reply::json(smallBody));
    // The handler holds its own QByteArray, which shares the 16 MiB with content instead of
    // copying them.
    server.route("GET", "/content",
        [content](const TestHttp::Request &request) { return TestHttp::Reply::range(request, content); });
    g_server = &server;

    // The blocking client's small GET stands in two pairs, once against libcurl and once against
    // Qt's manager.
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_SyncHttpSmallGet", "BM_CurlSmallGet"}, {"BM_SyncHttpSmallGet", "BM_QtManagerSmallGet"},
            {"BM_SyncHttpRange1MiB", "BM_CurlRange1MiB"}});
    g_server = nullptr;
    curl_global_cleanup();
    return result;
}
