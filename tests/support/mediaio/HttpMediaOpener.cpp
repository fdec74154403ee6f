/*
 * Lets the same reader tests run over HTTP and over local files. serveFolder puts a folder behind
 * the server, mediaUrl names a file either way, and HttpUrlOpener hands out an HttpRangeDevice for
 * http URLs. That device has to be opened before it is read, since open fetches the size that
 * bounds each range request.
 */
#include "HttpMediaOpener.h"

#include "util/http/SyncHttp.h"

#include "TestHelpers.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QtTest>

namespace TestMedia {

HttpRangeDevice::HttpRangeDevice(const QUrl &url)
    : m_url(url)
    , m_http(new SyncHttp(url.host(), quint16(url.port(80))))
{
    m_http->setTimeout(20000);
}

// Defaulted here because the header only declares SyncHttp, and unique_ptr needs the full type to
// delete it.
HttpRangeDevice::~HttpRangeDevice() = default;

bool HttpRangeDevice::open(OpenMode mode)
{
    if (mode & WriteOnly)
        return false;
    m_size = m_http->syncHead(m_url.path());
    if (m_size < 0) {
        setErrorString(QStringLiteral("no size for %1: %2").arg(m_url.toString(), m_http->errorString()));
        return false;
    }
    // Unbuffered keeps QIODevice from reading ahead into its own buffer, which would change the
    // sizes and the number of the range requests.
    return QIODevice::open(mode | Unbuffered);
}

qint64 HttpRangeDevice::readData(char *data, qint64 maxSize)
{
    const qint64 start = pos();
    // At size 1000 and position 900, a read of 300 asks for 100 bytes; at the end no request is
    // sent and the read gives 0.
    const qint64 count = qMin(maxSize, m_size - start);
    if (count <= 0)
        return 0;
    QByteArray bytes;
    ++m_rangeRequests;
    if (!m_http->syncGetPartialContent(m_url.path(), bytes, quint64(start), quint64(count)) || bytes.isEmpty()) {
        setErrorString(QStringLiteral("range request failed: %1").arg(m_http->errorString()));
        return -1;
    }
    // A reply longer than the range is cut, so the copy stays inside the caller's buffer.
    const qint64 taken = qMin<qint64>(bytes.size(), count);
    memcpy(data, bytes.constData(), size_t(taken));
    return taken;
}

void serveFolder(TestHttp::Server &server, const QString &folder)
{
    // The folder is captured by value because the handler runs after this function has returned.
    server.route("*", "/media/*", [folder](const TestHttp::Request &request) {
        const QString name = request.path.mid(int(qstrlen("/media/")));
        if (!QFileInfo(QDir(folder).filePath(name)).isFile())
            return TestHttp::Reply::text(404);
        return TestHttp::Reply::range(request, readFile(QDir(folder).filePath(name)));
    });
}

QUrl mediaUrl(const TestHttp::Server &server, const QString &folder, const QString &name, bool http)
{
    return http ? QUrl(server.url(QStringLiteral("/media/") + name)) : QUrl::fromLocalFile(QDir(folder).filePath(name));
}

void addLocalAndHttpRows()
{
    QTest::addColumn<bool>("http");
    QTest::newRow("local file") << false;
    QTest::newRow("HTTP") << true;
}

Media::ClipFiles clipOf(const QUrl &url, const Util::FileType &type)
{
    Media::ClipFiles files;
    files.setPrimary(url);
    files.setContainerType(type);
    return files;
}

std::unique_ptr<Media::Container> openedContainer(const QUrl &url, const Util::FileType &type)
{
    std::unique_ptr<Media::Container> container(Media::Container::create(clipOf(url, type)));
    if (container && !container->initialize())
        container.reset();
    return container;
}

QIODevice *HttpUrlOpener::createDevice(const QUrl &url)
{
    asked << url;
    if (url.scheme() == QLatin1String("http"))
        return new HttpRangeDevice(url);
    return Media::UrlOpener::createDevice(url);
}

} // namespace TestMedia
