#pragma once

#include "media/mxf/LocalSet.h"

#include <QDebug>
#include <QList>
#include <QString>
#include <QUuid>

namespace Mxf {

class Sequence;
class SourceClip;
class TimecodeComponent;

// One track of a package. It owns its sequences and the source clips linked to it directly.
class Track
{
public:
    explicit Track(LocalSet set);
    virtual ~Track();
    Track(const Track &) = delete;
    Track &operator=(const Track &) = delete;

    bool isNull() const { return m_instanceUid.isNull(); }

    QUuid instanceUid() const { return m_instanceUid; }
    quint32 trackId() const { return m_trackId; }
    quint32 trackNumber() const { return m_trackNumber; }
    QString trackName() const { return m_trackName; }
    qint64 origin() const { return m_origin; }
    // The instance UID of the track's sequence.
    QUuid trackSequence() const { return m_trackSequence; }

    QList<Sequence *> sequences() const { return m_sequences; }
    QList<SourceClip *> unsequencedSourceClips() const { return m_unsequencedSourceClips; }

    // The track takes ownership.
    void addSequence(Sequence *sequence);
    void addUnsequencedSourceClip(SourceClip *clip);

    // The first sequence that has one answers; then the unsequenced clips.
    SourceClip *firstSourceClip() const;
    TimecodeComponent *firstTimecodeComponent() const;
    QList<SourceClip *> sourceClips() const;

private:
    QUuid m_instanceUid;
    quint32 m_trackId = 0;
    quint32 m_trackNumber = 0;
    QString m_trackName;
    qint64 m_origin = 0;
    QUuid m_trackSequence;
    QList<Sequence *> m_sequences;
    QList<SourceClip *> m_unsequencedSourceClips;
};

QDebug operator<<(QDebug debug, const Track &track);

} // namespace Mxf
