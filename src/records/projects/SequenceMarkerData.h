#pragma once

#include "records/logentries/LogEntryData.h"

namespace Qorm {

// A marker on a sequence: a log entry placed either on the sequence itself, at its in time, or
// on one entry of the sequence (sequence entry id above 0), at a time within that entry. It
// uses the log entry's field numbers (3 for whichever time applies, 15 and 16 for its ids) and
// the log entry's JSON form with its own keys for the id, the UUID and the time.
class SequenceMarkerData : public LogEntryData
{
public:
    SequenceMarkerData() = default;

    int sequenceEntryID() const { return m_sequenceEntryID; }
    void setSequenceEntryID(int id) { setField(m_sequenceEntryID, id, LogEntryFieldSequenceEntryID); }
    int sequenceID() const { return m_sequenceID; }
    // Marks nothing.
    void setSequenceID(int id) { m_sequenceID = id; }
    Media::Timecode timeInSequenceEntry() const { return m_timeInSequenceEntry; }
    void setTimeInSequenceEntry(const Media::Timecode &time)
    {
        setField(m_timeInSequenceEntry, time, LogEntryFieldInTime);
    }

    // Stored: an id and a UUID; unlike a plain log entry it needs no capture.
    bool isValid() const override;

    QVariant toJSON(int flags) const override;
    // Fails, reading none of its own keys, when the log entry's reading fails.
    bool fromJSON(const QVariant &value) override;

    // Unmarks what equals the other marker's; a time that differs ends marked.
    void flattenDirtyFields(const SequenceMarkerData &other);
    // The log entries are equivalent and the marker lies on the same sequence and entry, at the
    // same time within it.
    bool equivalentTo(const SequenceMarkerData &other) const;

private:
    int m_sequenceEntryID = -1;
    int m_sequenceID = -1;
    Media::Timecode m_timeInSequenceEntry;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::SequenceMarkerData)
