/*
 * Builds the two proxy caches and installs an opener that picks one of them for each "http" URL.
 * Opener and owner share an OpenerLink: its pointers are set before the opener is installed and
 * cleared before the caches are deleted.
 */
#include "playback/cache/ProxyFileCache.h"

#include "LibraryLogging.h"

#include "media/readers/Reader.h"
#include "media/readers/UrlOpener.h"
#include "playback/cache/IODevice.h"
#include "playback/cache/ProxyFileIndexFileCache.h"
#include "playback/cache/ProxyFilePrimaryCache.h"

#include <QDebug>
#include <QReadWriteLock>
#include <QUrl>
#include <QUrlQuery>

// The caches as the installed opener reaches them: cut when they go, so that the opener, which
// the reading framework keeps, never reaches caches that are gone.
struct ProxyFileCache::OpenerLink
{
    // Taken for reading while a device is made, so several can be made at once, and for writing to
    // cut the pointers.
    QReadWriteLock lock;
    Cache::Cache *primaryCache = nullptr;
    Cache::Cache *indexCache = nullptr;
};

namespace {

class CacheUrlOpener : public Media::UrlOpener
{
public:
    explicit CacheUrlOpener(std::shared_ptr<ProxyFileCache::OpenerLink> link)
        : m_link(std::move(link))
    {
    }

    QIODevice *createDevice(const QUrl &url) override
    {
        if (url.scheme() != QLatin1String("http"))
            return Media::UrlOpener::createDevice(url);
        // The value must be exactly "true"; "index=1" goes to the primary cache.
        const bool index
            = QUrlQuery(url.query(QUrl::FullyEncoded)).queryItemValue(QStringLiteral("index")) == QLatin1String("true");
        // Held until the return, so the cache cannot go between the null check and the making of
        // the device.
        QReadLocker locker(&m_link->lock);
        Cache::Cache *cache = index ? m_link->indexCache : m_link->primaryCache;
        if (!cache) {
            qCWarning(lcLibrary) << "CacheUrlOpener: the proxy file caches are gone" << url.toString();
            return nullptr;
        }
        const QString text = url.toString(QUrl::FullyEncoded);
        const QUuid fileId = cache->urlToFileId(text);
        if (fileId.isNull()) {
            qCWarning(lcLibrary) << (index ? "CacheUrlOpener: bad url for proxy file index cache"
                                           : "CacheUrlOpener: bad url for proxy file cache");
            return nullptr;
        }
        return new Cache::IODevice(cache, fileId, text, nullptr);
    }

private:
    // Shared, so the link lives as long as the opener even after ProxyFileCache is gone.
    std::shared_ptr<ProxyFileCache::OpenerLink> m_link;
};

} // namespace

ProxyFileCache::ProxyFileCache()
    : m_primaryCache(std::make_unique<ProxyFilePrimaryCache>())
    , m_indexCache(std::make_unique<ProxyFileIndexFileCache>())
    , m_link(std::make_shared<OpenerLink>())
{
    m_link->primaryCache = m_primaryCache.get();
    m_link->indexCache = m_indexCache.get();
    Media::Reader::setUrlOpener(new CacheUrlOpener(m_link));
}

ProxyFileCache::~ProxyFileCache()
{
    {
        // Waits for devices being made. The block ends before the caches are deleted, so an opener
        // called during the deletion is refused at once instead of waiting.
        QWriteLocker locker(&m_link->lock);
        m_link->primaryCache = nullptr;
        m_link->indexCache = nullptr;
    }
    m_primaryCache.reset();
    m_indexCache.reset();
}
