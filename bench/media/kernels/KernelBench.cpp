/*
 * Turns each registered conversion into one Google Benchmark entry per frame size and band count,
 * and pairs the entries for the ratio table. Registering does two things: it hands the benchmark
 * library a closure, and it notes the implementation's name under its group in a shared map.
 * runAndReport builds the pairs from that map alone, so registrations have to come before it.
 * Frames and contexts are made only when a benchmark runs, because the closure itself calls the
 * set-up.
 */
#include "KernelBench.h"

#include "PeerRatios.h"

#include "media/kernels/KernelPath.h"
#include "media/pictures/Bands.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace KernelBench {

namespace {

// The implementations registered for each group ("<conversion>/<size>/bands:<n>"), in order.
std::map<std::string, std::vector<std::string>> &registered()
{
    static std::map<std::string, std::vector<std::string>> groups;
    return groups;
}

} // namespace

const QVector<Size> &frameSizes()
{
    static const QVector<Size> sizes = {{"1080p", 1920, 1080}, {"UHD", 3840, 2160}};
    return sizes;
}

const QVector<int> &bandCounts()
{
    static const QVector<int> counts = {1, 4};
    return counts;
}

void runInBands(int lines, int bands, const LineWork &work)
{
    Media::Bands::run(lines, bands, work);
}

QByteArray randomFrameBytes(qint64 count, quint32 seed)
{
    QByteArray bytes(int(count), Qt::Uninitialized);
    quint32 state = seed;
    for (qint64 i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly; the
        // lowest one merely alternates. Seed 1 gives the state 1015568748 and so a first byte of
        // 60. Equal seeds give equal bytes, which lets implementations run on the same input.
        bytes[int(i)] = char(state >> 24);
    }
    return bytes;
}

void registerConversion(const QString &conversion, const QString &implementation, const Setup &setup)
{
    for (const Size &size : frameSizes()) {
        for (int bands : bandCounts()) {
            const std::string group = QStringLiteral("%1/%2/bands:%3")
                                          .arg(conversion, QString::fromLatin1(size.name))
                                          .arg(bands)
                                          .toStdString();
            const std::string name = group + "/" + implementation.toStdString();
            registered()[group].push_back(implementation.toStdString());
            // The closure runs after this function has returned, so it holds copies. Wall time is
            // used because the calling thread's CPU time would leave out bands that run on other
            // threads.
            benchmark::RegisterBenchmark(name.c_str(),
                [setup, size, bands](benchmark::State &state) {
                    // Set-up lies outside the timed loop, but the library may call this function
                    // several times while it settles the iteration count, and each call sets up
                    // again.
                    const LineWork work = setup(size, bands);
                    for (auto _ : state)
                        runInBands(size.height, bands, work);
                    state.SetItemsProcessed(state.iterations() * qint64(size.width) * size.height);
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.5);
        }
    }
}

void registerOurs(const QString &conversion, const OursSetup &setup)
{
    registerConversion(
        conversion, QStringLiteral("ours"), [setup](const Size &size, int) { return setup(size, nullptr); });
    registerConversion(conversion, QStringLiteral("ours-scalar"), [setup](const Size &size, int) {
        return setup(size, std::make_shared<Media::ScopedKernelPath>(Media::KernelPath::Scalar));
    });
}

void registerCopyFloor(const QString &conversion, double bytesPerPixel)
{
    registerConversion(conversion, QStringLiteral("memcpy"), [bytesPerPixel](const Size &size, int) {
        const qint64 lineBytes = qint64(bytesPerPixel * size.width);
        auto from = std::make_shared<QByteArray>(randomFrameBytes(lineBytes * size.height, 1));
        auto to = std::make_shared<QByteArray>(int(lineBytes * size.height), 0);
        return [from, to, lineBytes](int first, int count) {
            memcpy(to->data() + first * lineBytes, from->constData() + first * lineBytes, size_t(count * lineBytes));
            benchmark::DoNotOptimize(to->data());
        };
    });
}

int runAndReport(int argc, char **argv)
{
    // Our kernel beside every other implementation of its group, and our four bands beside our
    // one band of the same conversion and size (below 0.4: four bands at least 2.5 times as fast).
    std::vector<Bench::Peer> peers;
    for (const auto &[group, implementations] : registered()) {
        for (const std::string &implementation : implementations) {
            if (implementation != "ours")
                peers.push_back({group + "/ours", group + "/" + implementation});
        }
    }
    for (const auto &entry : registered()) {
        const std::string &group = entry.first;
        const std::string four = "/bands:4";
        // The suffix has to end the name: "x/UHD/bands:4" is paired with "x/UHD/bands:1/ours", so
        // bandCounts() must keep both 1 and 4.
        const size_t at = group.rfind(four);
        if (at != std::string::npos && at + four.size() == group.size())
            peers.push_back({group + "/ours", group.substr(0, at) + "/bands:1/ours"});
    }
    return Bench::runWithPeers(argc, argv, peers);
}

} // namespace KernelBench
