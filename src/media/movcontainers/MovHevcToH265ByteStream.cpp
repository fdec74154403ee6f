/*
 * Rewrites length-prefixed HEVC samples as start code byte streams. init() walks the configuration
 * record once and leaves its units in m_configNals as sections of the kept record. For a sample,
 * keptUnits() splits it and drops unwanted types, pieces() decides the order and where the
 * record's units go, and the base class writes the result to a packet or the output buffer. Pieces
 * only refer to bytes, so the sample's block and the record must be held until that writing is
 * done.
 */
#include "media/movcontainers/MovHevcToH265ByteStream.h"

#include "util/binary/BitReader.h"

#include "LibraryLogging.h"

namespace Media {

namespace {

const unsigned VpsType = 32;
const unsigned SpsType = 33;
const unsigned PpsType = 34;
const unsigned DolbyVisionType = 62;

// From bits 6 to 1 of the first header byte; 0 for a unit without one.
unsigned hevcTypeOf(const Mem::HeldConstSection &unit)
{
    // A first byte of 0x40 gives 32, a VPS; 0x26 gives 19, an IDR picture.
    return unit.size() > 0 && unit.constUcharPtr() ? (unit.constUcharPtr()[0] >> 1) & 0x3f : 0;
}

// Intra random access point pictures: BLA, IDR, CRA and the two reserved IRAP types.
bool isIrap(unsigned type)
{
    return type >= 16 && type <= 23;
}

} // namespace

bool isValidHEVCNal(unsigned int nalUnitType)
{
    // Types 22 and 23 are refused here although isIrap() counts them, so among kept units only 16
    // to 21 can mark the place for the record's units.
    if (nalUnitType <= 9 || (nalUnitType >= 16 && nalUnitType <= 21) || (nalUnitType >= 32 && nalUnitType <= 40))
        return true;
    if (nalUnitType == DolbyVisionType)
        qCWarning(lcLibrary) << "Unsupported Dolby Vision NALU, shall be ignored for now!";
    else
        qCWarning(lcLibrary) << "Unknown NALU, shall be ignored!";
    return false;
}

MovHevcToH265ByteStream::MovHevcToH265ByteStream() = default;

MovHevcToH265ByteStream::~MovHevcToH265ByteStream() = default;

bool MovHevcToH265ByteStream::init(const QByteArray &config)
{
    // Parsing works on the section given back, not on the argument, because m_configNals refers to
    // its bytes long after init() returns.
    const Mem::ConstSection record = keepConfig(config);
    if (record.size() < 32) {
        qCWarning(lcLibrary) << "MovHevcToH265ByteStream: config too short";
        return false;
    }
    Binary::BitReader reader(record);
    if (reader.getInUnsigned(8).valueOr(0) != 1) {
        qCWarning(lcLibrary) << "MovHevcToH265ByteStream: only handle version 1";
        return false;
    }
    // Profile, tier and level to the frame rate fields: 20 bytes and 6 bits.
    reader.skipBits(20 * 8 + 6);
    // The field holds the size less one: 3 means lengths of four bytes. These two bits complete
    // byte 21, so the array count is read from byte 22 and the arrays start at byte 23.
    setNalLengthSize(int(reader.getInUnsigned(2).valueOr(0)) + 1);
    const int arrayCount = int(reader.getInUnsigned(8).valueOr(0));
    return findConfigNals(arrayCount, record, reader);
}

bool MovHevcToH265ByteStream::findConfigNals(int arrayCount, const Mem::ConstSection &config, Binary::BitReader &reader)
{
    for (int array = 0; array < arrayCount; ++array) {
        // The array header takes three bytes and a unit's length two more, so an array is refused
        // unless more than 7 bytes are left.
        if (config.size() - reader.bytePos() <= 7) {
            qCWarning(lcLibrary) << "MovHevcToH265ByteStream: element of array too short";
            return false;
        }
        reader.skipBits(8); // completeness, reserved bit, NAL unit type
        const int unitCount = int(reader.getInUnsigned(16).valueOr(0));
        for (int i = 0; i < unitCount; ++i) {
            const Maybe<quint32> length = reader.getInUnsigned(16);
            if (!length || length.value() == 0) {
                qCWarning(lcLibrary) << "MovHevcToH265ByteStream: empty NALU";
                return false;
            }
            // The skip below shows whether all these bytes exist. If not, init() fails, and the
            // video stream then discards the whole transformer along with this list.
            m_configNals.append(config.subsection(int(reader.bytePos()), int(length.value())));
            if (!reader.skipBits(int(length.value()) * 8)) {
                qCWarning(lcLibrary) << "MovHevcToH265ByteStream: NALU too short";
                return false;
            }
        }
    }
    return true;
}

MovAtomToByteStream::Units MovHevcToH265ByteStream::keptUnits(const Mem::HeldConstSection &sample) const
{
    Units units = splitByLengths(sample, "Media::MovHevcToH265ByteStream:");
    Units kept;
    kept.reserve(units.size());
    for (const Mem::HeldConstSection &unit : units) {
        // A unit of no bytes has no header to judge it by: nothing to hand on.
        if (unit.size() > 0 && isValidHEVCNal(hevcTypeOf(unit)))
            kept.push_back(unit);
    }
    return kept;
}

QList<Mem::ConstSection> MovHevcToH265ByteStream::findNalUnits(const Mem::ConstSection &sample)
{
    const Mem::BlockRef holder = Mem::BlockRef::lock(sample);
    QList<Mem::ConstSection> units;
    if (holder.isNull()) {
        if (sample.size() > 0)
            qCWarning(lcLibrary) << "Media::MovHevcToH265ByteStream: the sample's block is gone";
        return units;
    }
    for (const Mem::HeldConstSection &unit : keptUnits(holder.held(sample)))
        units.append(holder.constSection(unit));
    return units;
}

MovAtomToByteStream::Pieces MovHevcToH265ByteStream::pieces(const Units &units, bool first) const
{
    Pieces out;
    out.reserve(units.size() + size_t(m_configNals.size()));
    // The unit count stands for "no IRAP unit found" until the test below has used it.
    size_t insertAt = units.size();
    for (size_t i = 0; i < units.size(); ++i) {
        if (isIrap(hevcTypeOf(units[i]))) {
            insertAt = i;
            break;
        }
    }
    // Units of types 35, 39, 19 give place 2, so the record's units go between the SEI and the IDR
    // picture. A lone type 1 picture gets them in front in sample 0 and not at all in later
    // samples.
    const bool insert = insertAt < units.size() || first;
    if (insertAt == units.size())
        insertAt = 0;
    bool vpsSeen = false;
    bool spsSeen = false;
    bool ppsSeen = false;
    for (size_t i = 0; i < units.size(); ++i) {
        if (insert && i == insertAt) {
            for (const Mem::ConstSection &set : m_configNals) {
                const Mem::HeldConstSection unit = heldConfig(set);
                const unsigned type = hevcTypeOf(unit);
                // Written after the sample's own set, the record's could replace it under the same
                // id. With only an SPS ahead of the picture, the record's VPS and PPS still go in,
                // and so does its SEI.
                if ((type == VpsType && vpsSeen) || (type == SpsType && spsSeen) || (type == PpsType && ppsSeen))
                    continue;
                out.push_back({Piece::Long, unit});
            }
        }
        const unsigned type = hevcTypeOf(units[i]);
        vpsSeen = vpsSeen || type == VpsType;
        spsSeen = spsSeen || type == SpsType;
        ppsSeen = ppsSeen || type == PpsType;
        out.push_back({i == 0 ? Piece::Long : Piece::Short, units[i]});
    }
    // Without kept units the loop above never reaches the insertion, so sample 0 still delivers
    // the record's units here.
    if (insert && units.empty()) {
        for (const Mem::ConstSection &set : m_configNals)
            out.push_back({Piece::Long, heldConfig(set)});
    }
    return out;
}

Mem::ConstSection MovHevcToH265ByteStream::writeNals(
    const QList<Mem::ConstSection> &config, const QList<Mem::ConstSection> &units)
{
    // Keeps the blocks of both lists held until writeToOutBuf() has copied them. Unlike pieces(),
    // this path neither filters the units nor leaves out repeated parameter sets.
    Holders holders;
    Pieces out;
    for (const Mem::ConstSection &unit : config)
        out.push_back({Piece::Long, holders.hold(unit)});
    for (int i = 0; i < units.size(); ++i)
        out.push_back({i == 0 ? Piece::Long : Piece::Short, holders.hold(units.at(i))});
    return writeToOutBuf(out);
}

Mem::ConstSection MovHevcToH265ByteStream::transformFirst(const Mem::ConstSection &sample)
{
    // A named local, because the pieces refer to the sample's bytes until the output is written.
    Holders holders;
    return writeToOutBuf(pieces(keptUnits(holders.hold(sample)), true));
}

Mem::ConstSection MovHevcToH265ByteStream::transformOther(const Mem::ConstSection &sample)
{
    Holders holders;
    return writeToOutBuf(pieces(keptUnits(holders.hold(sample)), false));
}

OwnedPacket *MovHevcToH265ByteStream::transform(int sampleIndex, OwnedPacket *packet)
{
    // The packet and the record are kept here until the byte stream is written.
    return writeToPacket(pieces(keptUnits(packet->heldData()), sampleIndex == 0), packet);
}

} // namespace Media
