#pragma once

#include "playback/cache/Cache.h"

// The cache of the URLs marked as index files ("index=true"): HTTP, memory and read-ahead,
// and a file is fetched anew whenever it is opened.
class ProxyFileIndexFileCache : public Cache::Cache
{
public:
    ProxyFileIndexFileCache();

    QUuid urlToFileId(const QString &url) const override;
    void addFileLocation(const QUuid &fileId, const QString &location) override;
};
