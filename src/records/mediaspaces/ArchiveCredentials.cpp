#include "ArchiveCredentials.h"

#include "records/base/SystemData.h"
#include "records/mediaspaces/CredentialsForm.h"

namespace Qorm {

namespace {

using Credentials::field;
using Credentials::secretField;

QVariant text(const QString &value)
{
    return SystemData::toStringOrNull(value);
}

QString readText(const QVariantMap &map, const char *key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

QString readSecret(const QVariantMap &map, const char *key, const QString &held)
{
    return Credentials::secretFromJSON(map.value(QString::fromLatin1(key)), held);
}

// Azure Files and Harmonic MediaGrid reach a share with the same four fields.
template<typename Share>
QVariant shareToJSON(const Share &share, int flags)
{
    return QVariantMap {
        {QStringLiteral("username"), text(share.username)},
        {QStringLiteral("password"), Credentials::secretToJSON(share.password, flags)},
        {QStringLiteral("host"), text(share.host)},
        {QStringLiteral("share"), text(share.share)},
    };
}

template<typename Share>
void shareFromJSON(Share &share, const QVariant &value)
{
    const QVariantMap map = value.toMap();
    share.username = readText(map, "username");
    share.password = readSecret(map, "password", share.password);
    share.host = readText(map, "host");
    share.share = readText(map, "share");
}

template<typename Share>
bool sameShare(const Share &a, const Share &b)
{
    return a.username == b.username && a.password == b.password && a.host == b.host && a.share == b.share;
}

MediaSpaceConfigurationData shareProperties(MediaSpaceType type)
{
    MediaSpaceConfigurationData form = Credentials::configuration(type);
    form.properties << field(QStringLiteral("Host"), QStringLiteral("host"))
                    << field(QStringLiteral("User Name"), QStringLiteral("username"))
                    << secretField(QStringLiteral("Password"), QStringLiteral("password"))
                    << field(QStringLiteral("Share"), QStringLiteral("share"));
    return form;
}

} // namespace

QVariant XenDataCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("username"), text(username)},
        {QStringLiteral("password"), Credentials::secretToJSON(password, flags)},
        {QStringLiteral("share_name"), text(shareName)},
        {QStringLiteral("host"), text(host)},
        {QStringLiteral("port"), port},
    };
}

bool XenDataCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    username = readText(map, "username");
    password = readSecret(map, "password", password);
    shareName = readText(map, "share_name");
    host = readText(map, "host");
    port = map.value(QStringLiteral("port")).toInt();
    return true;
}

MediaSpaceConfigurationData XenDataCredentials::properties()
{
    MediaSpaceConfigurationData form = Credentials::configuration(SpaceTypeXenData);
    form.properties << field(QStringLiteral("Host"), QStringLiteral("host"), QStringLiteral("Host name or ip address"))
                    << field(QStringLiteral("Workflow Port"), QStringLiteral("port"), QString(), QVariant::Int, 3466)
                    << field(QStringLiteral("User Name"), QStringLiteral("username"))
                    << secretField(QStringLiteral("Password"), QStringLiteral("password"))
                    << field(QStringLiteral("Share Name"), QStringLiteral("share_name"));
    return form;
}

bool XenDataCredentials::operator==(const XenDataCredentials &other) const
{
    return username == other.username && password == other.password && host == other.host
        && shareName == other.shareName && port == other.port;
}

QVariant ArchiwareCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("username"), text(username)},
        {QStringLiteral("password"), Credentials::secretToJSON(password, flags)},
        {QStringLiteral("host"), text(host)},
        {QStringLiteral("archive_plan_id"), text(archivePlanId)},
        {QStringLiteral("client_name"), text(clientName)},
    };
}

bool ArchiwareCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    username = readText(map, "username");
    password = readSecret(map, "password", password);
    host = readText(map, "host");
    archivePlanId = readText(map, "archive_plan_id");
    clientName = readText(map, "client_name");
    return true;
}

MediaSpaceConfigurationData ArchiwareCredentials::properties()
{
    MediaSpaceConfigurationData form = Credentials::configuration(SpaceTypeArchiware);
    form.properties << field(QStringLiteral("Host"), QStringLiteral("host"), QStringLiteral("Host name or IP address"))
                    << field(QStringLiteral("User Name"), QStringLiteral("username"))
                    << secretField(QStringLiteral("Password"), QStringLiteral("password"))
                    << field(QStringLiteral("Archive Plan ID"), QStringLiteral("archive_plan_id"),
                           QStringLiteral("Archive Plan ID"))
                    << field(QStringLiteral("QORM Client Name"), QStringLiteral("client_name"),
                           QStringLiteral("Name of the Qorm client in Archiware"));
    return form;
}

bool ArchiwareCredentials::operator==(const ArchiwareCredentials &other) const
{
    return username == other.username && password == other.password && host == other.host
        && archivePlanId == other.archivePlanId && clientName == other.clientName;
}

QVariant StorIQOneCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("username"), text(username)},
        {QStringLiteral("password"), Credentials::secretToJSON(password, flags)},
        {QStringLiteral("host"), text(host)},
        {QStringLiteral("apikey"), Credentials::secretToJSON(apiKey, flags)},
        {QStringLiteral("pool"), pool},
    };
}

bool StorIQOneCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    username = readText(map, "username");
    password = readSecret(map, "password", password);
    host = readText(map, "host");
    apiKey = readSecret(map, "apikey", apiKey);
    pool = map.value(QStringLiteral("pool")).toInt();
    return true;
}

MediaSpaceConfigurationData StorIQOneCredentials::properties()
{
    MediaSpaceConfigurationData form = Credentials::configuration(SpaceTypeStorIqOne);
    form.properties << field(QStringLiteral("Host"), QStringLiteral("host"))
                    << field(QStringLiteral("User Name"), QStringLiteral("username"))
                    << secretField(QStringLiteral("Password"), QStringLiteral("password"))
                    << secretField(QStringLiteral("API Key"), QStringLiteral("apikey"))
                    << field(QStringLiteral("Pool"), QStringLiteral("pool"), QString(), QVariant::Int, 1);
    return form;
}

bool StorIQOneCredentials::operator==(const StorIQOneCredentials &other) const
{
    return username == other.username && password == other.password && host == other.host && apiKey == other.apiKey
        && pool == other.pool;
}

QVariant MassStoreCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("massstore_host"), text(host)},
        {QStringLiteral("massstore_port"), port},
        {QStringLiteral("massstore_storage_location"), text(storageLocation)},
        {QStringLiteral("massstore_user"), text(username)},
        {QStringLiteral("massstore_pass"), Credentials::secretToJSON(password, flags)},
    };
}

bool MassStoreCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    host = readText(map, "massstore_host");
    port = map.value(QStringLiteral("massstore_port")).toInt();
    storageLocation = readText(map, "massstore_storage_location");
    username = readText(map, "massstore_user");
    password = readSecret(map, "massstore_pass", password);
    return true;
}

MediaSpaceConfigurationData MassStoreCredentials::properties()
{
    MediaSpaceConfigurationData form = Credentials::configuration(SpaceTypeMassStore);
    form.properties << field(
        QStringLiteral("Host"), QStringLiteral("massstore_host"), QStringLiteral("IP address of the MassStore server"))
                    << field(QStringLiteral("Port"), QStringLiteral("massstore_port"),
                           QStringLiteral("MassStore API port"), QVariant::Int, 16888)
                    << field(QStringLiteral("Storage Location"), QStringLiteral("massstore_storage_location"),
                           QStringLiteral("Storage Location on MassStore server"))
                    << field(QStringLiteral("User Name"), QStringLiteral("massstore_user"))
                    << secretField(QStringLiteral("Password"), QStringLiteral("massstore_pass"));
    return form;
}

bool MassStoreCredentials::operator==(const MassStoreCredentials &other) const
{
    return host == other.host && port == other.port && storageLocation == other.storageLocation
        && username == other.username && password == other.password;
}

QVariant NFSCredentials::toJSON() const
{
    return QVariantMap {
        {QStringLiteral("nfs_share"), text(share)},
        {QStringLiteral("nfs_host"), Credentials::hostToJSON(host)},
    };
}

bool NFSCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    share = readText(map, "nfs_share");
    host = Credentials::hostFromJSON(map.value(QStringLiteral("nfs_host")));
    return true;
}

MediaSpaceConfigurationData NFSCredentials::properties()
{
    MediaSpaceConfigurationData form = Credentials::configuration(SpaceTypeNfs);
    form.properties << field(QStringLiteral("Host"), QStringLiteral("nfs_host"), QStringLiteral("Host IP address"))
                    << field(QStringLiteral("Directory"), QStringLiteral("nfs_share"),
                           QStringLiteral("Directory being shared.  Should start with a '/' and have not trailing "
                                          "'/'"));
    return form;
}

bool NFSCredentials::operator==(const NFSCredentials &other) const
{
    return share == other.share && host == other.host;
}

QVariant GenericSANCredentials::toJSON() const
{
    return QVariantMap {
        {QStringLiteral("path"), text(path)},
        {QStringLiteral("windows_letter"), QString(windowsLetter)},
    };
}

bool GenericSANCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    path = readText(map, "path");
    const QString letter = readText(map, "windows_letter");
    if (!letter.isEmpty())
        windowsLetter = letter.at(0);
    return true;
}

MediaSpaceConfigurationData GenericSANCredentials::properties()
{
    MediaSpaceConfigurationData form = Credentials::configuration(SpaceTypeGenericSan);
    form.properties << field(QStringLiteral("Unix Style Path"), QStringLiteral("path"))
                    << field(QStringLiteral("Windows Drive Letter"), QStringLiteral("windows_letter"));
    return form;
}

bool GenericSANCredentials::operator==(const GenericSANCredentials &other) const
{
    return path == other.path && windowsLetter == other.windowsLetter;
}

QVariant AzureSMBCredentials::toJSON(int flags) const
{
    return shareToJSON(*this, flags);
}

bool AzureSMBCredentials::fromJSON(const QVariant &value)
{
    shareFromJSON(*this, value);
    return true;
}

MediaSpaceConfigurationData AzureSMBCredentials::properties()
{
    return shareProperties(SpaceTypeAzureSmb);
}

bool AzureSMBCredentials::operator==(const AzureSMBCredentials &other) const
{
    return sameShare(*this, other);
}

QVariant HarmonicMediaGridCredentials::toJSON(int flags) const
{
    return shareToJSON(*this, flags);
}

bool HarmonicMediaGridCredentials::fromJSON(const QVariant &value)
{
    shareFromJSON(*this, value);
    return true;
}

MediaSpaceConfigurationData HarmonicMediaGridCredentials::properties()
{
    return shareProperties(SpaceTypeHarmonic);
}

bool HarmonicMediaGridCredentials::operator==(const HarmonicMediaGridCredentials &other) const
{
    return sameShare(*this, other);
}

} // namespace Qorm
