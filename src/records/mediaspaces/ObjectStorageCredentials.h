#pragma once

#include "records/mediaspaces/MediaSpaceConfigurationData.h"

namespace Qorm {

// Any store that speaks the S3 protocol. For Wasabi the region alone decides the endpoint.
class GenericS3Credentials
{
public:
    // Key, secret, bucket and host are set.
    bool isValid() const { return !key.isEmpty() && !secret.isEmpty() && !bucket.isEmpty() && !host.isEmpty(); }
    // MaskPasswords writes the secret as "*****".
    QVariant toJSON(MediaSpaceVendor vendor, int flags) const;
    bool fromJSON(const QVariant &value, MediaSpaceVendor vendor);
    static MediaSpaceConfigurationData properties(MediaSpaceVendor vendor);
    // The regional endpoint host of Wasabi.
    static QString wasabiHost(const QString &region);

    bool operator==(const GenericS3Credentials &other) const;
    bool operator!=(const GenericS3Credentials &other) const { return !(*this == other); }

    QString key;
    QString secret;
    QString bucket;
    QString region;
    QString host;
    qint32 port = 0;
    bool legacyBucketSpec = false;
};

// A Backblaze bucket reached with an application key.
class BackBlazeCredentials
{
public:
    bool isValid() const { return !accountId.isEmpty() && !accessKey.isEmpty() && !bucket.isEmpty(); }
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();

    bool operator==(const BackBlazeCredentials &other) const;
    bool operator!=(const BackBlazeCredentials &other) const { return !(*this == other); }

    QString accountId;
    QString accessKey;
    QString bucket;
};

// An Object Matrix vault; the password may be empty.
class ObjectMatrixCredentials
{
public:
    bool isValid() const { return !username.isEmpty() && !host.isEmpty() && !vault.isEmpty(); }
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();

    bool operator==(const ObjectMatrixCredentials &other) const;
    bool operator!=(const ObjectMatrixCredentials &other) const { return !(*this == other); }

    QString username;
    QString password;
    QString host;
    QString vault;
};

// A BlackPearl bucket.
class BlackPearlCredentials
{
public:
    bool isValid() const { return !accessKey.isEmpty() && !secret.isEmpty() && !bucket.isEmpty() && !host.isEmpty(); }
    QVariant toJSON(int flags) const;
    // "https" and "retry_timeout_minutes" keep their defaults only when absent.
    bool fromJSON(const QVariant &value);
    static MediaSpaceConfigurationData properties();

    bool operator==(const BlackPearlCredentials &other) const;
    bool operator!=(const BlackPearlCredentials &other) const { return !(*this == other); }

    QString accessKey;
    QString secret;
    QString host;
    qint32 port = 0;
    QString bucket;
    bool https = true;
    qint32 retryTimeoutMinutes = 60;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::GenericS3Credentials)
Q_DECLARE_METATYPE(Qorm::BackBlazeCredentials)
Q_DECLARE_METATYPE(Qorm::ObjectMatrixCredentials)
Q_DECLARE_METATYPE(Qorm::BlackPearlCredentials)
