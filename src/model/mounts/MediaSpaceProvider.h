#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QList>

#include <functional>

namespace MountUtils {

// The media spaces known to this workstation. The storage-server client installs the function
// that lists them; path resolution only reads it, so it does not link the client. Without one
// installed there are no spaces.
class MediaSpaceProvider
{
public:
    using Function = std::function<QList<Qorm::MediaSpaceData>()>;

    // Replaces the installed function; an empty one removes it.
    static void install(Function function);
    static QList<Qorm::MediaSpaceData> mediaSpaces();
};

} // namespace MountUtils
