#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/audio/InterleavedAudio.h"
#include "media/core/Data.h"
#include "media/core/FrameRate.h"
#include "media/encodings/AncEncoding.h"
#include "media/encodings/VideoEncoding.h"
#include "media/pictures/Picture.h"
#include "media/readers/Reader.h"
#include "media/streams/EncodedPicture.h"
#include "media/streams/Frame.h"
#include "util/mem/ConstSection.h"

namespace Media {

class Container;
class VideoDecoder;
class VideoStream;

// The reader over any container: it takes the first video stream with the decoder chosen for
// its encoding, lays all audio streams side by side in one output stream and delivers frames
// one by one, seeking by GOP starts. Frames in order never seek the container; after a seek
// the frames between the GOP start and the requested one are decoded and thrown away.
class GeneralReader : public Reader
{
public:
    // The first compressed essence a frame may carry; 4 times as much for Ultra HD, twice
    // that again for pictures deeper than 8 bits.
    static constexpr int baseRawVideoEssenceSize = 0x200000;

    // Takes ownership of the container.
    explicit GeneralReader(Container *container);
    ~GeneralReader() override;

    bool setExternalReader(void *reader) override;
    bool initialize() override;
    bool setPreferredVideoSize(DecimationFactor factor) override;
    bool setPreferredVideoQuality(Quality quality) override;
    bool setPreferredVideoBitDepth(BitDepth depth) override;
    // Installs a frame stream that delivers audio alone, cut by a frame rate its user sets.
    bool createAudioFrameStream() override;

    // What the frame streams ask.
    FrameRate frameRate() const;
    // 0 without a video stream.
    int frameCount() const;
    // The frame getFrame() delivers next; 0 without a video decoder.
    int pos() const;
    int gopStartToDecode(int frame) const;
    int gopStartAtOrAfter(int frame) const;
    bool vfr() const;
    // Null without a video stream.
    VideoStream *videoStream() const;
    VideoEncoding videoEncoding() const;
    VideoEncoding videoDecoderOutputEncoding() const;
    AudioEncoding audioEncoding() const;
    // Decoded Dolby audio delivered raw is in the output stream's raw packing.
    AudioEncoding audioDecoderOutputEncoding() const;
    AncEncoding ancEncoding() const;
    bool producesRawVideoEssence() const { return m_maxRawVideoEssenceSize > 0; }
    int maxRawVideoEssenceSize() const { return m_maxRawVideoEssenceSize; }
    // The reader never delivers undecoded audio.
    bool producesRawAudioEssence() const { return false; }
    int maxRawAudioEssenceSize() const { return 0; }
    // Whether the decoder's encoding is one whose undecoded pictures frames carry along.
    bool shouldProduceRawVideoEssence() const;

    // The frame at pos(), after which pos() moves on by one; the null frame on failure.
    Frame getFrame();
    bool seek(int frame);
    // The decoded picture for the current position; does not move it.
    Picture getPicture();
    // The undecoded packet of a frame, while the video stream still holds it.
    EncodedPicture getRawEssencePicture(int frame);
    // One frame's worth of output audio for the current position.
    InterleavedAudio getAudio();
    // One frame's worth at the given rate, after which pos() moves on by one (audio alone).
    InterleavedAudio getAudio(const FrameRate &rate);
    bool getRawDecodedAudio(InterleavedAudio &audio, InterleavedAudio &rawDecodedAudio);
    Data getData();
    // Moves the output audio to the first sample of the frame at the given rate and makes it
    // the current position (audio alone); false without output audio or a usable rate, or when
    // the container cannot place its audio there.
    bool seekAudioFrame(int frame, const FrameRate &rate);

    // The decode loop, in its steps.
    bool decodeFrame();
    bool feedOrFlushDecoder(int &packetCount, int &droppedFrameCount);
    bool feedPacketToDecoder(Mem::ConstSection packet, int &droppedFrameCount);
    bool flushDecoder();
    // Seeks the container to the GOP start, or to the one before when the start's GOP is open
    // or the frame is shown before its key frame; the frame decoding puts out first from there,
    // absent when a seek fails.
    Maybe<int> seekToGopOf(int frame, int start);
    // Passes over the packets of frames that cannot be decoded, after a seek into a GOP
    // whose start is not known.
    bool dropVideoData(int count);
    // Unknown types count as I.
    FrameType frameType(Mem::ConstSection packet) const;
    HeaderFlags headerFlags(Mem::ConstSection packet) const;

private:
    // On opening, the decoder may keep the first picture it decodes (see initDecoder).
    bool initVideo(bool opening = false);
    bool initDecoder(bool opening);
    // Whether decoding frame 0 starts at the first packet with nothing thrown away, as
    // initialisation decodes it.
    bool decodingStartsAtFirstPacket() const;
    // Makes frame the current position after the decoder was set for it, with so many pictures to
    // throw away and repeat, and puts the audio there.
    void settleAt(int frame, int framesToDiscard, int duplicatesToInsert);
    // The open's move to frame 0: none when initialisation left the decoder there.
    bool startAtFirstFrame();
    void replaceDecoder(VideoDecoder *decoder);
    void initOutAudioStream();
    void initStreamInfos();
    void copyMetadata();
    Maybe<AspectRatio> selectRightAspectRatio() const;
    void sizeRawVideoEssence();
    void walkSonyProxy();
    // Whether audio is re-seeked to follow a variable frame rate: both rates must be usable
    // and differ.
    bool correctsVfrAudio() const;
    void restartVfrAudio();
    // Puts the container's audio at the first sample set of the frame and drops what the audio
    // decoders still hold from the old place; false (nothing dropped) when the container refuses.
    bool placeAudio(UncompressedAudioStream &stream, int frame, const FrameRate &rate);
    // The audio of a frame thrown away after a seek, unless the audio already stands at the target.
    void discardAudio();
    int sampleCount(const FrameRate &rate) const;

    Container *m_container = nullptr;
    VideoDecoder *m_videoDecoder = nullptr;
    qint32 m_position = -1;
    qint32 m_videoStreamIndex = -1;
    qint32 m_framesToDiscard = 0;
    qint32 m_duplicatesToInsert = 0;
    qint32 m_maxRawVideoEssenceSize = 0;
    qint32 m_vfrAudioRemainder = 0;
    qint32 m_vfrAudioSeconds = 0;
    // The picture delivered last, still in the decoder's buffer while the decoder is not fed:
    // frames of an incomplete GOP repeat it.
    Picture m_lastPicture;
    bool m_repeatLastPicture = false;
    // The last seek put the audio at the frame sought, so frames decoded and thrown away
    // before it take no audio with them.
    bool m_audioPlacedAtFrame = false;
    // Initialisation decoded on to frame 0's picture, which the decoder holds: the open needs no
    // seek to the start.
    bool m_decodedToFirstPicture = false;
};

} // namespace Media
