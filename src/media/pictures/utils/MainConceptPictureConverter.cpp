#include "media/pictures/utils/MainConceptPictureConverter.h"
#include "LibraryLogging.h"

#include "media/pictures/Packing.h"
#include "media/pictures/Picture.h"

namespace Media {

Q_LOGGING_CATEGORY(LOG_mediaMainConceptPictureConverter, "media.pictureConverter.mainconcept", QtInfoMsg)

class MainConceptPictureConverter::Impl
{
public:
    Impl(VideoEncoding::ColorRange sourceRange, VideoEncoding::ColorRange destRange)
        : sourceRange(sourceRange)
        , destRange(destRange)
    {
    }
    virtual ~Impl() = default;

    std::unique_ptr<CodecKit::ColorConverter> kit;
    VideoEncoding::ColorRange sourceRange;
    VideoEncoding::ColorRange destRange;
};

// YCbCr samples are studio range unless a range is given, as the program's own kernels read
// and write them: one picture shows with the same levels whichever path converts it.
MainConceptPictureConverter::MainConceptPictureConverter()
    : m_impl(new Impl(VideoEncoding::ColorRangeLegal, VideoEncoding::ColorRangeLegal))
{
}

MainConceptPictureConverter::MainConceptPictureConverter(const FrameSize &sourceSize,
    FrameFormat::PixelPacking sourcePacking, const FrameSize &destSize, FrameFormat::PixelPacking destPacking)
    : PictureConverter(sourceSize, sourcePacking, destSize, destPacking)
    , m_impl(new Impl(VideoEncoding::ColorRangeLegal, VideoEncoding::ColorRangeLegal))
{
}

MainConceptPictureConverter::MainConceptPictureConverter(const FrameSize &sourceSize,
    FrameFormat::PixelPacking sourcePacking, VideoEncoding::ColorRange sourceRange, const FrameSize &destSize,
    FrameFormat::PixelPacking destPacking, VideoEncoding::ColorRange destRange)
    : PictureConverter(sourceSize, sourcePacking, destSize, destPacking)
    , m_impl(new Impl(sourceRange, destRange))
{
}

MainConceptPictureConverter::~MainConceptPictureConverter()
{
    if (isInitialized())
        deinitialize();
    delete m_impl;
}

CodecKit::PixelFormat MainConceptPictureConverter::getFormat(FrameFormat::PixelPacking packing)
{
    switch (packing) {
    case FrameFormat::PackingUYVY422:
        return CodecKit::FormatUyvy;
    case FrameFormat::PackingYUV422:
        return CodecKit::FormatYuyv;
    case FrameFormat::PackingUYVY10:
        return CodecKit::FormatV210;
    case FrameFormat::PackingYUV420P:
        return CodecKit::FormatI420;
    case FrameFormat::PackingYUV444P:
        return CodecKit::FormatYv24;
    case FrameFormat::PackingYUV444P10:
        return CodecKit::FormatYv24TenBit;
    case FrameFormat::PackingYUV444P12:
        return CodecKit::FormatYv24TwelveBit;
    case FrameFormat::PackingYUV422P:
        return CodecKit::FormatYv16;
    case FrameFormat::PackingRGB:
        return CodecKit::FormatRgb24;
    case FrameFormat::PackingRGB16P:
        return CodecKit::FormatRgb16Planar;
    case FrameFormat::PackingRGB12P:
        return CodecKit::FormatRgb12Planar;
    case FrameFormat::PackingARGB16:
        return CodecKit::FormatArgb16;
    default:
        return CodecKit::FormatNone;
    }
}

bool MainConceptPictureConverter::initialize()
{
    if (getFormat(sourcePacking()) == CodecKit::FormatNone) {
        qCWarning(lcLibrary) << "initialize fails: invalid source pixel packing";
        return false;
    }
    if (getFormat(destPacking()) == CodecKit::FormatNone) {
        qCWarning(lcLibrary) << "initialize fails: invalid destination pixel packing";
        return false;
    }
    m_impl->kit = CodecKit::ColorConverter::create();
    if (!m_impl->kit) {
        qCWarning(lcLibrary) << "Can't create converter.\n";
        return false;
    }
    setInitialized(true);
    return true;
}

bool MainConceptPictureConverter::deinitialize()
{
    if (isInitialized()) {
        m_impl->kit.reset();
        setInitialized(false);
    }
    return true;
}

namespace {

// The bytes of one line of the plane the kit takes for a window of that width (-1 for a format
// it does not describe here).
qint64 kitLineBytes(CodecKit::PixelFormat format, int plane, int width)
{
    const qint64 pairs = (qint64(width) + 1) / 2;
    switch (format) {
    case CodecKit::FormatUyvy:
    case CodecKit::FormatYuyv:
        return pairs * 4;
    case CodecKit::FormatV210:
        return (qint64(width) + 47) / 48 * 128;
    case CodecKit::FormatI420:
    case CodecKit::FormatYv16:
        return plane == 0 ? width : pairs;
    case CodecKit::FormatYv24:
        return width;
    case CodecKit::FormatYv24TenBit:
    case CodecKit::FormatYv24TwelveBit:
    case CodecKit::FormatRgb16Planar:
    case CodecKit::FormatRgb12Planar:
        return qint64(width) * 2;
    case CodecKit::FormatRgb24:
        return qint64(width) * 3;
    case CodecKit::FormatArgb16:
        return qint64(width) * 8;
    default:
        return -1;
    }
}

qint64 kitLines(CodecKit::PixelFormat format, int plane, int height)
{
    return format == CodecKit::FormatI420 && plane > 0 ? (qint64(height) + 1) / 2 : height;
}

} // namespace

bool MainConceptPictureConverter::initFrame(
    CodecKit::FrameDescription *frame, CodecKit::PixelFormat format, const Picture &picture)
{
    const FrameGeometry geometry = picture.geometry();
    const Packing packing(picture.pixelPacking());
    const int top = geometry.displayTop();
    const int left = geometry.displayLeft();
    const int planeCount = qMin(picture.planes(), CodecKit::planeCount(format));
    const int yLines = picture.yPlane().lineCount();
    // Packed 4:2:2 keeps two pixels with their chroma in four bytes: a left edge between them is
    // inside a block.
    if ((format == CodecKit::FormatUyvy || format == CodecKit::FormatYuyv) && left % 2 != 0)
        return false;
    for (int plane = 0; plane < planeCount; ++plane) {
        const Plane &source = picture.plane(plane);
        // "v210" groups six pixels in 16 bytes; its lines are padded, so the offset is counted here.
        const bool v210 = picture.pixelPacking() == FrameFormat::PackingUYVY10;
        const int blockPixels = packing.pixelsPerBlock(plane);
        if (source.isNull() || (blockPixels > 1 && left % blockPixels != 0))
            return false;
        // Chroma planes of fewer lines (4:2:0) start at their share of the display top.
        const int ratio = plane == 0 || source.lineCount() == 0 ? 1 : qMax(1, yLines / source.lineCount());
        const int leftBytes = left <= 0 ? 0 : (v210 ? left / 6 * 16 : packing.bytesPerLine(left, plane));
        quint8 *start = source.line(top / ratio).quint8Ptr();
        if (!start)
            return false;
        // The kit reads and writes the window's samples as libswscale counts them, rounding the
        // chroma of odd sizes up where the planes round down: a window it would run past the
        // plane with cannot be described.
        const Mem::Section memory = source.mem();
        const qint64 lineBytes = kitLineBytes(format, plane, geometry.displaySize().width());
        const qint64 lines = kitLines(format, plane, geometry.displaySize().height());
        const qint64 end
            = qint64(start - memory.quint8Ptr()) + leftBytes + (lines - 1) * source.fullBytesPerLine() + lineBytes;
        if (lineBytes < 0 || lines <= 0 || end > memory.size())
            return false;
        frame->planes[plane] = start + leftBytes;
        frame->strides[plane] = source.fullBytesPerLine();
    }
    frame->width = geometry.displaySize().width();
    frame->height = geometry.displaySize().height();
    frame->format = format;
    if (format == CodecKit::FormatYv24 || format == CodecKit::FormatYv24TenBit
        || format == CodecKit::FormatYv24TwelveBit || format == CodecKit::FormatYv16) {
        std::swap(frame->planes[1], frame->planes[2]);
        std::swap(frame->strides[1], frame->strides[2]);
    }
    return true;
}

bool MainConceptPictureConverter::convert(const Picture &source, Picture &destination, int, int)
{
    if (source.pixelPacking() != sourcePacking() || destination.pixelPacking() != destPacking())
        qCWarning(LOG_mediaMainConceptPictureConverter)
            << "convert: picture pixel packing should match the converter's pixel packing";
    const CodecKit::PixelFormat sourceFormat = getFormat(source.pixelPacking());
    if (sourceFormat == CodecKit::FormatNone) {
        qCWarning(lcLibrary) << "convert fails: invalid source pixel packing";
        return false;
    }
    const CodecKit::PixelFormat destFormat = getFormat(destination.pixelPacking());
    if (destFormat == CodecKit::FormatNone) {
        qCWarning(lcLibrary) << "convert fails: invalid destination pixel packing";
        return false;
    }
    if (!m_impl->kit) {
        qCWarning(lcLibrary) << "convert fails: converter not initialised";
        return false;
    }
    CodecKit::FrameDescription sourceFrame;
    CodecKit::FrameDescription destFrame;
    initFrame(&sourceFrame, sourceFormat, source);
    initFrame(&destFrame, destFormat, destination);
    const bool progressive = FrameFormat::Dominance(source.dominance()) == FrameFormat::DominanceProgressive
        || source.dominance() == FrameFormat::DominanceProgressiveUnnamed;
    sourceFrame.colorRange = m_impl->sourceRange;
    sourceFrame.progressive = progressive;
    destFrame.colorRange = m_impl->destRange;
    destFrame.progressive = progressive;
    const int result = m_impl->kit->transform(destFrame, sourceFrame, fastMode());
    if (result != CodecKit::ResultOk) {
        qCWarning(lcLibrary) << QString::asprintf("UCC error %d\n", result);
        return false;
    }
    return true;
}

} // namespace Media
