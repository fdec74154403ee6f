#pragma once

#include "media/readers/Packet.h"
#include "util/mem/BlockRef.h"
#include "util/mem/ConstSection.h"

#include <QByteArray>
#include <QList>

#include <vector>

namespace Binary {
class BitReader;
}

namespace Media {

// Rewrites the samples of a MOV track whose NAL units are each preceded by a length field (AVC
// and HEVC) into the byte streams the decoders take, with start codes in front of the units and
// the parameter sets of the track's decoder configuration record in the stream. init() reads the
// record once; then every sample the stream reads passes through transform().
class MovAtomToByteStream : public PacketTransformer
{
public:
    MovAtomToByteStream();
    ~MovAtomToByteStream() override;

    // True when the record can be used; a transformer whose init failed is not used.
    virtual bool init(const QByteArray &config) = 0;
    virtual bool findConfigNals(int count, const Mem::ConstSection &config, Binary::BitReader &reader) = 0;
    // The units of one sample as views into it; a bad length field ends the list (with a
    // warning) and the bytes from it on are dropped.
    virtual QList<Mem::ConstSection> findNalUnits(const Mem::ConstSection &sample) = 0;

    // Gives the output buffer at least that many bytes (a new block of exactly that size when it
    // is smaller; its contents are not kept).
    void ensureOutBufSpace(int size);
    int nalLengthSize() const { return m_nalLengthSize; }

protected:
    // One piece of a byte stream: a unit and the start code written before it. The units are
    // held views: whoever builds the list keeps their blocks until it is written.
    struct Piece
    {
        enum StartCode { None, Short, Long };
        StartCode startCode;
        Mem::HeldConstSection unit;
    };
    using Pieces = std::vector<Piece>;
    using Units = std::vector<Mem::HeldConstSection>;

    // Keeps the blocks of weak views that callers hand in while their byte stream is made and
    // written; a view whose block is gone becomes a null unit, which is left out with its start code.
    class Holders
    {
    public:
        Mem::HeldConstSection hold(const Mem::ConstSection &section);
        Units hold(const QList<Mem::ConstSection> &sections);

    private:
        std::vector<Mem::BlockRef> m_blocks;
    };

    // Keeps an unshared copy of the record, which the parameter sets found in it view; a section
    // over the copy.
    Mem::ConstSection keepConfig(const QByteArray &config);
    // A parameter set of the record as a held view; the transformer keeps the record.
    Mem::HeldConstSection heldConfig(const Mem::ConstSection &unit) const { return m_configBlock.held(unit); }
    // Splits a sample by the length fields; the warnings begin with the prefix.
    Units splitByLengths(const Mem::HeldConstSection &sample, const char *prefix) const;
    // The same of a weak view, as weak views.
    QList<Mem::ConstSection> splitByLengths(const Mem::ConstSection &sample, const char *prefix) const;
    // The number of bytes the pieces take with their start codes.
    static qint64 byteStreamSize(const Pieces &pieces);
    // Into a target of exactly byteStreamSize() bytes.
    static void write(const Pieces &pieces, const Mem::Section &target);
    // The pieces in the output buffer (valid until the next call); empty when they do not fit in
    // a packet.
    Mem::ConstSection writeToOutBuf(const Pieces &pieces);
    // The pieces in a new packet of exactly their size, and the input packet deleted.
    static OwnedPacket *writeToPacket(const Pieces &pieces, OwnedPacket *input);

    void setNalLengthSize(int size) { m_nalLengthSize = size; }

private:
    QByteArray m_config;
    Mem::BlockRef m_configBlock;
    int m_nalLengthSize = 0;
    Mem::BlockRef m_outBuf;
};

} // namespace Media
