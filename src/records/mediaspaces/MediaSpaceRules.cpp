// What a media space can do, derived from its type, structure and flags.

#include "MediaSpaceData.h"
#include "MountPoint.h"

#include "LibraryLogging.h"

namespace Qorm {

bool MediaSpaceData::canStorageBeMounted() const
{
    // This type needs no mount result; other mountable types count only while the last recorded
    // state is exactly "pass".
    if (m_type == SpaceTypeVelmorant)
        return true;
    if (isMountable(m_type))
        return m_mountLastState == QLatin1String("pass");
    return false;
}

bool MediaSpaceData::isAvid() const
{
    return m_structureType == StructureAvidMxf || m_structureType == StructureAvidStyle
        || m_structureType == StructureAvidIsis;
}

QString MediaSpaceData::defaultDirectory(Wrapper wrapper) const
{
    return Util::MountPoint::defaultDirectory(*this, wrapper);
}

bool MediaSpaceData::isValidDirectory(const QString &directory, Wrapper wrapper) const
{
    return Util::MountPoint::isValidDirectory(*this, directory, wrapper);
}

void MediaSpaceData::adaptCapabilitesForUser(const Features &features)
{
    if (m_userAccessLevel == AccessNone)
        return;
    // Starts from nothing and rebuilds from the type's defaults, so repeated calls after a change
    // of access or features do not pile up old capabilities.
    m_capabilities = Capabilities();
    const Capabilities typeDefaults = spaceTypeCapability(m_type).capabilities;
    for (Capability capability : allCapabilities()) {
        // Comparing with the capability itself demands all its bits. A capability without bits
        // would pass that mask test for any type, so CapabilityNone is let in only where the type
        // has no defaults.
        const bool offered = (typeDefaults & capability) == Capabilities(capability)
            && (capability != CapabilityNone || typeDefaults == Capabilities());
        if (!offered)
            continue;
        // Relies on access levels being numbered from less to more access.
        if (getRequiredAccessLevelForCapabilify(capability) > m_userAccessLevel)
            continue;
        const int feature = getRequiredFeatureForCapabilify(capability);
        // A required feature of 0 means none is needed; with several bits, one shared bit is
        // enough.
        if (feature != 0 && (int(features) & feature) == 0)
            continue;
        if (requiresWriteAccessForCapabilify(capability) && m_readOnly)
            continue;
        m_capabilities |= capability;
    }
}

int MediaSpaceData::getSpaceSpeedMetric(MediaSpaceType type)
{
    switch (type) {
    case SpaceTypeVelmorant:
    case SpaceTypeZrt:
        return 5;
    case SpaceTypeSmb:
    case SpaceTypeNfs:
    case SpaceTypeIsis:
    case SpaceTypeLocal:
    case SpaceTypeStorNext:
    case SpaceTypeGenericSan:
    case SpaceTypeHarmonic:
        return 10;
    case SpaceTypeObjectMatrix:
        return 20;
    case SpaceTypeFlashNet:
    case SpaceTypeStorageDna:
    case SpaceTypeXenData:
    case SpaceTypeBlackPearl:
    case SpaceTypeArchiware:
    case SpaceTypeMassStore:
    case SpaceTypeStorIqOne:
        return 50;
    case SpaceTypeS3:
    case SpaceTypeGenericS3:
    case SpaceTypeAzureSmb:
    case SpaceTypeBackBlaze:
        return 100;
    case SpaceTypeGlacier:
        return 1000;
    default:
        // A type without a case above ends here with a warning and a value ten times that of
        // Glacier.
        qCWarning(lcLibrary) << "getSpaceSpeedMetric: unsupported space type!";
        return 10000;
    }
}

int MediaSpaceData::getSpeedMetric() const
{
    // The flags multiply and can combine: an S3 space that is both archive and nearline gets 100 *
    // 100 * 10 = 100000.
    int metric = getSpaceSpeedMetric(m_type);
    if (m_archive)
        metric *= 100;
    if (m_nearline)
        metric *= 10;
    return metric;
}

} // namespace Qorm
