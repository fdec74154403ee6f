// The proxy block cache over the file server's stand-in, with the chain of the primary proxy
// cache (HTTP, block files, 50 blocks in memory, read-ahead of 2; 1 MiB blocks).
//
// Play: a 1 GB proxy read frame by frame as a player reads it, at a proxy's bit rate, straight
// through and with a seek every 10 s of media (to each 10 s stretch once, in random order, and to
// a random third of them). Media time runs faster than the wall clock (the reader takes 50 MB/s),
// which keeps the reader, as in playback, slower than the network. Counters: bytes fetched from the server per
// byte played (beside the bytes of the blocks the played bytes lie in, the floor without reading
// ahead), and the block hit ratio: the share of the reader's block requests that the memory
// or file layer served (after waiting for a read-ahead already under way, if need be), not the
// server on the reader's own request. One run each; they are measures, not timings.
//
// Throughput: 256 MiB of the proxy read in 64 KiB reads, cold (from the server, through the
// whole chain), warm in memory (a 40 MiB stretch the memory layer holds) and warm on disk (the
// block files, memory missing), beside libcurl's ranged GETs of the same 1 MiB blocks on one
// kept-alive connection and a local file read in the same reads, the floor.
#include "PeerRatios.h"
#include "playback/cache/Cache.h"
#include "playback/cache/FileLayer.h"
#include "playback/cache/HttpLayer.h"
#include "playback/cache/IODevice.h"
#include "playback/cache/MemLayer.h"
#include "playback/cache/PrefetchLayer.h"

#include "TestFileServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int blockSize = 1 << 20;
constexpr qint64 proxySize = qint64(1) << 30;
constexpr qint64 regionSize = qint64(256) << 20;
constexpr qint64 memRegionSize = qint64(40) << 20;
constexpr int readSize = 64 * 1024;
constexpr double readerBytesPerSecond = 50e6;

TestHttp::FileServer *g_files = nullptr;
QString g_localFile;

// The HTTP layer, telling apart the blocks fetched on the reader's own request.
class CountingHttpLayer : public Cache::HttpLayer
{
public:
    using HttpLayer::HttpLayer;

    QByteArray internalGetBlock(const Cache::FileBlock &block) override
    {
        if (std::this_thread::get_id() == reader.load())
            ++readerFetches;
        return HttpLayer::internalGetBlock(block);
    }

    std::atomic<std::thread::id> reader {};
    std::atomic<qint64> readerFetches {0};
};

// The primary proxy cache's chain over a folder of its own.
struct Chain
{
    explicit Chain(const QString &folder)
        : http(new CountingHttpLayer(blockSize, 15000))
    {
        cache.addLayer(http);
        cache.addLayer(new Cache::FileLayer(QDir(folder), blockSize, 2000));
        mem = new Cache::MemLayer(blockSize, 50);
        cache.addLayer(mem);
        prefetch = new Cache::PrefetchLayer(blockSize, 2);
        cache.addLayer(prefetch);
    }

    // Waits for the read-ahead of every file to end.
    void settle() const
    {
        for (const QUuid &id : prefetch->prefetchedFiles()) {
            while (!prefetch->isIdle(id))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<Cache::IODevice> open(const QString &url)
    {
        auto device = std::make_unique<Cache::IODevice>(&cache, QUuid::createUuidV5(QUuid(), url), url);
        return device->open(QIODevice::ReadOnly) ? std::move(device) : nullptr;
    }

    Cache::Cache cache;
    CountingHttpLayer *http;
    Cache::MemLayer *mem;
    Cache::PrefetchLayer *prefetch;
};

// The reader's side of a device: how many block requests its reads made.
class CountingDevice : public Cache::IODevice
{
public:
    using IODevice::IODevice;
    qint64 blockRequests = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 from = pos();
        const qint64 read = IODevice::readData(data, maxSize);
        if (read > 0)
            blockRequests += (from + read - 1) / blockSize - from / blockSize + 1;
        return read;
    }
};

void readRegion(benchmark::State &state, QIODevice &device, qint64 start, qint64 size)
{
    QByteArray buffer(readSize, Qt::Uninitialized);
    if (!device.seek(start))
        state.SkipWithError("seek failed");
    for (qint64 done = 0; done < size; done += readSize) {
        if (device.read(buffer.data(), readSize) != readSize) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_CacheCold(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        auto chain = std::make_unique<Chain>(folder->path());
        std::unique_ptr<Cache::IODevice> device = chain->open(g_files->url("big.mov"));
        state.ResumeTiming();
        if (!device) {
            state.SkipWithError("open failed");
            break;
        }
        readRegion(state, *device, 0, regionSize);
        state.PauseTiming();
        device.reset();
        chain.reset();
        folder.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * regionSize);
}

// A stretch read once, then again and again: a stretch of 40 MiB stays in memory; one of
// 256 MiB is read from the block files, since memory holds only its last 50 blocks, which a
// read from the start evicts before it reaches them.
void BM_CacheWarm(benchmark::State &state, qint64 size)
{
    QTemporaryDir folder;
    Chain chain(folder.path());
    std::unique_ptr<Cache::IODevice> device = chain.open(g_files->url("big.mov"));
    if (!device) {
        state.SkipWithError("open failed");
        return;
    }
    readRegion(state, *device, 0, size);
    chain.settle();
    const qint64 fetched = g_files->bodyBytes();
    for (auto _ : state)
        readRegion(state, *device, 0, size);
    if (g_files->bodyBytes() != fetched)
        state.SkipWithError("warm reads went to the server");
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

size_t appendToString(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

void BM_CurlRanges(benchmark::State &state)
{
    CURL *easy = curl_easy_init();
    std::string out;
    out.reserve(blockSize);
    const std::string url = g_files->url("big.mov").toStdString();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendToString);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out);
    for (auto _ : state) {
        for (qint64 offset = 0; offset < regionSize; offset += blockSize) {
            out.clear();
            const std::string range = std::to_string(offset) + '-' + std::to_string(offset + blockSize - 1);
            curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
            if (curl_easy_perform(easy) != CURLE_OK || out.size() != size_t(blockSize)) {
                state.SkipWithError("range GET failed");
                break;
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * regionSize);
    curl_easy_cleanup(easy);
}

// The floor: the same bytes in a local file, the same stretch in the same reads.
void BM_LocalFile(benchmark::State &state, qint64 size)
{
    QFile file(g_localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no local file");
        return;
    }
    for (auto _ : state)
        readRegion(state, file, 0, size);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

// The bytes of the whole blocks the stretches' bytes lie in, each block once: what any cache of
// these blocks fetches without reading ahead, the floor of the bytes fetched.
qint64 blocksPlayed(const std::vector<qint64> &starts, qint64 stretchBytes)
{
    std::vector<bool> touched(size_t((proxySize + blockSize - 1) / blockSize), false);
    for (qint64 start : starts) {
        const qint64 end = qMin(proxySize, start + stretchBytes);
        for (qint64 index = start / blockSize; index <= (end - 1) / blockSize; ++index)
            touched[size_t(index)] = true;
    }
    qint64 bytes = 0;
    for (size_t index = 0; index < touched.size(); ++index) {
        if (touched[index])
            bytes += qMin<qint64>(blockSize, proxySize - qint64(index) * blockSize);
    }
    return bytes;
}

// A player's reads of the proxy at a bit rate: frames of 1/25 s, straight through (pattern 0),
// or with a seek every 10 s of media: to every 10 s stretch once, in random order (1), or to a
// random third of them (2).
void BM_Play(benchmark::State &state)
{
    const qint64 bitRate = state.range(0) * 1000000;
    const int pattern = int(state.range(1));
    const qint64 frameBytes = bitRate / 8 / 25;
    const qint64 stretchBytes = pattern == 0 ? proxySize : frameBytes * 25 * 10;
    std::vector<qint64> starts;
    for (qint64 at = 0; at < proxySize; at += stretchBytes)
        starts.push_back(at);
    std::mt19937 random(1234);
    std::shuffle(starts.begin(), starts.end(), random);
    if (pattern == 2)
        starts.resize(starts.size() / 3);

    for (auto _ : state) {
        QTemporaryDir folder;
        Chain chain(folder.path());
        const QString url = g_files->url("big.mov");
        CountingDevice device(&chain.cache, QUuid::createUuidV5(QUuid(), url), url);
        if (!device.open(QIODevice::ReadOnly)) {
            state.SkipWithError("open failed");
            break;
        }
        chain.http->reader = std::this_thread::get_id();
        g_files->resetCounts();
        QByteArray frame(int(frameBytes), Qt::Uninitialized);
        qint64 played = 0;
        const auto begin = std::chrono::steady_clock::now();
        for (qint64 start : starts) {
            device.seek(start);
            const qint64 end = qMin(proxySize, start + stretchBytes);
            for (qint64 at = start; at < end; at += frameBytes) {
                const qint64 read = device.read(frame.data(), qMin(frameBytes, end - at));
                if (read <= 0) {
                    state.SkipWithError("read failed");
                    return;
                }
                played += read;
                std::this_thread::sleep_until(
                    begin + std::chrono::duration<double>(double(played) / readerBytesPerSecond));
            }
        }
        state.counters["fetched_per_played"] = double(g_files->bodyBytes()) / double(played);
        state.counters["blocks_per_played"] = double(blocksPlayed(starts, stretchBytes)) / double(played);
        state.counters["unplayed_MB"] = double(g_files->bodyBytes() - played) / 1e6;
        state.counters["hit_ratio"] = 1.0 - double(chain.http->readerFetches) / double(device.blockRequests);
        state.counters["seeks"] = double(starts.size() - 1);
        state.counters["played_MB"] = double(played) / 1e6;
    }
}

BENCHMARK(BM_CacheCold)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CacheWarm, memory, memRegionSize)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CacheWarm, disk, regionSize)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlRanges)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LocalFile, memory, memRegionSize)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LocalFile, disk, regionSize)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Bit rates of an H.264 proxy (8 Mbit/s) and a ProRes Proxy or DNxHD 36 one (45 Mbit/s).
BENCHMARK(BM_Play)
    ->ArgsProduct({{8, 45}, {0, 1, 2}})
    ->ArgNames({"mbps", "pattern"})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.playback.cache.debug=false"));
    curl_global_init(CURL_GLOBAL_DEFAULT);

    TestHttp::FileServer files;
    if (!files.start()) {
        fprintf(stderr, "file server stand-in: %s\n", qPrintable(files.errorString()));
        return 1;
    }
    files.addGenerated("big.mov", proxySize);
    g_files = &files;

    QTemporaryDir local;
    g_localFile = local.filePath("big.mov");
    QFile file(g_localFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (qint64 at = 0; at < regionSize; at += blockSize)
        file.write(TestHttp::generatedBytes(at, blockSize));
    file.close();

    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_CacheCold", "BM_CurlRanges"}, {"BM_CacheWarm/memory", "BM_LocalFile/memory"},
            {"BM_CacheWarm/disk", "BM_LocalFile/disk"}});
    g_files = nullptr;
    curl_global_cleanup();
    return result;
}
