#include "media/dnx/AvidDNXDecoder.h"
#include "LibraryLogging.h"

#include "media/codeckit/DnxKit.h"
#include "media/codeckit/ParallelTasks.h"
#include "media/dnx/AvidDNxHDCodec.h"
#include "media/kernels/Yuv444pOutputs.h"
#include "media/pictures/Bands.h"
#include "media/pictures/ColorTable.h"
#include "media/pictures/OwnedPicture.h"

#include <QDebug>

#include <cstdlib>

namespace Media {

namespace {

// The frame sizes at which initializeWithData counts the first frame as decoded: no smaller
// frame holds a VC-3 header.
constexpr int SmallestFrame = 45;

bool isPackingOf(FrameFormat::PixelPacking packing, VideoEncoding (*factory)())
{
    return packing == factory().pixelPacking();
}

uint32_t bitDepthOf(const VideoEncoding &encoding)
{
    const FrameFormat::PixelPacking packing = encoding.pixelPacking();
    if (packing == FrameFormat::PackingUYVY10 || packing == FrameFormat::PackingYUV444_10
        || isPackingOf(packing, &VideoEncoding::dnxhr444_10))
        return 10;
    if (packing == FrameFormat::PackingYUV422_12 || packing == FrameFormat::PackingYUV444_12
        || isPackingOf(packing, &VideoEncoding::dnxhr444_12))
        return 12;
    return 8;
}

OwnedPicture *pictureFor(const VideoEncoding &encoding, FrameFormat::PixelPacking packing)
{
    const Maybe<FrameFormat::Dominance> dominance = encoding.dominance();
    const Maybe<FrameFormat::PhysicalDominance> physical = encoding.physicalDominance();
    return new OwnedPicture(packing, dominance.isPresent() ? dominance.value() : FrameFormat::DominanceProgressive,
        physical.isPresent() ? physical.value() : FrameFormat::PhysicalDominanceUndefined, encoding.geometry(),
        ColorTable());
}

} // namespace

class AvidDNXDecoderPrivate
{
public:
    AvidDNXDecoderPrivate()
    {
        AvidDNxHDCodec::init();
        // The kit's bands (of the packing into YUYV) on the pictures' thread pool.
        static const bool poolInstalled = (CodecKit::setTaskRunner(&Bands::runEach), true);
        Q_UNUSED(poolInstalled);
    }
    ~AvidDNXDecoderPrivate()
    {
        try {
            deleteDecoder();
            AvidDNxHDCodec::cleanup();
        } catch (...) {
            std::abort();
        }
    }

    int init(const VideoEncoding &encoding);
    VideoEncoding encodingFromData(Mem::ConstSection data);
    int decodeSomeData(Mem::ConstSection data);
    void deleteDecoder()
    {
        if (decoder)
            CodecKit::DNX_DeleteDecoder(decoder);
        decoder = nullptr;
    }
    bool isRgb() const
    {
        const FrameFormat::PixelPacking packing = encoding.pixelPacking();
        return isPackingOf(packing, &VideoEncoding::dnxhr444_10) || isPackingOf(packing, &VideoEncoding::dnxhr444_12);
    }

    CodecKit::DnxDecoderHandle *decoder = nullptr;
    std::unique_ptr<OwnedPicture> decoded;
    std::unique_ptr<OwnedPicture> converted;
    bool haveFrame = false;
    VideoEncoding encoding;
    int frameValue = 0;

private:
    int decodeInto(Mem::ConstSection data);
};

int AvidDNXDecoderPrivate::init(const VideoEncoding &wanted)
{
    encoding = wanted;
    deleteDecoder();
    const AvidDNxHDCodec::Type type = AvidDNxHDCodec::typeFromEncoding(wanted);
    if (type == AvidDNxHDCodec::TypeNone) {
        qCWarning(lcLibrary) << "AvidDNXDecoder: unhandled encoding:" << wanted.internalName();
        return 0;
    }
    if (AvidDNxHDCodec::isDNxHR(type) && !wanted.isComplete())
        return 1;

    const int compressionId = AvidDNxHDCodec::profileFromType(type);
    CodecKit::DNX_CompressedParams compressed;
    compressed.compressionID = uint32_t(compressionId);
    if (AvidDNxHDCodec::isDNxHR(type)) {
        const FrameSize size = wanted.geometry().fullSize();
        compressed.width = uint32_t(qMax(size.width(), 0));
        compressed.height = uint32_t(qMax(size.height(), 0));
    }
    compressed.fieldCount = frameValue == 0 ? 1 : uint32_t(frameValue);
    compressed.bitDepth = bitDepthOf(wanted);

    CodecKit::DNX_UncompressedParams uncompressed;
    uncompressed.componentType = 1;
    uncompressed.outputFormat = compressionId == 1270 ? CodecKit::DNX_OUTPUT_RGB : CodecKit::DNX_OUTPUT_YUV422;
    const Maybe<FrameFormat::Dominance> dominance = wanted.dominance();
    uncompressed.scanType = dominance.isPresent() && dominance.value() == FrameFormat::DominanceProgressive ? 64 : 1;
    uncompressed.rasterType
        = compressionId == 1244 || compressionId == 1258 || compressionId == 1259 || compressionId == 1260 ? 4 : 1;

    CodecKit::DNX_OperationParams operation;
    operation.numThreads = uint32_t(qMax(AvidDNxHDCodec::numDecodingThreads(), 0));
    operation.decodeResolution = 1;

    CodecKit::DnxDecoderHandle *handle = nullptr;
    const int result = CodecKit::DNX_CreateDecoder(&compressed, &uncompressed, &operation, &handle);
    if (result != 0) {
        qCWarning(lcLibrary) << "AvidDNXDecoder::init: failed to create Avid decoder"
                             << AvidDNxHDCodec::sdkError(result);
        return 0;
    }
    decoder = handle;
    decoded.reset(pictureFor(wanted, compressionId == 1270 ? FrameFormat::PackingRGB : FrameFormat::PackingYUV422));
    if (compressionId == 1270)
        converted.reset(pictureFor(wanted, FrameFormat::PackingYUV422));
    else
        converted.reset();
    return 2;
}

VideoEncoding AvidDNXDecoderPrivate::encodingFromData(Mem::ConstSection data)
{
    CodecKit::DNX_CompressedFrameInfo info;
    int fourth = 0;
    int fifth = 0;
    const int result = CodecKit::DNX_GetInfoFromCompressedFrame(
        data.constUint8Ptr(), uint32_t(qMax(data.size(), 0)), &info, &fourth, &fifth);
    if (result != 0) {
        qCWarning(lcLibrary) << "AvidDNXDecoder: encodingFromData error" << AvidDNxHDCodec::sdkError(result);
        return VideoEncoding();
    }
    if (info.bitDepth != 8 && info.bitDepth != 10 && info.bitDepth != 12) {
        qCWarning(lcLibrary) << "AvidDNXDecoder: encodingFromData unexpected bit depth" << info.bitDepth;
        return VideoEncoding();
    }
    frameValue = int(info.fieldCount);
    VideoEncoding found;
    switch (info.compressionID) {
    case 1235:
        found = VideoEncoding::dnx185Xmbit1080p25();
        break;
    case 1237:
        found = VideoEncoding::dnx120mbit1080p25();
        break;
    case 1238:
        found = VideoEncoding::dnx185mbit1080p25();
        break;
    case 1241:
        found = VideoEncoding::dnx185Xmbit1080i50();
        break;
    case 1242:
        found = VideoEncoding::dnx120mbit1080i50();
        break;
    case 1243:
        found = VideoEncoding::dnx185mbit1080i50();
        break;
    case 1250:
        found = VideoEncoding::dnx90Xmbit720p25();
        break;
    case 1251:
        found = VideoEncoding::dnx90mbit720p25();
        break;
    case 1252:
        found = VideoEncoding::dnx60mbit720p25();
        break;
    case 1253:
        found = VideoEncoding::dnx36mbit1080p25();
        break;
    case 1258:
        found = VideoEncoding::dnx45mbitTr720p25();
        break;
    case 1259:
        found = VideoEncoding::dnx85mbitTr1080p25();
        break;
    case 1260:
        found = VideoEncoding::dnx85mbitTr1080i50();
        break;
    case 1270:
    case 1271:
    case 1272:
    case 1273:
    case 1274:
        found = VideoEncoding::dnxhrForCompressionId(int(info.compressionID), int(info.bitDepth));
        break;
    default:
        break;
    }
    if (!found.isNull() && info.compressionID >= 1270 && info.compressionID <= 1274) {
        found.setDominance(fifth == 2 ? FrameFormat::DominanceProgressive : FrameFormat::DominanceTopFieldFirst);
        found.setGeometry(FrameGeometry::simple(int(info.width), int(info.height)));
    }
    return found;
}

int AvidDNXDecoderPrivate::decodeInto(Mem::ConstSection data)
{
    if (!decoder || !decoded || decoded->picture().isNull())
        return CodecKit::DNX_ERROR_NO_DECODER;
    const Plane &plane = decoded->picture().plane(0);
    const qint64 size = qint64(plane.fullBytesPerLine()) * plane.lineCount();
    return CodecKit::DNX_DecodeFrame(decoder, data.constUint8Ptr(), plane.mem().uint8Ptr(),
        uint32_t(qMax(data.size(), 0)), uint32_t(qBound<qint64>(0, size, UINT32_MAX)));
}

int AvidDNXDecoderPrivate::decodeSomeData(Mem::ConstSection data)
{
    haveFrame = false;
    int result = decodeInto(data);
    if (result == 0) {
        haveFrame = true;
        return data.size();
    }
    qCWarning(lcLibrary) << "AvidDNXDecoder::decodeSomeData: decode error" << result;
    if (result != CodecKit::DNX_ERROR_OTHER_COMPRESSION)
        return 0;

    const VideoEncoding flavour = encodingFromData(data);
    if (flavour.isNull()) {
        qCWarning(lcLibrary) << "AvidDNXDecoder::decodeSomeData: Unable to determine DNX codec flavour";
        return 0;
    }
    if (!(flavour.geometry() == encoding.geometry())) {
        qCWarning(lcLibrary)
            << "AvidDNXDecoder::decodeSomeData: Frame geometry changed. Can't replace previous decoder";
        return 0;
    }
    deleteDecoder();
    if (init(flavour) != 2)
        return 0;
    qCDebug(lcLibrary) << "AvidDNXDecoder::decodeSomeData: Decoding with new decoder for encoding:" << flavour;
    result = decodeInto(data);
    if (result == 0) {
        haveFrame = true;
        return data.size();
    }
    qCWarning(lcLibrary) << "AvidDNXDecoder::decodeSomeData: decode error" << result;
    return 0;
}

AvidDNXDecoder::AvidDNXDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
    , d(new AvidDNXDecoderPrivate)
{
}

AvidDNXDecoder::~AvidDNXDecoder() = default;

int AvidDNXDecoder::initialize()
{
    if (encoding().type() == VideoEncoding::TypeDNxHR)
        return 1;
    return d->init(encoding());
}

int AvidDNXDecoder::initializeWithData(Mem::ConstSection data, int &bytesUsed)
{
    const VideoEncoding found = d->encodingFromData(data);
    if (found.isNull())
        return 0;
    const int result = d->init(found);
    if (result != 2)
        return result;
    setSpecificEncoding(found);
    bytesUsed = d->decodeSomeData(data);
    return bytesUsed >= SmallestFrame ? 2 : 0;
}

int AvidDNXDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    bytesUsed = d->decodeSomeData(data);
    if (bytesUsed != 0)
        return 2;
    qCWarning(lcLibrary) << "AvidDNXDecoder::decodeSomeData Unable to decode buffer";
    return 0;
}

bool AvidDNXDecoder::flush()
{
    return false;
}

bool AvidDNXDecoder::haveFrame() const
{
    return d->haveFrame;
}

Picture AvidDNXDecoder::frame()
{
    d->haveFrame = false;
    if (d->isRgb() && d->decoded && d->converted) {
        const Picture rgb = d->decoded->picture();
        const Picture yuv = d->converted->picture();
        convert_rgb_to_yuyv(
            d->encoding.geometry().fullSize(), rgb.plane(0).mem().uint8Ptr(), yuv.plane(0).mem().uint8Ptr());
        return yuv;
    }
    return d->decoded ? d->decoded->picture() : Picture();
}

void AvidDNXDecoder::notifySeeked()
{
    d->haveFrame = false;
}

} // namespace Media
