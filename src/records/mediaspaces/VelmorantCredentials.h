#pragma once

#include "records/mediaspaces/MediaSpaceConfigurationData.h"
#include "records/storage/BitBucket.h"
#include "util/network/ServerInfo.h"

#include <QHostAddress>

namespace Qorm {

// What reaches a media space on the own shared storage: the login, the SMB share with the
// servers that serve it or a ZRT share, the space's structure and quota, two state flags that
// the media space exposes, and the cloud bucket linked to the space.
class VelmorantCredentials final
{
public:
    VelmorantCredentials() = default;
    VelmorantCredentials(const VelmorantCredentials &) = default;
    VelmorantCredentials &operator=(const VelmorantCredentials &) = default;

    // The first server's first non-null address; null without servers.
    QHostAddress host() const;
    bool hasValidExistingBucketSelection() const;
    // Whole GiB, rounded down.
    void setQuotaInBytes(quint64 bytes);
    qint64 quotaInBytes() const;

    // MaskPasswords masks the password; Summary writes only the login and the shares.
    virtual QVariant toJSON(int flags) const;
    // Presence style: a field changes only when its key is present, except the maintenance
    // flag and the linked-bucket texts, which are reset first. A masked password keeps the one
    // held. Always true.
    virtual bool fromJSON(const QVariant &value);

    static MediaSpaceConfigurationData properties();

    bool operator==(const VelmorantCredentials &other) const;
    bool operator!=(const VelmorantCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString smbShare;
    QList<Util::ServerInfo> servers;
    QString zrtShare;
    QString zrtPath;
    QHostAddress zrtAddress;
    QString structureType = QStringLiteral("unmanaged");
    qint32 quotaInGB = 100;
    Velmorant::BitBucketAndSite bucketAndSite;
    QString linkedBucketName;
    QString linkedBucketRegion;
    QString linkedBucketReadRole;
    QString linkedBucketReadWriteRole;
    QString linkedBucketNotificationRole;
    QString linkedBucketLocalPath = QStringLiteral(".");
    QString linkedBucketPrefix;
    QString linkedBucketFromList;
    bool zdw = false;
    bool maintenanceMode = false;
};

// A list gives one server per element that is an object, an object one server; anything else none.
QList<Util::ServerInfo> serverInfoListFromJSON(const QVariant &value);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::VelmorantCredentials)
