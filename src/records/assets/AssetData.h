#pragma once

#include "records/base/CustomSystemData.h"
#include "records/base/SiteData.h"
#include "records/base/VendorData.h"
#include "util/core/Maybe.h"

#include <QImage>

class QDebug;

namespace Qorm {

// The kind of item an asset stands for. 6 to 9 are not used. Any number read is kept so that it
// survives a round trip, hence the fixed underlying type: every int is a value of the enum.
enum AssetDataType : int {
    UnknownAssetType = 0,
    FileAssetType = 1,
    ImageAssetType = 2,
    ClipAssetType = 3,
    LogEntryAssetType = 4,
    MarkerAssetType = 5,
    SequenceAssetType = 10,
    ProjectAssetType = 11,
    MediaSpaceAssetType = 12,
    UserAssetType = 13
};

// Field numbers, shared with the database layer's asset columns. 0 and 2 are never marked.
enum AssetDataField {
    AssetId = 0,
    AssetType = 1,
    AssetComments = 3,
    AssetThumbnail = 4,
    AssetUuid = 5,
    AssetLastModified = 6,
    AssetRevision = 7,
    AssetNleId = 8,
    AssetVersion = 9,
    AssetVersionCreationTime = 10,
    AssetVersionCollectionUuid = 11,
    AssetVendorData = 12
};

// The row of the assets table that every clip, file, image and sequence (and a few other items)
// has beside its own: what kind of item it stands for and that item's ID, the comment, the
// thumbnail, version information, the site where it was made, vendor data and custom fields.
// The contained-item ID belongs to the type, so changing the type forgets it.
class AssetData : public CustomSystemData
{
public:
    AssetData() = default;

    int assetID() const { return m_assetId; }
    void setAssetID(int id) { m_assetId = id; }
    AssetDataType assetType() const { return m_assetType; }
    // A changed type also sets the contained-item ID back to -1.
    void setAssetDataType(AssetDataType type);
    QString comments() const { return m_comments; }
    void setComments(const QString &comments);
    QImage thumbnail() const { return m_thumbnail; }
    // Marks every time: images are not compared.
    void setThumbnail(const QImage &thumbnail);
    QString thumbnailID() const { return m_thumbnailId; }
    void setThumbnailID(const QString &thumbnailId);
    QUuid uuid() const { return m_uuid; }
    // Warns before replacing a non-null UUID with another one, and replaces it all the same.
    void setUuid(const QUuid &uuid);
    QDateTime lastModified() const { return m_lastModified; }
    void setLastModified(const QDateTime &lastModified);
    int revision() const { return m_revision; }
    void setRevision(const int &revision);
    QString nleID() const { return m_nleId; }
    void setNleId(const QString &nleId);
    int version() const { return m_version; }
    void setVersion(const int &version);
    QDateTime versionCreationTime() const { return m_versionCreationTime; }
    // Stored without milliseconds.
    void setVersionCreationTime(const QDateTime &time);
    QUuid versionCollectionUuid() const { return m_versionCollectionUuid; }
    void setVersionCollectionUuid(const QUuid &uuid);
    QList<VendorData> vendorData() const { return m_vendorData; }
    void setVendorData(const QList<VendorData> &vendorData);
    SiteData siteData() const { return m_site; }
    // The origin site is never the local one. Marks nothing.
    void setSiteData(const SiteData &site);
    Maybe<QList<int>> associatedAssets() const { return m_associatedAssets; }
    void setAssociatedAssets(const QList<int> &assets) { m_associatedAssets.set(assets); }

    // The contained item's ID, whatever the type (no getter checks it).
    int databaseEntryIDOfContainedItem() const { return m_containedId; }
    int fileID() const { return m_containedId; }
    int clipID() const { return m_containedId; }
    int imageID() const { return m_containedId; }
    int sequenceID() const { return m_containedId; }
    int getAndCheck(AssetDataType) const { return m_containedId; }
    // Type and ID together; nothing is marked.
    void setFileID(int id) { setAndCheck(FileAssetType, id); }
    void setImageID(int id) { setAndCheck(ImageAssetType, id); }
    void setClipID(int id) { setAndCheck(ClipAssetType, id); }
    void setSequenceID(int id) { setAndCheck(SequenceAssetType, id); }
    void setAndCheck(AssetDataType type, int id);
    bool isFileEntry() const { return m_assetType == FileAssetType; }
    bool isImageEntry() const { return m_assetType == ImageAssetType; }
    bool isClipEntry() const { return m_assetType == ClipAssetType; }
    bool isSequenceEntry() const { return m_assetType == SequenceAssetType; }

    bool isValid() const { return m_assetId > 0; }
    static QString typeToString(AssetDataType type);
    static AssetDataType stringToType(const QString &text);

    // True: revision -77 with last modified and revision marked. False: only the revision's mark
    // goes.
    void setModified(bool modified);
    // Forgets the asset's, the contained item's and the site's database IDs; marks nothing.
    void detachFromDatabase();
    // "Asset(#12) : clip(id#34)".
    QString toTypeAndIdString() const;
    // Takes the other's ID, UUID, comment, type, vendor data and custom fields through the
    // setters, so that what changes is marked.
    void copyFrom(const AssetData &other);
    // Unmarks comment, UUID, thumbnail, type, vendor data and custom fields equal to the other's.
    void flattenDirtyFields(const AssetData &other);

    QVariant toJSON(int flags) const override;
    // Marks add to those already there. The result is the custom fields' reading.
    bool fromJSON(const QVariant &value) override;

private:
    int m_assetId = -1;
    AssetDataType m_assetType = UnknownAssetType;
    int m_containedId = -1;
    QString m_comments;
    QString m_thumbnailId;
    QImage m_thumbnail;
    QUuid m_uuid;
    QDateTime m_lastModified;
    int m_revision = -1;
    SiteData m_site;
    Maybe<QList<int>> m_associatedAssets;
    int m_version = -1;
    QDateTime m_versionCreationTime;
    QUuid m_versionCollectionUuid;
    QString m_nleId;
    QList<VendorData> m_vendorData;
};

QDebug operator<<(QDebug debug, const AssetData &asset);

// The base that gives a record its asset: the clip, file, image-essence and sequence records
// carry one and exchange it as a nested map under "asset". The asset keeps its own marks,
// apart from the bearer's.
class AssetSystemData
{
public:
    AssetSystemData() = default;
    AssetSystemData(const AssetSystemData &) = default;
    AssetSystemData &operator=(const AssetSystemData &) = default;
    virtual ~AssetSystemData();

    const AssetData &assetData() const { return m_asset; }
    AssetData &assetData() { return m_asset; }
    // Every field and both dirty sets of the given asset; nothing is compared or marked.
    void setAssetData(const AssetData &asset) { m_asset = asset; }

    // {"asset": the asset's toJSON with the flags}.
    QVariant assetToJSON(int flags) const;
    // Stores the asset's toJSON under "asset" in the map.
    void assetToJSON(QMap<QString, QVariant> &map, int flags) const;
    // Reads the asset from the value's "asset" entry; an absent entry resets the asset as an
    // empty map does. Passes on the asset's result (its custom fields' reading).
    bool assetFromJSON(const QVariant &value);

    // The display text of a set of file status flags.
    static QString statusText(unsigned int flags);

private:
    AssetData m_asset;
};

} // namespace Qorm
