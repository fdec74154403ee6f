// The file identity hash: the sampled V2 hash reads the same few blocks whatever the size, so a
// sparse 5 GiB file costs what a 1 MiB one does; the whole-file checksum of a 1 GiB file beside
// md5sum reading the same file (both from the page cache after the first pass). The set-up
// checks that both give the same digest.
#include "util/filehash/Hash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_filehash-XXXXXX"));
    return dir;
}

// A sparse file with a few written marks, so that the samples are not all zeros.
QString sparseFile(qint64 size)
{
    const QString path = scratch().filePath(QStringLiteral("sparse-%1.mxf").arg(size));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return QString();
    for (qint64 at : {qint64(0), size / 2, size - 16}) {
        file.seek(at);
        file.write("mark");
    }
    return path;
}

// Written data, not sparse: the checksum must read every byte.
QString wholeFile()
{
    const QString path = scratch().filePath(QStringLiteral("whole.mxf"));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block(int(mebibyte), Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (int i = 0; i < 1024; ++i) {
        for (int j = 0; j < block.size(); j += 4) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            memcpy(block.data() + j, &state, 4);
        }
        if (file.write(block) != block.size())
            return QString();
    }
    return path;
}

QByteArray md5sumOf(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("md5sum"), {path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput().left(32);
}

void BM_SampledHash(benchmark::State &state)
{
    const QString path = sparseFile(state.range(0));
    if (path.isEmpty()) {
        state.SkipWithError("cannot make the sparse file");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Qorm::Hash::digest(path, Qorm::Hash::V2));
}
BENCHMARK(BM_SampledHash)->Arg(mebibyte)->Arg(5 * 1024 * mebibyte)->Unit(benchmark::kMicrosecond);

void BM_DigestWholeFile(benchmark::State &state)
{
    const QString path = wholeFile();
    if (path.isEmpty() || Qorm::Hash::digestWholeFile(path).toHex() != md5sumOf(path)) {
        state.SkipWithError("the checksum differs from md5sum's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Qorm::Hash::digestWholeFile(path));
    state.SetBytesProcessed(state.iterations() * 1024 * mebibyte);
}
BENCHMARK(BM_DigestWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sum(benchmark::State &state)
{
    const QString path = wholeFile();
    if (path.isEmpty() || md5sumOf(path).isEmpty()) {
        state.SkipWithError("md5sum is not available");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(md5sumOf(path));
    state.SetBytesProcessed(state.iterations() * 1024 * mebibyte);
}
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
