#include "SMBCredentials.h"

#include "records/base/SystemData.h"
#include "records/mediaspaces/CredentialsForm.h"

namespace Qorm {

namespace {

const QString defaultChoice = QStringLiteral("default");

QVariant choiceToJSON(const Maybe<QString> &choice)
{
    return choice.valueOr(defaultChoice);
}

Maybe<QString> choiceFromJSON(const QVariantMap &map, const QString &key)
{
    const QString text = map.value(key).toString();
    if (text.isEmpty() || text == defaultChoice)
        return Maybe<QString>::absent();
    return text;
}

} // namespace

QVariantMap smbVersionOptions()
{
    return {{QStringLiteral("default"), QStringLiteral("Default")},
        {QStringLiteral("1.0"), QStringLiteral("SMB 1 / CIFS")}, {QStringLiteral("2.0"), QStringLiteral("SMB 2.0")},
        {QStringLiteral("2.1"), QStringLiteral("SMB 2.1")}, {QStringLiteral("3.0"), QStringLiteral("SMB 3.0")},
        {QStringLiteral("3.0.2"), QStringLiteral("SMB 3.0.2")}, {QStringLiteral("3.1.1"), QStringLiteral("SMB 3.1.1")}};
}

QVariantMap smbSecurityModeOptions()
{
    return {{QStringLiteral("default"), QStringLiteral("Default")}, {QStringLiteral("none"), QStringLiteral("None")},
        {QStringLiteral("ntlm"), QStringLiteral("ntlm")}, {QStringLiteral("ntlmssp"), QStringLiteral("ntlmssp")}};
}

QVariant SMBCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("smb_host"), Credentials::hostToJSON(host)},
        {QStringLiteral("smb_share"), SystemData::toStringOrNull(share)},
        {QStringLiteral("smb_user"), SystemData::toStringOrNull(username)},
        {QStringLiteral("smb_pass"), Credentials::secretToJSON(password, flags)},
        {QStringLiteral("smb_nounix"), noUnixExtensions},
        {QStringLiteral("smb_version"), choiceToJSON(version)},
        {QStringLiteral("smb_sec"), choiceToJSON(securityMode)},
        {QStringLiteral("smb_domain"), SystemData::toStringOrNull(domain)},
    };
}

bool SMBCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const bool older = map.contains(QStringLiteral("cifs_host"));
    const QString prefix = older ? QStringLiteral("cifs_") : QStringLiteral("smb_");
    host = Credentials::hostFromJSON(map.value(prefix + QStringLiteral("host")));
    share = map.value(prefix + QStringLiteral("share")).toString();
    username = map.value(prefix + QStringLiteral("user")).toString();
    password = Credentials::secretFromJSON(map.value(prefix + QStringLiteral("pass")), password);
    if (older)
        return true;

    noUnixExtensions = map.value(QStringLiteral("smb_nounix")).toBool();
    version = choiceFromJSON(map, QStringLiteral("smb_version"));
    securityMode = choiceFromJSON(map, QStringLiteral("smb_sec"));
    domain = map.value(QStringLiteral("smb_domain")).toString();
    return true;
}

MediaSpaceConfigurationData SMBCredentials::properties(MediaSpaceVendor vendor)
{
    using namespace Credentials;
    MediaSpaceConfigurationData result = Credentials::configuration(SpaceTypeSmb, vendor);
    Property smbVersion(QStringLiteral("SMB Version"), QStringLiteral("smb_version"), QVariant::String,
        vendor == VendorQnap ? QStringLiteral("2.0") : defaultChoice, smbVersionOptions());
    Property security(QStringLiteral("Security Mode"), QStringLiteral("smb_sec"), QVariant::String,
        vendor == VendorSynology ? QStringLiteral("ntlm") : defaultChoice, smbSecurityModeOptions());
    result.properties << field(QStringLiteral("Host"), QStringLiteral("smb_host"), QStringLiteral("IP address"))
                      << field(QStringLiteral("Share Name"), QStringLiteral("smb_share"))
                      << field(QStringLiteral("User Name"), QStringLiteral("smb_user"))
                      << secretField(QStringLiteral("Password"), QStringLiteral("smb_pass")) << smbVersion
                      << field(QStringLiteral("Disable Unix Extensions"), QStringLiteral("smb_nounix"), QString(),
                             QVariant::Bool, false)
                      << security
                      << field(QStringLiteral("Domain"), QStringLiteral("smb_domain"),
                             QStringLiteral("Active Directory Domain (if applicable)"), QVariant::String, QString(""));
    return result;
}

bool SMBCredentials::operator==(const SMBCredentials &other) const
{
    return host == other.host && share == other.share && username == other.username && password == other.password
        && noUnixExtensions == other.noUnixExtensions && domain == other.domain && version == other.version
        && securityMode == other.securityMode;
}

QVariant IsisCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("isis_host"), SystemData::toStringOrNull(virtualName)},
        {QStringLiteral("isis_workspace"), SystemData::toStringOrNull(workspace)},
        {QStringLiteral("isis_user"), SystemData::toStringOrNull(username)},
        {QStringLiteral("isis_pass"), Credentials::secretToJSON(password, flags)},
        {QStringLiteral("isis_ip"), Credentials::hostToJSON(address)},
    };
}

bool IsisCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    virtualName = map.value(QStringLiteral("isis_host")).toString();
    workspace = map.value(QStringLiteral("isis_workspace")).toString();
    username = map.value(QStringLiteral("isis_user")).toString();
    password = Credentials::secretFromJSON(map.value(QStringLiteral("isis_pass")), password);
    address = Credentials::hostFromJSON(map.value(QStringLiteral("isis_ip")));
    return true;
}

MediaSpaceConfigurationData IsisCredentials::properties()
{
    using namespace Credentials;
    MediaSpaceConfigurationData result = Credentials::configuration(SpaceTypeIsis);
    result.properties << field(QStringLiteral("Virtual Name"), QStringLiteral("isis_host"),
        QStringLiteral("Virtual Name of the Avid server, as shown in Avid's Management Console"))
                      << field(QStringLiteral("IP"), QStringLiteral("isis_ip"),
                             QStringLiteral("IP address of the Avid server"))
                      << field(QStringLiteral("Workspace"), QStringLiteral("isis_workspace"))
                      << field(QStringLiteral("User Name"), QStringLiteral("isis_user"))
                      << secretField(QStringLiteral("Password"), QStringLiteral("isis_pass"));
    return result;
}

bool IsisCredentials::operator==(const IsisCredentials &other) const
{
    return virtualName == other.virtualName && address == other.address && workspace == other.workspace
        && username == other.username && password == other.password;
}

QVariant FlashNetCredentials::toJSON() const
{
    return QVariantMap {
        {QStringLiteral("flashnet_host"), SystemData::toStringOrNull(host)},
        {QStringLiteral("flashnet_caller"), SystemData::toStringOrNull(caller)},
        {QStringLiteral("flashnet_group"), SystemData::toStringOrNull(group)},
        {QStringLiteral("flashnet_port"), port},
    };
}

bool FlashNetCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const QString prefix
        = map.contains(QStringLiteral("sgl_host")) ? QStringLiteral("sgl_") : QStringLiteral("flashnet_");
    host = map.value(prefix + QStringLiteral("host")).toString();
    // An absent caller keeps the one held (the default name unless set).
    if (map.contains(prefix + QStringLiteral("caller")))
        caller = map.value(prefix + QStringLiteral("caller")).toString();
    port = map.value(prefix + QStringLiteral("port")).toInt();
    group = map.value(prefix + QStringLiteral("group")).toString();
    return true;
}

MediaSpaceConfigurationData FlashNetCredentials::properties()
{
    using namespace Credentials;
    MediaSpaceConfigurationData result = Credentials::configuration(SpaceTypeFlashNet);
    result.properties << field(
        QStringLiteral("Host"), QStringLiteral("flashnet_host"), QStringLiteral("IP address of the FlashNet server"))
                      << field(QStringLiteral("Caller"), QStringLiteral("flashnet_caller"),
                             QStringLiteral("Caller name recorded in FlashNet"), QVariant::String,
                             QStringLiteral("Velmorant Qorm"))
                      << field(QStringLiteral("Port"), QStringLiteral("flashnet_port"),
                             QStringLiteral("FlashNet API port"), QVariant::Int, 11000)
                      << field(QStringLiteral("Group"), QStringLiteral("flashnet_group"),
                             QStringLiteral("FlashNet storage group"));
    return result;
}

bool FlashNetCredentials::operator==(const FlashNetCredentials &other) const
{
    return host == other.host && group == other.group && caller == other.caller && port == other.port;
}

QVariant SdnaCredentials::toJSON(int flags) const
{
    return QVariantMap {
        {QStringLiteral("dna_eveolution_host"), SystemData::toStringOrNull(host)},
        {QStringLiteral("project_name"), SystemData::toStringOrNull(projectName)},
        {QStringLiteral("auth_key"), Credentials::secretToJSON(authKey, flags)},
    };
}

bool SdnaCredentials::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    host = map.value(QStringLiteral("dna_eveolution_host")).toString();
    projectName = map.value(QStringLiteral("project_name")).toString();
    authKey = Credentials::secretFromJSON(map.value(QStringLiteral("auth_key")), authKey);
    return true;
}

MediaSpaceConfigurationData SdnaCredentials::properties()
{
    using namespace Credentials;
    MediaSpaceConfigurationData result = Credentials::configuration(SpaceTypeStorageDna);
    result.properties << field(QStringLiteral("DNAEvolution API Host"), QStringLiteral("dna_eveolution_host"),
        QStringLiteral("IP address (not host name) of the StorageDNA server running the QORM SDNA service"))
                      << field(QStringLiteral("Project Name"), QStringLiteral("project_name"),
                             QStringLiteral("Name of the StorageDNA API Project"))
                      << secretField(QStringLiteral("Authorization Key"), QStringLiteral("auth_key"),
                             QStringLiteral("Authorization key for the SDNA JSON API"));
    return result;
}

bool SdnaCredentials::operator==(const SdnaCredentials &other) const
{
    return projectName == other.projectName && host == other.host && authKey == other.authKey;
}

} // namespace Qorm
