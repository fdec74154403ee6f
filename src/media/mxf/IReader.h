#pragma once

#include "media/mxf/OperationalPattern.h"

namespace Mxf {

class IPackage;

// What a caller asks of a parsed MXF file: its three packages, its pattern and which kinds of
// essence descriptor it has.
class IReader
{
public:
    virtual IPackage *materialPackage() const = 0;
    virtual IPackage *essencePackage() const = 0;
    virtual IPackage *tapePackage() const = 0;
    // Not const: a reader may read the pattern on first demand and keep it.
    virtual OperationalPattern operationalPattern() = 0;
    virtual bool hasVideoDescriptors() const = 0;
    virtual bool hasAudioDescriptors() const = 0;
    virtual bool hasDataDescriptors() const = 0;
    virtual ~IReader() = default;
};

} // namespace Mxf
