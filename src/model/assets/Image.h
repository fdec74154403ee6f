#pragma once

#include "model/assets/Asset.h"
#include "records/assets/ImageEssenceData.h"

#include <QExplicitlySharedDataPointer>

class QDebug;

namespace Qorm {

struct IdKeys;

// The live object of one stored still image. Valid only once a fetch has succeeded (or
// when made from a record). A load and a write-back of the same image never run at once.
class Image : public Asset
{
    Q_OBJECT

public:
    // Every constructor registers the image with the register, when there is one.
    Image();
    explicit Image(int id);
    explicit Image(const ImageEssenceData &image);
    ~Image() override;

    static QExplicitlySharedDataPointer<Image> getImage(int id, PopulateMethod method);
    static QExplicitlySharedDataPointer<Image> getImage(const ImageEssenceData &image);
    static int instances();

    int imageID() const;
    // The ids the register finds this image by.
    IdKeys registerKeys() const;
    Media::FrameSize frameSize() const;
    ImageEssenceData imageEssenceData() const;
    FileLocationData fileLocationData() const;
    // Loads on first use, blocking the caller; a 404 stores the blank thumbnail.
    QImage previewThumbnail() const;
    // Takes a new record, keeping a fetched preview whose id did not change; valid after. Adds to
    // the revision and signals FieldValid.
    void update(const ImageEssenceData &image);
    using UpdateThreadItem::update;

    int generate() override;
    bool isValid() const override;
    void makeInvalid() override;
    QString debugName() const override;
    QString displayName() const override;
    const AssetData &assetData() const override { return m_record.assetData(); }
    AssetData &assetData() override { return m_record.assetData(); }
    int status() const override;
    bool updateItem() override;

private:
    IdKeys registerKeysNoLock() const;
    // Replaces the record under the lock, keeping the fetched preview.
    void take(const ImageEssenceData &image);

    ImageEssenceData m_record;
    std::atomic<bool> m_valid {false};
    QMutex m_loadMutex;
};

using ImagePtr = QExplicitlySharedDataPointer<Image>;

QDebug operator<<(QDebug debug, const ImagePtr &image);

} // namespace Qorm
