#pragma once

#include "playback/cache/Cache.h"

// The cache of proxy media files: HTTP, block files in the user's cache folder (unless they
// are switched off), memory and read-ahead. A proxy file whose size on the server has changed
// since it was last sized in this run loses its cached blocks when it is opened again.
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
