#pragma once

#include "records/assets/LocationData.h"

#include <QList>
#include <QStringList>

namespace Qorm {

// What the proxy clean-up reads of the media-space tables. Each lookup tells through ok whether
// it could read: an empty list alone would let the proxies of an unread space be removed.
class ProxySpaceLookups
{
public:
    virtual ~ProxySpaceLookups() = default;

    // The names of the spaces that are not removed.
    virtual QStringList onlineSpaceNames(bool *ok) const = 0;
    // The names of the archive spaces.
    virtual QStringList archivedSpaceNames(bool *ok) const = 0;
    // Where the file is now, and where it was.
    virtual QList<Qorm::LocationData> onlineFileLocations(int fileId, bool *ok) const = 0;
    virtual QList<Qorm::LocationData> goneFileLocations(int fileId, bool *ok) const = 0;

    // The lookups in use: the media-space tables' own unless others are installed.
    static const ProxySpaceLookups &current();
    // Others in place of the tables' own (nullptr restores them). Not locked: install before the
    // runs that use them, and keep them alive while installed.
    static void install(const ProxySpaceLookups *lookups);
};

} // namespace Qorm
