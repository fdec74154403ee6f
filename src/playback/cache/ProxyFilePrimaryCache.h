#pragma once

#include "playback/cache/Cache.h"

// The cache of proxy media files: HTTP, block files in the user's cache folder (unless they
// are switched off), memory and read-ahead. Blocks are kept by the proxy's version on the server
// (Cache::FileVersion), so a proxy replaced there is never served from the old one's blocks; a
// proxy file whose size on the server has changed since it was last sized in this run also loses
// its cached blocks when it is opened again.
class ProxyFilePrimaryCache : public Cache::Cache
{
public:
    ProxyFilePrimaryCache();

    QUuid urlToFileId(const QString &url) const override;
    void addFileLocation(const QUuid &fileId, const QString &location) override;

    // The folder of the block files, made private to the user; empty (with a warning) when
    // there is none that is.
    static QString cacheFolder();
};
