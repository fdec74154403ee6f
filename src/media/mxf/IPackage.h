#pragma once

#include "media/mxf/UMID.h"

#include <QList>

namespace Mxf {

class Track;

// What a caller keeps of a package: its identity and its tracks.
class IPackage
{
public:
    virtual UMID uid() const = 0;
    // The package keeps ownership of the tracks.
    virtual QList<Track *> tracks() const = 0;
    virtual ~IPackage() = default;
};

} // namespace Mxf
