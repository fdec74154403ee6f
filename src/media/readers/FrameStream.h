#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/audio/AudioSpec.h"
#include "media/audio/InterleavedAudio.h"
#include "media/core/AspectRatio.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameGeometry.h"
#include "media/core/FrameRate.h"
#include "media/encodings/AncEncoding.h"
#include "media/encodings/VideoEncoding.h"
#include "media/pictures/Picture.h"
#include "media/streams/Frame.h"
#include "util/core/Maybe.h"

namespace Media {

// Whole frames of a clip: each decoded picture with the audio, raw essence and ancillary data
// that belong to it. Playback inputs and the media scanner read clips through it.
class FrameStream
{
public:
    FrameStream() = default;
    virtual ~FrameStream();

    // The clip's start timecode in frames.
    virtual int firstFrame() const = 0;
    virtual int frameCount() const = 0;
    // The frame getFrame() delivers next.
    virtual int pos() const = 0;
    virtual bool seek(int frame) = 0;
    // A null frame on failure.
    virtual Frame getFrame() = 0;
    virtual InterleavedAudio getAudio();
    virtual FrameRate rate() const = 0;
    virtual FrameGeometry geometry() const = 0;
    virtual FrameFormat::Dominance dominance() const = 0;
    virtual Maybe<AspectRatio> displayAspectRatio() const = 0;
    virtual AudioSpec outputAudioSpec() const = 0;
    virtual AudioSpec outputRawDecodedAudioSpec() const = 0;
    virtual bool hasAncData() const = 0;
    virtual int gopStartToDecode(int frame) const = 0;
    virtual int gopStartAtOrAfter(int frame) const = 0;
    // Whether the stream delivers audio as encoded essence, and in what encoding; no stream
    // does so far.
    virtual bool producesEncodedAudio() const;
    virtual AudioEncoding encodedAudioEncoding() const;
    virtual bool producesRawVideoEssence() const = 0;
    virtual int maxRawVideoEssenceSize() const = 0;
    virtual bool producesRawDecodedVideo() const = 0;
    virtual VideoEncoding videoEssenceEncoding() const = 0;
    virtual VideoEncoding videoDecoderOutputEncoding() const = 0;
    virtual bool producesRawAudioEssence() const = 0;
    virtual int maxRawAudioEssenceSize() const = 0;
    virtual bool producesRawDecodedAudio() const = 0;
    virtual AudioEncoding audioEssenceEncoding() const = 0;
    virtual AudioEncoding audioDecoderOutputEncoding() const = 0;
    virtual AncEncoding ancEssenceEncoding() const = 0;
    virtual bool vfr();

private:
    FrameStream(const FrameStream &) = delete;
    FrameStream &operator=(const FrameStream &) = delete;
};

// Pictures of a clip, without sound or data.
class PictureStream
{
public:
    PictureStream() = default;
    virtual ~PictureStream();

    virtual FrameRate rate() const = 0;
    virtual FrameGeometry geometry() const = 0;
    virtual int pictureCount() const = 0;
    virtual int pos() const = 0;
    virtual bool seek(int picture) = 0;
    virtual int gopStartToDecode(int picture) const = 0;
    virtual int gopStartAtOrAfter(int picture) const = 0;
    virtual Picture getPicture() = 0;

private:
    PictureStream(const PictureStream &) = delete;
    PictureStream &operator=(const PictureStream &) = delete;
};

} // namespace Media
