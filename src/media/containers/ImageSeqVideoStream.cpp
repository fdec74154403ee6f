#include "media/containers/ImageSeqVideoStream.h"
#include "LibraryLogging.h"

#include "media/containers/Cineon.h"
#include "media/containers/ImageMagick.h"
#include "media/pictures/Picture.h"
#include "util/images/UtilImage.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>

namespace Media {

PicturePacket::~PicturePacket() = default;

Mem::ConstSection PicturePacket::data()
{
    return m_picture.mem();
}

ImageSeqVideoStream::ImageSeqVideoStream(const Util::FileType &type, const QDir &dir)
    : m_fileType(type)
    , m_dir(new ImageSeqDir(type, dir))
{
    m_packets.setPacketCountLimit(2);
    // Qt has no JPEG 2000 reader; the convert tool reads those from the start.
    if (m_fileType == Util::FileType::jpeg2000()) {
        m_useQtReader = false;
        m_useConvertTool = true;
    }
    const StillImageMetadata first = readImage();
    if (!first.encoding.isNull()) {
        m_encoding = first.encoding;
        m_generatedPictureSize = first.picture.picture().fullSize();
    }
    m_frameRate = first.startTimecode.frameRate();
    m_startTimecode = first.startTimecode;
    m_clipName = first.clipName;
    m_comments = first.comments;
    m_scene = first.scene;
    m_take = first.take;
}

ImageSeqVideoStream::~ImageSeqVideoStream() = default;

Mem::ConstSection ImageSeqVideoStream::getPacketByIndex(int index)
{
    return m_packets.getPacketByArrivalIndex(index);
}

Mem::ConstSection ImageSeqVideoStream::getData()
{
    while (!m_packets.haveUnconsumedData()) {
        AbstractPacket *packet = readMoreData();
        if (!packet)
            return Mem::ConstSection();
        m_packets.pushPacket(packet);
    }
    return m_packets.getUnconsumedData();
}

void ImageSeqVideoStream::consumeData(int bytes)
{
    m_packets.consume(bytes);
}

int ImageSeqVideoStream::frameCount()
{
    return m_dir->imageCount();
}

AbstractPacket *ImageSeqVideoStream::readMoreData()
{
    const StillImageMetadata still = readImage();
    if (still.picture.picture().isNull())
        return nullptr;
    ++m_position;
    return new PicturePacket(still.picture);
}

bool ImageSeqVideoStream::seek(int frame)
{
    if (frame < 0 || frame >= frameCount()) {
        qCWarning(lcLibrary) << "ImageSeqStream: seek to non-existent position" << frame;
        return false;
    }
    m_position = frame;
    // Arrival indexes stay frame numbers, and the next packet is the frame sought, not one read before.
    m_packets.flush(frame);
    return true;
}

DecimationFactor ImageSeqVideoStream::setPreferredSize(DecimationFactor)
{
    return DecimationFull;
}

StillImageMetadata ImageSeqVideoStream::readImage() const
{
    if (m_position < 0 || m_position >= m_dir->imageCount())
        return StillImageMetadata();
    const QString path = m_dir->pathForIndex(m_position);
    if (!QFileInfo::exists(path)) {
        qCWarning(lcLibrary) << "file does not exist at expected path" << path;
        return StillImageMetadata();
    }
    if (m_fileType == Util::FileType::dng()) {
        qCWarning(lcLibrary) << "DNG Image format not supported on this platform";
        return StillImageMetadata();
    }
    if (m_fileType == Util::FileType::exr()) {
        qCWarning(lcLibrary) << "OpenEXR Image format not supported on this platform";
        return StillImageMetadata();
    }
    if (m_fileType == Util::FileType::cin() || m_fileType == Util::FileType::dpx())
        return Cineon::loadImage(path);
    if (m_fileType == Util::FileType::ari()) {
        qCWarning(lcLibrary) << "ArriRaw Image format not supported on this platform";
        return StillImageMetadata();
    }
    if (m_fileType.isRawImage())
        return StillImageMetadata();
    if (m_fileType == Util::FileType::bmp() || m_fileType == Util::FileType::png()
        || m_fileType == Util::FileType::jpeg() || m_fileType == Util::FileType::tiff()
        || m_fileType == Util::FileType::jpeg2000())
        return readRasterImage(path);
    return StillImageMetadata();
}

StillImageMetadata ImageSeqVideoStream::readRasterImage(const QString &path) const
{
    QImage image;
    // The picture the last image read by Qt made, allocated anew and given to the reader, so
    // that an image of the same size and format is decoded straight into it.
    OwnedPicture target;
    if (m_useQtReader && !m_lastQtSize.isEmpty()) {
        target = OwnedPicture(FrameFormat::PackingBGRA, FrameFormat::DominanceUndefined,
            FrameFormat::PhysicalDominanceUndefined, FrameGeometry::simple(m_lastQtSize.width(), m_lastQtSize.height()),
            ColorTable());
        const Plane plane = target.picture().yPlane();
        // Only lines packed as Qt packs its own images: some readers write without the stride.
        if (!plane.isNull() && plane.fullBytesPerLine() == 4 * m_lastQtSize.width())
            image = QImage(plane.mem().ucharPtr(), m_lastQtSize.width(), m_lastQtSize.height(),
                plane.fullBytesPerLine(), m_lastQtFormat);
    }
    const uchar *targetBits = image.constBits();
    if (m_useQtReader) {
        image = UtilImage::readImageFile(path, m_fileType.standardSuffix().toLocal8Bit(), std::move(image));
        if (image.isNull()) {
            qCWarning(lcLibrary) << "failed to load image file using qimage" << path;
            m_useQtReader = false;
            m_useConvertTool = true;
        }
    }
    if (image.isNull() && m_useConvertTool) {
        image = ImageMagick::loadImage(path);
        if (image.isNull()) {
            qCWarning(lcLibrary) << "failed to load image file using imagemagick" << path;
            m_useConvertTool = false;
        }
    }
    if (image.isNull()) {
        qCWarning(lcLibrary) << "failed to load image file" << path;
        m_useQtReader = false;
        m_useConvertTool = false;
        return StillImageMetadata();
    }

    StillImageMetadata still;
    still.fileType = m_fileType;
    const bool decodedIntoTarget = targetBits && image.constBits() == targetBits;
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
        m_lastQtSize = image.size();
        m_lastQtFormat = image.format();
    } else {
        m_lastQtSize = QSize();
    }
    if (decodedIntoTarget) {
        still.picture = target;
    } else {
        // Pictures are made over 32-bit images only.
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        Mem::BlockRef holder;
        const Picture picture = Picture::fromQImage(image, holder);
        still.picture = OwnedPicture::createByCopying(picture);
    }
    if (m_fileType == Util::FileType::bmp())
        still.encoding = VideoEncoding::bmp();
    else if (m_fileType == Util::FileType::png())
        still.encoding = VideoEncoding::png();
    else if (m_fileType == Util::FileType::jpeg())
        still.encoding = VideoEncoding::jpeg();
    else if (m_fileType == Util::FileType::jpeg2000())
        still.encoding = VideoEncoding::jpeg2000();
    else
        still.encoding = VideoEncoding::tiff();
    still.encoding.setPixelPacking(still.picture.picture().pixelPacking());
    still.encoding.setGeometry(still.picture.picture().geometry());
    return still;
}

} // namespace Media
