/*
 * Stores and loads sequences with their entries, versions, clones and owners in qorm_bins, and
 * keeps each sequence row paired with an asset row that carries its UUID, version and revision.
 * Reads turn a fixed-order row into a record and clear its dirty marks; updates go the other way,
 * building one UPDATE from the marked fields and clearing those marks after success. Writes of
 * several steps hold a transaction in a local pointer, so an early return leaves without the
 * commit. The entry insert does not touch the revision; its callers raise it once their rows are
 * in. Ownership is the owner_id column alone, where NULL means free.
 */
#include "database/projects/Sequence.h"
#include "LibraryLogging.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/projects/Projects.h"
#include "database/projects/SequenceCells.h"
#include "database/projects/SequenceMarkers.h"
#include "database/users/User.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "util/uuid/Uuid.h"

#include <QDateTime>
#include <QHash>

#include <memory>

namespace SQL {

namespace {

// Handed to each query helper and transaction below as the connection to use. The statements name
// the schema themselves as well, so the two have to agree.
const QString gBins = QStringLiteral("qorm_bins");

// The server refuses statements of more than 65,535 placeholders.
constexpr int gIdBatch = 10000;

// getSequenceEntry picks its cells by position from this list, so a column added or moved here
// means changing its indexes and its count of 10. getSequenceEntries spells out a different order
// of its own, read by entryFromRow.
const QString gEntryColumns = QStringLiteral("sequence_entry_id, clip_id, name, thumbnail, timecode_start, "
                                             "timecode_end, comment, sequence_id, entry_index, sequence_entry_uuid");

// Null when no transaction could be started; callers test for that before their first write. The
// caller has to keep the pointer alive until commit, since the writes in between belong to it.
std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    return Database::beginTransaction(gBins, function, lcLibrary);
}

bool commit(Database::Transaction &transaction, const char *function)
{
    return Database::commitTransaction(transaction, function, lcLibrary);
}

using SequenceCells::dateFrom;
using SequenceCells::intFrom;
using SequenceCells::timecodeFrom;
using SequenceCells::timecodeText;

// Text that is no UUID gives the null UUID, as QUuid does, rather than an error.
QUuid uuidFrom(const QVariant &value)
{
    return QUuid(Database::Util::toString(value));
}

// COUNT(*) yields a row even when nothing matches, so a missing sequence reads as 0 and the test
// for more than 0 fails.
bool sequenceExists(int sequenceId)
{
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM qorm_bins.sequences WHERE( sequence_id=? )"), gBins, {sequenceId})
        > 0;
}

// A free sequence and a missing row are not told apart here. Callers cope by comparing with an id
// already known to be valid, or by treating 0 and less as no owner.
int storedOwner(int sequenceId)
{
    return querySingleInt(
        QStringLiteral("SELECT owner_id FROM qorm_bins.sequences WHERE( sequence_id=? )"), gBins, {sequenceId});
}

// The entry row alone; the caller raises the revision.
bool insertEntry(Qorm::SequenceEntryData &entry)
{
    // The UUID is settled before the insert because the row stores it. Copying code relies on
    // this: it sets a null UUID on the record and gets a fresh one here instead of repeating the
    // source's.
    if (entry.uuid().isNull())
        entry.setUuid(createRandomUuid());
    int id = -1;
    // The values must follow the column list one by one. A negative index means no position and is
    // bound as an integer NULL; index 0 is a real position and is stored as such.
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO qorm_bins.sequence_entries ( clip_id, sequence_id, entry_index, timecode_start, "
                       "timecode_end, name, comment, sequence_entry_uuid )  VALUES ( ?, ?, ?, ?, ?, ?, ?, ? )"),
        gBins,
        {entry.clipID(), entry.sequenceID(),
            entry.indexInSequence() < 0 ? QVariant(QVariant::Int) : QVariant(entry.indexInSequence()),
            timecodeText(entry.start()), timecodeText(entry.end()), entry.name(), entry.comment(),
            uuidToStrippedString(entry.uuid())},
        &id);
    if (!inserted || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SequenceEntry::add: failed to insert new entry";
        return false;
    }
    // The id is set only after a successful insert, so a record whose insert failed still counts
    // as not stored.
    entry.setDatabaseEntryID(id);
    entry.clearDirty();
    return true;
}

// Both row readers go through here with cells picked from different column orders, so the
// arguments are named cells and not a row. The caller still has to add the entry id, sequence,
// index and UUID, and then clear the dirty marks.
Qorm::SequenceEntryData entryFromCells(const QVariant &clipId, const QVariant &start, const QVariant &end,
    const QVariant &name, const QVariant &thumbnail, const QVariant &comment)
{
    return Qorm::SequenceEntryData(intFrom(clipId, -1), timecodeFrom(start), timecodeFrom(end),
        Database::Util::toString(name), Database::Util::toString(thumbnail), Database::Util::toString(comment));
}

// A marker must match both the source sequence and the source entry; the two filters then narrow
// the choice. With onlyReviewMarkers set and approved holding false, only review markers that are
// not approved pass. An absent approved lets both states through.
bool markerChosen(const Qorm::SequenceMarkerData &marker, int sourceEntryId, int sourceSequenceId,
    bool onlyReviewMarkers, const Maybe<bool> &approved)
{
    if (marker.sequenceID() != sourceSequenceId || marker.sequenceEntryID() != sourceEntryId)
        return false;
    if (onlyReviewMarkers && marker.source() != Qorm::LogEntrySourceReviewApprove)
        return false;
    return approved.isAbsent() || marker.approved() == approved.value();
}

// The chosen markers of the source entry, read before, copied onto the new entry; the caller
// holds the transaction.
bool copyMarkers(const QList<Qorm::SequenceMarkerData> &markers, const Qorm::SequenceEntryData &newEntry,
    int sourceEntryId, int sourceSequenceId, bool onlyReviewMarkers, const Maybe<bool> &approved, bool copyComments)
{
    for (const Qorm::SequenceMarkerData &marker : markers) {
        if (!markerChosen(marker, sourceEntryId, sourceSequenceId, onlyReviewMarkers, approved))
            continue;
        // Works on a copy that points at the new entry and its sequence. Dropping the UUID and the
        // id makes it a new marker, so the source marker's row is left as it is.
        Qorm::SequenceMarkerData copy = marker;
        copy.setSequenceEntryID(newEntry.databaseEntryID());
        copy.setSequenceID(newEntry.sequenceID());
        copy.setUuid(QUuid());
        copy.setDatabaseEntryID(-1);
        if (!SequenceMarkers::insertCopy(copy))
            return false;
        if (!copyComments)
            continue;
        // The thread is read by the source marker's id and attached to the copy's id. The copy
        // must therefore be stored first, as its id is not known before insertCopy has run.
        for (Qorm::LogEntryCommentThreadData comment : SequenceMarkers::getCommentThread(marker.databaseEntryID())) {
            comment.setEntryId(copy.databaseEntryID());
            if (!SequenceMarkers::createSequenceMarkerComment(comment))
                return false;
        }
    }
    return true;
}

} // namespace

// Column names cannot be bound as placeholders, so they are pasted into the statement text, and
// these fixed literals are the only source for them. An unhandled field gives an empty name: the
// single-field update then fails, while the update of all marked fields skips it.
QString Sequence::sequenceEntryFieldName(Qorm::SequenceEntryField field)
{
    switch (field) {
    case Qorm::SequenceEntryClipID:
        return QStringLiteral("clip_id");
    case Qorm::SequenceEntryStart:
        return QStringLiteral("timecode_start");
    case Qorm::SequenceEntryEnd:
        return QStringLiteral("timecode_end");
    case Qorm::SequenceEntryName:
        return QStringLiteral("name");
    case Qorm::SequenceEntryComment:
        return QStringLiteral("comment");
    case Qorm::SequenceEntryThumbnail:
        return QStringLiteral("thumbnail");
    case Qorm::SequenceEntrySequenceID:
        return QStringLiteral("sequence_id");
    case Qorm::SequenceEntryIndexInSequence:
        return QStringLiteral("entry_index");
    }
    qCWarning(lcLibrary) << "Don't know field name for " << static_cast<int>(field);
    return QString();
}

// Partner of sequenceEntryFieldName: the value must suit the column that function names for the
// same field, so a new field needs a case in both. Ids go through idOrNull.
QVariant Sequence::sequenceEntryFieldValue(Qorm::SequenceEntryData entry, Qorm::SequenceEntryField field)
{
    switch (field) {
    case Qorm::SequenceEntryClipID:
        return Database::Util::idOrNull(entry.clipID());
    case Qorm::SequenceEntryStart:
        return timecodeText(entry.start());
    case Qorm::SequenceEntryEnd:
        return timecodeText(entry.end());
    case Qorm::SequenceEntryName:
        return entry.name();
    case Qorm::SequenceEntryComment:
        return entry.comment();
    case Qorm::SequenceEntryThumbnail:
        return entry.thumbnailID();
    case Qorm::SequenceEntrySequenceID:
        return Database::Util::idOrNull(entry.sequenceID());
    case Qorm::SequenceEntryIndexInSequence:
        // The same rule as in the insert: a negative index is written as NULL, so creating and
        // updating an entry store a missing position alike.
        return entry.indexInSequence() < 0 ? QVariant(QVariant::Int) : QVariant(entry.indexInSequence());
    }
    qCWarning(lcLibrary) << "SequenceEnry::fieldValue - unhandled field" << static_cast<int>(field);
    return QVariant();
}

// Gives a column only to fields that live in exactly one column of qorm_bins.sequences. Callers
// have to check for the empty text before building a statement from it.
QString Sequence::sequenceFieldName(Qorm::SequenceField field)
{
    switch (field) {
    case Qorm::SequenceFieldName:
        return QStringLiteral("name");
    case Qorm::SequenceFieldOwner:
        return QStringLiteral("owner_id");
    case Qorm::SequenceFieldVideoFrameRate:
        return QStringLiteral("video_frame_rate");
    case Qorm::SequenceFieldAaf:
        return QStringLiteral("aaf");
    case Qorm::SequenceFieldAafWriteTime:
        return QStringLiteral("aaf_write_time");
    case Qorm::SequenceFieldVrokEdit:
        return QStringLiteral("vrok_edit");
    case Qorm::SequenceFieldVrokEditWriteTime:
        return QStringLiteral("vrok_edit_write_time");
    case Qorm::SequenceFieldProxyFile:
        return QStringLiteral("proxy");
    case Qorm::SequenceFieldProxyWriteTime:
        return QStringLiteral("proxy_write_time");
    case Qorm::SequenceFieldXml:
        return QStringLiteral("xml");
    case Qorm::SequenceFieldXmlWriteTime:
        return QStringLiteral("xml_write_time");
    // A timecode period spans two columns, timecode_start and timecode_end, which updateSequence
    // writes itself. The project is no column of this table at all; getSequence derives it from
    // the project items that hold the sequence.
    case Qorm::SequenceFieldTimecodePeriod:
    case Qorm::SequenceFieldProjectID:
        break;
    }
    qCWarning(lcLibrary) << "Don't know field name for " << static_cast<int>(field);
    return QString();
}

QVariant Sequence::sequenceFieldValue(const Qorm::SequenceData &sequence, Qorm::SequenceField field)
{
    switch (field) {
    case Qorm::SequenceFieldName:
        return sequence.name();
    case Qorm::SequenceFieldOwner:
        return Database::Util::idOrNull(sequence.owner().ownerID());
    case Qorm::SequenceFieldVideoFrameRate:
        // Stored as rational text, which sequenceFromRow reads back with fromRationalString. Both
        // sides must keep to the same form.
        return sequence.videoFrameRate().toRationalString();
    case Qorm::SequenceFieldAaf:
        return sequence.aaf();
    case Qorm::SequenceFieldAafWriteTime:
        return Database::Util::dateToDatabaseValue(sequence.aafWriteTime());
    case Qorm::SequenceFieldVrokEdit:
        return sequence.vrokEdit();
    case Qorm::SequenceFieldVrokEditWriteTime:
        return Database::Util::dateToDatabaseValue(sequence.vrokEditWriteTime());
    case Qorm::SequenceFieldProxyFile:
        return sequence.proxyFile();
    case Qorm::SequenceFieldProxyWriteTime:
        return Database::Util::dateToDatabaseValue(sequence.proxyWriteTime());
    case Qorm::SequenceFieldXml:
        return sequence.xml();
    case Qorm::SequenceFieldXmlWriteTime:
        return Database::Util::dateToDatabaseValue(sequence.xmlWriteTime());
    case Qorm::SequenceFieldTimecodePeriod:
    case Qorm::SequenceFieldProjectID:
        break;
    }
    qCWarning(lcLibrary) << "Sequence::fieldValue - unhandled field" << static_cast<int>(field);
    return QVariant();
}

// Sequence entries.

bool Sequence::createSequenceEntry(Qorm::SequenceEntryData &entry)
{
    // Checked up front so that an entry naming a sequence without a row is refused before the
    // insert is tried and before the record receives a UUID.
    if (!Database::Util::isValidDatabaseID(entry.sequenceID()) || !sequenceExists(entry.sequenceID())) {
        qCWarning(lcLibrary) << "SequenceEntry::add: no sequence" << entry.sequenceID();
        return false;
    }
    if (!insertEntry(entry))
        return false;
    // Raised only once the row is in. The call returns nothing, so the result tells about the
    // entry's insert and not about the revision.
    updateRevision(entry.sequenceID());
    return true;
}

// Writes the one field asked for, whether or not it is marked dirty, and clears only that mark;
// other pending changes on the record stay pending. Unlike updateSequenceEntry it also accepts the
// sequence id as a field.
Database::Util::UpdateResult Sequence::updateSequenceEntryField(
    Qorm::SequenceEntryData &entry, Qorm::SequenceEntryField field)
{
    if (!Database::Util::isValidDatabaseID(entry.databaseEntryID())) {
        qCWarning(lcLibrary) << "SQL::SequenceEntry::update: can update when it hasn't been added";
        return Database::Util::UpdateFailed;
    }
    const QString column = sequenceEntryFieldName(field);
    if (column.isEmpty())
        return Database::Util::UpdateFailed;
    const QVariant value = sequenceEntryFieldValue(entry, field);
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE qorm_bins.sequence_entries SET %1=? WHERE( sequence_entry_id=?)").arg(column), gBins,
        {value, entry.databaseEntryID()});
    // Returning here keeps the dirty mark, so the change is still pending and a later update can
    // write it.
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SequenceEntry::updateField: failed to update" << column << "to" << value;
        return result;
    }
    entry.clearDirty(field);
    updateRevision(entry.sequenceID());
    return result;
}

Database::Util::UpdateResult Sequence::updateSequenceEntry(Qorm::SequenceEntryData &entry)
{
    if (!entry.isDirty())
        return Database::Util::Unchanged;
    if (!Database::Util::isValidDatabaseID(entry.databaseEntryID())) {
        qCWarning(lcLibrary) << "SQL::SequenceEntry::update: can't update when it hasn't been added";
        return Database::Util::UpdateFailed;
    }
    QStringList assignments;
    QList<QVariant> values;
    QList<int> written;
    // Collects the marked fields into a single statement. With name and comment marked, the SET
    // part becomes "name=?" and "comment=?" joined by a comma, and three values are bound: the two
    // fields and then the entry id.
    for (const int number : entry.dirty()) {
        const auto field = static_cast<Qorm::SequenceEntryField>(number);
        // Moving an entry to another sequence is not part of this update. The field is left out of
        // written too, so its mark stays; if it is the only one, the result is Unchanged and no
        // statement runs.
        if (field == Qorm::SequenceEntrySequenceID)
            continue;
        const QString column = sequenceEntryFieldName(field);
        if (column.isEmpty())
            continue;
        assignments << QStringLiteral("%1=?").arg(column);
        values << sequenceEntryFieldValue(entry, field);
        written << number;
    }
    if (assignments.isEmpty())
        return Database::Util::Unchanged;
    // Has to come last, because the placeholder of the WHERE clause follows all those of the SET
    // clause.
    values << entry.databaseEntryID();
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE qorm_bins.sequence_entries SET %1 WHERE( sequence_entry_id=?)")
            .arg(assignments.join(QStringLiteral(", "))),
        gBins, values);
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SequenceEntry::update - field update failed";
        return result;
    }
    // Goes through the list of fields written rather than entry.dirty(), so skipped fields keep
    // their marks and the set is not altered while it is being walked.
    for (const int number : written)
        entry.clearDirty(number);
    updateRevision(entry.sequenceID());
    return result;
}

// byUuid chooses the column compared, and values must hold exactly one value of that kind: the
// stripped UUID text or the entry id. No match or a failed query shows as a row of another size
// and gives the empty record.
Qorm::SequenceEntryData Sequence::getSequenceEntry(bool byUuid, const QList<QVariant> &values)
{
    const QString statement = QStringLiteral("SELECT %1 FROM qorm_bins.sequence_entries WHERE ").arg(gEntryColumns)
        + (byUuid ? QStringLiteral("sequence_entry_uuid=?") : QStringLiteral("sequence_entry_id=?"));
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(statement, gBins, 10, values);
    if (row.size() != 10)
        return {};
    // The indexes follow gEntryColumns: 1 is the clip, 4 and 5 the timecodes, 2 the name, 3 the
    // thumbnail and 6 the comment.
    Qorm::SequenceEntryData entry = entryFromCells(row.at(1), row.at(4), row.at(5), row.at(2), row.at(3), row.at(6));
    entry.setDatabaseEntryID(Database::Util::dbIdFromVariant(row.at(0)));
    entry.setIndexInSequence(Database::Util::dbIdFromVariant(row.at(7)), intFrom(row.at(8), 0));
    entry.setUuid(uuidFrom(row.at(9)));
    // Comes after the last setter, so a record just read has nothing pending and an update of it
    // writes nothing.
    entry.clearDirty();
    return entry;
}

Qorm::SequenceEntryData Sequence::getSequenceEntry(const QUuid &uuid)
{
    if (uuid.isNull())
        return {};
    // The lookup uses the stripped form because insertEntry stores the UUID that way; text in
    // another form would not match the column.
    const Qorm::SequenceEntryData entry = getSequenceEntry(true, {uuidToStrippedString(uuid)});
    if (!entry.isValid())
        qCDebug(lcLibrary) << "SQL::Sequence::getSequence: no sequence entry with uuid" << uuidToStrippedString(uuid);
    return entry;
}

Qorm::SequenceEntryData Sequence::getSequenceEntry(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return {};
    const Qorm::SequenceEntryData entry = getSequenceEntry(false, {entryId});
    if (!entry.isValid())
        qCDebug(lcLibrary) << "SQL::Sequence::getSequenceEntry: no sequence entry with id" << entryId;
    return entry;
}

// Expects the column order of getSequenceEntries, where the sequence id and index come first and
// the entry id is third. A row with fewer than ten cells gives the empty record.
Qorm::SequenceEntryData Sequence::entryFromRow(const QueryRow &row, int sequenceId)
{
    if (row.size() < 10)
        return {};
    Qorm::SequenceEntryData entry = entryFromCells(row.at(3), row.at(6), row.at(7), row.at(4), row.at(5), row.at(8));
    entry.setDatabaseEntryID(Database::Util::dbIdFromVariant(row.at(2)));
    // A sequence id above 0 given by the caller wins over the row's own first cell. With 0 or less
    // the id is taken from the row, for callers whose rows span several sequences.
    entry.setIndexInSequence(
        sequenceId > 0 ? sequenceId : Database::Util::dbIdFromVariant(row.at(0)), intFrom(row.at(1), 0));
    entry.setUuid(uuidFrom(row.at(9)));
    entry.clearDirty();
    return entry;
}

QList<Qorm::SequenceEntryData> Sequence::getSequenceEntries(int sequenceId)
{
    QList<Qorm::SequenceEntryData> entries;
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return entries;
    // Entries that share an index fall back to their id, so the order stays the same from one read
    // to the next. The versions and clones depend on it, since they number entries by their place
    // in this list.
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT sequence_id, entry_index, sequence_entry_id, clip_id, name, thumbnail, timecode_start, "
                       "timecode_end, comment, sequence_entry_uuid FROM qorm_bins.sequence_entries WHERE sequence_id "
                       "= ? ORDER BY entry_index, sequence_entry_id"),
        gBins, 10, {sequenceId});
    entries.reserve(rows.size());
    for (const QueryRow &row : rows)
        entries.append(entryFromRow(row, sequenceId));
    return entries;
}

// Answers 0 for an id that is not valid, where most id lookups of this class answer -1. Callers
// should test for a valid id and not compare with -1.
int Sequence::getSequenceForEntry(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return 0;
    return querySingleInt(
        QStringLiteral("SELECT sequence_id FROM qorm_bins.sequence_entries WHERE( sequence_entry_id=? )"), gBins,
        {entryId});
}

bool Sequence::deleteSequenceEntry(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId))
        return false;
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.sequence_entries WHERE sequence_entry_id=?"), gBins, {entryId})) {
        qCWarning(lcLibrary) << "Failed to remove entry from qorm_bins database" << entryId;
        return false;
    }
    return true;
}

bool Sequence::deleteSequenceEntries(const QList<int> &entryIds)
{
    // Nothing to delete counts as success, and it also keeps an empty IN () list, which is a
    // syntax error, from being sent.
    if (entryIds.isEmpty())
        return true;
    auto transaction = beginTransaction("SQL::Sequence::deleteSequenceEntries");
    if (!transaction)
        return false;
    // Splits long lists to stay below the placeholder limit. For 25,000 ids the statements take
    // 10,000, 10,000 and 5,000, as mid() stops at the end of the list. All batches share the
    // transaction, so a failure in the third also undoes the first two.
    for (int from = 0; from < entryIds.size(); from += gIdBatch) {
        const QList<int> batch = entryIds.mid(from, gIdBatch);
        QList<QVariant> values;
        values.reserve(batch.size());
        for (const int id : batch)
            values << id;
        // The number of placeholders comes from the same batch as the bound values; the two must
        // match or the statement cannot run.
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM qorm_bins.sequence_entries WHERE (sequence_entry_id IN (%1) )")
                    .arg(Database::Util::positionalBindingString(batch.size())),
                gBins, values)) {
            qCWarning(lcLibrary) << "Failed to remove entries from qorm_bins database" << entryIds;
            return false;
        }
    }
    return commit(*transaction, "SQL::Sequence::deleteSequenceEntries");
}

// Sequences.

bool Sequence::createSequence(Qorm::SequenceData &sequence)
{
    qCDebug(lcLibrary) << "SQL::Sequence::createSequence:" << sequence.name();
    // An owner id of 1 or more is taken as it is; the name is looked up only when there is none.
    // If neither leads to a user, the typed NULL remains and the sequence is created free instead
    // of being refused.
    QVariant owner(QVariant::Int);
    if (sequence.owner().ownerID() >= 1) {
        owner = sequence.owner().ownerID();
    } else if (!sequence.owner().name().isEmpty()) {
        const int userId = SQL::User::userID(sequence.owner().name());
        if (userId >= 1)
            owner = userId;
    }

    auto transaction = beginTransaction("SQL::Sequence::createSequence");
    if (!transaction)
        return false;
    // On failure the record goes back to what it was: the rolled-back asset row has no id.
    const Qorm::AssetData assetBefore = sequence.assetData();
    // The sequence row stores the asset's id, so the asset has to be written first. A record that
    // already carries a valid asset keeps it and no second one is made.
    if (!sequence.assetData().isValid()) {
        sequence.assetData().setAssetDataType(Qorm::SequenceAssetType);
        if (!SQL::Asset::createAsset(sequence.assetData())) {
            qCWarning(lcLibrary) << "SQL::Sequence::addSequence: failed to create the sequence's asset";
            sequence.setAssetData(assetBefore);
            return false;
        }
    }

    // Without a period both timecode columns are stored as NULL, and sequenceFromRow then leaves
    // the period unset. A period that starts at zero is still a period and is written as text.
    const bool hasPeriod = !sequence.timecodePeriod().isNull();
    const QVariant nullText(QVariant::String);
    int id = -1;
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO qorm_bins.sequences ( name, asset_id, owner_id, aaf, aaf_write_time, xml, "
                       "xml_write_time, vrok_edit, vrok_edit_write_time, proxy, proxy_write_time, video_frame_rate, "
                       "timecode_start, timecode_end ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
        gBins,
        {sequence.name(), sequence.assetData().assetID(), owner, sequence.aaf(),
            Database::Util::dateToDatabaseValue(sequence.aafWriteTime()), sequence.xml(),
            Database::Util::dateToDatabaseValue(sequence.xmlWriteTime()), sequence.vrokEdit(),
            Database::Util::dateToDatabaseValue(sequence.vrokEditWriteTime()), sequence.proxyFile(),
            Database::Util::dateToDatabaseValue(sequence.proxyWriteTime()),
            sequence.videoFrameRate().isNull() ? nullText : QVariant(sequence.videoFrameRate().toRationalString()),
            hasPeriod ? QVariant(timecodeText(sequence.timecodePeriod().start())) : nullText,
            hasPeriod ? QVariant(timecodeText(sequence.timecodePeriod().end())) : nullText},
        &id);
    if (!inserted || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::Sequence::addSequence: failed to insert sequence";
        sequence.setAssetData(assetBefore);
        return false;
    }
    if (!commit(*transaction, "SQL::Sequence::createSequence")) {
        sequence.setAssetData(assetBefore);
        return false;
    }
    // The ids reach the record only after the commit, so a failed one leaves it without a sequence
    // id. Entries held by the record are not written here; the copying methods insert them
    // afterwards, when this id is known.
    sequence.setSequenceID(id);
    sequence.assetData().setSequenceID(id);
    sequence.clearDirty();
    return true;
}

Qorm::SequenceData Sequence::getSequence(int sequenceId, bool customDefaults)
{
    // Also catches the -1 that the lookup by asset UUID passes on when it finds nothing.
    if (sequenceId < 0)
        return {};
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT sequence_id, name, video_frame_rate, asset_id, aaf, aaf_write_time, xml, "
                       "xml_write_time, vrok_edit, vrok_edit_write_time, proxy, proxy_write_time, timecode_start, "
                       "timecode_end, owner_id FROM qorm_bins.sequences WHERE sequence_id=?"),
        gBins, 15, {sequenceId});
    if (row.size() != 15)
        return {};

    // The helper fills what the row itself holds. The asset id in cell 3 and the owner in cell 14
    // are resolved here, as each takes further lookups.
    Qorm::SequenceData sequence = sequenceFromRow(row);
    const int assetId = Database::Util::dbIdFromVariant(row.at(3));
    if (Database::Util::isValidDatabaseID(assetId)) {
        sequence.setAssetData(SQL::Asset::getAsset(assetId, customDefaults));
        sequence.assetData().setSequenceID(sequenceId);
    }
    sequence.setOwner(SQL::Projects::owner(SQL::Projects::idFromValue(row.at(14))));
    // The project is set only when it is unambiguous. A sequence held by one project gets that id;
    // one held by two projects, or by none, keeps the record's default.
    const QList<int> projects = SQL::Projects::projectIDsForSequence(sequenceId);
    if (projects.size() == 1)
        sequence.setProjectID(projects.first());
    sequence.setEntries(getSequenceEntries(sequence.sequenceID()));
    // Needed a second time: the asset, owner, project and entries were set after sequenceFromRow
    // had cleared the marks.
    sequence.clearDirty();
    return sequence;
}

// Converts the 15 columns in the order getSequence selects them, without running a statement.
// Cells 3 (asset) and 14 (owner) are left to the caller; any other number of cells gives the empty
// record.
Qorm::SequenceData Sequence::sequenceFromRow(const QList<QVariant> &row)
{
    if (row.size() != 15)
        return {};
    Qorm::SequenceData sequence;
    sequence.setSequenceID(Database::Util::dbIdFromVariant(row.at(0)));
    sequence.setName(Database::Util::toString(row.at(1)));
    // A NULL rate is left unset instead of being parsed, matching the NULL that createSequence
    // writes for a null rate.
    if (!row.at(2).isNull())
        sequence.setVideoFrameRate(Media::FrameRate::fromRationalString(Database::Util::toString(row.at(2))));
    sequence.setAaf(Database::Util::toString(row.at(4)));
    sequence.setAafWriteTime(dateFrom(row.at(5)));
    sequence.setXml(Database::Util::toString(row.at(6)));
    sequence.setXmlWriteTime(dateFrom(row.at(7)));
    sequence.setVrokEdit(Database::Util::toString(row.at(8)));
    sequence.setVrokEditWriteTime(dateFrom(row.at(9)));
    sequence.setProxyFile(Database::Util::toString(row.at(10)));
    sequence.setProxyWriteTime(dateFrom(row.at(11)));

    Media::Timecode start = timecodeFrom(row.at(12));
    const Media::Timecode end = timecodeFrom(row.at(13));
    // An end without a start is read as a period from frame 0 at the end's own frame rate: an end
    // of 00:01:00:00 at 25 fps gives 00:00:00:00 to 00:01:00:00. A start without an end gives no
    // period, since no length can be derived from it.
    if (start.isNull() && !end.isNull())
        start = Media::Timecode::fromFrameCount(0, end.frameRate());
    if (!start.isNull() && !end.isNull())
        sequence.setTimecodePeriod(Media::TimecodePeriod(start, end));

    sequence.clearDirty();
    return sequence;
}

Qorm::SequenceData Sequence::getSequence(const QUuid &assetUuid, bool customDefaults)
{
    return getSequence(sequenceDatabaseIdFromUuid(assetUuid), customDefaults);
}

// The UUID is that of the asset, so the way to the sequence id goes through the asset record.
int Sequence::sequenceDatabaseIdFromUuid(const QUuid &assetUuid)
{
    if (assetUuid.isNull())
        return -1;
    const Qorm::AssetData asset = SQL::Asset::getAsset(assetUuid, true);
    return asset.isValid() ? asset.sequenceID() : -1;
}

// Gathers the marked fields, writes the row and the asset in one transaction, and touches the
// caller's record only after the commit. On any failure the marks are still there and the same
// call can be repeated.
Database::Util::UpdateResult Sequence::updateSequence(Qorm::SequenceData &sequence)
{
    const int sequenceId = sequence.sequenceID();
    if (!Database::Util::isValidDatabaseID(sequenceId)) {
        qCWarning(lcLibrary) << "SQL::Sequence::update: can't update when it hasn't been added";
        return Database::Util::UpdateFailed;
    }
    QStringList assignments;
    QList<QVariant> values;
    QList<int> written;
    for (const int number : sequence.dirty()) {
        const auto field = static_cast<Qorm::SequenceField>(number);
        if (field == Qorm::SequenceFieldProjectID)
            continue;
        // One field fills two columns: with the name and the period marked there are three
        // assignments and three values, but only two entries in written. Start and end are thus
        // written together.
        if (field == Qorm::SequenceFieldTimecodePeriod) {
            assignments << QStringLiteral("timecode_start=?") << QStringLiteral("timecode_end=?");
            values << timecodeText(sequence.timecodePeriod().start()) << timecodeText(sequence.timecodePeriod().end());
            written << number;
            continue;
        }
        const QString column = sequenceFieldName(field);
        if (column.isEmpty())
            continue;
        assignments << QStringLiteral("%1=?").arg(column);
        values << sequenceFieldValue(sequence, field);
        written << number;
    }
    // A copy, because preparing and writing the asset changes it. The record receives it back only
    // after the commit and otherwise keeps its own unaltered asset.
    Qorm::AssetData asset = sequence.assetData();
    if (assignments.isEmpty() && !asset.isDirty())
        return Database::Util::Unchanged;

    auto transaction = beginTransaction("SQL::Sequence::updateSequence");
    if (!transaction)
        return Database::Util::UpdateFailed;
    // An UPDATE that matches no row looks the same as one that changed nothing. This check turns a
    // missing sequence into a failure instead of Unchanged.
    if (!sequenceExists(sequenceId)) {
        qCWarning(lcLibrary) << "SQL::Sequence::update: no sequence" << sequenceId;
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool changed = false;
    if (!assignments.isEmpty()) {
        values << sequenceId;
        const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.sequences SET %1 WHERE( sequence_id=?)")
                .arg(assignments.join(QStringLiteral(", "))),
            gBins, values);
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SequenceEntry::update - field update failed";
            return result;
        }
        Database::Util::updateResultHelper(result, failed, changed);
    }
    // The asset's own changes (a comment, custom values) and, when the sequence changed, the raise
    // of its revision.
    if (asset.isValid()) {
        if (changed)
            asset.setModified(true);
        Database::Util::updateResultHelper(SQL::Asset::updateAsset(asset, false), failed, changed);
    } else if (changed) {
        // The record came without a usable asset, for instance when only its id was set, so the
        // asset is found through the sequence. An update that changed nothing does not get here
        // and leaves the revision alone.
        SQL::Asset::updateRevision(SQL::Asset::idForSequence(sequenceId));
    }
    if (failed) {
        qCWarning(lcLibrary) << "SQL::Sequence::update: failed to write the sequence's asset";
        return Database::Util::UpdateFailed;
    }
    if (!commit(*transaction, "SQL::Sequence::updateSequence"))
        return Database::Util::UpdateFailed;
    // Only the fields that went into the statement are cleared. A marked project id was skipped
    // above and stays marked.
    for (const int number : written)
        sequence.clearDirty(number);
    sequence.setAssetData(asset);
    return changed ? Database::Util::Updated : Database::Util::Unchanged;
}

bool Sequence::deleteSequence(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId)) {
        qCWarning(lcLibrary) << "Sequence::removeFromDatabase: no sequence id" << sequenceId;
        return false;
    }
    auto transaction = beginTransaction("Sequence::removeFromDatabase");
    if (!transaction) {
        qCWarning(lcLibrary) << "Sequence::removeFromDatabase: can't create transaction for delete";
        return false;
    }
    // Read before the delete, because the asset id is a column of the row about to be removed.
    const int assetId = SQL::Asset::idForSequence(sequenceId);
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.sequences WHERE( sequence_id = ? )"), gBins, {sequenceId})) {
        qCWarning(lcLibrary) << "Sequence::removeFromDatabase: failed to remove sequence from database";
        return false;
    }
    // A sequence without an asset is deleted on its own. If there is one and it cannot be removed,
    // the return without commit also takes back the delete of the sequence row, so neither goes
    // without the other.
    if (Database::Util::isValidDatabaseID(assetId) && !SQL::Asset::deleteAsset(assetId)) {
        qCWarning(lcLibrary) << "Sequence::removeFromDatabase: failed to remove the sequence's asset" << assetId;
        return false;
    }
    return commit(*transaction, "Sequence::removeFromDatabase");
}

bool Sequence::deleteSequence(Qorm::SequenceData &sequence)
{
    return deleteSequence(sequence.sequenceID());
}

// The revision belongs to the asset, so the sequence id is translated first. Nothing is returned:
// callers cannot learn from this call whether the revision was raised.
void Sequence::updateRevision(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return;
    SQL::Asset::updateRevision(SQL::Asset::idForSequence(sequenceId));
}

// Reads the asset through the sequence's asset_id column without loading entries, owner or
// project, which makes it much lighter than getSequence.
Qorm::AssetData Sequence::assetDetails(int sequenceId, bool customDefaults)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return {};
    const int assetId = querySingleInt(
        QStringLiteral("SELECT asset_id FROM qorm_bins.sequences WHERE sequence_id = ?"), gBins, {sequenceId});
    if (!Database::Util::isValidDatabaseID(assetId))
        return {};
    return SQL::Asset::getAsset(assetId, customDefaults);
}

bool Sequence::isKnownSequence(int sequenceId)
{
    return Database::Util::isValidDatabaseID(sequenceId) && sequenceExists(sequenceId);
}

// Names come in no set order and repeat when several sequences share one; the overload with an id
// gives a single name.
QStringList Sequence::sequenceNames()
{
    return queryStringList(QStringLiteral("SELECT name FROM qorm_bins.sequences"), gBins);
}

QString Sequence::sequenceNames(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return QString();
    return querySingleString(
        QStringLiteral("SELECT name FROM qorm_bins.sequences WHERE sequence_id=?"), gBins, {sequenceId});
}

// The name is bound twice because the comparison built by exactlyEquals takes two placeholders.
QList<int> Sequence::matchingSequenceIds(const QString &name)
{
    return queryIntList(QStringLiteral("SELECT sequence_id FROM qorm_bins.sequences WHERE ")
            + Database::Util::exactlyEquals(QStringLiteral("name")),
        gBins, {name, name});
}

bool Sequence::isClipInASequence(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId))
        return false;
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM qorm_bins.sequence_entries WHERE ( clip_id=? )"), gBins, {clipId})
        > 0;
}

// A clip can sit in several entries of one sequence. DISTINCT makes a clip used three times in the
// same sequence report that sequence once.
QList<int> Sequence::sequenceIdsUsingClip(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId))
        return {};
    return queryIntList(
        QStringLiteral("SELECT DISTINCT sequence_id FROM qorm_bins.sequence_entries WHERE ( clip_id=? )"), gBins,
        {clipId});
}

int Sequence::sequenceIdForAssetId(int assetId)
{
    if (!Database::Util::isValidDatabaseID(assetId))
        return -1;
    return querySingleInt(
        QStringLiteral("SELECT sequence_id FROM qorm_bins.sequences WHERE asset_id = ?"), gBins, {assetId});
}

// Versions and clones.

bool Sequence::canMakeVersionFrom(const Qorm::SequenceData &source)
{
    // A sequence outside any collection can start one. Inside a collection only the latest version
    // qualifies: with versions 1 to 3 stored, version 2 is refused, as its successor would be a
    // second version 3.
    const QUuid collection = source.assetData().versionCollectionUuid();
    if (collection.isNull())
        return true;
    return SQL::Asset::getLatestVersionNumber(collection) == source.assetData().version();
}

Qorm::SequenceData Sequence::makeNewVersion(const Qorm::SequenceData &source, bool copyEntries, bool onlyReviewMarkers,
    const Maybe<bool> &approved, bool copyComments)
{
    if (!canMakeVersionFrom(source)) {
        qCWarning(lcLibrary) << "Can't make a new version from sequence" << source.sequenceID() << source.name();
        return {};
    }
    // Spans everything that follows: the source's asset, the new sequence, its entries and their
    // markers. createSequence begins and commits its own transaction within this one, so the
    // result counts only after the commit at the end.
    auto transaction = beginTransaction("SQL::Sequence::makeNewVersion");
    if (!transaction)
        return {};

    Qorm::SequenceData working = source;
    // For a source that was not versioned yet, this gives it number 1 and the copy below number 2.
    // The change is made on the working copy and in the database; the caller's source is const and
    // does not show it.
    if (working.assetData().version() <= 0) {
        // The source becomes version 1 of a new collection.
        Qorm::AssetData &asset = working.assetData();
        asset.setVersion(1);
        asset.setVersionCollectionUuid(createRandomUuid());
        // The first version is dated by its proxy file when that time is known, as the source
        // existed before this call; otherwise the present time is used. Both are in UTC.
        asset.setVersionCreationTime(
            working.proxyWriteTime().isValid() ? working.proxyWriteTime().toUTC() : QDateTime::currentDateTimeUtc());
        if (SQL::Asset::updateAsset(asset, false) == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::Sequence::makeNewVersion: failed to start a version collection";
            return {};
        }
    }

    Qorm::SequenceData version = working;
    // The entries keep their ids until their markers are found.
    version.detachFromDatabase(!copyEntries);
    // The copy needs an asset identity of its own, so the UUID is cleared before createSequence
    // stores it.
    version.assetData().setUuid(QUuid());
    // Counts from working and not from source, because only working has the number 1 that a source
    // without a version was just given.
    version.assetData().setVersion(working.assetData().version() + 1);
    version.assetData().setVersionCreationTime(QDateTime::currentDateTimeUtc());
    if (!createSequence(version)) {
        qCWarning(lcLibrary) << "SQL::Sequence::makeNewVersion: failed to write the new version";
        return {};
    }

    if (copyEntries) {
        // All markers of the source are read once and grouped by entry, which saves a query per
        // entry and a scan of the whole list for each one.
        const QList<Qorm::SequenceMarkerData> markers = SequenceMarkers::getSequenceMarkers(source.sequenceID(), false);
        QHash<int, QList<Qorm::SequenceMarkerData>> markersByEntry;
        for (const Qorm::SequenceMarkerData &marker : markers)
            markersByEntry[marker.sequenceEntryID()].append(marker);

        QList<Qorm::SequenceEntryData> entries = version.entries();
        for (int i = 0; i < entries.size(); ++i) {
            Qorm::SequenceEntryData &entry = entries[i];
            // Being null, the UUID is replaced by a new one in insertEntry, so source and copy do
            // not share it.
            entry.setUuid(QUuid());
            // Entries are numbered afresh by their place in the list. Source indexes 2, 5 and 9
            // become 0, 1 and 2, which closes gaps and keeps the order.
            entry.setIndexInSequence(version.sequenceID(), i);
            // Has to be taken before the id is reset on the next line. It is the only link back to
            // the source entry, and the markers are grouped by it.
            const int sourceEntryId = entry.databaseEntryID();
            entry.setDatabaseEntryID(-1);
            if (!insertEntry(entry)) {
                qCWarning(lcLibrary) << "SQL::Sequence::makeNewVersion: failed to write entry" << i;
                return {};
            }
            // An entry that had no stored source has no markers to bring along, so the copy of the
            // entry is all there is to do.
            if (!Database::Util::isValidDatabaseID(sourceEntryId))
                continue;
            if (!copyMarkers(markersByEntry.value(sourceEntryId), entry, sourceEntryId, source.sequenceID(),
                    onlyReviewMarkers, approved, copyComments)) {
                qCWarning(lcLibrary) << "cloneSequenceMarkers failed";
                return {};
            }
        }
        version.setEntries(entries);
        // Raised once for the whole batch, since insertEntry leaves the revision alone. With no
        // entries there is nothing beyond the creation itself to count.
        if (!entries.isEmpty())
            updateRevision(version.sequenceID());
    }
    if (!commit(*transaction, "SQL::Sequence::makeNewVersion"))
        return {};
    return version;
}

// Brings markers to an entry that is stored already, using the same selection as makeNewVersion
// but with a transaction of its own. All four ids must be valid, because the copies are tied to
// the new entry and chosen by the source ids.
bool Sequence::cloneSequenceMarkers(const Qorm::SequenceEntryData &newEntry, int sourceEntryId, int sourceSequenceId,
    bool onlyReviewMarkers, const Maybe<bool> &approved, bool copyComments)
{
    if (!Database::Util::isValidDatabaseID(newEntry.databaseEntryID())
        || !Database::Util::isValidDatabaseID(newEntry.sequenceID())
        || !Database::Util::isValidDatabaseID(sourceEntryId) || !Database::Util::isValidDatabaseID(sourceSequenceId)) {
        qCWarning(lcLibrary) << "SQL::Sequence::cloneSequenceMarkers: invalid ids";
        return false;
    }
    auto transaction = beginTransaction("SQL::Sequence::cloneSequenceMarkers");
    if (!transaction)
        return false;
    const QList<Qorm::SequenceMarkerData> markers = SequenceMarkers::getSequenceMarkers(sourceSequenceId, false);
    if (!copyMarkers(markers, newEntry, sourceEntryId, sourceSequenceId, onlyReviewMarkers, approved, copyComments))
        return false;
    if (!commit(*transaction, "SQL::Sequence::cloneSequenceMarkers"))
        return false;
    // Runs after the commit, so a failed or rolled-back copy does not raise the revision of the
    // target sequence.
    updateRevision(newEntry.sequenceID());
    return true;
}

// Makes an independent copy rather than a next version: it does not ask canMakeVersionFrom, raises
// no version number and brings no markers. The source may be any valid record, and its entries are
// taken from that record and not read again from the database.
Qorm::SequenceData Sequence::cloneSequence(const Qorm::SequenceData &source)
{
    if (!source.isValid()) {
        qCWarning(lcLibrary) << "Qorm::SequenceData::cloneSequence - can't clone an invalid sequence";
        return {};
    }
    Qorm::SequenceData copy = source;
    copy.detachFromDatabase(true);
    // UUID, revision and modification time describe the source's asset. They are reset so that the
    // copy starts its own history when createSequence stores it.
    copy.assetData().setUuid(QUuid());
    copy.assetData().setRevision(0);
    copy.assetData().setLastModified(QDateTime());
    // The copy is in no project yet; adding it to one is left to the caller.
    copy.setProjectID(-1);

    auto transaction = beginTransaction("SQL::Sequence::cloneSequence");
    if (!transaction)
        return {};
    if (!createSequence(copy))
        return {};
    // Edited in a local list and set on the copy only after the commit. The order matters:
    // createSequence must have run, since each entry stores the new sequence's id.
    QList<Qorm::SequenceEntryData> entries = copy.entries();
    for (int i = 0; i < entries.size(); ++i) {
        entries[i].setUuid(QUuid());
        entries[i].setIndexInSequence(copy.sequenceID(), i);
        if (!insertEntry(entries[i])) {
            qCWarning(lcLibrary) << "Qorm::SequenceData::cloneSequence - failed to write entry" << i;
            return {};
        }
    }
    if (!entries.isEmpty())
        updateRevision(copy.sequenceID());
    if (!commit(*transaction, "Qorm::SequenceData::cloneSequence"))
        return {};
    copy.setEntries(entries);
    return copy;
}

// Loads the stored sequence with its entries first, so the clone reflects the database and not a
// record in memory. Gives the new id, or -1 for a missing source or a failed copy.
int Sequence::cloneSequence(int sourceSequenceId)
{
    if (!Database::Util::isValidDatabaseID(sourceSequenceId))
        return -1;
    const Qorm::SequenceData source = getSequence(sourceSequenceId, true);
    if (!source.isValid())
        return -1;
    const Qorm::SequenceData clone = cloneSequence(source);
    return clone.isValid() ? clone.sequenceID() : -1;
}

// Ownership.

namespace {

// Shared by both public forms. Both ids must be valid before anything is sent, so a user that
// could not be resolved cannot end up as owner.
bool acquire(int sequenceId, int ownerId, bool force)
{
    if (!Database::Util::isValidDatabaseID(sequenceId) || !Database::Util::isValidDatabaseID(ownerId)) {
        qCWarning(lcLibrary) << "SQL::Sequences::acquireOwnership: invalid sequence or owner" << sequenceId << ownerId;
        return false;
    }
    // Without force the test for a free sequence is part of the UPDATE itself, so of two users
    // asking at once only one can succeed. For user 5: a free row is taken, a row of user 5
    // changes nothing but still counts as held, and a row of user 7 is refused. With force, user 7
    // loses it.
    const QString statement = force
        ? QStringLiteral("UPDATE qorm_bins.sequences SET owner_id=? WHERE( sequence_id=? )")
        : QStringLiteral("UPDATE qorm_bins.sequences SET owner_id=? WHERE( sequence_id=? AND ISNULL(owner_id) )");
    const Database::Util::UpdateResult result
        = Database::Util::executeUpdateQuery(statement, gBins, {ownerId, sequenceId});
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Sequences::acquireOwnership: failed to acquire sequence";
        return false;
    }
    // Only a real change of owner raises the revision; asking again for a sequence one already
    // holds does not.
    if (result == Database::Util::Updated) {
        Sequence::updateRevision(sequenceId);
        return true;
    }
    // Nothing changed: held already by the one asked, by someone else, or no such sequence.
    return storedOwner(sequenceId) == ownerId;
}

} // namespace

// The owner set in the record is the one who is to receive the sequence, not the one who holds it
// now.
bool Sequence::acquireOwnership(const Qorm::SequenceData &sequence, bool force)
{
    return acquire(sequence.sequenceID(), sequence.owner().ownerID(), force);
}

// Naming a user takes the sequence with force, even from another owner. A name without a valid
// user id is refused in acquire.
bool Sequence::acquireOwnership(int sequenceId, const QString &userName)
{
    if (!Database::Util::isValidDatabaseID(sequenceId)) {
        qCWarning(lcLibrary) << "SQL::Sequences::acquireOwnership: invalid sequence" << sequenceId;
        return false;
    }
    return acquire(sequenceId, SQL::User::userID(userName), true);
}

// The record is passed by value, so the caller's own copy still shows the old owner afterwards.
bool Sequence::releaseOwnership(Qorm::SequenceData sequence, bool force)
{
    const int sequenceId = sequence.sequenceID();
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return false;
    const int ownerId = sequence.owner().ownerID();
    // Without force the owner id is compared in the WHERE clause, so it must be a real one. With
    // force the owner is ignored and may be empty.
    if (!force && !Database::Util::isValidDatabaseID(ownerId)) {
        qCWarning(lcLibrary) << "SQL::Sequences::releaseOwnership: no owner to release" << sequenceId;
        return false;
    }
    // The plain form clears the row only while it still belongs to the record's owner: a record
    // naming user 5 does not free a sequence that user 7 has taken since. The forced form frees it
    // whoever holds it.
    const Database::Util::UpdateResult result = force
        ? Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.sequences SET owner_id=NULL WHERE( sequence_id=? )"), gBins, {sequenceId})
        : Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.sequences SET owner_id=NULL WHERE( sequence_id=? AND owner_id=?)"), gBins,
            {sequenceId, ownerId});
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Sequences::releaseOwnership: failed to release sequence";
        return false;
    }
    if (result == Database::Util::Updated) {
        updateRevision(sequenceId);
        return true;
    }
    // Nothing changed: free already, or held by another than the record's owner.
    return sequenceExists(sequenceId);
}

bool Sequence::releaseOwnership(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return false;
    // The record is just a carrier for the id. It has no owner, and so the release has to be
    // forced.
    Qorm::SequenceData sequence;
    sequence.setSequenceID(sequenceId);
    return releaseOwnership(sequence, true);
}

// A free or missing sequence gives the empty owner without asking for a user name.
Qorm::OwnerData Sequence::ownerOfSequence(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return {};
    const int ownerId = storedOwner(sequenceId);
    if (ownerId <= 0)
        return {};
    return Qorm::OwnerData(SQL::User::userName(ownerId), ownerId);
}

QList<int> Sequence::releaseUserSequences(const QString &userName)
{
    const int userId = SQL::User::userID(userName);
    if (!Database::Util::isValidDatabaseID(userId))
        return {};
    auto transaction = beginTransaction("SQL::Sequences::releaseUserSequences");
    if (!transaction)
        return {};
    // FOR UPDATE locks the rows until the transaction ends. None of the listed sequences can
    // change hands before the UPDATE below, so the ids returned are ones it did release.
    const QList<int> ids = queryIntList(
        QStringLiteral("SELECT sequence_id FROM qorm_bins.sequences WHERE( owner_id=? ) FOR UPDATE"), gBins, {userId});
    // Nothing has been written at this point, so leaving without a commit loses nothing.
    if (ids.isEmpty())
        return {};
    // The commit is the second operand and runs only when the update has not failed. A failure
    // gives an empty list, just as for a user without sequences; only the warning tells them
    // apart.
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.sequences SET owner_id=NULL WHERE( owner_id=? )"), gBins, {userId})
            == Database::Util::UpdateFailed
        || !commit(*transaction, "SQL::Sequences::releaseUserSequences")) {
        qCWarning(lcLibrary) << "SQL::Sequences::releaseUserSequences: failed to release sequences";
        return {};
    }
    return ids;
}

} // namespace SQL
