#include "AllCredentials.h"

#include "records/mediaspaces/CredentialsForm.h"

#include "LibraryLogging.h"
#include "util/core/SecretKeys.h"

namespace Qorm {

namespace {

bool maskValue(QVariant &value);

bool maskList(QVariantList &list)
{
    bool masked = false;
    for (QVariant &element : list)
        masked |= maskValue(element);
    return masked;
}

// Nested maps and lists are walked so that a media space's "credentials" is masked too.
bool maskValue(QVariant &value)
{
    if (value.type() == QVariant::Map) {
        QVariantMap map = value.toMap();
        if (!AllCredentials::maskPassword(map))
            return false;
        value = map;
        return true;
    }
    if (value.type() == QVariant::List) {
        QVariantList list = value.toList();
        if (!maskList(list))
            return false;
        value = list;
        return true;
    }
    return false;
}

} // namespace

QVariant AllCredentials::toJSON(MediaSpaceType type, MediaSpaceVendor vendor, int flags) const
{
    switch (type) {
    case SpaceTypeVelmorant:
        return velmorant.toJSON(flags);
    case SpaceTypeSmb:
    case SpaceTypeZrt:
        return smb.toJSON(flags);
    case SpaceTypeNfs:
        return nfs.toJSON();
    case SpaceTypeIsis:
        return isis.toJSON(flags);
    case SpaceTypeS3:
        return s3.toJSON(flags);
    case SpaceTypeGlacier:
        return glacier.toJSON(flags);
    case SpaceTypeFlashNet:
        return flashNet.toJSON();
    case SpaceTypeStorageDna:
        return sdna.toJSON(flags);
    case SpaceTypeGenericS3:
        return genericS3.toJSON(vendor, flags);
    case SpaceTypeObjectMatrix:
        return objectMatrix.toJSON(flags);
    case SpaceTypeXenData:
        return xenData.toJSON(flags);
    case SpaceTypeBlackPearl:
        return blackPearl.toJSON(flags);
    case SpaceTypeArchiware:
        return archiware.toJSON(flags);
    case SpaceTypeAzureSmb:
        return azureSmb.toJSON(flags);
    case SpaceTypeBackBlaze:
        return backBlaze.toJSON(flags);
    case SpaceTypeGenericSan:
        return genericSan.toJSON();
    case SpaceTypeMassStore:
        return massStore.toJSON(flags);
    case SpaceTypeHarmonic:
        return harmonic.toJSON(flags);
    case SpaceTypeStorIqOne:
        return storIqOne.toJSON(flags);
    default:
        return QVariant();
    }
}

bool AllCredentials::fromJSON(QVariant value, MediaSpaceType type, MediaSpaceVendor vendor)
{
    switch (type) {
    case SpaceTypeVelmorant:
        velmorant.fromJSON(value);
        break;
    case SpaceTypeSmb:
    case SpaceTypeZrt:
        smb.fromJSON(value);
        break;
    case SpaceTypeNfs:
        nfs.fromJSON(value);
        break;
    case SpaceTypeIsis:
        isis.fromJSON(value);
        break;
    case SpaceTypeS3:
        s3.fromJSON(value);
        break;
    case SpaceTypeGlacier:
        glacier.fromJSON(value);
        break;
    case SpaceTypeFlashNet:
        flashNet.fromJSON(value);
        break;
    case SpaceTypeStorageDna:
        sdna.fromJSON(value);
        break;
    case SpaceTypeGenericS3:
        genericS3.fromJSON(value, vendor);
        break;
    case SpaceTypeObjectMatrix:
        objectMatrix.fromJSON(value);
        break;
    case SpaceTypeXenData:
        xenData.fromJSON(value);
        break;
    case SpaceTypeBlackPearl:
        blackPearl.fromJSON(value);
        break;
    case SpaceTypeArchiware:
        archiware.fromJSON(value);
        break;
    case SpaceTypeAzureSmb:
        azureSmb.fromJSON(value);
        break;
    case SpaceTypeBackBlaze:
        backBlaze.fromJSON(value);
        break;
    case SpaceTypeGenericSan:
        genericSan.fromJSON(value);
        break;
    case SpaceTypeMassStore:
        massStore.fromJSON(value);
        break;
    case SpaceTypeHarmonic:
        harmonic.fromJSON(value);
        break;
    case SpaceTypeStorIqOne:
        storIqOne.fromJSON(value);
        break;
    default:
        break;
    }
    return true;
}

MediaSpaceConfigurationData AllCredentials::properties(MediaSpaceType type)
{
    switch (type) {
    case SpaceTypeVelmorant:
        return VelmorantCredentials::properties();
    case SpaceTypeSmb:
        return SMBCredentials::properties(VendorNone);
    case SpaceTypeZrt: {
        MediaSpaceConfigurationData form = SMBCredentials::properties(VendorNone);
        form.type = SpaceTypeZrt;
        return form;
    }
    case SpaceTypeNfs:
        return NFSCredentials::properties();
    case SpaceTypeIsis:
        return IsisCredentials::properties();
    case SpaceTypeLocal: {
        MediaSpaceConfigurationData form = Credentials::configuration(SpaceTypeLocal);
        form.userCreatable = false;
        return form;
    }
    case SpaceTypeS3:
        return Aws::Bucket::properties();
    case SpaceTypeGlacier:
        return Aws::Vault::properties();
    case SpaceTypeFlashNet:
        return FlashNetCredentials::properties();
    case SpaceTypeStorNext:
        return Credentials::configuration(SpaceTypeStorNext);
    case SpaceTypeStorageDna:
        return SdnaCredentials::properties();
    case SpaceTypeGenericS3:
        return GenericS3Credentials::properties(VendorNone);
    case SpaceTypeObjectMatrix:
        return ObjectMatrixCredentials::properties();
    case SpaceTypeXenData:
        return XenDataCredentials::properties();
    case SpaceTypeBlackPearl:
        return BlackPearlCredentials::properties();
    case SpaceTypeArchiware:
        return ArchiwareCredentials::properties();
    case SpaceTypeAzureSmb:
        return AzureSMBCredentials::properties();
    case SpaceTypeBackBlaze:
        return BackBlazeCredentials::properties();
    case SpaceTypeGenericSan:
        return GenericSANCredentials::properties();
    case SpaceTypeKeb:
        return MediaSpaceConfigurationData();
    case SpaceTypeMassStore:
        return MassStoreCredentials::properties();
    case SpaceTypeHarmonic:
        return HarmonicMediaGridCredentials::properties();
    case SpaceTypeStorIqOne:
        return StorIQOneCredentials::properties();
    default:
        qCWarning(lcLibrary) << "MediaSpaceHandler::propsForSpaceType: missing props for type:" << stringFromType(type);
        return MediaSpaceConfigurationData();
    }
}

MediaSpaceConfigurationData AllCredentials::properties(MediaSpaceType type, MediaSpaceVendor vendor)
{
    if (vendor == VendorNone)
        return properties(type);
    MediaSpaceConfigurationData form;
    if (type == SpaceTypeGenericS3) {
        form = GenericS3Credentials::properties(vendor);
    } else if (type == SpaceTypeSmb) {
        form = SMBCredentials::properties(vendor);
    } else {
        qCWarning(lcLibrary) << "MediaSpaceHandler::propsForSpaceType: missing props for type and vendor:"
                             << stringFromType(type) << stringFromVendor(vendor);
        return MediaSpaceConfigurationData();
    }
    form.name = QStringLiteral("%1 (%2)").arg(uiStringFromVendor(vendor), form.name);
    return form;
}

bool AllCredentials::maskPassword(QVariantMap &map)
{
    bool masked = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Maps and lists are walked whatever their key: a space's "credentials" is masked
        // field by field, so that its record keeps its form.
        const int type = it.value().userType();
        if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList && Util::isSecretKey(it.key())) {
            const QString text = it.value().toString();
            if (text.isEmpty() || Credentials::isMaskedSecret(text))
                continue;
            it.value() = Util::secretMask();
            qCWarning(lcLibrary) << "Hiding password, key =" << it.key();
            masked = true;
        } else {
            masked |= maskValue(it.value());
        }
    }
    return masked;
}

} // namespace Qorm
