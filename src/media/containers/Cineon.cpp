#include "media/containers/Cineon.h"
#include "LibraryLogging.h"

#include "media/core/FrameRate.h"
#include "media/pictures/ColorTable.h"

#include <QDebug>
#include <QFile>
#include <QIODevice>

#include <cmath>
#include <cstring>
#include <limits>

namespace Cineon {

namespace {

const int headerBytes = 2048;

const int cineonBlocks[] = {192, 488, 32, 312, 1024};
const char *const cineonBlockNames[]
    = {"CineonFileInfo", "CineonImageInfo", "CineonDataFormat", "CineonOrigination", "CineonReserved"};
const int dpxBlocks[] = {768, 640, 256, 256, 128};
const char *const dpxBlockNames[]
    = {"DPXFileInfo", "ImageInfo", "DPXImageOrientation", "DPXMotionPictureFilmHeader", "DPXTelevisionHeader"};

const quint32 cineonMagic = 0x802A5FD7;
const quint32 dpxMagic = 0x53445058; // "SDPX" read big-endian

bool machineIsBigEndian()
{
    return QSysInfo::ByteOrder == QSysInfo::BigEndian;
}

quint32 machineWord(const unsigned char *bytes)
{
    quint32 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The largest block one picture may take (blocks are sized by a signed 32-bit count).
const qint64 maxPictureBytes = std::numeric_limits<qint32>::max();

Media::Picture packedPicture(
    Media::FrameFormat::PixelPacking packing, int width, int height, const Mem::BlockRef &pixels, int stride)
{
    return Media::Picture::packed(packing, Media::FrameFormat::DominanceProgressive,
        Media::FrameFormat::PhysicalDominanceUndefined, Media::FrameGeometry::simple(width, height), pixels.section(),
        stride, Media::ColorTable());
}

unsigned int decimationStep(unsigned int size, unsigned int requested)
{
    if (requested == 0)
        return 1;
    unsigned int step = 1;
    while ((size / step) > requested && step < (1u << 30))
        step *= 2;
    return step;
}

void encodeInto(StillImageMetadata &result, Media::VideoEncoding encoding, const Media::Picture &picture)
{
    result.picture = Media::OwnedPicture::createByCopying(picture);
    encoding.setPixelPacking(result.picture.picture().pixelPacking());
    encoding.setGeometry(result.picture.picture().geometry());
    result.encoding = encoding;
}

} // namespace

std::array<YUVTriple<unsigned short>, 6> YUVTriplesFromYUYVBuffer(const unsigned char *group)
{
    unsigned short values[12];
    for (int word = 0; word < 4; ++word) {
        const quint32 bits = qFromBigEndian<quint32>(group + 4 * word);
        values[3 * word] = (bits >> 22) & 0x3FF;
        values[3 * word + 1] = (bits >> 12) & 0x3FF;
        values[3 * word + 2] = (bits >> 2) & 0x3FF;
    }
    std::array<YUVTriple<unsigned short>, 6> triples;
    for (int pair = 0; pair < 3; ++pair) {
        const unsigned short cb = values[4 * pair];
        const unsigned short cr = values[4 * pair + 2];
        triples[2 * pair] = {values[4 * pair + 1], cb, cr};
        triples[2 * pair + 1] = {values[4 * pair + 3], cb, cr};
    }
    return triples;
}

quint32 make10Bituint32_t(const YUVTriple<unsigned short> &triple)
{
    const float y = triple.y / 1023.0f;
    const float cb = (triple.cb - 512) / 1023.0f;
    const float cr = (triple.cr - 512) / 1023.0f;
    const auto component = [](float value) {
        const float scaled = value * 1023.0f;
        if (!(scaled > 0.0f))
            return 0u;
        return scaled >= 1023.0f ? 1023u : unsigned(scaled);
    };
    const quint32 red = component(y + 1.403f * cr);
    const quint32 green = component(y - 0.344f * cb - 0.714f * cr);
    const quint32 blue = component(y + 1.77f * cb);
    return red << 20 | green << 10 | blue;
}

StillImageMetadata loadImage(const QString &path)
{
    StillImageMetadata result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "failed to open file" << path;
        return result;
    }
    unsigned char magic[4] = {0, 0, 0, 0};
    if (file.read(reinterpret_cast<char *>(magic), 4) != 4)
        return result;
    const quint32 word = machineWord(magic);
    if (word == qToBigEndian(dpxMagic) || word == qToLittleEndian(dpxMagic)) {
        DPXFile dpx(&file);
        StillImageMetadata read;
        const Media::Picture picture = dpx.load(Media::FrameSize(), &read);
        if (picture.isNull())
            return result;
        result.fileType = Util::FileType::dpx();
        result.startTimecode = read.startTimecode;
        encodeInto(result, read.encoding, picture);
    } else if (word == cineonMagic || word == qbswap(cineonMagic)) {
        CINFile cin(&file);
        const Media::Picture picture = cin.load(Media::FrameSize(), nullptr);
        if (picture.isNull())
            return result;
        result.fileType = Util::FileType::cin();
        encodeInto(result, Media::VideoEncoding::cineon(), picture);
    }
    return result;
}

// --- CineonFileBase

CineonFileBase::CineonFileBase(QIODevice *device)
    : m_device(device)
{
}

std::array<quint8, 1024> CineonFileBase::transferTable(PixelTransfer transfer)
{
    std::array<quint8, 1024> table;
    for (int j = 0; j < 1024; ++j) {
        if (transfer != Logarithmic) {
            table[j] = quint8(std::floor(j * 255.0 / 1024.0 + 0.5));
        } else if (j < 95) {
            table[j] = 0;
        } else if (j >= 685) {
            table[j] = 255;
        } else {
            // Printing density to display: reference black 95, white 685, film gamma 0.6, display gamma 1.7.
            const double x
                = std::pow(std::pow(10.0, (j - 685) * 0.0033333333333333335), 0.35294117647058826) * 319.6478601710603
                - 64.6478601710603;
            table[j] = quint8(qBound(0.0, std::floor(x + 0.5), 255.0));
        }
    }
    return table;
}

unsigned int CineonFileBase::calcPixelStep(unsigned int requestedWidth) const
{
    return decimationStep(unsigned(getWidth()), requestedWidth);
}

unsigned int CineonFileBase::calcLineStep(unsigned int requestedHeight) const
{
    return decimationStep(unsigned(getHeight()), requestedHeight);
}

bool CineonFileBase::readHeader(const int *blockSizes, int blockCount, const char *const *blockNames)
{
    m_header = QByteArray(headerBytes, 0);
    if (!m_device->seek(0))
        return false;
    int offset = 0;
    for (int block = 0; block < blockCount; ++block) {
        qCDebug(lcLibrary) << blockNames[block] << blockSizes[block];
        const qint64 got = m_device->read(m_header.data() + offset, blockSizes[block]);
        if (got < blockSizes[block])
            break; // the rest stays zero
        offset += blockSizes[block];
    }
    const unsigned char *magic = reinterpret_cast<const unsigned char *>(m_header.constData());
    const bool fileBigEndian = (magic[0] == 0x80 && magic[1] == 0x2A) || (magic[0] == 'S' && magic[1] == 'D');
    m_swap = fileBigEndian != machineIsBigEndian();
    return true;
}

quint8 CineonFileBase::headerByte(int offset) const
{
    return quint8(m_header.at(offset));
}

quint32 CineonFileBase::headerWord(int offset) const
{
    return FourByteReorderable<quint32>(
        machineWord(reinterpret_cast<const unsigned char *>(m_header.constData()) + offset))
        .value(m_swap);
}

float CineonFileBase::headerFloat(int offset) const
{
    const quint32 bits = headerWord(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool CineonFileBase::seekToImageData(qint64 imageBytes, const char *who)
{
    const qint64 offset = headerWord(4);
    if (!m_device->seek(offset)) {
        qCWarning(lcLibrary).nospace() << who << ": failed to seek";
        return false;
    }
    const qint64 available = m_device->size() - offset;
    if (imageBytes > available) {
        qCWarning(lcLibrary).nospace() << who << ": image data of " << imageBytes << " bytes at " << offset
                                       << " runs past the end of the file (" << qMax<qint64>(available, 0)
                                       << " bytes there)";
        return false;
    }
    return true;
}

bool CineonFileBase::allocatePixels(qint64 bytes)
{
    if (bytes <= 0 || bytes > maxPictureBytes) {
        qCWarning(lcLibrary) << "CineonFileBase: a picture of" << bytes << "bytes is refused";
        return false;
    }
    m_pixels = Mem::BlockRef::allocate(qint32(bytes));
    return !m_pixels.isNull();
}

Media::Picture CineonFileBase::do10BitTo8BitConversion(Media::FrameSize requested, PixelTransfer transfer)
{
    const unsigned int pixelStep = calcPixelStep(requested.isNull() ? 0 : unsigned(qMax(requested.width(), 0)));
    const unsigned int lineStep = calcLineStep(requested.isNull() ? 0 : unsigned(qMax(requested.height(), 0)));
    const int width = getWidth();
    const int height = getHeight();
    const int outWidth = int(unsigned(width) / pixelStep);
    const int outHeight = int(unsigned(height) / lineStep);
    const qint64 lineBytes = getStride();
    const int outStride = int(lineBytes / pixelStep);
    if (outWidth <= 0 || outHeight <= 0 || !allocatePixels(qint64(outStride) * outHeight))
        return Media::Picture();

    const std::array<quint8, 1024> table = transferTable(transfer);
    const int shifts = getComponentShiftSizes();
    const int redShift = (shifts >> 16) & 0xFF;
    const int greenShift = (shifts >> 8) & 0xFF;
    const int blueShift = shifts & 0xFF;
    QByteArray line(int(lineBytes), 0);
    unsigned char *out = m_pixels->startPtr();
    for (int y = 0; y < outHeight; ++y) {
        const qint64 got = m_device->read(line.data(), lineBytes);
        if (got < lineBytes)
            std::memset(line.data() + qMax<qint64>(got, 0), 0, size_t(lineBytes - qMax<qint64>(got, 0)));
        unsigned char *target = out + qint64(y) * outStride;
        const unsigned char *in = reinterpret_cast<const unsigned char *>(line.constData());
        for (int x = 0; x < outWidth; ++x) {
            const quint32 word
                = FourByteReorderable<quint32>(machineWord(in + qint64(x) * pixelStep * 4)).value(m_swap);
            const quint32 pixel = 0xFF000000u | quint32(table[(word >> redShift) & 0x3FF]) << 16
                | quint32(table[(word >> greenShift) & 0x3FF]) << 8 | table[(word >> blueShift) & 0x3FF];
            std::memcpy(target + 4 * x, &pixel, 4); // lines may have odd padding
        }
        if (lineStep > 1 && !m_device->seek(m_device->pos() + lineBytes * (lineStep - 1)))
            break;
    }
    return packedPicture(Media::FrameFormat::PackingBGRA, outWidth, outHeight, m_pixels, outStride);
}

// --- CINFile

CINFile::CINFile(QIODevice *device)
    : CineonFileBase(device)
{
}

int CINFile::getWidth() const
{
    return int(headerWord(200));
}

int CINFile::getHeight() const
{
    return int(headerWord(204));
}

int CINFile::getStride() const
{
    const quint32 padding = headerWord(684);
    return int(qint64(getWidth()) * 4 + (padding < 4 ? padding : 0));
}

int CINFile::getBitDepth() const
{
    return headerByte(198);
}

int CINFile::getComponentShiftSizes() const
{
    return headerByte(681) == 6 ? (20 << 16 | 10 << 8 | 0) : (22 << 16 | 12 << 8 | 2);
}

bool CINFile::isValidSignature(FourByteReorderable<unsigned int> signature)
{
    return signature.value(false) == cineonMagic || signature.value(true) == cineonMagic;
}

Media::Picture CINFile::load(Media::FrameSize requested, StillImageMetadata *)
{
    if (!readHeader(cineonBlocks, 5, cineonBlockNames))
        return Media::Picture();
    const quint32 width = headerWord(200);
    const quint32 height = headerWord(204);
    const quint8 orientation = headerByte(192);
    const quint8 packing = headerByte(681);
    if (width == 0 || height == 0 || orientation > 1 || (packing != 5 && packing != 6) || headerByte(680) != 0
        || getBitDepth() != 10)
        return Media::Picture();
    // Checked in 64 bits before the widths and the image data are trusted.
    const qint64 lineBytes = qint64(width) * 4 + 3;
    if (width > quint32(std::numeric_limits<int>::max() / 4 - 1) || height > quint32(std::numeric_limits<int>::max())
        || lineBytes * height > maxPictureBytes) {
        qCWarning(lcLibrary) << "CINFile::load: a picture of" << width << "x" << height << "is refused";
        return Media::Picture();
    }
    if (!seekToImageData(qint64(getStride()) * height, "CINFile::load"))
        return Media::Picture();
    return do10BitTo8BitConversion(requested, Logarithmic);
}

// --- DPXFile

DPXFile::DPXFile(QIODevice *device)
    : CineonFileBase(device)
{
}

int DPXFile::getWidth() const
{
    return int(headerWord(772));
}

int DPXFile::getHeight() const
{
    return int(headerWord(776));
}

int DPXFile::descriptor() const
{
    return headerByte(800);
}

int DPXFile::getStride() const
{
    const qint64 width = getWidth();
    if (descriptor() == 50) {
        const int bytesPerPixel = getBitDepth() == 10 ? 4 : getBitDepth() == 16 ? 6 : 3;
        const quint32 padding = headerWord(812);
        return int(bytesPerPixel * width + (padding < quint32(bytesPerPixel) ? padding : 0));
    }
    if (descriptor() == 100 && getBitDepth() == 10)
        return int(width / 6 * 16);
    return 0;
}

int DPXFile::getBitDepth() const
{
    return headerByte(803);
}

int DPXFile::getComponentShiftSizes() const
{
    return 22 << 16 | 12 << 8 | 2;
}

bool DPXFile::isValidSignature(FourByteReorderable<unsigned int> signature)
{
    return signature.value(false) == qToBigEndian(dpxMagic) || signature.value(true) == qToBigEndian(dpxMagic);
}

Media::Picture DPXFile::load(Media::FrameSize requested, StillImageMetadata *metadata)
{
    readHeader(dpxBlocks, 5, dpxBlockNames);
    Media::Picture picture;
    Media::VideoEncoding encoding;
    const quint32 width = headerWord(772);
    const quint32 height = headerWord(776);
    // Every form takes at most 6 bytes a pixel; anything larger than one block is refused
    // before its image data is looked for.
    const bool sizeFits = width > 0 && height > 0 && width <= quint32(std::numeric_limits<int>::max() / 8)
        && height <= quint32(std::numeric_limits<int>::max()) && qint64(width) * 6 * height <= maxPictureBytes;
    if (!sizeFits) {
        qCWarning(lcLibrary) << "DPXFile::load: a picture of" << width << "x" << height << "is refused";
    } else if (!m_device->seek(headerWord(4))) {
        qCWarning(lcLibrary) << "DPXFile::load: failed to seek";
    } else if (descriptor() == 50) {
        picture = loadRGB(requested, headerByte(801) == 3 ? Logarithmic : Linear);
        switch (getBitDepth()) {
        case 8:
            encoding = Media::VideoEncoding::dpxRgb8();
            break;
        case 10:
            encoding = Media::VideoEncoding::dpxRgb10();
            break;
        case 16:
            encoding = Media::VideoEncoding::dpxRgb16();
            break;
        default:
            qCWarning(lcLibrary) << "No encoding for bit depth" << getBitDepth();
        }
    } else if (descriptor() == 100) {
        picture = loadYUV(requested);
        encoding = Media::VideoEncoding::dpxYuv10();
    } else {
        qCWarning(lcLibrary) << "DPXFile::load: is unsupported colour format";
    }
    if (metadata) {
        metadata->encoding = encoding;
        metadata->startTimecode = readTimecodeFromHeader();
    }
    return picture;
}

Media::Picture DPXFile::loadRGB(Media::FrameSize requested, PixelTransfer transfer)
{
    const int width = getWidth();
    const int height = getHeight();
    const int bits = getBitDepth();
    if (bits == 10) {
        if (!seekToImageData(qint64(getStride()) * height, "DPXFile::loadRGB"))
            return Media::Picture();
        return do10BitTo8BitConversion(requested, transfer);
    }
    if (bits != 8 && bits != 16)
        return Media::Picture();
    // Writers end each line on a 32-bit word, as SMPTE 268M asks; lines that follow each other
    // without that padding are taken when the file holds no more than that.
    const qint64 lineBytes = qint64(width) * (bits == 8 ? 3 : 6);
    const qint64 alignedLineBytes = (lineBytes + 3) & ~qint64(3);
    const qint64 available = m_device->size() - qint64(headerWord(4));
    const qint64 fileLineBytes = alignedLineBytes * height <= available ? alignedLineBytes : lineBytes;
    const qint64 bytes = lineBytes * height;
    if (!seekToImageData(fileLineBytes * height, "DPXFile::loadRGB") || !allocatePixels(bytes))
        return Media::Picture();
    unsigned char *out = m_pixels->startPtr();
    for (int y = 0; y < height; ++y) {
        unsigned char *line = out + y * lineBytes;
        const qint64 got = m_device->read(reinterpret_cast<char *>(line), lineBytes);
        if (got < lineBytes)
            std::memset(line + qMax<qint64>(got, 0), 0, size_t(lineBytes - qMax<qint64>(got, 0)));
        if (fileLineBytes > lineBytes && !m_device->seek(m_device->pos() + fileLineBytes - lineBytes))
            break;
    }
    if (bits == 16 && m_swap) {
        quint16 *samples = reinterpret_cast<quint16 *>(out);
        for (qint64 i = 0; i < bytes / 2; ++i)
            samples[i] = qbswap(samples[i]);
    }
    return packedPicture(bits == 8 ? Media::FrameFormat::PackingRGB : Media::FrameFormat::PackingRGB16, width, height,
        m_pixels, int(lineBytes));
}

Media::Picture DPXFile::loadYUV(Media::FrameSize)
{
    if (getBitDepth() != 10) {
        qCWarning(lcLibrary) << "DPXFile::loadYUV() bit-depth unsupported";
        return Media::Picture();
    }
    return loadYUV10Bit();
}

Media::Picture DPXFile::loadYUV10Bit()
{
    // Three 16-bit words a pixel, 10 bits each at the top ("rgb10_6"): the 10-bit RGB words of
    // this layout have no packing of their own that pictures could be converted from.
    const int width = getWidth();
    const int height = getHeight();
    const qint64 pixels = qint64(width) * height;
    const qint64 groups = pixels / 6;
    const int stride = width * 6;
    if (!seekToImageData(groups * 16, "DPXFile::loadYUV10Bit") || !allocatePixels(pixels * 6))
        return Media::Picture();
    unsigned char *out = m_pixels->startPtr();
    std::memset(out, 0, size_t(pixels * 6));
    quint16 *target = reinterpret_cast<quint16 *>(out);
    unsigned char group[16];
    for (qint64 g = 0; g < groups; ++g) {
        const qint64 got = m_device->read(reinterpret_cast<char *>(group), 16);
        if (got < 16)
            std::memset(group + qMax<qint64>(got, 0), 0, size_t(16 - qMax<qint64>(got, 0)));
        for (const YUVTriple<unsigned short> &triple : YUVTriplesFromYUYVBuffer(group)) {
            const quint32 word = make10Bituint32_t(triple);
            target[0] = quint16(((word >> 20) & 0x3FF) << 6);
            target[1] = quint16(((word >> 10) & 0x3FF) << 6);
            target[2] = quint16((word & 0x3FF) << 6);
            target += 3;
        }
    }
    return packedPicture(Media::FrameFormat::PackingUnnamed37, width, height, m_pixels, stride);
}

Media::Timecode DPXFile::readTimecodeFromHeader() const
{
    const auto rateFrom = [this](int offset, bool *inRange) {
        const float fps = headerFloat(offset);
        *inRange = fps >= 0.0f && fps <= 1000.0f;
        // 0 is the usual "not given"; it has no rate and needs no warning.
        return *inRange && fps > 0.0f ? Media::FrameRate::fromFps(fps) : Media::FrameRate();
    };
    bool inRange = false;
    Media::FrameRate rate = rateFrom(1724, &inRange);
    if (!inRange)
        return Media::Timecode();
    if (rate.isNull()) {
        rate = rateFrom(1940, &inRange);
        if (!inRange || rate.isNull())
            return Media::Timecode();
    }
    const quint32 smpte = headerWord(1920);
    if (smpte & 0x80000000u)
        return Media::Timecode::fromFrameCount(0, rate);
    return Media::Timecode::fromSMPTE(smpte, rate);
}

Media::Timecode DPXFile::readKeykodeFromHeader() const
{
    return Media::Timecode();
}

} // namespace Cineon
