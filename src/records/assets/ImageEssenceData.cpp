#include "records/assets/ImageEssenceData.h"

#include "util/resourcefiles/ResourceLocation.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");

} // namespace

ImageEssenceData::ImageEssenceData()
{
    m_idKey = QStringLiteral("image_id");
}

void ImageEssenceData::setFrameSize(const Media::FrameSize &size)
{
    if (m_frameSize.width() == size.width() && m_frameSize.height() == size.height())
        return;
    m_frameSize = size;
    markDirty(ImageEssenceWidth);
    markDirty(ImageEssenceHeight);
}

void ImageEssenceData::setPreviewThumbnail(QImage thumbnail)
{
    m_previewThumbnail = thumbnail;
    markDirty(ImageEssenceThumbnail);
}

void ImageEssenceData::detachFromDatabase()
{
    EssenceData::detachFromDatabase();
    assetData().detachFromDatabase();
}

void ImageEssenceData::innerClearDirty()
{
    assetData().clearDirty();
}

QVariant ImageEssenceData::toJSON(int flags) const
{
    QVariantMap map = EssenceData::toJSON(flags).toMap();
    assetToJSON(map, flags & DirtyOnly);
    map.insert(widthKey, m_frameSize.width());
    map.insert(heightKey, m_frameSize.height());
    if (writesField(flags, ImageEssenceThumbnail)) {
        map.insert(thumbnailKey, m_previewThumbnailId);
        if (!m_previewThumbnailId.isEmpty())
            map.insert(thumbnailPathKey,
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_previewThumbnailId));
    }
    if (flags & DisplayText)
        fileLocationData().insertDisplayValues(map, false);
    return map;
}

bool ImageEssenceData::fromJSON(const QVariant &value)
{
    if (!EssenceData::fromJSON(value))
        return false;
    // The asset's result is passed on; the fields read stay set either way.
    const bool assetRead = assetFromJSON(value);
    const QVariantMap map = value.toMap();
    m_frameSize = Media::FrameSize(map.value(widthKey).toInt(), map.value(heightKey).toInt());
    readField(
        map, thumbnailKey, ImageEssenceThumbnail, [this](const QVariant &v) { m_previewThumbnailId = v.toString(); });
    return assetRead;
}

QDebug operator<<(QDebug debug, const ImageEssenceData &essence)
{
    debug << "ImageEssenceData: @" << static_cast<const void *>(&essence) << "EssenceID:" << essence.essenceID();
    return debug;
}

} // namespace Qorm
