/*
 * Provides the memory behind packets, either as a padded, aligned block of its own or as a view of
 * a byte array.
 */
#include "media/readers/Packet.h"

#include "LibraryLogging.h"

#include <limits>
#include <utility>

namespace Media {

AbstractPacket::~AbstractPacket() = default;

OwnedPacket::OwnedPacket(int size)
{
    if (size < 0 || size > std::numeric_limits<int>::max() - padding) {
        qCWarning(lcLibrary) << "OwnedPacket: refused packet size" << size;
        return;
    }
    m_block = Mem::BlockRef::allocate(size + padding);
    const Mem::HeldSection whole = m_block.heldSection();
    if (!whole.startPtr()) {
        qCWarning(lcLibrary) << "OwnedPacket: failed to allocate" << size << "bytes";
        m_block.clear();
        return;
    }
    // At most 15 bytes go to alignment, so at least 65 of the 80 padding bytes follow the payload.
    const int leading = usedOffset();
    whole.left(leading).fillWithZeros();
    whole.toEndFrom(leading + size).fillWithZeros();
    m_section = m_block.section(whole.subsection(leading, size));
}

int OwnedPacket::usedOffset() const
{
    if (m_block.isNull())
        return 0;
    const auto address = reinterpret_cast<quintptr>(m_block->startPtr());
    // An address that leaves 8 when divided by 16 gives an offset of 8.
    return address % 16 == 0 ? 0 : int(16 - address % 16);
}

ByteArrayPacket::ByteArrayPacket(QByteArray bytes)
    : m_array(std::move(bytes))
{
    m_array.detach();
    // The block points into the array without owning it, so detaching must come first and the
    // array must not be reallocated later.
    m_block = Mem::BlockRef::unowned(m_array.data(), m_array.size());
}

Mem::ConstSection ByteArrayPacket::data()
{
    return m_block.constSection();
}

PacketTransformer::~PacketTransformer() = default;

OwnedPacket *NullPacketTransformer::transform(int, OwnedPacket *packet)
{
    return packet;
}

} // namespace Media
