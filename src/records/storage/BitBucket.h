#pragma once

#include "records/base/SiteData.h"

#include <QList>
#include <QString>
#include <QVariant>

class QDebug;

namespace Velmorant {

// A storage bucket of the system: the host that serves it, a type text ("zrt" for the
// maker's own shared file system) and a location on that host. No change tracking.
class BitBucket
{
public:
    QString hostName() const { return m_hostName; }
    void setHostName(const QString &hostName) { m_hostName = hostName; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QString location() const { return m_location; }
    void setLocation(const QString &location) { m_location = location; }

    bool isValid() const { return !m_hostName.isEmpty() && !m_type.isEmpty() && !m_location.isEmpty(); }
    bool operator==(const BitBucket &other) const
    {
        return m_hostName == other.m_hostName && m_type == other.m_type && m_location == other.m_location;
    }
    bool operator!=(const BitBucket &other) const { return !(*this == other); }
    void clear() { *this = BitBucket(); }

    // All three keys, always.
    QVariant toJSON() const;
    // Clears first; absent keys stay empty. Never fails.
    bool fromJSON(const QVariant &value);

private:
    QString m_hostName;
    QString m_type;
    QString m_location;
};

// The first bucket of type "zrt" (exactly), or an empty one.
BitBucket findZRTBitBucket(const QList<BitBucket> &buckets);

// A bucket and the site that holds it, with a display label and a "hash": the pair's JSON in
// Base64, one text that can be stored and turned back into the pair.
class BitBucketAndSite
{
public:
    BitBucketAndSite() = default;
    BitBucketAndSite(const Qorm::SiteData &site, const BitBucket &bucket);

    Qorm::SiteData site() const { return m_site; }
    void setSite(const Qorm::SiteData &site) { m_site = site; }
    BitBucket bucket() const;
    void setBucket(const BitBucket &bucket);

    // "<site label> - <host>:<location>", then " (<TYPE>)" unless the type is "zrt".
    QString label() const;
    QString hash() const;
    // False (pair unchanged) when the text does not decode to JSON.
    bool fromHash(const QString &hash);

    // "bucket" and "site" (the site's full form).
    QVariant toJSON() const;
    // Each half from its key when present; never fails.
    bool fromJSON(const QVariant &value);

    // By the site's UUID and the bucket's three texts.
    bool operator==(const BitBucketAndSite &other) const;
    bool operator!=(const BitBucketAndSite &other) const { return !(*this == other); }

private:
    Qorm::SiteData m_site;
    QString m_hostName;
    QString m_type;
    QString m_location;
};

// A bucket of a cloud object store with its three access roles.
class ObjectStorageBucket
{
public:
    ObjectStorageBucket() = default;
    ObjectStorageBucket(const ObjectStorageBucket &) = default;
    ObjectStorageBucket &operator=(const ObjectStorageBucket &) = default;
    virtual ~ObjectStorageBucket();

    QString provider() const { return m_provider; }
    void setProvider(const QString &provider) { m_provider = provider; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString region() const { return m_region; }
    void setRegion(const QString &region) { m_region = region; }
    QString readAccessRole() const { return m_readAccessRole; }
    void setReadAccessRole(const QString &role) { m_readAccessRole = role; }
    QString id() const { return m_id; }
    void setID(const QString &id) { m_id = id; }
    QString rwAccessRole() const { return m_rwAccessRole; }
    void setRwAccessRole(const QString &role) { m_rwAccessRole = role; }
    QString notificationRole() const { return m_notificationRole; }
    void setNotificationRole(const QString &role) { m_notificationRole = role; }

    // Everything but the notification role is given.
    bool isValid() const;
    void clear() { *this = ObjectStorageBucket(); }
    // The ID that stands for no bucket chosen.
    static QString invalidID() { return QStringLiteral("id:invalid"); }

    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);

private:
    QString m_provider;
    QString m_name;
    QString m_region;
    QString m_readAccessRole;
    QString m_id;
    QString m_rwAccessRole;
    QString m_notificationRole;
};

QDebug operator<<(QDebug debug, const ObjectStorageBucket &bucket);

} // namespace Velmorant
