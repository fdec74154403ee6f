/*
 * Builds the layer chain for proxy media, with block files on disk if a private folder can be had,
 * and decides at each opening whether the file's old blocks must go. A folder that cannot be used
 * costs the disk layer alone; the rest of the chain is built as usual.
 */
#include "playback/cache/ProxyFilePrimaryCache.h"

#include "LibraryLogging.h"

#include "playback/cache/FileLayer.h"
#include "playback/cache/HttpLayer.h"
#include "playback/cache/MemLayer.h"
#include "playback/cache/PrefetchLayer.h"
#include "playback/cache/ProxyCacheSettings.h"
#include "util/http/LogMasking.h"
#include "util/locations/PrivateFolder.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

ProxyFilePrimaryCache::ProxyFilePrimaryCache()
{
    const ProxyCacheSettings settings = ProxyCacheSettings::read();
    // From the bottom up, with one block size for the whole chain, so a block position means the
    // same bytes in each layer.
    addLayer(new ::Cache::HttpLayer(settings.blockSize, ProxyCacheSettings::requestTimeoutMs));
    if (settings.fileBlocks != 0 && ProxyCacheSettings::fileCacheEnabled()) {
        const QString folder = cacheFolder();
        // cacheFolder() has already warned when it returns an empty path, so nothing is logged
        // here.
        if (!folder.isEmpty()) {
            qCDebug(lcLibrary) << "ProxyFilePrimaryCache: cache dir is" << folder;
            addLayer(new ::Cache::FileLayer(QDir(folder), settings.blockSize, settings.fileBlocks));
        }
    } else {
        qCDebug(lcLibrary) << "ProxyFilePrimaryCache: file cache disabled";
    }
    addLayer(new ::Cache::MemLayer(settings.blockSize, settings.memBlocks));
    addLayer(new ::Cache::PrefetchLayer(settings.blockSize, settings.prefetchBlocks));
}

QString ProxyFilePrimaryCache::cacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) {
        qCWarning(lcLibrary) << "ProxyFilePrimaryCache: could not find cache location;"
                             << "proxy files are cached in memory only";
        return QString();
    }
    const QString path = QDir(base).filePath(QStringLiteral("proxy-cache"));
    // Comes first, so that the tightening and the check below have a folder to work on.
    if (!makePrivateFolder(path)) {
        qCWarning(lcLibrary).noquote() << "ProxyFilePrimaryCache: could not create path " + path
                                       << "- proxy files are cached in memory only";
        return QString();
    }
    QString error;
    // A failure here is only logged; whether the folder is used is decided by the check after it.
    switch (tightenOwnFolder(path, &error)) {
    case FolderTightening::Tightened:
        qCInfo(lcLibrary) << "ProxyFilePrimaryCache: folder made readable by its owner only:" << path;
        break;
    case FolderTightening::Failed:
        qCWarning(lcLibrary) << "ProxyFilePrimaryCache: cannot make the folder readable by its owner only:" << path
                             << error;
        break;
    case FolderTightening::Unchanged:
        break;
    }
    // Looks at the folder as it is now, after any tightening, so one that was open to others but
    // has been tightened can still pass.
    const QString problem = privateFolderProblem(path);
    if (!problem.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "ProxyFilePrimaryCache: cannot access path " + path << "-" << problem
                                       << "- proxy files are cached in memory only";
        return QString();
    }
    return path;
}

QUuid ProxyFilePrimaryCache::urlToFileId(const QString &url) const
{
    return proxyFileId(url);
}

void ProxyFilePrimaryCache::addFileLocation(const QUuid &fileId, const QString &location)
{
    qCDebug(lcLibrary) << "PRIMARY:" << Http::urlForLog(QUrl(location, QUrl::TolerantMode)).toString();
    ::Cache::Cache::addFileLocation(fileId, location);
    // Unconditional clearing wins, and the size comparison is then skipped as pointless. With both
    // switches off the cached blocks stay.
    if (ProxyCacheSettings::clearOnReload()) {
        clearCache(fileId);
    } else if (ProxyCacheSettings::clearOnReloadIfChanged()) {
        // Stale blocks of a file that changed on the server are not mixed with new ones.
        ::Cache::HttpLayer *http = findLayer<::Cache::HttpLayer>();
        // No size comparison is possible without an HTTP layer, and the blocks are then kept.
        if (http && http->fileSizeHasChanged(fileId))
            clearCache(fileId);
    }
}
