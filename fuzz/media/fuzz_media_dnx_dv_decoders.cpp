// Feeds the input to the DNx decoder or the DV decoder as the general reader drives them:
// initialisation while asked, a flush and a seek, the packets, the flush at the end, and a seek in
// the middle. The first byte picks the decoder and the container's encoding, the next two seed
// the packet cuts (zero: the rest of the input is one frame). Only Exceptions::QormError may come
// out of the set-up; every picture handed out is whole.
#include "FuzzSupport.h"
#include "media/dnx/AvidDNXDecoder.h"
#include "media/mainconcept/MainConceptDvDecoder.h"
#include "media/pictures/Picture.h"
#include "util/core/QormError.h"
#include "util/mem/BlockRef.h"

#include <memory>

namespace {

Media::VideoDecoder *decoderFor(uint8_t choice)
{
    using Media::VideoEncoding;
    switch (choice % 9) {
    case 0:
        return new Media::AvidDNXDecoder(VideoEncoding::dnxhrLb());
    case 1:
        return new Media::AvidDNXDecoder(VideoEncoding::dnxhrSq());
    case 2:
        return new Media::AvidDNXDecoder(VideoEncoding::dnx185mbit1080i50());
    case 3:
        return new Media::AvidDNXDecoder(VideoEncoding::dnxhr444_10());
    case 4:
        return new Media::AvidDNXDecoder(VideoEncoding::dnx90mbit720p25());
    case 5:
        return new Media::MainConceptDvDecoder(VideoEncoding::miscDvCodec());
    case 6:
        return new Media::MainConceptDvDecoder(VideoEncoding::dv25Ntsc());
    case 7:
        return new Media::MainConceptDvDecoder(VideoEncoding::miscDv100Codec());
    default:
        return new Media::MainConceptDvDecoder(VideoEncoding::dv50Ntsc());
    }
}

void takePictures(Media::VideoDecoder &decoder)
{
    for (int i = 0; i < 64 && decoder.haveFrame(); ++i) {
        const Media::Picture picture = decoder.frame();
        check(!picture.isNull() && picture.fullSize().width() > 0 && picture.fullSize().height() > 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    std::unique_ptr<Media::VideoDecoder> decoder(decoderFor(data[0]));
    uint32_t seed = uint32_t(data[1]) << 8 | data[2];
    const QByteArray stream = fuzzBytes(data, size, 3);
    QList<QByteArray> packets;
    if (seed == 0) {
        packets << stream;
    } else {
        for (int at = 0; at < stream.size();) {
            seed = seed * 1103515245u + 12345u;
            const int length = 1 + int((seed >> 16) % 65536u);
            packets << stream.mid(at, length);
            at += length;
        }
    }
    try {
        int result = decoder->initialize();
        int used = 0;
        for (int i = 0; result == 1 && i < packets.size(); ++i) {
            Mem::BlockRef holder = Mem::BlockRef::unowned(packets[i].data(), packets[i].size());
            result = decoder->initializeWithData(holder.constSection(), used);
            check(used >= 0 && used <= packets[i].size());
        }
        if (result != 2)
            return 0;
        takePictures(*decoder);
        decoder->flush();
        decoder->notifySeeked();
        for (int i = 0; i < packets.size(); ++i) {
            if (i == packets.size() / 2)
                decoder->notifySeeked();
            Mem::BlockRef holder = Mem::BlockRef::unowned(packets[i].data(), packets[i].size());
            int errors = 0;
            const int status = decoder->decodeSomeData(holder.constSection(), used, errors);
            check(status >= 0 && status <= 2 && errors >= 0);
            check(used >= 0 && used <= packets[i].size());
            takePictures(*decoder);
        }
        decoder->flush();
        takePictures(*decoder);
    } catch (const Exceptions::QormError &) {
    }
    return 0;
}
