/*
 * Moves the access data of a media space between its JSON form, its editable properties and the
 * fields held in memory. The writer and the reader mirror each other: what toJSON leaves out as
 * empty or invalid, fromJSON treats as either unchanged or reset, depending on the field. One
 * table of linked-bucket texts drives writing, reading and comparison, so these three cannot drift
 * apart. Quotas are held in whole GiB and converted only at the byte accessors.
 */
#include "VelmorantCredentials.h"

#include "records/base/SystemData.h"
#include "records/mediaspaces/CredentialsForm.h"
#include "util/json/JSON.h"

#include "LibraryLogging.h"

namespace Qorm {

namespace {

// The linked-bucket texts by key, each written only when set and reset before reading.
struct LinkedBucketText
{
    const char *key;
    QString VelmorantCredentials::*field;
};

// A text added here is written, read and compared without further code. The form built by
// properties() names its fields separately and offers neither the local path nor the from-list
// selection.
const LinkedBucketText linkedBucketTexts[] = {
    {"linked_bucket_name", &VelmorantCredentials::linkedBucketName},
    {"linked_bucket_region", &VelmorantCredentials::linkedBucketRegion},
    {"linked_bucket_access_role_ro", &VelmorantCredentials::linkedBucketReadRole},
    {"linked_bucket_access_role_rw", &VelmorantCredentials::linkedBucketReadWriteRole},
    {"linked_bucket_access_role_notification", &VelmorantCredentials::linkedBucketNotificationRole},
    {"linked_bucket_local_path", &VelmorantCredentials::linkedBucketLocalPath},
    {"linked_bucket_prefix", &VelmorantCredentials::linkedBucketPrefix},
    {"linked_bucket_from_list", &VelmorantCredentials::linkedBucketFromList},
};

// The outcome of the read is not reported, so a caller that needs to tell objects from other
// values has to check before calling, as serverInfoListFromJSON does.
Util::ServerInfo serverFromJSON(const QVariant &value)
{
    Util::ServerInfo server;
    server.fromJSON(value);
    return server;
}

} // namespace

QList<Util::ServerInfo> serverInfoListFromJSON(const QVariant &value)
{
    // Only objects describe servers: a number, a text or a reply that did not decode would read
    // as a server without name or address.
    QList<Util::ServerInfo> servers;
    // A lone value is wrapped into a list of one, so a single object and a list take the same
    // loop. A list holding one object and the number 5 gives one server.
    const QVariantList elements = value.type() == QVariant::List ? value.toList() : QVariantList {value};
    for (const QVariant &element : elements) {
        if (element.type() == QVariant::Map)
            servers << serverFromJSON(element);
    }
    return servers;
}

QHostAddress VelmorantCredentials::host() const
{
    // first() must not be called on an empty list, so the empty case is answered before it.
    return servers.isEmpty() ? QHostAddress() : servers.first().address();
}

// No selection has two forms: the empty text, which fromJSON leaves when the key is missing, and
// the explicit invalid ID. Both have to be ruled out.
bool VelmorantCredentials::hasValidExistingBucketSelection() const
{
    return !linkedBucketFromList.isEmpty() && linkedBucketFromList != Velmorant::ObjectStorageBucket::invalidID();
}

void VelmorantCredentials::setQuotaInBytes(quint64 bytes)
{
    // Shifting by 30 bits divides by 1073741824 and drops the remainder: 1610612736 bytes, which
    // is 1.5 GiB, become 1, and anything below one GiB becomes 0.
    quotaInGB = qint32(bytes >> 30);
}

qint64 VelmorantCredentials::quotaInBytes() const
{
    // Both factors are widened to 64 bits before multiplying, because the default quota of 100
    // already gives 107374182400 bytes, more than 32 bits hold. Bytes lost in setQuotaInBytes do
    // not come back: 1.5 GiB reads back as 1073741824.
    return qint64(quotaInGB) * (qint64(1) << 30);
}

QVariant VelmorantCredentials::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(QStringLiteral("username"), SystemData::toStringOrNull(username));
    map.insert(QStringLiteral("password"), Credentials::secretToJSON(password, flags));
    // Servers are written only together with a share name; without one they are left out even if
    // some are held.
    if (!smbShare.isEmpty()) {
        map.insert(QStringLiteral("smb_share"), smbShare);
        if (!servers.isEmpty()) {
            QVariantList all;
            for (const Util::ServerInfo &server : servers)
                all << server.toJSON();
            // The first server goes out on its own as well as in the full list. fromJSON reads
            // both keys and lets a non-empty list win.
            map.insert(QStringLiteral("smb_server"), all.first());
            map.insert(QStringLiteral("smb_servers"), all);
        }
    }
    if (!zrtShare.isEmpty()) {
        map.insert(QStringLiteral("zrt_share"), zrtShare);
        map.insert(QStringLiteral("zrt_path"), SystemData::toStringOrNull(zrtPath));
        map.insert(QStringLiteral("zrt_ip"), Credentials::hostToJSON(zrtAddress));
    }
    // The flag is tested as a bit, so it can be combined with the password masking applied above.
    if (flags & SystemData::Summary)
        return map;

    map.insert(QStringLiteral("structure_type"), structureType);
    map.insert(QStringLiteral("quota_in_gb"), quotaInGB);
    map.insert(QStringLiteral("zdw"), zdw);
    map.insert(QStringLiteral("is_in_maintenance_mode"), maintenanceMode);
    // A valid bucket is written both as an object and as a hash. fromJSON looks at the hash only
    // when the object's key is absent.
    if (bucketAndSite.bucket().isValid()) {
        map.insert(QStringLiteral("bitbucket"), bucketAndSite.toJSON());
        map.insert(QStringLiteral("bitbucket_hash"), bucketAndSite.hash());
    }
    for (const LinkedBucketText &text : linkedBucketTexts) {
        // Leaving out an empty text loses nothing, since fromJSON turns a missing key into an
        // empty text.
        if (!(this->*text.field).isEmpty())
            map.insert(QString::fromLatin1(text.key), this->*text.field);
    }
    return map;
}

bool VelmorantCredentials::fromJSON(const QVariant &value)
{
    // A value that is no map becomes an empty one: the maintenance flag and the linked-bucket
    // texts are reset and everything else stays as it was.
    const QVariantMap map = value.toMap();
    maintenanceMode = false;
    if (map.contains(QStringLiteral("is_in_maintenance_mode")))
        maintenanceMode = map.value(QStringLiteral("is_in_maintenance_mode")).toBool();

    if (map.contains(QStringLiteral("bitbucket"))) {
        const QVariantMap bucketMap = map.value(QStringLiteral("bitbucket")).toMap();
        // Two shapes are accepted: an object with a "bucket" key describes bucket and site
        // together, any other object is read as the bucket itself.
        if (bucketMap.contains(QStringLiteral("bucket"))) {
            bucketAndSite.fromJSON(bucketMap);
        } else {
            Velmorant::BitBucket bucket;
            bucket.fromJSON(bucketMap);
            bucketAndSite.setBucket(bucket);
        }
        // A bucket that is still invalid after reading is only logged; the remaining keys are read
        // all the same.
        if (!bucketAndSite.bucket().isValid())
            qCDebug(lcLibrary).noquote() << JSON::prettyPrint(bucketMap);
    } else if (map.contains(QStringLiteral("bitbucket_hash"))) {
        bucketAndSite.fromHash(map.value(QStringLiteral("bitbucket_hash")).toString());
    }

    if (map.contains(QStringLiteral("zdw")))
        zdw = map.value(QStringLiteral("zdw")).toBool();
    if (map.contains(QStringLiteral("structure_type")))
        structureType = map.value(QStringLiteral("structure_type")).toString();
    // A quota that is present but not a number becomes 0, whereas a missing key keeps the value
    // held.
    if (map.contains(QStringLiteral("quota_in_gb")))
        quotaInGB = map.value(QStringLiteral("quota_in_gb")).toInt();
    if (map.contains(QStringLiteral("username")))
        username = map.value(QStringLiteral("username")).toString();
    if (map.contains(QStringLiteral("password")))
        password = Credentials::secretFromJSON(map.value(QStringLiteral("password")), password);

    // The server keys count only when a share name comes with them; a map without "smb_share"
    // leaves share and servers untouched.
    if (map.contains(QStringLiteral("smb_share"))) {
        smbShare = map.value(QStringLiteral("smb_share")).toString();
        // Reading replaces the servers held: a record read back keeps one list, not two.
        if (map.contains(QStringLiteral("smb_server")))
            servers = {serverFromJSON(map.value(QStringLiteral("smb_server")))};
        // The list is read after the single server and replaces it. A missing or empty list keeps
        // the single one, but a non-empty list without any object in it leaves no servers.
        const QVariant all = map.value(QStringLiteral("smb_servers"));
        if (!all.toList().isEmpty())
            servers = serverInfoListFromJSON(all);
    }
    // The share, path and address are read as a unit: when the share is present, a missing path
    // becomes empty instead of keeping the old one.
    if (map.contains(QStringLiteral("zrt_share"))) {
        zrtShare = map.value(QStringLiteral("zrt_share")).toString();
        zrtPath = map.value(QStringLiteral("zrt_path")).toString();
        zrtAddress = Credentials::hostFromJSON(map.value(QStringLiteral("zrt_ip")));
    }
    // Assigned whether or not the key is present, so texts from an earlier read cannot linger. A
    // missing local path therefore ends up empty, not at its initial ".".
    for (const LinkedBucketText &text : linkedBucketTexts)
        this->*text.field = map.value(QString::fromLatin1(text.key)).toString();
    return true;
}

// The property keys are the ones toJSON writes and fromJSON reads, and the defaults "unmanaged"
// and 100 repeat the initial values of the fields. A change to either has to be made in both
// places.
MediaSpaceConfigurationData VelmorantCredentials::properties()
{
    MediaSpaceConfigurationData configuration = Credentials::configuration(SpaceTypeVelmorant);

    Property structure(QStringLiteral("Space Type"), QStringLiteral("structure_type"), QVariant::String,
        QStringLiteral("unmanaged"),
        QVariantMap {{QStringLiteral("avidstyle"), QStringLiteral("AvidStyle")},
            {QStringLiteral("managed"), QStringLiteral("Managed")},
            {QStringLiteral("unmanaged"), QStringLiteral("Unmanaged")}});
    Property quota(QStringLiteral("Quota"), QStringLiteral("quota_in_gb"), QVariant::Int, 100, QVariant());
    quota.setUnits(QStringLiteral("GB"));
    configuration.properties << structure << quota;

    const QString newLink = QStringLiteral("Create New Bucket Link");
    // Builds one text property of the bucket link and marks it write-once, so the entries below
    // differ only in label, key, description and group.
    const auto linkField
        = [](const QString &label, const QString &key, const QString &description, const QString &group) {
              Property property(label, key, QVariant::String, QString(""), QVariant());
              property.setDescription(description);
              property.setGroup(group);
              property.setWriteOnce(true);
              return property;
          };
    configuration.properties
        << linkField(QStringLiteral("Name"), QStringLiteral("linked_bucket_name"),
               QStringLiteral("Name of the bucket to link to the space"), newLink)
        << linkField(QStringLiteral("Region"), QStringLiteral("linked_bucket_region"),
               QStringLiteral("Region code of the bucket. For example, for AWS US East region this is "
                              "'us-east-2'"),
               newLink)
        << linkField(QStringLiteral("Read Access Role"), QStringLiteral("linked_bucket_access_role_ro"),
               QStringLiteral("AWS IAM role with read access for the bucket. This can be found in the cloud "
                              "formation stack for your ZRTv deployment."),
               newLink)
        << linkField(QStringLiteral("Write Access Role"), QStringLiteral("linked_bucket_access_role_rw"),
               QStringLiteral("ARN of an AWS IAM role with read and write access for the bucket. This can be "
                              "found in the cloud formation stack for your ZRTv deployment."),
               newLink)
        << linkField(QStringLiteral("Notification Access Role"),
               QStringLiteral("linked_bucket_access_role_notification"),
               QStringLiteral("AWS IAM role with access to manage notification settings for the bucket. This "
                              "can be found in the cloud formation stack for your ZRTv deployment."),
               newLink)
        << linkField(QStringLiteral("Bucket Folder"), QStringLiteral("linked_bucket_prefix"),
               QStringLiteral("Prefix of objects from the bucket to be exposed as ZRT files in the media "
                              "space. Can be thought of as a folder. Leave empty for all objects in the "
                              "bucket."),
               QStringLiteral("Linked Bucket"));
    return configuration;
}

bool VelmorantCredentials::operator==(const VelmorantCredentials &other) const
{
    // Walks the same table as reading and writing, so a text added there also takes part in the
    // comparison. The servers below compare in order: the same servers in another order count as
    // different.
    for (const LinkedBucketText &text : linkedBucketTexts) {
        if (this->*text.field != other.*text.field)
            return false;
    }
    return username == other.username && password == other.password && smbShare == other.smbShare
        && servers == other.servers && zrtShare == other.zrtShare && zrtPath == other.zrtPath
        && zrtAddress == other.zrtAddress && structureType == other.structureType && quotaInGB == other.quotaInGB
        && bucketAndSite == other.bucketAndSite && zdw == other.zdw && maintenanceMode == other.maintenanceMode;
}

} // namespace Qorm
