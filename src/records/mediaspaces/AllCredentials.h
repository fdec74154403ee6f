#pragma once

#include "records/mediaspaces/ArchiveCredentials.h"
#include "records/mediaspaces/AwsRecords.h"
#include "records/mediaspaces/ObjectStorageCredentials.h"
#include "records/mediaspaces/SMBCredentials.h"
#include "records/mediaspaces/VelmorantCredentials.h"

namespace Qorm {

// One credentials record of every kind; a media space's type (and, for generic S3, its vendor)
// picks the one that applies. Changing the type leaves every record as it is.
class AllCredentials
{
public:
    // Null for a type without credentials.
    QVariant toJSON(MediaSpaceType type, MediaSpaceVendor vendor, int flags) const;
    // Reads nothing for a type without credentials. Always true.
    bool fromJSON(QVariant value, MediaSpaceType type, MediaSpaceVendor vendor);

    // The empty configuration, with a warning, for a type that cannot be described.
    static MediaSpaceConfigurationData properties(MediaSpaceType type);
    static MediaSpaceConfigurationData properties(MediaSpaceType type, MediaSpaceVendor vendor);

    // Replaces every secret value of a JSON map, at any depth (nested maps and lists too), by
    // "******"; values that are empty or already masks stay. True when something was replaced.
    static bool maskPassword(QVariantMap &map);

    VelmorantCredentials velmorant;
    SMBCredentials smb;
    Aws::Bucket s3;
    Aws::Vault glacier;
    FlashNetCredentials flashNet;
    IsisCredentials isis;
    SdnaCredentials sdna;
    GenericS3Credentials genericS3;
    ObjectMatrixCredentials objectMatrix;
    XenDataCredentials xenData;
    BlackPearlCredentials blackPearl;
    ArchiwareCredentials archiware;
    NFSCredentials nfs;
    AzureSMBCredentials azureSmb;
    BackBlazeCredentials backBlaze;
    GenericSANCredentials genericSan;
    MassStoreCredentials massStore;
    HarmonicMediaGridCredentials harmonic;
    StorIQOneCredentials storIqOne;
};

} // namespace Qorm
