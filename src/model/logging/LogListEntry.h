#pragma once

#include "media/core/Timecode.h"
#include "records/logentries/LogEntryData.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariant>

class QDebug;

namespace Qorm {
class SequenceMarkerData;
}

namespace Logging {

// One log entry as a value: a local id, a sort key and one record per capture. A ganged entry
// (several captures recorded together) holds one record for each, every one stored on the
// metadata service as a log entry of its own.
//
// Per-capture access: a getter reads the first record of that capture, or the first record
// when none matches; a setter changes every record of that capture, or every record for -1,
// and nothing when none matches. The records decide what counts as a change to send.
//
// Copies share the record list until one of them changes it. An entry is used on one thread at a
// time: the flush sends copies from its worker.
class LogListEntry
{
public:
    // A placeholder: one empty record, id and sort key -1.
    LogListEntry();
    // A copy of the record (a sequence marker keeps its log-entry part); a fresh id.
    explicit LogListEntry(const Qorm::LogEntryData &record);
    LogListEntry(const QImage &thumbnail, const QString &name, const Media::Timecode &in, const Media::Timecode &out,
        const QString &comment, int rating);
    // One record per capture, in list order; an id of 0 or more replaces the allocated one,
    // the sort key stays allocated. An empty list gives one record without capture.
    LogListEntry(QList<int> captureIDs, const QImage &thumbnail, const QString &name, const Media::Timecode &in,
        const Media::Timecode &out, const QString &comment, int rating, int id = -1);

    // Making an entry and assigning one count as changes (changeEpoch()): an entry may take the
    // place of one gone.
    LogListEntry(const LogListEntry &other);
    LogListEntry &operator=(const LogListEntry &other);

    // A fresh local id n and sort key 100 * n.
    void init();

    int id() const { return m_id; }
    int sort() const { return m_sort; }
    void setSort(int sort) { m_sort = sort; }
    bool valid() const { return m_id != -1; }

    QString comments(int captureID = -1) const;
    void setComments(const QString &comments, int captureID = -1);
    QString thumbnailID(int captureID = -1) const;
    void setThumbnailID(const QString &thumbnailID, int captureID = -1);
    // The picture at hand: the record's own, else one fetched under its id in the background
    // (MediaMetaData::ThumbnailFetcher), taken as no change; never waits on the service.
    QImage thumbnail(int captureID = -1) const;
    // The id whose picture is still missing, for the views to ask for; empty when there is a
    // picture or nothing to ask for.
    QString thumbnailToFetch(int captureID = -1) const;
    // The picture, fetched when missing: blocks on the service, for background threads. A 404
    // gives the blank picture, so it is asked for once; a fetched picture is no change.
    QImage fetchThumbnail(int captureID = -1) const;
    void setThumbnail(const QImage &thumbnail, int captureID = -1);
    Media::Timecode in(int captureID = -1) const;
    void setIn(const Media::Timecode &in, int captureID = -1);
    Media::Timecode out(int captureID = -1) const;
    void setOut(const Media::Timecode &out, int captureID = -1);
    Media::Timecode mark(int captureID = -1) const;
    void setMark(const Media::Timecode &mark, int captureID = -1);
    int rating(int captureID = -1) const;
    void setRating(int rating, int captureID = -1);
    QString name(int captureID = -1) const;
    void setName(const QString &name, int captureID = -1);
    QString user(int captureID = -1) const;
    void setUser(const QString &user, int captureID = -1);
    QString event(int captureID = -1) const;
    void setEvent(const QString &event, int captureID = -1);
    QColor color(int captureID = -1) const;
    // Every record: one entry has one colour.
    void setColor(const QColor &color, int captureID = -1);
    QMap<QString, QVariant> customData(int captureID = -1) const;
    // The selected records and then the first one as well.
    void setCustomData(const QMap<QString, QVariant> &customData, int captureID = -1);
    void setCustomData(const QString &field, const QVariant &value, int captureID = -1);

    // The first record's.
    int databaseID() const;
    int databaseID(int captureID) const;
    void setDatabaseID(int databaseID);
    // Records of exactly that capture; -1 matches only records without capture.
    void setDatabaseID(int captureID, int databaseID);
    // Every record is stored.
    bool haveDatabaseID() const;
    // Some record is stored under that id (a ganged entry is stored once per capture).
    bool holdsDatabaseID(int databaseID) const;

    int captureID() const;
    void setCaptureID(int captureID);
    QList<int> captureIDs() const;
    bool haveCaptureID() const;

    bool needsUpdate() const;
    void clearDirty();
    void clearDirty(int captureID, int field);
    QSet<int> dirty() const;
    // The first record of that capture (the first record for -1); empty when none matches.
    QSet<int> dirty(int captureID) const;

    // The record of that capture; the first for an unmatched -1, else an empty record (shared
    // by all entries when read, belonging to none when written: such changes are lost).
    const Qorm::LogEntryData &data(int captureID) const;
    Qorm::LogEntryData &data(int captureID);
    // Grows with every change made through this entry (setters, writable records); a copy
    // starts with its original's count, so an equal count says the original is unchanged since.
    quint64 changeCount() const { return m_changes; }
    // Grows with every change made to any entry of the run, on any thread: while it stands, no
    // entry has changed, so a walk over entries that found nothing to send need not be repeated.
    static quint64 changeEpoch();
    // The other entry's records in place of these (the id and sort key stay).
    void takeRecords(const LogListEntry &other);

    // Overwrites the record at that position (not a capture) with the marker's log-entry part.
    void setData(const Qorm::SequenceMarkerData &marker, int position);

    // Entries are equal when their local ids are.
    bool operator==(const LogListEntry &other) const;
    bool operator==(const LogListEntry *other) const;
    bool operator!=(const LogListEntry &other) const { return !(*this == other); }

private:
    void allocate();
    // Counts one change (changeCount() and changeEpoch()).
    void changed();
    // The getter rule: the first record of that capture, else the first record.
    int readIndex(int captureID) const;
    // The setter rule: the positions of the records a setter changes.
    QList<int> writeIndexes(int captureID) const;
    // Runs the change on each record the setter rule selects.
    template<typename Change>
    void change(int captureID, Change &&apply);

    int m_id = -1;
    int m_sort = -1;
    quint64 m_changes = 0;
    // Mutable: reading a thumbnail fills the record's picture cache.
    mutable QList<Qorm::LogEntryData> m_records;
};

using LogListEntryList = QList<LogListEntry>;

QDebug operator<<(QDebug debug, const LogListEntry &entry);

} // namespace Logging

Q_DECLARE_METATYPE(Logging::LogListEntry)
Q_DECLARE_METATYPE(Logging::LogListEntry *)
Q_DECLARE_METATYPE(Logging::LogListEntryList)
