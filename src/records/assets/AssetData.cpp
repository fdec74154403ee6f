/*
 * Holds the data common to all kinds of asset and exchanges it as a variant map. Setters such as
 * setComments mark the field they change, toJSON consults the marks to choose what a DirtyOnly
 * update carries, and flattenDirtyFields takes back marks whose value equals another asset's.
 * Reading sets marks too, for keys it finds. Beside the type stands the database ID of the
 * contained item, which is only meaningful together with that type. AssetSystemData nests a whole
 * asset under one key of a larger record's map.
 */
#include "records/assets/AssetData.h"

#include "LibraryLogging.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString assetIdKey = QStringLiteral("asset_id");
const QString assetTypeKey = QStringLiteral("asset_type");
const QString assetTypeTextKey = QStringLiteral("asset_type_text");
const QString assetTypeIdKey = QStringLiteral("asset_type_id");
const QString commentKey = QStringLiteral("comment");
const QString commentsKey = QStringLiteral("comments");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");
const QString uuidKey = QStringLiteral("uuid");
const QString lastModifiedKey = QStringLiteral("last_modified");
const QString revisionKey = QStringLiteral("revision");
const QString originSiteKey = QStringLiteral("origin_site");
const QString associatedAssetsKey = QStringLiteral("associated_assets");
const QString nleIdKey = QStringLiteral("nle_id");
const QString assetVersionKey = QStringLiteral("asset_version");
const QString versionCreationTimeKey = QStringLiteral("version_creation_time");
const QString versionCollectionUuidKey = QStringLiteral("version_collection_uuid");
const QString vendorDataKey = QStringLiteral("vendor_data");
const QString assetKey = QStringLiteral("asset");

// One row of the table that both typeToString and stringToType search, so a type added there gets
// its text and its way back in one place.
struct TypeText
{
    AssetDataType type;
    const char *text;
};

// In the order stringToType compares them.
const TypeText typeTexts[] = {
    {UnknownAssetType, "unknown"},
    {FileAssetType, "file"},
    {ImageAssetType, "image"},
    {ClipAssetType, "clip"},
    {LogEntryAssetType, "log entry"},
    {MarkerAssetType, "marker"},
    {SequenceAssetType, "sequence"},
    {ProjectAssetType, "project"},
    {MediaSpaceAssetType, "mediaspace"},
    {UserAssetType, "user"},
};

// Order counts: the same entries in another sequence are a difference. Comparing the sizes first
// keeps the index within both lists.
bool sameVendorData(const QList<VendorData> &a, const QList<VendorData> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!(a.at(i) == b.at(i)))
            return false;
    }
    return true;
}

} // namespace

void AssetData::setAssetDataType(AssetDataType type)
{
    // The contained ID refers to an item of the old type, so it is dropped when setField reports a
    // change.
    if (setField(m_assetType, type, AssetType))
        m_containedId = -1;
}

void AssetData::setComments(const QString &comments)
{
    setField(m_comments, comments, AssetComments);
}

void AssetData::setThumbnail(const QImage &thumbnail)
{
    m_thumbnail = thumbnail;
    // The image is not compared, so each call marks the field, even with the same picture. Image
    // and thumbnail ID share this mark, and what toJSON writes for it is the ID.
    markDirty(AssetThumbnail);
}

void AssetData::setThumbnailID(const QString &thumbnailId)
{
    setField(m_thumbnailId, thumbnailId, AssetThumbnail);
}

void AssetData::setUuid(const QUuid &uuid)
{
    if (m_uuid == uuid)
        return;
    // Only one non-null UUID giving way to another is logged; the new one is stored all the same.
    if (!m_uuid.isNull() && !uuid.isNull())
        qCWarning(lcLibrary) << "AssetData::setUuid replacing non-null uuid";
    m_uuid = uuid;
    markDirty(AssetUuid);
}

void AssetData::setLastModified(const QDateTime &lastModified)
{
    setField(m_lastModified, lastModified, AssetLastModified);
}

void AssetData::setRevision(const int &revision)
{
    setField(m_revision, revision, AssetRevision);
}

void AssetData::setNleId(const QString &nleId)
{
    setField(m_nleId, nleId, AssetNleId);
}

void AssetData::setVersion(const int &version)
{
    setField(m_version, version, AssetVersion);
}

void AssetData::setVersionCreationTime(const QDateTime &time)
{
    // Compared before the milliseconds go, so a time with milliseconds marks every time.
    if (m_versionCreationTime == time)
        return;
    m_versionCreationTime = stripMilliseconds(time);
    markDirty(AssetVersionCreationTime);
}

void AssetData::setVersionCollectionUuid(const QUuid &uuid)
{
    setField(m_versionCollectionUuid, uuid, AssetVersionCollectionUuid);
}

void AssetData::setVendorData(const QList<VendorData> &vendorData)
{
    // An equal list returns early, so setting the same vendor data again causes no mark.
    if (sameVendorData(m_vendorData, vendorData))
        return;
    m_vendorData = vendorData;
    markDirty(AssetVendorData);
}

void AssetData::setSiteData(const SiteData &site)
{
    m_site = site;
    // The stored copy is made non-local whatever the given site says, just as fromJSON does with a
    // site it reads. No field is marked, since toJSON decides on the site by its UUID and the
    // NoOriginSite flag.
    m_site.setIsLocal(false);
}

void AssetData::setAndCheck(AssetDataType type, int id)
{
    // Assigned directly, because setAssetDataType would reset the contained ID on a change of
    // type. Neither value is marked here.
    m_assetType = type;
    m_containedId = id;
}

QString AssetData::typeToString(AssetDataType type)
{
    for (const TypeText &entry : typeTexts) {
        if (entry.type == type)
            return QString::fromLatin1(entry.text);
    }
    // Reached by types outside the table, which fromJSON admits by number. toJSON then writes
    // "unknown" as the text beside the number, and reading goes by the number.
    qCWarning(lcLibrary) << "unknown type of asset" << int(type);
    return QStringLiteral("unknown");
}

AssetDataType AssetData::stringToType(const QString &text)
{
    for (const TypeText &entry : typeTexts) {
        // The comparison is exact: "log entry" is found, while "Log Entry" and "log_entry" give
        // UnknownAssetType with a warning.
        if (text == QLatin1String(entry.text))
            return entry.type;
    }
    qCWarning(lcLibrary) << "unknown type of asset" << text;
    return UnknownAssetType;
}

void AssetData::setModified(bool modified)
{
    if (modified) {
        // The previous revision number is lost here. Passing false later removes the revision's
        // mark but does not bring the number back, and the mark on the last modified time stays.
        m_revision = -77;
        markDirty(AssetLastModified);
        markDirty(AssetRevision);
    } else {
        clearDirty(AssetRevision);
    }
}

void AssetData::detachFromDatabase()
{
    // -1 is the value for no ID, and toJSON then leaves "asset_id" out. The UUID, the content and
    // the marks stay as they are.
    m_assetId = -1;
    m_containedId = -1;
    m_site.setDatabaseId(-1);
}

QString AssetData::toTypeAndIdString() const
{
    // Asset 5, a clip whose contained item has ID 12, gives "Asset(#5) : clip(id#12)".
    return QStringLiteral("Asset(#%1) : %2(id#%3)").arg(m_assetId).arg(typeToString(m_assetType)).arg(m_containedId);
}

void AssetData::copyFrom(const AssetData &other)
{
    // The ID is copied without a mark, whereas the setters below mark what differs, so a DirtyOnly
    // write afterwards carries the copied changes. The contained ID is not copied: it stays, or
    // becomes -1 if the type changes. Thumbnail, revision, site and version fields are not copied
    // either.
    m_assetId = other.m_assetId;
    setUuid(other.m_uuid);
    setComments(other.m_comments);
    setAssetDataType(other.m_assetType);
    setVendorData(other.m_vendorData);
    // The local map gives both iterators of the loop the same container. Keys that only this asset
    // has are not visited.
    const QMap<QString, QVariant> custom = other.customData();
    for (auto it = custom.constBegin(); it != custom.constEnd(); ++it)
        setCustomData(it.key(), it.value());
}

void AssetData::flattenDirtyFields(const AssetData &other)
{
    // Marks are only removed here, never set. A comment changed from "a" to "b" and back to "a" is
    // still marked, but compared with an asset holding "a" it loses its mark and drops out of the
    // update. Fields not compared here, such as the revision and last modified time, keep theirs.
    if (m_comments == other.m_comments)
        clearDirty(AssetComments);
    if (m_uuid == other.m_uuid)
        clearDirty(AssetUuid);
    if (m_thumbnailId == other.m_thumbnailId)
        clearDirty(AssetThumbnail);
    if (m_assetType == other.m_assetType)
        clearDirty(AssetType);
    if (sameVendorData(m_vendorData, other.m_vendorData))
        clearDirty(AssetVendorData);
    flattenDirtyCustomFields(other.customData());
}

QVariant AssetData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_assetId != -1)
        map.insert(assetIdKey, m_assetId);
    // Type, type text and contained ID depend on no mark, so an update carries them as well.
    map.insert(assetTypeKey, int(m_assetType));
    map.insert(assetTypeTextKey, typeToString(m_assetType));
    map.insert(assetTypeIdKey, toIntOrNull(m_containedId));
    if (writesField(flags, AssetComments))
        map.insert(commentKey, m_comments);
    if (writesField(flags, AssetThumbnail)) {
        map.insert(thumbnailKey, m_thumbnailId);
        // The path is derived from the ID for the receiver, and fromJSON does not read it. An
        // empty ID is written without a path and empties the ID of the asset that reads it.
        if (!m_thumbnailId.isEmpty())
            map.insert(thumbnailPathKey,
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailId));
    }
    if (writesField(flags, AssetUuid))
        map.insert(uuidKey, m_uuid.isNull() ? nullValue() : QVariant(uuidToStrippedString(m_uuid)));
    if (writesField(flags, AssetLastModified))
        map.insert(lastModifiedKey, dateToStringOrNull(m_lastModified));
    if (writesField(flags, AssetRevision))
        map.insert(revisionKey, m_revision);
    // No mark governs the site, so it also goes out in updates unless the flag forbids it or its
    // UUID is null.
    if (!(flags & NoOriginSite) && !m_site.uuid().isNull())
        map.insert(originSiteKey, m_site.toJSON(0));
    // A list that is present but empty is written as an empty list, and one that was never set is
    // left out; fromJSON keeps the two cases apart in the same way.
    if (m_associatedAssets.isPresent()) {
        QVariantList ids;
        for (int id : m_associatedAssets.value())
            ids.append(id);
        map.insert(associatedAssetsKey, ids);
    }
    if (writesField(flags, AssetNleId))
        map.insert(nleIdKey, m_nleId);
    if (writesField(flags, AssetVersion))
        map.insert(assetVersionKey, m_version);
    // The third argument of writesField limits only the full form. The second validity test is
    // needed to keep a marked but invalid time out of an update too; the collection UUID below
    // follows the same pattern.
    if (writesField(flags, AssetVersionCreationTime, m_versionCreationTime.isValid())
        && m_versionCreationTime.isValid())
        map.insert(versionCreationTimeKey, dateToStringOrNull(m_versionCreationTime));
    if (writesField(flags, AssetVersionCollectionUuid, !m_versionCollectionUuid.isNull())
        && !m_versionCollectionUuid.isNull())
        map.insert(versionCollectionUuidKey, uuidToStrippedString(m_versionCollectionUuid));
    // A filled list is written in both forms, marked or not. An empty one appears only in an
    // update that has it marked, which is how the removal of the last entry reaches the receiver.
    if (!m_vendorData.isEmpty())
        map.insert(vendorDataKey, vendorDataListToJSON(m_vendorData));
    else if (dirtyOnly(flags) && isDirty(AssetVendorData))
        map.insert(vendorDataKey, QVariantList());
    customToJSON(map, flags);
    return map;
}

bool AssetData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_assetId = fromMapOrNUll(map, assetIdKey);
    const int type = fromMapOrNUll(map, assetTypeKey);
    if (type >= 1) {
        // Any such number is taken, used or not, so that it survives a round trip.
        m_assetType = AssetDataType(type);
        markDirty(AssetType);
    } else {
        // An absent number or one below 1 leaves the choice to the text: 0 with the text "clip"
        // gives ClipAssetType. The type is not marked on this path.
        m_assetType = UnknownAssetType;
        if (map.contains(assetTypeTextKey))
            m_assetType = stringToType(map.value(assetTypeTextKey).toString());
    }
    m_containedId = fromMapOrNUll(map, assetTypeIdKey);
    readField(map, commentKey, AssetComments, [this](const QVariant &v) { m_comments = v.toString(); });
    // Read after "comment", so this spelling wins when both are present.
    readField(map, commentsKey, AssetComments, [this](const QVariant &v) {
        qCWarning(lcLibrary) << "AssetData::fromJSON: use 'comment' rather than 'comments'";
        m_comments = v.toString();
    });
    readField(map, thumbnailKey, AssetThumbnail, [this](const QVariant &v) { m_thumbnailId = v.toString(); });
    readField(map, uuidKey, AssetUuid, [this](const QVariant &v) { m_uuid = QUuid(v.toString()); });
    // A text that does not parse leaves the time and its mark as they were.
    if (map.contains(lastModifiedKey) && dateFromStringInto(map.value(lastModifiedKey).toString(), m_lastModified))
        markDirty(AssetLastModified);
    readField(map, revisionKey, AssetRevision, [this](const QVariant &v) { m_revision = v.toInt(); });

    // From here on an absent key resets its field, while an absent comment, thumbnail, UUID, last
    // modified time or revision above keeps the old value. Reading a partial map into a filled
    // asset therefore drops its site, associated assets, NLE ID, version fields and vendor data.
    // The resets themselves set no marks.
    m_site = SiteData();
    if (map.contains(originSiteKey)) {
        m_site.fromJSON(map.value(originSiteKey));
        m_site.setIsLocal(false);
    }
    m_associatedAssets.clear();
    if (map.contains(associatedAssetsKey)) {
        QList<int> ids;
        const QVariantList elements = map.value(associatedAssetsKey).toList();
        // An element that does not convert to a number is kept as 0, so the list keeps its length.
        for (const QVariant &element : elements)
            ids.append(element.toInt());
        m_associatedAssets.set(ids);
    }
    m_nleId.clear();
    readField(map, nleIdKey, AssetNleId, [this](const QVariant &v) { m_nleId = v.toString(); });
    m_version = -1;
    readField(map, assetVersionKey, AssetVersion, [this](const QVariant &v) { m_version = v.toInt(); });
    m_versionCreationTime = QDateTime();
    readField(map, versionCreationTimeKey, AssetVersionCreationTime,
        [this](const QVariant &v) { m_versionCreationTime = dateFromString(v.toString()); });
    m_versionCollectionUuid = QUuid();
    readField(map, versionCollectionUuidKey, AssetVersionCollectionUuid,
        [this](const QVariant &v) { m_versionCollectionUuid = QUuid(v.toString()); });
    m_vendorData.clear();
    readField(
        map, vendorDataKey, AssetVendorData, [this](const QVariant &v) { m_vendorData = vendorDataListFromJSON(v); });
    // Only the custom fields decide the result; absent or unparsable keys above do not make the
    // reading fail.
    return customFromJSON(map);
}

QDebug operator<<(QDebug debug, const AssetData &asset)
{
    const QString type = AssetData::typeToString(asset.assetType());
    debug << "AssetData: Type:" << type << "ID:" << asset.assetID() << type
          << "ID:" << asset.databaseEntryIDOfContainedItem();
    return debug;
}

AssetSystemData::~AssetSystemData() = default;

QVariant AssetSystemData::assetToJSON(int flags) const
{
    QVariantMap map;
    assetToJSON(map, flags);
    return map;
}

void AssetSystemData::assetToJSON(QMap<QString, QVariant> &map, int flags) const
{
    // Adds to the caller's map, so a record can put its own keys beside the asset; an entry
    // already under this key is replaced.
    map.insert(assetKey, m_asset.toJSON(flags));
}

bool AssetSystemData::assetFromJSON(const QVariant &value)
{
    // A map without this key hands on an invalid value, which reads as an empty map. The asset is
    // then not left alone: its ID becomes -1, its type unknown, and the fields that reset on
    // absence are cleared.
    return m_asset.fromJSON(value.toMap().value(assetKey));
}

} // namespace Qorm
