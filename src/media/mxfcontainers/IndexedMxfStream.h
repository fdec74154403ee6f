#pragma once

#include "util/core/Maybe.h"
#include "util/mem/ConstSection.h"

#include <QByteArray>

#include <memory>

struct AVCodecContext;

namespace Mxf {
class PacketReader;
}

namespace Media {

class StreamPacketBuffer;

// The reading engine of the MXF streams: one component of every edit unit, frame by frame,
// through the container's packet reader. Each frame read is buffered as one packet whose
// arrival index is its stored frame number; the last 60 stay. The stream classes put it first
// among their bases and forward the framework's stream interface to the mxf operations.
//
// Frame numbers taken and given count from the first frame the clip shows; the MXF offset is
// the number of stored frames before it.
class IndexedMxfStream
{
public:
    // The reader is not owned; it may be null when a subclass sets its own afterwards.
    IndexedMxfStream(Mxf::PacketReader *packetReader, int component);
    virtual ~IndexedMxfStream();

    // The unconsumed bytes of the current frame, reading the next frame when none are left;
    // empty at the end of the stream or when the frame cannot be read (the position then
    // stays, so the next call tries the same frame).
    virtual Mem::ConstSection mxfGetData();
    virtual void mxfConsumeData(int bytes);
    // Any stored frame: from -mxfOffset() to mxfFrameCount() - 1.
    virtual bool mxfSeek(int frame);
    // Where decoding starts for the frame: the second key frame at or before it, or the first
    // frame of the file when only one key frame lies before it.
    virtual Maybe<int> gopStartToDecode(int frame) const;
    // A hook for streams that rewrite a frame before it is buffered.
    virtual void mxfAdaptPacket(QByteArray &packet);

    // The buffered packet of a shown frame; empty when it is not (or no longer) buffered.
    Mem::ConstSection mxfGetPacketByIndex(int frame);
    AVCodecContext *mxfAvCodecContext() { return nullptr; }
    // The stored frames from the first one shown on; never negative.
    int mxfFrameCount() const;
    int mxfPos() const;
    int mxfDisplayDelta(int frame) const;
    // Where the stored frame is shown: itself plus its display delta.
    int firstShownFrame(int frame) const;
    // The first key frame at or after the frame; the end of the stream when there is none.
    int gopStartAtOrAfter(int frame) const;

    void setMxfOffset(unsigned int offset) { m_mxfOffset = offset; }
    unsigned int mxfOffset() const { return m_mxfOffset; }

protected:
    Mxf::PacketReader *packetReader() const { return m_packetReader; }
    // For a stream made without a reader; the buffer is emptied and reading starts at frame 0.
    void setPacketReader(Mxf::PacketReader *packetReader);
    // For readers whose packets hold groups of frames: any stored frame, as mxfSeek() takes
    // it, moves to the packet of its group.
    bool mxfSeekToGroup(int frame, int framesPerGroup);

private:
    IndexedMxfStream(const IndexedMxfStream &) = delete;
    IndexedMxfStream &operator=(const IndexedMxfStream &) = delete;

    long long storedFrameCount() const;
    bool haveGopInfo() const;

    Mxf::PacketReader *m_packetReader;
    int m_component;
    int m_nextFrame = 0;
    std::unique_ptr<StreamPacketBuffer> m_buffer;
    unsigned int m_mxfOffset = 0;
};

} // namespace Media
