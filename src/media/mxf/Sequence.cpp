/*
 * Builds a sequence from its local set and then takes in the components that the caller resolves.
 * The set supplies only the components' UIDs; the objects arrive through addSourceClip() and
 * setTimecodeComponent(), and the destructor deletes them.
 */
#include "media/mxf/Sequence.h"

#include "media/mxf/SourceClip.h"
#include "media/mxf/TimecodeComponent.h"

#include "LibraryLogging.h"

namespace Mxf {

Sequence::Sequence(LocalSet set)
    : m_instanceUid(set.valueAsUuid(TwoByteTag::instanceUid()))
    , m_dataDefinition(set.valueAsKey(TwoByteTag::dataDefinition()))
    , m_duration(set.valueAsInt64(TwoByteTag::duration()).value())
    , m_componentsInSequence(set.valueAsUuidArray(TwoByteTag::componentsInSequence()))
{
}

Sequence::~Sequence()
{
    qDeleteAll(m_sourceClips);
    delete m_timecodeComponent;
}

void Sequence::addSourceClip(SourceClip *clip)
{
    // The list is not checked for duplicates. Add a clip once and to one owner, because the
    // destructor deletes each entry.
    m_sourceClips.append(clip);
}

void Sequence::setTimecodeComponent(TimecodeComponent *component)
{
    // Without this test, setting the same component again would delete it and then store the dead
    // pointer.
    if (m_timecodeComponent == component)
        return;
    if (m_timecodeComponent) {
        qCWarning(lcLibrary) << "Mxf::Sequence: can't handle more than one timecode component";
        delete m_timecodeComponent;
    }
    m_timecodeComponent = component;
}

QDebug operator<<(QDebug debug, const Sequence &sequence)
{
    debug << "sequence:"
          << "instance uid" << sequence.instanceUid() << "data def" << sequence.dataDefinition() << "duration"
          << sequence.duration();
    return debug;
}

} // namespace Mxf
