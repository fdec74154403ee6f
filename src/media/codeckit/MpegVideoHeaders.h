#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// Reads the headers of an MPEG-1 or MPEG-2 video elementary stream as its access units come:
// the picture size of the first sequence header (with its extension), whether the sequence and
// its first picture are progressive, and whether every frame seen so far was intra coded. A
// frame of two field pictures counts as intra when its first field is (the second may refer to
// it). Nothing is decoded and nothing is kept but these facts.
// The picture coding type of the first picture header in the bytes: 1 I, 2 P, 3 B, 0 without one.
int mpegPictureCodingType(const uint8_t *data, size_t size);
// Whether the bytes hold a group-of-pictures header, and then its closed_gop flag.
bool mpegGopHeader(const uint8_t *data, size_t size, bool *closed);

class MpegVideoHeaders
{
public:
    // Bytes of one or more whole access units, in stream order; a start code is never split
    // between two calls.
    void scan(const uint8_t *data, size_t size);
    // The stream has ended: a picture still open counts.
    void finish();

    bool hasSequence() const { return m_hasSequence; }
    bool isMpeg2() const { return m_mpeg2; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // MPEG-1 is always progressive.
    bool progressiveSequence() const { return m_progressiveSequence; }
    // Frames counted so far, and whether the first has been seen.
    int frameCount() const { return m_frames; }
    bool firstPictureProgressive() const { return m_firstProgressive; }
    bool allFramesIntra() const { return m_allIntra; }

private:
    void startCode(uint8_t code, const uint8_t *payload, size_t size);
    void closePicture();

    bool m_hasSequence = false;
    bool m_mpeg2 = false;
    bool m_sequenceExtensionSeen = false;
    int m_width = 0;
    int m_height = 0;
    bool m_progressiveSequence = true;
    int m_frames = 0;
    bool m_firstProgressive = true;
    bool m_allIntra = true;

    // The picture whose header came last, until its slices start.
    bool m_pictureOpen = false;
    int m_codingType = 0;
    int m_structure = 3; // frame
    bool m_progressiveFrame = true;
    // A first field waiting for its second.
    bool m_fieldPending = false;
};

} // namespace CodecKit
} // namespace Media
