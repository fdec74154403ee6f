#pragma once

#include "records/base/PolicyEntry.h"
#include "records/mediaspaces/MediaSpaceType.h"

#include <QFlags>

namespace Qorm {

// What the system can do with the media of a media space.
enum Capability : int {
    CapabilityNone = 0,
    CapabilityScan = 1,
    CapabilityIngest = 2,
    CapabilityZdw = 4,
    CapabilityFullCopy = 8,
    CapabilityPartialCopy = 16,
    CapabilityUpload = 32,
    CapabilityDownload = 64,
    CapabilityDeleteFile = 128
};
Q_DECLARE_FLAGS(Capabilities, Capability)
Q_DECLARE_OPERATORS_FOR_FLAGS(Capabilities)

// The eight flags in ascending order; every walk over all capabilities uses this order.
QList<Capability> allCapabilities();
// "scan" ... "delete_file"; "unknown" for anything that is not a single flag.
QString capabilityToInternalString(Capability capability);
// Exact and case-sensitive; no flag for anything else.
Capability capabilityFromInternalString(const QString &text);
// All eight names, each with a boolean; other bits are not written.
QVariant capabilitiesToJSON(const Capabilities &capabilities);
// The empty set, with a warning, for an empty or non-map value; unknown keys are ignored.
Capabilities capabilitiesFromJSON(const QVariant &value);

// The user features (Qorm::Feature bits) of which a user needs one; 0 when none is needed.
int getRequiredFeatureForCapabilify(const Capability &capability);
AccessLevel getRequiredAccessLevelForCapabilify(const Capability &capability);
bool requiresWriteAccessForCapabilify(const Capability &capability);

// The default capabilities of one space type, or of something shown beside them.
class SpaceTypeCapability
{
public:
    SpaceTypeCapability() = default;
    SpaceTypeCapability(MediaSpaceType type, Capabilities capabilities, const QString &notes);
    SpaceTypeCapability(const QString &typeName, Capabilities capabilities, const QString &notes, bool productionReady);

    bool isValid() const { return !typeName.isEmpty(); }
    // Every bit of the flag is offered; the value 0 only by a row that offers nothing.
    bool capability(Capability capability) const;
    // Neither the type number nor the production-ready flag is written.
    QVariant toJSON() const;

    MediaSpaceType type = SpaceTypeUnknown;
    QString typeName;
    Capabilities capabilities;
    QString notes;
    bool productionReady = false;
};

// The space types that the files of one source type can be copied (or moved) to.
class SpaceTypeRow
{
public:
    // Destinations are written for the production-ready types only.
    QVariant toJSON() const;

    MediaSpaceType sourceType = SpaceTypeUnknown;
    QString sourceTypeName;
    QList<MediaSpaceType> destinations;
    bool kebDisk = false;
    bool kebTape = false;
    QString notes;
};

// The invalid row for a type without default capabilities.
SpaceTypeCapability spaceTypeCapability(MediaSpaceType type);
// A row of the type asked for in every case; no destinations for a type without an entry.
SpaceTypeRow spaceTypeCopyCapability(MediaSpaceType type);
SpaceTypeRow spaceTypeMoveCapability(MediaSpaceType type);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::Capabilities)
