/*
 * Rewrites length-prefixed H.264 samples as byte streams with start codes. init() comes first: it
 * takes the length size and the parameter sets from the configuration record, and the sets stay in
 * m_configNals as views into the kept record. For each sample, transform() splits the units,
 * pieces() decides their order, their start codes and where stored sets go in, and the base class
 * writes the result to a packet. rebuildEncodedNals() takes the same path with a caller's map and
 * writes to the output buffer.
 */
#include "media/movcontainers/MovAvcToH264ByteStream.h"

#include "media/h264/NalUnitParser.h"
#include "util/binary/BitReader.h"

#include "LibraryLogging.h"

namespace Media {

AvcNaluType avcNaluTypeOf(unsigned nalUnitType)
{
    // Only numbers the enum names are cast: 7 becomes AvcNaluSps, while 19 becomes
    // AvcNaluUnspecified.
    if ((nalUnitType >= 1 && nalUnitType <= 12) || nalUnitType == 14 || nalUnitType == 15 || nalUnitType == 20
        || nalUnitType == 21)
        return AvcNaluType(nalUnitType);
    return AvcNaluUnspecified;
}

MovAvcToH264ByteStream::MovAvcToH264ByteStream() = default;

MovAvcToH264ByteStream::~MovAvcToH264ByteStream() = default;

bool MovAvcToH264ByteStream::init(const QByteArray &config)
{
    // Parsing runs on the kept record, not on the argument, because the sections stored in
    // m_configNals point into what is parsed.
    const Mem::ConstSection record = keepConfig(config);
    if (record.size() <= 0)
        return false;
    Binary::BitReader reader(record);
    const Maybe<quint32> version = reader.getInUnsigned(8);
    if (!version)
        return false;
    if (version.value() != 1) {
        qCWarning(lcLibrary) << "MovAvcToH264ByteStream: only handle version 1";
        return false;
    }
    // Profile, compatibility and level, then 6 reserved bits.
    if (record.size() < 5 || !reader.skipBits(24 + 6)) {
        qCWarning(lcLibrary) << "MovAvcToH264ByteStream: config too short";
        return false;
    }
    // Two bits hold the size less one, so 3 means 4-byte lengths and the range is 1 to 4.
    const Maybe<quint32> lengthSizeMinusOne = reader.getInUnsigned(2);
    setNalLengthSize(int(lengthSizeMinusOne.valueOr(0)) + 1);
    // Five bytes are read by now. These 3 reserved bits and the 5-bit count that follows fill the
    // sixth, which leaves the reader on a byte boundary, as readSets() needs for bytePos().
    if (record.size() < 6 || !reader.skipBits(3)) {
        qCWarning(lcLibrary) << "MovAvcToH264ByteStream: config too short";
        return false;
    }
    return findConfigNals(0, record, reader);
}

// Reads count entries of a 16-bit length and that many bytes. Entries read before a failure stay
// in the map, but init() then returns false.
bool MovAvcToH264ByteStream::readSets(
    AvcNaluType type, int count, const Mem::ConstSection &config, Binary::BitReader &reader)
{
    for (int i = 0; i < count; ++i) {
        const Maybe<quint32> length = reader.getInUnsigned(16);
        if (!length)
            return false;
        m_configNals[type].append(config.subsection(int(reader.bytePos()), int(length.value())));
        if (!reader.skipBits(int(length.value()) * 8))
            return false;
    }
    return true;
}

// The record stores sequence sets before picture sets, so the two reads can't be swapped. A count
// of 0 is accepted and leaves nothing to insert later. The first argument is ignored.
bool MovAvcToH264ByteStream::findConfigNals(int, const Mem::ConstSection &config, Binary::BitReader &reader)
{
    const Maybe<quint32> spsCount = reader.getInUnsigned(5);
    if (!spsCount || !readSets(AvcNaluSps, int(spsCount.value()), config, reader))
        return false;
    const Maybe<quint32> ppsCount = reader.getInUnsigned(8);
    return ppsCount && readSets(AvcNaluPps, int(ppsCount.value()), config, reader);
}

QList<Mem::ConstSection> MovAvcToH264ByteStream::findNalUnits(const Mem::ConstSection &sample)
{
    return splitByLengths(sample, "MovAvcToH264ByteStream");
}

template<typename Hold>
MovAtomToByteStream::Pieces MovAvcToH264ByteStream::pieces(
    const ConfigNals &config, const Units &units, Hold hold) const
{
    Pieces out;
    out.reserve(size_t(units.size()) + 4);
    bool spsSeen = false;
    bool ppsSeen = false;
    bool setsInserted = false;
    for (const Mem::HeldConstSection &unit : units) {
        unsigned char refIdc = 0;
        unsigned char nalType = 0;
        signed char sliceType = -1;
        parse_nal_unit(0, unit, refIdc, nalType, sliceType);
        // An empty unit is left with type 0.
        const AvcNaluType type = avcNaluTypeOf(nalType);
        const bool codedSlice = nalType == 1 || nalType == 5 || nalType == 19;
        const bool iSlice = codedSlice && (sliceType == 2 || sliceType == 7);
        if (iSlice)
            qCDebug(lcLibrary) << "::isIFrame (MovAvcToH264ByteStream) Found I frame/slice at " << m_sampleIndex;
        if (iSlice && !setsInserted) {
            if (!spsSeen) {
                for (const Mem::ConstSection &sps : config.value(AvcNaluSps))
                    out.push_back({Piece::Long, hold(sps)});
            }
            if (!ppsSeen) {
                for (const Mem::ConstSection &pps : config.value(AvcNaluPps))
                    out.push_back({Piece::Long, hold(pps)});
            }
            out.push_back({Piece::Short, unit});
            setsInserted = true;
            continue;
        }
        if (type == AvcNaluPps) {
            qCWarning(lcLibrary)
                << "MovAvcToH264ByteStream::rebuildEncodedNals Found PPS in stream, will be used instead "
                   "of the one found in the Mov Header";
            ppsSeen = true;
        } else if (type == AvcNaluSps) {
            qCWarning(lcLibrary)
                << "MovAvcToH264ByteStream::rebuildEncodedNals Found SPS in stream, will be used instead "
                   "of the one found in the Mov Header";
            spsSeen = true;
        }
        // Parameter sets need the longer start code in the H.264 byte stream format; the
        // delimiter, which opens an access unit, gets it too.
        const bool longCode = type == AvcNaluSps || type == AvcNaluPps || type == AvcNaluAccessUnitDelimiter;
        out.push_back({longCode ? Piece::Long : Piece::Short, unit});
    }
    return out;
}

Mem::ConstSection MovAvcToH264ByteStream::rebuildEncodedNals(
    const ConfigNals &config, const QList<Mem::ConstSection> &units)
{
    // Has to live until writeToOutBuf() returns, as the held views are made through it.
    Holders holders;
    const Units held = holders.hold(units);
    return writeToOutBuf(pieces(config, held, [&holders](const Mem::ConstSection &set) { return holders.hold(set); }));
}

OwnedPacket *MovAvcToH264ByteStream::transform(int sampleIndex, OwnedPacket *packet)
{
    // Used only in the debug message of pieces().
    m_sampleIndex = sampleIndex;
    // The packet and the record are kept here until the byte stream is written.
    const Units units = splitByLengths(packet->heldData(), "MovAvcToH264ByteStream");
    return writeToPacket(
        pieces(m_configNals, units, [this](const Mem::ConstSection &set) { return heldConfig(set); }), packet);
}

} // namespace Media
