/*
 * Cuts samples into NAL units by their length fields and joins lists of units into byte streams
 * with start codes. A list is first measured and then written, either into a buffer kept for reuse
 * or into a new packet. Units are views, so whatever holds their bytes, be it the record's copy, a
 * Holders object or the input packet, has to last until the writing is done. Measuring and writing
 * leave out null units alike, which keeps the target's size right.
 */
#include "media/movcontainers/MovAtomToByteStream.h"

#include "LibraryLogging.h"

#include <cstring>
#include <limits>

namespace Media {

MovAtomToByteStream::MovAtomToByteStream() = default;

MovAtomToByteStream::~MovAtomToByteStream() = default;

void MovAtomToByteStream::ensureOutBufSpace(int size)
{
    if (m_outBuf.isNull() || m_outBuf->size() < size)
        m_outBuf = Mem::BlockRef::allocate(size);
}

Mem::ConstSection MovAtomToByteStream::keepConfig(const QByteArray &config)
{
    // This constructor copies the bytes, so data() below has no shared buffer to detach from and
    // its pointer stays good. The block does not own them: m_config must not change while
    // parameter sets view it, and another call invalidates the earlier sections.
    m_config = QByteArray(config.constData(), config.size());
    m_configBlock = Mem::BlockRef::unowned(m_config.data(), m_config.size());
    return m_configBlock.constSection();
}

Mem::HeldConstSection MovAtomToByteStream::Holders::hold(const Mem::ConstSection &section)
{
    m_blocks.push_back(Mem::BlockRef::lock(section));
    if (m_blocks.back().isNull())
        return Mem::HeldConstSection();
    return m_blocks.back().held(section);
}

MovAtomToByteStream::Units MovAtomToByteStream::Holders::hold(const QList<Mem::ConstSection> &sections)
{
    Units units;
    units.reserve(size_t(sections.size()));
    // Every section yields one unit, null or not, so positions in the result match those in the
    // list.
    for (const Mem::ConstSection &section : sections)
        units.push_back(hold(section));
    return units;
}

QList<Mem::ConstSection> MovAtomToByteStream::splitByLengths(const Mem::ConstSection &sample, const char *prefix) const
{
    const Mem::BlockRef holder = Mem::BlockRef::lock(sample);
    QList<Mem::ConstSection> units;
    if (holder.isNull()) {
        // An empty sample has nothing to lose, so only one with bytes is worth a warning.
        if (sample.size() > 0)
            qCWarning(lcLibrary) << prefix << "the sample's block is gone";
        return units;
    }
    // The holder keeps the block only until this method returns; a caller that reads the units
    // needs its own hold on the sample.
    for (const Mem::HeldConstSection &unit : splitByLengths(holder.held(sample), prefix))
        units.append(holder.constSection(unit));
    return units;
}

MovAtomToByteStream::Units MovAtomToByteStream::splitByLengths(
    const Mem::HeldConstSection &sample, const char *prefix) const
{
    Units units;
    const int lengthSize = m_nalLengthSize;
    const unsigned char *bytes = sample.size() > 0 ? sample.constUcharPtr() : nullptr;
    // A length size of 0, the value before a subclass sets it, must stop here: the loop would read
    // empty lengths and never advance.
    if (!bytes || lengthSize <= 0)
        return units;
    int at = 0;
    const int size = sample.size();
    while (at < size) {
        const int rest = size - at;
        if (rest < lengthSize) {
            qCWarning(lcLibrary) << prefix << "not enough bytes for NAL length";
            break;
        }
        quint32 value = 0;
        // The length is big-endian: bytes 00 00 01 02 give 258.
        for (int i = 0; i < lengthSize; ++i)
            value = (value << 8) | bytes[at + i];
        // A 4-byte length with its top bit set turns negative and is refused below.
        const qint32 length = qint32(value);
        if (length < 0) {
            qCWarning(lcLibrary) << prefix << "NAL size invalid.";
            break;
        }
        // Added in 64 bits, as a length near the largest int would overflow. With 10 bytes left
        // and a 4-byte field, length 6 just fits and 7 ends the list.
        if (qint64(lengthSize) + length > rest) {
            qCWarning(lcLibrary) << prefix << "NAL size past end of packet.";
            break;
        }
        units.push_back(sample.subsection(at + lengthSize, length));
        at += lengthSize + length;
    }
    return units;
}

qint64 MovAtomToByteStream::byteStreamSize(const Pieces &pieces)
{
    qint64 size = 0;
    for (const Piece &piece : pieces) {
        if (piece.unit.isNull())
            continue;
        // A 10-byte unit with a long start code and a 5-byte unit with a short one take 14 + 8 =
        // 22 bytes.
        size += (piece.startCode == Piece::Long ? 4 : piece.startCode == Piece::Short ? 3 : 0) + piece.unit.size();
    }
    return size;
}

void MovAtomToByteStream::write(const Pieces &pieces, const Mem::Section &target)
{
    static const unsigned char startCode[] = {0, 0, 0, 1};
    unsigned char *out = target.size() > 0 ? target.ucharPtr() : nullptr;
    if (!out)
        return;
    // The target was sized by byteStreamSize().
    for (const Piece &piece : pieces) {
        if (piece.unit.isNull())
            continue;
        if (piece.startCode == Piece::Long) {
            memcpy(out, startCode, 4);
            out += 4;
        } else if (piece.startCode == Piece::Short) {
            // Skipping the first zero of the long code leaves the short one, 00 00 01.
            memcpy(out, startCode + 1, 3);
            out += 3;
        }
        if (piece.unit.size() > 0) {
            memcpy(out, piece.unit.constUcharPtr(), size_t(piece.unit.size()));
            out += piece.unit.size();
        }
    }
}

Mem::ConstSection MovAtomToByteStream::writeToOutBuf(const Pieces &pieces)
{
    const qint64 size = byteStreamSize(pieces);
    // Checked in 64 bits before the size is narrowed to int, with room left for a packet's
    // padding.
    if (size > std::numeric_limits<int>::max() - OwnedPacket::padding) {
        qCWarning(lcLibrary) << "MovAtomToByteStream: byte stream too large" << size;
        return Mem::ConstSection();
    }
    ensureOutBufSpace(int(size));
    // The buffer may be larger from an earlier call, so only the part this stream fills is
    // returned.
    const Mem::Section target = m_outBuf.section().left(int(size));
    write(pieces, target);
    return target;
}

OwnedPacket *MovAtomToByteStream::writeToPacket(const Pieces &pieces, OwnedPacket *input)
{
    const qint64 size = byteStreamSize(pieces);
    OwnedPacket *output = nullptr;
    if (size > std::numeric_limits<int>::max() - OwnedPacket::padding)
        qCWarning(lcLibrary) << "MovAtomToByteStream: byte stream too large" << size;
    else {
        output = new OwnedPacket(int(size));
        write(pieces, output->writableSection());
    }
    // The pieces view the input: it goes only once they are written.
    delete input;
    // The caller gets a packet in either case, an empty one if the stream was too large, and must
    // not use the input again.
    return output ? output : new OwnedPacket(0);
}

} // namespace Media
