/*
 * Opens a clip through libavformat, sorts its streams into video and audio, settles one
 * VideoEncoding for the clip and answers seek and key frame questions in frame numbers.
 * initialize() runs open(), discoverStreams() and findVideoEncoding() in that order under the
 * FFmpeg global lock, each relying on what the one before left in m_context and the stream lists.
 * After that, readOnePacket() pulls packets from the file and hands them to their streams, which
 * share one read position that seek() moves. Key frame lookups join the demultiplexer's index with
 * the key frames the streams have seen, and a fixed GOP length stands in where both are silent.
 */
#include "media/ffmpeg/AvFormatContainer.h"
#include "LibraryLogging.h"

#include "media/decoders/Mpeg2.h"
#include "media/ffmpeg/AvFormatProtocolHandler.h"
#include "media/ffmpeg/AvFormatStream.h"
#include "media/ffmpeg/FFmpegGlobalLock.h"
#include "util/core/Rational.h"

#include <QFile>
#include <QMutexLocker>
#include <QUrl>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <climits>
#include <iterator>

namespace Media {

namespace {

QString errorText(int code)
{
    // av_strerror cuts a longer message to the size of the buffer and terminates it.
    char text[64] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// The coding type of an MPEG-4 part 2 picture: the two bits after its VOP start code (0 I,
// 1 P, 2 B, 3 S); -1 when the packet holds no VOP.
int vopCodingType(const Mem::ConstSection &packet)
{
    const unsigned char *bytes = packet.constUcharPtr();
    const int size = packet.isNull() ? 0 : packet.size();
    // The bound keeps the byte after the start code inside the packet. With 00 00 01 B6 followed
    // by 0x90, the shift gives 0x90 >> 6 = 2, a B picture.
    for (int i = 0; i + 4 < size; ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xb6)
            return bytes[i + 4] >> 6;
    }
    return -1;
}

// Whether the MPEG-2 packet opens a closed GOP, whose B pictures shown before its key frame
// refer to nothing before it (the flag follows the 25 time code bits of the GOP header).
bool opensClosedGop(const Mem::ConstSection &packet)
{
    const unsigned char *bytes = packet.constUcharPtr();
    const int size = packet.isNull() ? 0 : packet.size();
    // The start code takes four bytes and the 25 time code bits fill three more and the top bit of
    // the next, so the flag is bit 0x40 of byte i + 7. A header cut off before that byte counts as
    // no closed GOP.
    for (int i = 0; i + 7 < size; ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xb8)
            return (bytes[i + 7] & 0x40) != 0;
    }
    return false;
}

} // namespace

// miscEncoding() uses this as the user name of encodings it builds from the general codec entry. A
// type without a case here, such as TypeMiscAvCodec, shows as "Unknown".
QString nameFromType(VideoEncoding::Type type)
{
    switch (type) {
    case VideoEncoding::TypeAvidUncompressed:
        return QStringLiteral("Avid Uncompressed");
    case VideoEncoding::TypeQuickTimeUncompressed:
        return QStringLiteral("QuickTime Uncompressed");
    case VideoEncoding::TypeAjaUncompressed:
        return QStringLiteral("Aja Uncompressed");
    case VideoEncoding::TypeJfif:
        return QStringLiteral("JFIF");
    case VideoEncoding::TypeDV:
        return QStringLiteral("DV");
    case VideoEncoding::TypeIMX:
        return QStringLiteral("IMX");
    case VideoEncoding::TypeDNxHD:
        return QStringLiteral("DNxHD");
    case VideoEncoding::TypeXDCAM:
        return QStringLiteral("XDCAM MPEG-2");
    case VideoEncoding::TypeAvcIntra:
        return QStringLiteral("Avc-Intra");
    case VideoEncoding::TypeXAVC:
        return QStringLiteral("XAVC");
    case VideoEncoding::TypeProRes:
        return QStringLiteral("ProRes");
    case VideoEncoding::TypeMpeg4:
        return QStringLiteral("MPEG-4");
    case VideoEncoding::TypeH264:
        return QStringLiteral("H.264");
    case VideoEncoding::TypeRLE:
        return QStringLiteral("QuickTime Animation");
    case VideoEncoding::TypeWMV:
        return QStringLiteral("Windows Movie");
    case VideoEncoding::TypeSVQ3:
        return QStringLiteral("Sorenson Video v3");
    case VideoEncoding::TypeDNxHR:
        return QStringLiteral("DNxHR");
    case VideoEncoding::TypeHEVC:
        return QStringLiteral("HEVC/H.265");
    default:
        return QStringLiteral("Unknown");
    }
}

// A range FFmpeg leaves unspecified and a value not known here both come out as unspecified, so no
// range is assumed for them.
VideoEncoding::ColorRange esColorRange(int range)
{
    switch (range) {
    case AVCOL_RANGE_MPEG:
        return VideoEncoding::ColorRangeLegal;
    case AVCOL_RANGE_JPEG:
        return VideoEncoding::ColorRangeFull;
    default:
        return VideoEncoding::ColorRangeUnspecified;
    }
}

AvFormatContainer::AvFormatContainer(const ClipFiles &files)
    : Container(files)
{
}

AvFormatContainer::~AvFormatContainer()
{
    // Closing a context takes the same lock as opening one. The streams go first because they were
    // built on AVStream pointers that avformat_close_input() frees.
    QMutexLocker lock(ffmpeg_global_init_lock());
    qDeleteAll(m_videoStreams);
    qDeleteAll(m_audioStreams);
    if (m_context) {
        // The I/O context has to be picked up before the close, which frees the format context and
        // sets m_context to null. For local files io stays null here, as FFmpeg opened that file
        // itself and closes it too.
        AVIOContext *io = m_customIo ? m_context->pb : nullptr;
        avformat_close_input(&m_context);
        // FFmpeg leaves an I/O context it was given to its owner.
        AvFormatProtocolHandler::freeContext(&io);
    }
}

// The result is the short name of a libavformat demultiplexer. Because open() names the format
// outright, FFmpeg does not probe the content to choose one; a type not listed gives null and
// open() fails.
const char *AvFormatContainer::inputFormatName(const Util::FileType &type)
{
    using Util::FileType;
    if (type == FileType::avi())
        return "avi";
    if (type == FileType::dv())
        return "dv";
    if (type == FileType::wmv())
        return "asf";
    if (type == FileType::flv())
        return "flv";
    if (type == FileType::mxfopsonycustom())
        return "mxf";
    qCWarning(lcLibrary) << "AvFormatContainer: unhandled container type" << type;
    return nullptr;
}

bool AvFormatContainer::initialize()
{
    QMutexLocker lock(ffmpeg_global_init_lock());
    // A container is initialized once. When open() fails, m_context is null again and another call
    // may try anew; after a later failure the context stays until the destructor, and another call
    // returns false here.
    if (m_context)
        return false;
    if (!open())
        return false;
    // Reads some packets ahead to fill in codec parameters the file header may lack, such as size
    // and pixel format. discoverStreams() and findVideoEncoding() depend on them.
    const int found = avformat_find_stream_info(m_context, nullptr);
    if (found < 0) {
        qCWarning(lcLibrary) << "AvFormatContainer: av_find_stream_info" << errorText(found);
        return false;
    }
    discoverStreams();
    if (m_videoStreams.isEmpty()) {
        qCWarning(lcLibrary) << "AvFormatContainer: no video streams found";
        return false;
    }
    // Some demultiplexers (ASF) read their file's index only when first asked to seek.
    const Maybe<long long> first = firstVideoStream()->timestampOfFrame(0);
    // The result is not checked: a failed seek does not stop the initialization, and m_pos is left
    // alone.
    if (first)
        av_seek_frame(m_context, firstVideoStream()->avStreamIndex(), first.value(), AVSEEK_FLAG_BACKWARD);
    // Besides returning the encoding this fills in m_aspect, and it uses the colour range that
    // discoverStreams() stored, so it has to come after it.
    m_videoEncoding = findVideoEncoding();
    if (m_videoEncoding.isNull())
        return false;
    // The first usable audio stream speaks for the clip. Without one, m_audioEncoding keeps its
    // default value and the clip still opens.
    if (!m_audioStreams.isEmpty())
        m_audioEncoding = static_cast<AvFormatAudioStream *>(m_audioStreams.first())->encoding();
    return true;
}

bool AvFormatContainer::open()
{
    const char *formatName = inputFormatName(files().containerType());
    if (!formatName)
        return false;
    const AVInputFormat *format = av_find_input_format(formatName);
    if (!format)
        return false;

    // Local files go to FFmpeg's file protocol and nothing else; "http" only through the
    // readers' opener (the block cache). Any other text would reach FFmpeg's network and
    // concatenating protocols, so it is refused.
    const QUrl url = files().primary();
    // The bytes handed to avformat_open_input(): the path in the file system's encoding for a
    // local file, or the URL text when the data comes through an I/O context of our own.
    QByteArray name;
    if (url.scheme() == QLatin1String("file")) {
        name = QFile::encodeName(url.toLocalFile());
    } else if (url.scheme() == QLatin1String("http")) {
        name = url.toString().toLocal8Bit();
        AVIOContext *io = AvFormatProtocolHandler::newContext(url);
        if (!io) {
            qCWarning(lcLibrary) << "AvFormatContainer: cannot open" << url.toString();
            return false;
        }
        // The format context is allocated here only for custom I/O, since pb must be set before
        // avformat_open_input() runs. For local files m_context is still null and FFmpeg allocates
        // it.
        m_context = avformat_alloc_context();
        if (!m_context) {
            AvFormatProtocolHandler::freeContext(&io);
            return false;
        }
        m_context->pb = io;
        // The flag tells FFmpeg that pb belongs to the caller, and m_customIo reminds the
        // destructor to free it.
        m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_customIo = true;
    } else {
        qCWarning(lcLibrary) << "AvFormatContainer: unsupported URL scheme" << url.scheme();
        return false;
    }

    AVDictionary *options = nullptr;
    // The whitelist also holds for files that a demultiplexer might open on its own while reading
    // this one. Data of "http" clips comes through pb and needs no protocol here.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Kept aside because a failed avformat_open_input() frees the format context and nulls
    // m_context, after which pb could no longer be reached.
    AVIOContext *io = m_customIo ? m_context->pb : nullptr;
    const int opened = avformat_open_input(&m_context, name.constData(), format, &options);
    av_dict_free(&options);
    if (opened != 0) {
        qCWarning(lcLibrary) << "AvFormatContainer: av_open_input_file:" << errorText(opened);
        // FFmpeg freed the format context but not the I/O context it was given.
        AvFormatProtocolHandler::freeContext(&io);
        m_customIo = false;
        m_context = nullptr;
        return false;
    }
    return true;
}

// Fills the two lists in FFmpeg's stream order and leaves out streams that cannot be used. A
// position in a list is therefore not FFmpeg's stream index: in a file with audio at 0 and video
// at 1, the video is videoStream(0) while its container position carries 1.
void AvFormatContainer::discoverStreams()
{
    const QUrl primary = files().primary();
    for (unsigned index = 0; index < m_context->nb_streams; ++index) {
        AVStream *stream = m_context->streams[index];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO) {
            // Either index entries or a duration is enough to keep the stream; with neither there
            // is nothing to tell its length from.
            if (avformat_index_get_entries_count(stream) <= 0 && stream->duration <= 0) {
                qCWarning(lcLibrary) << "AvFormatContainer: no video stream index entries";
                continue;
            }
            auto *video = new AvFormatVideoStream(this, stream, m_context);
            video->setContainerPos(ContainerPos(primary, stream->index));
            m_videoStreams.append(video);
            m_colorRange = esColorRange(stream->codecpar->color_range);
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            auto *audio = new AvFormatAudioStream(this, stream);
            audio->setContainerPos(ContainerPos(primary, stream->index));
            // The encoding is known only once the stream object exists, so it is built first and
            // deleted again when the encoding is unknown. Objects that reach the lists are deleted
            // by the destructor.
            if (audio->encoding() == AudioEncoding::unknown())
                delete audio;
            else
                m_audioStreams.append(audio);
        }
    }
}

// PackingInvalid makes findVideoEncoding() give up, so a pixel format missing from this table
// keeps the clip from opening.
VideoEncoding::PixelPacking AvFormatContainer::pixelPackingOf(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
        return FrameFormat::PackingYUV420P;
    case AV_PIX_FMT_YUYV422:
        return FrameFormat::PackingYUV422;
    case AV_PIX_FMT_YUV422P:
        return FrameFormat::PackingYUV422P;
    case AV_PIX_FMT_YUV411P:
        return FrameFormat::PackingYUV411P;
    case AV_PIX_FMT_UYVY422:
        return FrameFormat::PackingUYVY422;
    case AV_PIX_FMT_BGRA:
        return FrameFormat::PackingBGRA;
    case AV_PIX_FMT_YUV422P10LE:
        return FrameFormat::PackingYUV422P10;
    default:
        return FrameFormat::PackingInvalid;
    }
}

// Tries the exact MPEG-2 and DV encodings first and falls back on miscEncoding(). A null encoding
// makes initialize() fail. Needs at least one video stream, which initialize() has checked.
VideoEncoding AvFormatContainer::findVideoEncoding()
{
    const AVCodecParameters *parameters = firstVideoStream()->avStream()->codecpar;
    const FrameSize size(parameters->width, parameters->height);
    const AVRational sample = parameters->sample_aspect_ratio;
    // The display aspect is the picture size times the sample aspect ratio, multiplied in 64 bits
    // so that large sizes do not overflow. 1440x1080 with samples of 4:3 gives 5760/3240, which is
    // 16:9. A numerator of 0 is how FFmpeg says the sample aspect is unknown.
    const Rational display = sample.num == 0
        ? Rational(0, 1, false)
        : Rational::make64((long long)parameters->width * sample.num, (long long)parameters->height * sample.den);
    m_aspect = AspectRatio(display.numerator(), display.denominator(), AspectRatio::Display);
    m_aspectKnown = true;

    const auto pixelFormat = AVPixelFormat(parameters->format);
    const VideoEncoding::PixelPacking packing = pixelPackingOf(pixelFormat);
    if (packing == FrameFormat::PackingInvalid) {
        qCWarning(lcLibrary) << "AvFormatContainer: not handling pix_fmt" << int(pixelFormat);
        return VideoEncoding();
    }
    VideoEncoding encoding;
    if (parameters->codec_id == AV_CODEC_ID_MPEG2VIDEO)
        encoding = mpeg2Encoding(size, packing);
    else if (parameters->codec_id == AV_CODEC_ID_DVVIDEO)
        encoding = dvEncoding(size, packing);
    // Reached by every other codec, and by MPEG-2 or DV whose size and packing fit none of the
    // listed encodings.
    if (encoding.isNull())
        encoding = miscEncoding(parameters->codec_id, size, packing);
    if (encoding.isNull()) {
        qCWarning(lcLibrary) << "AvFormatContainer: no safe encoding known for" << int(parameters->codec_id);
        return VideoEncoding();
    }
    encoding.setColorRange(m_colorRange);
    return encoding;
}

VideoEncoding AvFormatContainer::dvEncoding(const FrameSize &size, VideoEncoding::PixelPacking packing) const
{
    using Factory = VideoEncoding (*)();
    static const Factory candidates[] = {VideoEncoding::dv25Ntsc, VideoEncoding::dv50Ntsc,
        VideoEncoding::dv100Ntsc1080i, VideoEncoding::dv100Ntsc1080p, VideoEncoding::dv100Ntsc720p,
        VideoEncoding::dv25PalConsumer, VideoEncoding::dv25PalPro, VideoEncoding::dv50Pal, VideoEncoding::dv100Pal1080i,
        VideoEncoding::dv100Pal1080p, VideoEncoding::dv100Pal720p, VideoEncoding::miscDvCodec,
        VideoEncoding::miscDv100Codec, VideoEncoding::miscDvhdCodec};
    // The first match wins, so where two entries share size and packing their order in the table
    // decides.
    for (Factory factory : candidates) {
        const VideoEncoding candidate = factory();
        if (candidate.encodedSize() == size && candidate.pixelPacking() == packing)
            return candidate;
    }
    qCWarning(lcLibrary) << "AvFormatContainer: no dv encoding known for" << size.width() << size.height()
                         << int(packing);
    return VideoEncoding();
}

// Size and packing alone do not separate the interlaced from the progressive encodings, so the
// first picture is parsed for its scan type. That needs packet data, which is why this method is
// not const. Null sends findVideoEncoding() on to miscEncoding().
VideoEncoding AvFormatContainer::mpeg2Encoding(const FrameSize &size, VideoEncoding::PixelPacking packing)
{
    const Mem::ConstSection data = firstVideoStream()->getData();
    if (data.size() <= 0)
        return VideoEncoding();
    const Mpeg2 picture(data);
    if (!picture.isValid())
        return VideoEncoding();
    // Any picture that is not progressive is matched as top field first.
    const VideoEncoding::Dominance dominance
        = picture.isProgressive() ? FrameFormat::DominanceProgressive : FrameFormat::DominanceTopFieldFirst;
    using Factory = VideoEncoding (*)();
    static const Factory candidates[] = {VideoEncoding::xdcamHdExSpCbr1080i, VideoEncoding::xdcamHdExSpCbr1080p,
        VideoEncoding::xdcamExHqVbr1080i, VideoEncoding::xdcamExHqVbr1080p, VideoEncoding::xdcamExHqVbr720p};
    for (Factory factory : candidates) {
        const VideoEncoding candidate = factory();
        // The presence test has to stand before value(), as a candidate may carry no dominance.
        if (candidate.encodedSize() == size && candidate.pixelPacking() == packing && candidate.dominance().isPresent()
            && candidate.dominance().value() == dominance)
            return candidate;
    }
    qCWarning(lcLibrary) << "AvFormatContainer: no mpeg2 encoding known for" << size.width() << size.height()
                         << int(packing);
    return VideoEncoding();
}

VideoEncoding::Type AvFormatContainer::encodingTypeFromAvCodecId(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_MPEG4:
        return VideoEncoding::TypeMpeg4;
    case AV_CODEC_ID_RAWVIDEO:
        return VideoEncoding::TypeQuickTimeUncompressed;
    case AV_CODEC_ID_WMV1:
    case AV_CODEC_ID_WMV2:
    case AV_CODEC_ID_WMV3:
        return VideoEncoding::TypeWMV;
    case AV_CODEC_ID_SVQ3:
        return VideoEncoding::TypeSVQ3;
    case AV_CODEC_ID_DVVIDEO:
        return VideoEncoding::TypeDV;
    case AV_CODEC_ID_H264:
        return VideoEncoding::TypeH264;
    case AV_CODEC_ID_HEVC:
        return VideoEncoding::TypeHEVC;
    default:
        qCWarning(lcLibrary) << "encodingTypeFromAvCodecId: unsupported codec:" << codecId;
        // An unlisted codec is logged but not refused: miscEncoding() still builds a general
        // encoding for it.
        return VideoEncoding::TypeMiscAvCodec;
    }
}

// The named cases start from a fixed encoding and do not look at packing. The default case, which
// H.264, HEVC and unlisted codecs take, sets packing, type and user name itself.
VideoEncoding AvFormatContainer::miscEncoding(
    int codecId, const FrameSize &size, VideoEncoding::PixelPacking packing) const
{
    const VideoEncoding::Type type = encodingTypeFromAvCodecId(codecId);
    VideoEncoding encoding;
    switch (type) {
    case VideoEncoding::TypeQuickTimeUncompressed:
        encoding = VideoEncoding::quicktimeUncompressedUYVY();
        break;
    case VideoEncoding::TypeDV:
        encoding = VideoEncoding::miscDvCodec();
        break;
    case VideoEncoding::TypeMpeg4:
        encoding = VideoEncoding::sonympeg4Proxy();
        break;
    case VideoEncoding::TypeWMV:
        encoding = VideoEncoding::miscWmvCodec();
        break;
    case VideoEncoding::TypeSVQ3:
        encoding = VideoEncoding::miscSVQ3Codec();
        break;
    default:
        encoding = VideoEncoding::miscAvCodec();
        encoding.setPixelPacking(packing, true);
        encoding.setType(type);
        encoding.setUserName(nameFromType(type));
        break;
    }
    // Applies to every case: the stream's own size replaces the geometry the factory set.
    encoding.setGeometry(FrameGeometry::simple(size));
    return encoding;
}

VideoStream *AvFormatContainer::videoStream(int index)
{
    // The index must lie within videoStreamCount(), as QList::at() does no recovery. The cast
    // holds because discoverStreams() puts only AvFormatVideoStream objects in this list.
    return static_cast<AvFormatVideoStream *>(m_videoStreams.at(index));
}

AudioStream *AvFormatContainer::audioStream(int index)
{
    return static_cast<AvFormatAudioStream *>(m_audioStreams.at(index));
}

// Null until discoverStreams() has found a usable video stream; after a successful initialize() it
// is not null.
AvFormatVideoStream *AvFormatContainer::firstVideoStream() const
{
    return m_videoStreams.isEmpty() ? nullptr : static_cast<AvFormatVideoStream *>(m_videoStreams.first());
}

int AvFormatContainer::frameCount() const
{
    AvFormatVideoStream *stream = firstVideoStream();
    return stream ? stream->frameCount() : 0;
}

bool AvFormatContainer::seek(int frame)
{
    AvFormatVideoStream *video = firstVideoStream();
    if (!video)
        return false;
    // The frame becomes a time stamp in the stream's own time base; a backward seek lands on
    // the key frame at or before it, and what lies between is dropped as it is read. A frame
    // that has no time stamp there is not sought.
    const Maybe<long long> timestamp = video->timestampOfFrame(frame);
    // A frame without a time stamp is turned into an error code, so both failures share the branch
    // below. There m_pos and the streams stay as they were.
    const int result = timestamp
        ? av_seek_frame(m_context, video->avStreamIndex(), timestamp.value(), AVSEEK_FLAG_BACKWARD)
        : AVERROR(ERANGE);
    if (result < 0) {
        qCWarning(lcLibrary) << "failed to seek to" << frame << "error code" << result;
        return false;
    }
    // Holds the frame asked for, not the key frame the file was moved to. It is set nowhere else,
    // so pos() does not advance as packets are read.
    m_pos = frame;
    // One seek moves the file for all streams, so each of them has to be told, audio included,
    // before the first video stream is asked to drop what precedes the frame.
    for (AvFormatStream *stream : qAsConst(m_videoStreams))
        stream->notifySeeked(frame);
    for (AvFormatStream *stream : qAsConst(m_audioStreams))
        stream->notifySeeked(frame);
    video->dropPacketsBefore(frame);
    return true;
}

bool AvFormatContainer::seekAudio(long long)
{
    qCWarning(lcLibrary) << "TODO AvFormatContainer::seekAudio";
    return false;
}

FrameRate AvFormatContainer::frameRateOf(int numerator, int denominator)
{
    // Guards against an unset rate, for which the result is an empty FrameRate.
    if (denominator == 0)
        return FrameRate();
    const Rational rate(numerator, denominator, true);
    // The comparison works on reduced fractions, so one entry covers every way of writing a rate:
    // 23976/1000 and 2997/125 both become 24000/1001, and 2997/100 becomes 30000/1001.
    const auto is = [&rate](int n, int d) { return rate.numerator() == n && rate.denominator() == d; };
    int n = rate.numerator();
    int d = rate.denominator();
    if (is(1199, 50) || is(2997, 125)) {
        n = 24000;
        d = 1001;
    } else if (is(2997, 100)) {
        n = 30000;
        d = 1001;
    } else if (is(2997, 50)) {
        n = 60000;
        d = 1001;
    }
    // Drop frame goes with the exact 29.97 and 59.94 rates, whether the file gave them or they
    // were put in above. 24000/1001 does not get it.
    const bool dropFrame = (n == 30000 || n == 60000) && d == 1001;
    return FrameRate(n, d, dropFrame);
}

FrameRate AvFormatContainer::frameRate() const
{
    AvFormatVideoStream *stream = firstVideoStream();
    if (!stream)
        return FrameRate();
    const AVRational rate = stream->avStream()->r_frame_rate;
    return frameRateOf(rate.num, rate.den);
}

Maybe<AspectRatio> AvFormatContainer::displayAspectRatio() const
{
    // Nothing is returned until findVideoEncoding() has worked out the aspect.
    return m_aspectKnown ? Maybe<AspectRatio>(m_aspect) : Maybe<AspectRatio>();
}

// The GOP length assumed where no key frame is known. It is 12 or 15, never 0, and callers divide
// by it.
int AvFormatContainer::gopLength() const
{
    return frameRate() == FrameRate(8) ? 12 : 15;
}

bool AvFormatContainer::indexNamesKeyFrames() const
{
    // AVI and MXF files carry an index with their key frames. ASF's simple index holds places at
    // fixed time intervals, and FLV's is built while reading and counts other tags as key frames.
    if (!m_context || !m_context->iformat)
        return false;
    const QByteArray name(m_context->iformat->name);
    return name == "avi" || name == "mxf";
}

// Takes the nearer of two answers, the key frames noted while reading and the demultiplexer's
// index. A key frame neither knows of is not found, so the result can lie further back than the
// true nearest one.
Maybe<int> AvFormatContainer::indexedKeyFrameAtOrBefore(int frame) const
{
    AvFormatVideoStream *video = firstVideoStream();
    if (!video)
        return Maybe<int>();
    Maybe<int> found;
    // Key frames read already count for every kind of file.
    const std::set<int> &seen = video->keyFramesSeen();
    // upper_bound() finds the first key frame after the frame, and the one before that is the
    // answer. With 0, 12 and 24 seen, frame 12 gives 12 and frame 30 gives 24; if all lie after
    // the frame, begin() comes back and nothing is found.
    auto after = seen.upper_bound(frame);
    if (after != seen.begin())
        found = *std::prev(after);
    AVStream *stream = video->avStream();
    if (!indexNamesKeyFrames() || avformat_index_get_entries_count(stream) <= 0)
        return found;
    const Maybe<long long> timestamp = video->timestampOfFrame(frame);
    // Without AVSEEK_FLAG_ANY the search returns key frame entries only, and -1 when there is none
    // at or before the time stamp.
    const int at = timestamp ? av_index_search_timestamp(stream, timestamp.value(), AVSEEK_FLAG_BACKWARD) : -1;
    const AVIndexEntry *entry = at >= 0 ? avformat_index_get_entry(stream, at) : nullptr;
    const Maybe<long long> entryFrame = entry ? video->frameOfTimestamp(entry->timestamp) : Maybe<long long>();
    if (!entryFrame)
        return found;
    // Going from time stamp to frame may round, so the value is held between 0 and the frame asked
    // for; a result after the frame would break the promise of this method.
    const int indexed = int(qBound(0LL, entryFrame.value(), (long long)frame));
    // The later key frame is the nearer one: with 12 seen and 24 in the index, frame 30 gets 24.
    return found.isPresent() ? qMax(found.value(), indexed) : indexed;
}

// The mirror of indexedKeyFrameAtOrBefore(): the earlier of the two answers is taken, and none is
// given when neither source knows a key frame from here on.
Maybe<int> AvFormatContainer::indexedKeyFrameAtOrAfter(int frame) const
{
    AvFormatVideoStream *video = firstVideoStream();
    if (!video)
        return Maybe<int>();
    Maybe<int> found;
    const std::set<int> &seen = video->keyFramesSeen();
    // lower_bound() includes the frame itself: with 0, 12 and 24 seen, frame 12 gives 12 and frame
    // 13 gives 24.
    const auto at = seen.lower_bound(frame);
    if (at != seen.end())
        found = *at;
    AVStream *stream = video->avStream();
    if (!indexNamesKeyFrames() || avformat_index_get_entries_count(stream) <= 0)
        return found;
    const Maybe<long long> timestamp = video->timestampOfFrame(frame);
    // Without the backward flag the search gives the first key frame entry at or after the time
    // stamp.
    const int index = timestamp ? av_index_search_timestamp(stream, timestamp.value(), 0) : -1;
    const AVIndexEntry *entry = index >= 0 ? avformat_index_get_entry(stream, index) : nullptr;
    const Maybe<long long> entryFrame = entry ? video->frameOfTimestamp(entry->timestamp) : Maybe<long long>();
    if (!entryFrame)
        return found;
    // Held at or above the frame against rounding, and at or below INT_MAX so that the cast keeps
    // the value.
    const int indexed = int(qBound((long long)frame, entryFrame.value(), (long long)INT_MAX));
    return found.isPresent() ? qMin(found.value(), indexed) : indexed;
}

Maybe<int> AvFormatContainer::gopStartToDecode(int frame) const
{
    // The index and the packets read know where key frames are; the fixed GOP is a guess for
    // the places neither has seen.
    const Maybe<int> indexed = indexedKeyFrameAtOrBefore(frame);
    // With XDCAM key frames at 0, 15 and 30, frame 31 is one past 30, so the search starts again
    // from 29 and gives 15. Frame 32 gives 30. The first GOP has none before it and is left alone.
    if (indexed.isPresent()) {
        // The first two frames of an open XDCAM GOP refer to the GOP before.
        if (isXdCamMpeg2() && indexed.value() > 0 && frame - indexed.value() < 2)
            return indexedKeyFrameAtOrBefore(indexed.value() - 1);
        return indexed;
    }
    const int gop = gopLength();
    // The same rule on the assumed grid: with a GOP of 15, frame 31 rounds down to 30 and for
    // XDCAM goes back to 15, while frame 47 stays at 45.
    int start = (frame / gop) * gop;
    if (isXdCamMpeg2() && start != 0 && frame % gop < 2)
        start -= gop;
    if (start < 0)
        return Maybe<int>();
    return start;
}

int AvFormatContainer::firstShownFrame(int gopStart)
{
    AvFormatVideoStream *video = firstVideoStream();
    const int codec = video ? int(video->avStream()->codecpar->codec_id) : AV_CODEC_ID_NONE;
    if (codec != AV_CODEC_ID_MPEG4 && codec != AV_CODEC_ID_MPEG2VIDEO)
        return gopStart;
    // Frames count in stored order here (AVI gives these pictures no display times): the B
    // pictures stored right after the key frame are shown before it, and decoding from the key
    // frame does not put them out.
    const auto isB = [codec](const Mem::ConstSection &packet) {
        // A missing packet, as past the end of the stream, ends the count of leading pictures.
        if (packet.isNull() || packet.size() <= 0)
            return false;
        return codec == AV_CODEC_ID_MPEG4 ? vopCodingType(packet) == 2 : Mpeg2(packet).frameType() == FrameTypeB;
    };
    // In a closed GOP the leading B pictures can be decoded from the key frame alone, so none are
    // passed over.
    if (codec == AV_CODEC_ID_MPEG2VIDEO && opensClosedGop(video->packetReadAhead(gopStart)))
        return gopStart;
    int leading = 0;
    // The second test keeps the sum in the packet number from overflowing. With the key frame at
    // 30, B pictures at 31 and 32 and a P picture at 33, two are counted and 32 is returned.
    while (leading < MaxLeadingPictures && gopStart < INT_MAX - leading - 1
        && isB(video->packetReadAhead(gopStart + leading + 1)))
        ++leading;
    return gopStart + leading;
}

int AvFormatContainer::gopStartAtOrAfter(int frame) const
{
    const Maybe<int> indexed = indexedKeyFrameAtOrAfter(frame);
    // A result equal to frameCount() means that no GOP starts between the frame and the end.
    if (indexed.isPresent())
        return qMin(indexed.value(), frameCount());
    // In 64 bits: a frame near the int limit must not wrap on its way up to a GOP boundary.
    const long long gop = gopLength();
    // Rounds up to the grid: with a GOP of 15, frame 30 stays 30 and frame 31 gives 45, or 40 in a
    // clip of 40 frames.
    return int(qMin(((frame + gop - 1) / gop) * gop, (long long)frameCount()));
}

bool AvFormatContainer::readOnePacket()
{
    if (!m_context)
        return false;
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return false;
    // A negative result stands for both the end of the file and a read error; the caller cannot
    // tell them apart.
    if (av_read_frame(m_context, packet) < 0) {
        av_packet_free(&packet);
        return false;
    }
    for (const QList<AvFormatStream *> *list : {&m_videoStreams, &m_audioStreams}) {
        for (AvFormatStream *stream : *list) {
            if (stream->avStreamIndex() == packet->stream_index) {
                // The packet is the stream's from here on and is not freed in this method.
                stream->pushPacket(packet);
                return true;
            }
        }
    }
    // The packet belongs to a stream that discoverStreams() left out. True is still returned,
    // since the file goes on, so a caller waiting for one stream has to keep reading until that
    // stream has its packet or false comes back.
    av_packet_free(&packet);
    return true;
}

} // namespace Media
