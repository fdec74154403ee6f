#pragma once

// The interface of pages and browsers that can reload their contents on demand (the asset
// browser page, the project browser, the directory and device browsers). The host calls
// refresh() on the current page without knowing its kind.
class AbstractRefreshInterface
{
public:
    virtual ~AbstractRefreshInterface();

    // Reloads the contents; true when the page refreshed.
    virtual bool refresh() = 0;

protected:
    AbstractRefreshInterface() = default;
    AbstractRefreshInterface(const AbstractRefreshInterface &) = default;
    AbstractRefreshInterface &operator=(const AbstractRefreshInterface &) = default;
};
