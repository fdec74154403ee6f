#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/logentries/LogEntryData.h"
#include "records/projects/SequenceMarkerData.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

// Markers of sequences (qorm_bins.sequence_markers) with their custom values
// (qorm_custom.link_custom_sequence_marker_data) and comment threads
// (qorm_bins.sequence_markers_comments). Static operations on the calling thread's connection;
// every value is bound. A marker's write runs in one transaction: a failure leaves nothing of it
// behind and the record keeps its marks. A change that succeeds raises the revision of the
// marker's sequence.
namespace SQL {

class SequenceMarkers
{
public:
    SequenceMarkers() = delete;

    // The comment column of a field; empty (with a warning) for a number without one.
    static QString fieldName(Qorm::LogEntryCommentThreadField field);
    static QVariant dbvalue(const Qorm::SequenceMarkerData &marker, Qorm::LogEntryField field);
    static QVariant dbvalue(const Qorm::LogEntryCommentThreadData &comment, Qorm::LogEntryCommentThreadField field);

    // The marker of one row of the reads' select, without custom values and marks; the empty
    // marker for a row of fewer than 16 cells.
    static Qorm::SequenceMarkerData markerFromRow(const QList<QVariant> &row);
    // The comment of one row of the thread's select; the empty comment for fewer than 8 cells.
    static Qorm::LogEntryCommentThreadData commentFromRow(const QList<QVariant> &row);

    // Inserts a marker on a stored sequence with its row of custom values and each value it holds
    // (a null UUID gets a new one). On success the record has its id and no marks; on failure no
    // id and its marks.
    static bool create(Qorm::SequenceMarkerData &marker);
    // The same for a copy onto a sequence written in the caller's transaction: the sequence is
    // not looked up and its revision not raised.
    static bool insertCopy(Qorm::SequenceMarkerData &marker);
    // The marked fields and custom values, all or nothing; only the marks of what was written are
    // cleared (a pending thumbnail keeps its mark). Failed without a statement for an id of 0 or
    // less.
    static Database::Util::UpdateResult update(Qorm::SequenceMarkerData &marker);
    static bool remove(const Qorm::SequenceMarkerData &marker);
    // True also when no row had the id; false for an id of 0 or less (no statement).
    static bool remove(int entryId);
    // Every marker of the sequence of the sources; no sources means all.
    static bool removeAllForSources(int sequenceId, Qorm::LogEntrySources sources);

    static Qorm::SequenceMarkerData get(int entryId, bool custom);
    static Qorm::SequenceMarkerData get(const QUuid &uuid, bool custom);
    // kind: "use_entry_id", "use_entry_uuid", "use_sequence_id" or "use_sequence_id_with_source";
    // any other gives nothing without a statement.
    static QList<Qorm::SequenceMarkerData> getEntries(const QString &kind, const QList<QVariant> &values, bool custom);
    // One known source; nothing for any other value.
    static QList<Qorm::SequenceMarkerData> getMarkersOfType(int sequenceId, Qorm::LogEntrySource source);
    static int databaseIdFromUuid(const QUuid &uuid);
    static QList<Qorm::SequenceMarkerData> getSequenceMarkers(int sequenceId, bool custom);

    // Inserts the comment on a stored marker; the record gets its id.
    static bool createSequenceMarkerComment(Qorm::LogEntryCommentThreadData &comment);
    // Oldest first, so a reply follows what it answers.
    static QList<Qorm::LogEntryCommentThreadData> getCommentThread(int entryId);
    static Qorm::LogEntryCommentThreadData getCommentThreadEntry(int commentId);
    static int getCommentThreadCount(int entryId);
    // The marked fields, all or nothing, as update does.
    static Database::Util::UpdateResult updateEntry(Qorm::LogEntryCommentThreadData &comment);
    static bool deleteComment(int commentId);

    static QString autoNameBase();
    // "Marker " and one above the highest number in use and the number of markers; the flag is
    // not read.
    static QString getMarkerAutoName(int sequenceId, bool flag);
};

} // namespace SQL
