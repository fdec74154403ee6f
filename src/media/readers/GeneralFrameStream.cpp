/*
 * Presents a GeneralReader as a sequence of frames by forwarding calls, storing nothing but three
 * borrowed pointers. Position, seeking and GOP questions go to the picture stream, which for this
 * reader hands them back to the reader, while getFrame goes to the reader directly, so both work
 * on the same position. The reader must have set its output streams before this object is made,
 * because the constructor takes the pointers once.
 */
#include "media/readers/GeneralFrameStream.h"

#include "media/readers/GeneralReader.h"
#include "media/readers/UncompressedAudioStream.h"

namespace Media {

GeneralFrameStream::GeneralFrameStream(GeneralReader *reader)
    : m_reader(reader)
    , m_pictureStream(reader->outVideoStream())
    , m_audioStream(reader->outAudioStream())
{
}

// Gives the start timecode as a frame number: 01:00:00:00 at 25 fps is 90000. It labels the first
// frame, while pos and seek count from 0.
int GeneralFrameStream::firstFrame() const
{
    return int(m_reader->startTimecode().totalFrames());
}

int GeneralFrameStream::frameCount() const
{
    return m_pictureStream->pictureCount();
}

int GeneralFrameStream::pos() const
{
    return m_pictureStream->pos();
}

bool GeneralFrameStream::seek(int frame)
{
    return m_pictureStream->seek(frame);
}

Frame GeneralFrameStream::getFrame()
{
    return m_reader->getFrame();
}

FrameRate GeneralFrameStream::rate() const
{
    return m_pictureStream->rate();
}

FrameGeometry GeneralFrameStream::geometry() const
{
    return m_pictureStream->geometry();
}

// An essence that states no dominance counts as progressive.
FrameFormat::Dominance GeneralFrameStream::dominance() const
{
    return videoEssenceEncoding().dominance().valueOr(FrameFormat::DominanceProgressive);
}

Maybe<AspectRatio> GeneralFrameStream::displayAspectRatio() const
{
    return m_reader->displayAspectRatio();
}

// The audio stream is null when the reader found no audio it could describe; callers then get a
// default spec.
AudioSpec GeneralFrameStream::outputAudioSpec() const
{
    return m_audioStream ? m_audioStream->spec() : AudioSpec();
}

AudioSpec GeneralFrameStream::outputRawDecodedAudioSpec() const
{
    return m_audioStream ? m_audioStream->rawDecodedSpec() : AudioSpec();
}

// Judged by the data streams listed at opening, not by reading packets.
bool GeneralFrameStream::hasAncData() const
{
    return !m_reader->dataStreamInfos().isEmpty();
}

int GeneralFrameStream::gopStartToDecode(int frame) const
{
    return m_pictureStream->gopStartToDecode(frame);
}

int GeneralFrameStream::gopStartAtOrAfter(int frame) const
{
    return m_pictureStream->gopStartAtOrAfter(frame);
}

bool GeneralFrameStream::producesRawVideoEssence() const
{
    return m_reader->producesRawVideoEssence();
}

int GeneralFrameStream::maxRawVideoEssenceSize() const
{
    return m_reader->maxRawVideoEssenceSize();
}

bool GeneralFrameStream::producesRawDecodedVideo() const
{
    return m_reader->produceAnyRawDecodedVideo();
}

VideoEncoding GeneralFrameStream::videoEssenceEncoding() const
{
    return m_reader->videoEncoding();
}

VideoEncoding GeneralFrameStream::videoDecoderOutputEncoding() const
{
    return m_reader->videoDecoderOutputEncoding();
}

bool GeneralFrameStream::producesRawAudioEssence() const
{
    return m_reader->producesRawAudioEssence();
}

int GeneralFrameStream::maxRawAudioEssenceSize() const
{
    return m_reader->maxRawAudioEssenceSize();
}

bool GeneralFrameStream::producesRawDecodedAudio() const
{
    return m_reader->produceAnyRawDecodedAudio();
}

AudioEncoding GeneralFrameStream::audioEssenceEncoding() const
{
    return m_reader->audioEncoding();
}

AudioEncoding GeneralFrameStream::audioDecoderOutputEncoding() const
{
    return m_reader->audioDecoderOutputEncoding();
}

AncEncoding GeneralFrameStream::ancEssenceEncoding() const
{
    return m_reader->ancEncoding();
}

bool GeneralFrameStream::vfr()
{
    return m_reader->vfr();
}

} // namespace Media
