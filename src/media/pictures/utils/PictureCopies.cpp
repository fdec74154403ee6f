// The members of pictures and owned pictures that copy or convert through the picture utilities.
#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/Picture.h"
#include "media/pictures/utils/PictureUtils.h"

#include <QImage>

namespace Media {

namespace {

QImage toRgbImage(const Picture &picture, bool wholeFrame)
{
    const FrameSize size = wholeFrame ? picture.fullSize() : picture.displaySize();
    OwnedPicture working(FrameFormat::PackingYUV444P,
        wholeFrame ? picture.dominance() : FrameFormat::DominanceProgressive,
        wholeFrame ? picture.physicalDominance() : FrameFormat::PhysicalDominanceTopFieldFirst,
        wholeFrame ? picture.geometry() : FrameGeometry::simple(size), ColorTable());
    if (wholeFrame)
        PictureUtils::convert(working.picture(), picture);
    else
        PictureUtils::convertDisplay(working.picture(), picture);
    QImage image(size.width(), size.height(), QImage::Format_RGB888);
    if (image.isNull() || working.picture().isNull())
        return image;
    const int bytesPerLine = 4 * ((24 * size.width() + 31) / 32);
    const Picture &yuv = working.picture();
    scale_yuv444p_to_rgb(size, size, bytesPerLine, yuv.yPlane().mem().quint8Ptr(), yuv.uPlane().mem().quint8Ptr(),
        yuv.vPlane().mem().quint8Ptr(), image.bits());
    return image;
}

} // namespace

OwnedPicture OwnedPicture::createByCopying(const Picture &picture)
{
    OwnedPicture copy(picture);
    PictureUtils::copy(copy.picture(), picture);
    return copy;
}

QSharedPointer<OwnedPicture> OwnedPicture::createByCopyingPtr(const Picture &picture)
{
    return QSharedPointer<OwnedPicture>::create(createByCopying(picture));
}

QImage Picture::convertDisplayToQImage() const
{
    return toRgbImage(*this, false);
}

QImage Picture::convertAllToQImage() const
{
    return toRgbImage(*this, true);
}

} // namespace Media
