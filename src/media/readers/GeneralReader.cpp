/*
 * Opens a clip through a container and a video decoder and delivers frames of picture, raw
 * essence, audio and data at one shared position, m_position. A seek moves the container to a
 * packet that decoding can start from and leaves counts of pictures to discard or repeat, which
 * decodeFrame works off when the next picture is asked for. getFrame fetches the picture first,
 * then the essence and sound for the same position, and then moves on. An audio-only frame stream
 * uses the same position as a block counter.
 */
#include "media/readers/GeneralReader.h"
#include "LibraryLogging.h"

#include "media/readers/Container.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/GeneralAudioFrameStream.h"
#include "media/readers/GeneralFrameStream.h"
#include "media/readers/GeneralPictureStream.h"
#include "media/readers/GeneralUncompressedAudioStream.h"
#include "media/readers/Stream.h"
#include "media/readers/VideoDecoder.h"
#include "media/streams/AudioSamplePositioner.h"
#include "media/streams/BitDepthStrings.h"
#include "util/core/QormError.h"

#include <QDebug>

namespace Media {

namespace {

bool hasBytes(const Mem::ConstSection &data)
{
    return !data.isNull() && data.size() > 0;
}

bool isDolby(const AudioEncoding &encoding)
{
    return encoding.intId() == AudioEncodingId::Ac3 || encoding.intId() == AudioEncodingId::Eac3;
}

} // namespace

GeneralReader::GeneralReader(Container *container)
    : m_container(container)
{
}

GeneralReader::~GeneralReader()
{
    // The decoder was made from the container and one of its streams, so it goes before them.
    delete m_videoDecoder;
    m_videoDecoder = nullptr;
    delete m_container;
    m_container = nullptr;
}

bool GeneralReader::setExternalReader(void *reader)
{
    return m_container ? m_container->setExternalReader(reader) : false;
}

// Opens the clip; false means it cannot be used. A clip with no video stream still opens, but
// without a frame stream, which createAudioFrameStream can then supply.
bool GeneralReader::initialize()
{
    if (!m_container)
        return false;
    m_container->setAllowUnsafe(allowUnsafe());
    m_container->setAllowUnindexed(allowUnindexed());
    m_container->setAsumeLongGop(assumeLongGop());
    m_container->setPreferredVideoBitDepth(preferredVideoBitDepth());
    m_container->setProduceOnlyPlayableVideo(produceOnlyPlayableVideo());
    m_container->setProduceRawDecodedAudio(produceAnyRawDecodedAudio());
    m_container->setPreferredRawDecodedAudio(preferredRawDecodedAudio());
    if (!m_container->initialize())
        return false;
    if (!initVideo(true))
        return false;

    initOutAudioStream();
    initStreamInfos();
    copyMetadata();
    // Has to follow initVideo, which stores the video stream info that the choice of ratio reads.
    const Maybe<AspectRatio> aspectRatio = selectRightAspectRatio();
    if (aspectRatio.isPresent() && aspectRatio.value().isValid())
        setDisplayAspectRatio(aspectRatio.value());

    // A timecode found in the essence replaces the container's, which copyMetadata has just set.
    // One without a frame rate takes the container's rate; a null one is ignored.
    if (m_videoDecoder) {
        const StreamMetadata metadata = m_videoDecoder->streamMetadata();
        if (metadata.hasTimecode) {
            Timecode timecode = metadata.timecode;
            if (timecode.framerate().isNull())
                timecode.setFrameRate(m_container->frameRate());
            if (!timecode.isNull())
                setStartTimecode(timecode);
        }
    }
    if (!m_videoDecoder)
        return true;

    // The order matters: the frame stream's constructor picks up the picture and audio streams
    // from the reader, so both must be in place.
    setOutVideoStream(new GeneralPictureStream(this));
    setFrameStream(new GeneralFrameStream(this));
    if (!startAtFirstFrame())
        return false;
    if (produceAnyRawVideoEssence() && shouldProduceRawVideoEssence())
        sizeRawVideoEssence();
    return true;
}

// Creates the decoder for the first video stream and records what the stream contains. Having no
// video stream is not an error; no decoder is made then. initialize passes opening as true, which
// lets initDecoder keep a first picture it has already decoded.
bool GeneralReader::initVideo(bool opening)
{
    const int streamCount = m_container->videoStreamCount();
    if (streamCount <= 0)
        return true;
    if (streamCount >= 2)
        qCWarning(lcLibrary) << "GeneralReader: more than one video stream - using first";
    m_videoStreamIndex = 0;

    replaceDecoder(DecoderSelection::createVideoDecoder(m_container, videoStream()));
    if (!m_videoDecoder)
        return false;
    // A decoder throws where the clip's pictures cannot be decoded at all (a frame size no
    // picture can be laid out in, no stream to read): the clip then does not open, as a decoder
    // that reports its failure.
    try {
        if (!initDecoder(opening))
            return false;
    } catch (const Exceptions::QormError &error) {
        qCWarning(lcLibrary) << "GeneralReader: the decoder cannot start:" << error.what();
        return false;
    }

    VideoStreamInfo info(videoStream()->containerPos(), m_videoDecoder->encoding());
    const VideoEncoding containerEncoding = m_container->videoEncoding();
    if (!containerEncoding.geometry().isNull() && containerEncoding.geometry() != info.encoding().geometry()) {
        VideoEncoding encoding = info.encoding();
        encoding.setGeometry(containerEncoding.geometry(), true);
        info.setEncoding(encoding);
    }
    const Maybe<VideoDescriptor> descriptor = m_container->videoDescriptor(m_videoStreamIndex);
    if (descriptor.isPresent())
        info.setDescriptor(descriptor.value());
    if (containerEncoding.type() == VideoEncoding::TypeArriRaw
        && containerEncoding.intId() != VideoEncoding::arriraw().intId())
        info.setEncoding(containerEncoding);
    setVideoStreamInfo(info);

    if (containerEncoding.type() == VideoEncoding::TypeSonyMpeg4Proxy)
        walkSonyProxy();
    return true;
}

// With 300 frames this decodes at 299, 100 and 200 and then returns to 0.
void GeneralReader::walkSonyProxy()
{
    // These files only seek reliably once each part of them has been decoded.
    const int count = frameCount();
    for (int frame : {count - 1, count / 3, 2 * count / 3}) {
        seek(frame);
        decodeFrame();
    }
    seek(0);
}

// Takes ownership of the decoder; null just drops the old one. The comparison keeps a decoder that
// is passed in again from being deleted. The remembered picture came from the old decoder, so it
// must not be repeated after the change.
void GeneralReader::replaceDecoder(VideoDecoder *decoder)
{
    if (decoder != m_videoDecoder)
        delete m_videoDecoder;
    m_videoDecoder = decoder;
    m_lastPicture = Picture();
    m_repeatLastPicture = false;
}

// True when frame 0 decodes from packet 0 and is also the first frame shown from there. Otherwise
// the first picture out of the decoder could belong to another frame and could not be kept as
// frame 0's.
bool GeneralReader::decodingStartsAtFirstPacket() const
{
    const Maybe<int> gopStart = m_container->gopStartToDecode(0);
    return gopStart.isPresent() && gopStart.value() == 0 && m_container->firstShownFrame(0) == 0;
}

// Feeds packets from the start of the clip until the decoder knows the encoding. The decoder
// answers 1 when it wants more data and 0 when it fails; a 2 after at least one packet allows its
// first picture to be kept. If none is kept, the stream is reset and the decoder flushed, so that
// reading starts afresh.
bool GeneralReader::initDecoder(bool opening)
{
    m_decodedToFirstPicture = false;
    if (!m_container->seek(0))
        return false;
    VideoStream *stream = videoStream();
    int result = m_videoDecoder->initialize();
    int packetsUsed = 0;
    while (result == 1) {
        const Mem::ConstSection data = stream->getData();
        if (!hasBytes(data)) {
            // Running dry before as many packets as the clip has frames is a failure: a 3-frame
            // clip fails after 2 packets. After 3 the clip is merely short, and the completeness
            // check below decides.
            if (packetsUsed < m_container->frameCount()) {
                qCWarning(lcLibrary) << "GeneralReader: couldn't read initialization data for the decoder";
                result = 0;
            } else {
                qCWarning(lcLibrary) << "GeneralReader: reached end of file when reading initialization data for "
                                        "the decoder; encoding might be incomplete";
                result = 2;
            }
            break;
        }
        // Starts at the full size, so a decoder that leaves the count untouched uses up the whole
        // packet.
        int bytesUsed = data.size();
        result = m_videoDecoder->initializeWithData(data, bytesUsed);
        stream->consumeData(bytesUsed);
        ++packetsUsed;
    }
    if (result == 0) {
        qCWarning(lcLibrary) << "GeneralReader: Decoder initialization failed after" << packetsUsed;
        return false;
    }
    // A decoder that decoded the packets it took goes on to frame 0's picture, which the first
    // frame then shows, rather than being drained here and fed the same packets again.
    if (opening && result == 2 && packetsUsed > 0 && m_videoDecoder->decodesInitializationData()
        && decodingStartsAtFirstPacket()) {
        int packetCount = 0;
        int droppedFrameCount = 0;
        m_decodedToFirstPicture
            = feedOrFlushDecoder(packetCount, droppedFrameCount) && m_videoDecoder->encoding().isComplete();
        if (!m_decodedToFirstPicture)
            qCInfo(lcLibrary) << "GeneralReader: no first picture after initialization, starting over";
    }
    if (m_decodedToFirstPicture) {
        qCInfo(lcLibrary) << "GeneralReader: Decoder init succeeded after" << packetsUsed << "frames";
        return true;
    }
    if (packetsUsed > 0)
        stream->resetState();
    if (!m_videoDecoder->encoding().isComplete()) {
        qCWarning(lcLibrary) << "GeneralReader: didn't get a complete encoding";
        return false;
    }
    m_videoDecoder->flush();
    qCInfo(lcLibrary) << "GeneralReader: Decoder init succeeded after" << packetsUsed << "frames";
    return true;
}

// Builds the output audio from the container's audio streams. A failed initialize is not fatal: a
// stream that can still state its spec is kept for the audio it can decode. With a null spec no
// output stream is set, which is why the audio methods check for a null one.
void GeneralReader::initOutAudioStream()
{
    auto *stream = new GeneralUncompressedAudioStream(m_container);
    stream->setProduceOnlyPlayableAudio(produceOnlyPlayableAudio());
    stream->setProduceRawDecodedAudio(produceAnyRawDecodedAudio());
    signed char fixedChannels = 0;
    if (produceFixedAudioChannels(&fixedChannels))
        stream->setProduceFixedAudioChannels(fixedChannels);
    if (produceAnyRawDecodedAudio())
        stream->setPreferredRawDecodedAudio(preferredRawDecodedAudio());
    if (!stream->initialize())
        qCWarning(lcLibrary)
            << "Media::GeneralReader: Unable to initialize outAudioStream, can't decode all audio, continuing anyway";
    if (stream->spec().isNull()) {
        delete stream;
        return;
    }
    setOutAudioStream(stream);
}

void GeneralReader::initStreamInfos()
{
    QList<AudioStreamInfo> audioInfos;
    for (int index = 0; index < m_container->audioStreamCount(); ++index) {
        AudioStreamInfo info = m_container->audioStream(index)->info();
        const Maybe<AudioDescriptor> descriptor = m_container->audioDescriptor(index);
        if (descriptor.isPresent())
            info.setDescriptor(descriptor.value());
        audioInfos << info;
    }
    setAudioStreamInfos(audioInfos);

    QList<DataStreamInfo> dataInfos;
    for (int index = 0; index < m_container->dataStreamCount(); ++index) {
        const DataStream *stream = m_container->dataStream(index);
        dataInfos << DataStreamInfo(stream->containerPos(), stream->ancEncoding());
    }
    setDataStreamInfos(dataInfos);
}

void GeneralReader::copyMetadata()
{
    setClipName(m_container->clipName());
    setTapeName(m_container->tapeName());
    setComments(m_container->comments());
    setScene(m_container->scene());
    setTake(m_container->take());
    setProject(m_container->project());
    setCreationTime(m_container->creationTime());
    setModificationTime(m_container->modificationTime());
    setStartTimecode(m_container->startTimecode());
    setThumbnail(m_container->thumbnail());
    setImportSettings(m_container->importSettings());
}

// Absent when the container states no valid ratio, even if the essence does. A 720x576 picture
// flagged 16:9 in a 4:3 container gives 16:9, while a 1920x1080 one in the same container gives
// 4:3.
Maybe<AspectRatio> GeneralReader::selectRightAspectRatio() const
{
    AspectRatio containerRatio;
    AspectRatio encodingRatio;
    const Maybe<AspectRatio> fromContainer = m_container->displayAspectRatio();
    if (fromContainer.isPresent())
        containerRatio = fromContainer.value();
    FrameSize displaySize;
    if (videoStreamInfo().isPresent()) {
        const VideoEncoding encoding = videoStreamInfo().value().encoding();
        displaySize = encoding.displaySize();
        const Maybe<AspectRatio> fromEncoding = encoding.displayAspectRatio();
        if (fromEncoding.isPresent())
            encodingRatio = fromEncoding.value();
    }
    if (!containerRatio.isValid())
        return Maybe<AspectRatio>();
    // Standard-definition pictures flagged 16:9 in the essence are anamorphic whatever the
    // container says.
    if (encodingRatio.isValid() && encodingRatio == AspectRatio(AspectRatio::Display16_9)
        && (displaySize.isNtscSD() || displaySize.isPalSD()))
        return encodingRatio;
    return containerRatio;
}

bool GeneralReader::shouldProduceRawVideoEssence() const
{
    if (!m_videoDecoder)
        return false;
    switch (m_videoDecoder->encoding().type()) {
    case VideoEncoding::TypeJfif:
    case VideoEncoding::TypeDV:
    case VideoEncoding::TypeIMX:
    case VideoEncoding::TypeDNxHD:
    case VideoEncoding::TypeXDCAM:
    case VideoEncoding::TypeAvcIntra:
    case VideoEncoding::TypeXAVC:
    case VideoEncoding::TypeProRes:
    case VideoEncoding::TypeMpeg4:
    case VideoEncoding::TypeH264:
    case VideoEncoding::TypeMjpg:
    case VideoEncoding::TypeDNxHR:
    case VideoEncoding::TypeHEVC:
        return true;
    default:
        return false;
    }
}

// Derives the size from the base: four times for Ultra HD, and twice that again above 8 bits, so a
// 10-bit Ultra HD clip gets 8 times the base. A null output encoding gives no bit depth and so no
// doubling.
void GeneralReader::sizeRawVideoEssence()
{
    m_maxRawVideoEssenceSize = baseRawVideoEssenceSize;
    if (m_videoDecoder->encoding().displaySize().isUltraHD())
        m_maxRawVideoEssenceSize *= 4;
    const VideoEncoding output = m_videoDecoder->decoderOutputEncoding();
    if (!output.isNull()) {
        const int depth = FrameFormat::pixelPackingBitDepth(output.pixelPacking());
        qCInfo(lcLibrary).noquote() << "GeneralReader::initialize() bitDepth is" << stringFromBitDepth(BitDepth(depth));
        if (depth > 8)
            m_maxRawVideoEssenceSize *= 2;
    }
}

// When the container accepts the factor, the decoder is dropped and the video set up again from
// the container's stream. If there is a decoder afterwards, the caller gets its answer, otherwise
// the container's.
bool GeneralReader::setPreferredVideoSize(DecimationFactor factor)
{
    bool result = false;
    if (m_container) {
        result = m_container->setPreferredVideoSize(factor);
        if (result) {
            replaceDecoder(nullptr);
            initVideo();
        }
    }
    if (m_videoDecoder)
        return m_videoDecoder->setPreferredSize(factor);
    return result;
}

bool GeneralReader::setPreferredVideoQuality(Quality quality)
{
    return m_container ? m_container->setPreferredVideoQuality(quality) : false;
}

bool GeneralReader::setPreferredVideoBitDepth(BitDepth depth)
{
    if (!Reader::setPreferredVideoBitDepth(depth))
        return false;
    return m_container ? m_container->setPreferredVideoBitDepth(depth) : true;
}

// Switches to reading for audio alone. From here m_position counts blocks at the rate given to the
// audio stream, so it starts again at 0.
bool GeneralReader::createAudioFrameStream()
{
    setFrameStream(new GeneralAudioFrameStream(this));
    m_position = 0;
    return true;
}

FrameRate GeneralReader::frameRate() const
{
    return m_container->frameRate();
}

int GeneralReader::frameCount() const
{
    return m_videoStreamIndex == -1 ? 0 : m_container->frameCount();
}

int GeneralReader::pos() const
{
    return m_videoDecoder ? m_position : 0;
}

// An unknown GOP start is reported as the frame itself. seek asks the container directly, because
// it has to tell that case apart.
int GeneralReader::gopStartToDecode(int frame) const
{
    return m_container->gopStartToDecode(frame).valueOr(frame);
}

int GeneralReader::gopStartAtOrAfter(int frame) const
{
    return m_container->gopStartAtOrAfter(frame);
}

bool GeneralReader::vfr() const
{
    return m_container->vfr();
}

VideoStream *GeneralReader::videoStream() const
{
    return m_videoStreamIndex == -1 ? nullptr : m_container->videoStream(m_videoStreamIndex);
}

VideoEncoding GeneralReader::videoEncoding() const
{
    return videoStreamInfo().value().encoding();
}

VideoEncoding GeneralReader::videoDecoderOutputEncoding() const
{
    return m_videoDecoder ? m_videoDecoder->decoderOutputEncoding() : VideoEncoding();
}

AudioEncoding GeneralReader::audioEncoding() const
{
    const QList<AudioStreamInfo> infos = audioStreamInfos();
    return infos.isEmpty() ? AudioEncoding::unknown() : infos.first().encoding();
}

// For AC-3 and E-AC-3 with raw decoded audio switched on, this describes the packing of the
// decoded samples; other audio keeps its essence encoding.
AudioEncoding GeneralReader::audioDecoderOutputEncoding() const
{
    const AudioEncoding encoding = audioEncoding();
    if (isDolby(encoding) && produceAnyRawDecodedAudio() && outAudioStream())
        return AudioEncoding::fromAudioPacking(outAudioStream()->rawDecodedSpec().packing());
    return encoding;
}

AncEncoding GeneralReader::ancEncoding() const
{
    const QList<DataStreamInfo> infos = dataStreamInfos();
    return infos.isEmpty() ? AncEncoding() : infos.first().encoding();
}

// Assembles the frame at m_position and steps to the next. An early return gives an empty frame
// and leaves m_position where it was; missing audio or data does not stop the frame.
Frame GeneralReader::getFrame()
{
    if (m_position < 0 || m_videoStreamIndex == -1 || m_position >= m_container->frameCount()) {
        qCWarning(lcLibrary).nospace() << "Media::GeneralReader::getFrame: bad position (pos " << m_position
                                       << " out of " << frameCount() << " frames)";
        return Frame();
    }
    if (!m_videoDecoder) {
        qCWarning(lcLibrary) << "Media::GeneralReader::getFrame: no codec";
        return Frame();
    }
    const Picture picture = getPicture();
    if (picture.isNull()) {
        qCWarning(lcLibrary).nospace() << "Media::GeneralReader::getFrame: no picture (pos = " << m_position << ")";
        return Frame();
    }
    EncodedPicture rawEssence;
    if (produceAnyRawVideoEssence() && m_maxRawVideoEssenceSize > 0) {
        rawEssence = getRawEssencePicture(m_position);
        if (rawEssence.isNull()) {
            qCWarning(lcLibrary).nospace()
                << "Media::GeneralReader::getFrame: no raw essence picture (pos = " << m_position << ")";
            return Frame();
        }
    }
    InterleavedAudio audio;
    InterleavedAudio rawDecodedAudio;
    if (produceAnyAudio()) {
        if (produceAnyRawDecodedAudio())
            getRawDecodedAudio(audio, rawDecodedAudio);
        else
            audio = getAudio();
    }
    Data data;
    if (produceAnyData() && m_container->dataStreamCount() > 0)
        data = getData();
    // Moved last, because the audio sample count and the essence lookup above use the current
    // position.
    ++m_position;
    return Frame(picture, rawEssence, audio, InterleavedAudio(), rawDecodedAudio, data);
}

// Decodes a picture without moving m_position. The one remembered for repeats is taken before the
// geometry is applied, so a repeat goes through that step again.
Picture GeneralReader::getPicture()
{
    if (!decodeFrame()) {
        qCWarning(lcLibrary) << "Media::GeneralReader::getPicture: error decoding frame";
        return Picture();
    }
    const Picture decoded = m_repeatLastPicture ? m_lastPicture : m_videoDecoder->frame();
    m_repeatLastPicture = false;
    m_lastPicture = decoded;
    if (decoded.isNull()) {
        qCWarning(lcLibrary) << "Media::GeneralReader::getPicture: no decoded frame";
        return Picture();
    }
    const VideoEncoding output = m_videoDecoder->decoderOutputEncoding();
    // The decoder's output geometry describes the pictures it puts out; the essence's own serves
    // while the output encoding is incomplete.
    const FrameGeometry geometry = output.isComplete() ? output.geometry() : m_videoDecoder->encoding().geometry();
    const Picture picture = decoded.withGeometry(geometry);
    if (picture.isNull()) {
        qCWarning(lcLibrary) << "Media::GeneralReader::getPicture: is null after applying geometry";
        return Picture();
    }
    return picture;
}

// Brings the decoder to where the next picture can be taken. Seeking to frame 5 when the next GOP
// starts at 8 leaves three duplicates. Frame 5 finds no remembered picture and decodes picture 8;
// if the decoder holds no other picture, frames 6, 7 and 8 use up the duplicates by repeating it,
// and frame 9 decodes again.
bool GeneralReader::decodeFrame()
{
    // After a seek into a GOP whose start is not known, the frames up to the next GOP start
    // show the first picture decoded there: the decoder's pending frame, else the picture
    // delivered last (still in the decoder's buffer, as nothing was fed since).
    if (m_duplicatesToInsert > 0 && (m_videoDecoder->haveFrame() || !m_lastPicture.isNull())) {
        --m_duplicatesToInsert;
        m_repeatLastPicture = !m_videoDecoder->haveFrame();
        return true;
    }
    // The old picture is let go before the decoder is fed again, which may reuse the buffer behind
    // it.
    m_repeatLastPicture = false;
    m_lastPicture = Picture();
    int packetCount = 0;
    int droppedFrameCount = 0;
    // Throws away the pictures between the decoding start and the frame sought. Those the decoder
    // dropped by itself count too; they can take the count below 0, which ends the loop just the
    // same.
    while (m_framesToDiscard > 0) {
        if (!feedOrFlushDecoder(packetCount, droppedFrameCount)) {
            qCInfo(lcLibrary) << "Media::GeneralReader::decodeFrame: no more frames to discard";
            return false;
        }
        for (int dropped = 0; dropped < droppedFrameCount; ++dropped) {
            discardAudio();
            --m_framesToDiscard;
        }
        while (m_videoDecoder->haveFrame() && m_framesToDiscard > 0) {
            discardAudio();
            --m_framesToDiscard;
            m_videoDecoder->frame();
        }
    }
    return feedOrFlushDecoder(packetCount, droppedFrameCount);
}

// When settleAt could place the sound at the target, it must not be read on. Otherwise one frame's
// worth is read and dropped for a discarded picture, to keep the two in step.
void GeneralReader::discardAudio()
{
    if (!m_audioPlacedAtFrame)
        getAudio();
}

// Reads packets until the decoder has a picture ready, or returns at once with both counts at 0 if
// one is waiting. packetCount includes the final empty read. False means an error or, once
// flushing yields no more pictures, the end of the clip.
bool GeneralReader::feedOrFlushDecoder(int &packetCount, int &droppedFrameCount)
{
    packetCount = 0;
    droppedFrameCount = 0;
    if (m_videoDecoder->haveFrame())
        return true;
    VideoStream *stream = videoStream();
    for (;;) {
        const Mem::ConstSection data = stream->getData();
        ++packetCount;
        if (!hasBytes(data)) {
            if (!flushDecoder()) {
                qCWarning(lcLibrary) << "Media::GeneralReader::feedOrFlushDecoder: error flushing decoder after "
                                        "videoStream()->getData().size() = 0";
                return false;
            }
            return m_videoDecoder->haveFrame();
        }
        int dropped = 0;
        const bool fed = feedPacketToDecoder(data, dropped);
        droppedFrameCount += dropped;
        if (!fed) {
            qCWarning(lcLibrary) << "Media::GeneralReader::feedOrFlushDecoder: error feeding packet to decoder";
            return false;
        }
        if (m_videoDecoder->haveFrame())
            return true;
    }
}

// A packet need not be used in one go: the stream is told how many bytes went, not just that the
// packet was read. After a failure, too, the bytes the decoder reports as used are consumed.
bool GeneralReader::feedPacketToDecoder(Mem::ConstSection packet, int &droppedFrameCount)
{
    int bytesUsed = 0;
    const int result = m_videoDecoder->decodeSomeData(packet, bytesUsed, droppedFrameCount);
    if (result == VideoDecoder::DecodeFailed) {
        videoStream()->consumeData(bytesUsed);
        return false;
    }
    if (result == VideoDecoder::DecodeUsedWhole)
        bytesUsed = packet.size();
    videoStream()->consumeData(bytesUsed);
    return true;
}

bool GeneralReader::flushDecoder()
{
    return m_videoDecoder->flush();
}

// Moves the container to a key frame from which the wanted frame can be decoded, and returns the
// frame that the first picture out of the decoder stands for; absent if the container cannot seek.
// Say a GOP starts at packet 12 but shows frame 14 first, and frame 13 is wanted. As 14 is after
// 12, the loop steps back to the start given for packet 11, say 0, which shows frame 0. The result
// is 0, and seek discards 13 pictures.
Maybe<int> GeneralReader::seekToGopOf(int frame, int start)
{
    bool steppedBack = false;
    for (;;) {
        if (!m_container->seek(start))
            return Maybe<int>();
        const int shown = m_container->firstShownFrame(start);
        // A key frame shown after pictures stored behind it opens its GOP: those refer to the
        // GOP before, and decoders do not always settle at once after such a key frame (H.264
        // I pictures that are not IDR), so decoding starts a GOP earlier.
        const bool open = shown > start && !steppedBack;
        // After the one step back for an open GOP, the loop goes on only while the key frame is
        // shown later than the wanted frame.
        const Maybe<int> earlier
            = start > 0 && (open || shown > frame) ? m_container->gopStartToDecode(start - 1) : Maybe<int>();
        // A start that does not move back would keep the loop running, so it counts as none. With
        // start 0, first shown frame 2 and frame 5 wanted, a decoder that puts out leading
        // pictures gives 0, so 5 are discarded; another gives 2, so 3 are.
        if (earlier.isAbsent() || earlier.value() >= start) {
            // The pictures put out before the key frame's stand for the GOP's leading ones.
            if (shown <= frame)
                return m_videoDecoder->putsOutLeadingPictures() ? qMin(start, shown) : shown;
            qCWarning(lcLibrary) << "Media::GeneralReader::seek: no GOP before" << start << "to decode frame" << frame
                                 << "from, showing frame" << shown;
            return frame;
        }
        steppedBack = true;
        start = earlier.value();
    }
}

bool GeneralReader::dropVideoData(int count)
{
    VideoStream *stream = videoStream();
    for (int dropped = 0; dropped < count; ++dropped) {
        const Mem::ConstSection data = stream->getData();
        if (!hasBytes(data)) {
            qCWarning(lcLibrary) << "Media::GeneralReader::dropVideoData: no data";
            return false;
        }
        // The whole packet goes, so that decoding starts at the next GOP start.
        stream->consumeData(data.size());
    }
    return true;
}

FrameType GeneralReader::frameType(Mem::ConstSection packet) const
{
    const FrameType type = m_videoDecoder->frameType(packet);
    return type == FrameTypeUnknown ? FrameTypeI : type;
}

HeaderFlags GeneralReader::headerFlags(Mem::ConstSection packet) const
{
    return m_videoDecoder->headerFlags(packet);
}

EncodedPicture GeneralReader::getRawEssencePicture(int frame)
{
    VideoStream *stream = videoStream();
    const Mem::ConstSection packet = stream->getPacketByIndex(frame);
    if (packet.isNull()) {
        qCWarning(lcLibrary).nospace() << "Media::GeneralReader: have lost encoded packet (pos = " << frame << ")";
        return EncodedPicture();
    }
    return EncodedPicture(stream->displayDelta(frame), frameType(packet), headerFlags(packet), packet);
}

// The count depends on the position because a frame need not last a whole number of samples: at 48
// kHz and 30000/1001 fps it lasts 1601.6. The caller must have checked that there is an output
// audio stream.
int GeneralReader::sampleCount(const FrameRate &rate) const
{
    return AudioSamplePositioner(rate, outAudioStream()->spec().frequency()).sampleCountForFrame(m_position);
}

bool GeneralReader::correctsVfrAudio() const
{
    if (!m_container->vfr())
        return false;
    const FrameRate nominal = m_container->frameRate();
    const FrameRate average = m_container->avgFrameRate();
    // Without both rates there is nothing to correct by.
    if (nominal.isNull() || average.isNull())
        return false;
    return nominal.fps() != average.fps();
}

// Splits the start sample of m_position at the nominal rate into whole seconds and a remainder. At
// 25 fps and 48 kHz, frame 110 starts at sample 211200, giving 4 seconds and 19200 samples. The
// frequency check avoids a division by zero.
void GeneralReader::restartVfrAudio()
{
    const int frequency = outAudioStream()->spec().frequency();
    const qint64 first = AudioSamplePositioner(m_container->frameRate(), frequency).startSampleForFrame(m_position);
    m_vfrAudioSeconds = frequency > 0 ? qint32(first / frequency) : 0;
    m_vfrAudioRemainder = frequency > 0 ? qint32(first % frequency) : 0;
}

InterleavedAudio GeneralReader::getAudio()
{
    UncompressedAudioStream *stream = outAudioStream();
    if (!stream)
        return InterleavedAudio();
    const int frequency = stream->spec().frequency();
    const int count = sampleCount(m_container->frameRate());
    if (correctsVfrAudio()) {
        if (m_vfrAudioRemainder >= frequency) {
            // A second of audio since the last correction: put the audio where the nominal
            // rate says it is, stretched by the average rate.
            restartVfrAudio();
            // At 48 kHz with a nominal 25 and an average 24 fps this is 50000, so with 5 seconds
            // counted the stream goes to sample 250000.
            const int perSecond
                = int(double(frequency) * m_container->frameRate().fps() / m_container->avgFrameRate().fps());
            stream->seek(qint64(m_vfrAudioSeconds) * perSecond);
        }
        m_vfrAudioRemainder += count;
    }
    return stream->getAudio(count);
}

bool GeneralReader::getRawDecodedAudio(InterleavedAudio &audio, InterleavedAudio &rawDecodedAudio)
{
    UncompressedAudioStream *stream = outAudioStream();
    if (!stream)
        return false;
    return stream->getRawDecodedAudio(sampleCount(m_container->frameRate()), audio, rawDecodedAudio);
}

// Serves the audio-only stream. No getFrame follows to move the position, so it is moved here,
// after the sample count that depends on it has been taken.
InterleavedAudio GeneralReader::getAudio(const FrameRate &rate)
{
    UncompressedAudioStream *stream = outAudioStream();
    if (!stream)
        return InterleavedAudio();
    const InterleavedAudio audio = stream->getAudio(sampleCount(rate));
    ++m_position;
    return audio;
}

// placeAudio comes last in the test, so a bad frame or rate is refused before anything moves.
// m_position changes once the audio is in place.
bool GeneralReader::seekAudioFrame(int frame, const FrameRate &rate)
{
    UncompressedAudioStream *stream = outAudioStream();
    if (!stream || frame < 0 || rate.isNull() || !placeAudio(*stream, frame, rate))
        return false;
    m_position = frame;
    return true;
}

// Frame 50 at 25 fps and 48 kHz goes to sample 96000. On failure the samples already in the stream
// are kept, and the caller decides what becomes of them.
bool GeneralReader::placeAudio(UncompressedAudioStream &stream, int frame, const FrameRate &rate)
{
    if (!m_container->seekAudio(AudioSamplePositioner(rate, stream.spec().frequency()).startSampleForFrame(frame)))
        return false;
    // Samples decoded before the seek belong to the old place.
    stream.clear();
    return true;
}

Data GeneralReader::getData()
{
    if (m_container->dataStreamCount() <= 0)
        return Data();
    DataStream *stream = m_container->dataStream(0);
    return stream ? stream->getData() : Data();
}

bool GeneralReader::seek(int frame)
{
    // Players seek before every frame they show: a trace, not news.
    qCDebug(lcLibrary).nospace() << "GeneralReader::seek(" << frame << ")";
    if (!m_videoDecoder)
        return false;
    const int count = frameCount();
    if (frame < 0 || frame >= count) {
        qCWarning(lcLibrary) << "GeneralReader::seek: out of range" << frame << count;
        return false;
    }
    // getFrame leaves m_position on the following frame, so stepping through a clip with a seek
    // before each frame needs no container seek and keeps the decoder's pending pictures.
    if (frame == m_position)
        return true;

    int framesToDiscard = 0;
    int duplicatesToInsert = 0;
    const Maybe<int> gopStart = m_container->gopStartToDecode(frame);
    if (gopStart.isPresent()) {
        const Maybe<int> shown = seekToGopOf(frame, gopStart.value());
        if (shown.isAbsent())
            return false;
        framesToDiscard = frame - shown.value();
    } else {
        qCWarning(lcLibrary) << "Media::GeneralReader::seek: frame" << frame
                             << "is in incomplete gop, will insert duplicates";
        // One number serves twice: the packets to drop before decoding can start, and the later
        // frames that repeat the picture decoded there.
        const int toDrop = m_container->gopStartAtOrAfter(frame) - frame;
        duplicatesToInsert = toDrop;
        if (!m_container->seek(frame))
            return false;
        if (!dropVideoData(toDrop))
            return false;
    }

    // The decoder has to hear of the jump before packets from the new place reach it.
    m_videoDecoder->notifySeeked();
    settleAt(frame, framesToDiscard, duplicatesToInsert);
    return true;
}

// Starts at frame 0 without a container seek for the video if initDecoder has already decoded its
// picture. If the conditions fail, that picture is given up and an ordinary seek follows.
bool GeneralReader::startAtFirstFrame()
{
    if (m_decodedToFirstPicture) {
        // The video stream must still hold the packets read since its start (frames carry them
        // along), and the audio must go to the start by itself: a container that cannot place it
        // gets there by the seek that moves its video too.
        UncompressedAudioStream *audio = outAudioStream();
        if (!videoStream()->getPacketByIndex(0).isNull()
            && (!audio || placeAudio(*audio, 0, m_container->frameRate()))) {
            settleAt(0, 0, 0);
            return true;
        }
        m_decodedToFirstPicture = false;
    }
    return seek(0);
}

// Records the new position, leaves the picture work to decodeFrame as two counts, and brings the
// sound into line. m_position has to be set before the audio part, because restartVfrAudio
// computes from it.
void GeneralReader::settleAt(int frame, int framesToDiscard, int duplicatesToInsert)
{
    m_decodedToFirstPicture = false;
    m_lastPicture = Picture();
    m_repeatLastPicture = false;
    m_position = frame;
    m_framesToDiscard = framesToDiscard;
    m_duplicatesToInsert = duplicatesToInsert;

    // Containers move their video on a seek, not always their audio: the audio goes to the
    // frame sought, else it stays where the container's seek left it and the frames thrown
    // away before the target take their audio with them.
    UncompressedAudioStream *audio = outAudioStream();
    m_audioPlacedAtFrame = audio && placeAudio(*audio, frame, m_container->frameRate());
    if (audio && !m_audioPlacedAtFrame
        && (m_container->videoEncoding().type() == VideoEncoding::TypeSonyMpeg4Proxy
            || isDolby(m_container->audioEncoding())))
        audio->clear();
    // For variable-rate clips the buffered samples go whether or not the audio could be placed,
    // and the count towards the next correction restarts from the new frame.
    if (audio && m_container->vfr()) {
        audio->clear();
        if (correctsVfrAudio())
            restartVfrAudio();
    }
}

} // namespace Media
