// Feeds the input to one of the codec-kit video decoders (H.264, AVC-Intra, MPEG-2, JPEG 2000,
// Motion-JPEG, HEVC) in cuts the input picks, the way the general reader drives them: initialisation
// while asked, a flush and a seek to the start, the packets, the flush at the end, and a seek in
// the middle. Only Exceptions::QormError may come out of the set-up; every picture handed out is
// whole. With bit 7 of the second byte set, the HEVC decoder's stored options ("hevc/...",
// MainConceptHevcDecoderConfig) come from the input too, and are read by themselves as well.
#include "FuzzSupport.h"
#include "SettingsFuzzStore.h"
#include "media/mainconcept/MainConceptAvcIntraDecoder.h"
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptHevcDecoder.h"
#include "media/mainconcept/MainConceptHevcDecoderConfig.h"
#include "media/mainconcept/MainConceptJ2KDecoder.h"
#include "media/mainconcept/MainConceptMJPEGDecoder.h"
#include "media/mainconcept/MainConceptMpeg2Decoder.h"
#include "media/pictures/Picture.h"
#include "util/core/QormError.h"
#include "util/mem/BlockRef.h"

#include <memory>

namespace {

Media::VideoEncoding sized(Media::VideoEncoding encoding, int width, int height)
{
    encoding.setGeometry(Media::FrameGeometry::simple(width, height), true);
    return encoding;
}

Media::VideoDecoder *decoderFor(uint8_t choice)
{
    switch (choice % 6) {
    case 0:
        return new Media::MainConceptH264Decoder(Media::VideoEncoding::h264());
    case 1:
        return new Media::MainConceptAvcIntraDecoder(
            Media::VideoEncoding::avcIntra100Mbit720p(), Media::FrameRate(25, 1, false));
    case 2:
        return new Media::MainConceptMpeg2Decoder(sized(Media::VideoEncoding::miscMpeg2(), 64, 48));
    case 3:
        return new Media::MainConceptJ2KDecoder(sized(Media::VideoEncoding::jpeg2000(), 32, 32));
    case 5:
        // Smaller than its streams: the output picture bounds every write.
        return new Media::MainConceptHevcDecoder(sized(Media::VideoEncoding::hevc(), 32, 16));
    default:
        return new Media::MainConceptMJPEGDecoder(sized(Media::VideoEncoding::mjpg(), 32, 16));
    }
}

void takePictures(Media::VideoDecoder &decoder)
{
    for (int i = 0; i < 64 && decoder.haveFrame(); ++i) {
        const Media::Picture picture = decoder.frame();
        check(!picture.isNull() && picture.fullSize().width() > 0);
    }
}

// Stored HEVC options from the two choice bytes, some outside their ranges: they are warned
// about and kept as read.
void storeHevcOptions(SettingsFuzzStore &store, uint8_t first, uint8_t second)
{
    static const char *const fourccs[] = {"I444", "I420", "YUY2", "UYVY", "v210", "", "bad!", "x"};
    store.values.insert(QStringLiteral("hevc/fourcc"), QString::fromLatin1(fourccs[first & 7]));
    store.values.insert(QStringLiteral("hevc/skip"), int(second % 6) - 1);
    store.values.insert(QStringLiteral("hevc/smp"), int((first >> 3) % 5) - 2);
    store.values.insert(QStringLiteral("hevc/preview-mode"), uint(second >> 4));
    store.values.insert(QStringLiteral("hevc/cpu-num"), int(second) - 2);
    store.values.insert(QStringLiteral("hevc/max-temporal-layer"), uint(first >> 4));
    store.values.insert(QStringLiteral("hevc/video-full-range-mode"), uint(second % 8));
    store.values.insert(QStringLiteral("hevc/deinterlacing-mode"), int(first % 6));
    store.values.insert(QStringLiteral("hevc/use-callbacks"), bool(second & 1));
    store.values.insert(QStringLiteral("hevc/async-input-output"), bool(second & 2));
    store.values.insert(QStringLiteral("hevc/hw-acceleration"), (first & 0x40) ? QStringLiteral("none") : QString());
    store.values.insert(QStringLiteral("hevc/md5"), bool(first & 0x80));
    Media::MainConceptHevcDecoderConfig config;
    check(config.initialize());
    check(config.skip == int(second % 6) - 1 && config.cpuNum == int(second) - 2);
    check(config.maxTemporalLayer == uint(first >> 4) && config.fullRangeMode == second % 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SettingsFuzzStore *store = installSettingsFuzzStore();
    if (size < 3)
        return 0;
    store->values.clear();
    if (data[1] & 0x80)
        storeHevcOptions(*store, data[0], data[2]);
    std::unique_ptr<Media::VideoDecoder> decoder(decoderFor(data[0]));
    // Cut lengths from a generator the input seeds.
    uint32_t seed = uint32_t(data[1]) << 8 | data[2];
    QByteArray stream = fuzzBytes(data, size, 3);
    QList<QByteArray> packets;
    for (int at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const int length = 1 + int((seed >> 16) % 4096u);
        packets << stream.mid(at, length);
        at += length;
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
        decoder->flush();
        decoder->notifySeeked();
        for (int i = 0; i < packets.size(); ++i) {
            if (i == packets.size() / 2)
                decoder->notifySeeked();
            Mem::BlockRef holder = Mem::BlockRef::unowned(packets[i].data(), packets[i].size());
            int errors = 0;
            const int status = decoder->decodeSomeData(holder.constSection(), used, errors);
            check(status >= 0 && status <= 2 && errors >= 0);
            decoder->frameType(holder.constSection());
            takePictures(*decoder);
        }
        decoder->flush();
        takePictures(*decoder);
    } catch (const Exceptions::QormError &) {
    }
    return 0;
}
