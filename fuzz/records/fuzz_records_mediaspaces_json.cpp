// Feeds fuzzed JSON text to the readers of media-space credentials (as the admin service sends
// them, picked by space type and vendor), kind templates, type-and-vendor records and capability
// sets, and to the secret masking of maps. The first byte picks the space type, the second the
// vendor; the last selector feeds the archive, share, own-storage, object-storage and AWS records directly, the second
// byte picking the record. Whatever was read writes JSON that reads back to the same JSON; masked JSON holds no secret
// of the kind's form in the clear; masking twice hides nothing more.
#include "RecordFuzzing.h"
#include "records/base/SystemData.h"
#include "records/mediaspaces/AllCredentials.h"
#include "records/mediaspaces/ArchiveCredentials.h"
#include "records/mediaspaces/AwsRecords.h"
#include "records/mediaspaces/Capability.h"
#include "records/mediaspaces/CredentialsForm.h"
#include "records/mediaspaces/MediaSpaceConfigurationData.h"
#include "records/mediaspaces/MediaSpaceType.h"
#include "records/mediaspaces/ObjectStorageCredentials.h"
#include "records/mediaspaces/VelmorantCredentials.h"
#include "util/json/JSON.h"

#include <cstdint>

namespace {

using RecordFuzzing::check;

void fuzzCredentials(const QVariant &value, Qorm::MediaSpaceType type, Qorm::MediaSpaceVendor vendor)
{
    Qorm::AllCredentials credentials;
    check(credentials.fromJSON(value, type, vendor));
    const QByteArray written = JSON::VariantToJSON(credentials.toJSON(type, vendor, 0));
    Qorm::AllCredentials again;
    again.fromJSON(JSON::JSONToVariant(written), type, vendor);
    check(JSON::VariantToJSON(again.toJSON(type, vendor, 0)) == written);

    QVariantMap masked = credentials.toJSON(type, vendor, Qorm::SystemData::MaskPasswords).toMap();
    // Every field the kind's form keeps secret is masked (or empty); what the general masking
    // would still hide are only fields the form shows in the clear, such as an access key's id.
    // Only shares and generic S3 have forms by vendor; the others read and write alike whatever
    // vendor is named.
    const bool byVendor = type == Qorm::SpaceTypeGenericS3 || type == Qorm::SpaceTypeSmb;
    const Qorm::MediaSpaceConfigurationData form
        = Qorm::AllCredentials::properties(type, byVendor ? vendor : Qorm::VendorNone);
    for (const Qorm::Property &property : form.properties) {
        if (!property.isPassword())
            continue;
        const QString text = masked.value(property.key()).toString();
        check(text.isEmpty() || Qorm::Credentials::isMaskedSecret(text));
    }
    QVariantMap general = masked;
    if (Qorm::AllCredentials::maskPassword(general)) {
        for (auto it = general.cbegin(); it != general.cend(); ++it) {
            if (it.value() == masked.value(it.key()))
                continue;
            bool shown = false;
            for (const Qorm::Property &property : form.properties)
                shown |= property.key() == it.key() && !property.isPassword();
            check(shown);
        }
    }
    // What a display shows and an editor sends back changes no secret.
    Qorm::AllCredentials edited = credentials;
    edited.fromJSON(masked, type, vendor);
    check(JSON::VariantToJSON(edited.toJSON(type, vendor, 0)) == written);
}

void fuzzTemplate(const QVariant &value)
{
    Qorm::MediaSpaceConfigurationData form;
    check(form.fromJSON(value));
    const QByteArray written = JSON::VariantToJSON(form.toJSON());
    Qorm::MediaSpaceConfigurationData again;
    again.fromJSON(JSON::JSONToVariant(written));
    check(again.properties.size() == form.properties.size());
}

void fuzzTypeAndVendor(const QVariant &value)
{
    Qorm::MediaSpaceTypeAndVendor record;
    if (record.fromJSON(value)) {
        Qorm::MediaSpaceTypeAndVendor again;
        check(again.fromJSON(record.toJSON(1)));
        check(again.type == record.type);
    }
    const Qorm::Capabilities capabilities = Qorm::capabilitiesFromJSON(value);
    check(Qorm::capabilitiesFromJSON(Qorm::capabilitiesToJSON(capabilities)) == capabilities);
}

void fuzzMasking(const QVariant &value)
{
    QVariantMap map = value.toMap();
    Qorm::AllCredentials::maskPassword(map);
    check(!Qorm::AllCredentials::maskPassword(map));
}

void fuzzDirect(const QVariant &value, uint8_t which)
{
    using RecordFuzzing::plainRoundTrip;
    const int mask = Qorm::SystemData::MaskPasswords;
    switch (which % 16) {
    case 0:
        plainRoundTrip<Qorm::XenDataCredentials>(value, mask);
        break;
    case 1:
        plainRoundTrip<Qorm::ArchiwareCredentials>(value, mask);
        break;
    case 2:
        plainRoundTrip<Qorm::StorIQOneCredentials>(value, mask);
        break;
    case 3:
        plainRoundTrip<Qorm::MassStoreCredentials>(value, mask);
        break;
    case 4:
        plainRoundTrip<Qorm::NFSCredentials>(value, mask);
        break;
    case 5:
        plainRoundTrip<Qorm::GenericSANCredentials>(value, mask);
        break;
    case 6:
        plainRoundTrip<Qorm::AzureSMBCredentials>(value, mask);
        break;
    case 7:
        plainRoundTrip<Qorm::HarmonicMediaGridCredentials>(value, mask);
        break;
    case 8:
        plainRoundTrip<Aws::Credentials>(value, mask);
        break;
    case 9:
        plainRoundTrip<Aws::GlacierCredentials>(value, mask);
        break;
    case 10:
        plainRoundTrip<Aws::Bucket>(value, mask);
        break;
    case 11:
        plainRoundTrip<Aws::Vault>(value, mask);
        break;
    case 12:
        plainRoundTrip<Qorm::VelmorantCredentials>(value, mask);
        break;
    case 13:
        plainRoundTrip<Qorm::BackBlazeCredentials>(value, mask);
        break;
    case 14:
        plainRoundTrip<Qorm::ObjectMatrixCredentials>(value, mask);
        break;
    default:
        plainRoundTrip<Qorm::BlackPearlCredentials>(value, mask);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray text = fuzzBytes(data, size, 2);
    const QVariant value = JSON::JSONToVariant(text);
    const int selector = data[0] % 29;
    if (selector < 25) {
        fuzzCredentials(value, Qorm::MediaSpaceType(selector), Qorm::MediaSpaceVendor(data[1] % 28));
        return 0;
    }
    switch (selector) {
    case 25:
        fuzzTemplate(value);
        break;
    case 26:
        fuzzTypeAndVendor(value);
        break;
    case 28:
        fuzzDirect(value, data[1]);
        break;
    default:
        fuzzMasking(value);
        break;
    }
    return 0;
}
