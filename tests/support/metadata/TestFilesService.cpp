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
        reply.delayMs += m_replyDelay.load();
        return reply;
    });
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
    const QString path = QUrl::fromPercentEncoding(request.path.toUtf8());
    {
        QMutexLocker lock(&m_mutex);
        if (m_files.contains(path))
            return TestHttp::Reply::text(200, m_files.value(path), "application/octet-stream");
    }
    // What the metadata service stored, at the path its name gives.
    const QString name = path.section(QLatin1Char('/'), -1);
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
