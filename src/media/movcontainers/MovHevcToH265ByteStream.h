#pragma once

#include "media/movcontainers/MovAtomToByteStream.h"

namespace Media {

// Whether a sample may hand a unit of this HEVC nal_unit_type (ITU-T H.265 Table 7-1) to the
// decoder: pictures (0 to 9, 16 to 21), parameter sets, delimiters, filler and SEI (32 to 40).
// Any other type warns that it is ignored.
bool isValidHEVCNal(unsigned int nalUnitType);

// HEVC samples ("hvc1", "hev1", with an "hvcC" record) as H.265 byte streams: every kept unit
// behind a start code, and the record's units (VPS, SPS, PPS and any SEI) in front of the first
// IRAP picture unit of every sample that has one, except the parameter sets of a kind the sample
// carries before it; sample 0 gets them at its start when it has no IRAP unit. A decoder made
// at any random access point then finds the sets it needs.
class MovHevcToH265ByteStream : public MovAtomToByteStream
{
public:
    MovHevcToH265ByteStream();
    ~MovHevcToH265ByteStream() override;

    // Never null; deletes the packet.
    OwnedPacket *transform(int sampleIndex, OwnedPacket *packet) override;
    bool init(const QByteArray &config) override;
    bool findConfigNals(int arrayCount, const Mem::ConstSection &config, Binary::BitReader &reader) override;
    QList<Mem::ConstSection> findNalUnits(const Mem::ConstSection &sample) override;

    // The configuration units, each behind a long start code, then the sample's units, in the
    // output buffer (valid until the next call).
    Mem::ConstSection writeNals(const QList<Mem::ConstSection> &config, const QList<Mem::ConstSection> &units);
    // The byte stream of a sample with and without the configuration units, as transform()
    // writes it for sample 0 and for the others.
    Mem::ConstSection transformFirst(const Mem::ConstSection &sample);
    Mem::ConstSection transformOther(const Mem::ConstSection &sample);

    const QList<Mem::ConstSection> &configNals() const { return m_configNals; }

private:
    Units keptUnits(const Mem::HeldConstSection &sample) const;
    Pieces pieces(const Units &units, bool first) const;

    QList<Mem::ConstSection> m_configNals;
};

} // namespace Media
