/*
 * Decodes DV frames into one reused picture. initialize creates the kit decoder,
 * initializeWithData reads the variant from the first frame, settles it against the container's
 * encoding and allocates the picture, and decodeSomeData then fills that picture frame by frame.
 * m_haveFrame tells whether the picture holds a frame not yet fetched; decoding sets it, and frame
 * and notifySeeked clear it.
 */
#include "media/mainconcept/MainConceptDvDecoder.h"
#include "LibraryLogging.h"

#include "media/codeckit/DvKit.h"
#include "media/codeckit/FrameLayout.h"
#include "media/pictures/ColorTable.h"
#include "media/pictures/OwnedPicture.h"
#include "util/core/Rational.h"

#include <QDebug>

#include <cstdlib>

namespace Media {

namespace {

// One row of the lookup from the kit's stream codes to an encoding.
struct DvVariant
{
    uint32_t format;
    uint32_t rate;
    uint32_t progressive; // 0 matches either scan
    // Holding the function and not its result means the encoding is built at lookup, not during
    // static initialisation.
    VideoEncoding (*encoding)();
};

// Tried in order; the first match wins.
const DvVariant Variants[] = {
    {1, 0x25, 0, &VideoEncoding::dv25PalConsumer},
    {1, 0x30, 0, &VideoEncoding::dv25Ntsc},
    {2, 0x25, 0, &VideoEncoding::dv25PalPro},
    {2, 0x30, 0, &VideoEncoding::dv25Ntsc},
    {3, 0x25, 0, &VideoEncoding::dv50Pal},
    {3, 0x30, 0, &VideoEncoding::dv50Ntsc},
    {4, 0x50, 0, &VideoEncoding::dv100Pal720p},
    {4, 0x25, 0, &VideoEncoding::dv100Pal720p},
    {4, 0x60, 0, &VideoEncoding::dv100Ntsc720p},
    {4, 0x30, 0, &VideoEncoding::dv100Ntsc720p},
    {4, 0x24, 0, &VideoEncoding::dv100Ntsc720p},
    {5, 0x25, 1, &VideoEncoding::dv100Pal1080p},
    {5, 0x30, 1, &VideoEncoding::dv100Ntsc1080p},
    {5, 0x25, 0, &VideoEncoding::dv100Pal1080i},
    {5, 0x30, 0, &VideoEncoding::dv100Ntsc1080i},
};

// For DV100 1080 the container decides between interlaced and progressive.
bool containerDecidesScan(const VideoEncoding &fromData, const VideoEncoding &container)
{
    // Each pair crosses the scan only, within PAL or within NTSC. Equal scans are not listed,
    // because the caller's plain comparison accepts them; a PAL frame in an NTSC container matches
    // no pair.
    const struct
    {
        VideoEncoding (*data)();
        VideoEncoding (*container)();
    } pairs[] = {
        {&VideoEncoding::dv100Pal1080i, &VideoEncoding::dv100Pal1080p},
        {&VideoEncoding::dv100Ntsc1080i, &VideoEncoding::dv100Ntsc1080p},
        {&VideoEncoding::dv100Ntsc1080p, &VideoEncoding::dv100Ntsc1080i},
        {&VideoEncoding::dv100Pal1080p, &VideoEncoding::dv100Pal1080i},
    };
    for (const auto &pair : pairs) {
        if (fromData.equalsWithoutSize(pair.data()) && container.equalsWithoutSize(pair.container()))
            return true;
    }
    return false;
}

} // namespace

MainConceptDvDecoder::MainConceptDvDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
    , m_context(QStringLiteral("MainConceptDvDecoder"), MainConceptContext::instanceText(this))
{
}

MainConceptDvDecoder::~MainConceptDvDecoder()
{
    if (m_decoder) {
        // No exception may leave a destructor, so one from the kit ends the process here.
        try {
            CodecKit::DVDoneDec(m_decoder);
        } catch (...) {
            std::abort();
        }
    }
}

int MainConceptDvDecoder::initialize()
{
    // A repeated call keeps the existing handle, which would otherwise leak.
    if (!m_decoder)
        m_decoder = CodecKit::DVNewDec();
    return m_decoder ? 1 : 0;
}

VideoEncoding MainConceptDvDecoder::encodingFromData(Mem::ConstSection data) const
{
    CodecKit::DvInfo info;
    CodecKit::DvInfoExtended extended;
    int flags = 0;
    // A negative size would turn into a huge unsigned count, hence the lower bound of 0. This call
    // reports success as 0.
    if (CodecKit::DVGetInfoEx(data.constUint8Ptr(), uint32_t(qMax(data.size(), 0)), &info, &extended, &flags) != 0) {
        qCWarning(lcLibrary) << "MainConceptDvDecoder: DVGetInfoEx failed";
        return VideoEncoding();
    }
    VideoEncoding encoding;
    for (const DvVariant &variant : Variants) {
        // The order of the table matters for format 5: the rows with progressive 1 stand before
        // those with 0, which match either scan. Codes 5 and 0x25 with progressive 1 give
        // dv100Pal1080p; with progressive 0 that row is passed over and dv100Pal1080i is found.
        // Swapped, the progressive rows would never be reached.
        if (variant.format == info.formatCode && variant.rate == info.rateCode
            && (variant.progressive == 0 || variant.progressive == info.progressive)) {
            encoding = variant.encoding();
            break;
        }
    }
    if (encoding.isNull()) {
        qCWarning(lcLibrary) << "MainConceptDvDecoder: didn't get encoding" << info.formatCode << info.rateCode;
        return encoding;
    }
    const FrameSize size = encoding.displaySize();
    // Only standard-definition frames take their display aspect ratio from the stream. An invalid
    // ratio leaves the one the encoding came with.
    if (size.isNtscSD() || size.isPalSD()) {
        const Rational ratio(int(info.aspectNumerator), int(info.aspectDenominator), true);
        const AspectRatio aspect(ratio.numerator(), ratio.denominator(), AspectRatio::Display);
        if (aspect.isValid())
            encoding.setDisplayAspectRatio(aspect);
    }
    return encoding;
}

int MainConceptDvDecoder::initializeWithData(Mem::ConstSection data, int &)
{
    const VideoEncoding container = encoding();
    VideoEncoding frameEncoding = encodingFromData(data);
    if (frameEncoding.isNull()) {
        if (container.isNull())
            return 0;
        qCDebug(lcLibrary) << "failed to get encoding from data.  falling back to container";
        frameEncoding = container;
        // Without a readable variant the container's word is taken unchecked.
        setSpecificEncoding(frameEncoding);
    } else if (container.equalsWithoutSize(VideoEncoding::miscDvCodec())
        || container.equalsWithoutSize(VideoEncoding::miscDv100Codec())) {
        // Such a container names only the family, so the frame's exact variant replaces it.
        setSpecificEncoding(frameEncoding);
    } else if (containerDecidesScan(frameEncoding, container)) {
        // The container wins on scan: a frame read as dv100Pal1080i in a dv100Pal1080p container
        // becomes dv100Pal1080p. The last alternative needs no test, since containerDecidesScan
        // has already limited the container to these four.
        frameEncoding = container.equalsWithoutSize(VideoEncoding::dv100Pal1080p()) ? VideoEncoding::dv100Pal1080p()
            : container.equalsWithoutSize(VideoEncoding::dv100Ntsc1080p())          ? VideoEncoding::dv100Ntsc1080p()
            : container.equalsWithoutSize(VideoEncoding::dv100Ntsc1080i())          ? VideoEncoding::dv100Ntsc1080i()
                                                                                    : VideoEncoding::dv100Pal1080i();
        setSpecificEncoding(frameEncoding);
    } else if (!(frameEncoding.equalsWithoutSize(container) && frameEncoding.geometry() == container.geometry())) {
        // Reached when variant or geometry differs, such as a DV25 frame in a DV50 container. A
        // full match takes none of the branches and keeps the encoding already set.
        qCWarning(lcLibrary) << "MainConceptDvDecoder: expected" << container << "got" << frameEncoding;
        return 0;
    }

    const Maybe<FrameFormat::Dominance> dominance = frameEncoding.dominance();
    const Maybe<FrameFormat::PhysicalDominance> physical = frameEncoding.physicalDominance();
    // The old picture goes first, so that two full frames are not held at once.
    m_picture.reset();
    // The packing has to agree with the YUYV FourCC that decodeSomeData requests. An encoding
    // without a dominance counts as progressive.
    m_picture.reset(new OwnedPicture(FrameFormat::PackingYUV422,
        dominance.isPresent() ? dominance.value() : FrameFormat::DominanceProgressive,
        physical.isPresent() ? physical.value() : FrameFormat::PhysicalDominanceUndefined, frameEncoding.geometry(),
        ColorTable()));
    return 2;
}

int MainConceptDvDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    // Cleared first, so a failed decode does not offer the previous picture again.
    m_haveFrame = false;
    // Stays -1 when the kit is not called, which sends a missing decoder or picture down the same
    // error path as a bad frame.
    int result = -1;
    if (m_decoder && m_picture && !m_picture->picture().isNull()) {
        // The picture's own size: the kit writes inside its plane, whatever the stream's size.
        const Picture picture = m_picture->picture();
        const Plane &plane = picture.plane(0);
        const FrameSize size = picture.fullSize();
        result = CodecKit::DVDecompressBuffer(m_decoder, data.constUint8Ptr(), uint32_t(qMax(data.size(), 0)),
            plane.mem().uint8Ptr(), plane.fullBytesPerLine(), size.width(), size.height(), 0,
            CodecKit::makeFourcc("YUYV"), 0, nullptr);
    }
    // Here 1 means success, unlike DVGetInfoEx above, where it is 0.
    if (result == 1) {
        m_haveFrame = true;
        bytesUsed = data.size();
        return 2;
    }
    qCWarning(lcLibrary) << "MainConceptDvDecoder: decode error" << result;
    return 0;
}

bool MainConceptDvDecoder::flush()
{
    // Each frame is ready as soon as its data is decoded, so nothing is held back to push out.
    return true;
}

bool MainConceptDvDecoder::haveFrame() const
{
    return m_haveFrame;
}

Picture MainConceptDvDecoder::frame()
{
    m_haveFrame = false;
    // Before initializeWithData has succeeded there is no picture, and a null one is returned.
    return m_picture ? m_picture->picture() : Picture();
}

void MainConceptDvDecoder::notifySeeked()
{
    // Decoder and picture stay, so decoding can go on after a seek without a new start.
    m_haveFrame = false;
}

} // namespace Media
