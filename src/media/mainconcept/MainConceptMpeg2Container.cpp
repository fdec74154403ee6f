/*
 * Opens a file through the kit's demultiplexer, sorts its streams into video and audio objects,
 * and runs the seeks and the pumping those objects ask for. Setup has a fixed order: external I/O,
 * demultiplexer, choice of program, parser, streams, field order. After that, data moves only when
 * a stream calls pumpDemuxer. Frame and GOP questions go to the first video stream, which calls
 * back into startSearch or doSeekForProduce. The streams share one demultiplexer position, so a
 * seek made for one of them moves the others too.
 */
#include "media/mainconcept/MainConceptMpeg2Container.h"
#include "LibraryLogging.h"

#include "media/mainconcept/MainConceptExternalIo.h"
#include "media/mainconcept/MainConceptMpeg2AudioStream.h"
#include "media/mainconcept/MainConceptMpeg2VideoStream.h"

#include <QDebug>

namespace Media {

namespace {

// How far the time the demultiplexer took may lie from the one asked for.
constexpr long long SeekWindow = 10000;

} // namespace

QString mctmediatypeToString(CodecKit::mcmediatypes type)
{
    return QString::fromLatin1(CodecKit::mediaTypeName(type));
}

MainConceptMpeg2Container::MainConceptMpeg2Container(const ClipFiles &files)
    : Container(files)
    , m_context(QStringLiteral("MainConceptMpeg2Container"), MainConceptContext::instanceText(this))
{
}

// Also cleans up after an initialize that stopped halfway, which is why the demultiplexer and the
// parser are tested before they are freed.
MainConceptMpeg2Container::~MainConceptMpeg2Container()
{
    // The parser goes before the streams whose records it holds.
    if (m_demux && m_parser)
        CodecKit::mp2DemuxFreeParser(m_demux, m_parser);
    qDeleteAll(m_audioStreams);
    qDeleteAll(m_videoStreams);
    if (m_demux) {
        CodecKit::mp2DemuxClose(m_demux);
        CodecKit::mp2DemuxFree(m_demux);
    }
    // Goes last because the demultiplexer reads through this object until it is closed.
    m_externalIo.reset();
}

// Returns false at the first step that cannot go on and frees nothing itself: what was made so far
// stays in the members for the destructor.
bool MainConceptMpeg2Container::initialize()
{
    const QUrl url = files().primary();
    // Kept in a member, not a local, since the demultiplexer goes on reading through its record
    // long after this method returns.
    m_externalIo.reset(new MainConceptExternalIo(Container::urlOpener(), url));
    CodecKit::ExternalIo *record = m_externalIo->mcStruct();
    if (!record)
        return false;
    CodecKit::mp2dmux_settings_s settings;
    settings.useExternalIo = 1;
    settings.externalIo = record;
    m_demux = CodecKit::mp2DemuxNew(&m_context.callbacks, 0, &settings);
    if (!m_demux) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: didn't get demuxer";
        return false;
    }
    const QByteArray name = url.toString().toUtf8();
    if (CodecKit::mp2DemuxOpen(m_demux, 0, name.constData()) != 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: failed to open demuxer";
        return false;
    }
    CodecKit::mp2dmux_file_info_s fileInfo;
    if (CodecKit::mp2DemuxGetFileInfo(m_demux, &fileInfo) != 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: didn't get file info";
        return false;
    }
    if (fileInfo.programCount == 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: no programs";
        return false;
    }
    // Exactly one program may have streams; programs without any are passed over. With stream
    // counts of 0, 3 and 0 the choice is program 1 with 3 streams, while 2 and 3 would make
    // withStreams 2 and refuse the file.
    m_program = -1;
    int withStreams = 0;
    int streamCount = 0;
    for (int program = 0; program < fileInfo.programCount; ++program) {
        CodecKit::mp2dmux_program_info_s programInfo;
        if (CodecKit::mp2DemuxGetProgramInfo(m_demux, &programInfo, program) != 0) {
            qCWarning(lcLibrary) << "MainConceptMpeg2Container: failed to get program info. Index:" << program;
            return false;
        }
        if (programInfo.streamCount > 0) {
            if (withStreams == 0) {
                m_program = program;
                streamCount = programInfo.streamCount;
            }
            ++withStreams;
        }
    }
    if (withStreams != 1) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container:" << withStreams << "programs (expected 1)";
        return false;
    }
    // Has to come before the streams, because each one is added to this parser as it is created.
    if (!initParser())
        return false;
    // The loop goes on after a failure, so that the log names each stream that cannot be handled
    // and not just the first.
    bool streamsOk = true;
    for (int stream = 0; stream < streamCount; ++stream) {
        if (!initStream(m_program, stream))
            streamsOk = false;
    }
    if (!streamsOk)
        return false;
    if (m_videoStreams.isEmpty() && m_audioStreams.isEmpty()) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: no video or audio streams";
        return false;
    }
    // Needs the streams to exist, since the result is stored in the first video stream.
    if (!m_videoStreams.isEmpty())
        readFieldOrder();
    return true;
}

// Reads the file a second time through the kit's MPEG info reader, using the same external I/O as
// the demultiplexer. If no info can be had, the stream keeps the dominance it had and initialize
// still succeeds.
void MainConceptMpeg2Container::readFieldOrder()
{
    // Rewinds first, because opening the demultiplexer has already read from this object.
    m_externalIo->seek(long(0), 0);
    CodecKit::MpegInfo *info = m_externalIo->createMpegInfo();
    if (info) {
        m_intra = info->intraOnly;
        info->pictureDetails = 1;
        if (CodecKit::mpegInGetInfo(info) == CodecKit::MpegInfoOk) {
            FrameFormat::Dominance dominance = FrameFormat::DominanceTopFieldFirst;
            // The picture size is tested before the progressive flag, and top field first is what
            // remains. So 1280x720 is progressive and 720x480 is bottom field first whatever the
            // flag says, while 1920x1080 is progressive with the flag at 1 and top field first
            // without it.
            if (info->width == 1280 && info->height == 720)
                dominance = FrameFormat::DominanceProgressive;
            else if (info->width == 720 && (info->height == 480 || info->height == 486))
                dominance = FrameFormat::DominanceBottomFieldFirst;
            else if (info->progressive == 1)
                dominance = FrameFormat::DominanceProgressive;
            m_videoStreams.first()->setDominance(dominance);
        }
    }
    CodecKit::mpegInFree(info);
}

// The parser is a number, not a pointer. 0 means none, both as the kit's sign of failure here and
// as the member's starting value, which the destructor relies on.
bool MainConceptMpeg2Container::initParser()
{
    CodecKit::mp2dmux_parser_settings_s settings;
    m_parser = CodecKit::mp2DemuxNewParser(m_demux, &settings);
    if (m_parser == 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Stream: failed to make parser";
        return false;
    }
    return true;
}

// Decides how much a stream matters to the file: a video stream that cannot be used makes
// initialize fail, an audio stream that cannot be used is left out, and other types are only
// logged.
bool MainConceptMpeg2Container::initStream(int program, int stream)
{
    CodecKit::mp2dmux_stream_format_s format;
    if (CodecKit::mp2DemuxGetStreamFormat(m_demux, &format, program, stream) != 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: failed to get stream format";
        return false;
    }
    const int type = format.mediaType;
    if (type >= CodecKit::mctMinVideoType && type <= CodecKit::mctMaxVideoType)
        return createVideoStream(program, stream, format);
    if (type >= CodecKit::mctMinAudioType && type <= CodecKit::mctMaxPCMType) {
        // The result is dropped on purpose of the rule above: a file with an unsupported sound
        // track still opens, unless that leaves it with no streams at all.
        createAudioStream(program, stream, format);
        return true;
    }
    qCDebug(lcLibrary) << "MainConceptMpeg2Container: ignoring stream" << stream << "type"
                       << mctmediatypeToString(format.mediaType);
    return true;
}

bool MainConceptMpeg2Container::createVideoStream(
    int program, int stream, const CodecKit::mp2dmux_stream_format_s &format)
{
    const int type = format.mediaType;
    if (type != CodecKit::mctMPEG1V && type != CodecKit::mctMPEG2V && type != CodecKit::mctH264) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: can't handle video stream" << stream << "type"
                             << mctmediatypeToString(format.mediaType);
        return false;
    }
    auto *video = new MainConceptMpeg2VideoStream(this, stream);
    // The order matters: init runs first, and a stream it refuses is never registered with the
    // parser, so it can be deleted at once. The list takes ownership only after both steps have
    // succeeded.
    if (!video->init(format) || !addStreamToParser(program, stream, video)) {
        delete video;
        return false;
    }
    video->setContainerPos(ContainerPos(files().primary(), stream));
    m_videoStreams.append(video);
    return true;
}

bool MainConceptMpeg2Container::createAudioStream(
    int program, int stream, const CodecKit::mp2dmux_stream_format_s &format)
{
    switch (format.mediaType) {
    case CodecKit::mctMPEG1A:
    case CodecKit::mctMPEG2A:
    case CodecKit::mctHDMV_LPCM:
    case CodecKit::mctAC3:
    case CodecKit::mctAC3_DDPlus:
    case CodecKit::mctAES3_302M:
        break;
    default:
        qCWarning(lcLibrary) << "MediaMainConceptMpeg2VideoStream: ignoring audio stream" << stream << "type"
                             << mctmediatypeToString(format.mediaType);
        return false;
    }
    // The stream keeps its index within the program, which can differ from its place in the list:
    // with video at 0, an ignored type at 1 and audio at 2, audioStream(0) returns the stream
    // whose index is 2.
    auto *audio = new MainConceptMpeg2AudioStream(this, stream);
    if (!audio->init(format) || !addStreamToParser(program, stream, audio)) {
        delete audio;
        return false;
    }
    audio->setContainerPos(ContainerPos(files().primary(), stream));
    m_audioStreams.append(audio);
    return true;
}

// Ties a stream of the file to the target's own buffer stream, through which the target then
// receives its units in bufstreamDemuxedPacket. The target must therefore live as long as the
// parser.
bool MainConceptMpeg2Container::addStreamToParser(int program, int stream, MainConceptMpeg2Stream *target)
{
    CodecKit::mp2dmux_add_stream_s record;
    record.programIndex = program;
    record.streamIndex = stream;
    record.stream = target->mcBufstream();
    if (CodecKit::mp2DemuxAddStream(m_demux, m_parser, &record) != 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: failed to add stream";
        return false;
    }
    return true;
}

VideoStream *MainConceptMpeg2Container::videoStream(int index)
{
    // QList::value gives a null pointer for an index out of range, so callers have to test the
    // result.
    return m_videoStreams.value(index);
}

AudioStream *MainConceptMpeg2Container::audioStream(int index)
{
    return m_audioStreams.value(index);
}

DataStream *MainConceptMpeg2Container::dataStream(int)
{
    qCWarning(lcLibrary) << "MainConceptMpeg2Container::dataStream called";
    return nullptr;
}

int MainConceptMpeg2Container::frameCount() const
{
    return m_videoStreams.isEmpty() ? 0 : m_videoStreams.first()->frameCount();
}

// Must not be called, as qFatal ends the program. The reading position is kept per stream, in
// mcPacketPos.
int MainConceptMpeg2Container::pos() const
{
    qFatal("MainConceptMpeg2Container::pos() called");
    return 0;
}

// The range check also covers files without video: frameCount is 0 there, so no frame passes and
// first() is never called on an empty list.
bool MainConceptMpeg2Container::seek(int frame)
{
    if (frame < 0 || frame >= frameCount()) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container::seek: out of range" << frame;
        return false;
    }
    return m_videoStreams.first()->seek(frame);
}

bool MainConceptMpeg2Container::seekAudio(long long)
{
    qCWarning(lcLibrary) << "TODO MainConceptMpeg2Container::seekAudio";
    return false;
}

VideoEncoding MainConceptMpeg2Container::videoEncoding() const
{
    return m_videoStreams.isEmpty() ? VideoEncoding() : m_videoStreams.first()->encoding();
}

AudioEncoding MainConceptMpeg2Container::audioEncoding() const
{
    return m_audioStreams.isEmpty() ? AudioEncoding() : m_audioStreams.first()->encoding();
}

FrameRate MainConceptMpeg2Container::frameRate() const
{
    if (m_videoStreams.isEmpty())
        return FrameRate();
    const Rational rate = m_videoStreams.first()->frameRate();
    // Only the 30000/1001 and 60000/1001 rates are marked as drop frame; 24000/1001 is not.
    const bool drop = rate == Rational(30000, 1001, false) || rate == Rational(60000, 1001, false);
    return FrameRate(rate.numerator(), rate.denominator(), drop);
}

// In a file of intra pictures each frame can be decoded alone, so the frame is its own answer and
// no search is made. Otherwise the video stream may have to seek and pump to learn the GOPs, in
// spite of the const here.
Maybe<int> MainConceptMpeg2Container::gopStartToDecode(int frame) const
{
    if (m_intra == 1)
        return frame;
    if (frame < 0 || frame >= frameCount()) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container::gopStartToDecode"
                             << "out of range" << frame;
        return Maybe<int>();
    }
    return m_videoStreams.first()->gopStartToDecode(frame);
}

// Unlike gopStartToDecode, this hands the frame itself back when it is out of range, so the caller
// cannot tell that case from a GOP that starts there.
int MainConceptMpeg2Container::gopStartAtOrAfter(int frame) const
{
    if (m_intra == 1)
        return frame;
    if (frame < 0 || frame >= frameCount()) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container::gopStartAtOrAfter"
                             << "out of range" << frame;
        return frame;
    }
    return m_videoStreams.first()->gopStartAtOrAfter(frame);
}

// The streams call this in loops until they have what they need. Zero and negative results both
// give false, so the end of the data and an error look the same to them.
bool MainConceptMpeg2Container::pumpDemuxer()
{
    return m_demux && CodecKit::mp2DemuxPush(m_demux, m_parser) > 0;
}

// Starts from a fresh record, because the kit writes its results into it and values from an
// earlier seek must not carry over.
void MainConceptMpeg2Container::setSeekSettings(CodecKit::mp2dmux_seek_settings_s &settings, long long time) const
{
    settings = CodecKit::mp2dmux_seek_settings_s();
    settings.parser = m_parser;
    settings.programIndex = m_program;
    // Seeks are aimed at the first video stream; with sound alone, stream 0 stands in.
    settings.streamIndex = m_videoStreams.isEmpty() ? 0 : m_videoStreams.first()->streamIndex();
    settings.time = time;
    settings.reached = 0;
    settings.flags = 0x10000;
}

// Moves the demultiplexer to a time in order to look at units, not to keep them. The streams
// change to search mode only after the seek has worked, so a failed one leaves their modes alone.
bool MainConceptMpeg2Container::startSearch(long long time)
{
    CodecKit::mp2dmux_seek_settings_s settings;
    setSeekSettings(settings, time);
    if (CodecKit::mp2DemuxSeekTime(m_demux, &settings) != 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: failed to seek to" << time;
        return false;
    }
    notifyAllStreamsStartSearch();
    return true;
}

// Seeks to the time, drops units if the kit stopped somewhere else, and then has the streams
// produce from the frame. The time is usually that of a key picture at or near the frame, as
// worked out by the video stream's seek.
bool MainConceptMpeg2Container::doSeekForProduce(int frame, long long time)
{
    CodecKit::mp2dmux_seek_settings_s settings;
    setSeekSettings(settings, time);
    bool result = false;
    if (CodecKit::mp2DemuxSeekTime(m_demux, &settings) != 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2Container: failed to seek to" << frame;
    } else {
        // The kit has changed the record by now: time holds the one it settled on, reached the
        // place where it actually stopped.
        const long long taken = settings.time;
        const long long reached = settings.reached;
        const long long distance = time - taken;
        // Asking for 12959000 and getting 12960000 is a distance of -1000 and passes. The window
        // of 10000 ticks is far below one frame, which at 25 frames per second lasts 1080000
        // ticks.
        if (distance < -SeekWindow || distance > SeekWindow) {
            qCWarning(lcLibrary) << "MainConceptMpeg2Container:"
                                 << "seek pts" << taken << "for" << frame << "unexpectedly far from calculated value"
                                 << time;
        } else if (reached == taken) {
            result = true;
        } else {
            qCDebug(lcLibrary) << "MainConceptMpeg2Container: wasn't a seekable position" << frame << taken << reached;
            // Search mode has to begin before dropFrames, which counts units only in that mode; in
            // produce mode they would land in the buffers.
            notifyAllStreamsStartSearch();
            result = m_videoStreams.first()->dropFrames(reached, frame);
        }
    }
    // Runs after failures too. Streams left in search mode would throw their units away, and
    // mcGetData would then pump to the end of the file without finding data.
    notifyAllStreamsSeekedForProduce(frame);
    return result;
}

void MainConceptMpeg2Container::notifyAllStreamsStartSearch()
{
    if (!m_videoStreams.isEmpty())
        m_videoStreams.first()->notifySeekedAndBeginSearch();
    for (MainConceptMpeg2AudioStream *audio : qAsConst(m_audioStreams))
        audio->notifySeekedAndBeginSearch();
}

void MainConceptMpeg2Container::notifyAllStreamsSeekedForProduce(int frame)
{
    if (!m_videoStreams.isEmpty())
        m_videoStreams.first()->notifySeekedAndBeginProduce(frame);
    // Sound has no frame numbers, so its arrival indexes restart at 0 wherever the video goes.
    for (MainConceptMpeg2AudioStream *audio : qAsConst(m_audioStreams))
        audio->notifySeekedAndBeginProduce(0);
}

} // namespace Media
