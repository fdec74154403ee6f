/*
 * Builds a track from its local set and searches the sequences and clips later added to it. The
 * lookups walk the sequences in the order they were added, and the clip lookups fall back on the
 * unsequenced clips.
 */
#include "media/mxf/Track.h"

#include "media/mxf/Sequence.h"
#include "media/mxf/SourceClip.h"

namespace Mxf {

Track::Track(LocalSet set)
    : m_instanceUid(set.valueAsUuid(TwoByteTag::instanceUid()))
    , m_trackId(set.valueAsUInt32(TwoByteTag::trackId()).value())
    , m_trackNumber(set.valueAsUInt32(TwoByteTag::trackNumber()).value())
    , m_trackName(set.valueAsStringUtf16(TwoByteTag::trackName()))
    , m_origin(set.valueAsInt64(TwoByteTag::trackOrigin()).value())
    , m_trackSequence(set.valueAsUuid(TwoByteTag::trackSequence()))
{
}

Track::~Track()
{
    // Each sequence deletes its own clips, so a clip must sit either in a sequence or in this
    // list, not in both.
    qDeleteAll(m_unsequencedSourceClips);
    qDeleteAll(m_sequences);
}

void Track::addSequence(Sequence *sequence)
{
    m_sequences.append(sequence);
}

void Track::addUnsequencedSourceClip(SourceClip *clip)
{
    m_unsequencedSourceClips.append(clip);
}

SourceClip *Track::firstSourceClip() const
{
    // Sequences without clips are passed over, as in sourceClips(), so both functions settle on
    // the same sequence.
    for (const Sequence *sequence : m_sequences) {
        if (SourceClip *clip = sequence->firstSourceClip())
            return clip;
    }
    return m_unsequencedSourceClips.isEmpty() ? nullptr : m_unsequencedSourceClips.first();
}

TimecodeComponent *Track::firstTimecodeComponent() const
{
    for (const Sequence *sequence : m_sequences) {
        if (TimecodeComponent *component = sequence->timecodeComponent())
            return component;
    }
    // There is no fallback here, as timecode components are held only by sequences.
    return nullptr;
}

QList<SourceClip *> Track::sourceClips() const
{
    for (const Sequence *sequence : m_sequences) {
        // The clips of one sequence are returned, not a joined list: with sequences of 0, 3 and 2
        // clips, the result is the 3.
        if (!sequence->sourceClips().isEmpty())
            return sequence->sourceClips();
    }
    return m_unsequencedSourceClips;
}

QDebug operator<<(QDebug debug, const Track &track)
{
    debug << "track:"
          << "instance uid" << track.instanceUid() << "track id" << track.trackId() << "number" << track.trackNumber()
          << "origin" << track.origin() << "name" << track.trackName();
    return debug;
}

} // namespace Mxf
