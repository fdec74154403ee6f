#pragma once

#include "util/binary/Section.h"
#include "util/mem/ConstSection.h"

#include <memory>

class QIODevice;

namespace Media {

class AbstractPacket;
class OwnedPacket;
class StreamPacketBuffer;

// What the video, sound and caption streams of a movie share: a position in the stream's own
// units (frames, or sample sets of sound), and reading the unit there from the container's device
// into a buffer of at most 60 packets, through the kind's transformation. The kinds say where
// the next unit lies, how many units there are and how a packet is rewritten.
class MovStream
{
public:
    explicit MovStream(QIODevice *device);
    virtual ~MovStream();

    // The unconsumed bytes of the current packet, reading the next unit when none is left; empty
    // at the end of the stream or when the unit cannot be read (the position then stays).
    Mem::ConstSection movGetData();
    void movConsumeData(int bytes);
    // The packet read in that place since the last seek (arrival numbers start at the position
    // sought to); empty when it is not held.
    Mem::ConstSection movGetPacketByIndex(int index);
    qint64 movPos() const { return m_pos; }
    // False, with nothing changed, outside 0 to the unit count; otherwise drops the buffered
    // packets.
    bool movSeek(qint64 pos);

    // The bytes of the section, in a packet the caller owns; null, with a warning, when the
    // section does not lie in the device or cannot be read whole.
    OwnedPacket *readFromDevice(const Binary::Section &section);

protected:
    // The section of the next readable unit at the position, and in count how many units it
    // covers; the null section when nothing can be read there. A unit read ahead of the
    // position covers none: a kind that gives one moves past it itself.
    virtual Binary::Section movFindMoreData(int &count) = 0;
    virtual qint64 movSampleCount() const = 0;
    // Takes ownership of the packet and gives the one to buffer; null refuses it.
    virtual AbstractPacket *movTransformPacket(OwnedPacket *packet) const = 0;

    QIODevice *device() const { return m_device; }

private:
    MovStream(const MovStream &) = delete;
    MovStream &operator=(const MovStream &) = delete;

    QIODevice *m_device;
    std::unique_ptr<StreamPacketBuffer> m_buffer;
    qint64 m_pos = 0;
    qint64 m_knownFileSize = -1;
};

} // namespace Media
