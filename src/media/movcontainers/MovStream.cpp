#include "media/movcontainers/MovStream.h"

#include "media/readers/Packet.h"
#include "media/readers/StreamPacketBuffer.h"

#include "LibraryLogging.h"

#include <QIODevice>

#include <limits>

namespace Media {

namespace {

const int PacketCountLimit = 60;

} // namespace

MovStream::MovStream(QIODevice *device)
    : m_device(device)
    , m_buffer(new StreamPacketBuffer)
{
    m_buffer->setPacketCountLimit(PacketCountLimit);
}

MovStream::~MovStream() = default;

Mem::ConstSection MovStream::movGetData()
{
    while (!m_buffer->hasData()) {
        if (m_pos >= movSampleCount())
            return Mem::ConstSection();
        int count = 0;
        const Binary::Section section = movFindMoreData(count);
        if (section.isNull() || count < 0)
            return Mem::ConstSection();
        OwnedPacket *packet = readFromDevice(section);
        if (!packet)
            return Mem::ConstSection();
        AbstractPacket *transformed = movTransformPacket(packet);
        if (!transformed)
            return Mem::ConstSection();
        m_pos += count;
        m_buffer->pushPacket(transformed);
    }
    return m_buffer->getUnconsumedData();
}

void MovStream::movConsumeData(int bytes)
{
    m_buffer->consume(bytes);
}

Mem::ConstSection MovStream::movGetPacketByIndex(int index)
{
    return m_buffer->getPacketByArrivalIndex(index);
}

bool MovStream::movSeek(qint64 pos)
{
    if (pos < 0 || pos >= movSampleCount())
        return false;
    m_pos = pos;
    m_buffer->flush(int(qMin<qint64>(pos, std::numeric_limits<int>::max())));
    return true;
}

OwnedPacket *MovStream::readFromDevice(const Binary::Section &section)
{
    // The sizes come from the file's tables: a size the file cannot hold is refused before any
    // memory is taken for it.
    // The size is asked again only for a section past the size last seen (asking costs a system
    // call a packet; a growing file only grows).
    const auto liesIn = [&section](qint64 fileSize) {
        return section.start() >= 0 && section.size() >= 0
            && section.size() <= std::numeric_limits<int>::max() - OwnedPacket::padding && section.start() <= fileSize
            && section.size() <= fileSize - section.start();
    };
    if (!liesIn(m_knownFileSize)) {
        m_knownFileSize = m_device ? m_device->size() : 0;
        if (!liesIn(m_knownFileSize)) {
            qCWarning(lcLibrary) << "MovStream: section does not lie in the file" << section.start() << section.size()
                                 << m_knownFileSize;
            return nullptr;
        }
    }
    // Samples read in the order they lie need no seek.
    if (m_device->pos() != section.start() && !m_device->seek(section.start())) {
        qCWarning(lcLibrary) << "MovStream: failed to seek to" << section.start();
        return nullptr;
    }
    std::unique_ptr<OwnedPacket> packet(new OwnedPacket(int(section.size())));
    const Mem::HeldSection target = packet->heldWritableSection();
    if (section.size() > 0 && target.isNull()) {
        qCWarning(lcLibrary) << "MovStream: no packet for" << section.size() << "bytes";
        return nullptr;
    }
    qint64 got = 0;
    // A device may deliver less than asked at a time (a proxy served in blocks).
    while (got < section.size()) {
        const qint64 read = m_device->read(target.charPtr() + got, section.size() - got);
        if (read <= 0)
            break;
        got += read;
    }
    if (got != section.size()) {
        qCWarning(lcLibrary) << "MovStream: failed to read section" << section.start() << section.size();
        return nullptr;
    }
    return packet.release();
}

} // namespace Media
