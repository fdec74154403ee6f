#include "media/decoders/JfifDecoder.h"
#include "LibraryLogging.h"

#include "media/pictures/utils/PictureUtils.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>

namespace Media {

namespace {

// fromQImage takes 32-bit images only; grey JPEGs come out as 8-bit grey.
QImage thirtyTwoBit(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// The next JPEG image in the buffer, read on from where the previous one ended; null when it
// cannot be read or its header declares more than the limit (tooLarge is then set).
QImage readField(QBuffer &buffer, const QSize &limit, bool &tooLarge)
{
    QImageReader reader(&buffer, "JPG");
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > limit.width() || declared.height() > limit.height())) {
        qCWarning(lcLibrary) << "JfifDecoder: fields of" << declared << "do not fit the frame" << limit.width() << "x"
                             << limit.height() * 2;
        tooLarge = true;
        return QImage();
    }
    return reader.read();
}

} // namespace

JfifDecoder::JfifDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
{
}

JfifDecoder::~JfifDecoder() = default;

int JfifDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    m_imageHolder = Mem::BlockRef();
    m_picture = Picture();
    m_haveFrame = false;
    const Maybe<FrameFormat::Dominance> dominance = encoding().dominance();
    if (dominance && dominance.value() == FrameFormat::DominanceProgressive)
        decodeNormal(data);
    else
        decodeSeparateFields(data);
    if (m_picture.isNull()) {
        qCWarning(lcLibrary) << "JfifDecoder::decodeSomeData: Failed to decode data";
        return 0;
    }
    m_haveFrame = true;
    bytesUsed = data.size();
    return 2;
}

void JfifDecoder::decodeNormal(Mem::ConstSection data)
{
    // Read header first: a picture larger than the frame is refused before it is decoded.
    const FrameSize size = encoding().encodedSize();
    const QSize frame = size.width() > 0 && size.height() > 0 ? QSize(size.width(), size.height()) : QSize();
    const QImage image = UtilImage::readImage(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data.constUcharPtr()), data.size()), "JPG", QSize(),
        frame);
    if (image.isNull())
        return;
    m_image = thirtyTwoBit(image);
    m_picture = Picture::fromQImage(m_image, m_imageHolder);
    m_picture.setDominance(FrameFormat::DominanceProgressive);
}

void JfifDecoder::decodeSeparateFields(Mem::ConstSection data)
{
    QByteArray bytes(reinterpret_cast<const char *>(data.constUcharPtr()), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const FrameSize size = encoding().encodedSize();
    // Fields larger than the frame are refused from their headers, before decoding them.
    const QSize largestField(size.width(), (size.height() + 1) / 2);
    bool tooLarge = false;
    QImage first = readField(buffer, largestField, tooLarge);
    if (first.isNull()) {
        if (!tooLarge)
            qCWarning(lcLibrary) << "JfifDecoder: failed to load first field";
        return;
    }
    QImage second = readField(buffer, largestField, tooLarge);
    if (second.isNull()) {
        if (!tooLarge)
            qCWarning(lcLibrary) << "JfifDecoder: failed to load second field";
        return;
    }
    first = thirtyTwoBit(first);
    second = thirtyTwoBit(second);
    const Maybe<FrameFormat::Dominance> dominance = encoding().dominance();
    const bool topFirst = dominance && dominance.value() == FrameFormat::DominanceTopFieldFirst;
    // The weave writes one field to the even lines and the other to the odd ones; a field
    // larger than its share of the frame would be written past it.
    const QImage &even = topFirst ? first : second;
    const QImage &odd = topFirst ? second : first;
    if (even.width() > size.width() || odd.width() > size.width() || even.height() > (size.height() + 1) / 2
        || odd.height() > size.height() / 2) {
        qCWarning(lcLibrary) << "JfifDecoder: fields" << first.size() << second.size() << "do not fit the frame"
                             << size.width() << "x" << size.height();
        return;
    }
    Mem::BlockRef firstHolder;
    Mem::BlockRef secondHolder;
    const Picture firstField = Picture::fromQImage(first, firstHolder);
    const Picture secondField = Picture::fromQImage(second, secondHolder);
    if (firstField.isNull() || secondField.isNull())
        return;
    m_image = QImage(size.width(), size.height(), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    m_picture = Picture::fromQImage(m_image, m_imageHolder);
    if (m_picture.isNull())
        return;
    if (topFirst)
        PictureUtils::interlace(m_picture, firstField, secondField);
    else
        PictureUtils::interlace(m_picture, secondField, firstField);
    m_picture.setDominance(dominance ? dominance.value() : FrameFormat::DominanceUndefined);
}

Picture JfifDecoder::frame()
{
    m_haveFrame = false;
    return m_picture;
}

void JfifDecoder::notifySeeked()
{
    m_haveFrame = false;
    m_picture = Picture();
}

} // namespace Media
