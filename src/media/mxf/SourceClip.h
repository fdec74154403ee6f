/*
 * Holds the reference by which one package's track points into another's: a package id, a track id
 * in that package, and the start and length of the span. The constructor sets the values and no
 * method changes them.
 */
#pragma once

#include "media/mxf/Key.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/UMID.h"

#include <QDebug>
#include <QUuid>

namespace Mxf {

// A source clip: a span of a track of another package.
class SourceClip
{
public:
    explicit SourceClip(LocalSet set);
    virtual ~SourceClip() = default;

    // Only the instance UID decides; the other fields may be filled even so.
    bool isNull() const { return m_instanceUid.isNull(); }

    QUuid instanceUid() const { return m_instanceUid; }
    Key dataDefinition() const { return m_dataDefinition; }
    // Counted in edit units, like the duration, and so not a byte offset or a time in seconds.
    qint64 startPosition() const { return m_startPosition; }
    qint64 duration() const { return m_duration; }
    UMID sourcePackageId() const { return m_sourcePackageId; }
    quint32 sourceTrackId() const { return m_sourceTrackId; }

private:
    QUuid m_instanceUid;
    Key m_dataDefinition;
    qint64 m_startPosition = 0;
    qint64 m_duration = 0;
    UMID m_sourcePackageId;
    quint32 m_sourceTrackId = 0;
};

QDebug operator<<(QDebug debug, const SourceClip &clip);

} // namespace Mxf
