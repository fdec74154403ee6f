#pragma once

#include "model/assets/Asset.h"
#include "records/assets/FileLocationData.h"

#include <QExplicitlySharedDataPointer>

class QDebug;

namespace Qorm {

struct IdKeys;

// The live object of one stored file with its locations. Valid only once a fetch of the
// file has succeeded (or when made from a record). A load and a write-back of the same file
// never run at once.
class File : public Asset
{
    Q_OBJECT

public:
    // Every constructor registers the file with the register, when there is one.
    File();
    explicit File(int id);
    explicit File(const FileLocationData &file);
    ~File() override;

    // The registered file of that id, or a new one loaded now (Synchronous) or queued.
    static QExplicitlySharedDataPointer<File> getFile(int id, PopulateMethod method);
    // The registered file of the record's id, first updated with it, or a new one from it.
    static QExplicitlySharedDataPointer<File> getFile(const FileLocationData &file);
    // Live files now, for diagnostics.
    static int instances();

    int fileID() const;
    // The ids the register finds this file by.
    IdKeys registerKeys() const;
    FileLocationData fileLocationData() const;
    // Replaces the record, adds to the revision and signals FieldValid; validity stays as it is.
    void update(const FileLocationData &file);
    using UpdateThreadItem::update;

    int generate() override;
    bool isValid() const override;
    void makeInvalid() override;
    QString debugName() const override;
    QString displayName() const override;
    // A file has no thumbnail: always null.
    QImage thumbnail() const override;
    QImage thumbnailWithin(const QSize &) const override { return QImage(); }
    QImage shownThumbnail(const QSize & = QSize()) const override { return QImage(); }
    const AssetData &assetData() const override { return m_record.fileData().assetData(); }
    AssetData &assetData() override { return m_record.fileData().assetData(); }
    int status() const override;
    bool updateItem() override;

private:
    IdKeys registerKeysNoLock() const;
    // Replaces the record and tells the register of its ids; the caller holds the record's lock.
    void take(const FileLocationData &file);

    FileLocationData m_record;
    std::atomic<bool> m_valid {false};
    // Held by a load and by a write-back for their whole length.
    QMutex m_loadMutex;
};

using FilePtr = QExplicitlySharedDataPointer<File>;

QDebug operator<<(QDebug debug, const FilePtr &file);

} // namespace Qorm
