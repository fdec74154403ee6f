#pragma once

#include "media/movcontainers/MovAtomToByteStream.h"

#include <QMap>

namespace Media {

// The H.264 NAL unit types (ITU-T H.264 Table 7-1) as the AVC transformer tells them apart;
// header values outside the table's named types (0, 13, 16 to 19, 22 to 31) are Unspecified.
enum AvcNaluType {
    AvcNaluUnspecified = 0,
    AvcNaluSlice = 1,
    AvcNaluSliceDataA = 2,
    AvcNaluSliceDataB = 3,
    AvcNaluSliceDataC = 4,
    AvcNaluIdrSlice = 5,
    AvcNaluSei = 6,
    AvcNaluSps = 7,
    AvcNaluPps = 8,
    AvcNaluAccessUnitDelimiter = 9,
    AvcNaluEndOfSequence = 10,
    AvcNaluEndOfStream = 11,
    AvcNaluFiller = 12,
    AvcNaluPrefix = 14,
    AvcNaluSubsetSps = 15,
    AvcNaluSliceExtension = 20,
    AvcNaluSliceExtensionDepth = 21
};

AvcNaluType avcNaluTypeOf(unsigned nalUnitType);

// AVC samples ("avc1" and alike, with an "avcC" record) as H.264 byte streams: every unit behind
// a start code, and the record's sequence and picture parameter sets in front of the first I
// slice of every sample that has one, unless the sample carries sets of that kind before it.
class MovAvcToH264ByteStream : public MovAtomToByteStream
{
public:
    using ConfigNals = QMap<AvcNaluType, QList<Mem::ConstSection>>;

    MovAvcToH264ByteStream();
    ~MovAvcToH264ByteStream() override;

    // Never null; deletes the packet.
    OwnedPacket *transform(int sampleIndex, OwnedPacket *packet) override;
    bool init(const QByteArray &config) override;
    bool findConfigNals(int count, const Mem::ConstSection &config, Binary::BitReader &reader) override;
    QList<Mem::ConstSection> findNalUnits(const Mem::ConstSection &sample) override;

    // The byte stream of one sample's units with the sets of the map, in the output buffer
    // (valid until the next call).
    Mem::ConstSection rebuildEncodedNals(const ConfigNals &config, const QList<Mem::ConstSection> &units);

    const ConfigNals &configNals() const { return m_configNals; }

private:
    // The config's sets as held views through hold.
    template<typename Hold>
    Pieces pieces(const ConfigNals &config, const Units &units, Hold hold) const;
    bool readSets(AvcNaluType type, int count, const Mem::ConstSection &config, Binary::BitReader &reader);

    ConfigNals m_configNals;
    int m_sampleIndex = 0;
};

} // namespace Media
