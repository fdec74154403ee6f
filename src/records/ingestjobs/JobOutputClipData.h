#pragma once

#include "media/core/Timecode.h"

#include <QString>
#include <QVariant>

namespace Ingest {

// One clip that a job output has written.
class JobOutputClipData
{
public:
    JobOutputClipData() = default;

    int clipID() const { return m_clipID; }
    void setClipID(int id) { m_clipID = id; }
    QString clipName() const { return m_clipName; }
    void setClipName(const QString &name) { m_clipName = name; }
    Media::Timecode startTimecode() const { return m_startTimecode; }
    void setStartTimecode(const Media::Timecode &timecode) { m_startTimecode = timecode; }
    Media::Timecode endTimecode() const { return m_endTimecode; }
    void setEndTimecode(const Media::Timecode &timecode) { m_endTimecode = timecode; }

    QVariant toJSON() const;
    // Resets the id and timecodes (not the name) first; a map without "clip_id" gives id 0.
    // Always true.
    bool fromJSON(const QVariant &value);
    // The id and timecodes; the name stays.
    void clear();
    // Takes over what the other clip carries: an id above 0, a name, timecodes that are not null.
    void update(const JobOutputClipData &other);

    // The name is not compared.
    bool operator==(const JobOutputClipData &other) const;
    bool operator!=(const JobOutputClipData &other) const { return !(*this == other); }

private:
    int m_clipID = -1;
    QString m_clipName;
    Media::Timecode m_startTimecode;
    Media::Timecode m_endTimecode;
};

} // namespace Ingest
