/*
 * Holds a log entry as a list of records, each tied to a capture, and routes reads and writes to
 * them by capture id. Plain getters go through readIndex(), which falls back to the first record,
 * so the list must never be empty. Setters built on change() count the change, then touch the
 * records writeIndexes() picks. Pictures are filled in during const reads, without being counted.
 * A counter shared by all entries rises with each construction, assignment and counted change, so
 * that changeEpoch() tells whether anything may have changed.
 */
#include "LogListEntry.h"

#include "model/assets/Thumbnail.h"
#include "model/assets/ThumbnailFetcher.h"
#include "records/projects/SequenceMarkerData.h"

#include <QDebug>

#include <atomic>

namespace Logging {

namespace {

// One counter for all log-list entries of the run; ids are never reused.
int lastLocalID = 0;

// Flushes copy entries and change the copies on their worker.
std::atomic<quint64> entryChanges {0};

const Qorm::LogEntryData &emptyRecord()
{
    static const Qorm::LogEntryData record;
    return record;
}

} // namespace

// Holds one blank record, so the getters have something to read, but draws no local id; init()
// does that.
LogListEntry::LogListEntry()
{
    m_records.append(Qorm::LogEntryData());
    entryChanges.fetch_add(1, std::memory_order_relaxed);
}

// The copy keeps the local id and so equals its source. It still moves the shared counter, though
// no content changed.
LogListEntry::LogListEntry(const LogListEntry &other)
    : m_id(other.m_id)
    , m_sort(other.m_sort)
    , m_changes(other.m_changes)
    , m_records(other.m_records)
{
    entryChanges.fetch_add(1, std::memory_order_relaxed);
}

LogListEntry::LogListEntry(const Qorm::LogEntryData &record)
{
    // A sequence marker passed here keeps only its log-entry part.
    m_records.append(Qorm::LogEntryData(record));
    allocate();
}

LogListEntry::LogListEntry(const QImage &thumbnail, const QString &name, const Media::Timecode &in,
    const Media::Timecode &out, const QString &comment, int rating)
{
    m_records.append(Qorm::LogEntryData(thumbnail, name, in, out, comment, rating));
    allocate();
}

LogListEntry::LogListEntry(QList<int> captureIDs, const QImage &thumbnail, const QString &name,
    const Media::Timecode &in, const Media::Timecode &out, const QString &comment, int rating, int id)
{
    // An entry always holds a record, also when given no capture.
    if (captureIDs.isEmpty())
        captureIDs.append(-1);
    for (int captureID : captureIDs) {
        Qorm::LogEntryData record(thumbnail, name, in, out, comment, rating);
        record.setCaptureID(captureID);
        m_records.append(record);
    }
    allocate();
    // Replaces only the id: with 7 as the last id drawn and 3 passed in, allocate() draws 8 and
    // sets the sort key to 800, which stays beside id 3.
    if (id >= 0)
        m_id = id;
}

// Gives the entry a new id and sort key; its records stay as they are.
void LogListEntry::init()
{
    allocate();
}

LogListEntry &LogListEntry::operator=(const LogListEntry &other)
{
    m_id = other.m_id;
    m_sort = other.m_sort;
    m_changes = other.m_changes;
    m_records = other.m_records;
    entryChanges.fetch_add(1, std::memory_order_relaxed);
    return *this;
}

// m_changes belongs to this entry and travels with its copies, while entryChanges covers the whole
// process. Assignment takes over the other entry's m_changes, so that count can also go down.
void LogListEntry::changed()
{
    ++m_changes;
    entryChanges.fetch_add(1, std::memory_order_relaxed);
}

// Two equal readings mean that no entry was constructed, assigned or counted as changed in
// between; different ones may come from a mere copy. Relaxed order is enough for a bare count, but
// it makes no other data visible to the reading thread.
quint64 LogListEntry::changeEpoch()
{
    return entryChanges.load(std::memory_order_relaxed);
}

// Ids start at 1, and sort keys lie 100 apart: id 4 gets 400, id 5 gets 500. The id counter is a
// plain int, unlike the atomic change counter, so ids must not be drawn on two threads at once.
void LogListEntry::allocate()
{
    entryChanges.fetch_add(1, std::memory_order_relaxed);
    m_id = ++lastLocalID;
    m_sort = 100 * m_id;
}

// With captures 12 and 15, asking for 15 gives 1, while 99 or -1 gives 0. A caller that must tell
// an unknown capture from the first one cannot use this.
int LogListEntry::readIndex(int captureID) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).captureID() == captureID)
            return i;
    }
    return 0;
}

// Here -1 means every record, and an unknown capture means none. With captures 12 and 15, -1 gives
// 0 and 1, 15 gives 1, and 99 gives an empty list, so that write is dropped although a read of 99
// answers from the first record.
QList<int> LogListEntry::writeIndexes(int captureID) const
{
    QList<int> indexes;
    for (int i = 0; i < m_records.size(); ++i) {
        if (captureID == -1 || m_records.at(i).captureID() == captureID)
            indexes.append(i);
    }
    return indexes;
}

// Counts a change even when no record matches. The records are reached through the non-const
// index, which detaches the list from copies sharing it, so those keep their old values.
template<typename Change>
void LogListEntry::change(int captureID, Change &&apply)
{
    changed();
    for (int i : writeIndexes(captureID))
        apply(m_records[i]);
}

QString LogListEntry::comments(int captureID) const
{
    return m_records.at(readIndex(captureID)).comment();
}

void LogListEntry::setComments(const QString &comments, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setComment(comments); });
}

QString LogListEntry::thumbnailID(int captureID) const
{
    return m_records.at(readIndex(captureID)).thumbnailID();
}

void LogListEntry::setThumbnailID(const QString &thumbnailID, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setThumbnailID(thumbnailID); });
}

namespace {

// The placeholder of a picture still to be uploaded names no file: nothing to ask for.
bool pictureToFetch(const Qorm::LogEntryData &record)
{
    // A record that already holds a picture is never asked for again, whatever its thumbnail id.
    return !record.thumbnailID().isEmpty() && record.thumbnailID() != Qorm::PendingThumbnailID
        && record.thumbnail().isNull();
}

// The picture came from the server: nothing to send back.
void takeFetched(Qorm::LogEntryData &record, const QImage &picture)
{
    record.setThumbnail(picture);
    // Must follow setThumbnail(), so that a mark set there is cleared as well.
    record.clearDirty(Qorm::LogEntryFieldThumbnail);
}

} // namespace

// Though const, this stores a cached picture in the record, so later calls need no lookup. It does
// not call changed(), so changeEpoch() stays put. When the cache has nothing the result is null;
// fetchThumbnail() goes further.
QImage LogListEntry::thumbnail(int captureID) const
{
    const int index = readIndex(captureID);
    if (pictureToFetch(m_records.at(index))) {
        const QImage fetched = MediaMetaData::ThumbnailFetcher::cached(m_records.at(index).thumbnailID());
        if (!fetched.isNull())
            takeFetched(m_records[index], fetched);
    }
    return m_records.at(index).thumbnail();
}

// Looks at the record alone, not the cache: an id can come back for a picture that thumbnail()
// would find there.
QString LogListEntry::thumbnailToFetch(int captureID) const
{
    const int index = readIndex(captureID);
    const Qorm::LogEntryData &stored = m_records.at(index);
    return pictureToFetch(stored) ? stored.thumbnailID() : QString();
}

QImage LogListEntry::fetchThumbnail(int captureID) const
{
    const QImage known = thumbnail(captureID);
    const int index = readIndex(captureID);
    // Tests the record rather than the null picture, since a null one may also belong to a record
    // with no id or with the placeholder, for which no request may go out.
    if (!pictureToFetch(m_records.at(index)))
        return known;
    // A 404 gives the blank picture, so a missing thumbnail is asked for once; any other
    // failure leaves the picture null and the next call asks again.
    Qorm::LogEntryData &record = m_records[index];
    takeFetched(record, MediaMetaData::ThumbnailFetcher::fetchHere(record.thumbnailID()));
    return record.thumbnail();
}

void LogListEntry::setThumbnail(const QImage &thumbnail, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setThumbnail(thumbnail); });
}

Media::Timecode LogListEntry::in(int captureID) const
{
    return m_records.at(readIndex(captureID)).inTime();
}

void LogListEntry::setIn(const Media::Timecode &in, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setInTime(in); });
}

Media::Timecode LogListEntry::out(int captureID) const
{
    return m_records.at(readIndex(captureID)).outTime();
}

void LogListEntry::setOut(const Media::Timecode &out, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setOutTime(out); });
}

Media::Timecode LogListEntry::mark(int captureID) const
{
    return m_records.at(readIndex(captureID)).markTime();
}

void LogListEntry::setMark(const Media::Timecode &mark, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setMarkTime(mark); });
}

int LogListEntry::rating(int captureID) const
{
    return m_records.at(readIndex(captureID)).rating();
}

void LogListEntry::setRating(int rating, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setRating(rating); });
}

QString LogListEntry::name(int captureID) const
{
    return m_records.at(readIndex(captureID)).name();
}

void LogListEntry::setName(const QString &name, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setName(name, true); });
}

QString LogListEntry::user(int captureID) const
{
    return m_records.at(readIndex(captureID)).user();
}

void LogListEntry::setUser(const QString &user, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setUser(user); });
}

QString LogListEntry::event(int captureID) const
{
    return m_records.at(readIndex(captureID)).event();
}

void LogListEntry::setEvent(const QString &event, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setEvent(event); });
}

QColor LogListEntry::color(int captureID) const
{
    return m_records.at(readIndex(captureID)).color();
}

// The capture id is ignored: the colour goes to every record, so color() then answers the same for
// each capture.
void LogListEntry::setColor(const QColor &color, int)
{
    change(-1, [&](Qorm::LogEntryData &record) { record.setColor(color); });
}

QMap<QString, QVariant> LogListEntry::customData(int captureID) const
{
    return m_records.at(readIndex(captureID)).customData();
}

void LogListEntry::setCustomData(const QMap<QString, QVariant> &customData, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setCustomData(customData); });
    changed();
    m_records.first().setCustomData(customData);
}

void LogListEntry::setCustomData(const QString &field, const QVariant &value, int captureID)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.setCustomData(field, value); });
}

int LogListEntry::databaseID() const
{
    return m_records.constFirst().databaseEntryID();
}

int LogListEntry::databaseID(int captureID) const
{
    return m_records.at(readIndex(captureID)).databaseEntryID();
}

void LogListEntry::setDatabaseID(int databaseID)
{
    changed();
    m_records.first().setDatabaseEntryID(databaseID);
}

// Compares the capture id directly instead of using writeIndexes(): -1 reaches only records
// without a capture, so one database id is not spread over the records of other captures.
void LogListEntry::setDatabaseID(int captureID, int databaseID)
{
    changed();
    for (Qorm::LogEntryData &record : m_records) {
        if (record.captureID() == captureID)
            record.setDatabaseEntryID(databaseID);
    }
}

// True only when every record is stored: database ids 40 and -1 give false.
bool LogListEntry::haveDatabaseID() const
{
    for (const Qorm::LogEntryData &record : qAsConst(m_records)) {
        if (record.databaseEntryID() == -1)
            return false;
    }
    return true;
}

int LogListEntry::captureID() const
{
    return m_records.constFirst().captureID();
}

void LogListEntry::setCaptureID(int captureID)
{
    changed();
    m_records.first().setCaptureID(captureID);
}

bool LogListEntry::holdsDatabaseID(int databaseID) const
{
    for (const Qorm::LogEntryData &record : qAsConst(m_records)) {
        if (record.databaseEntryID() == databaseID)
            return true;
    }
    return false;
}

// In record order, so a position in this list is also the position setData() takes.
QList<int> LogListEntry::captureIDs() const
{
    QList<int> ids;
    for (const Qorm::LogEntryData &record : qAsConst(m_records))
        ids.append(record.captureID());
    return ids;
}

bool LogListEntry::haveCaptureID() const
{
    for (const Qorm::LogEntryData &record : qAsConst(m_records)) {
        if (record.captureID() == -1)
            return false;
    }
    return true;
}

bool LogListEntry::needsUpdate() const
{
    for (const Qorm::LogEntryData &record : qAsConst(m_records)) {
        if (record.isDirty())
            return true;
    }
    return false;
}

void LogListEntry::clearDirty()
{
    changed();
    for (Qorm::LogEntryData &record : m_records)
        record.clearDirty();
}

void LogListEntry::clearDirty(int captureID, int field)
{
    change(captureID, [&](Qorm::LogEntryData &record) { record.clearDirty(field); });
}

QSet<int> LogListEntry::dirty() const
{
    return m_records.constFirst().dirty();
}

// Unlike readIndex(), an unknown capture gives an empty set, not the first record's marks.
QSet<int> LogListEntry::dirty(int captureID) const
{
    if (captureID == -1)
        return m_records.constFirst().dirty();
    for (const Qorm::LogEntryData &record : qAsConst(m_records)) {
        if (record.captureID() == captureID)
            return record.dirty();
    }
    return {};
}

// An exact match wins, even for -1; failing that, -1 gives the first record and any other id a
// blank one, so the reference is always valid.
const Qorm::LogEntryData &LogListEntry::data(int captureID) const
{
    for (const Qorm::LogEntryData &record : qAsConst(m_records)) {
        if (record.captureID() == captureID)
            return record;
    }
    return captureID == -1 ? m_records.constFirst() : emptyRecord();
}

// The change is counted at the call, before the caller writes, so take the reference afresh for
// each write: later writes through a kept one go uncounted. On a non-const entry even a plain read
// lands here and counts.
Qorm::LogEntryData &LogListEntry::data(int captureID)
{
    changed();
    for (Qorm::LogEntryData &record : m_records) {
        if (record.captureID() == captureID)
            return record;
    }
    if (captureID == -1)
        return m_records.first();
    // Belongs to no entry: whatever the caller writes into it is dropped at the next call.
    static Qorm::LogEntryData scratch;
    scratch = Qorm::LogEntryData();
    return scratch;
}

// Unlike assignment, keeps this entry's own id and sort key.
void LogListEntry::takeRecords(const LogListEntry &other)
{
    changed();
    m_records = other.m_records;
}

// Takes an index into the records, not a capture id; one out of range changes and counts nothing.
// The whole record is replaced, its capture and database ids included.
void LogListEntry::setData(const Qorm::SequenceMarkerData &marker, int position)
{
    if (position < 0 || position >= m_records.size())
        return;
    changed();
    m_records[position] = Qorm::LogEntryData(marker);
}

// Compares identity, not content: an edited copy still equals its source.
bool LogListEntry::operator==(const LogListEntry &other) const
{
    return m_id == other.m_id;
}

bool LogListEntry::operator==(const LogListEntry *other) const
{
    return other && *this == *other;
}

QDebug operator<<(QDebug debug, const LogListEntry &entry)
{
    // Restores the caller's spacing settings on return, which nospace() and space() alter.
    QDebugStateSaver saver(debug);
    debug.nospace() << "LogListEntry @" << static_cast<const void *>(&entry) << ":";
    debug.space() << entry.in(-1) << entry.out(-1) << entry.comments(-1) << entry.rating(-1);
    return debug;
}

} // namespace Logging
