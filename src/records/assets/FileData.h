#pragma once

#include "records/assets/AssetData.h"
#include "records/base/SystemData.h"
#include "util/filetypes/FileType.h"

#include <QByteArray>
#include <QStringList>

namespace Qorm {

// Field numbers, shared with the database layer's file columns. The record never marks 6.
enum FileField {
    FileDataCreated = 0,
    FileDataModified = 1,
    FileDataOwner = 2,
    FileDataType = 3,
    FileDataSize = 4,
    FileDataHash = 5,
    FileDataAssetID = 6,
    FileDataIsPlaceholder = 7
};

// One media file of the asset database: times, owner, type, size, identity hash (its versioned
// text), whether it is a placeholder for media still to come, and the MXF maps, with the
// asset it belongs to. Also the home of the file status flags and their texts.
class FileData : public SystemData, public AssetSystemData
{
public:
    enum FileStatus : unsigned int {
        FileOnline = 0x1,
        FileArchived = 0x2,
        FileLocal = 0x4,
        FileHasProxy = 0x8,
        FilePlaceholder = 0x10,
        FileEditingProxy = 0x100000
    };

    FileData() = default;
    // Stored unchanged; nothing is marked.
    FileData(Util::FileType type, long long size, const QByteArray &hash, const QDateTime &created,
        const QDateTime &modified, bool isPlaceholder);

    int fileID() const { return m_fileId; }
    void setFileID(int id) { m_fileId = id; }
    QDateTime created() const { return m_created; }
    void setCreated(QDateTime created);
    QDateTime modified() const { return m_modified; }
    void setModified(QDateTime modified);
    QString owner() const { return m_owner; }
    void setOwner(const QString &owner);
    Util::FileType type() const { return m_type; }
    // Types with the same standard suffix are the same.
    void setType(Util::FileType type);
    long long fileSize() const { return m_fileSize; }
    // A negative size is stored as 0.
    void setFileSize(long long size);
    QByteArray hash() const { return m_hash; }
    void setHash(QByteArray hash);
    bool isPlaceholder() const { return m_isPlaceholder; }
    void setIsPlaceHolder(const bool &isPlaceholder);
    QMap<QString, QVariant> mxfDescriptor() const { return m_mxfDescriptor; }
    void setMxfDescriptor(const QMap<QString, QVariant> &descriptor) { m_mxfDescriptor = descriptor; }
    QMap<QString, QVariant> mobIds() const { return m_mobIds; }
    void setMobIds(const QMap<QString, QVariant> &mobIds) { m_mobIds = mobIds; }

    // A database row, and a hash unless the file is a placeholder.
    bool isValid() const;
    // Forgets the file's and its asset's database IDs; marks nothing.
    void detachFromDatabase();

    QVariant toJSON(int flags) const override;
    // Marks add to those already there. The result is the asset's reading.
    bool fromJSON(const QVariant &value) override;

    static QStringList statusToStringList(FileStatus status);
    static QStringList statusToInternalStringList(FileStatus status);
    // The display texts joined by ", ".
    static QString statusToString(FileStatus status);

protected:
    // The asset's marks go with the file's.
    void innerClearDirty() override;

private:
    int m_fileId = -1;
    QDateTime m_created;
    QDateTime m_modified;
    QString m_owner;
    Util::FileType m_type;
    long long m_fileSize = 0;
    QByteArray m_hash;
    bool m_isPlaceholder = false;
    QMap<QString, QVariant> m_mxfDescriptor;
    QMap<QString, QVariant> m_mobIds;
};

} // namespace Qorm
