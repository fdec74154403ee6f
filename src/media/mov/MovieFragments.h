#pragma once

// The atoms of movie fragments (ISO/IEC 14496-12) as the movie reader takes them (internal to
// this library): the track's defaults ("trex"), a track fragment's header ("tfhd") and its
// runs ("trun"), each read by its flags.

#include "media/mov/SampleTable.h"

#include <QString>

namespace Mov {
namespace Fragments {

// A track's sample defaults for its fragments ("trex").
struct TrackExtends
{
    quint32 trackId = 0;
    quint32 duration = 0;
    quint32 size = 0;
    quint32 flags = 0;

    // Null when the atom is too short.
    static Maybe<TrackExtends> read(Binary::Reader reader);
};

struct TrackFragmentHeader
{
    quint32 trackId = 0;
    Maybe<quint64> baseDataOffset;
    Maybe<quint32> duration;
    Maybe<quint32> size;
    Maybe<quint32> flags;
    // The base is the start of the enclosing "moof".
    bool baseIsMoof = false;

    // Absent when the atom is too short for the fields its flags announce.
    static Maybe<TrackFragmentHeader> read(Binary::Reader reader);
};

// A track fragment's decode time ("tfdt"): where its first sample is decoded, in the track's
// media time scale (32 bits in version 0, 64 in version 1). Absent when the atom is too short
// or of another version.
Maybe<quint64> readDecodeTime(Binary::Reader reader);

// One "trun": its samples with every field resolved from the run, the fragment header and the
// track's defaults, and its own data offset when it has one.
struct TrackRun
{
    FragmentRun run;
    // The 32-bit data offset, as stored.
    Maybe<quint32> dataOffset;
    // The bytes of all its samples.
    qint64 bytes = 0;

    // The contents of a "trun"; false, with why in the text, when the atom is too short for its
    // fields or its samples' fields, or it has more than maxSamples samples.
    static bool read(const QByteArray &contents, const TrackFragmentHeader &header, const Maybe<TrackExtends> &defaults,
        qint64 maxSamples, TrackRun &run, QString &why);
};

} // namespace Fragments
} // namespace Mov
