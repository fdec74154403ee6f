/*
 * Turns plain descriptions of tracks into one byte array that a movie reader can parse. A test
 * fills a Track, by hand or with video(), and passes a list of them to movie(), which first lays
 * out the sample data and notes where each chunk landed, then has Detail::trak() write the headers
 * from those offsets. That order matters, because the chunk tables hold absolute positions in the
 * finished file. Values go in as given, so a test can also describe a movie whose tables
 * contradict its data. Device offers such bytes to code that wants a QIODevice.
 */
#pragma once

// Whole movies as bytes, for tests that open small hand-made movies: tracks of made-up samples
// with the sample descriptions, timing, chunking and sync tables a test asks for, laid out as
// "ftyp", "mdat" and "moov".

#include "AtomBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>

namespace MovieBytes {

using AtomBytes::atom;
using AtomBytes::be16;
using AtomBytes::be32;
using AtomBytes::full;

// The length of sizes decides how many samples the track has. durations needs one entry for each
// of them, or the time table and the size table describe different numbers of samples.
struct Track
{
    // "vide", "soun", "tmcd" or "clcp".
    QByteArray handler = "vide";
    QByteArray code = "apcn";
    // The description's own part after its common header, extension atoms included.
    QByteArray specific;
    // Units per second for durations. The track and movie headers convert to 600 units per second
    // instead.
    int timescale = 25;
    QList<int> durations;
    QList<int> sizes;
    // Must be at least 1, since chunkCount() divides by it.
    int samplesPerChunk = 1;
    // 1-based sample numbers; absent tables when not set.
    bool hasSync = false;
    QList<int> sync;
    bool hasPartialSync = false;
    QList<int> partialSync;
    // The bytes of each sample; made up from the sample's index when empty.
    QList<QByteArray> payloads;
    // Added to the size each "stsz" entry says, for tables that lie.
    qint64 sizeLie = 0;

    // Given bytes win over made-up ones, but the size table is still written from sizes, so a
    // given payload needs its length entered there too.
    QByteArray payload(int index) const
    {
        if (index < payloads.size())
            return payloads.at(index);
        // The loop below writes all the bytes. Sample 2 of size 3 becomes 14, 15, 16, so
        // neighbouring samples start differently and a test can tell which one it got.
        QByteArray bytes(sizes.at(index), Qt::Uninitialized);
        for (int k = 0; k < bytes.size(); ++k)
            bytes[k] = char((index * 7 + k) & 0xff);
        return bytes;
    }
};

// Declared ahead of its definition because video() calls it. The default arguments stand here
// alone, as C++ allows them only once.
inline QByteArray visualSpecific(int width = 64, int height = 48, int depth = 24, const QByteArray &extra = {});

// A video track of n frames of one duration, 64x48.
inline Track video(int frames, int timescale = 25, int duration = 1, const QByteArray &code = "apcn")
{
    Track track;
    track.code = code;
    track.specific = visualSpecific();
    track.timescale = timescale;
    for (int i = 0; i < frames; ++i) {
        track.durations << duration;
        // Sizes run from 20 to 26 and start over at frame 7, so a lookup that is one frame off
        // also returns a wrong length.
        track.sizes << 20 + i % 7;
    }
    return track;
}

inline QByteArray visualSpecific(int width, int height, int depth, const QByteArray &extra)
{
    // The fixed fields take 70 bytes; extension atoms in extra must follow them directly.
    return be16(0) + be16(0) + "appl" + be32(0) + be32(0) + be16(quint16(width)) + be16(quint16(height))
        + be32(0x00480000) + be32(0x00480000) + be32(0) + be16(1) + QByteArray(32, '\0') + be16(quint16(depth))
        + be16(0xffff) + extra;
}

inline QByteArray soundV0(int channels, int bits, int rate, const QByteArray &extra = {})
{
    // The rate is 16.16 fixed point. 48000 << 16 is 3145728000, which fits only because the cast
    // to unsigned comes before the shift; rates from 65536 up do not fit the field.
    return be16(0) + be16(0) + be32(0) + be16(quint16(channels)) + be16(quint16(bits)) + be16(0) + be16(0)
        + be32(quint32(rate) << 16) + extra;
}

inline QByteArray soundV1(int channels, int bits, int rate, int bytesPerPacket, const QByteArray &extra = {})
{
    // Same fields as version 0, then four 32-bit counts. With 3 bytes per packet and 2 channels,
    // the second count is 3 and the third 6.
    return be16(1) + be16(0) + be32(0) + be16(quint16(channels)) + be16(quint16(bits)) + be16(0) + be16(0)
        + be32(quint32(rate) << 16) + be32(1) + be32(quint32(bytesPerPacket)) + be32(quint32(bytesPerPacket * channels))
        + be32(2) + extra;
}

// flags: 1 float, 2 big-endian.
inline QByteArray soundV2(int channels, double rate, int bits, int flags, const QByteArray &extra = {})
{
    // Copies the bit pattern of the double, so that be64() can write it big-endian; a cast would
    // convert the number instead.
    quint64 rateBits = 0;
    memcpy(&rateBits, &rate, sizeof rateBits);
    return be16(2) + be16(0) + be32(0) + be16(3) + be16(16) + be16(0xfffe) + be16(0) + be32(0x10000) + be32(72)
        + AtomBytes::be64(rateBits) + be32(quint32(channels)) + be32(0x7f000000) + be32(quint32(bits))
        + be32(quint32(flags)) + be32(quint32(bits / 8 * channels)) + be32(1) + extra;
}

// A "wave" atom whose "enda" says little-endian.
inline QByteArray littleEndianWave(const QByteArray &code)
{
    return atom("wave", atom("frma", code) + atom("enda", be16(1)) + be32(0));
}

inline QByteArray descriptor(int tag, const QByteArray &body)
{
    // The length is a single byte whose high bit would announce a further length byte, so a body
    // may have at most 127 bytes.
    return QByteArray(1, char(tag)) + QByteArray(1, char(body.size())) + body;
}

// An elementary stream descriptor of the object type.
inline QByteArray esds(int objectType)
{
    const QByteArray config = QByteArray(1, char(objectType)) + QByteArray(1, char(0x15)) + QByteArray(3, '\0')
        + be32(128000) + be32(128000);
    // The descriptors nest: config is 13 bytes, descriptor 4 around it 15, and the body of
    // descriptor 3 is 2 + 1 + 15 = 18.
    return atom("esds", full() + descriptor(3, be16(1) + QByteArray(1, '\0') + descriptor(4, config)));
}

namespace Detail {

// Run-length codes the values as rows of count and value: 1001, 1001, 1002 become (2, 1001) and
// (1, 1002). An empty list gives a table of no rows.
inline QByteArray runs(const QList<int> &values)
{
    QList<QPair<int, int>> rows;
    for (int value : values) {
        if (!rows.isEmpty() && rows.last().second == value)
            ++rows.last().first;
        else
            rows.append(qMakePair(1, value));
    }
    QByteArray bytes = full() + be32(quint32(rows.size()));
    for (const auto &row : rows)
        bytes += be32(quint32(row.first)) + be32(quint32(row.second));
    return bytes;
}

// An empty list still gives a table, with a count of 0, which is not the same to a reader as a
// table left out.
inline QByteArray numbers(const QList<int> &values)
{
    QByteArray bytes = full() + be32(quint32(values.size()));
    for (int value : values)
        bytes += be32(quint32(value));
    return bytes;
}

inline int chunkCount(const Track &track)
{
    // Rounds up: 10 samples at 4 to a chunk make 13 / 4 = 3 chunks, the last with 2 samples. No
    // samples make no chunk.
    return (track.sizes.size() + track.samplesPerChunk - 1) / track.samplesPerChunk;
}

inline QByteArray stbl(const Track &track, const QList<qint64> &chunkOffsets)
{
    // The first word, 0, says that there is no common sample size, so one entry per sample
    // follows.
    QByteArray sizes = full() + be32(0) + be32(quint32(track.sizes.size()));
    for (int size : track.sizes)
        sizes += be32(quint32(size + track.sizeLie));
    QByteArray offsets = full() + be32(quint32(chunkOffsets.size()));
    // Offsets are written as 32 bits, so these movies must stay below 4 GiB.
    for (qint64 offset : chunkOffsets)
        offsets += be32(quint32(offset));
    const QByteArray entry = AtomBytes::stsdEntry(track.code, track.specific);
    // One "stsc" row covers all the chunks from chunk 1 on; a shorter last chunk follows from the
    // sample count in "stsz".
    QByteArray children = atom("stsd", AtomBytes::stsd({entry})) + atom("stts", runs(track.durations))
        + atom("stsc", full() + be32(1) + be32(1) + be32(quint32(track.samplesPerChunk)) + be32(1))
        + atom("stsz", sizes) + atom("stco", offsets);
    if (track.hasSync)
        children += atom("stss", numbers(track.sync));
    if (track.hasPartialSync)
        children += atom("stps", numbers(track.partialSync));
    return atom("stbl", children);
}

inline QByteArray mediaHeader(const Track &track)
{
    if (track.handler == "vide")
        return atom("vmhd", full(0, 1) + QByteArray(8, '\0'));
    if (track.handler == "soun")
        return atom("smhd", full() + QByteArray(4, '\0'));
    // The other handlers share the generic header; only "tmcd" gets a further atom inside it.
    const QByteArray gmin = atom("gmin", full() + be16(0x40) + QByteArray(6, '\0') + be16(0) + be16(0));
    if (track.handler == "tmcd")
        return atom("gmhd", gmin + atom("tmcd", atom("tcmi", full() + QByteArray(20, '\0'))));
    return atom("gmhd", gmin);
}

inline QByteArray trak(const Track &track, int trackId, const QList<qint64> &chunkOffsets)
{
    qint64 duration = 0;
    for (int d : track.durations)
        duration += d;
    const QByteArray hdlr = atom("hdlr", full() + "mhlr" + track.handler + QByteArray(12, '\0'));
    const QByteArray dataHdlr = atom("hdlr", full() + "dhlr" + "alis" + QByteArray(12, '\0'));
    const QByteArray dinf = atom("dinf", atom("dref", full() + be32(1) + atom("alis", full(0, 1))));
    const QByteArray minf = atom("minf", mediaHeader(track) + dataHdlr + dinf + stbl(track, chunkOffsets));
    const QByteArray mdhd = atom("mdhd",
        full() + be32(0) + be32(0) + be32(quint32(track.timescale)) + be32(quint32(duration)) + be16(0x55c4) + be16(0));
    const QByteArray matrix
        = be32(0x10000) + be32(0) + be32(0) + be32(0) + be32(0x10000) + be32(0) + be32(0) + be32(0) + be32(0x40000000);
    // The duration is in the movie's 600 units per second: 50 units at timescale 25 become 1200.
    // qMax() keeps a timescale of 0 from dividing by zero.
    const QByteArray tkhd = atom("tkhd",
        full(0, 0xf) + be32(0) + be32(0) + be32(quint32(trackId)) + be32(0)
            + be32(quint32(duration * 600 / qMax(track.timescale, 1))) + QByteArray(8, '\0') + be16(0) + be16(0)
            + be16(0) + be16(0) + matrix + be32(0) + be32(0));
    return atom("trak", tkhd + atom("mdia", mdhd + hdlr + minf));
}

} // namespace Detail

// The movie of the tracks, with any further atoms at the end of its "moov".
inline QByteArray movie(const QList<Track> &tracks, const QByteArray &extraMoov = {})
{
    const QByteArray ftyp = atom("ftyp", QByteArray("qt  ") + be32(0x200) + "qt  ");
    QList<QList<qint64>> offsets;
    QByteArray data;
    int chunks = 0;
    for (const Track &track : tracks) {
        offsets.append(QList<qint64>());
        chunks = qMax(chunks, Detail::chunkCount(track));
    }
    // The first data byte lies after "ftyp" and the 8-byte header of "mdat": 20 + 8 = 28.
    const qint64 mdatStart = ftyp.size() + 8;
    // Chunks of the tracks alternate. A track of three chunks and one of a single chunk are stored
    // as A0 B0 A1 A2.
    for (int chunk = 0; chunk < chunks; ++chunk) {
        for (int t = 0; t < tracks.size(); ++t) {
            const Track &track = tracks.at(t);
            if (chunk >= Detail::chunkCount(track))
                continue;
            // Taken before the chunk's samples are appended, while data.size() is still the
            // chunk's start.
            offsets[t].append(mdatStart + data.size());
            const int first = chunk * track.samplesPerChunk;
            for (int i = first; i < qMin(first + track.samplesPerChunk, int(track.sizes.size())); ++i)
                data += track.payload(i);
        }
    }
    QByteArray traks;
    qint64 longest = 0;
    for (int t = 0; t < tracks.size(); ++t) {
        traks += Detail::trak(tracks.at(t), t + 1, offsets.at(t));
        qint64 duration = 0;
        for (int d : tracks.at(t).durations)
            duration += d;
        // The movie lasts as long as its longest track, compared in units of 1/600 s since the
        // timescales may differ.
        longest = qMax(longest, duration * 600 / qMax(tracks.at(t).timescale, 1));
    }
    const QByteArray matrix
        = be32(0x10000) + be32(0) + be32(0) + be32(0) + be32(0x10000) + be32(0) + be32(0) + be32(0) + be32(0x40000000);
    const QByteArray mvhd = atom("mvhd",
        full() + be32(0) + be32(0) + be32(600) + be32(quint32(longest)) + be32(0x10000) + be16(0x100)
            + QByteArray(10, '\0') + matrix + QByteArray(24, '\0') + be32(quint32(tracks.size() + 1)));
    return ftyp + atom("mdat", data) + atom("moov", mvhd + traks + extraMoov);
}

// An open read-only device over a copy of the bytes.
class Device : public QBuffer
{
public:
    explicit Device(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        // setBuffer() keeps a pointer and has no effect on an open device, so the bytes live in a
        // member and this comes before open().
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }

private:
    QByteArray m_bytes;
};

} // namespace MovieBytes
