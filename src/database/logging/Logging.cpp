/*
 * Stores and reads the log entries of captures and the comment threads on those entries, in
 * velmorant.logging and velmorant.logging_comments. Records carry marks for their changed fields:
 * the update methods turn each mark into a one-column UPDATE through fieldName and dbvalue, and
 * clear it once the write has not failed. Reads go the other way, from a row by column position
 * into a record. Reading an entry can also write, because unnamed entries are given names first.
 * Creating, deleting or actually changing a single entry also reports its capture as modified.
 */
#include "database/logging/Logging.h"
#include "LibraryLogging.h"

#include "database/capture/Capture.h"
#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/custom/CustomMetaDataField.h"
#include "database/logging/CaptureLookups.h"
#include "media/core/FrameRate.h"
#include "media/core/TimecodePeriod.h"
#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QSqlQuery>

#include <memory>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");

// The order matters: entryFromRow and fillEntry read these 16 columns by position. A column added,
// dropped or moved here needs the same change in both, in the column counts that go with the
// query, and in the separate column list of getEntriesForCapture.
const QString gEntryColumns = QStringLiteral(
    "entry_id, chain_id, log_entry_uuid, thumbnail, in_time, mark_time, out_time, created_date, comment, color, "
    "rating, name, user, source, source_metadata, approved");
// commentFromRow reads these 8 columns by position, so the order and the count must stay in step
// with it and with the two queries that pass 8.
const QString gCommentColumns
    = QStringLiteral("comment_id, entry_id, created, edited, user, comment, replying_to, resolved");

Media::Timecode timecodeFromText(const QVariant &value)
{
    // The stored text names its frame rate.
    return Media::Timecode::fromString(
        Database::Util::toString(value), Media::Timecode::FormatWithRate, Media::FrameRate());
}

// Writes the same format that timecodeFromText reads, so a stored time keeps its frame rate along
// with its position.
QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// Captures are rows of the chains table, which is why a capture id is looked up as a chain_id here
// and stored as one in the logging table.
bool captureExists(int captureId)
{
    return Database::Util::isValidDatabaseID(
        QStringLiteral("velmorant"), QStringLiteral("chains"), QStringLiteral("chain_id"), captureId);
}

// Gives null, after a warning that names the caller, when no transaction can be started; the
// caller must test for that before it writes. The caller owns the result and has to commit it.
std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    // A transaction needs an open connection; one begun inside another is a savepoint of it.
    Database::Connection::instance(gConnection)->openIfNecessary();
    auto transaction = std::make_unique<Database::Transaction>(gConnection);
    if (!transaction->isValid()) {
        qCWarning(lcLibrary) << function << "can't begin a transaction";
        return nullptr;
    }
    return transaction;
}

// Fills the fields after the ids (from log_entry_uuid on) of a row of the entry columns.
void fillEntry(Qorm::LogEntryData &entry, const QVector<QVariant> &row, int first)
{
    // The offsets count from the uuid column, so one reader serves two row shapes. With first = 2
    // (ids of entry and capture ahead) approved is read at 15, the last of 16 columns; with first
    // = 1 (entry id alone ahead) it is read at 14, the last of 15.
    entry.setUuid(QUuid(Database::Util::toString(row.at(first))));
    const QVariant thumbnail = row.at(first + 1);
    entry.setThumbnailID(thumbnail.isNull() ? QString() : Database::Util::toString(thumbnail));
    entry.setInTime(timecodeFromText(row.at(first + 2)));
    entry.setMarkTime(timecodeFromText(row.at(first + 3)));
    entry.setOutTime(timecodeFromText(row.at(first + 4)));
    entry.setCreatedDate(Database::Util::fromDatabaseDate(row.at(first + 5).toDateTime()));
    entry.setComment(Database::Util::toString(row.at(first + 6)));
    entry.setColor(Database::Util::colorFromDatabaseValue(row.at(first + 7)));
    entry.setRating(row.at(first + 8).toInt());
    entry.setName(Database::Util::toString(row.at(first + 9)), true);
    entry.setUser(Database::Util::toString(row.at(first + 10)));
    entry.setSource(Qorm::logEntrySourceFromInternalString(Database::Util::toString(row.at(first + 11))));
    entry.setSourceMetadata(Logging::metadataFromValue(row.at(first + 12)));
    entry.setApproved(row.at(first + 13).toInt() != 0);
    entry.setEvent(QString());
    // This has to come last. The setters above are the same ones that callers use for edits, and
    // an entry fresh from the table must not look changed, or the next updateEntry would write it
    // all back.
    entry.clearDirty();
}

// Expects the order of gCommentColumns. A row with fewer than 8 values gives a default comment
// rather than a partly filled one, and a NULL in replying_to reads as 0.
Qorm::LogEntryCommentThreadData commentFromRow(const QVector<QVariant> &row)
{
    Qorm::LogEntryCommentThreadData comment;
    if (row.size() < 8)
        return comment;
    comment.setCommentId(row.at(0).toInt());
    comment.setEntryId(row.at(1).toInt());
    comment.setCreated(Database::Util::fromDatabaseDate(row.at(2).toDateTime()));
    comment.setEdited(Database::Util::fromDatabaseDate(row.at(3).toDateTime()));
    comment.setUser(Database::Util::toString(row.at(4)));
    comment.setComment(Database::Util::toString(row.at(5)));
    comment.setReplyingTo(row.at(6).toInt());
    comment.setResolved(row.at(7).toInt() != 0);
    return comment;
}

} // namespace

// The scheme used when getEntry or getEntriesForCapture meets an entry without a name. It is a
// shared variable, so a new value changes how later reads name such entries.
Logging::NamingScheme Logging::DEFAULT_NAMING_SCHEME = Logging::MarkerNumber;

// The name is put straight into the text of an UPDATE, where a placeholder can't stand for a
// column, so it must come from these fixed texts and not from input. An unknown field gives an
// empty string, which updateEntry counts as a failure.
QString Logging::fieldName(Qorm::LogEntryField field)
{
    switch (field) {
    case Qorm::LogEntryFieldThumbnail:
        return QStringLiteral("thumbnail");
    case Qorm::LogEntryFieldInTime:
        return QStringLiteral("in_time");
    case Qorm::LogEntryFieldMarkTime:
        return QStringLiteral("mark_time");
    case Qorm::LogEntryFieldOutTime:
        return QStringLiteral("out_time");
    case Qorm::LogEntryFieldCreatedDate:
        return QStringLiteral("created_date");
    case Qorm::LogEntryFieldComment:
        return QStringLiteral("comment");
    case Qorm::LogEntryFieldRating:
        return QStringLiteral("rating");
    case Qorm::LogEntryFieldName:
        return QStringLiteral("name");
    case Qorm::LogEntryFieldUser:
        return QStringLiteral("user");
    case Qorm::LogEntryFieldColor:
        return QStringLiteral("color");
    case Qorm::LogEntryFieldSource:
        return QStringLiteral("source");
    case Qorm::LogEntryFieldSourceMetadata:
        return QStringLiteral("source_metadata");
    case Qorm::LogEntryFieldEvent:
        return QStringLiteral("event");
    case Qorm::LogEntryFieldSequenceEntryID:
        return QStringLiteral("sequence_entry_id");
    case Qorm::LogEntryFieldSequenceID:
        return QStringLiteral("sequence_id");
    case Qorm::LogEntryFieldApproved:
        return QStringLiteral("approved");
    }
    qCWarning(lcLibrary) << "No database field for" << int(field);
    return QString();
}

// The value to bind for a field, in the form the column stores. The two sequence fields have a
// column name but no value here: they end in the warning and an invalid variant, and updateEntry
// turns them away before it gets this far.
QVariant Logging::dbvalue(const Qorm::LogEntryData &entry, Qorm::LogEntryField field)
{
    switch (field) {
    case Qorm::LogEntryFieldThumbnail:
        // A pending thumbnail has no id to store yet, so the column gets a typed NULL; fillEntry
        // reads that back as an empty id.
        if (entry.thumbnailID() == Qorm::PendingThumbnailID)
            return QVariant(QVariant::String);
        return entry.thumbnailID();
    case Qorm::LogEntryFieldInTime:
        return timecodeText(entry.inTime());
    case Qorm::LogEntryFieldMarkTime:
        return timecodeText(entry.markTime());
    case Qorm::LogEntryFieldOutTime:
        return timecodeText(entry.outTime());
    case Qorm::LogEntryFieldCreatedDate:
        return Database::Util::dateToDatabaseValue(entry.createdDate());
    case Qorm::LogEntryFieldComment:
        return entry.comment();
    case Qorm::LogEntryFieldRating:
        // Ratings are stored within 1 to 5 whatever the record holds: 0 is written as 1 and 9 as
        // 5. The record itself keeps its own number until it is read again.
        return qBound(1, entry.rating(), 5);
    case Qorm::LogEntryFieldName:
        return entry.name();
    case Qorm::LogEntryFieldUser:
        return entry.user();
    case Qorm::LogEntryFieldColor:
        return Database::Util::colorToDatabaseValue(entry.color());
    case Qorm::LogEntryFieldSource:
        return Qorm::logEntrySourceToInternalString(entry.source());
    case Qorm::LogEntryFieldSourceMetadata:
        // Missing metadata is stored as NULL and not as JSON text, so that metadataFromValue can
        // give back a null variant for it.
        if (entry.sourceMetadata().isNull())
            return QVariant(QVariant::ByteArray);
        return JSON::VariantToJSON(entry.sourceMetadata());
    case Qorm::LogEntryFieldEvent:
        return entry.event();
    case Qorm::LogEntryFieldApproved:
        return entry.approved();
    case Qorm::LogEntryFieldSequenceEntryID:
    case Qorm::LogEntryFieldSequenceID:
        break;
    }
    qCWarning(lcLibrary) << "No database field for" << int(field);
    return QVariant();
}

// The reverse of dbvalue for source metadata: NULL stays a null variant, other values are parsed
// as JSON text.
QVariant Logging::metadataFromValue(const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    return JSON::JSONToVariant(Database::Util::toString(value));
}

// Checks the capture, gives the entry a uuid if it has none, then inserts the row and its custom
// values in one transaction. The entry gets its database id once the commit has succeeded; a uuid
// made here stays on the entry even when a later step fails.
bool Logging::createEntry(Qorm::LogEntryData &entry)
{
    if (!Database::Util::isValidDatabaseID(entry.captureID()))
        return false;
    if (!captureExists(entry.captureID())) {
        qCWarning(lcLibrary) << "Logging::SQL - no capture" << entry.captureID() << "for a new log entry";
        return false;
    }
    if (entry.uuid().isNull())
        entry.setUuid(createRandomUuid());

    // The row and its custom values stand or fall together.
    const auto transaction = beginTransaction("Logging::SQL - create entry:");
    // From here on, each early return drops the transaction without a commit.
    if (!transaction)
        return false;
    int id = -1;
    // The 15 values must stand in the same order as the columns named in the INSERT below. They
    // are bound by position, so two swapped values of a like type, such as in and mark time, would
    // be stored without an error.
    const QList<QVariant> values
        = {entry.captureID(), uuidToStrippedString(entry.uuid()), dbvalue(entry, Qorm::LogEntryFieldInTime),
            dbvalue(entry, Qorm::LogEntryFieldMarkTime), dbvalue(entry, Qorm::LogEntryFieldOutTime),
            dbvalue(entry, Qorm::LogEntryFieldCreatedDate), dbvalue(entry, Qorm::LogEntryFieldComment),
            dbvalue(entry, Qorm::LogEntryFieldColor), dbvalue(entry, Qorm::LogEntryFieldRating),
            dbvalue(entry, Qorm::LogEntryFieldName), dbvalue(entry, Qorm::LogEntryFieldUser),
            dbvalue(entry, Qorm::LogEntryFieldThumbnail), dbvalue(entry, Qorm::LogEntryFieldSource),
            dbvalue(entry, Qorm::LogEntryFieldSourceMetadata), dbvalue(entry, Qorm::LogEntryFieldApproved)};
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.logging ( chain_id, log_entry_uuid, in_time, mark_time, out_time, "
                           "created_date, comment, color, rating, name, user, thumbnail, source, source_metadata, "
                           "approved ) VALUES( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
            gConnection, values, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Logging::SQL - failed to add Logging database entry";
        return false;
    }
    // The entry's row for custom fields is made sure of before the values are set on it. An answer
    // of Unchanged is fine here; UpdateFailed alone gives up the new entry.
    if (SQL::CustomMetaDataField::ensureCustomFieldEntryExistsForLogEntry(id) == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "Logging::SQL - custom field add failed";
        return false;
    }
    const QMap<QString, QVariant> custom = entry.customData();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
        if (SQL::CustomMetaDataField::CustomLogField::setValue(id, it.key(), it.value())
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Logging::SQL - custom field add failed" << it.key();
            return false;
        }
    }
    SQL::Capture::captureModified(entry.captureID());
    if (!transaction->commit()) {
        qCWarning(lcLibrary) << "Logging::SQL - failed to add Logging database entry";
        return false;
    }
    // Done after the commit, so an entry whose creation failed does not carry the id of a row that
    // was not kept, and keeps its marks.
    entry.setDatabaseEntryID(id);
    entry.clearDirty();
    return true;
}

// Writes the marked fields one statement at a time, with no transaction of its own around them.
// One failing field does not stop the others: those written stay written and lose their marks,
// while a failed field keeps its mark, so a later call can try it again.
Database::Util::UpdateResult Logging::updateEntry(Qorm::LogEntryData &entry)
{
    if (!entry.isDirty())
        return Database::Util::Unchanged;
    if (!Database::Util::isValidDatabaseID(entry.databaseEntryID())) {
        qCWarning(lcLibrary) << "Logging::SQL - no log entry to update:" << entry.databaseEntryID();
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool updated = false;
    for (const int number : entry.dirty()) {
        const auto field = Qorm::LogEntryField(number);
        // The thumbnail is still on its way elsewhere; its mark waits for it.
        if (field == Qorm::LogEntryFieldThumbnail && entry.thumbnailID() == Qorm::PendingThumbnailID)
            continue;
        const QString column = fieldName(field);
        // A field that can't be stored counts as a failure, but the loop goes on so that the
        // remaining fields are still saved.
        if (column.isEmpty() || field == Qorm::LogEntryFieldSequenceEntryID || field == Qorm::LogEntryFieldSequenceID) {
            failed = true;
            continue;
        }
        const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE velmorant.logging SET %1=? WHERE( entry_id=?)").arg(column), gConnection,
            {dbvalue(entry, field), entry.databaseEntryID()});
        // Adds this result to the two running flags, from which the answer for the whole entry is
        // made at the end.
        Database::Util::updateResultHelper(result, failed, updated);
        if (result == Database::Util::UpdateFailed)
            qCWarning(lcLibrary) << "Logging::SQL - field update failed" << column;
        else
            entry.clearDirty(number);
    }
    // Custom fields are marked by key rather than by field number and stored through
    // CustomLogField, but they follow the same rule for marks and share the flags of the loop
    // above.
    for (const QString &key : entry.dirtyCustomFields()) {
        const auto result = Database::Util::UpdateResult(
            SQL::CustomMetaDataField::CustomLogField::setValue(entry.databaseEntryID(), key, entry.customData(key)));
        Database::Util::updateResultHelper(result, failed, updated);
        if (result == Database::Util::UpdateFailed)
            qCWarning(lcLibrary) << "Logging::SQL - custom field update failed" << key;
        else
            entry.clearDirty(key);
    }
    // Reported once for the whole call, and also when some other field failed, since the capture's
    // log has changed either way.
    if (updated)
        SQL::Capture::captureModified(entry.captureID());
    // Failure outranks success: with two fields written and a third refused, the answer is
    // UpdateFailed although two new values are in the table.
    if (failed)
        return Database::Util::UpdateFailed;
    return updated ? Database::Util::Updated : Database::Util::Unchanged;
}

bool Logging::deleteEntry(const Qorm::LogEntryData &entry)
{
    return deleteEntry(entry.databaseEntryID());
}

bool Logging::deleteEntry(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return false;
    // The capture has to be read before the delete, because the entry's row is what links the two;
    // afterwards there would be nothing to look it up from.
    const int captureId = getCaptureForLogEntry(entryId);
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE from velmorant.logging WHERE entry_id=?"), gConnection, {entryId})) {
        qCWarning(lcLibrary) << "Logging::SQL - delete entry - delete failed";
        return false;
    }
    SQL::Capture::captureModified(captureId);
    return true;
}

Qorm::LogEntryData Logging::getEntry(int entryId, bool custom)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return {};
    return getEntry(false, custom, {entryId});
}

Qorm::LogEntryData Logging::getEntry(const QUuid &uuid, bool custom)
{
    // A null uuid names no entry and is answered with a default entry without a query.
    if (uuid.isNull())
        return {};
    // The uuid must be bound in the stripped form that createEntry stores, or the text comparison
    // would find nothing.
    return getEntry(true, custom, {uuidToStrippedString(uuid)});
}

// Takes a row of gEntryColumns: the two ids first, then the 14 fields that fillEntry reads from
// position 2. A shorter row gives a default entry. Custom fields are not part of the row and are
// left to the caller.
Qorm::LogEntryData Logging::entryFromRow(const QVector<QVariant> &row)
{
    Qorm::LogEntryData entry;
    if (row.size() < 16)
        return entry;
    entry.setDatabaseEntryID(Database::Util::dbIdFromVariant(row.at(0)));
    entry.setCaptureID(Database::Util::dbIdFromVariant(row.at(1)));
    fillEntry(entry, row, 2);
    return entry;
}

// Shared by the two public lookups; values holds the one id or uuid text that the chosen condition
// binds. An entry found with a name is done after one pass. One without a name causes its
// capture's entries to be named and is then read again, so the caller sees the stored name. No
// matching row gives a default entry.
Qorm::LogEntryData Logging::getEntry(bool byUuid, bool custom, const QList<QVariant> &values)
{
    const QString statement = QStringLiteral("SELECT %1 FROM velmorant.logging WHERE ").arg(gEntryColumns)
        + (byUuid ? QStringLiteral("log_entry_uuid = ?") : QStringLiteral("entry_id = ?"));
    Qorm::LogEntryData entry;
    for (int pass = 0; pass < 2; ++pass) {
        const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(statement, gConnection, 16, values);
        if (row.size() != 16)
            return {};
        entry = entryFromRow(row.toVector());
        // The second pass is final even if the name is still empty, which keeps an entry that
        // can't be named from being read over and over.
        if (pass > 0 || !entry.name().isEmpty())
            break;
        setLogEntryNamesOnCapture(DEFAULT_NAMING_SCHEME, entry.captureID());
    }
    if (custom)
        entry.setCustomData(SQL::CustomMetaDataField::CustomLogField::allValues(entry.databaseEntryID()));
    return entry;
}

// Finds the clip that an entry falls in by laying the capture's clips out on one running timeline,
// in the order the lookup lists them. The first clip that overlaps the entry's in to out span
// wins, so an entry across two clips belongs to the earlier one. Gives -1 when none overlaps.
int Logging::getClipForEntry(const Qorm::LogEntryData &entry)
{
    if (entry.captureID() == -1)
        return -1;
    const LoggingLookups::Lookups lookups = LoggingLookups::current();
    const Media::TimecodePeriod span(entry.inTime(), entry.outTime());
    Media::TimecodePeriod running;
    for (const int clip : lookups.clipIDsInCapture(entry.captureID())) {
        const Media::TimecodePeriod own = lookups.clipPeriod(clip);
        Media::TimecodePeriod stretch = own;
        // The first clip keeps its own timecode and sets the origin; later clips contribute their
        // length and not their own start. If the first covers frames 0 to 99, the second starts at
        // 100 whatever its timecode says, and an entry from 120 to 130 is found in it.
        if (!running.isNull()) {
            // The clips lie end to end: each starts a frame after the one before ends.
            const Media::Timecode start = running.end() + 1;
            stretch = Media::TimecodePeriod(start, start + int(own.totalFrames()));
        }
        running = stretch;
        // An intersection equal to a default period means that the two do not overlap.
        if (stretch.intersect(span) != Media::TimecodePeriod())
            return clip;
    }
    return -1;
}

// Reads the one column without loading the entry, so unlike getEntry it does not set off any
// naming.
Media::Timecode Logging::getEntryInTime(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return Media::Timecode();
    return timecodeFromText(querySingleString(
        QStringLiteral("SELECT in_time FROM velmorant.logging WHERE entry_id = ?"), gConnection, {entryId}));
}

int Logging::getCaptureForLogEntry(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return -1;
    return querySingleInt(
        QStringLiteral("SELECT chain_id FROM velmorant.logging WHERE entry_id = ?"), gConnection, {entryId});
}

// Lists a capture's entries with their custom data, narrowed to the given sources; no sources set
// means no narrowing. The query names no order for the rows.
QList<Qorm::LogEntryData> Logging::getEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources)
{
    QList<Qorm::LogEntryData> entries;
    if (!Database::Util::isValidDatabaseID(captureId))
        return entries;
    // Names are settled before the rows are read, so that the list below already carries them. The
    // count covers the whole capture and not just the wanted sources, because naming works on the
    // capture as a whole.
    const int unnamed = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.logging WHERE chain_id = ? AND "
                                                      "(name IS NULL OR name = '')"),
        gConnection, {captureId});
    if (unnamed > 0)
        setLogEntryNamesOnCapture(DEFAULT_NAMING_SCHEME, captureId);

    QList<QVariant> values = {captureId};
    values << logEntrySourceValues(sources);
    // The capture is known here, so chain_id is left out: 15 columns, with the uuid at position 1.
    // That is why fillEntry starts at 1 in the loop below and not at 2 as in entryFromRow.
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT entry_id, log_entry_uuid, thumbnail, in_time, mark_time, out_time, created_date, "
                       "comment, color, rating, name, user, source, source_metadata, approved FROM velmorant.logging "
                       "WHERE chain_id = ?")
            + buildQueryForLogEntrySources(sources),
        gConnection, 15, values);
    for (const QueryRow &row : rows) {
        Qorm::LogEntryData entry;
        entry.setDatabaseEntryID(row.at(0).toInt());
        entry.setCaptureID(captureId);
        fillEntry(entry, row, 1);
        entries << entry;
    }
    if (!entries.isEmpty()) {
        // The list of custom fields is the same for all entries, so it is fetched once and passed
        // to each lookup; with no entries it is not fetched at all.
        const QList<Qorm::CustomMetaDataFieldData> fields
            = SQL::CustomMetaDataField::allBasic(Qorm::CustomMetaDataFieldData::Logs);
        for (Qorm::LogEntryData &entry : entries)
            entry.setCustomData(SQL::CustomMetaDataField::CustomLogField::values(entry.databaseEntryID(), fields));
    }
    return entries;
}

// The condition to append after a WHERE that already has a test. No flags give an empty text and
// so no limit; two known sources give " AND ( source = ? OR source = ? )". The brackets keep the
// OR from undoing the capture test before it.
QString Logging::buildQueryForLogEntrySources(QFlags<Qorm::LogEntrySource> sources)
{
    if (sources == QFlags<Qorm::LogEntrySource>())
        return QString();
    const QStringList names = Qorm::logEntrySourcesToInternalStrings(sources);
    // A set of sources none of which exists asks for no entry, not for all of them.
    if (names.isEmpty())
        return QStringLiteral(" AND FALSE");
    QStringList tests;
    for (int i = 0; i < names.size(); ++i)
        tests << QStringLiteral("source = ?");
    return QStringLiteral(" AND ( ") + tests.join(QStringLiteral(" OR ")) + QStringLiteral(" )");
}

// The values for the placeholders of buildQueryForLogEntrySources. Both must be given the same
// flags, as they draw on the same list of names, and these values go after the capture id because
// the condition comes after it in the statement.
QList<QVariant> Logging::logEntrySourceValues(QFlags<Qorm::LogEntrySource> sources)
{
    QList<QVariant> values;
    for (const QString &name : Qorm::logEntrySourcesToInternalStrings(sources))
        values << name;
    return values;
}

// Counts with the same source rule as getEntriesForCapture. An invalid capture id gives -1, which
// a caller can tell from a capture with 0 entries.
int Logging::getCountOfEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources)
{
    if (!Database::Util::isValidDatabaseID(captureId)) {
        qCWarning(lcLibrary) << "Logging::SQL - no capture to count log entries of:" << captureId;
        return -1;
    }
    QList<QVariant> values = {captureId};
    values << logEntrySourceValues(sources);
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.logging WHERE chain_id = ?")
            + buildQueryForLogEntrySources(sources),
        gConnection, values);
}

// Take care with the default flags: an empty set of sources adds no condition, so all of the
// capture's entries are deleted. Flags that match no known source delete nothing.
bool Logging::deleteEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return false;
    QList<QVariant> values = {captureId};
    values << logEntrySourceValues(sources);
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.logging WHERE chain_id=?") + buildQueryForLogEntrySources(sources),
            gConnection, values)) {
        qCWarning(lcLibrary) << "Failed to remove log entries from velmorant database";
        return false;
    }
    return true;
}

// Gives -1 for a null uuid; otherwise it searches by the stripped text, the form in which
// createEntry stores it.
int Logging::databaseIdFromUuid(const QUuid &uuid)
{
    if (uuid.isNull())
        return -1;
    return querySingleInt(QStringLiteral("SELECT entry_id FROM velmorant.logging WHERE log_entry_uuid=?"), gConnection,
        {uuidToStrippedString(uuid)});
}

// Hands over all entries of one capture in a single statement; their ids and comments stay as they
// are. Moving a capture's entries to itself is a success without a write.
bool Logging::moveLogEntriesBetweenCaptures(int fromCaptureId, int toCaptureId)
{
    if (!Database::Util::isValidDatabaseID(fromCaptureId) || !Database::Util::isValidDatabaseID(toCaptureId))
        return false;
    if (fromCaptureId == toCaptureId)
        return true;
    // Entries never go to a capture that is not there.
    if (!captureExists(toCaptureId)) {
        qCWarning(lcLibrary) << "SQL::Logging::moveLogEntriesBetweenCaptures: no capture" << toCaptureId;
        return false;
    }
    // Any result other than UpdateFailed is taken as success.
    if (Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.logging SET chain_id=? WHERE chain_id = ?"),
            gConnection, {toCaptureId, fromCaptureId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Logging::moveLogEntriesBetweenCaptures: failed to move log entries from"
                             << fromCaptureId << "into" << toCaptureId;
        return false;
    }
    return true;
}

// The counterpart for comments of the entry field names: fixed texts that may be put into a
// statement, and an empty string for an unknown field, which the comment update counts as a
// failure.
QString Logging::fieldName(Qorm::LogEntryCommentThreadField field)
{
    switch (int(field)) {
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
    qCWarning(lcLibrary) << "No database field for" << int(field);
    return QString();
}

// The two dates are converted to their database form; the other values are bound as the record
// holds them. An unknown field gives an invalid variant after a warning.
QVariant Logging::dbvalue(const Qorm::LogEntryCommentThreadData &comment, Qorm::LogEntryCommentThreadField field)
{
    switch (int(field)) {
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
    qCWarning(lcLibrary) << "No database field for" << int(field);
    return QVariant();
}

// Refuses a comment whose entry has no row, so that no comment is stored that getCommentThread
// could not reach through an existing entry. The edited date is not part of the insert. The record
// gets its id after the row is in.
bool Logging::createCommentThreadEntry(Qorm::LogEntryCommentThreadData &comment)
{
    if (!Database::Util::isValidDatabaseID(comment.entryId())
        || !Database::Util::isValidDatabaseID(
            QStringLiteral("velmorant"), QStringLiteral("logging"), QStringLiteral("entry_id"), comment.entryId())) {
        qCWarning(lcLibrary) << "Logging::SQL - no log entry for a new comment:" << comment.entryId();
        return false;
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.logging_comments (entry_id, created, user, comment, replying_to, "
                           "resolved) VALUES( ?, ?, ?, ?, ?, ? )"),
            gConnection,
            {comment.entryId(), dbvalue(comment, Qorm::CommentThreadCreated), comment.user(), comment.comment(),
                comment.replyingTo(), comment.resolved()},
            &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Logging::SQL - failed to add Logging database entry";
        return false;
    }
    comment.setCommentId(id);
    return true;
}

// Ordered by creation time, with the id to settle ties: comments 7 and 8 written at the same
// stored time come out as 7, then 8, on each call.
QList<Qorm::LogEntryCommentThreadData> Logging::getCommentThread(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return {};
    // Replies come after what they answer: the thread in the order it was written.
    const QList<QueryRow> rows = queryRows(QStringLiteral("SELECT %1 FROM velmorant.logging_comments WHERE entry_id "
                                                          "= ? ORDER BY created, comment_id")
                                               .arg(gCommentColumns),
        gConnection, 8, {entryId});
    QList<Qorm::LogEntryCommentThreadData> thread;
    for (const QueryRow &row : rows)
        thread << commentFromRow(row);
    return thread;
}

Qorm::LogEntryCommentThreadData Logging::getCommentThreadEntry(int commentId)
{
    if (!Database::Util::isValidDatabaseID(commentId))
        return {};
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM velmorant.logging_comments WHERE comment_id = ?").arg(gCommentColumns),
        gConnection, 8, {commentId});
    // No row with that id gives a default comment.
    if (row.size() != 8)
        return {};
    return commentFromRow(row.toVector());
}

// An invalid entry id gives -1 after a warning, apart from the 0 of an entry without comments.
int Logging::getCommentThreadCount(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "Logging::SQL - no log entry to count comments of:" << entryId;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.logging_comments WHERE entry_id = ?"), gConnection, {entryId});
}

// Works like the update of an entry: one statement per marked field, a failure does not stop the
// rest, and a failed field keeps its mark for another try. It does not report the capture as
// modified.
Database::Util::UpdateResult Logging::updateEntry(Qorm::LogEntryCommentThreadData &comment)
{
    if (!comment.isDirty())
        return Database::Util::Unchanged;
    if (!Database::Util::isValidDatabaseID(comment.commentId())) {
        qCWarning(lcLibrary) << "Logging::SQL - no comment to update:" << comment.commentId();
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool updated = false;
    for (const int number : comment.dirty()) {
        const auto field = Qorm::LogEntryCommentThreadField(number);
        const QString column = fieldName(field);
        if (column.isEmpty()) {
            failed = true;
            continue;
        }
        const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE velmorant.logging_comments SET %1=? WHERE( comment_id=?)").arg(column), gConnection,
            {dbvalue(comment, field), comment.commentId()});
        Database::Util::updateResultHelper(result, failed, updated);
        if (result == Database::Util::UpdateFailed)
            qCWarning(lcLibrary) << "Logging::SQL - field update failed" << column;
        else
            comment.clearSpecificDirty(number);
    }
    // As with entries, a single failed field makes the whole answer UpdateFailed, even if others
    // were stored.
    if (failed)
        return Database::Util::UpdateFailed;
    return updated ? Database::Util::Updated : Database::Util::Unchanged;
}

// Removes the one row by its id; the statement does not look at replies that name this comment in
// replying_to.
bool Logging::deleteComment(int commentId)
{
    if (!Database::Util::isValidDatabaseID(commentId))
        return false;
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.logging_comments  WHERE( comment_id=?)"), gConnection, {commentId})) {
        qCWarning(lcLibrary) << "Logging::SQL - delete comment - failed";
        return false;
    }
    return true;
}

} // namespace SQL
