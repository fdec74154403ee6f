/*
 * Turns an encoding into a new decoder. createVideoDecoder() and createAudioDecoder() gather a
 * request from the container or stream, find the row for its encoding and call the maker
 * registered for that row. For video, a registered image-sequence test can override the row that
 * the encoding gave. The makers and the test share one table behind one mutex; makers are copied
 * out under it and run unlocked, while the test runs with it held. Without a row or a maker the
 * answer is null and a warning is logged.
 */
#include "media/readers/DecoderSelection.h"
#include "LibraryLogging.h"

#include "media/readers/AudioDecoder.h"
#include "media/readers/Container.h"
#include "media/readers/Stream.h"
#include "media/readers/VideoDecoder.h"

#include <QDebug>
#include <QVariantMap>

#include <array>
#include <mutex>

namespace Media {
namespace DecoderSelection {

namespace {

struct Rows
{
    std::mutex mutex;
    std::array<VideoDecoderMaker, VideoRowCount> video;
    std::array<AudioDecoderMaker, AudioRowCount> audio;
    // While this is empty, no container counts as an image sequence and the encoding type alone
    // picks the row.
    std::function<bool(const Container *)> isImageSequence;
};

Rows &rows()
{
    // A function-local static is initialised once even when threads race to it, so the mutex
    // inside it exists before anyone locks it.
    static Rows table;
    return table;
}

// Indexed by VideoRow: a row inserted in the enum needs its name at the same place, or warnings
// name the wrong class. Too few names would leave null pointers at the end.
const char *const videoNames[VideoRowCount] = {"Media::MainConceptHevcDecoder", "Media::MainConceptAvcIntraDecoder",
    "Media::JfifDecoder", "Media::MainConceptDvDecoder", "Media::MainConceptMpeg2Decoder", "Media::AvidDNXDecoder",
    "Media::AvCodecDecoder", "Media::MainConceptH264Decoder", "Media::MainConceptMJPEGDecoder",
    "Media::MainConceptJ2KDecoder", "Media::AvidUncompressedDecoder", "Media::QuicktimeUncompressedDecoder",
    "Media::ImageSeqDecoder", "Media::R3dDecoder"};

// Indexed by AudioRow under the same rule: Smpte302mRow is 18 and gives Media::Aes3_302mDecoder.
const char *const audioNames[AudioRowCount] = {"Media::EightBitSignedAudioDecoder",
    "Media::EightBitUnsignedAudioDecoder", "Media::LittleEndian16BitAudioDecoder", "Media::BigEndian16BitAudioDecoder",
    "Media::LittleEndian24BitAudioDecoder", "Media::BigEndian24BitAudioDecoder", "Media::LittleEndian32BitAudioDecoder",
    "Media::LittleEndian32BitFloatAudioDecoder", "Media::BigEndian32BitAudioDecoder",
    "Media::BigEndian32BitFloatAudioDecoder", "Media::LittleEndian64BitFloatAudioDecoder",
    "Media::LittleEndian64BitAudioDecoder", "Media::BigEndian64BitAudioDecoder", "Media::ALawAudioDecoder",
    "Media::MuLawAudioDecoder", "Media::Aes3_16BitEightChannelDecoder", "Media::Aes3_20BitEightChannelDecoder",
    "Media::Aes3_24BitEightChannelDecoder", "Media::Aes3_302mDecoder", "Media::MainConceptAacAudioDecoder",
    "Media::MainConceptMpegAudioDecoder", "Media::MainConceptWmaAudioDecoder", "Media::MainConceptDolbyAudioDecoder"};

// Neither value has a case in videoRowOfType(), so both come back as -1; the constants only select
// a more telling warning in createVideoDecoder().
constexpr int cineFormType = 27;
constexpr int blackmagicRawType = 46;

} // namespace

void setVideoMaker(VideoRow row, const VideoDecoderMaker &maker)
{
    if (row < 0 || row >= VideoRowCount)
        return;
    std::lock_guard<std::mutex> lock(rows().mutex);
    rows().video[size_t(row)] = maker;
}

void setAudioMaker(AudioRow row, const AudioDecoderMaker &maker)
{
    if (row < 0 || row >= AudioRowCount)
        return;
    std::lock_guard<std::mutex> lock(rows().mutex);
    rows().audio[size_t(row)] = maker;
}

void setImageSequenceTest(const std::function<bool(const Container *)> &test)
{
    std::lock_guard<std::mutex> lock(rows().mutex);
    rows().isImageSequence = test;
}

void clear()
{
    std::lock_guard<std::mutex> lock(rows().mutex);
    rows().video.fill(VideoDecoderMaker());
    rows().audio.fill(AudioDecoderMaker());
    rows().isImageSequence = nullptr;
}

// Types read by the same decoder share a row: 11, 13 and 14 all give Mpeg2Row. A type without a
// case, such as 27, falls out of the switch to -1.
int videoRowOfType(VideoEncoding::Type type)
{
    // The cases are bare numbers that must match the values of VideoEncoding::Type. Because the
    // switch is on an int, the compiler does not warn about an enumerator left out.
    switch (int(type)) {
    case 47:
        return HevcRow;
    case 15:
    case 16:
        return AvcIntraRow;
    case 9:
        return JfifRow;
    case 10:
        return DvRow;
    case 11:
    case 13:
    case 14:
        return Mpeg2Row;
    case 12:
    case 30:
    case 45:
        return DnxRow;
    case 17:
    case 18:
    case 20:
    case 21:
    case 22:
    case 25:
    case 26:
    case 42:
    case 50:
        return AvCodecRow;
    case 19:
        return H264Row;
    case 24:
        return MjpegRow;
    // 39 lies among the image-sequence types but has a row of its own; createVideoDecoder() moves
    // it to ImageSequenceRow when the container is an image sequence.
    case 39:
        return Jpeg2000Row;
    case 2:
    case 3:
        return AvidUncompressedRow;
    case 5:
    case 6:
        return QuicktimeUncompressedRow;
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 40:
    case 41:
        return ImageSequenceRow;
    case 28:
        return R3dRow;
    }
    return -1;
}

int audioRowOfEncoding(const AudioEncoding &encoding)
{
    // Compared by id alone; SMPTE 302M has one id for every bit depth.
    static const std::array<std::pair<AudioEncoding, AudioRow>, 27> table = {{
        {AudioEncoding::pcm8Signed(), Pcm8SignedRow},
        {AudioEncoding::pcm8Unsigned(), Pcm8UnsignedRow},
        {AudioEncoding::pcm16LittleEndian(), Pcm16LittleEndianRow},
        {AudioEncoding::pcm16BigEndian(), Pcm16BigEndianRow},
        {AudioEncoding::pcm24LittleEndian(), Pcm24LittleEndianRow},
        {AudioEncoding::pcm24BigEndian(), Pcm24BigEndianRow},
        {AudioEncoding::pcm32LittleEndian(), Pcm32LittleEndianRow},
        {AudioEncoding::pcm32FloatLittleEndian(), Float32LittleEndianRow},
        {AudioEncoding::pcm32BigEndian(), Pcm32BigEndianRow},
        {AudioEncoding::pcm32FloatBigEndian(), Float32BigEndianRow},
        {AudioEncoding::pcm64FloatLittleEndian(), Float64LittleEndianRow},
        {AudioEncoding::pcm64LittleEndian(), Pcm64LittleEndianRow},
        {AudioEncoding::pcm64BigEndian(), Pcm64BigEndianRow},
        {AudioEncoding::aLaw(), ALawRow},
        {AudioEncoding::muLaw(), MuLawRow},
        {AudioEncoding::aes3_16EightChannel(), Aes3_16Row},
        {AudioEncoding::aes3_20EightChannel(), Aes3_20Row},
        {AudioEncoding::aes3_24EightChannel(), Aes3_24Row},
        {AudioEncoding::aes3_302m(16), Smpte302mRow},
        {AudioEncoding::aes3_302m(20), Smpte302mRow},
        {AudioEncoding::aes3_302m(24), Smpte302mRow},
        {AudioEncoding::aac(), AacRow},
        {AudioEncoding::mpegLayer1(), MpegAudioRow},
        {AudioEncoding::mpegLayer2(), MpegAudioRow},
        {AudioEncoding::mpegLayer3(), MpegAudioRow},
        {AudioEncoding::wma(), WmaRow},
        {AudioEncoding::ac3(), DolbyRow},
    }};
    // The first match wins. The table's length is fixed at 27: a further entry needs a larger
    // count, and a count with no entry behind it adds a default encoding mapped to row 0,
    // Pcm8SignedRow.
    for (const auto &entry : table) {
        if (entry.first == encoding)
            return entry.second;
    }
    // E-AC-3 shares the row of AC-3, so createAudioDecoder() gives it the Dolby configuration as
    // well.
    if (encoding == AudioEncoding::eac3())
        return DolbyRow;
    return -1;
}

const char *videoRowDecoderName(VideoRow row)
{
    return row >= 0 && row < VideoRowCount ? videoNames[row] : "";
}

const char *audioRowDecoderName(AudioRow row)
{
    return row >= 0 && row < AudioRowCount ? audioNames[row] : "";
}

VideoDecoder *createVideoDecoder(Container *container, VideoStream *stream)
{
    if (!container)
        return nullptr;
    VideoDecoderRequest request;
    request.container = container;
    request.encoding = container->videoEncoding();
    request.rate = container->frameRate();
    request.colorTable = container->colorTable();
    // Without a stream the request carries a null context and an empty configuration, so a maker
    // can meet both.
    request.codecContext = stream ? stream->avCodecContext() : nullptr;
    request.decoderConfiguration = stream ? stream->decoderConfiguration() : QByteArray();

    const int type = int(request.encoding.type());
    VideoDecoderMaker maker;
    int row = videoRowOfType(request.encoding.type());
    {
        // The image-sequence test is called inside this lock, so it must not register or clear
        // anything here: the mutex is not recursive and the call would deadlock.
        std::lock_guard<std::mutex> lock(rows().mutex);
        // The override follows the lookup and applies even when the type has no row: for an image
        // sequence, type 39 goes from row 9 to row 12, and an unknown type goes from -1 to 12.
        if (rows().isImageSequence && rows().isImageSequence(container))
            row = ImageSequenceRow;
        // A row of -1 must not reach the index, where size_t would turn it into a huge number.
        if (row >= 0)
            maker = rows().video[size_t(row)];
    }
    if (row < 0) {
        if (type == cineFormType)
            qCWarning(lcLibrary) << "Media::GeneralReader: no cinefrom decode, can't handle CFHD";
        else if (type == blackmagicRawType)
            qCWarning(lcLibrary) << "Media::GeneralReader: no braw decode, can't handle braw";
        else
            qCWarning(lcLibrary).noquote() << "Media::GeneralReader: can't handle encoding type"
                                           << VideoEncoding::typeToString(request.encoding.type());
        return nullptr;
    }
    // Calling an empty std::function would throw, so a row without a maker ends here.
    if (!maker) {
        qCWarning(lcLibrary) << "Media::GeneralReader: no decoder built for" << videoNames[row];
        return nullptr;
    }
    // The lock is already released, so a slow maker holds up no other thread and may itself use
    // the table.
    return maker(request);
}

// Enters only what the settings ask for, so a missing key means no wish. A fixed channel count of
// 6 without raw output gives a map with output_num_channels = 6 and nothing else.
QVariant dolbyConfig(const AudioOutputSettings &settings)
{
    QVariantMap map;
    // The cast stores a plain int in the variant instead of a signed char.
    if (settings.fixedChannelCount)
        map.insert(QStringLiteral("output_num_channels"), int(settings.fixedChannelCount.value()));
    if (settings.produceRawDecodedAudio) {
        map.insert(QStringLiteral("produce_raw_decoded_audio"), true);
        // With a null packing, raw output is still requested but sample size and byte order are
        // left out.
        if (!settings.preferredRawDecodedAudio.isNull()) {
            map.insert(QStringLiteral("output_sample_size"), settings.preferredRawDecodedAudio.bitsPerSample());
            map.insert(QStringLiteral("byte_order"), int(settings.preferredRawDecodedAudio.byteOrder()));
        }
    }
    return map;
}

AudioDecoder *createAudioDecoder(AudioStream *stream, const AudioOutputSettings &settings)
{
    if (!stream)
        return nullptr;
    AudioDecoderRequest request;
    request.encoding = stream->encoding();
    request.sampleRate = stream->sampleRate();
    request.channelCount = stream->channelCount();
    request.codecContext = stream->avCodecContext();
    const int row = audioRowOfEncoding(request.encoding);
    if (row < 0) {
        qCWarning(lcLibrary).noquote() << "Unhandled audio encoding:" << request.encoding.internalName();
        return nullptr;
    }
    // Other rows keep an invalid QVariant as config, while the Dolby row gets a map even if it is
    // empty.
    if (row == DolbyRow)
        request.config = dolbyConfig(settings);
    AudioDecoderMaker maker;
    {
        std::lock_guard<std::mutex> lock(rows().mutex);
        maker = rows().audio[size_t(row)];
    }
    if (!maker) {
        qCWarning(lcLibrary) << "Unhandled audio encoding: no decoder built for" << audioNames[row];
        return nullptr;
    }
    return maker(request);
}

} // namespace DecoderSelection
} // namespace Media
