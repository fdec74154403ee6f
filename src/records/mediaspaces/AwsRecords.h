#pragma once

#include "records/mediaspaces/MediaSpaceConfigurationData.h"

#include <QMap>
#include <QStringList>

namespace Aws {

// The cloud provider's regions; Unset means none was chosen (it prints as UsEast1 but makes
// credentials invalid).
class Region
{
public:
    enum Type : int {
        Unset = 0,
        UsEast1,
        UsEast2,
        UsWest1,
        UsWest2,
        EuWest1,
        EuWest2,
        EuWest3,
        EuCentral1,
        EuNorth1,
        ApEast1,
        ApNortheast1,
        ApNortheast2,
        ApNortheast3,
        ApSoutheast1,
        ApSoutheast2,
        ApSoutheast3,
        ApSouth1,
        SaEast1,
        CaCentral1,
        CnNorth1,
        CnNorthwest1,
        UsGovWest1,
        UsGovEast1,
        MeSouth1,
        AfSouth1,
        EuSouth1
    };

    // The code, or the display name; "invalid_region" with a warning outside the table.
    static QString toString(Type region, bool display);
    // Exact: a code, a display name or "US Standard"; Unset with a warning otherwise.
    static Type fromString(const QString &text);
    static QStringList allRegionList();
    static QMap<QString, QVariant> allRegionMap();
};

class Service
{
public:
    enum Type : int { Invalid = 0, S3 = 1, Glacier = 2, Iam = 3, Ssm = 4, Generic = 5 };

    static QString toString(Type service);
    // Compared in lower case; Invalid with a warning for an unknown text.
    static Type fromString(const QString &text);
    static QMap<QString, QVariant> allServicesMap();
    // The provider's public regional host names of S3, Glacier and Systems Manager.
    static QStringList endPointsForService(Region::Type region, Type service);
};

// Access keys of one region and service.
class Credentials
{
public:
    Credentials() = default;
    Credentials(const QString &accessKeyId, const QString &secretKey, Region::Type region);

    bool isValid() const { return !accessKeyId.isEmpty() && !secretKey.isEmpty() && region != Region::Unset; }
    Service::Type service() const { return m_service; }

    // MaskPasswords masks the secret; an unset region is written as null so that it stays unset.
    QVariant toJSON(int flags) const;
    bool fromJSON(const QVariant &value);
    static Qorm::MediaSpaceConfigurationData properties();

    bool operator==(const Credentials &other) const;
    bool operator!=(const Credentials &other) const { return !(*this == other); }

    QString accessKeyId;
    QString secretKey;
    Region::Type region = Region::Unset;

private:
    Service::Type m_service = Service::S3;
};

class GlacierCredentials
{
public:
    GlacierCredentials() = default;
    GlacierCredentials(
        const QString &accountNumber, const QString &accessKeyId, const QString &secretKey, Region::Type region);

    bool isValid() const
    {
        return !accountNumber.isEmpty() && !accessKeyId.isEmpty() && !secretKey.isEmpty() && region != Region::Unset;
    }
    Service::Type service() const { return m_service; }

    QVariant toJSON(int flags) const;
    // Keeps the service whatever "aws_service" says.
    bool fromJSON(const QVariant &value);
    static Qorm::MediaSpaceConfigurationData properties();

    bool operator==(const GlacierCredentials &other) const;
    bool operator!=(const GlacierCredentials &other) const { return !(*this == other); }

    QString accountNumber;
    QString accessKeyId;
    QString secretKey;
    Region::Type region = Region::Unset;

private:
    Service::Type m_service = Service::Glacier;
};

// An S3 bucket with its credentials, written as one flat map.
class Bucket
{
public:
    Bucket() = default;
    Bucket(const QString &name, const Credentials &credentials, bool accelerate);

    bool isValid() const { return !name.isEmpty() && credentials.isValid(); }
    QVariant toJSON(int flags) const;
    // The credentials from a "credentials" map when there is one, else from the flat map.
    bool fromJSON(const QVariant &value);
    static Qorm::MediaSpaceConfigurationData properties();

    bool operator==(const Bucket &other) const;
    bool operator!=(const Bucket &other) const { return !(*this == other); }

    QString name;
    Credentials credentials;
    bool accelerate = false;
};

// A Glacier vault with its credentials and retrieval tier, written as one flat map.
class Vault
{
public:
    enum RetrievalTier : int { Bulk = 0, Standard = 1, Expedited = 2 };

    Vault() = default;
    Vault(const QString &name, const GlacierCredentials &credentials, RetrievalTier retrievalTier);

    bool isValid() const { return !name.isEmpty() && credentials.isValid(); }
    // The label; null for a value outside the three tiers.
    QString getRetrievalTierAsString() const;
    QVariant toJSON(int flags) const;
    // "accelerate" true means expedited, whatever "retrieval_tier" says.
    bool fromJSON(const QVariant &value);
    static Qorm::MediaSpaceConfigurationData properties();

    bool operator==(const Vault &other) const;
    bool operator!=(const Vault &other) const { return !(*this == other); }

    QString name;
    GlacierCredentials credentials;
    RetrievalTier retrievalTier = Standard;
};

// "bulk", "standard", "expedited"; "default" for any other value.
QString tierToString(Vault::RetrievalTier tier);
// Exact; standard for any other text.
Vault::RetrievalTier stringToTier(QString text);

} // namespace Aws

Q_DECLARE_METATYPE(Aws::Bucket)
Q_DECLARE_METATYPE(Aws::Vault)
