#pragma once

#include "media/audio/InterleavedAudio.h"
#include "media/core/Data.h"
#include "media/pictures/Picture.h"
#include "media/streams/EncodedPicture.h"

#include <QMetaType>

class QDebug;

namespace Media {

class AspectRatio;

// One decoded frame as a reader hands it out. The raw parts are filled only when the reader
// was asked for them; no getter falls back on another part. Audio views share their bytes.
class Frame
{
public:
    Frame() = default;
    Frame(const Picture &picture, const InterleavedAudio &audio, const Data &data);
    Frame(const Picture &picture, const EncodedPicture &rawEssencePicture, const InterleavedAudio &audio,
        const InterleavedAudio &rawAudioEssence, const Data &data);
    Frame(const Picture &picture, const EncodedPicture &rawEssencePicture, const InterleavedAudio &audio,
        const InterleavedAudio &rawAudioEssence, const InterleavedAudio &rawDecodedAudio, const Data &data);

    Picture picture() const { return m_picture; }
    EncodedPicture rawEssencePicture() const { return m_rawEssencePicture; }
    // As the reader delivers it.
    InterleavedAudio audio() const { return m_audio; }
    // As stored in the file.
    InterleavedAudio rawAudioEssence() const { return m_rawAudioEssence; }
    // As the decoder delivered it.
    InterleavedAudio rawDecodedAudio() const { return m_rawDecodedAudio; }
    Data data() const { return m_data; }

    // Without a picture a frame is null, whatever audio it carries.
    bool isNull() const { return m_picture.isNull(); }
    void setDisplayAspectRatio(const AspectRatio &ratio);

private:
    Picture m_picture;
    EncodedPicture m_rawEssencePicture;
    InterleavedAudio m_audio;
    InterleavedAudio m_rawAudioEssence;
    InterleavedAudio m_rawDecodedAudio;
    Data m_data;
};

QDebug operator<<(QDebug debug, const Frame &frame);

} // namespace Media

Q_DECLARE_METATYPE(Media::Frame)
