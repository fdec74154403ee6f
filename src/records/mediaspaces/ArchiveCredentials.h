#pragma once

#include "records/mediaspaces/MediaSpaceConfigurationData.h"

#include <QHostAddress>

namespace Qorm {

// A share of a XenData archive and the port of its server.
class XenDataCredentials
{
public:
    bool isValid() const
    {
        return port > 0 && !shareName.isEmpty() && !username.isEmpty() && !password.isEmpty() && !host.isEmpty();
    }
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const XenDataCredentials &other) const;
    bool operator!=(const XenDataCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString host;
    QString shareName;
    qint32 port = 3466;
};

// An Archiware server: an archive plan and the name this system's client has there.
class ArchiwareCredentials
{
public:
    bool isValid() const
    {
        return !username.isEmpty() && !host.isEmpty() && !archivePlanId.isEmpty() && !clientName.isEmpty();
    }
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const ArchiwareCredentials &other) const;
    bool operator!=(const ArchiwareCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString host;
    QString archivePlanId;
    QString clientName;
};

// A StorIQ One server: account, API key and storage pool.
class StorIQOneCredentials
{
public:
    bool isValid() const { return !username.isEmpty() && !host.isEmpty() && !apiKey.isEmpty() && pool >= 0; }
    // The pool is written as the number it holds, so an invalid pool stays invalid.
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const StorIQOneCredentials &other) const;
    bool operator!=(const StorIQOneCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString host;
    QString apiKey;
    qint32 pool = 0;
};

// A MassStore server: its API port and a storage location.
class MassStoreCredentials
{
public:
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const MassStoreCredentials &other) const;
    bool operator!=(const MassStoreCredentials &other) const { return !(*this == other); }

    QString host;
    qint32 port = 16888;
    QString storageLocation;
    QString username;
    QString password;
};

// A directory exported over NFS by a host given by IP address.
class NFSCredentials
{
public:
    bool isValid() const { return !share.isEmpty() && !host.isNull(); }
    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const NFSCredentials &other) const;
    bool operator!=(const NFSCredentials &other) const { return !(*this == other); }

    QString share;
    QHostAddress host;
};

// A SAN file system reached through a Unix path; the drive letter serves Windows clients only.
class GenericSANCredentials
{
public:
    bool isValid() const { return path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')); }
    QString osPath() const { return path; }
    QVariant toJSON() const;
    // An absent, null or empty letter keeps the one held.
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const GenericSANCredentials &other) const;
    bool operator!=(const GenericSANCredentials &other) const { return !(*this == other); }

    QString path;
    QChar windowsLetter = QLatin1Char('V');
};

// An Azure Files share over SMB.
class AzureSMBCredentials
{
public:
    bool isValid() const { return !username.isEmpty() && !host.isEmpty() && !share.isEmpty(); }
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const AzureSMBCredentials &other) const;
    bool operator!=(const AzureSMBCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString host;
    QString share;
};

// A Harmonic MediaGrid share.
class HarmonicMediaGridCredentials
{
public:
    bool isValid() const { return !username.isEmpty() && !host.isEmpty() && !share.isEmpty(); }
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();
    bool operator==(const HarmonicMediaGridCredentials &other) const;
    bool operator!=(const HarmonicMediaGridCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString host;
    QString share;
};

} // namespace Qorm
