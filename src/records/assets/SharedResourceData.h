#pragma once

#include "records/base/SystemData.h"

#include <QImage>

namespace Qorm {

enum SharedResourceDataField {
    SharedResourceDataUuid = 1,
    SharedResourceDataFileName = 2,
    SharedResourceDataResourceType = 3,
    SharedResourceDataFileSize = 4,
    SharedResourceDataName = 6,
    SharedResourceDataThumbnailID = 7
};

// A file the metadata service keeps for shared use, with its name, type, size and thumbnail.
// Its JSON also names the paths under which the file service serves the file and thumbnail.
class SharedResourceData : public SystemData
{
public:
    SharedResourceData() = default;

    int databaseID() const { return m_databaseId; }
    void setDatabaseID(int id) { m_databaseId = id; }
    bool isValid() const { return m_databaseId > 0; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { setField(m_fileName, fileName, SharedResourceDataFileName); }
    QString resourceType() const { return m_resourceType; }
    void setResourceType(QString type) { setField(m_resourceType, type, SharedResourceDataResourceType); }
    unsigned long long fileSize() const { return m_fileSize; }
    void setFileSize(unsigned long long size) { setField(m_fileSize, size, SharedResourceDataFileSize); }
    QString name() const { return m_name; }
    void setName(const QString &name) { setField(m_name, name, SharedResourceDataName); }
    QString thumbnailID() const { return m_thumbnailId; }
    void setThumbnailID(const QString &id) { setField(m_thumbnailId, id, SharedResourceDataThumbnailID); }
    QImage thumbnail() const { return m_thumbnail; }
    // Always marks the thumbnail, so the next update sends its ID: images are not compared.
    void setThumbnail(const QImage &thumbnail);

    // Only DirtyOnly matters; "id" is written whenever there is one.
    QVariant toJSON(int flags) const override;
    // Marks every key read, changed or not; an absent "id" reads as -1.
    bool fromJSON(const QVariant &value) override;

private:
    int m_databaseId = -1;
    QUuid m_uuid;
    QString m_fileName;
    QString m_resourceType;
    unsigned long long m_fileSize = 0;
    QString m_name;
    QString m_thumbnailId;
    QImage m_thumbnail;
};

} // namespace Qorm
