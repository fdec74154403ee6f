/*
 * Stacks the layers for index files, without block files on disk, and drops a file's blocks
 * whenever its location is added.
 */
#include "playback/cache/ProxyFileIndexFileCache.h"

#include "LibraryLogging.h"

#include "playback/cache/HttpLayer.h"
#include "playback/cache/MemLayer.h"
#include "playback/cache/PrefetchLayer.h"
#include "playback/cache/ProxyCacheSettings.h"
#include "util/http/LogMasking.h"

#include <QDebug>
#include <QUrl>

ProxyFileIndexFileCache::ProxyFileIndexFileCache()
{
    const ProxyCacheSettings settings = ProxyCacheSettings::read();
    // Layers are added from the bottom up: the read-ahead, added last, is on top and fills the
    // memory layer below it.
    addLayer(new ::Cache::HttpLayer(settings.blockSize, ProxyCacheSettings::requestTimeoutMs));
    addLayer(new ::Cache::MemLayer(settings.blockSize, settings.memBlocks));
    addLayer(new ::Cache::PrefetchLayer(settings.blockSize, settings.prefetchBlocks));
}

QUuid ProxyFileIndexFileCache::urlToFileId(const QString &url) const
{
    return proxyFileId(url);
}

void ProxyFileIndexFileCache::addFileLocation(const QUuid &fileId, const QString &location)
{
    qCDebug(lcLibrary) << "INDEX:" << Http::urlForLog(QUrl(location, QUrl::TolerantMode)).toString();
    ::Cache::Cache::addFileLocation(fileId, location);
    // Without this, blocks from an earlier opening could answer for an index that has since
    // changed.
    clearCache(fileId);
}
