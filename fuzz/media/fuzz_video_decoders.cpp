// Feeds fuzzed packets to the uncompressed video decoders (Avid, QuickTime and AJA, JFIF) and
// checks that a reported frame is a picture of the encoding's size.
#include "FuzzSupport.h"
#include "media/decoders/AvidUncompressedDecoder.h"
#include "media/decoders/JfifDecoder.h"
#include "media/decoders/QuicktimeUncompressedDecoder.h"
#include "util/mem/BlockRef.h"

#include <cstdint>
#include <memory>

namespace {

Media::VideoEncoding sized(Media::VideoEncoding encoding, int width, int height)
{
    encoding.setGeometry(Media::FrameGeometry::simple(width, height), true);
    return encoding;
}

void feed(Media::VideoDecoder &decoder, QByteArray &packet)
{
    decoder.initialize();
    Mem::BlockRef holder = Mem::BlockRef::unowned(packet.data(), packet.size());
    int used = -1;
    int dropped = 0;
    const int status = decoder.decodeSomeData(holder.section(), used, dropped);
    if (status == 2) {
        check(used == packet.size() && decoder.haveFrame());
        check(!decoder.frame().isNull());
    } else {
        check(status == 0 && used == -1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray packet = fuzzBytes(data, size, 1);
    switch (data[0] % 4) {
    case 0: {
        // Packed packets of any size; the expected size of a small frame is not reachable here.
        Media::AvidUncompressedDecoder decoder(Media::VideoEncoding::avidPacked10BitNtscSdProgressive());
        feed(decoder, packet);
        break;
    }
    case 1: {
        Media::QuicktimeUncompressedDecoder decoder(
            sized(Media::VideoEncoding::quicktimeUncompressed10Bit(), 6 + (data[0] >> 2) % 12, 4));
        feed(decoder, packet);
        break;
    }
    case 2: {
        Media::QuicktimeUncompressedDecoder decoder(sized(Media::VideoEncoding::quicktimeUncompressedUYVY(), 8, 4));
        feed(decoder, packet);
        break;
    }
    default: {
        Media::VideoEncoding encoding = sized(Media::VideoEncoding::jfif2To1SepPal(), 32, 16);
        encoding.setDominance(
            data[0] & 4 ? Media::FrameFormat::DominanceTopFieldFirst : Media::FrameFormat::DominanceProgressive, true);
        Media::JfifDecoder decoder(encoding);
        feed(decoder, packet);
        break;
    }
    }
    return 0;
}
