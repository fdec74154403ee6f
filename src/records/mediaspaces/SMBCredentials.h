#pragma once

#include "records/mediaspaces/MediaSpaceConfigurationData.h"
#include "util/core/Maybe.h"

#include <QHostAddress>

namespace Qorm {

// SMB version choices: stored value to label.
QVariantMap smbVersionOptions();
// SMB security mode choices: stored value to label.
QVariantMap smbSecurityModeOptions();

// A Windows file share (SMB and ZRT spaces). An absent version or security mode is written as
// "default", the choice labelled "Default".
class SMBCredentials final
{
public:
    SMBCredentials() = default;
    SMBCredentials(const SMBCredentials &) = default;
    SMBCredentials &operator=(const SMBCredentials &) = default;

    // MaskPasswords masks the password.
    virtual QVariant toJSON(int flags) const;
    // Value style; a map with "cifs_host" is read through the older "cifs_" keys only and the
    // other fields stay. A masked password keeps the one held. Always true.
    virtual bool fromJSON(const QVariant &value);

    static MediaSpaceConfigurationData properties(MediaSpaceVendor vendor);

    bool operator==(const SMBCredentials &other) const;
    bool operator!=(const SMBCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString share;
    QHostAddress host;
    bool noUnixExtensions = false;
    Maybe<QString> version;
    Maybe<QString> securityMode;
    QString domain;
};

// A workspace on an Avid shared-storage server.
class IsisCredentials
{
public:
    QVariant toJSON(int flags) const;
    // Value style. Always true.
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();

    bool operator==(const IsisCredentials &other) const;
    bool operator!=(const IsisCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString workspace;
    QString virtualName;
    QHostAddress address;
};

// A storage group on a FlashNet archive server; no secret.
class FlashNetCredentials
{
public:
    QVariant toJSON() const;
    // Value style; a map with "sgl_host" is read through the older "sgl_" keys. An absent
    // caller keeps the one held. Always true.
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();

    bool operator==(const FlashNetCredentials &other) const;
    bool operator!=(const FlashNetCredentials &other) const { return !(*this == other); }

    QString caller = QStringLiteral("Velmorant Qorm");
    QString host;
    qint32 port = 11000;
    QString group;
};

// A project on a StorageDNA archive server reached through its JSON API.
class SdnaCredentials
{
public:
    bool isValid() const { return !host.isEmpty() && !projectName.isEmpty() && !authKey.isEmpty(); }

    QVariant toJSON(int flags) const;
    // Value style. Always true.
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();

    bool operator==(const SdnaCredentials &other) const;
    bool operator!=(const SdnaCredentials &other) const { return !(*this == other); }

    QString projectName;
    QString host;
    QString authKey;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::SMBCredentials)
Q_DECLARE_METATYPE(Qorm::IsisCredentials)
Q_DECLARE_METATYPE(Qorm::FlashNetCredentials)
Q_DECLARE_METATYPE(Qorm::SdnaCredentials)
