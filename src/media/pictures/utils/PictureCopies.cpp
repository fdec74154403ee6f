// The members of pictures and owned pictures that copy or convert through the picture utilities.
#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/Picture.h"
#include "media/pictures/utils/PictureUtils.h"
#include "media/pictures/utils/PictureUtilsInternal.h"

#include <QImage>

#include <memory>

namespace Media {

namespace {

// A display converts every picture it is given, all of one size: the working picture stays with
// the thread, so that a conversion does not fault in a fresh one each time. The conversion
// writes all of it.
OwnedPicture &displayWorkingPicture(const FrameSize &size)
{
    thread_local std::unique_ptr<OwnedPicture> kept;
    thread_local FrameSize keptSize;
    if (!kept || !(keptSize == size)) {
        kept.reset(new OwnedPicture(FrameFormat::PackingYUV444P, FrameFormat::DominanceProgressive,
            FrameFormat::PhysicalDominanceTopFieldFirst, FrameGeometry::simple(size), ColorTable()));
        keptSize = size;
    }
    return *kept;
}

QImage toRgbImage(const Picture &picture, bool wholeFrame)
{
    const FrameSize size = wholeFrame ? picture.fullSize() : picture.displaySize();
    std::unique_ptr<OwnedPicture> whole;
    if (wholeFrame)
        whole.reset(new OwnedPicture(FrameFormat::PackingYUV444P, picture.dominance(), picture.physicalDominance(),
            picture.geometry(), ColorTable()));
    OwnedPicture &working = wholeFrame ? *whole : displayWorkingPicture(size);
    QImage image(size.width(), size.height(), QImage::Format_RGB888);
    const int bytesPerLine = 4 * ((24 * size.width() + 31) / 32);
    // The display window of packed 4:2:2 and planar 4:2:0 in one pass, without the 4:4:4 picture.
    DisplaySamples samples;
    if (!wholeFrame && !image.isNull() && PictureUtilsInternal::displaySamples(working.picture(), picture, samples)) {
        scale_display_to_rgb(samples, size, bytesPerLine, image.bits());
        return image;
    }
    if (wholeFrame)
        PictureUtils::convert(working.picture(), picture);
    else
        PictureUtils::convertDisplay(working.picture(), picture);
    if (image.isNull() || working.picture().isNull())
        return image;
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
