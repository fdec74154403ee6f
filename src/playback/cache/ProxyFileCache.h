#pragma once

#include <memory>

class ProxyFilePrimaryCache;
class ProxyFileIndexFileCache;

// The proxy file caches of the run, and the URL opener over them that it installs for every
// media reader: "http" URLs are read through the caches (those with the query item
// "index=true" through the index cache), other URLs as the plain opener reads them. Made once
// the main window is shown and destroyed after the event loop; from then on the opener it left
// installed refuses "http" URLs.
class ProxyFileCache
{
public:
    ProxyFileCache();
    virtual ~ProxyFileCache();

    ProxyFilePrimaryCache *primaryCache() const { return m_primaryCache.get(); }
    ProxyFileIndexFileCache *indexCache() const { return m_indexCache.get(); }

    struct OpenerLink;

private:
    ProxyFileCache(const ProxyFileCache &) = delete;
    ProxyFileCache &operator=(const ProxyFileCache &) = delete;

    std::unique_ptr<ProxyFilePrimaryCache> m_primaryCache;
    std::unique_ptr<ProxyFileIndexFileCache> m_indexCache;
    std::shared_ptr<OpenerLink> m_link;
};
