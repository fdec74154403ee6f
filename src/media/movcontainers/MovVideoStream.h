#pragma once

#include "media/encodings/BitDepth.h"
#include "media/encodings/VideoEncoding.h"
#include "media/movcontainers/MovStream.h"
#include "media/pictures/ColorTable.h"
#include "media/readers/Stream.h"
#include "util/core/Rational.h"

#include <memory>

namespace Mov {
class VideoTrack;
}

namespace Media {

class PacketTransformer;

// The pictures of one video track, one sample per packet, read from the container's device. It
// decides the track's encoding (from the MOV encoding table; for "mp4v" from the elementary
// stream descriptor, and for MPEG-2 in "mp4v" from the first picture), completes it from the
// track, and rewrites AVC and HEVC samples as byte streams. It answers the timing questions: the
// rate snapped to the broadcast rates, variable-rate timing, display deltas and GOP starts. The
// movie reader owns the track.
class MovVideoStream : public VideoStream, public MovStream
{
public:
    MovVideoStream(QIODevice *device, Mov::VideoTrack *track);
    ~MovVideoStream() override;

    Mem::ConstSection getPacketByIndex(int index) override { return movGetPacketByIndex(index); }
    Mem::ConstSection getData() override { return movGetData(); }
    void consumeData(int bytes) override { movConsumeData(bytes); }
    AVCodecContext *avCodecContext() override { return nullptr; }
    int frameCount() override { return int(movSampleCount()); }
    int displayDelta(int frame) const override;

    void setAllowUnsafe(bool allow) { m_allowUnsafe = allow; }
    bool setPreferredBitDepth(BitDepth depth);
    // Decides the encoding and the transformation; false when the track cannot be played.
    bool init();
    bool initEncoding();
    bool initCodecSpecific();
    // Only the track changes: the position and the buffered packets stay.
    void setVideoTrack(Mov::VideoTrack *track) { m_track = track; }
    Mov::VideoTrack *videoTrack() const { return m_track; }

    VideoEncoding findEncoding();
    VideoEncoding findEncodingInMp4v();
    VideoEncoding findMpeg4Part2Encoding();
    VideoEncoding findXdcamExEncoding();

    VideoEncoding encoding() const { return m_encoding; }
    ColorTable colorTable() const;
    int pos() const { return int(movPos()); }
    bool seek(int frame) { return movSeek(frame); }

    // The null rate for a track without a usable duration.
    FrameRate frameRate() const;
    FrameRate frameRate(const int &frame) const;
    FrameRate avgFrameRate();
    bool vfr() const;
    long long getFramePosInUnits(int frame);
    int getFramePosFromUnit(long long units);
    // The frame at which decoding starts to give the frame: the last sync sample at or before
    // it, or the second partial sync sample met going back, whichever comes first; absent when
    // there is neither. Without sync samples every frame is one, or, when long GOPs are to be
    // assumed, decoding starts 300 frames back.
    Maybe<int> gopStartToDecode(int frame, bool assumeLongGop);
    // The first sync or partial sync frame at or after the frame, or the frame count.
    int gopStartAtOrAfter(int frame);
    // Where the stored frame is shown: its display delta counted from the first frame's, which
    // is shown first; the frame itself without display deltas.
    int firstShownFrame(int frame) const;

    Rational standardizeFps(double fps) const;
    Rational standardizeFps(Rational rate) const;
    int multiple(double value) const;

    // MPEG-4 Part 2: the VOL header of the track's "esds", which the samples do not repeat.
    QByteArray decoderConfiguration() const override;

protected:
    Binary::Section movFindMoreData(int &count) override;
    qint64 movSampleCount() const override;
    AbstractPacket *movTransformPacket(OwnedPacket *packet) const override;

private:
    static const int LongGopSpan = 300;

    // The DNxHR encoding the first frame's header names; null, with a warning, when it cannot be
    // read or names none.
    VideoEncoding findDnxhrEncodingInFirstFrame();

    Mov::VideoTrack *m_track;
    VideoEncoding m_encoding;
    std::unique_ptr<PacketTransformer> m_transformer;
    bool m_allowUnsafe = false;
    BitDepth m_preferredBitDepth = BitDepth8;
};

} // namespace Media
