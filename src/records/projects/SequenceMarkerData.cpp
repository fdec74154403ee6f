/*
 * Builds a marker's JSON on top of the log entry's: the base writes its map first and the marker
 * then swaps the keys of the id, the UUID and the time; reading also lets the base go first. The
 * in time belongs to the base and the time within an entry to the marker, yet both share one field
 * mark. Writing picks between them by the sequence entry id, whereas flattenDirtyFields() picks by
 * which time is valid.
 */
#include "records/projects/SequenceMarkerData.h"

#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {
const QString LogEntryIdKey = QStringLiteral("log_entry_id");
const QString LogEntryUuidKey = QStringLiteral("log_entry_uuid");
const QString InTimeKey = QStringLiteral("in_time");
const QString MarkerIdKey = QStringLiteral("sequence_marker_id");
const QString MarkerUuidKey = QStringLiteral("sequence_marker_uuid");
const QString SequenceEntryIdKey = QStringLiteral("sequence_entry_id");
const QString SequenceIdKey = QStringLiteral("sequence_id");
const QString TimeInSequenceKey = QStringLiteral("time_in_sequence");
const QString TimeInSequenceEntryKey = QStringLiteral("time_in_sequence_entry");
} // namespace

bool SequenceMarkerData::isValid() const
{
    return databaseEntryID() > 0 && !uuid().isNull();
}

QVariant SequenceMarkerData::toJSON(int flags) const
{
    QVariantMap map = LogEntryData::toJSON(flags).toMap();
    // remove() returns how many keys it took out, so the marker's key appears just when the log
    // entry wrote its own. Whether the id is written thus remains the base's decision.
    if (map.remove(LogEntryIdKey) > 0)
        map.insert(MarkerIdKey, databaseEntryID());
    if (map.remove(LogEntryUuidKey) > 0)
        map.insert(MarkerUuidKey, uuidToStrippedString(uuid()));
    // The default -1 and an id of 0 both mean no placement and give no key. Marks play no part for
    // the two placement ids.
    if (m_sequenceEntryID > 0)
        map.insert(SequenceEntryIdKey, m_sequenceEntryID);
    if (m_sequenceID > 0)
        map.insert(SequenceIdKey, m_sequenceID);
    // The time travels under the key of the placement: in the sequence or in one of its entries.
    if (!dirtyOnly(flags) || isDirty(LogEntryFieldInTime)) {
        // Takes out the key the log entry may have written, so that a reader finds one time only.
        // With sequence entry 12 that is the time within the entry, with -1 the in time.
        map.remove(InTimeKey);
        if (m_sequenceEntryID <= 0)
            map.insert(TimeInSequenceKey, timecodeToJSON(inTime()));
        else
            map.insert(TimeInSequenceEntryKey, timecodeToJSON(m_timeInSequenceEntry));
    }
    return map;
}

bool SequenceMarkerData::fromJSON(const QVariant &value)
{
    // The log entry also reads "created_date", which the marker shares.
    if (!LogEntryData::fromJSON(value))
        return false;
    const QVariantMap map = value.toMap();
    // Follows the log entry's reading, so the marker's own id and UUID prevail over what that may
    // have set.
    readField(map, MarkerIdKey, -1, [this](const QVariant &v) { setDatabaseEntryID(v.toInt()); });
    readField(map, MarkerUuidKey, -1, [this](const QVariant &v) { setUuid(QUuid(v.toString())); });
    readField(map, SequenceEntryIdKey, LogEntryFieldSequenceEntryID,
        [this](const QVariant &v) { m_sequenceEntryID = v.toInt(); });
    readField(map, SequenceIdKey, -1, [this](const QVariant &v) { m_sequenceID = v.toInt(); });
    // A missing key and an empty text count the same: the in time stays as the log entry left it.
    const QString timeInSequence = map.value(TimeInSequenceKey).toString();
    if (!timeInSequence.isEmpty()) {
        setInTime(timecodeFromJSON(timeInSequence));
        // Marked explicitly, so that the mark does not depend on how setInTime() treats an equal
        // time.
        markDirty(LogEntryFieldInTime);
    }
    // A time in an entry means the marker does not lie on the sequence itself.
    const QString timeInEntry = map.value(TimeInSequenceEntryKey).toString();
    if (!timeInEntry.isEmpty()) {
        // When the map holds both times, this drops the in time read just above, and the time
        // within the entry wins.
        setInTime(Media::Timecode());
        m_timeInSequenceEntry = timecodeFromJSON(timeInEntry);
        markDirty(LogEntryFieldInTime);
    }
    return true;
}

void SequenceMarkerData::flattenDirtyFields(const SequenceMarkerData &other)
{
    bool compareTimes = true;
    bool sameTime = true;
    // A valid time within the entry takes precedence, and the in time is compared only without
    // one. With neither, the mark of the time is left to the log entry's own comparison.
    if (m_timeInSequenceEntry.isValid())
        sameTime = m_timeInSequenceEntry == other.m_timeInSequenceEntry;
    else if (inTime().isValid())
        sameTime = inTime() == other.inTime();
    else
        compareTimes = false;

    if (compareTimes && sameTime)
        clearDirty(LogEntryFieldInTime);
    LogEntryData::flattenDirtyFields(other);
    // A changed time stays marked even where the log entry found the in times equal.
    if (compareTimes && !sameTime)
        markDirty(LogEntryFieldInTime);

    if (m_sequenceEntryID == other.m_sequenceEntryID)
        clearDirty(LogEntryFieldSequenceEntryID);
    if (m_sequenceID == other.m_sequenceID)
        clearDirty(LogEntryFieldSequenceID);
    if (createdDate() == other.createdDate())
        clearDirty(LogEntryFieldCreatedDate);
}

bool SequenceMarkerData::equivalentTo(const SequenceMarkerData &other) const
{
    return LogEntryData::equivalentTo(other) && m_sequenceEntryID == other.m_sequenceEntryID
        && m_sequenceID == other.m_sequenceID && m_timeInSequenceEntry == other.m_timeInSequenceEntry;
}

} // namespace Qorm
