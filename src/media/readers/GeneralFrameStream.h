#pragma once

#include "media/readers/FrameStream.h"

namespace Media {

class GeneralReader;
class UncompressedAudioStream;

// The frames of a general reader: positions and pictures from its picture stream, audio
// descriptions from its output audio stream, the rest from the reader.
class GeneralFrameStream : public FrameStream
{
public:
    // Takes the reader's picture and output audio streams as they are now; none is owned.
    explicit GeneralFrameStream(GeneralReader *reader);

    int firstFrame() const override;
    int frameCount() const override;
    int pos() const override;
    bool seek(int frame) override;
    Frame getFrame() override;
    FrameRate rate() const override;
    FrameGeometry geometry() const override;
    FrameFormat::Dominance dominance() const override;
    Maybe<AspectRatio> displayAspectRatio() const override;
    AudioSpec outputAudioSpec() const override;
    AudioSpec outputRawDecodedAudioSpec() const override;
    bool hasAncData() const override;
    int gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override;
    bool producesRawVideoEssence() const override;
    int maxRawVideoEssenceSize() const override;
    bool producesRawDecodedVideo() const override;
    VideoEncoding videoEssenceEncoding() const override;
    VideoEncoding videoDecoderOutputEncoding() const override;
    bool producesRawAudioEssence() const override;
    int maxRawAudioEssenceSize() const override;
    bool producesRawDecodedAudio() const override;
    AudioEncoding audioEssenceEncoding() const override;
    AudioEncoding audioDecoderOutputEncoding() const override;
    AncEncoding ancEssenceEncoding() const override;
    bool vfr() override;

private:
    GeneralReader *m_reader;
    PictureStream *m_pictureStream;
    UncompressedAudioStream *m_audioStream;
};

} // namespace Media
