/*
 * Builds a tight block of three-byte pixels in stages: a planar 4:4:4 copy, one field of it when
 * the picture is tall, a scaled copy when the texture's size differs, then the packing. Each stage
 * writes to its own working picture and moves a pointer on to it, so a stage that isn't needed is
 * skipped. The size is set last and marks success.
 */
#include "playback/display/GLTextureBuilder.h"
#include "LibraryLogging.h"

#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/kernels/Yuv444pOutputs.h"

#include <QDebug>

#include <limits>

namespace {

// Keeps the working picture when it already has the packing, dominances and geometry.
Media::Picture &workingPicture(Media::OwnedPicture &owned, Media::FrameFormat::Dominance dominance,
    Media::FrameFormat::PhysicalDominance physicalDominance, const QSize &size)
{
    const Media::FrameGeometry geometry = Media::FrameGeometry::simple(size.width(), size.height());
    const Media::Picture &current = owned.picture();
    if (current.isNull() || current.geometry() != geometry || current.dominance() != dominance
        || current.physicalDominance() != physicalDominance)
        owned = Media::OwnedPicture(
            Media::FrameFormat::PackingYUV444P, dominance, physicalDominance, geometry, Media::ColorTable());
    // Fetched anew, as the assignment may have replaced what the reference above names.
    return owned.picture();
}

} // namespace

GLTextureBuilder::GLTextureBuilder() = default;

GLTextureBuilder::~GLTextureBuilder() = default;

int GLTextureBuilder::powerOfTwoAtLeast(int value)
{
    // 5 gives 8, 4 stays 4, and 0 or less gives 2. The bound ends the doubling before it would
    // overflow an int.
    int power = 2;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

QSize GLTextureBuilder::textureSize(const QSize &displaySize, bool npotTextures)
{
    QSize size = displaySize;
    if (size.height() >= 480)
        size.setHeight(size.height() / 2);
    // An unsuitable width rounds both sides: with npotTextures, 720×576 becomes 720×288, but
    // 722×576 becomes 1024×512.
    if (!npotTextures || size.width() % 4 != 0)
        size = QSize(powerOfTwoAtLeast(size.width()), powerOfTwoAtLeast(size.height()));
    return size;
}

bool GLTextureBuilder::build(const Media::Picture &picture, bool npotTextures, Packing packing)
{
    // Cleared first, so that every early return leaves an empty size; the bytes may still be those
    // of an earlier picture.
    m_size = QSize();
    const QSize display(picture.displaySize().width(), picture.displaySize().height());
    if (picture.isNull() || display.width() <= 0 || display.height() <= 0)
        return false;

    Media::Picture *current = &workingPicture(m_planar, picture.dominance(), picture.physicalDominance(), display);
    if (current->isNull())
        return false;
    Media::PictureUtils::convertDisplay(*current, picture);

    // One field of a tall picture: half the lines to convert and upload, and no combing.
    if (display.height() >= 480) {
        // Halves the height as textureSize() does, so a 720×288 field of 720×576 needs no scaling
        // when the texture keeps that size.
        Media::Picture &field = workingPicture(m_field, Media::FrameFormat::DominanceProgressive,
            Media::FrameFormat::PhysicalDominanceUndefined, QSize(display.width(), display.height() / 2));
        Media::PictureUtils::copyOneField(field, *current, true);
        current = &field;
    }

    const QSize texture = textureSize(display, npotTextures);
    // A size a file declares must not wrap the byte count.
    if (qint64(texture.width()) * texture.height() * 3 > std::numeric_limits<int>::max()) {
        qCWarning(lcLibrary) << "GLTextureBuilder: picture too large for a texture:" << display;
        return false;
    }
    const QSize currentSize(current->displaySize().width(), current->displaySize().height());
    if (texture != currentSize) {
        Media::Picture &scaled = workingPicture(m_scaled, current->dominance(), current->physicalDominance(), texture);
        m_scaler.scaleAndConvert(scaled, *current);
        current = &scaled;
    }

    const Media::FrameSize size(texture.width(), texture.height());
    // The check above keeps this int product from overflowing.
    m_bytes.resize(texture.width() * texture.height() * 3);
    const quint8 *y = current->yPlane().mem().constQuint8Ptr();
    const quint8 *cb = current->uPlane().mem().constQuint8Ptr();
    const quint8 *cr = current->vPlane().mem().constQuint8Ptr();
    quint8 *out = reinterpret_cast<quint8 *>(m_bytes.data());
    // The Rgb branch passes one size twice, because any scaling is already done.
    if (packing == Packing::YCbCr)
        Media::convert_yuv444p_to_yuv444(size, y, cb, cr, out);
    else
        Media::scale_yuv444p_to_rgb(size, size, y, cb, cr, out);
    m_size = texture;
    return true;
}
