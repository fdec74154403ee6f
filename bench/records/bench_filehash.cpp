// The file identity hash: the sampled V2 hash reads the same few blocks whatever the size, so a
// sparse 5 GiB file costs what a 1 MiB one does, beside OpenSSL's MD5 over the same blocks read
// with pread; the whole-file checksum of a 1 GiB file beside md5sum reading the same file (both
// from the page cache after the first pass). The set-up checks that each pair gives the same
// digest.
#include "PeerRatios.h"

#include "util/filehash/Hash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// The V2 samples by hand: 16 KiB at the start, 16 KiB in the middle and 32 KiB at the end, then
// the size in decimal, through OpenSSL's MD5; the whole file when it is 96 KiB or less.
QByteArray sampledByHand(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return QByteArray();
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const off_t unit = 4096;
    std::vector<std::pair<off_t, off_t>> ranges;
    if (size <= 24 * unit)
        ranges = {{0, size}};
    else
        ranges = {{0, 4 * unit}, {(size - 4 * unit) / 2, 4 * unit}, {size - 8 * unit, 8 * unit}};
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    std::vector<char> bytes(size_t(8 * unit));
    bool ok = true;
    for (const auto &[at, length] : ranges) {
        if (size_t(length) > bytes.size())
            bytes.resize(size_t(length));
        ok = ok && ::pread(fd, bytes.data(), size_t(length), at) == length;
        EVP_DigestUpdate(context, bytes.data(), size_t(length));
    }
    if (size > 24 * unit) {
        const std::string sizeText = std::to_string(size);
        EVP_DigestUpdate(context, sizeText.data(), sizeText.size());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    ::close(fd);
    return ok ? QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex() : QByteArray();
}

void BM_SampledHash(benchmark::State &state)
{
    const QString path = sparseFile(state.range(0));
    if (path.isEmpty()) {
        state.SkipWithError("cannot make the sparse file");
        return;
    }
    if (!Qorm::Hash::digest(path, Qorm::Hash::V2).toVersionedString().endsWith(sampledByHand(path))) {
        state.SkipWithError("the sampled hash differs from the one by hand");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Qorm::Hash::digest(path, Qorm::Hash::V2));
}
BENCHMARK(BM_SampledHash)->Arg(mebibyte)->Arg(5 * 1024 * mebibyte)->Unit(benchmark::kMicrosecond);

void BM_SampledByHand(benchmark::State &state)
{
    const QString path = sparseFile(state.range(0));
    if (path.isEmpty() || sampledByHand(path).isEmpty()) {
        state.SkipWithError("cannot read the sparse file");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sampledByHand(path));
}
BENCHMARK(BM_SampledByHand)->Arg(mebibyte)->Arg(5 * 1024 * mebibyte)->Unit(benchmark::kMicrosecond);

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

int main(int argc, char **argv)
{
    return Bench::runWithPeers(argc, argv,
        {{"BM_SampledHash/1048576", "BM_SampledByHand/1048576"},
            {"BM_SampledHash/5368709120", "BM_SampledByHand/5368709120"}, {"BM_DigestWholeFile", "BM_Md5sum"}});
}
