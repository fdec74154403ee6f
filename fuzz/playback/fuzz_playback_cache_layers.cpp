// Runs the proxy block cache's two outside readers on fuzzed input: the block files it finds in
// its cache folder (names and contents, as an earlier run or anyone else left them) and the file
// server's replies to the size query (HEAD) and to the block requests (GET with a range), served
// by the tests' local HTTP server. A read of a range is whole, exactly the bytes the range names
// in a file of the size learned, or nothing.
#include "FuzzSupport.h"
#include "TestHttpServer.h"

#include "playback/cache/FileLayer.h"
#include "playback/cache/FileSection.h"
#include "playback/cache/HttpLayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <map>
#include <memory>

namespace {

const QUuid fileId(QStringLiteral("{3f9d2b7a-6c41-4e08-9a5d-1b7e0c2f4a68}"));

// A header value that keeps to one line of the reply.
QByteArray headerValue(FuzzedDataProvider &input)
{
    QByteArray value = QByteArray::fromStdString(input.ConsumeRandomLengthString(40));
    value.replace('\r', ' ').replace('\n', ' ');
    return value;
}

struct Script
{
    int headStatus = 200;
    TestHttp::HeaderList headHeaders;
    int getStatus = 206;
    TestHttp::HeaderList getHeaders;
    QByteArray getBody;
};

QMutex scriptLock;
Script script;
TestHttp::Server *server = nullptr;
QTemporaryDir *folder = nullptr;

TestHttp::Reply answer(const TestHttp::Request &request)
{
    QMutexLocker locker(&scriptLock);
    TestHttp::Reply reply;
    if (request.method == "HEAD") {
        reply.status = script.headStatus;
        reply.headers = script.headHeaders;
    } else {
        reply.status = script.getStatus;
        reply.headers = script.getHeaders;
        reply.body = script.getBody;
    }
    return reply;
}

// Block files in the folder, named as the layer names them with fuzzed fields, or anything.
void writeBlockFiles(FuzzedDataProvider &input, int blockSize, const QByteArray &validator)
{
    QDir dir(folder->path());
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
    const int count = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        QString name;
        if (input.ConsumeBool()) {
            const qint64 offset = input.ConsumeBool() ? qint64(input.ConsumeIntegralInRange(0, 8)) * blockSize
                                                      : input.ConsumeIntegral<qint64>();
            const int size = input.ConsumeBool() ? blockSize : input.ConsumeIntegral<int>();
            const Cache::FileVersion version
                = input.ConsumeBool() ? Cache::versionOf(validator) : input.ConsumeIntegral<quint64>();
            name = Cache::FileLayer::filenameFor(
                input.ConsumeIntegralInRange(0, 100), input.ConsumeBool() ? fileId : QUuid(), offset, size, version);
        } else {
            name = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(80)));
            if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
                || name == QLatin1String(".."))
                continue;
        }
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(input.ConsumeRandomLengthString(2 * blockSize)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    server = new TestHttp::Server;
    if (!server->start())
        qFatal("fuzz_playback_cache_layers: the local server did not start");
    server->route("*", QStringLiteral("/*"), answer);
    folder = new QTemporaryDir;
    if (!folder->isValid())
        qFatal("fuzz_playback_cache_layers: no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int blockSize = input.ConsumeIntegralInRange(1, 64);
    const QByteArray validator = headerValue(input);
    {
        QMutexLocker locker(&scriptLock);
        script = Script();
        script.headStatus = input.PickValueInArray({200, 200, 200, 404, 500});
        script.headHeaders.append({"Content-Length", headerValue(input)});
        if (input.ConsumeBool())
            script.headHeaders.append({input.ConsumeBool() ? "ETag" : "Last-Modified", validator});
        script.getStatus = input.PickValueInArray({200, 206, 206, 416});
        if (input.ConsumeBool())
            script.getHeaders.append({"Content-Range", headerValue(input)});
        if (input.ConsumeBool())
            script.getHeaders.append({input.ConsumeBool() ? "ETag" : "Last-Modified", headerValue(input)});
    }
    writeBlockFiles(input, blockSize, validator);
    const qint64 start = input.ConsumeIntegralInRange<qint64>(0, 8 * 64);
    const qint64 length = input.ConsumeIntegralInRange<qint64>(1, 4 * 64);
    {
        QMutexLocker locker(&scriptLock);
        script.getBody = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    }

    // One layer per block size, as each cache has: its client and network thread stay.
    static std::map<int, std::unique_ptr<Cache::HttpLayer>> layers;
    std::unique_ptr<Cache::HttpLayer> &layer = layers[blockSize];
    if (!layer)
        layer = std::make_unique<Cache::HttpLayer>(blockSize, 2000);
    Cache::HttpLayer &http = *layer;
    http.addFileLocation(fileId, QUrl(server->url(QStringLiteral("/proxy.mov"))));
    Cache::FileLayer files(QDir(folder->path()), blockSize, 8);
    files.setLowerLayer(&http);

    const qint64 fileSize = files.fileSize(fileId);
    const Cache::FileVersion version = Cache::versionOf(http.fileValidator(fileId));
    files.clearOtherVersions(fileId, version);
    const QByteArray bytes = files.getSection(Cache::FileSection(fileId, start, length, version));
    if (!bytes.isEmpty()) {
        check(fileSize >= 0 && start < fileSize);
        check(bytes.size() == qMin(length, fileSize - start));
    }
    // The blocks kept on disk read back as they were taken.
    if (fileSize > 0) {
        const Cache::FileBlock first(fileId, int(start / blockSize), version);
        const QByteArray again = files.getBlock(first);
        check(again.isEmpty() || again.size() == files.sizeOfBlock(first));
    }
    http.removeFileLocation(fileId);
    server->clearRequests();
    return 0;
}
