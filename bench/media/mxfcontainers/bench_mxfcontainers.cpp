// What filling the MXF tables costs, beside the start of a bare Qt program: the five
// essence-key encoding tables of the encoding matcher and the key-name registry of the labels
// are each built once per process, on first use.
// - tables: the five tables built afresh (some 460 rows, each a label and a catalogue encoding);
// - key names: the registry of label names built afresh;
// - the peer: a QCoreApplication made and destroyed, the least every Qt program does at start.
//
// bench_media_mxfcontainers [benchmark flags]   both sides, repeated, with their ratios
// bench_media_mxfcontainers --once qt|filled    a whole process that starts Qt and exits, the
//                                               second filling the tables and the registry first
//                                               and printing how long that took
//                                               and printing how long that took
#include "media/mxf/Key.h"
#include "media/mxfcontainers/EncodingTables.h"

#include "PeerRatios.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void BM_Mxf_encodingTables(benchmark::State &state)
{
    for (auto _ : state) {
        const Media::EncodingTables tables = Media::EncodingTables::build();
        benchmark::DoNotOptimize(tables.table60.size());
    }
}

void BM_Mxf_keyNames(benchmark::State &state)
{
    for (auto _ : state) {
        const QMap<Mxf::Key, QString> names = Mxf::KeyName::buildRegistry();
        benchmark::DoNotOptimize(names.size());
    }
}

void BM_Qt_applicationStart(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = {name, nullptr};
    for (auto _ : state) {
        QCoreApplication application(argc, argv);
        benchmark::DoNotOptimize(QCoreApplication::instance());
    }
}

BENCHMARK(BM_Mxf_encodingTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mxf_keyNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Qt_applicationStart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        const bool filled = std::strcmp(argv[2], "filled") == 0;
        if (!filled && std::strcmp(argv[2], "qt") != 0) {
            std::fprintf(stderr, "usage: %s --once qt|filled\n", argv[0]);
            return 2;
        }
        QCoreApplication application(argc, argv);
        if (filled) {
            // The first fill of the process, with what it pays the first time only.
            QElapsedTimer timer;
            timer.start();
            const bool tables = Media::EncodingTables::forWholeFps(25) != nullptr;
            const qint64 tablesDone = timer.nsecsElapsed();
            const bool names = !Mxf::KeyName::registeredNames().isEmpty();
            const qint64 namesDone = timer.nsecsElapsed();
            std::fprintf(
                stderr, "tables %lld us, key names %lld us\n", tablesDone / 1000, (namesDone - tablesDone) / 1000);
            return tables && names ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        return EXIT_SUCCESS;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Mxf_encodingTables", "BM_Qt_applicationStart"}, {"BM_Mxf_keyNames", "BM_Qt_applicationStart"}});
}
