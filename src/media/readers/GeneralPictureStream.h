#pragma once

#include "media/readers/FrameStream.h"

namespace Media {

class GeneralReader;

// The pictures of a general reader, answered by the reader itself.
class GeneralPictureStream : public PictureStream
{
public:
    // The reader is not owned; it owns this stream.
    explicit GeneralPictureStream(GeneralReader *reader);

    FrameRate rate() const override;
    FrameGeometry geometry() const override;
    int pictureCount() const override;
    int pos() const override;
    bool seek(int picture) override;
    int gopStartToDecode(int picture) const override;
    int gopStartAtOrAfter(int picture) const override;
    Picture getPicture() override;

private:
    GeneralReader *m_reader;
};

} // namespace Media
