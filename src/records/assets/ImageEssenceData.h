#pragma once

#include "media/core/FrameSize.h"
#include "records/assets/AssetData.h"
#include "records/assets/EssenceData.h"

#include <QImage>

class QDebug;

namespace Qorm {

enum ImageEssenceDataField {
    ImageEssenceImageID = 0,
    ImageEssenceFileID = 1,
    ImageEssenceAssetID = 2,
    ImageEssenceThumbnail = 3,
    ImageEssenceWidth = 4,
    ImageEssenceHeight = 5
};

// A still image as an asset of its own: its file, its asset, its size and a preview thumbnail
// (the resource's ID travels, the image stays in memory). The essence ID is the image ID.
class ImageEssenceData : public EssenceData, public AssetSystemData
{
public:
    ImageEssenceData();

    int imageID() const { return essenceID(); }
    bool isValid() const { return essenceID() > 0; }

    Media::FrameSize frameSize() const { return m_frameSize; }
    // Marks both width and height when either differs.
    void setFrameSize(const Media::FrameSize &size);
    QString previewThumbnailID() const { return m_previewThumbnailId; }
    void setPreviewThumbnailID(const QString &id) { setField(m_previewThumbnailId, id, ImageEssenceThumbnail); }
    QImage previewThumbnail() const { return m_previewThumbnail; }
    // Always marked: images are not compared.
    void setPreviewThumbnail(QImage thumbnail);

    // Also forgets the asset's database IDs.
    void detachFromDatabase() override;

    QVariant toJSON(int flags) const override;
    // False when the file or the asset could not be read; what was read stays set.
    bool fromJSON(const QVariant &value) override;

protected:
    void innerClearDirty() override;

private:
    Media::FrameSize m_frameSize;
    QString m_previewThumbnailId;
    QImage m_previewThumbnail;
};

QDebug operator<<(QDebug debug, const ImageEssenceData &essence);

} // namespace Qorm
