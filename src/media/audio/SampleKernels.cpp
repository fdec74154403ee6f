/*
 * Decides which table of conversion routines is in use. A path qualifies when the processor has
 * its instructions and, unless it is scalar, the build has a table for it. The last qualifying
 * path is taken on first use, and select() can replace it later. The choice is shared by the whole
 * process.
 */
#include "media/audio/SampleKernels.h"

#include <atomic>

namespace Media {

namespace SampleKernels {

namespace {

bool processorRuns(ConversionPath path)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (path) {
    case ConversionPath::Scalar:
        return true;
    case ConversionPath::Sse2:
        return __builtin_cpu_supports("sse2");
    case ConversionPath::Sse41:
        // The byte shuffles of this path are SSSE3 instructions, so both features are required.
        return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    case ConversionPath::Avx2:
        return __builtin_cpu_supports("avx2");
    }
    return false;
#else
    return path == ConversionPath::Scalar;
#endif
}

bool runnable(ConversionPath path)
{
    return processorRuns(path) && (path == ConversionPath::Scalar || vectorTable(path));
}

const Table &tableOf(ConversionPath path)
{
    const Table *table = path == ConversionPath::Scalar ? nullptr : vectorTable(path);
    return table ? *table : scalarTable();
}

// Chosen on first use; select() replaces both for the calls that follow.
struct Selection
{
    Selection()
        : path(ConversionPaths::best())
        , table(&tableOf(path.load()))
    {
    }
    // Must stay declared before table, whose initializer reads it.
    std::atomic<ConversionPath> path;
    std::atomic<const Table *> table;
};

Selection &selection()
{
    static Selection chosen;
    return chosen;
}

} // namespace

const Table &scalarTable()
{
    // Entries follow the field order of Table. The first keeps bytes 1 and 2 of every three: 11 22
    // 33 becomes 22 33.
    static const Table table = {
        &moveBytes<3, 1, 2>,
        &moveBytes<3, 1, 0>,
        &moveBytes<4, 2, 3>,
        &moveBytes<4, 1, 0>,
        &floatsToLe16<quint32, false>,
        &floatsToLe16<quint32, true>,
    };
    return table;
}

const Table &current()
{
    return *selection().table.load(std::memory_order_acquire);
}

} // namespace SampleKernels

namespace ConversionPaths {

QList<ConversionPath> supported()
{
    QList<ConversionPath> paths;
    // best() takes the last runnable entry, so this order is the ranking.
    for (ConversionPath path :
        {ConversionPath::Scalar, ConversionPath::Sse2, ConversionPath::Sse41, ConversionPath::Avx2}) {
        if (SampleKernels::runnable(path))
            paths << path;
    }
    return paths;
}

ConversionPath best()
{
    // Scalar is runnable everywhere, so the list is never empty.
    return supported().constLast();
}

ConversionPath current()
{
    return SampleKernels::selection().path.load();
}

bool select(ConversionPath path)
{
    if (!SampleKernels::runnable(path))
        return false;
    SampleKernels::Selection &s = SampleKernels::selection();
    // Pairs with the acquire load in SampleKernels::current(): a thread that gets this pointer
    // also sees the filled table.
    s.table.store(&SampleKernels::tableOf(path), std::memory_order_release);
    s.path.store(path);
    return true;
}

const char *name(ConversionPath path)
{
    switch (path) {
    case ConversionPath::Scalar:
        return "scalar";
    case ConversionPath::Sse2:
        return "SSE2";
    case ConversionPath::Sse41:
        return "SSE4.1";
    case ConversionPath::Avx2:
        return "AVX2";
    }
    return "unknown";
}

} // namespace ConversionPaths

} // namespace Media
