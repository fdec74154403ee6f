/*
 * Translates marker records and their comment threads to rows of the qorm_bins tables and back.
 * Writes go through dbvalue, which turns one field into its cell, and reads go through
 * markerFromRow and commentFromRow, which take the cells by position, so the select texts and
 * these two functions must change together. A marker insert or a field update opens a transaction,
 * runs its statements, commits, and only then touches the id and marks of the caller's record.
 * Marker lookups by id, UUID, sequence or source meet in getEntries. No state is kept here between
 * calls beyond the constant texts.
 */
#include "database/projects/SequenceMarkers.h"
#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/custom/CustomMetaDataField.h"
#include "database/logging/Logging.h"
#include "database/projects/Sequence.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace SQL {

namespace {

// Connection name handed to the query helpers and the transaction; the statements also spell the
// schema out in their table names.
const QString gBins = QStringLiteral("qorm_bins");
const QString gAutoNameBase = QStringLiteral("Marker ");

// The column order is a contract with markerFromRow, which reads cell 0 as entry_id up to cell 15
// as approved. A column added here also needs the count of 16 changed in getEntries and in
// markerFromRow. The text ends in WHERE so that a condition can be appended.
const QString gSelect = QStringLiteral(
    "SELECT entry_id, sequence_id, sequence_entry_id, sequence_marker_uuid, thumbnail, in_time, out_time, "
    "created_date, comment, color, rating, name, user, source, source_metadata, approved FROM "
    "qorm_bins.sequence_markers WHERE ");
// Eight columns, read by position in commentFromRow; both readers of the thread pass 8 as the
// column count.
const QString gCommentSelect = QStringLiteral("SELECT comment_id, entry_id, created, edited, user, comment, "
                                              "replying_to , resolved FROM qorm_bins.sequence_markers_comments WHERE ");

// Hands the transaction to the caller, who must keep the pointer alive until commit. An early
// return in a writer drops it uncommitted, which is how a failed write leaves nothing behind. Null
// means that nothing was begun and the caller must stop.
std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    // The transaction is built on this named connection, which may not be open yet.
    Database::Connection::instance(gBins)->openIfNecessary();
    auto transaction = std::make_unique<Database::Transaction>(gBins);
    if (!transaction->isValid()) {
        qCWarning(lcLibrary) << function << "can't begin a transaction";
        return nullptr;
    }
    return transaction;
}

// The function name serves the log only. On false the callers return before they touch the record,
// so its marks survive for another try.
bool commit(Database::Transaction &transaction, const char *function)
{
    if (transaction.commit())
        return true;
    qCWarning(lcLibrary) << function << "failed to commit";
    return false;
}

// Writes the rate into the text, because timecodeFrom passes an empty frame rate and relies on the
// text to name its own.
QString timecodeText(const Media::Timecode &timecode)
{
    return timecode.toString(Media::Timecode::FormatWithRate);
}

// The stored form names its own rate.
Media::Timecode timecodeFrom(const QVariant &value)
{
    const QString text = Database::Util::toString(value);
    // Four forms mean "no timecode": a null cell, empty text and the two missing texts, with and
    // without a rate. They are caught before parsing and give a null timecode.
    if (value.isNull() || text.isEmpty() || text == QLatin1String(Media::Timecode::missingText)
        || text == QLatin1String(Media::Timecode::missingTextWithRate))
        return {};
    return Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, Media::FrameRate());
}

// A null cell gives a null QDateTime and skips the conversion from the database's form.
QDateTime dateFrom(const QVariant &value)
{
    if (value.isNull())
        return {};
    return Database::Util::fromDatabaseDate(value.toDateTime());
}

// The fallback covers both a null cell and text that is no number: with fallback 0, NULL and "abc"
// read as 0 while "4" reads as 4. The null test is separate because a typed null QVariant can
// convert to 0 and still report success.
int intFrom(const QVariant &value, int fallback)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.isNull() || !ok ? fallback : number;
}

// Keeps what is written within 1 to 5: an unrated 0 is stored as 1 and a 9 as 5. Insert and field
// update both pass through here, so the two write the same value for the same record.
int clampedRating(int rating)
{
    return std::clamp(rating, 1, 5);
}

// The statement must be a COUNT with a single placeholder, which takes the id.
bool rowExists(const QString &statement, int id)
{
    return querySingleInt(statement, gBins, {id}) > 0;
}

bool markerExists(int entryId)
{
    return rowExists(QStringLiteral("SELECT COUNT(*) FROM qorm_bins.sequence_markers WHERE entry_id = ?"), entryId);
}

// The marker row, its row of custom values and each value, in one transaction.
bool insertMarker(Qorm::SequenceMarkerData &marker, bool raiseRevision)
{
    // Set before the transaction begins and not taken back on failure, so a second try with the
    // same record stores the same UUID.
    if (marker.uuid().isNull())
        marker.setUuid(createRandomUuid());
    auto transaction = beginTransaction("SQL::SequenceMarkers::create");
    if (!transaction)
        return false;
    int id = -1;
    // The values are bound by position, so the list below must follow the column list:
    // sequence_entry_id and approved come last here, unlike in gSelect. Cells that need conversion
    // use the same dbvalue as update, which keeps inserted and updated rows in one format.
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO qorm_bins.sequence_markers ( sequence_id, sequence_marker_uuid, in_time, out_time, "
                       "created_date, comment, color, rating, name, user, thumbnail, source, source_metadata, "
                       "sequence_entry_id, approved) VALUES( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
        gBins,
        {marker.sequenceID(), uuidToStrippedString(marker.uuid()),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldInTime),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldOutTime),
            Database::Util::dateToDatabaseValue(marker.createdDate()),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldComment),
            Database::Util::colorToDatabaseValue(marker.color()), clampedRating(marker.rating()),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldName),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldUser),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldThumbnail),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldSource),
            SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldSourceMetadata),
            Database::Util::idOrNull(marker.sequenceEntryID()), marker.approved()},
        &id);
    // A statement that succeeds without yielding a usable id counts as a failure too, since the
    // custom values below are keyed by that id.
    if (!inserted || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - failed to add database entry";
        return false;
    }
    // The marker's row of custom values has to exist before single values are set in it, and it
    // needs the new id, hence its place between the insert and the loop.
    if (CustomMetaDataField::ensureCustomFieldEntryExistsForSequenceMarker(id) == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - custom field add failed";
        return false;
    }
    // One failing value gives up the whole marker: the return leaves the transaction uncommitted,
    // so the marker row and the values set earlier go with it.
    const QMap<QString, QVariant> custom = marker.customData();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
        if (CustomMetaDataField::CustomSequenceMarkerField::setValue(id, it.key(), it.value())
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::SequenceMarkers - custom field add failed" << it.key();
            return false;
        }
    }
    // Done before the commit, so the raised revision and the new marker belong to the same
    // transaction. Copies skip it.
    if (raiseRevision)
        Sequence::updateRevision(marker.sequenceID());
    if (!commit(*transaction, "SQL::SequenceMarkers::create"))
        return false;
    // Only after the commit does the record take the id; before that it would point to a row that
    // might not stay.
    marker.setDatabaseEntryID(id);
    marker.clearDirty();
    return true;
}

} // namespace

// updateEntry places the returned text straight into its statement, since a column name can't be
// bound as a value. Return nothing but fixed literals here; an empty result makes the update fail.
QString SequenceMarkers::fieldName(Qorm::LogEntryCommentThreadField field)
{
    switch (field) {
    case Qorm::CommentThreadCommentId:
        return QStringLiteral("comment_id");
    case Qorm::CommentThreadEntryId:
        return QStringLiteral("entry_id");
    case Qorm::CommentThreadCreated:
        return QStringLiteral("created");
    case Qorm::CommentThreadEdited:
        return QStringLiteral("edited");
    case Qorm::CommentThreadUser:
        return QStringLiteral("user");
    case Qorm::CommentThreadComment:
        return QStringLiteral("comment");
    case Qorm::CommentThreadReplyingTo:
        return QStringLiteral("replying_to");
    case Qorm::CommentThreadResolved:
        return QStringLiteral("resolved");
    }
    qCWarning(lcLibrary) << "No database field for" << static_cast<int>(field);
    return QString();
}

// Produces the cell for one field, for insertMarker as well as for update. A field handled here
// also needs a column name from SQL::Logging::fieldName before update can write it.
QVariant SequenceMarkers::dbvalue(const Qorm::SequenceMarkerData &marker, Qorm::LogEntryField field)
{
    switch (field) {
    case Qorm::LogEntryFieldThumbnail:
        // A thumbnail still being made has no id yet.
        return marker.thumbnailID() == Qorm::PendingThumbnailID ? QVariant(QVariant::String)
                                                                : QVariant(marker.thumbnailID());
    // The in_time column has two meanings. For a marker tied to a sequence entry (sequenceEntryID
    // above 0) it holds the time within that entry, otherwise the marker's in time. markerFromRow
    // undoes the choice by the same test, so the two must stay alike.
    case Qorm::LogEntryFieldInTime:
        return timecodeText(marker.sequenceEntryID() > 0 ? marker.timeInSequenceEntry() : marker.inTime());
    case Qorm::LogEntryFieldMarkTime:
        return timecodeText(marker.markTime());
    case Qorm::LogEntryFieldOutTime:
        return timecodeText(marker.outTime());
    case Qorm::LogEntryFieldCreatedDate:
        return Database::Util::dateToDatabaseValue(marker.createdDate());
    case Qorm::LogEntryFieldComment:
        return marker.comment();
    case Qorm::LogEntryFieldRating:
        return clampedRating(marker.rating());
    case Qorm::LogEntryFieldName:
        return marker.name();
    case Qorm::LogEntryFieldUser:
        return marker.user();
    case Qorm::LogEntryFieldColor:
        return Database::Util::colorToDatabaseValue(marker.color());
    // Stored as the internal string; getMarkersOfType searches with the same conversion, so both
    // must give the same text.
    case Qorm::LogEntryFieldSource:
        return Qorm::logEntrySourceToInternalString(marker.source());
    // Missing metadata becomes a null string cell instead of JSON text; anything else is stored as
    // JSON.
    case Qorm::LogEntryFieldSourceMetadata:
        return marker.sourceMetadata().isNull()
            ? QVariant(QVariant::String)
            : QVariant(QString::fromUtf8(JSON::VariantToJSON(marker.sourceMetadata())));
    case Qorm::LogEntryFieldEvent:
        return marker.event();
    // idOrNull is used so that a marker without a sequence entry does not store a made-up id as a
    // reference.
    case Qorm::LogEntryFieldSequenceEntryID:
        return Database::Util::idOrNull(marker.sequenceEntryID());
    case Qorm::LogEntryFieldSequenceID:
        return Database::Util::idOrNull(marker.sequenceID());
    case Qorm::LogEntryFieldApproved:
        return marker.approved();
    }
    qCWarning(lcLibrary) << "No database field for" << static_cast<int>(field);
    return QVariant();
}

// Counterpart of fieldName for comments: updateEntry takes the column from there and the value
// from here, so a new field needs a case in both.
QVariant SequenceMarkers::dbvalue(
    const Qorm::LogEntryCommentThreadData &comment, Qorm::LogEntryCommentThreadField field)
{
    switch (field) {
    case Qorm::CommentThreadCommentId:
        return comment.commentId();
    case Qorm::CommentThreadEntryId:
        return comment.entryId();
    case Qorm::CommentThreadCreated:
        return Database::Util::dateToDatabaseValue(comment.created());
    case Qorm::CommentThreadEdited:
        return Database::Util::dateToDatabaseValue(comment.edited());
    case Qorm::CommentThreadUser:
        return comment.user();
    case Qorm::CommentThreadComment:
        return comment.comment();
    case Qorm::CommentThreadReplyingTo:
        return comment.replyingTo();
    case Qorm::CommentThreadResolved:
        return comment.resolved();
    }
    qCWarning(lcLibrary) << "No database field for" << static_cast<int>(field);
    return QVariant();
}

// Cells are taken by their place in gSelect, not by name, so reordering the select without this
// function would silently mix up fields. Custom values are added by getEntries afterwards.
Qorm::SequenceMarkerData SequenceMarkers::markerFromRow(const QList<QVariant> &row)
{
    Qorm::SequenceMarkerData marker;
    if (row.size() < 16)
        return marker;
    marker.setDatabaseEntryID(Database::Util::dbIdFromVariant(row.at(0)));
    marker.setSequenceID(Database::Util::dbIdFromVariant(row.at(1)));
    marker.setSequenceEntryID(Database::Util::dbIdFromVariant(row.at(2)));
    marker.setUuid(QUuid(Database::Util::toString(row.at(3))));
    marker.setThumbnailID(Database::Util::toString(row.at(4)));
    marker.setInTime(timecodeFrom(row.at(5)));
    marker.setOutTime(timecodeFrom(row.at(6)));
    marker.setCreatedDate(dateFrom(row.at(7)));
    marker.setComment(Database::Util::toString(row.at(8)));
    marker.setColor(Database::Util::colorFromDatabaseValue(row.at(9)));
    // As stored; the writers keep it within 1 to 5.
    marker.setSportsRating(intFrom(row.at(10), 0));
    marker.setName(Database::Util::toString(row.at(11)), false);
    marker.setUser(Database::Util::toString(row.at(12)));
    marker.setSource(Qorm::logEntrySourceFromInternalString(Database::Util::toString(row.at(13))));
    marker.setSourceMetadata(SQL::Logging::metadataFromValue(row.at(14)));
    // A null or unreadable cell reads as not approved; any number other than 0 reads as approved.
    marker.setApproved(intFrom(row.at(15), 0) != 0);
    // The select has no event column, so a marker that was read carries no event.
    marker.setEvent(QString());
    // Reverses the choice made in dbvalue: the cell was first read as the in time, and for a
    // marker on a sequence entry it moves to the time within that entry, leaving the in time null.
    // With sequence_entry_id 12 and in_time 00:00:05:00, the marker ends up five seconds into
    // entry 12.
    if (marker.sequenceEntryID() > 0) {
        marker.setTimeInSequenceEntry(marker.inTime());
        marker.setInTime(Media::Timecode());
    }
    // Comes after all the setters, so a marker just read has no marks and update finds nothing to
    // write.
    marker.clearDirty();
    return marker;
}

// Relies on the column order of gCommentSelect. Null numbers read as 0, so a comment whose
// replying_to is null answers comment 0.
Qorm::LogEntryCommentThreadData SequenceMarkers::commentFromRow(const QList<QVariant> &row)
{
    Qorm::LogEntryCommentThreadData comment;
    if (row.size() < 8)
        return comment;
    comment.setCommentId(intFrom(row.at(0), 0));
    comment.setEntryId(intFrom(row.at(1), 0));
    comment.setCreated(dateFrom(row.at(2)));
    comment.setEdited(dateFrom(row.at(3)));
    comment.setUser(Database::Util::toString(row.at(4)));
    comment.setComment(Database::Util::toString(row.at(5)));
    comment.setReplyingTo(intFrom(row.at(6), 0));
    comment.setResolved(intFrom(row.at(7), 0) != 0);
    return comment;
}

// The sequence is looked up before the transaction begins, so an unknown one costs no insert and
// leaves the record untouched, without even a new UUID.
bool SequenceMarkers::create(Qorm::SequenceMarkerData &marker)
{
    if (!Database::Util::isValidDatabaseID(marker.sequenceID()) || !Sequence::isKnownSequence(marker.sequenceID())) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - no sequence" << marker.sequenceID();
        return false;
    }
    return insertMarker(marker, true);
}

// Only the form of the sequence id is checked; that the sequence exists is the caller's duty.
// insertMarker begins and commits a transaction of its own here as well.
bool SequenceMarkers::insertCopy(Qorm::SequenceMarkerData &marker)
{
    if (!Database::Util::isValidDatabaseID(marker.sequenceID())) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - no sequence" << marker.sequenceID();
        return false;
    }
    return insertMarker(marker, false);
}

// Writes one statement for each marked field, then the marked custom values, and clears marks only
// after the commit. If the name is written and the rating then fails, the function returns with
// the transaction uncommitted and both fields still marked.
Database::Util::UpdateResult SequenceMarkers::update(Qorm::SequenceMarkerData &marker)
{
    if (!marker.isDirty())
        return Database::Util::Unchanged;
    const int entryId = marker.databaseEntryID();
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - update of a marker that is not stored";
        return Database::Util::UpdateFailed;
    }
    auto transaction = beginTransaction("SQL::SequenceMarkers::update");
    if (!transaction)
        return Database::Util::UpdateFailed;
    // Tells a vanished row apart from one whose values simply did not change: the first is a
    // failure, the second Unchanged.
    if (!markerExists(entryId)) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - no marker" << entryId;
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool updated = false;
    QList<int> written;
    for (const int number : marker.dirty()) {
        const auto field = static_cast<Qorm::LogEntryField>(number);
        // The stored thumbnail stays until the real id arrives; the mark waits for it.
        if (field == Qorm::LogEntryFieldThumbnail && marker.thumbnailID() == Qorm::PendingThumbnailID)
            continue;
        // The column name is put into the statement by arg because it can't be bound; the value
        // and the id are bound. A field without a column counts as a failure and ends the whole
        // update, not just its own step.
        const QString column = SQL::Logging::fieldName(field);
        const Database::Util::UpdateResult result = column.isEmpty()
            ? Database::Util::UpdateFailed
            : Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE qorm_bins.sequence_markers SET %1=? WHERE( entry_id=?)").arg(column), gBins,
                {dbvalue(marker, field), entryId});
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::SequenceMarkers - field update failed" << number;
            return Database::Util::UpdateFailed;
        }
        Database::Util::updateResultHelper(result, failed, updated);
        // Remembers what was really sent, so that a skipped pending thumbnail is not in the list
        // and keeps its mark.
        written << number;
    }
    // Held in its own copy, since the marks of these names are cleared at the end while this set
    // is being walked.
    const QSet<QString> customNames = marker.dirtyCustomFields();
    for (const QString &name : customNames) {
        // A name that is marked but no longer in the custom data yields an invalid QVariant, and
        // that is what gets written for it.
        const int result
            = CustomMetaDataField::CustomSequenceMarkerField::setValue(entryId, name, marker.customData().value(name));
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::SequenceMarkers - custom field update failed" << name;
            return Database::Util::UpdateFailed;
        }
        // Custom values count as a change whenever the write did not fail, even if the stored
        // value was the same.
        updated = true;
    }
    // Skipped when no write changed anything, for example when a pending thumbnail was the only
    // mark; the result is then Unchanged.
    if (updated)
        Sequence::updateRevision(marker.sequenceID());
    if (!commit(*transaction, "SQL::SequenceMarkers::update"))
        return Database::Util::UpdateFailed;
    // Safe to forget the marks only now that the commit has succeeded; a failed one has already
    // returned above.
    for (const int number : written)
        marker.clearDirty(number);
    for (const QString &name : customNames)
        marker.clearDirty(name);
    return updated ? Database::Util::Updated : Database::Util::Unchanged;
}

// Only the id of the record is used; its other content and marks play no part.
bool SequenceMarkers::remove(const Qorm::SequenceMarkerData &marker)
{
    return remove(marker.databaseEntryID());
}

bool SequenceMarkers::remove(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - delete entry - no entry id" << entryId;
        return false;
    }
    // Read before the delete, because afterwards the row can no longer tell which sequence it
    // belonged to. Custom values are not needed for that and are left out.
    const Qorm::SequenceMarkerData marker = get(entryId, false);
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.sequence_markers WHERE entry_id=?"), gBins, {entryId})) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - delete entry - delete failed";
        return false;
    }
    Sequence::updateRevision(marker.sequenceID());
    return true;
}

// The source filter is put together by two SQL::Logging helpers, one for the condition and one for
// its values; both must be given the same sources so that placeholders and values match.
bool SequenceMarkers::removeAllForSources(int sequenceId, Qorm::LogEntrySources sources)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return false;
    // The sequence id goes first because its placeholder precedes those of the appended source
    // condition.
    QList<QVariant> values {sequenceId};
    values << SQL::Logging::logEntrySourceValues(sources);
    const QString condition = SQL::Logging::buildQueryForLogEntrySources(sources);
    // This exact text is how the helper says that none of the given sources is known. Nothing can
    // match then, so the call succeeds without a statement. If the helper's wording changes, this
    // comparison must follow.
    if (condition == QLatin1String(" AND FALSE")) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers - no known source in" << sources << "- nothing removed";
        return true;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.sequence_markers WHERE sequence_id=?") + condition, gBins, values)) {
        qCWarning(lcLibrary) << "Failed to remove sequence markers from qorm_bins database";
        return false;
    }
    return true;
}

// An invalid or unknown id gives an empty marker, not an error, so callers have to check the
// returned record's id.
Qorm::SequenceMarkerData SequenceMarkers::get(int entryId, bool custom)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return {};
    const QList<Qorm::SequenceMarkerData> markers = getEntries(QStringLiteral("use_entry_id"), {entryId}, custom);
    return markers.isEmpty() ? Qorm::SequenceMarkerData() : markers.first();
}

// Searches with the stripped string form, the same one insertMarker stores; another spelling of
// the UUID would not match.
Qorm::SequenceMarkerData SequenceMarkers::get(const QUuid &uuid, bool custom)
{
    if (uuid.isNull())
        return {};
    const QList<Qorm::SequenceMarkerData> markers
        = getEntries(QStringLiteral("use_entry_uuid"), {uuidToStrippedString(uuid)}, custom);
    return markers.isEmpty() ? Qorm::SequenceMarkerData() : markers.first();
}

// Common path of the marker reads. The kind picks a fixed condition and the number of values it
// takes, so callers never supply SQL text.
QList<Qorm::SequenceMarkerData> SequenceMarkers::getEntries(
    const QString &kind, const QList<QVariant> &values, bool custom)
{
    QString condition;
    int expected = 1;
    if (kind == QLatin1String("use_entry_id")) {
        condition = QStringLiteral("entry_id = ?");
    } else if (kind == QLatin1String("use_entry_uuid")) {
        condition = QStringLiteral("sequence_marker_uuid = ?");
    } else if (kind == QLatin1String("use_sequence_id")) {
        condition = QStringLiteral("sequence_id = ?");
    } else if (kind == QLatin1String("use_sequence_id_with_source")) {
        condition = QStringLiteral("sequence_id = ? AND source = ?");
        expected = 2;
    } else {
        return {};
    }
    // Checked before the query, so that placeholders and bound values agree:
    // "use_sequence_id_with_source" with only a sequence id gives a warning and an empty list.
    if (values.size() != expected) {
        qCWarning(lcLibrary) << "SQL::SequenceMarkers::getEntries:" << kind << "takes" << expected << "values";
        return {};
    }
    // Ordering by entry_id gives a stable order and decides which marker the get functions take
    // with first() if several rows match: the one with the lowest id.
    const QList<QueryRow> rows
        = queryRows(gSelect + condition + QStringLiteral(" ORDER BY entry_id"), gBins, 16, values);
    QList<Qorm::SequenceMarkerData> markers;
    markers.reserve(rows.size());
    for (const QueryRow &row : rows) {
        Qorm::SequenceMarkerData marker = markerFromRow(row.toList());
        // One more lookup for each marker, so a sequence with 200 markers makes 200 calls; pass
        // false where the custom values aren't used.
        if (custom)
            marker.setCustomData(CustomMetaDataField::CustomSequenceMarkerField::allValues(marker.databaseEntryID()));
        markers.append(marker);
    }
    return markers;
}

QList<Qorm::SequenceMarkerData> SequenceMarkers::getMarkersOfType(int sequenceId, Qorm::LogEntrySource source)
{
    // The list holds single sources, so a value that is not one of them, such as a combination of
    // flags, is turned away before the query.
    if (!Database::Util::isValidDatabaseID(sequenceId) || !Qorm::allLogEntrySources().contains(source))
        return {};
    return getEntries(QStringLiteral("use_sequence_id_with_source"),
        {sequenceId, Qorm::logEntrySourceToInternalString(source)}, false);
}

// A null UUID gives -1 without a statement.
int SequenceMarkers::databaseIdFromUuid(const QUuid &uuid)
{
    if (uuid.isNull())
        return -1;
    return querySingleInt(
        QStringLiteral("SELECT entry_id FROM qorm_bins.sequence_markers WHERE sequence_marker_uuid = ?"), gBins,
        {uuidToStrippedString(uuid)});
}

QList<Qorm::SequenceMarkerData> SequenceMarkers::getSequenceMarkers(int sequenceId, bool custom)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return {};
    return getEntries(QStringLiteral("use_sequence_id"), {sequenceId}, custom);
}

// Comment threads.

bool SequenceMarkers::createSequenceMarkerComment(Qorm::LogEntryCommentThreadData &comment)
{
    // The marker is looked up first, so a comment is not attached to an id that has no row.
    if (!Database::Util::isValidDatabaseID(comment.entryId()) || !markerExists(comment.entryId())) {
        qCWarning(lcLibrary) << "Logging::SQL - no sequence marker for comment" << comment.entryId();
        return false;
    }
    int id = -1;
    // The edited time is not among the inserted columns, even if the record carries one. The id
    // check is part of the same condition, so an insert without a usable id also fails and the
    // record keeps its old comment id.
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_bins.sequence_markers_comments (entry_id, created, user, comment, "
                           "replying_to, resolved) VALUES( ?, ?, ?, ?, ?, ? )"),
            gBins,
            {comment.entryId(), Database::Util::dateToDatabaseValue(comment.created()), comment.user(),
                comment.comment(), comment.replyingTo(), comment.resolved()},
            &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Logging::SQL - failed to add sequence marker comment database entry";
        return false;
    }
    comment.setCommentId(id);
    return true;
}

QList<Qorm::LogEntryCommentThreadData> SequenceMarkers::getCommentThread(int entryId)
{
    QList<Qorm::LogEntryCommentThreadData> thread;
    if (!Database::Util::isValidDatabaseID(entryId))
        return thread;
    // comment_id breaks ties between comments of the same time: with equal created cells, comment
    // 4 comes before comment 9.
    const QList<QueryRow> rows
        = queryRows(gCommentSelect + QStringLiteral("entry_id = ? ORDER BY created, comment_id"), gBins, 8, {entryId});
    thread.reserve(rows.size());
    for (const QueryRow &row : rows)
        thread.append(commentFromRow(row.toList()));
    return thread;
}

Qorm::LogEntryCommentThreadData SequenceMarkers::getCommentThreadEntry(int commentId)
{
    if (!Database::Util::isValidDatabaseID(commentId))
        return {};
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        gCommentSelect + QStringLiteral("comment_id = ?"), gBins, 8, {commentId});
    // Also the path for an id without a row: anything but a full row gives the empty comment.
    if (row.size() != 8)
        return {};
    return commentFromRow(row);
}

int SequenceMarkers::getCommentThreadCount(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return -1;
    const QVariant count = querySingleVariant(
        QStringLiteral("SELECT COUNT(*) FROM qorm_bins.sequence_markers_comments WHERE entry_id = ?"), gBins,
        {entryId});
    // Keeps "could not count" apart from "no comments": a query without a result gives -1, a
    // marker without comments 0.
    return count.isValid() ? count.toInt() : -1;
}

// Follows the same steps as update for a single comment row: check, write each marked field,
// commit, then clear the marks.
Database::Util::UpdateResult SequenceMarkers::updateEntry(Qorm::LogEntryCommentThreadData &comment)
{
    if (!comment.isDirty())
        return Database::Util::Unchanged;
    const int commentId = comment.commentId();
    if (!Database::Util::isValidDatabaseID(commentId)) {
        qCWarning(lcLibrary) << "Logging::SQL - update of a comment that is not stored";
        return Database::Util::UpdateFailed;
    }
    auto transaction = beginTransaction("SQL::SequenceMarkers::updateEntry");
    if (!transaction)
        return Database::Util::UpdateFailed;
    // As in update, a missing row is a failure, not an unchanged record.
    if (!rowExists(QStringLiteral("SELECT COUNT(*) FROM qorm_bins.sequence_markers_comments WHERE comment_id = ?"),
            commentId)) {
        qCWarning(lcLibrary) << "Logging::SQL - no comment" << commentId;
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool updated = false;
    QList<int> written;
    for (const int number : comment.dirty()) {
        const auto field = static_cast<Qorm::LogEntryCommentThreadField>(number);
        const QString column = fieldName(field);
        // An empty column name from fieldName fails the update, and the fields already written are
        // dropped with the uncommitted transaction.
        const Database::Util::UpdateResult result = column.isEmpty()
            ? Database::Util::UpdateFailed
            : Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE qorm_bins.sequence_markers_comments SET %1=? WHERE( comment_id=?)").arg(column),
                gBins, {dbvalue(comment, field), commentId});
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Logging::SQL - field update failed" << number;
            return Database::Util::UpdateFailed;
        }
        Database::Util::updateResultHelper(result, failed, updated);
        written << number;
    }
    if (!commit(*transaction, "SQL::SequenceMarkers::updateEntry"))
        return Database::Util::UpdateFailed;
    // Waits for the commit, so a comment whose update failed can be passed in again with its marks
    // intact.
    for (const int number : written)
        comment.clearDirty(number);
    return updated ? Database::Util::Updated : Database::Util::Unchanged;
}

// The statement matches this one comment only; comments that name it in replying_to are not
// addressed by it.
bool SequenceMarkers::deleteComment(int commentId)
{
    if (!Database::Util::isValidDatabaseID(commentId)) {
        qCWarning(lcLibrary) << "SequenceMarkers::SQL - delete comment - no comment id" << commentId;
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.sequence_markers_comments  WHERE( comment_id=?)"), gBins,
            {commentId})) {
        qCWarning(lcLibrary) << "SequenceMarkers::SQL - delete comment - failed";
        return false;
    }
    return true;
}

QString SequenceMarkers::autoNameBase()
{
    return gAutoNameBase;
}

// Builds the name from two numbers, the highest one in use and the count of markers. With "Marker
// 2", "Marker 7" and "Intro" these are 7 and 3, so the result is "Marker 8". The name is not
// reserved: two calls without an insert between them give the same one.
QString SequenceMarkers::getMarkerAutoName(int sequenceId, bool flag)
{
    Q_UNUSED(flag)
    const QStringList names = queryStringList(
        QStringLiteral("SELECT name FROM qorm_bins.sequence_markers WHERE sequence_id = ? AND name like ?"), gBins,
        {sequenceId, gAutoNameBase + QLatin1Char('%')});
    int highest = 0;
    // What is left after taking out the base must be a whole number to count: "Marker 7" gives 7,
    // while "Marker 7b" fails to convert and counts as 0.
    for (QString name : names) {
        name.remove(gAutoNameBase);
        bool ok = false;
        const int number = name.toInt(&ok);
        highest = std::max(highest, ok ? number : 0);
    }
    // Counts the markers of the sequence whatever their names, so five renamed markers lead to
    // "Marker 6". An empty sequence has 0 for both numbers and starts with "Marker 1".
    const int count = querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM qorm_bins.sequence_markers WHERE sequence_id = ?"), gBins, {sequenceId});
    return gAutoNameBase + QString::number(std::max(highest, count) + 1);
}

} // namespace SQL
