/*
 * Copies the 8-bit picture out of each stored frame into a single reused buffer. initialize()
 * allocates that buffer and looks up the packet size, and must come first: without it
 * decodeSomeData takes nothing and frame() returns an empty Picture. decodeSomeData checks the
 * packet's length, skips the leading bytes and copies the rest of the picture. m_haveFrame is set
 * only by a successful copy and cleared by the next decode, by frame() or by a seek.
 */
#include "media/decoders/AvidUncompressedDecoder.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Media {

namespace {

struct PacketSize
{
    // A function rather than a value, called during the search, so the table builds no
    // VideoEncoding objects at program start.
    VideoEncoding (*encoding)();
    int bytes;
};

// Bytes of one stored frame, searched in this order.
const PacketSize packetSizes[] = {
    {&VideoEncoding::avidUncompressedPalSdInterlaced, 0xD2000},
    {&VideoEncoding::avidUncompressedPalSdProgressive, 0xD2000},
    {&VideoEncoding::avidUncompressedNtscSdInterlaced, 0xB0000},
    {&VideoEncoding::avidUncompressedNtscSdProgressive, 0xB0000},
    {&VideoEncoding::avidUncompressed1080i, 0x3F6000},
    {&VideoEncoding::avidUncompressed1080p, 0x3F6000},
    {&VideoEncoding::avidUncompressed720p, 0x1C2000},
    {&VideoEncoding::avidUncompressed10BitPalSdInterlaced, 0x106000},
    {&VideoEncoding::avidUncompressed10BitPalSdProgressive, 0x106000},
    {&VideoEncoding::avidUncompressed10BitNtscSdInterlaced, 0xDA000},
    {&VideoEncoding::avidUncompressed10BitNtscSdProgressive, 0xDA000},
    {&VideoEncoding::avidUncompressed10Bit1080i, 0x4F2000},
    {&VideoEncoding::avidUncompressed10Bit1080p, 0x4F2000},
    {&VideoEncoding::avidUncompressed10Bit720p, 0x234000},
    {&VideoEncoding::avidPacked10BitPalSdInterlaced, 0x106000},
    {&VideoEncoding::avidPacked10BitPalSdProgressive, 0x106000},
    {&VideoEncoding::avidPacked10BitNtscSdInterlaced, 0xDA000},
    {&VideoEncoding::avidPacked10BitNtscSdProgressive, 0xDA000},
    {&VideoEncoding::avidPacked10Bit1080i, 0x4F2000},
    {&VideoEncoding::avidPacked10Bit1080p, 0x4F2000},
    {&VideoEncoding::avidPacked10Bit720p, 0x234000},
};

} // namespace

AvidUncompressedDecoder::AvidUncompressedDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
{
}

AvidUncompressedDecoder::~AvidUncompressedDecoder() = default;

int AvidUncompressedDecoder::initialize()
{
    const VideoEncoding encoding = containerEncoding();
    // The buffer is 8-bit whatever the stored depth. An encoding that names no dominance is
    // treated as progressive.
    m_picture = std::make_unique<OwnedPicture>(FrameFormat::PackingUYVY422,
        encoding.dominance() ? encoding.dominance().value() : FrameFormat::DominanceProgressive,
        encoding.physicalDominance() ? encoding.physicalDominance().value() : FrameFormat::PhysicalDominanceUndefined,
        encoding.geometry(), ColorTable());
    m_expectedPacketBytes = findExpectedPacketBytes();
    return 2;
}

int AvidUncompressedDecoder::findExpectedPacketBytes() const
{
    for (const PacketSize &row : packetSizes) {
        if (row.encoding().exactlyEquals(containerEncoding()))
            return row.bytes;
    }
    // qFatal ends the program, so an encoding needs a row in the table before it may be sent to
    // this decoder.
    qFatal("AvidUncompressedDecoder: unhandled encoding");
}

int AvidUncompressedDecoder::imageBytes() const
{
    return m_picture ? m_picture->mem().size() : 0;
}

int AvidUncompressedDecoder::leadingSkipBytes() const
{
    // In packed frames a block a quarter of the picture's size comes first. At 1920x1080 the
    // picture has 4147200 bytes, so 1036800 are skipped. Otherwise the picture is taken from the
    // very end: 0x3F6000 is 4153344, which leaves 6144 to skip.
    if (encoding().type() == VideoEncoding::TypeAvidPacked)
        return imageBytes() / 4;
    return m_expectedPacketBytes - imageBytes();
}

int AvidUncompressedDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    m_haveFrame = false;
    if (!m_picture)
        return 0;
    // The unpacked skip is worked out from the table's size, so only a packet of exactly that size
    // puts the picture where it is expected. A packed one may be longer, and its surplus at the
    // end is ignored. A refused packet returns 0 and leaves bytesUsed as it was.
    if (encoding().type() != VideoEncoding::TypeAvidPacked) {
        if (data.size() != m_expectedPacketBytes) {
            qCWarning(lcLibrary) << "AvidUncompressedDecoder: expected packet size" << m_expectedPacketBytes
                                 << "but got" << data.size();
            return 0;
        }
    } else if ((long long)data.size() < (long long)leadingSkipBytes() + imageBytes()) {
        // Without this the previous picture would go out again as a new frame.
        qCWarning(lcLibrary) << "AvidUncompressedDecoder: packed packet of" << data.size() << "bytes is shorter than"
                             << leadingSkipBytes() + imageBytes();
        return 0;
    }
    m_picture->mem().setFrom(data.subsection(leadingSkipBytes(), imageBytes()));
    m_haveFrame = true;
    bytesUsed = data.size();
    return 2;
}

Picture AvidUncompressedDecoder::frame()
{
    // Only the flag is cleared: the picture stays in the buffer, and a second call returns it
    // again until another packet overwrites it.
    m_haveFrame = false;
    return m_picture ? m_picture->picture() : Picture();
}

} // namespace Media
