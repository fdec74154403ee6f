/*
 * Fills a source clip from the entries of its local set and prints it for the log.
 */
#include "media/mxf/SourceClip.h"

namespace Mxf {

// Everything is read here, once; the clip keeps no link to the set. The instance UID, data
// definition and duration use the same tags as in a sequence or timecode component, and the rest
// are the clip's own.
SourceClip::SourceClip(LocalSet set)
    : m_instanceUid(set.valueAsUuid(TwoByteTag::instanceUid()))
    , m_dataDefinition(set.valueAsKey(TwoByteTag::dataDefinition()))
    , m_startPosition(set.valueAsInt64(TwoByteTag::sourceClipStartPosition()).value())
    , m_duration(set.valueAsInt64(TwoByteTag::duration()).value())
    , m_sourcePackageId(set.valueAsUMID(TwoByteTag::sourceClipSourcePackageId()))
    , m_sourceTrackId(set.valueAsUInt32(TwoByteTag::sourceClipSourceTrackId()).value())
{
}

QDebug operator<<(QDebug debug, const SourceClip &clip)
{
    debug << "source clip:"
          << "instance uid" << clip.instanceUid() << "data def" << clip.dataDefinition() << "start position"
          << clip.startPosition() << "duration" << clip.duration() << "src package id" << clip.sourcePackageId()
          << "src track id" << clip.sourceTrackId();
    return debug;
}

} // namespace Mxf
