#pragma once

#include "media/audio/OwnedInterleavedAudio.h"
#include "media/core/Timecode.h"
#include "media/pictures/OwnedPicture.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace Media {
class MainConceptMJPEGDecoder;
}

// One picture with the sound that arrived with it, as a live preview stores it.
struct LivePreviewFrame
{
    Media::OwnedPicture picture;
    Media::OwnedInterleavedAudio audio;
    int frameNumber = 0;
    bool inSync = true;
};

// Turns the byte streams of an ingest server's live preview (one for pictures, one for sound)
// into frames. Bytes arrive in any chunks; a message is parsed once all its bytes are there.
// Used from one thread.
class LivePreviewParser
{
public:
    enum Stream { Pictures = 0, Sound = 1 };

    // Promised sizes beyond these are refused before anything is allocated.
    static constexpr int maxPictureWidth = 1920;
    static constexpr int maxPictureHeight = 1080;
    static constexpr int maxSoundBytes = 8 * 1024 * 1024;
    // Unparsed bytes past this are dropped up to the next "CLEAR".
    static constexpr int maxBufferBytes = 3 * maxPictureWidth * maxPictureHeight * 2;

    // hasSoundStream: whether sound messages store the frames (else every picture does).
    LivePreviewParser(bool hasSoundStream, std::function<void(const LivePreviewFrame &)> store);
    ~LivePreviewParser();

    void feed(Stream stream, const QByteArray &chunk);

    Media::Timecode currentTimecode() const { return m_currentTimecode; }
    Media::Timecode videoTimecode() const { return m_videoTimecode; }
    // The unparsed bytes of a stream, for tests and the overflow rule.
    int pendingBytes(Stream stream) const { return m_buffers[stream].bytes.size(); }

private:
    struct Buffer
    {
        QByteArray bytes;
        // Offset of the first unparsed byte: the front is dropped in bulk, not per message.
        int start = 0;
        // Bytes from start an incomplete message needs before it is worth parsing again.
        qint64 needed = 0;
        // After an overflow: bytes are ignored until the next "CLEAR".
        bool resyncing = false;
    };
    enum class Result { Used, Unusable, Incomplete };
    class Cursor;

    Result parseMessage(Cursor &cursor);
    Result parsePicture(Cursor &cursor);
    Result parseSound(Cursor &cursor);
    bool buildPicture(int compression, int width, int height, QByteArray data);
    void storeFrame();

    bool m_hasSoundStream;
    std::function<void(const LivePreviewFrame &)> m_store;
    Buffer m_buffers[2];
    Media::Timecode m_currentTimecode;
    Media::Timecode m_videoTimecode;
    Media::OwnedPicture m_decodedPicture;
    Media::OwnedInterleavedAudio m_currentAudio;
    std::unique_ptr<Media::MainConceptMJPEGDecoder> m_mjpegDecoder;
};
