/*
 * Answers what can be done with the media of a space type, what a user needs for it, and where
 * files of one type may be copied or moved. One static table ties each capability flag to its JSON
 * name and its requirements; the list, name, JSON and requirement functions all read it, so they
 * agree on names and order. Two static matrices hold the copy and move destinations, which
 * matrixRow turns into a SpaceTypeRow. The tables are built on first use and do not change
 * afterwards, so no call affects a later one.
 */
#include "Capability.h"

#include "records/users/AppsAndFeatures.h"

#include "LibraryLogging.h"

namespace Qorm {

namespace {

struct CapabilityTraits
{
    Capability capability;
    const char *internalName;
    int requiredFeatures;
    AccessLevel requiredAccess;
    bool needsWriteAccess;
};

// A new capability needs a row here, at the place its flag value gives it, because the callers
// take their order from this list. A flag without a row would be called "unknown", be left out of
// the JSON and report no required feature, access level or write access.
const QList<CapabilityTraits> &capabilityTable()
{
    static const QList<CapabilityTraits> table {
        {CapabilityScan, "scan", FeatureScan, AccessBrowse, false},
        {CapabilityIngest, "ingest", FeatureIngest | FeatureDevices, AccessEdit, true},
        {CapabilityZdw, "zdw", FeatureNone, AccessEdit, true},
        {CapabilityFullCopy, "full_copy", FeatureDownload, AccessEdit, false},
        {CapabilityPartialCopy, "partial_copy", FeatureDownload, AccessEdit, false},
        {CapabilityUpload, "upload", FeatureUpload, AccessEdit, true},
        {CapabilityDownload, "download", FeatureDownload, AccessEdit, false},
        {CapabilityDeleteFile, "delete_file", FeatureDeleteAllFiles, AccessEdit, true},
    };
    return table;
}

// Compares the whole value, so a combination finds no row: CapabilityScan | CapabilityIngest is 3
// and gives null. The pointer leads into the static table and stays valid, but callers must handle
// null.
const CapabilityTraits *traits(Capability capability)
{
    for (const CapabilityTraits &entry : capabilityTable()) {
        if (entry.capability == capability)
            return &entry;
    }
    return nullptr;
}

// Destination lists as written in the matrices, by source type.
using Matrix = QMap<MediaSpaceType, QPair<QList<int>, QString>>;

// The numbers are MediaSpaceType values that matrixRow casts back, so renumbering that enum would
// silently change the destinations. The shared list holds the entries of wide except 8, 21 and 23.
const Matrix &copyMatrix()
{
    static const QList<int> wide {1, 2, 3, 22, 4, 6, 12, 7, 8, 11, 16, 17, 18, 15, 19, 21, 23};
    static const QList<int> shared {1, 2, 3, 22, 4, 6, 12, 7, 11, 16, 17, 18, 15, 19};
    static const QList<int> restore {1, 2, 3, 22, 4, 17, 19};
    static const Matrix matrix {
        {SpaceTypeVelmorant, {wide, {}}},
        {SpaceTypeSmb, {wide, {}}},
        {SpaceTypeNfs, {shared, {}}},
        {SpaceTypeIsis, {shared, {}}},
        {SpaceTypeS3, {{1, 2, 3, 22, 4, 6, 17, 19}, QStringLiteral("Copy within the same region only")}},
        {SpaceTypeGlacier, {restore, {}}},
        {SpaceTypeFlashNet, {{1, 2}, {}}},
        {SpaceTypeStorageDna, {restore, {}}},
        {SpaceTypeGenericS3, {{1, 2, 3, 22, 4, 12, 17, 19}, QStringLiteral("Copy to same generic S3 only")}},
        {SpaceTypeBlackPearl, {restore, {}}},
        {SpaceTypeArchiware, {restore, {}}},
        {SpaceTypeAzureSmb, {shared, {}}},
        {SpaceTypeBackBlaze, {restore, {}}},
        {SpaceTypeGenericSan, {{1, 2, 3, 22, 4, 6, 12, 7, 17, 16, 15, 19}, {}}},
        {SpaceTypeKeb, {{1}, {}}},
        {SpaceTypeMassStore, {{1, 2}, {}}},
        {SpaceTypeHarmonic, {wide, {}}},
        {SpaceTypeStorIqOne, {{1, 2}, {}}},
    };
    return matrix;
}

// SpaceTypeKeb has a copy entry but none here, so its move row comes out without destinations,
// just as for a type whose list is empty, such as SpaceTypeGlacier.
const Matrix &moveMatrix()
{
    static const QList<int> wide {1, 2, 3, 22, 4, 6, 12, 7, 8, 11, 17, 16, 18, 19, 21, 23};
    static const QList<int> local {1, 2, 3, 22, 4, 17};
    static const Matrix matrix {
        {SpaceTypeVelmorant, {wide, {}}},
        {SpaceTypeSmb, {wide, {}}},
        {SpaceTypeNfs, {{1, 2, 3, 22, 4, 6, 12, 7, 11, 17, 16, 18, 19}, {}}},
        {SpaceTypeIsis, {{1, 2, 3, 22, 4, 6, 12, 7, 17, 16, 18, 19}, {}}},
        {SpaceTypeS3, {{1, 2, 3, 22, 4, 6, 17}, {}}},
        {SpaceTypeGlacier, {{}, {}}},
        {SpaceTypeFlashNet, {{1, 2}, {}}},
        {SpaceTypeStorageDna, {{}, {}}},
        {SpaceTypeGenericS3, {local, {}}},
        {SpaceTypeBlackPearl, {local, {}}},
        {SpaceTypeArchiware, {{}, {}}},
        {SpaceTypeAzureSmb, {{1, 2, 3, 22, 4, 6, 12, 7, 11, 17, 16, 18, 19}, {}}},
        {SpaceTypeBackBlaze, {local, {}}},
        {SpaceTypeGenericSan, {{1, 2, 3, 22, 4, 6, 12, 7, 17, 16, 15, 18, 19}, {}}},
        {SpaceTypeMassStore, {{}, {}}},
        {SpaceTypeHarmonic, {wide, {}}},
        {SpaceTypeStorIqOne, {{}, {}}},
    };
    return matrix;
}

SpaceTypeRow matrixRow(const Matrix &matrix, MediaSpaceType type)
{
    SpaceTypeRow row;
    // The type and its name are set before the lookup, so that a type without an entry still
    // yields a labelled row.
    row.sourceType = type;
    row.sourceTypeName = uiStringFromType(type, false);
    const auto entry = matrix.constFind(type);
    if (entry != matrix.constEnd()) {
        for (int destination : entry->first)
            row.destinations << MediaSpaceType(destination);
        row.notes = entry->second;
    }
    return row;
}

} // namespace

QList<Capability> allCapabilities()
{
    QList<Capability> capabilities;
    for (const CapabilityTraits &entry : capabilityTable())
        capabilities << entry.capability;
    return capabilities;
}

QString capabilityToInternalString(Capability capability)
{
    const CapabilityTraits *entry = traits(capability);
    return entry ? QString::fromLatin1(entry->internalName) : QStringLiteral("unknown");
}

Capability capabilityFromInternalString(const QString &text)
{
    for (const CapabilityTraits &entry : capabilityTable()) {
        if (text == QLatin1String(entry.internalName))
            return entry.capability;
    }
    return CapabilityNone;
}

QVariant capabilitiesToJSON(const Capabilities &capabilities)
{
    QVariantMap map;
    // Flags that are off are written as false, so the map is never empty and capabilitiesFromJSON
    // can take an empty one as a sign of bad input.
    for (const CapabilityTraits &entry : capabilityTable())
        map.insert(QString::fromLatin1(entry.internalName), capabilities.testFlag(entry.capability));
    return map;
}

Capabilities capabilitiesFromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    Capabilities capabilities;
    if (map.isEmpty()) {
        qCWarning(lcLibrary) << "StorageCapabilities::fromJSON - invalid JSON";
        return capabilities;
    }
    // A missing name counts as false. {"scan": true, "upload": true} gives 1 | 32 = 33, while
    // {"scan": false} gives the empty set without the warning.
    for (const CapabilityTraits &entry : capabilityTable()) {
        const QString name = QString::fromLatin1(entry.internalName);
        if (map.contains(name) && map.value(name).toBool())
            capabilities |= entry.capability;
    }
    return capabilities;
}

int getRequiredFeatureForCapabilify(const Capability &capability)
{
    const CapabilityTraits *entry = traits(capability);
    return entry ? entry->requiredFeatures : FeatureNone;
}

AccessLevel getRequiredAccessLevelForCapabilify(const Capability &capability)
{
    const CapabilityTraits *entry = traits(capability);
    return entry ? entry->requiredAccess : AccessNone;
}

bool requiresWriteAccessForCapabilify(const Capability &capability)
{
    const CapabilityTraits *entry = traits(capability);
    return entry && entry->needsWriteAccess;
}

SpaceTypeCapability::SpaceTypeCapability(MediaSpaceType type, Capabilities capabilities, const QString &notes)
    : type(type)
    , typeName(uiStringFromType(type, false))
    , capabilities(capabilities)
    , notes(notes)
    , productionReady(productionReadySpaceTypes().contains(type))
{
}

// For a row that stands for no space type: type keeps SpaceTypeUnknown, and the caller supplies
// the name and the production-ready flag that the other constructor looks up.
SpaceTypeCapability::SpaceTypeCapability(
    const QString &typeName, Capabilities capabilities, const QString &notes, bool productionReady)
    : typeName(typeName)
    , capabilities(capabilities)
    , notes(notes)
    , productionReady(productionReady)
{
}

bool SpaceTypeCapability::capability(Capability capability) const
{
    // Zero needs its own branch, since the mask test below would hold for it on every row.
    if (capability == CapabilityNone)
        return capabilities == Capabilities();
    // All bits asked for must be there: with 8 held, asking for CapabilityFullCopy |
    // CapabilityPartialCopy (24) leaves 8 after the mask and gives false.
    return (capabilities & capability) == Capabilities(capability);
}

QVariant SpaceTypeCapability::toJSON() const
{
    return QVariantMap {
        {QStringLiteral("type_name"), typeName},
        {QStringLiteral("capabilities"), capabilitiesToJSON(capabilities)},
        {QStringLiteral("notes"), notes},
    };
}

QVariant SpaceTypeRow::toJSON() const
{
    QVariantMap reachable;
    // Walks the production-ready types instead of the destinations, so that a type that cannot be
    // reached is written as false and not left out.
    for (MediaSpaceType type : productionReadySpaceTypes())
        reachable.insert(stringFromType(type), destinations.contains(type));
    reachable.insert(QStringLiteral("keb_disk"), kebDisk);
    reachable.insert(QStringLiteral("keb_tape"), kebTape);
    return QVariantMap {
        {QStringLiteral("source_type_name"), sourceTypeName},
        {QStringLiteral("destinations"), reachable},
        {QStringLiteral("notes"), notes},
    };
}

SpaceTypeCapability spaceTypeCapability(MediaSpaceType type)
{
    const Capabilities all(255);
    // The sets are cut down step by step: 255 without ZDW (4) is 251, and that without ingest (2)
    // is 249. At the small end, full copy is 8 and copyAndDelete is 8 | 128 = 136.
    const Capabilities shared = all & ~Capabilities(CapabilityZdw);
    const Capabilities objectStore = shared & ~Capabilities(CapabilityIngest);
    const Capabilities fullCopy(CapabilityFullCopy);
    const Capabilities copyAndDelete = fullCopy | CapabilityDeleteFile;

    switch (type) {
    case SpaceTypeVelmorant:
        return {type, all, {}};
    case SpaceTypeSmb:
    case SpaceTypeNfs:
    case SpaceTypeIsis:
    case SpaceTypeAzureSmb:
    case SpaceTypeGenericSan:
        return {type, shared, {}};
    case SpaceTypeHarmonic:
        return {type, shared, QStringLiteral("Requires install of OMFS drivers")};
    case SpaceTypeS3:
    case SpaceTypeGenericS3:
        return {type, objectStore, {}};
    case SpaceTypeFlashNet:
        return {type, fullCopy | CapabilityPartialCopy | CapabilityDeleteFile,
            QStringLiteral("FlashNet partial file restore")};
    case SpaceTypeBlackPearl:
    case SpaceTypeBackBlaze:
        return {type, copyAndDelete, {}};
    case SpaceTypeGlacier:
    case SpaceTypeStorageDna:
    case SpaceTypeArchiware:
    case SpaceTypeMassStore:
    case SpaceTypeStorIqOne:
        return {type, fullCopy, {}};
    default:
        // The row returned has an empty type name, which is what isValid() tests; its type is
        // SpaceTypeUnknown, not the one asked for.
        return {};
    }
}

SpaceTypeRow spaceTypeCopyCapability(MediaSpaceType type)
{
    return matrixRow(copyMatrix(), type);
}

SpaceTypeRow spaceTypeMoveCapability(MediaSpaceType type)
{
    return matrixRow(moveMatrix(), type);
}

} // namespace Qorm
