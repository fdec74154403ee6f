/*
 * Answers GET and HEAD for files that tests register, and for the pictures and AAF files a
 * metadata service holds. Both routes check the silent switch, let handle() choose the reply, then
 * add the delay. handle() looks in the registered byte arrays first, then the streamed files, then
 * the metadata service, and ends in a 404. The switches are atomics read per request and the two
 * file maps share one mutex, so tests can change them while requests are being answered.
 */
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include <QUrl>

TestFilesService::TestFilesService(const TestMetadataService *stored)
    : m_stored(stored)
{
    m_server.route("GET", "/*", [this](const TestHttp::Request &request) {
        if (m_silent.load())
            return TestHttp::Reply::stall();
        TestHttp::Reply reply = handle(request);
        // Added rather than assigned, so a delay already set in the reply is kept.
        reply.delayMs += m_replyDelay.load();
        return reply;
    });
    // HEAD: the head GET would send; the server leaves out the body.
    m_server.route("HEAD", "/*", [this](const TestHttp::Request &request) {
        if (m_silent.load())
            return TestHttp::Reply::stall();
        TestHttp::Reply reply = handle(request);
        reply.delayMs += m_replyDelay.load();
        return reply;
    });
}

void TestFilesService::putStreamedFile(ResourceLocation::ResourceType type, const QString &name, qint64 size)
{
    QMutexLocker lock(&m_mutex);
    m_streamed.insert(QStringLiteral("/") + ResourceLocation::pathForFilename(type, name), size);
}

QByteArray TestFilesService::streamedBytes(qint64 offset, qint64 count)
{
    // A byte depends on its place in the file alone, so chunks cut at any offset join up: offset
    // 250 with count 3 gives 250, 0, 1.
    QByteArray bytes(int(count), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((offset + i) % 251);
    return bytes;
}

bool TestFilesService::start()
{
    return m_server.start();
}

void TestFilesService::putFile(ResourceLocation::ResourceType type, const QString &name, const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(QStringLiteral("/") + ResourceLocation::pathForFilename(type, name), data);
}

TestHttp::Reply TestFilesService::handle(const TestHttp::Request &request) const
{
    // Decoded so that a name sent with %20 compares equal to a key holding a space.
    const QString path = QUrl::fromPercentEncoding(request.path.toUtf8());
    {
        // The lock covers the registered files and is released before the metadata service is
        // asked.
        QMutexLocker lock(&m_mutex);
        const bool known = m_files.contains(path) || m_streamed.contains(path);
        const Mode mode = m_mode.load();
        if (known && mode == Mode::NotFound)
            return TestHttp::Reply::text(404, "<html><body>404 Not Found</body></html>", "text/html");
        if (m_files.contains(path)) {
            const QByteArray data = m_files.value(path);
            if (mode == Mode::Cut)
                return TestHttp::Reply::closeMidReply(data);
            TestHttp::Reply reply = TestHttp::Reply::text(200, data, "application/octet-stream");
            if (mode == Mode::Slow)
                reply.withThroughput(m_slowBytesPerSecond.load());
            return reply;
        }
        if (m_streamed.contains(path)) {
            const qint64 size = m_streamed.value(path);
            TestHttp::Reply reply = TestHttp::Reply::streamed(200, size, &TestFilesService::streamedBytes);
            if (mode == Mode::Cut)
                reply.fault = TestHttp::Fault::CloseMidReply;
            if (mode == Mode::Slow)
                reply.withThroughput(m_slowBytesPerSecond.load());
            return reply;
        }
    }
    // What the metadata service stored, at the path its name gives.
    const QString name = path.section(QLatin1Char('/'), -1);
    // Rebuilds the full path from the last segment, so the right name under another directory does
    // not match.
    const auto storedAt = [&](ResourceLocation::ResourceType type) {
        return path == QStringLiteral("/") + ResourceLocation::pathForFilename(type, name);
    };
    if (m_stored && storedAt(ResourceLocation::ResourceTypeImages)) {
        const QByteArray picture = m_stored->thumbnail(name);
        if (!picture.isEmpty())
            return TestHttp::Reply::text(200, picture, "image/png");
    }
    if (m_stored && storedAt(ResourceLocation::ResourceTypeAAF)) {
        const QByteArray aaf = m_stored->aaf(name);
        if (!aaf.isEmpty())
            return TestHttp::Reply::text(200, aaf, "application/octet-stream");
    }
    return TestHttp::Reply::text(404, "no such file");
}
