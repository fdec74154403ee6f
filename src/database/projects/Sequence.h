#pragma once

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "records/assets/AssetData.h"
#include "records/base/OwnerData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

// Edit sequences (qorm_bins.sequences) with their entries (qorm_bins.sequence_entries), their
// owners, versions and clones. Every sequence owns an asset row (velmorant.assets) whose
// revision rises with each change, so that other clients see it. Static operations on the
// calling thread's connection; every value is bound.
//
// Writes of several statements (a sequence with its asset, a version with its entries and
// markers) run in one transaction, a savepoint of the caller's: a failure leaves nothing of the
// write behind and the record keeps its marks.
namespace SQL {

class Sequence
{
public:
    Sequence() = delete;

    // Entry columns and values, also for the project clip entries.
    static QString sequenceEntryFieldName(Qorm::SequenceEntryField field);
    static QVariant sequenceEntryFieldValue(Qorm::SequenceEntryData entry, Qorm::SequenceEntryField field);
    static QString sequenceFieldName(Qorm::SequenceField field);
    static QVariant sequenceFieldValue(const Qorm::SequenceData &sequence, Qorm::SequenceField field);

    // Inserts the entry (a null UUID gets a new one) and raises the sequence's revision; the
    // entry gets its id and loses its marks. False, with the marks kept, when the insert fails.
    static bool createSequenceEntry(Qorm::SequenceEntryData &entry);
    // One field; its mark is cleared unless the write failed. Failed without a statement for an
    // entry that is not stored.
    static Database::Util::UpdateResult updateSequenceEntryField(
        Qorm::SequenceEntryData &entry, Qorm::SequenceEntryField field);
    // The marked fields in one statement, the sequence id excepted (its mark stays).
    static Database::Util::UpdateResult updateSequenceEntry(Qorm::SequenceEntryData &entry);
    // The entry of one row of the entries list (sequence_id, entry_index, sequence_entry_id,
    // clip_id, name, thumbnail, timecode_start, timecode_end, comment, sequence_entry_uuid), held
    // by sequenceId when it is above 0, else by the row's; the empty entry for a short row.
    static Qorm::SequenceEntryData entryFromRow(const QueryRow &row, int sequenceId);
    // The shared reader: byUuid picks the UUID condition; values holds the one bound value.
    static Qorm::SequenceEntryData getSequenceEntry(bool byUuid, const QList<QVariant> &values);
    static Qorm::SequenceEntryData getSequenceEntry(const QUuid &uuid);
    static Qorm::SequenceEntryData getSequenceEntry(int entryId);
    // In entry order.
    static QList<Qorm::SequenceEntryData> getSequenceEntries(int sequenceId);
    // 0 for an id of 0 or less (no statement), -1 when not found.
    static int getSequenceForEntry(int entryId);
    static bool deleteSequenceEntry(int entryId);
    // In batches of bound ids; true for an empty list (no statement).
    static bool deleteSequenceEntries(const QList<int> &entryIds);

    // Inserts the sequence with its asset (created when it has no id) in one transaction. On
    // success the record has its id and no marks; on failure it is as it was.
    static bool createSequence(Qorm::SequenceData &sequence);
    // With its asset, owner, project (when exactly one holds it) and entries; empty when not
    // found or for an id below 0 (no statement).
    static Qorm::SequenceData getSequence(int sequenceId, bool customDefaults);
    static Qorm::SequenceData getSequence(const QUuid &assetUuid, bool customDefaults);
    // The sequence's own columns of one row of getSequence's select, without its asset, owner,
    // project and entries; the empty sequence for a row that has not 15 cells.
    static Qorm::SequenceData sequenceFromRow(const QList<QVariant> &row);
    static int sequenceDatabaseIdFromUuid(const QUuid &assetUuid);
    // The marked sequence fields and the asset's own changes in one transaction, raising the
    // asset's revision when something changed. Only the marks of what was written are cleared;
    // the project id, which is not a column here, keeps its mark.
    static Database::Util::UpdateResult updateSequence(Qorm::SequenceData &sequence);
    // The row and its asset row together; false for an id of 0 or less (no statement).
    static bool deleteSequence(int sequenceId);
    static bool deleteSequence(Qorm::SequenceData &sequence);
    static void updateRevision(int sequenceId);
    static Qorm::AssetData assetDetails(int sequenceId, bool customDefaults);

    static bool isKnownSequence(int sequenceId);
    static QStringList sequenceNames();
    // Null when not found.
    static QString sequenceNames(int sequenceId);
    // Exactly that name, byte for byte.
    static QList<int> matchingSequenceIds(const QString &name);
    static bool isClipInASequence(int clipId);
    static QList<int> sequenceIdsUsingClip(int clipId);
    static int sequenceIdForAssetId(int assetId);

    // Versions and clones.

    // A never versioned source, or the latest version of its collection.
    static bool canMakeVersionFrom(const Qorm::SequenceData &source);
    // The new version as written, with copies of the entries and of the chosen markers on them
    // when asked; everything in one transaction, so an empty record leaves nothing written.
    static Qorm::SequenceData makeNewVersion(const Qorm::SequenceData &source, bool copyEntries, bool onlyReviewMarkers,
        const Maybe<bool> &approved, bool copyComments);
    // Copies the chosen markers of the source entry (without custom values) onto the new entry;
    // false at the first copy that fails, with nothing of this call left.
    static bool cloneSequenceMarkers(const Qorm::SequenceEntryData &newEntry, int sourceEntryId, int sourceSequenceId,
        bool onlyReviewMarkers, const Maybe<bool> &approved, bool copyComments);
    // A new sequence with the source's content and entries, no markers; empty on failure.
    static Qorm::SequenceData cloneSequence(const Qorm::SequenceData &source);
    // -1 on failure.
    static int cloneSequence(int sourceSequenceId);

    // Ownership.

    // True only when the record's owner holds the sequence afterwards; without force another
    // owner is left in place. The revision rises only when the owner changed. Refused (false, no
    // statement) for an owner or sequence id of 0 or less.
    static bool acquireOwnership(const Qorm::SequenceData &sequence, bool force);
    static bool acquireOwnership(int sequenceId, const QString &userName);
    // Without force only the record's owner is removed (refused without a statement when the
    // record has none). True when the sequence exists and is then not held by that owner.
    static bool releaseOwnership(Qorm::SequenceData sequence, bool force);
    static bool releaseOwnership(int sequenceId);
    static Qorm::OwnerData ownerOfSequence(int sequenceId);
    // The ids of the sequences released; empty for an unknown user or a failure.
    static QList<int> releaseUserSequences(const QString &userName);
};

} // namespace SQL
