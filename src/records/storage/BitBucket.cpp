/*
 * Converts storage buckets to and from JSON, alone or paired with the site that holds them. The
 * pair keeps the bucket as three separate texts; bucket() and setBucket() translate between these
 * and a BitBucket, and the JSON code goes through them. hash() wraps the pair's JSON in Base64,
 * and fromHash() undoes both steps before handing over to fromJSON(). The bucket readers return
 * true whatever they find, so isValid() is what tells a usable bucket from an incomplete one.
 */
#include "records/storage/BitBucket.h"

#include "util/json/JSON.h"

#include <QDebug>

namespace Velmorant {

namespace {

const QString hostnameKey = QStringLiteral("hostname");
const QString typeKey = QStringLiteral("type");
const QString locationKey = QStringLiteral("location");
const QString bucketKey = QStringLiteral("bucket");
const QString siteKey = QStringLiteral("site");
const QString zrtType = QStringLiteral("zrt");

const QString providerKey = QStringLiteral("provider");
const QString nameKey = QStringLiteral("name");
const QString regionKey = QStringLiteral("region");
const QString readAccessRoleKey = QStringLiteral("read_access_role");
const QString idKey = QStringLiteral("id");
const QString rwAccessRoleKey = QStringLiteral("rw_access_role");
const QString notificationRoleKey = QStringLiteral("notifications_role");

// An absent key leaves the field alone, so callers clear the record first to make absent mean
// empty. A key that is present but holds no text empties the field.
void readText(const QVariantMap &map, const QString &key, QString &field)
{
    const auto it = map.constFind(key);
    if (it != map.constEnd())
        field = it.value().toString();
}

} // namespace

QVariant BitBucket::toJSON() const
{
    QVariantMap map;
    map.insert(hostnameKey, m_hostName);
    map.insert(typeKey, m_type);
    map.insert(locationKey, m_location);
    return map;
}

bool BitBucket::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    readText(map, hostnameKey, m_hostName);
    readText(map, typeKey, m_type);
    readText(map, locationKey, m_location);
    return true;
}

BitBucket findZRTBitBucket(const QList<BitBucket> &buckets)
{
    for (const BitBucket &bucket : buckets) {
        if (bucket.type() == zrtType)
            return bucket;
    }
    // The empty bucket fails isValid(), which is how a caller can tell that nothing matched.
    return BitBucket();
}

BitBucketAndSite::BitBucketAndSite(const Qorm::SiteData &site, const BitBucket &bucket)
    : m_site(site)
{
    setBucket(bucket);
}

BitBucket BitBucketAndSite::bucket() const
{
    // Built afresh on each call, so changing the returned bucket does not touch the pair;
    // setBucket() does that.
    BitBucket bucket;
    bucket.setHostName(m_hostName);
    bucket.setType(m_type);
    bucket.setLocation(m_location);
    return bucket;
}

void BitBucketAndSite::setBucket(const BitBucket &bucket)
{
    m_hostName = bucket.hostName();
    m_type = bucket.type();
    m_location = bucket.location();
}

QString BitBucketAndSite::label() const
{
    // One substitution, so a "%2" typed into the site label stays as it is.
    QString text = QStringLiteral("%1 - %2:%3").arg(m_site.label(), m_hostName, m_location);
    // Site "Lab", host "h1", location "/vol" and type "nfs" give "Lab - h1:/vol (NFS)"; with type
    // "zrt" the text ends after "/vol".
    if (m_type != zrtType)
        text += QStringLiteral(" (%1)").arg(m_type.toUpper());
    return text;
}

QString BitBucketAndSite::hash() const
{
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing. The text carries the site's
    // full form while operator== looks only at the site's UUID, so equal pairs may have different
    // hashes.
    return QString::fromLatin1(JSON::VariantToJSON(toJSON()).toBase64());
}

bool BitBucketAndSite::fromHash(const QString &hash)
{
    // By default Qt skips characters that are not Base64 instead of failing, so a wrong text is
    // caught by the two checks below rather than here.
    const QByteArray json = QByteArray::fromBase64(hash.toUtf8());
    if (json.isEmpty())
        return false;
    const QVariant value = JSON::JSONToVariant(json);
    // This has to be tested before fromJSON(), which returns true even for an invalid value and
    // would report a broken hash as read.
    if (!value.isValid())
        return false;
    return fromJSON(value);
}

QVariant BitBucketAndSite::toJSON() const
{
    QVariantMap map;
    map.insert(bucketKey, bucket().toJSON());
    map.insert(siteKey, m_site.toJSON(0));
    return map;
}

bool BitBucketAndSite::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const auto bucketIt = map.constFind(bucketKey);
    if (bucketIt != map.constEnd()) {
        // Reading into a new bucket replaces all three texts together: a bucket map without "type"
        // empties the type instead of keeping the previous one.
        BitBucket read;
        read.fromJSON(bucketIt.value());
        setBucket(read);
    }
    const auto siteIt = map.constFind(siteKey);
    if (siteIt != map.constEnd())
        m_site.fromJSON(siteIt.value());
    return true;
}

bool BitBucketAndSite::operator==(const BitBucketAndSite &other) const
{
    return m_site.uuid() == other.m_site.uuid() && m_hostName == other.m_hostName && m_location == other.m_location
        && m_type == other.m_type;
}

ObjectStorageBucket::~ObjectStorageBucket() = default;

bool ObjectStorageBucket::isValid() const
{
    return !m_provider.isEmpty() && !m_name.isEmpty() && !m_region.isEmpty() && !m_readAccessRole.isEmpty()
        && !m_id.isEmpty() && !m_rwAccessRole.isEmpty();
}

QVariant ObjectStorageBucket::toJSON() const
{
    QVariantMap map;
    map.insert(providerKey, m_provider);
    map.insert(nameKey, m_name);
    map.insert(regionKey, m_region);
    map.insert(readAccessRoleKey, m_readAccessRole);
    map.insert(idKey, m_id);
    map.insert(rwAccessRoleKey, m_rwAccessRole);
    map.insert(notificationRoleKey, m_notificationRole);
    return map;
}

bool ObjectStorageBucket::fromJSON(const QVariant &value)
{
    // After the clear, a map without "region", for example, leaves the region empty and isValid()
    // false, though this method still returns true.
    clear();
    const QVariantMap map = value.toMap();
    readText(map, providerKey, m_provider);
    readText(map, nameKey, m_name);
    readText(map, regionKey, m_region);
    readText(map, readAccessRoleKey, m_readAccessRole);
    readText(map, idKey, m_id);
    readText(map, rwAccessRoleKey, m_rwAccessRole);
    readText(map, notificationRoleKey, m_notificationRole);
    return true;
}

QDebug operator<<(QDebug debug, const ObjectStorageBucket &bucket)
{
    debug << "ObjectStorageBucket: ID:" << bucket.id() << "Name:" << bucket.name() << "Provider:" << bucket.provider()
          << "Region:" << bucket.region() << "ReadAccessRole:" << bucket.readAccessRole()
          << "RWAccessRole:" << bucket.rwAccessRole() << "NotificationRole:" << bucket.notificationRole();
    return debug;
}

} // namespace Velmorant
