#include "records/assets/SharedResourceData.h"

#include "LibraryLogging.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {

const QString idKey = QStringLiteral("id");
const QString uuidKey = QStringLiteral("uuid");
const QString fileNameKey = QStringLiteral("filename");
const QString filePathKey = QStringLiteral("filepath");
const QString fileSizeKey = QStringLiteral("filesize");
const QString typeKey = QStringLiteral("type");
const QString nameKey = QStringLiteral("name");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");

} // namespace

void SharedResourceData::setUuid(const QUuid &uuid)
{
    if (m_uuid == uuid)
        return;
    if (!m_uuid.isNull())
        qCWarning(lcLibrary) << "SharedResourceData::setUuid replacing non-null uuid";
    m_uuid = uuid;
    markDirty(SharedResourceDataUuid);
}

void SharedResourceData::setThumbnail(const QImage &thumbnail)
{
    m_thumbnail = thumbnail;
    markDirty(SharedResourceDataThumbnailID);
}

QVariant SharedResourceData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_databaseId != -1)
        map.insert(idKey, m_databaseId);
    if (writesField(flags, SharedResourceDataUuid, !m_uuid.isNull()) && !m_uuid.isNull())
        map.insert(uuidKey, uuidToStrippedString(m_uuid));
    if (writesField(flags, SharedResourceDataFileName)) {
        map.insert(fileNameKey, m_fileName);
        if (!m_fileName.isEmpty())
            map.insert(
                filePathKey, ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeShared, m_fileName));
    }
    if (writesField(flags, SharedResourceDataFileSize))
        map.insert(fileSizeKey, m_fileSize > 0 ? QVariant(qulonglong(m_fileSize)) : nullValue());
    if (writesField(flags, SharedResourceDataResourceType))
        map.insert(typeKey, m_resourceType);
    if (writesField(flags, SharedResourceDataName))
        map.insert(nameKey, m_name);
    if (writesField(flags, SharedResourceDataThumbnailID)) {
        map.insert(thumbnailKey, m_thumbnailId);
        if (!m_thumbnailId.isEmpty())
            map.insert(thumbnailPathKey,
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailId));
    }
    return map;
}

bool SharedResourceData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_databaseId = fromMapOrNUll(map, idKey);
    readField(map, uuidKey, SharedResourceDataUuid, [this](const QVariant &v) { m_uuid = QUuid(v.toString()); });
    readField(map, fileNameKey, SharedResourceDataFileName, [this](const QVariant &v) { m_fileName = v.toString(); });
    readField(
        map, fileSizeKey, SharedResourceDataFileSize, [this](const QVariant &v) { m_fileSize = v.toULongLong(); });
    readField(
        map, typeKey, SharedResourceDataResourceType, [this](const QVariant &v) { m_resourceType = v.toString(); });
    readField(map, nameKey, SharedResourceDataName, [this](const QVariant &v) { m_name = v.toString(); });
    readField(
        map, thumbnailKey, SharedResourceDataThumbnailID, [this](const QVariant &v) { m_thumbnailId = v.toString(); });
    return true;
}

} // namespace Qorm
