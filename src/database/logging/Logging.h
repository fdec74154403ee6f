#pragma once

#include "database/core/DatabaseUtil.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/logentries/LogEntryData.h"

#include <QFlags>
#include <QList>
#include <QUuid>
#include <QVariant>
#include <QVector>

// The log entries of captures (velmorant.logging), their comment threads
// (velmorant.logging_comments) and their automatic names. A capture is a chain in the database,
// hence chain_id. Every statement runs on the calling thread's database connection.
namespace SQL {

class Logging
{
public:
    Logging() = delete;

    enum NamingScheme { MarkerNumber = 0, CaptureName = 1 };
    // Read each time a name is made; nothing in the program assigns it.
    static NamingScheme DEFAULT_NAMING_SCHEME;

    // Column and stored value of a field; a null string or NULL (with a warning) for a field
    // without column. The sequence markers share the column names and the source condition.
    static QString fieldName(Qorm::LogEntryField field);
    static QVariant dbvalue(const Qorm::LogEntryData &entry, Qorm::LogEntryField field);
    // An invalid value for NULL, else the JSON text read.
    static QVariant metadataFromValue(const QVariant &value);

    // False, with nothing written, for a capture id that is not valid or has no row of its own
    // among the captures, or when the row or one of its custom values cannot be written; the
    // record then keeps its marks and nothing of it stays. On success the record has its id
    // and, when it had none, a UUID.
    static bool createEntry(Qorm::LogEntryData &entry);
    // Writes each marked field and custom value on its own; the marks of what was written go,
    // those of what failed stay. Failed (with no statement) for an id that is not valid.
    static Database::Util::UpdateResult updateEntry(Qorm::LogEntryData &entry);
    static bool deleteEntry(const Qorm::LogEntryData &entry);
    static bool deleteEntry(int entryId);

    static Qorm::LogEntryData getEntry(int entryId, bool custom);
    static Qorm::LogEntryData getEntry(const QUuid &uuid, bool custom);
    // The shared reader: byUuid picks the UUID condition; values holds the one bound value.
    static Qorm::LogEntryData getEntry(bool byUuid, bool custom, const QList<QVariant> &values);
    // The entry of one row of the single read (entry_id, chain_id, log_entry_uuid, thumbnail,
    // in_time, mark_time, out_time, created_date, comment, color, rating, name, user, source,
    // source_metadata, approved), without marks; the empty entry for a short row.
    static Qorm::LogEntryData entryFromRow(const QVector<QVariant> &row);

    // The clip of the entry's capture that the entry's span falls on, the clips laid end to
    // end; -1 for none.
    static int getClipForEntry(const Qorm::LogEntryData &entry);
    static Media::Timecode getEntryInTime(int entryId);
    static int getCaptureForLogEntry(int entryId);

    // An empty source set means every source; a set holding no known source matches nothing.
    static QList<Qorm::LogEntryData> getEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources);
    // The condition added to a WHERE clause for the sources, with one placeholder per source;
    // empty for an empty set, " AND FALSE" for a set without a known source.
    static QString buildQueryForLogEntrySources(QFlags<Qorm::LogEntrySource> sources);
    // The bound values of that condition, in its order.
    static QList<QVariant> logEntrySourceValues(QFlags<Qorm::LogEntrySource> sources);
    static int getCountOfEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources);
    static bool deleteEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources);
    static int databaseIdFromUuid(const QUuid &uuid);
    static bool moveLogEntriesBetweenCaptures(int fromCaptureId, int toCaptureId);

    // Automatic names.
    static NamingScheme namingSchemeFromString(const QString &text);
    static QString autoNameBase();
    // "<base>_Sub_<number>", the number padded to at least three digits.
    static QString buildAutoName(const QString &base, int number);
    // The capture's tape name, else the name of its first clip; null without clips.
    static QString captureBaseName(int captureId);
    static QString getMarkerAutoName(NamingScheme scheme, int captureId, bool next);
    static void setLogEntryNamesOnCapture(NamingScheme scheme, int captureId);
    // The naming order: entries whose in time lies in the period by their distance from its
    // start, then the others; ties by entry id.
    static void sortForNaming(QList<Qorm::LogEntryData> &entries, const Media::TimecodePeriod &period);

    // Comment threads.
    static QString fieldName(Qorm::LogEntryCommentThreadField field);
    static QVariant dbvalue(const Qorm::LogEntryCommentThreadData &comment, Qorm::LogEntryCommentThreadField field);
    static bool createCommentThreadEntry(Qorm::LogEntryCommentThreadData &comment);
    // Oldest first; a reply never before the comment it answers when that is older.
    static QList<Qorm::LogEntryCommentThreadData> getCommentThread(int entryId);
    static Qorm::LogEntryCommentThreadData getCommentThreadEntry(int commentId);
    static int getCommentThreadCount(int entryId);
    // As the entry's update: marks of what failed stay.
    static Database::Util::UpdateResult updateEntry(Qorm::LogEntryCommentThreadData &comment);
    static bool deleteComment(int commentId);
};

} // namespace SQL
