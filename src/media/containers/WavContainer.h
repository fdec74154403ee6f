#pragma once

#include "media/containers/SoundFileContainer.h"
#include "media/streams/FileDataResult.h"

namespace Wav {
class File;
}

namespace Media {

// WAV and Broadcast Wave sound files, with the descriptive values of their broadcast extension
// and iXML chunks.
class WavContainer : public SoundFileContainer
{
public:
    explicit WavContainer(const ClipFiles &files);

    bool initialize() override;
    QString clipName() const override;
    QString tapeName() const override;
    QString comments() const override;
    QString scene() const override;
    QString take() const override;
    QString project() const override;

    AudioEncoding audioencoding(Wav::File *file) const;

private:
    FileDataResult m_metadata;
};

} // namespace Media
