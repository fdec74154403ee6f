#pragma once

#include "media/mxf/Key.h"
#include "media/mxf/LocalSet.h"

#include <QDebug>
#include <QList>
#include <QUuid>

namespace Mxf {

class SourceClip;
class TimecodeComponent;

// A sequence of structural components. It owns its source clips and its timecode component.
class Sequence
{
public:
    explicit Sequence(LocalSet set);
    virtual ~Sequence();
    Sequence(const Sequence &) = delete;
    Sequence &operator=(const Sequence &) = delete;

    bool isNull() const { return m_instanceUid.isNull(); }

    QUuid instanceUid() const { return m_instanceUid; }
    Key dataDefinition() const { return m_dataDefinition; }
    qint64 duration() const { return m_duration; }
    QList<QUuid> componentsInSequence() const { return m_componentsInSequence; }

    QList<SourceClip *> sourceClips() const { return m_sourceClips; }
    SourceClip *firstSourceClip() const { return m_sourceClips.isEmpty() ? nullptr : m_sourceClips.first(); }
    TimecodeComponent *timecodeComponent() const { return m_timecodeComponent; }

    // The sequence takes ownership.
    void addSourceClip(SourceClip *clip);
    // Only one is kept: a later component replaces (and deletes) the earlier, with a warning.
    void setTimecodeComponent(TimecodeComponent *component);

private:
    QUuid m_instanceUid;
    Key m_dataDefinition;
    qint64 m_duration = 0;
    QList<SourceClip *> m_sourceClips;
    TimecodeComponent *m_timecodeComponent = nullptr;
    QList<QUuid> m_componentsInSequence;
};

QDebug operator<<(QDebug debug, const Sequence &sequence);

} // namespace Mxf
