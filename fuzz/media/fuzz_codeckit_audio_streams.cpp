// The codec kit's own audio streams as the decoders drive them through their byte-stream
// records: the AAC stream (AacKitStream), the MPEG audio stream (MpegAudioKitStream) and the WMA
// stream (WmaKitStream), all over the shared codec stream (CodecAudioKitStream). Fuzzed bytes
// go in by copies of a fuzzed size into an output space of a fuzzed size, with the header and
// parse-state requests after each copy and the frame parser restarted every so many copies. No
// stream may take more than it was given or write past its space. The input starts with a
// 16-byte header (then, for WMA, its codec data):
//   0 stream (AAC, MPEG audio, WMA), 1 channels, 2 sample rate, 3-4 copy size,
//   5 every how many copies the frame parser restarts (0 never), 6 WMA codec,
//   7-8 WMA block alignment, 9 WMA codec data bytes, 10 output space in 64-byte steps (0: 4,608),
//   11 AAC: bit 0 raw frames only, bits 1-2 object type of raw frames.
#include "AudioDecoderFeeding.h"
#include "FuzzSupport.h"
#include "media/codeckit/AudioKit.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QByteArray>

#include <cstring>
#include <memory>

using namespace Media::CodecKit;

namespace {

constexpr char Canary = '\x5C';
const WmaCodec wmaCodecs[] = {WmaVersion1, WmaVersion2, WmaPro, WmaLossless};
const int32_t aacObjectTypes[] = {2, 1, 5, 29};

uint32_t request(bufstream *kit, uint32_t id, void *info = nullptr, uint32_t size = 0)
{
    return kit->auxInfo(kit, 0, id, info, size);
}

AacFrameParser aacParser(uint8_t choice, int rate, int channels)
{
    AacFrameParser parser;
    std::memset(&parser, 0xFF, sizeof parser);
    parser.objectType = aacObjectTypes[(choice >> 1) & 3];
    parser.detectAdts = choice & 1 ? 0 : 1;
    parser.sampleRate = rate;
    parser.channels = channels;
    parser.bytesPerSample = 2;
    parser.interleaved = 1;
    return parser;
}

// Starts the stream as its decoder does; false when it refuses.
bool startStream(bufstream *kit, const CompressedAudioHeader &header, const uint8_t *data, AudioOutput &output,
    AacFrameParser &parser, WmaParameters &wma)
{
    switch (header.kind) {
    case 0:
        parser = aacParser(data[11], header.rate, header.channels);
        return request(kit, AuxParseInit) == 0 && request(kit, AuxInitFrameParser, &parser, sizeof parser) == 0
            && request(kit, AuxParseFrames, &output, sizeof output) == 0;
    case 1: {
        MpegAudioSettings settings;
        return request(kit, AuxParseInit, &settings, sizeof settings) == 0 && request(kit, AuxParseAudioHeader) == 0
            && request(kit, AuxInitFrameParser) == 0 && request(kit, AuxParseFrames, &output, sizeof output) == 0;
    }
    default:
        wma.codec = wmaCodecs[header.wmaCodec];
        wma.channels = header.channels;
        wma.streamSampleRate = header.rate;
        wma.blockAlign = header.blockAlign;
        wma.bitRate = 128000;
        wma.bitsPerSample = 16;
        wma.codecDataSize = int32_t(header.codecBytes);
        if (header.codecBytes > 0)
            std::memcpy(wma.codecData, data + CompressedAudioHeader::bytes, header.codecBytes);
        return request(kit, AuxParseInit, &wma, sizeof wma) == 0 && request(kit, AuxInitFrameParser) == 0
            && request(kit, AuxParseFrames, &output, sizeof output) == 0;
    }
}

bufstream *create(int kind, const CallbackRecord *callbacks)
{
    switch (kind) {
    case 0:
        return createDecoderAAC(callbacks, 0, nullptr);
    case 1:
        return createDecoderMpegAudio(callbacks, 0, nullptr);
    default:
        return open_WMAin_Audio_stream_ex(callbacks, 0, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    if (size < CompressedAudioHeader::bytes)
        return 0;
    const CompressedAudioHeader header(data, size);
    const int space = data[10] ? data[10] * 64 : 4608;
    const size_t start = header.streamStart();

    CallbackRecord callbacks;
    bufstream *kit = create(header.kind, &callbacks);
    check(kit != nullptr);
    AudioOutput output;
    AacFrameParser parser;
    auto wma = std::make_unique<WmaParameters>();
    QByteArray buffer(space + 64, Canary);
    if (startStream(kit, header, data, output, parser, *wma)) {
        QByteArray rest(reinterpret_cast<const char *>(data + start), int(size - start));
        int copies = 0;
        int idle = 0;
        // Bytes in until they are used up, then the end of the data until no PCM waits.
        while (idle < 4) {
            output = AudioOutput {reinterpret_cast<uint8_t *>(buffer.data()), uint32_t(space), 0};
            const uint32_t offered = uint32_t(qMin(rest.size(), header.packetSize));
            const uint32_t taken = offered ? kit->copyBytes(kit, reinterpret_cast<uint8_t *>(rest.data()), offered)
                                           : kit->copyBytes(kit, nullptr, 0);
            check(taken <= offered);
            check(output.size <= uint32_t(space) && buffer.mid(space) == QByteArray(64, Canary));
            // Whole sample sets of 16-bit PCM only.
            check(output.size % 2 == 0);
            const uint32_t state = request(kit, AuxParseState);
            check(output.size == 0 || (state & PARSE_DONE_FLAG));
            AudioHeader *told = nullptr;
            if (request(kit, AuxAudioHeader, &told, sizeof told) == 0)
                check(told != nullptr && told->bitsPerSample == 16);
            rest = rest.mid(int(taken));
            idle = (taken == 0 && output.size == 0) ? idle + 1 : 0;
            if (rest.isEmpty() && offered == 0 && output.size == 0)
                break;
            ++copies;
            if (header.every && copies % header.every == 0)
                request(kit, AuxInitFrameParser, header.kind == 0 ? &parser : nullptr,
                    header.kind == 0 ? sizeof parser : 0);
            if (copies > 4096)
                break;
        }
    }
    kit->done(kit, 0);
    kit->free(kit);
    return 0;
}
