#pragma once

#include "util/mem/BlockRef.h"
#include "util/mem/ConstSection.h"
#include "util/mem/Section.h"

#include <QByteArray>

namespace Media {

// The stored form of one frame of video, one block of audio or one ancillary record, as a
// stream hands it to a decoder. Deleted through this interface by whoever holds it.
class AbstractPacket
{
public:
    AbstractPacket() = default;
    virtual ~AbstractPacket();

    virtual Mem::ConstSection data() = 0;
    // The size of data(), without making a view of it.
    virtual int size() { return data().size(); }

private:
    AbstractPacket(const AbstractPacket &) = delete;
    AbstractPacket &operator=(const AbstractPacket &) = delete;
};

// A payload aligned to 16 bytes with zeros on both sides, so that decoders may read up to 65
// bytes past its end. A size that is negative or leaves no room for the padding in the int
// range is refused: the packet is then empty.
class OwnedPacket : public AbstractPacket
{
public:
    static constexpr int padding = 80;

    explicit OwnedPacket(int size);

    Mem::ConstSection data() override { return m_section; }
    int size() override { return m_section.size(); }
    Mem::Section writableSection() const { return m_section; }
    // The payload for whoever keeps the packet, read and written without a reference taken.
    Mem::HeldConstSection heldData() const { return heldWritableSection(); }
    Mem::HeldSection heldWritableSection() const { return m_block.held(m_section); }
    int usedOffset() const;

private:
    Mem::BlockRef m_block;
    Mem::Section m_section;
};

// A byte array that another reader produced, detached so that the packet owns its bytes. An
// array handed over whole (moved in) is kept without a copy.
class ByteArrayPacket : public AbstractPacket
{
public:
    explicit ByteArrayPacket(QByteArray bytes);

    Mem::ConstSection data() override;
    int size() override { return m_array.size(); }

private:
    QByteArray m_array;
    Mem::BlockRef m_block;
};

// Rewrites a packet after it is read. Takes ownership of the packet: returns it, or deletes
// it and returns another.
class PacketTransformer
{
public:
    PacketTransformer() = default;
    virtual ~PacketTransformer();

    virtual OwnedPacket *transform(int streamPos, OwnedPacket *packet) = 0;

private:
    PacketTransformer(const PacketTransformer &) = delete;
    PacketTransformer &operator=(const PacketTransformer &) = delete;
};

class NullPacketTransformer : public PacketTransformer
{
public:
    OwnedPacket *transform(int streamPos, OwnedPacket *packet) override;
};

} // namespace Media
