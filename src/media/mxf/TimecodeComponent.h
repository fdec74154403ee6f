/*
 * Holds the values from which a start timecode can be worked out: a frame count, the rounded frame
 * rate and the drop-frame flag. No conversion is done here.
 */
#pragma once

#include "media/mxf/Key.h"
#include "media/mxf/LocalSet.h"

#include <QDebug>
#include <QUuid>

namespace Mxf {

// A timecode component: the start of a track's timecode as a frame count.
class TimecodeComponent
{
public:
    // Gives a null component whose base is 0, so check isNull() or the base before dividing by it.
    TimecodeComponent() = default;
    explicit TimecodeComponent(const LocalSet &set);

    bool isNull() const { return m_instanceUid.isNull(); }

    QUuid instanceUid() const { return m_instanceUid; }
    Key dataDefinition() const { return m_dataDefinition; }
    qint64 duration() const { return m_duration; }
    quint16 roundedTimecodeBase() const { return m_roundedTimecodeBase; }
    // With base 25, a start of 90000 is 90000 / 25 = 3600 seconds, or 01:00:00:00.
    qint64 startTimecode() const { return m_startTimecode; }
    bool isDropFrame() const { return m_dropFrame; }

private:
    QUuid m_instanceUid;
    Key m_dataDefinition;
    qint64 m_duration = 0;
    quint16 m_roundedTimecodeBase = 0;
    qint64 m_startTimecode = 0;
    bool m_dropFrame = false;
};

QDebug operator<<(QDebug debug, const TimecodeComponent &component);

} // namespace Mxf
