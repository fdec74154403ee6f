/*
 * Fills a timecode component from the entries of its local set and prints it for the log.
 */
#include "media/mxf/TimecodeComponent.h"

namespace Mxf {

// The three tags named for timecode belong to this kind of set; the other three are shared with
// sequences and source clips. The base is read as 16 bits, the start and duration as 64, matching
// the fields they fill.
TimecodeComponent::TimecodeComponent(const LocalSet &set)
    : m_instanceUid(set.valueAsUuid(TwoByteTag::instanceUid()))
    , m_dataDefinition(set.valueAsKey(TwoByteTag::dataDefinition()))
    , m_duration(set.valueAsInt64(TwoByteTag::duration()).value())
    , m_roundedTimecodeBase(set.valueAsUInt16(TwoByteTag::timecodeRoundedTimecodeBase()).value())
    , m_startTimecode(set.valueAsInt64(TwoByteTag::timecodeStartTimecode()).value())
    , m_dropFrame(set.valueAsBool(TwoByteTag::timecodeDropFrame()).value())
{
}

QDebug operator<<(QDebug debug, const TimecodeComponent &component)
{
    debug << "timecode component:"
          << "instance uid" << component.instanceUid() << "data def" << component.dataDefinition() << "duration"
          << component.duration() << "rounded base" << component.roundedTimecodeBase() << "start"
          << component.startTimecode() << "drop frame" << (component.isDropFrame() ? "true" : "false");
    return debug;
}

} // namespace Mxf
