#pragma once

#include "media/codeckit/BufStream.h"
#include "media/codeckit/KitCallbacks.h"

#include <cstddef>
#include <cstdint>

struct AVCodecContext;

namespace Media {
namespace CodecKit {

// The kit's audio decoders: AAC, MPEG audio (layers 1 to 3), WMA and Dolby Digital (Plus).
// Each is a byte-stream record that takes compressed bytes through its copy-bytes entry and
// writes interleaved PCM into the output space its user hands it; the auxiliary-information
// entry carries the requests below. A decoder takes the bytes of at most one frame per copy
// and never writes past the output space: PCM that does not fit waits for the next copy, which
// then takes no bytes.

// Requests of the audio decoders, beside AuxParseInit, AuxParseFrames, AuxParseOptions,
// AuxParseState and AuxCleanParseState.
enum AudioAuxInfoId : uint32_t {
    // info: a cell that receives the address of the decoder's header record (AudioHeader, or
    // DdpHeader for Dolby); 0 once the AAC, MPEG audio or WMA decoder has read a header.
    AuxAudioHeader = 0x10006,
    AuxGetDdpSettings = 0x10011, // info: DdpSettings, filled with the current settings
    AuxSetDdpSettings = 0x10012, // info: DdpSettings; not 0 when a value is out of range
    // Restarts the frame parser: buffered bytes and PCM are dropped. info: AacFrameParser for
    // the AAC decoder, none for the others.
    AuxInitFrameParser = 0x10202,
    // The next bytes start with a frame whose header the decoder reads (the first start).
    AuxParseAudioHeader = 0x10FFF,
    AuxProductionInfo = 0x20004, // info: DdpProductionInfo; 0 once a header has been read
};

// The output space of the AAC, MPEG audio and WMA decoders (AuxParseFrames): the user sets
// both before each copy, the decoder replaces the size with the bytes it wrote. A decoder
// keeps the record's address, so the record must outlive it.
struct AudioOutput
{
    uint8_t *bytes = nullptr;
    uint32_t size = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(AudioOutput) == 16, "the output record is 16 bytes");

// What the AAC, MPEG audio and WMA decoders tell of their stream. Their PCM is always 16-bit
// samples of the platform's byte order.
struct AudioHeader
{
    int32_t layer = 0; // MPEG audio: 1 to 3
    int32_t version = 0; // MPEG audio: 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
    int32_t bitRate = 0; // bits per second; 0 when not known
    int32_t samplesPerFrame = 0;
    int32_t channelMode = 0; // MPEG audio: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int32_t objectType = 0; // AAC: the MPEG-4 audio object type
    uint8_t reserved[28] = {};
    int32_t sampleRate = 0; // of the PCM
    int32_t bitsPerSample = 0; // of the PCM
    uint8_t reserved2[12] = {};
    int32_t channels = 0; // of the PCM
    int32_t reserved3 = 0;
};
static_assert(offsetof(AudioHeader, sampleRate) == 52, "sample rate at 52");
static_assert(offsetof(AudioHeader, bitsPerSample) == 56, "bits per sample at 56");
static_assert(offsetof(AudioHeader, channels) == 72, "channels at 72");

// The AAC decoder's frame parser (AuxInitFrameParser). Fields not named are -1. Frames that
// start with an ADTS header are read as such (their header says what they hold); other frames
// are raw, one access unit per copy, of the object type, sample rate and channels given here.
// The PCM has the sample rate and channels given here, whatever the frames hold.
struct AacFrameParser
{
    int32_t objectType = 2; // of raw frames: 2 AAC LC
    int32_t detectAdts = 1;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t unset[13];
    int32_t bytesPerSample = 2;
    int32_t interleaved = 1;
    int32_t unset2[13];
};
static_assert(sizeof(AacFrameParser) == 128, "the frame parser record is 128 bytes");
static_assert(offsetof(AacFrameParser, bytesPerSample) == 68, "bytes per sample at 68");

// The MPEG audio decoder's settings (AuxParseInit); zeros are its defaults.
struct MpegAudioSettings
{
    int32_t reserved[18] = {};
};
static_assert(sizeof(MpegAudioSettings) == 72, "the MPEG audio settings are 72 bytes");

// WMA codecs of the stream block.
enum WmaCodec : int32_t { WmaNone = 0, WmaVersion1 = 1, WmaVersion2 = 2, WmaPro = 3, WmaLossless = 4 };

// The WMA decoder's parameters (AuxParseInit): a fixed description, which WMA cannot be decoded
// from, followed by the stream block taken from the container's description of the stream.
// Without a stream block (codec WmaNone) the frame parser cannot start.
struct WmaParameters
{
    uint32_t format = 0; // channels << 16 | format tag
    uint32_t pad0 = 0;
    int64_t sampleRate = 0;
    int64_t bytesPerSecond = 0;
    uint32_t block = 0; // bits per sample << 16 | block alignment
    uint32_t pad1 = 0;
    int64_t encoderOptions = 0;
    uint32_t kilobitsPerSecond = 0;
    uint32_t pad2 = 0;
    int64_t startTime = 0;
    uint8_t reserved[984] = {};
    uint32_t interleaved = 0;
    uint32_t pad3 = 0;
    // The stream block.
    int32_t codec = WmaNone;
    int32_t channels = 0;
    int32_t streamSampleRate = 0;
    int32_t blockAlign = 0; // the bytes of one packet, which the decoder takes whole
    int64_t bitRate = 0;
    int32_t bitsPerSample = 0;
    int32_t codecDataSize = 0;
    uint8_t codecData[3040] = {};
};
static_assert(sizeof(WmaParameters) == 4120, "the WMA parameters are 4,120 bytes");
static_assert(offsetof(WmaParameters, interleaved) == 1040, "interleaved at 1,040");

// Fills the stream block from the codec context of a WMA stream; false (the block cleared)
// when the context is not WMA or its codec data does not fit.
bool describeWmaStream(const AVCodecContext *context, WmaParameters *parameters);

// The Dolby decoder's output space (AuxParseFrames), as AudioOutput with a 64-bit size.
struct DdpOutput
{
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
};

static_assert(sizeof(DdpOutput) == 16, "the output record is 16 bytes");

// The records below are packed.
#pragma pack(push, 1)

// PCM word sizes of the Dolby decoder.
enum DdpWordSize : int8_t {
    DDP_OPT_SI_PCM_SAMPLES = 0, // 16-bit, the platform's byte order
    DDP_OPT_SI_SWAP_PCM_SAMPLES = 1, // 16-bit, the other byte order
    DDP_OPT_FP_PCM_SAMPLES = 2, // 32-bit float
    DDP_OPT_DFP_PCM_SAMPLES = 4, // 64-bit float
    DDP_OPT_24B_PCM_SAMPLES = 8, // 24-bit integers
    DDP_OPT_32B_PCM_SAMPLES = 16 // 32-bit integers
};

// The Dolby decoder's settings. It checks them when they are written: word sizes of the list
// above, output modes -2 to 27, LFE -1 to 1, 0 to 8 output channels, compression modes -1 to 3,
// stereo modes 0 to 2, dual mono modes 0 to 3, scales -1 to 100, block repeats from -1.
// The decoder keeps every value; what reaches the decoding: the word size; 1 or 2 output
// channels (a downmix); the scales (one for boost and cut: the cut scale when set, else the
// boost scale); RF mode (compression mode 3, heavy compression); error concealment (without
// it a damaged frame is a parse error).
struct DdpSettings
{
    int8_t outputWordSize = DDP_OPT_SI_PCM_SAMPLES;
    int32_t outputMode = -2; // DDP_AUDIOMODE_AUTO
    int32_t outputLfe = -1; // DDP_LFE_AUTO
    uint8_t outputChannels = 0; // 0: as the stream
    int32_t compressionMode = -1;
    uint8_t stereoOutputMode = 0;
    uint8_t dualMonoMode = 0;
    int32_t dynamicRangeScaleLow = -1;
    int32_t dynamicRangeScaleHigh = -1;
    int32_t pcmScaleFactor = -1;
    uint8_t errorConceal = 1;
    int8_t errorConcealBlockRepeats = -1;
    int32_t useChannelTable = 0;
    uint8_t channelTable[32] = {};
    uint8_t useDownmixTable = 0;
    uint8_t downmixTable[512] = {};
    uint8_t evoHashFlag = 0;
    int32_t decorrelatorMode = 0;
    uint8_t reserved[89] = {};
};
static_assert(sizeof(DdpSettings) == 673, "the Dolby settings are 673 bytes");
static_assert(offsetof(DdpSettings, outputChannels) == 9, "output channels at 9");
static_assert(offsetof(DdpSettings, dynamicRangeScaleLow) == 16, "low scale at 16");
static_assert(offsetof(DdpSettings, errorConcealBlockRepeats) == 29, "block repeats at 29");
static_assert(offsetof(DdpSettings, useDownmixTable) == 66, "downmix table flag at 66");
static_assert(offsetof(DdpSettings, evoHashFlag) == 579, "hash flag at 579");
static_assert(offsetof(DdpSettings, decorrelatorMode) == 580, "decorrelator at 580");

// What the Dolby decoder tells of the last independent frame it read (AuxAudioHeader), and of
// its PCM: the sample size and channels are those it writes.
struct DdpHeader
{
    uint8_t bitstreamId = 0;
    uint8_t streamType = 0;
    uint8_t substreamId = 0;
    uint8_t blocks = 0;
    uint8_t reserved[3] = {};
    int32_t sampleRateCode = 0;
    int32_t frameSizeCode = 0;
    int32_t channelMode = 0; // acmod
    int32_t lfe = 0;
    int32_t sampleRate = 0;
    int32_t sampleSize = 0; // bits
    int32_t bitRate = 0;
    int32_t bytesPerSample = 0;
    int32_t channels = 0;
    int32_t samplesInFrame = 0;
    int32_t bytesInFrame = 0;
};
static_assert(offsetof(DdpHeader, sampleRateCode) == 7, "sample rate code at 7");
static_assert(offsetof(DdpHeader, sampleSize) == 27, "sample size at 27");
static_assert(offsetof(DdpHeader, bytesInFrame) == 47, "bytes in frame at 47");

// The production information of the last independent frame (AuxProductionInfo).
struct DdpProductionInfo
{
    int16_t bitstreamMode = 0;
    int16_t copyright = 0;
    int16_t originalBitstream = 0;
    int16_t surroundMode = 0;
    int16_t surroundExMode = 0;
    int16_t headphoneMode = 0;
    int16_t languageCode[2] = {};
    int16_t productionInfoExists = 0;
    int16_t roomType = 0;
    int16_t mixingLevel = 0;
    int16_t converterType = 0;
    int16_t dialogNormalization = 0;
    uint8_t reserved[70] = {};
    int16_t sourceSampleRateCode = 0;
    uint8_t reserved2[32] = {};
};
static_assert(sizeof(DdpProductionInfo) == 130, "the production information is 130 bytes");
static_assert(offsetof(DdpProductionInfo, languageCode) == 12, "language codes at 12");
static_assert(offsetof(DdpProductionInfo, converterType) == 22, "converter type at 22");
static_assert(offsetof(DdpProductionInfo, sourceSampleRateCode) == 96, "source sample rate code at 96");

#pragma pack(pop)

// The decoders, made with the record (which must outlive them); both reserved arguments are
// 0. Null without a record. A user finishes a decoder with its done entry and releases it
// with its free entry.
bufstream *createDecoderAAC(const CallbackRecord *callbacks, int32_t reserved, void *reservedPointer);
bufstream *createDecoderMpegAudio(const CallbackRecord *callbacks, int32_t reserved, void *reservedPointer);
bufstream *open_WMAin_Audio_stream_ex(const CallbackRecord *callbacks, int32_t reserved, void *reservedPointer);
bufstream *createDecoderDDP(const CallbackRecord *callbacks, int32_t reserved, void *reservedPointer);

} // namespace CodecKit
} // namespace Media
