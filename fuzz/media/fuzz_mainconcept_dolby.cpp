// Feeds fuzzed AC-3 and E-AC-3 to the Dolby decoder in packets of a fuzzed size, with fuzzed
// settings and configuration, taking the normal and the raw samples; then to one AC-3 worker
// (MainConceptAc3AudioDecoder) made directly for the packing the raw output asks for, and reads
// the Dolby options (MainConceptDolbyAudioConfig) from the same settings and configuration. The
// input starts with an 8-byte header:
//   0 "dolby/output-num-channels", 1 raw output (0 none, else a packing), 2 compression mode,
//   3 dynamic range scale, 4 concealment, 5-6 packet size, 7 every how many packets the
//   decoder is cleared (0 never).
#include "AudioDecoderFeeding.h"
#include "FuzzSupport.h"
#include "SettingsFuzzStore.h"
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/mainconcept/MainConceptAc3AudioDecoder.h"
#include "media/mainconcept/MainConceptDolbyAudioConfig.h"
#include "media/mainconcept/MainConceptDolbyAudioDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QByteArray>
#include <QVariantMap>

namespace {

constexpr size_t HeaderBytes = 8;

void takeSome(Media::AudioDecoder &decoder, int wanted, bool raw)
{
    const int available = decoder.samplesAvailableCount();
    const int count = qMin(available, wanted);
    if (count <= 0)
        return;
    Media::OwnedInterleavedAudio out(decoder.outSpec(), count);
    Media::OwnedInterleavedAudio rawOut(decoder.outRawSpec(), count);
    decoder.takeSamples(out.audio(), raw ? rawOut.audio() : Media::InterleavedAudio());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SettingsFuzzStore *store = (av_log_set_level(AV_LOG_QUIET), installSettingsFuzzStore());
    if (size < HeaderBytes)
        return 0;
    store->values.clear();
    store->values.insert("dolby/output-num-channels", int(data[0] % 12));
    store->values.insert("dolby/compression-mode", int(data[2] % 6) - 1);
    store->values.insert("dolby/dynamic-range-scale-hi", int(data[3]) - 20);
    store->values.insert("dolby/error-conceal-flag", data[4] % 2 == 0);
    QVariantMap config;
    if (data[1] != 0) {
        const int sizes[] = {16, 24, 32, 8, 64};
        config.insert("produce_raw_decoded_audio", true);
        config.insert("output_sample_size", sizes[data[1] % 5]);
        config.insert("byte_order", (data[1] >> 4) % 2);
    }
    const int packetSize = 1 + ((data[5] << 8 | data[6]) % 4096);
    const int clearEvery = data[7];

    Media::MainConceptDolbyAudioDecoder decoder(48000, 2, config);
    const int initialized = decoder.initialize();
    const bool raw = decoder.workerCount() == 2;
    QByteArray stream(reinterpret_cast<const char *>(data + HeaderBytes), int(size - HeaderBytes));
    feedInPackets(decoder, initialized, stream, packetSize, clearEvery, [&] { takeSome(decoder, 4000, raw); });

    // The options as the workers read them: an 8-bit field keeps the low 8 bits of its value.
    Media::MainConceptDolbyAudioConfig options;
    options.fromSettings(Settings::instance()).fromJSON(config);
    check(options.outputNumChannels == uint8_t(data[0] % 12));
    check(options.compressionMode == int8_t(int(data[2] % 6) - 1));
    check(options.dynamicRangeScaleHigh == int(data[3]) - 20);

    // One worker by itself, writing the samples of the raw output's packing (16-bit without one).
    const int bits = config.value(QStringLiteral("output_sample_size"), 16).toInt();
    const auto order = Media::AudioPacking::ByteOrder(config.value(QStringLiteral("byte_order"), 0).toInt());
    Media::MainConceptAc3AudioDecoder worker(
        &decoder, Media::AudioSpec(Media::AudioPacking(bits, order), 48000, 2), config);
    const int started = worker.initialize();
    check(worker.state() != 3 || started == 0);
    feedInPackets(worker, started, stream, packetSize, clearEvery, [&] { takeSome(worker, 4000, false); });
    return 0;
}
