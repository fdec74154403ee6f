#include "media/containers/ImageSeqVideoStream.h"
#include "LibraryLogging.h"

#include "media/codeckit/PngDecoder.h"
#include "media/containers/Cineon.h"
#include "media/containers/ImageMagick.h"
#include "media/pictures/Bands.h"
#include "media/pictures/Picture.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace Media {

namespace {

// Images read ahead of the read position while a PNG sequence is read in order, each on a thread
// of its own: three decode at the same time, each into a picture of its own.
const int ReadAheadDepth = 3;

VideoEncoding stillEncoding(const Util::FileType &type, const Picture &picture)
{
    VideoEncoding encoding;
    if (type == Util::FileType::bmp())
        encoding = VideoEncoding::bmp();
    else if (type == Util::FileType::png())
        encoding = VideoEncoding::png();
    else if (type == Util::FileType::jpeg())
        encoding = VideoEncoding::jpeg();
    else if (type == Util::FileType::jpeg2000())
        encoding = VideoEncoding::jpeg2000();
    else
        encoding = VideoEncoding::tiff();
    encoding.setPixelPacking(picture.pixelPacking());
    encoding.setGeometry(picture.geometry());
    return encoding;
}

// A PNG of a form the codec kit's decoder takes, as the picture Qt makes of it; null for any
// other form, which Qt reads then. Touches nothing but the decoder: it may run on any thread.
StillImageMetadata kitPngStill(const QString &path, CodecKit::PngDecoder &decoder)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return StillImageMetadata();
    QByteArray bytes = file.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    if (!CodecKit::PngDecoder::takesForm(data, bytes.size()))
        return StillImageMetadata();
    // The chunks are walked before the decoder sees them, as for Qt's reader; a file they
    // refuse goes to Qt, which refuses it with its warning.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly) || !UtilImage::refusedChunks(&buffer).isEmpty()
        || !decoder.decode(data, bytes.size()))
        return StillImageMetadata();
    const int width = decoder.width();
    const int height = decoder.height();
    if (width > UtilImage::MaximumSide || height > UtilImage::MaximumSide
        || qint64(width) * height * 4 > UtilImage::MaximumDecodedBytes)
        return StillImageMetadata();
    // The samples Qt gives: B, G, R and A (255 for RGB) from the lowest address on.
    OwnedPicture target(FrameFormat::PackingBGRA, FrameFormat::DominanceUndefined,
        FrameFormat::PhysicalDominanceUndefined, FrameGeometry::simple(width, height), ColorTable());
    const Plane plane = target.picture().yPlane();
    if (plane.isNull() || plane.fullBytesPerLine() < 4 * width)
        return StillImageMetadata();
    uint8_t *lines = plane.mem().quint8Ptr();
    const int stride = plane.fullBytesPerLine();
    Bands::run(height, Bands::countForWidth(width, 2),
        [&](int first, int count) { decoder.writeBgra(lines, stride, first, count); });
    StillImageMetadata still;
    still.fileType = Util::FileType::png();
    still.picture = target;
    still.encoding = stillEncoding(still.fileType, still.picture.picture());
    return still;
}

} // namespace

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
    // Frame 0 is read next as a rule: once is enough.
    m_firstStill = first;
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

// The images read ahead finish first: their threads read the folder's files.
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
    StillImageMetadata still = takeReadAhead(m_position);
    if (still.picture.picture().isNull())
        still = readImage();
    if (still.picture.picture().isNull())
        return nullptr;
    ++m_position;
    readAhead();
    return new PicturePacket(still.picture);
}

StillImageMetadata ImageSeqVideoStream::takeReadAhead(int position)
{
    StillImageMetadata still;
    if (position == 0 && !m_firstStill.picture.picture().isNull())
        still = m_firstStill;
    m_firstStill = StillImageMetadata();
    // Images read ahead of another position (before a seek) are dropped once they are done.
    while (!m_readAhead.empty() && m_readAhead.front().position != position)
        m_readAhead.pop_front();
    if (!m_readAhead.empty()) {
        StillImageMetadata ahead = m_readAhead.front().still.get();
        m_readAhead.pop_front();
        if (ahead.picture.picture().isNull())
            m_kitPng = false;
        else if (still.picture.picture().isNull())
            still = ahead;
    }
    return still;
}

void ImageSeqVideoStream::readAhead()
{
    if (m_fileType != Util::FileType::png() || !m_useQtReader || !m_kitPng)
        return;
    int next = m_readAhead.empty() ? m_position : m_readAhead.back().position + 1;
    while (int(m_readAhead.size()) < ReadAheadDepth && next < m_dir->imageCount()) {
        const QString path = m_dir->pathForIndex(next);
        m_readAhead.push_back({next, std::async(std::launch::async, [path]() {
                                   CodecKit::PngDecoder decoder;
                                   return kitPngStill(path, decoder);
                               })});
        ++next;
    }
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
    if (frame != 0)
        m_firstStill = StillImageMetadata();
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
    if (m_fileType == Util::FileType::png() && m_useQtReader && m_kitPng) {
        if (!m_pngDecoder)
            m_pngDecoder.reset(new CodecKit::PngDecoder);
        StillImageMetadata still = kitPngStill(path, *m_pngDecoder);
        if (!still.picture.picture().isNull())
            return still;
        // A sequence is one form as a rule: the others go to Qt from now on.
        m_kitPng = false;
    }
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
    still.encoding = stillEncoding(m_fileType, still.picture.picture());
    return still;
}

} // namespace Media
