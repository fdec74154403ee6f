/*
 * Turns the kit's write calls into packets for a user object. copyBytes stores a unit in
 * m_pending, and the auxInfo call that follows hands it over, so the two must come in that order.
 * At most one unit waits at a time, and it belongs to this object until auxInfo passes it on.
 */
#include "media/mainconcept/MainConceptDemuxBufStream.h"
#include "LibraryLogging.h"

#include "media/readers/Packet.h"

#include <QDebug>

#include <climits>
#include <cstring>

namespace Media {

MainConceptDemuxBufStream::User::~User() = default;

MainConceptDemuxBufStream::MainConceptDemuxBufStream(User *user)
    : m_user(user)
{
}

MainConceptDemuxBufStream::~MainConceptDemuxBufStream()
{
    // Frees a unit whose sample information has not arrived.
    delete m_pending;
}

uint32_t MainConceptDemuxBufStream::copyBytes(uint8_t *data, uint32_t count)
{
    if (m_pending) {
        qCWarning(lcLibrary) << "MainConceptDemuxBufStream: overwriting data";
        delete m_pending;
        m_pending = nullptr;
    }
    // A unit a packet cannot hold is not taken.
    if (count > uint32_t(INT_MAX - OwnedPacket::padding) || (count > 0 && !data)) {
        qCWarning(lcLibrary) << "MainConceptDemuxBufStream: unit of" << count << "bytes refused";
        return 0;
    }
    // A count of 0 still makes an empty packet, so the sample information that follows has a unit
    // to deliver.
    auto *packet = new OwnedPacket(int(count));
    if (count > 0)
        std::memcpy(packet->writableSection().uint8Ptr(), data, count);
    m_pending = packet;
    return count;
}

uint32_t MainConceptDemuxBufStream::chunkSize()
{
    return 1024;
}

uint32_t MainConceptDemuxBufStream::auxInfo(uint32_t, uint32_t id, void *info, uint32_t infoSize)
{
    if (id != CodecKit::AuxSampleInfo || !m_pending)
        return 0;
    if (!info || infoSize < sizeof(CodecKit::SampleInfo)) {
        qCWarning(lcLibrary) << "MainConceptDemuxBufStream: sample information of" << infoSize << "bytes ignored";
        return 0;
    }
    const auto *sample = static_cast<const CodecKit::SampleInfo *>(info);
    if (uint32_t(m_pending->data().size()) != sample->size)
        qCWarning(lcLibrary) << "MainConceptDemuxBufStream: size mismatch";
    AbstractPacket *packet = m_pending;
    // Cleared before the call: should the user come back into copyBytes, it finds nothing pending
    // and does not delete the packet just given away.
    m_pending = nullptr;
    m_user->bufstreamDemuxedPacket(packet, sample->timeStamp, (sample->flags & CodecKit::SampleKeyFrame) != 0);
    return 0;
}

} // namespace Media
