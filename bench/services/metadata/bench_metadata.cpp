// The metadata client against the bare blocking HTTP client on the same loopback stand-in of
// the metadata service: 10,000 GETs of one log entry each, as JSON and as a data stream
// (median and 99th-percentile latency). The bare client only fetches the bytes, the floor
// under every request; the metadata client adds the path, its headers and credentials, the
// per-thread last error, the pooled connection and the decoding into the record.
#include "Latencies.h"
#include "LocalServices.h"
#include "PeerRatios.h"
#include "TestMetadataService.h"

#include "records/logentries/LogEntryData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/http/SyncHttp.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int getCount = 10000;
const QString entryPath = QStringLiteral("/log_entries/1");

TestMetadataService *g_service = nullptr;

using Client = TestMetadata::StandInClient;

QString contentType(bool dataStream)
{
    return dataStream ? QString::fromLatin1(Util::QVariantContentType) : QString();
}

void BM_MetadataClientGetLogEntry(benchmark::State &state)
{
    const bool dataStream = state.range(0) != 0;
    Client client(g_service->port());
    const auto get = [&] {
        Util::JSONClientLastError scope(&client);
        return Metadata::Requests::getOne<Qorm::LogEntryData>(client, scope, entryPath, contentType(dataStream));
    };
    get(); // opens the connection
    std::vector<double> micros;
    micros.reserve(getCount);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Qorm::LogEntryData entry = get();
        micros.push_back(Bench::microsSince(start));
        if (entry.databaseEntryID() != 1)
            state.SkipWithError("GET failed");
    }
    Bench::reportLatencies(state, micros);
}

void BM_SyncHttpGetLogEntry(benchmark::State &state)
{
    const bool dataStream = state.range(0) != 0;
    SyncHttp client(QHostAddress(QHostAddress::LocalHost), g_service->port());
    QByteArray out;
    client.syncGet(entryPath, out, contentType(dataStream)); // opens the connection
    std::vector<double> micros;
    micros.reserve(getCount);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = client.syncGet(entryPath, out, contentType(dataStream));
        micros.push_back(Bench::microsSince(start));
        if (!ok || out.isEmpty())
            state.SkipWithError("GET failed");
    }
    Bench::reportLatencies(state, micros);
}

// Both sides alike: argument 0 asks for JSON, 1 for a data stream; 10,000 GETs each.
void getArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("ds")->Arg(0)->Arg(1)->Iterations(getCount)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_MetadataClientGetLogEntry)->Apply(getArguments);
BENCHMARK(BM_SyncHttpGetLogEntry)->Apply(getArguments);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=false"));

    TestMetadataService service;
    if (!service.start()) {
        fprintf(stderr, "metadata stand-in did not start\n");
        return 1;
    }
    service.put(QStringLiteral("log_entries"), 1,
        {{QStringLiteral("log_entry_uuid"), QStringLiteral("{12345678-90ab-cdef-1234-567890abcdef}")},
            {QStringLiteral("comment"), QStringLiteral("take two")}, {QStringLiteral("capture_id"), 3},
            {QStringLiteral("name"), QStringLiteral("Good take")}, {QStringLiteral("rating"), 3},
            {QStringLiteral("color"), QStringLiteral("#00ff00")}, {QStringLiteral("source"), QStringLiteral("user")}});
    TestMetadata::routeServicesToLocalHost();
    g_service = &service;
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_MetadataClientGetLogEntry/ds:0", "BM_SyncHttpGetLogEntry/ds:0"},
            {"BM_MetadataClientGetLogEntry/ds:1", "BM_SyncHttpGetLogEntry/ds:1"}});
    g_service = nullptr;
    return result;
}
