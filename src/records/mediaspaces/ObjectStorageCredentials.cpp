#include "ObjectStorageCredentials.h"

#include "records/base/SystemData.h"
#include "records/mediaspaces/CredentialsForm.h"

namespace Qorm {

namespace {

QVariant text(const QString &value)
{
    return SystemData::toStringOrNull(value);
}

// The default when the key is absent; a present key (even null) is converted as it is.
template<typename T>
T readWithDefault(const QVariantMap &map, const QString &key, T fallback)
{
    return map.contains(key) ? map.value(key).value<T>() : fallback;
}

const QString hostDescription = QStringLiteral("Host name or ip address");
const QString portDescription = QStringLiteral("Port number. Leave as zero for default.");

} // namespace

QString GenericS3Credentials::wasabiHost(const QString &region)
{
    return QStringLiteral("s3.%1.wasabisys.com").arg(region);
}

QVariant GenericS3Credentials::toJSON(MediaSpaceVendor vendor, int flags) const
{
    return QVariantMap {
        {QStringLiteral("key"), text(key)},
        {QStringLiteral("secret"), Credentials::secretToJSON(secret, flags, QStringLiteral("*****"))},
        {QStringLiteral("bucket"), text(bucket)},
        {QStringLiteral("region"), text(region)},
        {QStringLiteral("host"), vendor == VendorWasabi ? QVariant(wasabiHost(region)) : text(host)},
        {QStringLiteral("port"), port},
        {QStringLiteral("legacy_bucket_spec"), legacyBucketSpec},
    };
}

bool GenericS3Credentials::fromJSON(const QVariant &value, MediaSpaceVendor vendor)
{
    const QVariantMap map = value.toMap();
    key = map.value(QStringLiteral("key")).toString();
    secret = Credentials::secretFromJSON(map.value(QStringLiteral("secret")), secret);
    bucket = map.value(QStringLiteral("bucket")).toString();
    region = map.value(QStringLiteral("region")).toString();
    host = vendor == VendorWasabi ? wasabiHost(region) : map.value(QStringLiteral("host")).toString();
    port = map.value(QStringLiteral("port")).toInt();
    legacyBucketSpec = readWithDefault(map, QStringLiteral("legacy_bucket_spec"), false);
    return true;
}

MediaSpaceConfigurationData GenericS3Credentials::properties(MediaSpaceVendor vendor)
{
    using namespace Credentials;
    MediaSpaceConfigurationData form = configuration(SpaceTypeGenericS3, vendor);
    const bool wasabi = vendor == VendorWasabi;
    form.properties << field(QStringLiteral("Access Key"), QStringLiteral("key"))
                    << secretField(QStringLiteral("Access Secret"), QStringLiteral("secret"));
    if (!wasabi) {
        QString defaultHost(QLatin1String(""));
        if (vendor == VendorObjectMatrix)
            defaultHost = QStringLiteral("https://s3.objectmatrix.com");
        else if (vendor == VendorBackBlaze)
            defaultHost = QStringLiteral("s3.<region>.backblazeb2.com");
        form.properties << field(
            QStringLiteral("Host"), QStringLiteral("host"), hostDescription, QVariant::String, defaultHost);
    }
    QVariant regionDefault;
    QVariant regionOptions;
    if (wasabi) {
        regionDefault = QStringLiteral("us-east-1");
        QVariantMap regions;
        for (const char *code :
            {"us-east-1", "us-east-2", "us-west-1", "eu-central-1", "ap-northeast-1", "ap-northeast-2", "us-central-1"})
            regions.insert(QString::fromLatin1(code), QString::fromLatin1(code));
        regionOptions = regions;
    }
    form.properties << Property(
        QStringLiteral("Region"), QStringLiteral("region"), QVariant::String, regionDefault, regionOptions)
                    << field(QStringLiteral("Bucket"), QStringLiteral("bucket"));
    if (!wasabi) {
        const int defaultPort = vendor == VendorObjectMatrix ? 12323 : vendor == VendorBackBlaze ? 443 : 0;
        form.properties << field(
            QStringLiteral("Port"), QStringLiteral("port"), portDescription, QVariant::Int, defaultPort)
                        << field(QStringLiteral("Bucket as path element"), QStringLiteral("legacy_bucket_spec"),
                               QStringLiteral(
                                   "Write the bucket name as the first path element after the host name. Some S3 "
                                   "services expect it there instead of as a subdomain of the host."),
                               QVariant::Bool, vendor == VendorObjectMatrix);
    }
    return form;
}

bool GenericS3Credentials::operator==(const GenericS3Credentials &other) const
{
    return key == other.key && secret == other.secret && bucket == other.bucket && region == other.region
        && host == other.host && port == other.port && legacyBucketSpec == other.legacyBucketSpec;
}

QVariant BackBlazeCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("account_id"), text(accountId)},
        {QStringLiteral("access_key"), Credentials::secretToJSON(accessKey, flags)},
        {QStringLiteral("bucket"), text(bucket)},
    };
}

bool BackBlazeCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    accountId = map.value(QStringLiteral("account_id")).toString();
    accessKey = Credentials::secretFromJSON(map.value(QStringLiteral("access_key")), accessKey);
    bucket = map.value(QStringLiteral("bucket")).toString();
    return true;
}

MediaSpaceConfigurationData BackBlazeCredentials::properties()
{
    using namespace Credentials;
    MediaSpaceConfigurationData form = configuration(SpaceTypeBackBlaze);
    form.properties << field(QStringLiteral("Key ID"), QStringLiteral("account_id"),
        QStringLiteral("This is the 'keyId' when creating a new 'Application Key' in your "
                       "BackBlaze account"))
                    << secretField(QStringLiteral("Application Key"), QStringLiteral("access_key"),
                           QStringLiteral("This is the 'applicationKey' when creating a new 'Application "
                                          "Key' in your BackBlaze account"))
                    << field(QStringLiteral("Bucket Name"), QStringLiteral("bucket"));
    return form;
}

bool BackBlazeCredentials::operator==(const BackBlazeCredentials &other) const
{
    return accountId == other.accountId && accessKey == other.accessKey && bucket == other.bucket;
}

QVariant ObjectMatrixCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("username"), text(username)},
        {QStringLiteral("password"), Credentials::secretToJSON(password, flags)},
        {QStringLiteral("vault"), text(vault)},
        {QStringLiteral("host"), text(host)},
    };
}

bool ObjectMatrixCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    username = map.value(QStringLiteral("username")).toString();
    password = Credentials::secretFromJSON(map.value(QStringLiteral("password")), password);
    vault = map.value(QStringLiteral("vault")).toString();
    host = map.value(QStringLiteral("host")).toString();
    return true;
}

MediaSpaceConfigurationData ObjectMatrixCredentials::properties()
{
    using namespace Credentials;
    MediaSpaceConfigurationData form = configuration(SpaceTypeObjectMatrix);
    form.properties << field(QStringLiteral("Host"), QStringLiteral("host"), hostDescription)
                    << field(QStringLiteral("User Name"), QStringLiteral("username"))
                    << secretField(QStringLiteral("Password"), QStringLiteral("password"))
                    << field(QStringLiteral("Vault"), QStringLiteral("vault"));
    return form;
}

bool ObjectMatrixCredentials::operator==(const ObjectMatrixCredentials &other) const
{
    return username == other.username && password == other.password && host == other.host && vault == other.vault;
}

QVariant BlackPearlCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("access_key"), text(accessKey)},
        {QStringLiteral("secret"), Credentials::secretToJSON(secret, flags)},
        {QStringLiteral("host"), text(host)},
        {QStringLiteral("bucket"), text(bucket)},
        {QStringLiteral("port"), port},
        {QStringLiteral("https"), https},
        {QStringLiteral("retry_timeout_minutes"), retryTimeoutMinutes},
    };
}

bool BlackPearlCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    accessKey = map.value(QStringLiteral("access_key")).toString();
    secret = Credentials::secretFromJSON(map.value(QStringLiteral("secret")), secret);
    host = map.value(QStringLiteral("host")).toString();
    bucket = map.value(QStringLiteral("bucket")).toString();
    port = map.value(QStringLiteral("port")).toInt();
    https = readWithDefault(map, QStringLiteral("https"), true);
    retryTimeoutMinutes = readWithDefault(map, QStringLiteral("retry_timeout_minutes"), 60);
    return true;
}

MediaSpaceConfigurationData BlackPearlCredentials::properties()
{
    using namespace Credentials;
    MediaSpaceConfigurationData form = configuration(SpaceTypeBlackPearl);
    Property retry = field(QStringLiteral("Retry Timeout"), QStringLiteral("retry_timeout_minutes"),
        QStringLiteral("Number of minutes to keep retrying upload or download operations."), QVariant::Int, 60);
    retry.setUnits(QStringLiteral("minutes"));
    retry.setMinimum(0);
    retry.setMaximum(1000);
    form.properties << field(QStringLiteral("Host"), QStringLiteral("host"), hostDescription)
                    << field(QStringLiteral("Access Key"), QStringLiteral("access_key"))
                    << secretField(QStringLiteral("Secret"), QStringLiteral("secret"))
                    << field(QStringLiteral("Port"), QStringLiteral("port"), portDescription, QVariant::Int, 0)
                    << field(QStringLiteral("Bucket"), QStringLiteral("bucket"))
                    << field(QStringLiteral("Use https"), QStringLiteral("https"), QString(), QVariant::Bool, true)
                    << retry;
    return form;
}

bool BlackPearlCredentials::operator==(const BlackPearlCredentials &other) const
{
    return accessKey == other.accessKey && secret == other.secret && host == other.host && port == other.port
        && bucket == other.bucket && https == other.https && retryTimeoutMinutes == other.retryTimeoutMinutes;
}

} // namespace Qorm
