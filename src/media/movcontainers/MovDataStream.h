#pragma once

#include "media/movcontainers/MovStream.h"
#include "media/readers/Stream.h"

namespace Mov {
class CaptionTrack;
}

namespace Media {

// The closed captions of one caption track ("c608" CEA-608, otherwise CEA-708), one sample per
// frame, each handed out whole as an ancillary packet. The position counts the track's frames;
// the container seeks it with video frame numbers. The movie reader owns the track.
class MovDataStream : public DataStream, public MovStream
{
public:
    MovDataStream(QIODevice *device, Mov::CaptionTrack *track);
    ~MovDataStream() override;

    int frameCount() override;
    int pos() override { return int(movPos()); }
    Data getData() override;

    bool init() { return true; }
    // Only the track changes: the position and the buffered packets stay.
    void setCaptionTrack(Mov::CaptionTrack *track) { m_track = track; }
    bool seek(int frame);
    Mem::ConstSection getPacketByIndex(int index) { return movGetPacketByIndex(index); }

protected:
    Binary::Section movFindMoreData(int &count) override;
    qint64 movSampleCount() const override;
    AbstractPacket *movTransformPacket(OwnedPacket *packet) const override;

private:
    Mov::CaptionTrack *m_track;
};

} // namespace Media
