#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/audio/AudioPacking.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"
#include "media/pictures/ColorTable.h"
#include "util/core/Maybe.h"

#include <QVariant>

#include <functional>

struct AVCodecContext;

namespace Media {

class AudioDecoder;
class AudioStream;
class Container;
class VideoDecoder;
class VideoStream;

// What a video decoder is made from: a copy of the container's encoding (a maker may adjust
// it), the container's rate and colour table and the stream's FFmpeg context, if any.
struct VideoDecoderRequest
{
    Container *container = nullptr;
    VideoEncoding encoding;
    FrameRate rate;
    ColorTable colorTable;
    AVCodecContext *codecContext = nullptr;
    // The stream's decoder configuration (VideoStream::decoderConfiguration).
    QByteArray decoderConfiguration;
};

// What an audio decoder is made from; config is the Dolby decoders' configuration map.
struct AudioDecoderRequest
{
    AudioEncoding encoding;
    int sampleRate = 0;
    int channelCount = 0;
    QVariant config;
    AVCodecContext *codecContext = nullptr;
};

// The output audio stream's wishes that reach the Dolby decoders.
struct AudioOutputSettings
{
    Maybe<signed char> fixedChannelCount;
    bool produceRawDecodedAudio = false;
    AudioPacking preferredRawDecodedAudio;
};

using VideoDecoderMaker = std::function<VideoDecoder *(const VideoDecoderRequest &)>;
using AudioDecoderMaker = std::function<AudioDecoder *(const AudioDecoderRequest &)>;

// Chooses the decoder of a video encoding by its type and of an audio stream by its encoding.
// The choice is a fixed table of rows; each row's maker is registered by the library that holds
// its decoder (registerMediaReading() registers them all), so this library links none of
// them. A row nobody registered gives no decoder, with a warning.
namespace DecoderSelection {

enum VideoRow {
    HevcRow,
    AvcIntraRow,
    JfifRow,
    DvRow,
    Mpeg2Row,
    DnxRow,
    AvCodecRow,
    H264Row,
    MjpegRow,
    Jpeg2000Row,
    AvidUncompressedRow,
    QuicktimeUncompressedRow,
    ImageSequenceRow,
    R3dRow,
    VideoRowCount
};

enum AudioRow {
    Pcm8SignedRow,
    Pcm8UnsignedRow,
    Pcm16LittleEndianRow,
    Pcm16BigEndianRow,
    Pcm24LittleEndianRow,
    Pcm24BigEndianRow,
    Pcm32LittleEndianRow,
    Float32LittleEndianRow,
    Pcm32BigEndianRow,
    Float32BigEndianRow,
    Float64LittleEndianRow,
    Pcm64LittleEndianRow,
    Pcm64BigEndianRow,
    ALawRow,
    MuLawRow,
    Aes3_16Row,
    Aes3_20Row,
    Aes3_24Row,
    Smpte302mRow,
    AacRow,
    MpegAudioRow,
    WmaRow,
    DolbyRow,
    AudioRowCount
};

// An empty maker clears the row.
void setVideoMaker(VideoRow row, const VideoDecoderMaker &maker);
void setAudioMaker(AudioRow row, const AudioDecoderMaker &maker);
// Tells the image-sequence containers apart: their encodings always take the image-sequence
// row (their JPEG 2000 stills are pictures, not codestreams).
void setImageSequenceTest(const std::function<bool(const Container *)> &test);
// Empties every row (tests).
void clear();

// The row of a video encoding type, or -1 when no decoder reads it.
int videoRowOfType(VideoEncoding::Type type);
// The row of an audio encoding, or -1.
int audioRowOfEncoding(const AudioEncoding &encoding);
// The class a row makes, for messages.
const char *videoRowDecoderName(VideoRow row);
const char *audioRowDecoderName(AudioRow row);

// A new decoder for the container's video encoding, owned by the caller; null with a warning
// when none fits. The stream may be null.
VideoDecoder *createVideoDecoder(Container *container, VideoStream *stream);
// A new decoder for the stream's encoding, owned by the caller; null with a warning.
AudioDecoder *createAudioDecoder(AudioStream *stream, const AudioOutputSettings &settings);
// The Dolby decoders' configuration from the output stream's settings.
QVariant dolbyConfig(const AudioOutputSettings &settings);

} // namespace DecoderSelection

} // namespace Media
