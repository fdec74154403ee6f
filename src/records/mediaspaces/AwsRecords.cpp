#include "AwsRecords.h"

#include "records/base/SystemData.h"
#include "records/mediaspaces/CredentialsForm.h"

#include "LibraryLogging.h"

namespace Aws {

namespace {

struct RegionTexts
{
    const char *code;
    const char *display;
};

// Indexed by region; Unset prints as the first region.
const RegionTexts regionTable[] = {
    {"us-east-1", "N. Virginia"},
    {"us-east-1", "N. Virginia"},
    {"us-east-2", "Ohio"},
    {"us-west-1", "Northern California"},
    {"us-west-2", "Oregon"},
    {"eu-west-1", "Ireland"},
    {"eu-west-2", "London"},
    {"eu-west-3", "Paris"},
    {"eu-central-1", "Frankfurt"},
    {"eu-north-1", "Stockholm"},
    {"ap-east-1", "Hong Kong"},
    {"ap-northeast-1", "Tokyo"},
    {"ap-northeast-2", "Seoul"},
    {"ap-northeast-3", "Osaka-Local"},
    {"ap-southeast-1", "Singapore"},
    {"ap-southeast-2", "Sydney"},
    {"ap-southeast-3", "Jakarta"},
    {"ap-south-1", "Mumbai"},
    {"sa-east-1", "Sao Paulo"},
    {"ca-central-1", "Canada (Central)"},
    {"cn-north-1", "China (Beijing)"},
    {"cn-northwest-1", "China (Ningxia)"},
    {"us-gov-west-1", "AWS GovCloud (US)"},
    {"us-gov-east-1", "AWS GovCloud (US East)"},
    {"me-south-1", "Bahrain"},
    {"af-south-1", "Africa (Cape Town)"},
    {"eu-south-1", "Europe (Milan)"},
};
const int lastRegion = Region::EuSouth1;

const char *const serviceTexts[] = {"invalid", "s3", "glacier", "iam", "ssm", "service"};

struct TierTexts
{
    const char *text;
    const char *label;
};
const TierTexts tierTable[] = {{"bulk", "Bulk"}, {"standard", "Standard"}, {"expedited", "Expedited"}};

QVariant regionToJSON(Region::Type region)
{
    return region == Region::Unset ? QVariant() : QVariant(Region::toString(region, false));
}

QString hostSuffix(Region::Type region)
{
    return region == Region::CnNorth1 || region == Region::CnNorthwest1 ? QStringLiteral(".amazonaws.com.cn")
                                                                        : QStringLiteral(".amazonaws.com");
}

QList<Qorm::Property> accessDescriptors()
{
    using namespace Qorm::Credentials;
    return {field(QStringLiteral("Access Key ID"), QStringLiteral("aws_access_key_id")),
        secretField(QStringLiteral("Access Secret Key ID"), QStringLiteral("aws_secret_key_id")),
        Qorm::Property(QStringLiteral("Region"), QStringLiteral("aws_region"), QVariant::String,
            QStringLiteral("us-east-1"), Region::allRegionMap())};
}

} // namespace

QString Region::toString(Type region, bool display)
{
    if (region < Unset || region > lastRegion) {
        qCWarning(lcLibrary) << "Aws::Region::toString: unsupported region" << int(region);
        return QStringLiteral("invalid_region");
    }
    const RegionTexts &texts = regionTable[region];
    return QString::fromLatin1(display ? texts.display : texts.code);
}

Region::Type Region::fromString(const QString &text)
{
    if (text == QLatin1String("US Standard"))
        return UsEast1;
    for (int region = UsEast1; region <= lastRegion; ++region) {
        if (text == QLatin1String(regionTable[region].code) || text == QLatin1String(regionTable[region].display))
            return Type(region);
    }
    qCWarning(lcLibrary) << "Aws::Region::fromString: unsupported region" << text;
    return Unset;
}

QStringList Region::allRegionList()
{
    QStringList names;
    for (int region = UsEast1; region <= lastRegion; ++region)
        names << QString::fromLatin1(regionTable[region].display);
    return names;
}

QMap<QString, QVariant> Region::allRegionMap()
{
    QMap<QString, QVariant> map;
    for (int region = UsEast1; region <= lastRegion; ++region)
        map.insert(QString::fromLatin1(regionTable[region].code), QString::fromLatin1(regionTable[region].display));
    return map;
}

QString Service::toString(Type service)
{
    if (service <= Invalid || service > Generic)
        return QStringLiteral("invalid");
    return QString::fromLatin1(serviceTexts[service]);
}

Service::Type Service::fromString(const QString &text)
{
    const QString lower = text.toLower();
    for (int service = Invalid; service <= Generic; ++service) {
        if (lower == QLatin1String(serviceTexts[service]))
            return Type(service);
    }
    qCWarning(lcLibrary) << "Aws::Service::fromString: unsupported value:" << text;
    return Invalid;
}

QMap<QString, QVariant> Service::allServicesMap()
{
    return {{QStringLiteral("glacier"), QStringLiteral("Glacier")}, {QStringLiteral("s3"), QStringLiteral("S3")},
        {QStringLiteral("ssm"), QStringLiteral("Ssm")}};
}

QStringList Service::endPointsForService(Region::Type region, Type service)
{
    if (region < Region::UsEast1 || region > lastRegion)
        return {};
    const QString code = QString::fromLatin1(regionTable[region].code);
    const QString suffix = hostSuffix(region);
    switch (service) {
    case S3:
        switch (region) {
        case Region::UsEast1:
            return {QStringLiteral("s3.amazonaws.com"), QStringLiteral("s3.us-east-1.amazonaws.com")};
        case Region::UsEast2:
        case Region::EuWest3:
        case Region::EuCentral1:
        case Region::ApNortheast2:
        case Region::ApNortheast3:
            // The dotted and the older dashed form.
            return {QStringLiteral("s3.") + code + suffix, QStringLiteral("s3-") + code + suffix};
        default:
            return {QStringLiteral("s3.") + code + suffix};
        }
    case Glacier:
    case Ssm:
        if (region == Region::SaEast1)
            return {};
        return {(service == Glacier ? QStringLiteral("glacier.") : QStringLiteral("ssm.")) + code + suffix};
    default:
        return {};
    }
}

QString tierToString(Vault::RetrievalTier tier)
{
    if (tier < Vault::Bulk || tier > Vault::Expedited)
        return QStringLiteral("default");
    return QString::fromLatin1(tierTable[tier].text);
}

Vault::RetrievalTier stringToTier(QString text)
{
    for (int tier = Vault::Bulk; tier <= Vault::Expedited; ++tier) {
        if (text == QLatin1String(tierTable[tier].text))
            return Vault::RetrievalTier(tier);
    }
    return Vault::Standard;
}

Credentials::Credentials(const QString &accessKeyId, const QString &secretKey, Region::Type region)
    : accessKeyId(accessKeyId)
    , secretKey(secretKey)
    , region(region)
{
}

QVariant Credentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("aws_access_key_id"), Qorm::SystemData::toStringOrNull(accessKeyId)},
        {QStringLiteral("aws_secret_key_id"), Qorm::Credentials::secretToJSON(secretKey, flags)},
        {QStringLiteral("aws_region"), regionToJSON(region)},
        {QStringLiteral("aws_service"), Service::toString(m_service)},
    };
}

bool Credentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    accessKeyId = map.value(QStringLiteral("aws_access_key_id")).toString();
    secretKey = Qorm::Credentials::secretFromJSON(map.value(QStringLiteral("aws_secret_key_id")), secretKey);
    region = Region::fromString(map.value(QStringLiteral("aws_region")).toString());
    m_service = Service::S3;
    if (map.contains(QStringLiteral("aws_service")))
        m_service = Service::fromString(map.value(QStringLiteral("aws_service")).toString());
    return true;
}

Qorm::MediaSpaceConfigurationData Credentials::properties()
{
    Qorm::MediaSpaceConfigurationData form = Qorm::Credentials::configuration(Qorm::SpaceTypeS3);
    form.properties << accessDescriptors();
    return form;
}

bool Credentials::operator==(const Credentials &other) const
{
    return accessKeyId == other.accessKeyId && secretKey == other.secretKey && region == other.region
        && m_service == other.m_service;
}

GlacierCredentials::GlacierCredentials(
    const QString &accountNumber, const QString &accessKeyId, const QString &secretKey, Region::Type region)
    : accountNumber(accountNumber)
    , accessKeyId(accessKeyId)
    , secretKey(secretKey)
    , region(region)
{
}

QVariant GlacierCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("aws_account_number"), Qorm::SystemData::toStringOrNull(accountNumber)},
        {QStringLiteral("aws_access_key_id"), Qorm::SystemData::toStringOrNull(accessKeyId)},
        {QStringLiteral("aws_secret_key_id"), Qorm::Credentials::secretToJSON(secretKey, flags)},
        {QStringLiteral("aws_region"), regionToJSON(region)},
        {QStringLiteral("aws_service"), Service::toString(m_service)},
    };
}

bool GlacierCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    accountNumber = map.value(QStringLiteral("aws_account_number")).toString();
    accessKeyId = map.value(QStringLiteral("aws_access_key_id")).toString();
    secretKey = Qorm::Credentials::secretFromJSON(map.value(QStringLiteral("aws_secret_key_id")), secretKey);
    region = Region::fromString(map.value(QStringLiteral("aws_region")).toString());
    return true;
}

Qorm::MediaSpaceConfigurationData GlacierCredentials::properties()
{
    Qorm::MediaSpaceConfigurationData form = Qorm::Credentials::configuration(Qorm::SpaceTypeGlacier);
    form.properties << Qorm::Credentials::field(QStringLiteral("Account Number"), QStringLiteral("aws_account_number"))
                    << accessDescriptors();
    return form;
}

bool GlacierCredentials::operator==(const GlacierCredentials &other) const
{
    return accountNumber == other.accountNumber && accessKeyId == other.accessKeyId && secretKey == other.secretKey
        && region == other.region && m_service == other.m_service;
}

Bucket::Bucket(const QString &name, const Credentials &credentials, bool accelerate)
    : name(name)
    , credentials(credentials)
    , accelerate(accelerate)
{
}

QVariant Bucket::toJSON(int flags) const
{
    QVariantMap map = credentials.toJSON(flags).toMap();
    map.insert(QStringLiteral("bucket_name"), Qorm::SystemData::toStringOrNull(name));
    map.insert(QStringLiteral("accelerate"), accelerate);
    return map;
}

bool Bucket::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    name = map.value(QStringLiteral("bucket_name")).toString();
    credentials.fromJSON(
        map.contains(QStringLiteral("credentials")) ? map.value(QStringLiteral("credentials")) : QVariant(map));
    accelerate = map.value(QStringLiteral("accelerate")).toBool();
    return true;
}

Qorm::MediaSpaceConfigurationData Bucket::properties()
{
    Qorm::MediaSpaceConfigurationData form = Credentials::properties();
    form.properties.prepend(Qorm::Credentials::field(QStringLiteral("Bucket Name"), QStringLiteral("bucket_name")));
    form.properties << Qorm::Credentials::field(
        QStringLiteral("Accelerate"), QStringLiteral("accelerate"), QString(), QVariant::Bool, false);
    return form;
}

bool Bucket::operator==(const Bucket &other) const
{
    return name == other.name && credentials == other.credentials && accelerate == other.accelerate;
}

Vault::Vault(const QString &name, const GlacierCredentials &credentials, RetrievalTier retrievalTier)
    : name(name)
    , credentials(credentials)
    , retrievalTier(retrievalTier)
{
}

QString Vault::getRetrievalTierAsString() const
{
    if (retrievalTier < Bulk || retrievalTier > Expedited)
        return QString();
    return QString::fromLatin1(tierTable[retrievalTier].label);
}

QVariant Vault::toJSON(int flags) const
{
    QVariantMap map = credentials.toJSON(flags).toMap();
    map.insert(QStringLiteral("vault_name"), Qorm::SystemData::toStringOrNull(name));
    map.insert(QStringLiteral("retrieval_tier"), tierToString(retrievalTier));
    return map;
}

bool Vault::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    name = map.value(QStringLiteral("vault_name")).toString();
    credentials.fromJSON(
        map.contains(QStringLiteral("credentials")) ? map.value(QStringLiteral("credentials")) : QVariant(map));
    retrievalTier = Standard;
    if (map.contains(QStringLiteral("retrieval_tier")))
        retrievalTier = stringToTier(map.value(QStringLiteral("retrieval_tier")).toString());
    if (map.value(QStringLiteral("accelerate")).toBool())
        retrievalTier = Expedited;
    return true;
}

Qorm::MediaSpaceConfigurationData Vault::properties()
{
    Qorm::MediaSpaceConfigurationData form = GlacierCredentials::properties();
    form.properties.prepend(Qorm::Credentials::field(QStringLiteral("Vault Name"), QStringLiteral("vault_name")));
    QVariantMap tiers;
    for (const TierTexts &tier : tierTable)
        tiers.insert(QString::fromLatin1(tier.text), QString::fromLatin1(tier.label));
    form.properties << Qorm::Property(QStringLiteral("Retrieval Tier"), QStringLiteral("retrieval_tier"),
        QVariant::String, QStringLiteral("standard"), tiers);
    return form;
}

bool Vault::operator==(const Vault &other) const
{
    return name == other.name && credentials == other.credentials && retrievalTier == other.retrievalTier;
}

} // namespace Aws
