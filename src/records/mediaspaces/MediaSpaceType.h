#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace Qorm {

// The kinds of storage a media space can lie on. The numbers are stored; every number outside
// 1 to 23 behaves as unknown.
enum MediaSpaceType : int {
    SpaceTypeUnknown = 0,
    SpaceTypeVelmorant = 1,
    SpaceTypeSmb = 2,
    SpaceTypeNfs = 3,
    SpaceTypeIsis = 4,
    SpaceTypeLocal = 5,
    SpaceTypeS3 = 6,
    SpaceTypeGlacier = 7,
    SpaceTypeFlashNet = 8,
    SpaceTypeZrt = 9,
    SpaceTypeStorNext = 10,
    SpaceTypeStorageDna = 11,
    SpaceTypeGenericS3 = 12,
    SpaceTypeObjectMatrix = 13,
    SpaceTypeXenData = 14,
    SpaceTypeBlackPearl = 15,
    SpaceTypeArchiware = 16,
    SpaceTypeAzureSmb = 17,
    SpaceTypeBackBlaze = 18,
    SpaceTypeGenericSan = 19,
    SpaceTypeKeb = 20,
    SpaceTypeMassStore = 21,
    SpaceTypeHarmonic = 22,
    SpaceTypeStorIqOne = 23
};

// The storage makers some kinds are offered for. Only twelve have a database name; the others
// exist for user texts alone.
enum MediaSpaceVendor : int {
    VendorNone = 0,
    VendorWasabi = 1,
    VendorCloudian = 2,
    VendorIsilon = 3,
    VendorFacilis = 4,
    VendorSynology = 5,
    VendorQnap = 6,
    VendorLumaForge = 7,
    VendorQuadrus = 8,
    VendorElements = 9,
    VendorVelmorant = 10,
    VendorAvid = 11,
    VendorAmazonGlacier = 12,
    VendorMasstechFlashNet = 13,
    VendorQuantumStorNext = 14,
    VendorStorageDna = 15,
    VendorAmazonS3 = 16,
    VendorObjectMatrix = 17,
    VendorXenData = 18,
    VendorBlackPearl = 19,
    VendorArchiware = 20,
    VendorAzureFiles = 21,
    VendorBackBlaze = 22,
    VendorMasstechMassStore = 23,
    VendorHarmonic = 24,
    VendorStorIqOne = 25,
    VendorHuawei = 26
};

// Every type a form offers (neither unknown nor ZRT).
QList<MediaSpaceType> spaceTypes();
// spaceTypes without the own shared storage.
QList<MediaSpaceType> thirdPartySpaceTypes();
QList<MediaSpaceType> productionReadySpaceTypes();
// The database names of spaceTypes, same order.
QStringList spaceTypeValues();

// The database name; "unknown" with a warning outside 1 to 23.
QString stringFromType(MediaSpaceType type);
// Exact and case-sensitive; database names and older user texts are accepted, the current
// user texts are not. Unknown with a warning when nothing matches.
MediaSpaceType typeFromString(const QString &text);
// Unrecognised texts are dropped, duplicates kept.
QList<MediaSpaceType> typesFromStrings(const QStringList &texts);
// The user text, with " Mediaspace" appended when asked (to "Unknown" too).
QString uiStringFromType(MediaSpaceType type, bool withSuffix = false);
// Sorted user texts with the own storage's plain text once, at the front.
QStringList uiStringsFromTypeList(QList<MediaSpaceType> types, bool withSuffix = false);

// The database name; "unknown" with a warning for none and for vendors that have none.
QString stringFromVendor(MediaSpaceVendor vendor);
// Database names only, exact; none with a warning otherwise.
MediaSpaceVendor vendorFromString(const QString &text);
// The user text; "unknown" with a warning for none and numbers above the table.
QString uiStringFromVendor(MediaSpaceVendor vendor);
QList<MediaSpaceVendor> productionReadyVendors();
// Generic S3 and SMB have vendor flavours; every other type none.
QList<MediaSpaceVendor> vendorsForSpaceType(MediaSpaceType type);

// "smb", "generic_s3:wasabi": the type's database name, then the vendor's after a colon when
// there is a vendor.
QString generateTypeAndVendorKey(MediaSpaceType type, MediaSpaceVendor vendor);

// One storage kind with its vendor flavour, as the admin service lists them.
class MediaSpaceTypeAndVendor
{
public:
    MediaSpaceTypeAndVendor() = default;
    MediaSpaceTypeAndVendor(MediaSpaceType type, MediaSpaceVendor vendor)
        : type(type)
        , vendor(vendor)
    {
    }

    // Flag 1 adds a display "name" made from the user texts; the stored name is never written.
    QVariant toJSON(int flags) const;
    // False, type unchanged, without "type"; false with type unknown when it is not recognised.
    bool fromJSON(const QVariant &value);

    MediaSpaceType type = SpaceTypeUnknown;
    MediaSpaceVendor vendor = VendorNone;
    QString name;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::MediaSpaceTypeAndVendor)
