// Reading big-endian 32-bit integers from a 64 MB file: Binary::Reader over a QFile against
// FFmpeg's avio_rb32 over an AVIOContext on the same file, each opening it and reading every
// value. Beside them, for reference: one QIODevice::read per value, what the reader costs where
// it cannot take values from the device's buffer directly.
#include "util/binary/Reader.h"

#include "PeerRatios.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avio.h>
}

#include <cstdio>
#include <cstdlib>

namespace {

// 64 × 1,048,576 = 67,108,864 bytes, which makes 16,777,216 values. It must stay a multiple of
// both 4 and the 1 MiB block in writeFile, or the file would end up longer than this or leave part
// of a value uncounted.
constexpr qint64 fileSize = qint64(64) << 20;
constexpr qint64 valueCount = fileSize / 4;

QString g_path;
// Sum of all values modulo 2^32. writeFile adds to it without resetting it, so it may run only
// once per process and must finish before a benchmark compares against it.
quint32 g_expectedSum = 0;

// The same pseudo-random bytes on every run.
bool writeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    quint32 state = 0x12345678;
    for (qint64 written = 0; written < fileSize; written += block.size()) {
        for (int i = 0; i < block.size(); i += 4) {
            // Unsigned arithmetic wraps modulo 2^32 by definition. The state carries over from
            // block to block, so the blocks are not copies of each other.
            state = state * 1664525u + 1013904223u;
            const quint32 value = state;
            // Shifts put the highest byte first whatever the host's byte order: 0x12345678 is
            // stored as 12 34 56 78.
            block[i] = char(value >> 24);
            block[i + 1] = char(value >> 16);
            block[i + 2] = char(value >> 8);
            block[i + 3] = char(value);
            g_expectedSum += value;
        }
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

void checkSum(benchmark::State &state, quint32 sum)
{
    if (sum != g_expectedSum)
        state.SkipWithError("wrong values read");
}

// On false the caller has to return by itself: SkipWithError marks the run as failed but does not
// leave the benchmark function.
bool openOrSkip(QFile &file, benchmark::State &state)
{
    if (file.open(QIODevice::ReadOnly))
        return true;
    state.SkipWithError("cannot open the file");
    return false;
}

void BM_BinaryReader_readUint32(benchmark::State &state)
{
    for (auto _ : state) {
        // Opened inside the loop so that opening and closing count in each pass, as they do for
        // FFmpeg. Declared before the reader, which holds a pointer to it, and so destroyed after
        // it.
        QFile file(g_path);
        if (!openOrSkip(file, state))
            return;
        Binary::Reader reader = Binary::Reader::bigEndian(&file);
        quint32 sum = 0;
        for (qint64 i = 0; i < valueCount; ++i)
            sum += reader.readUint32().value();
        benchmark::DoNotOptimize(sum);
        checkSum(state, sum);
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_QIODevice_read4(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(g_path);
        if (!openOrSkip(file, state))
            return;
        quint32 sum = 0;
        // Unsigned, since a signed byte of 0x80 or more would sign-extend and spoil the higher
        // bits when combined.
        uchar bytes[4];
        for (qint64 i = 0; i < valueCount; ++i) {
            file.read(reinterpret_cast<char *>(bytes), 4);
            sum += quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
        }
        benchmark::DoNotOptimize(sum);
        checkSum(state, sum);
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_FFmpeg_avio_rb32(benchmark::State &state)
{
    // Converted once, outside the timing; the array must outlive the loop because avio_open gets
    // its raw pointer.
    const QByteArray path = QFile::encodeName(g_path);
    for (auto _ : state) {
        AVIOContext *context = nullptr;
        if (avio_open(&context, path.constData(), AVIO_FLAG_READ) < 0) {
            state.SkipWithError("avio_open failed");
            return;
        }
        quint32 sum = 0;
        for (qint64 i = 0; i < valueCount; ++i)
            sum += avio_rb32(context);
        benchmark::DoNotOptimize(sum);
        // Frees the context on each pass, before the check, and sets the pointer to null.
        avio_closep(&context);
        checkSum(state, sum);
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

} // namespace

BENCHMARK(BM_BinaryReader_readUint32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QIODevice_read4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_avio_rb32)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Deletes the folder and the file in it when main returns, so it has to live until the
    // benchmarks have run.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return EXIT_FAILURE;
    }
    g_path = dir.filePath(QStringLiteral("values.bin"));
    if (!writeFile(g_path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(g_path));
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_BinaryReader_readUint32", "BM_FFmpeg_avio_rb32"}, {"BM_QIODevice_read4", "BM_FFmpeg_avio_rb32"}});
}
