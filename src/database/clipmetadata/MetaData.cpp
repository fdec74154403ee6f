/*
 * Stores clip metadata records as rows of velmorant.clip_meta_data and reads them back, along with
 * the links from clips to those rows. Two field lists drive the SQL: mdFieldName gives the
 * columns, toDBValue the bound values and fromDBValue the way back, so statement text and values
 * share one field order. Reads by id, by UUID or through a clip meet in getMetaDataInner. The
 * dirty marks on a record choose what an update writes. Deleting, and updating with revisions, run
 * inside a transaction, and a return before its commit gives the work up.
 */
#include "database/clipmetadata/MetaData.h"
#include "LibraryLogging.h"

#include "database/assettable/Asset.h"
#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "media/core/FrameRate.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace SQL::MetaData {

namespace {

using Qorm::ClipMetaData;
using Qorm::ClipMetaDataFields;

// The transactions and the statements must name the same connection; a statement on another one
// would run outside the transaction meant to cover it.
const QString connection = QStringLiteral("velmorant");

// Serves twice: as the column list of the INSERT and as the filter for what updateMetaData may
// write. The id is left out because the database assigns it. A field added here also needs a case
// in mdFieldName and in toDBValue.
const QList<ClipMetaDataFields> insertFields
    = {Qorm::ClipMetaDataClipName, Qorm::ClipMetaDataCaptured, Qorm::ClipMetaDataScene, Qorm::ClipMetaDataTake,
        Qorm::ClipMetaDataTimecodeIn, Qorm::ClipMetaDataTimecodeOut, Qorm::ClipMetaDataUuid};
// The SELECT lists its columns in this order and getMetaDataInner decodes the values by the same
// positions, so a reordering here stays consistent on both sides. A field added here needs a case
// in mdFieldName and in fromDBValue.
const QList<ClipMetaDataFields> readFields = {Qorm::ClipMetaDataID, Qorm::ClipMetaDataClipName, Qorm::ClipMetaDataScene,
    Qorm::ClipMetaDataTake, Qorm::ClipMetaDataCaptured, Qorm::ClipMetaDataTimecodeIn, Qorm::ClipMetaDataTimecodeOut,
    Qorm::ClipMetaDataUuid};

// Keeps the order of the list, which the positional bindings and the decoding of a row depend on.
QString columns(const QList<ClipMetaDataFields> &fields, const QString &separator)
{
    QStringList names;
    for (const ClipMetaDataFields field : fields)
        names << mdFieldName(field);
    return names.join(separator);
}

// The stored text carries its own rate, as toDBValue writes it with the same format; the default
// FrameRate is only the argument handed to the parser beside it.
Media::Timecode rateQualified(const QVariant &value)
{
    return Media::Timecode::fromString(
        Database::Util::toString(value), Media::Timecode::FormatWithRate, Media::FrameRate());
}

// The assets of the clips that name the row; false when they could not be read or one of them
// could not be raised.
bool updateAssetRevisions(int metaDataId)
{
    // A set, since several clips may share one asset and its revision is to be raised once per
    // call.
    QSet<int> assets;
    if (!Database::Util::executeMultiSelectQueryToSet(
            QStringLiteral("SELECT DISTINCT asset_id FROM velmorant.clips WHERE clip_meta_id = ?"), connection,
            {metaDataId}, assets)) {
        qCWarning(lcLibrary) << "SQL::MetaData::updateAssetRevisions: failed to read the assets of meta data"
                             << metaDataId;
        return false;
    }
    // A QSet has no fixed order; sorting makes each call raise the revisions by ascending asset
    // id.
    QList<int> ordered = assets.values();
    std::sort(ordered.begin(), ordered.end());
    for (const int assetId : qAsConst(ordered)) {
        // A clip without asset has no revision to raise.
        if (!Database::Util::isValidDatabaseID(assetId))
            continue;
        // A negative result means failure. The loop stops there and does not take back the
        // revisions raised before it, so all-or-nothing holds only when the caller runs this in a
        // transaction and leaves it uncommitted on false.
        if (SQL::Asset::updateRevision(assetId) < 0) {
            qCWarning(lcLibrary) << "SQL::MetaData::updateAssetRevisions: failed to raise the revision of asset"
                                 << assetId << "for meta data" << metaDataId;
            return false;
        }
    }
    return true;
}

// Looks the id up in the table, unlike the one-argument isValidDatabaseID, which is given nothing
// but the number. Used where an update reports Unchanged or before a link is written.
bool rowExists(const QString &table, const QString &column, int id)
{
    return Database::Util::isValidDatabaseID(QStringLiteral("velmorant"), table, column, id);
}

} // namespace

// The names go straight into the statement text, for the INSERT, the SELECT and the UPDATE alike.
// The switch has no default label, so a field that gets no case falls through to the warning and
// an empty name, which would leave a broken statement.
QString mdFieldName(Qorm::ClipMetaDataFields field)
{
    switch (field) {
    case Qorm::ClipMetaDataID:
        return QStringLiteral("clip_meta_id");
    case Qorm::ClipMetaDataClipName:
        return QStringLiteral("clipname");
    case Qorm::ClipMetaDataScene:
        return QStringLiteral("scene");
    case Qorm::ClipMetaDataTake:
        return QStringLiteral("take");
    case Qorm::ClipMetaDataCaptured:
        return QStringLiteral("captured");
    case Qorm::ClipMetaDataTimecodeIn:
        return QStringLiteral("timecode_in");
    case Qorm::ClipMetaDataTimecodeOut:
        return QStringLiteral("timecode_out");
    case Qorm::ClipMetaDataUuid:
        return QStringLiteral("clip_meta_data_uuid");
    case Qorm::ClipMetaDataClipNameExt:
        break;
    }
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

// The written form has to match what the readers expect: timecodes as text with their rate, for
// rateQualified, and the UUID stripped of its braces, because getMetaData and databaseIdFromUuid
// compare against that same text.
QVariant toDBValue(const Qorm::ClipMetaData &metaData, Qorm::ClipMetaDataFields field)
{
    switch (field) {
    case Qorm::ClipMetaDataClipName:
        return metaData.clipName();
    case Qorm::ClipMetaDataScene:
        return metaData.scene();
    case Qorm::ClipMetaDataTake:
        return metaData.take();
    case Qorm::ClipMetaDataCaptured:
        return Database::Util::dateToDatabaseValue(metaData.captured());
    case Qorm::ClipMetaDataTimecodeIn:
        return metaData.timecodeIn().toString(Media::Timecode::FormatWithRate);
    case Qorm::ClipMetaDataTimecodeOut:
        return metaData.timecodeOut().toString(Media::Timecode::FormatWithRate);
    case Qorm::ClipMetaDataUuid:
        return uuidToStrippedString(metaData.uuid());
    case Qorm::ClipMetaDataID:
    case Qorm::ClipMetaDataClipNameExt:
        break;
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

// Values go in through the record's setters, so a caller that fills a whole record from a row
// clears the marks afterwards, as getMetaDataInner does. A UUID text that does not parse gives the
// null UUID.
bool fromDBValue(Qorm::ClipMetaData &metaData, Qorm::ClipMetaDataFields field, const QVariant &value)
{
    switch (field) {
    case Qorm::ClipMetaDataID:
        metaData.setMetaDataID(value.toInt());
        return true;
    case Qorm::ClipMetaDataClipName:
        metaData.setClipName(Database::Util::toString(value));
        return true;
    case Qorm::ClipMetaDataScene:
        metaData.setScene(Database::Util::toString(value));
        return true;
    case Qorm::ClipMetaDataTake:
        metaData.setTake(Database::Util::toString(value));
        return true;
    case Qorm::ClipMetaDataCaptured:
        metaData.setCaptured(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::ClipMetaDataTimecodeIn:
        metaData.setTimecodeIn(rateQualified(value));
        return true;
    case Qorm::ClipMetaDataTimecodeOut:
        metaData.setTimecodeOut(rateQualified(value));
        return true;
    case Qorm::ClipMetaDataUuid:
        metaData.setUuid(QUuid(Database::Util::toString(value)));
        return true;
    case Qorm::ClipMetaDataClipNameExt:
        break;
    }
    qCWarning(lcLibrary) << "Can't convert from database value " << int(field);
    return false;
}

bool createMetaData(Qorm::ClipMetaData &metaData)
{
    // Happens before the values are collected so that the new UUID is part of the row. It stays on
    // the record even when the insert fails, so a second attempt uses the same one.
    if (metaData.uuid().isNull())
        metaData.setUuid(createRandomUuid());
    // All insert fields are bound, whether marked or not, in the order in which columns() names
    // them: seven fields give seven columns, seven placeholders and seven values.
    QList<QVariant> values;
    for (const ClipMetaDataFields field : insertFields)
        values << toDBValue(metaData, field);
    int id = -1;
    const QString statement = QStringLiteral("INSERT INTO velmorant.clip_meta_data (%1) VALUES (%2)")
                                  .arg(columns(insertFields, QStringLiteral(", ")),
                                      Database::Util::positionalBindingString(uint(insertFields.size())));
    // Success needs both a statement that ran and a usable new id; the record keeps its old id
    // otherwise.
    if (!Database::Util::executeInsertQuery(statement, connection, values, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "failed to exec meta data insert query";
        return false;
    }
    metaData.setMetaDataID(id);
    return true;
}

Database::Util::UpdateResult updateMetaData(Qorm::ClipMetaData &metaData, bool updateRevisions)
{
    if (!Database::Util::isValidDatabaseID(metaData.metaDataID())) {
        qCWarning(lcLibrary) << "SQL::MetaData::updateMetadata - no clip meta data id - can't update fields"
                             << metaData.metaDataID();
        return Database::Util::UpdateFailed;
    }
    // Only the clip name has a column, so a changed name with extension is turned into one. The
    // cut is at the last full stop: "A001.b.mov" gives "A001.b", "A001" stays whole and ".mov"
    // gives an empty name. A clip name marked itself wins over this.
    if (metaData.isDirty(Qorm::ClipMetaDataClipNameExt) && !metaData.isDirty(Qorm::ClipMetaDataClipName)) {
        const QString withExtension = metaData.clipNameExt();
        const int stop = withExtension.lastIndexOf(QLatin1Char('.'));
        metaData.setClipName(stop < 0 ? withExtension : withExtension.left(stop));
    }
    // Cleared whether or not it was used above, since no column can take it; from here on the clip
    // name stands for the change.
    metaData.clearDirty(Qorm::ClipMetaDataClipNameExt);

    // Sorted by field number, so the same set of marks gives the same statement text each time.
    QList<int> marked = metaData.dirty().values();
    std::sort(marked.begin(), marked.end());
    QStringList assignments;
    QList<QVariant> values;
    for (const int number : qAsConst(marked)) {
        const ClipMetaDataFields field = ClipMetaDataFields(number);
        // Skips marks on fields that are not written, such as the id, which serves as the key of
        // the WHERE clause instead.
        if (!insertFields.contains(field))
            continue;
        assignments << mdFieldName(field) + QStringLiteral("=?");
        values << toDBValue(metaData, field);
    }
    // Reached when nothing is marked or only unwritable fields were. The marks are dropped and the
    // row is not looked up, so Unchanged here does not tell that the row exists.
    if (assignments.isEmpty()) {
        metaData.clearDirty();
        return Database::Util::Unchanged;
    }
    // Must come last, as its placeholder follows the assignments. With only the scene marked the
    // text is SET scene=? WHERE ( clip_meta_id=? ) and the values are the scene and the id.
    values << metaData.metaDataID();

    // The write and the revisions it raises stand or fall together.
    std::unique_ptr<Database::Transaction> transaction;
    // The connection is opened first because the transaction begins on it. Without updateRevisions
    // the pointer stays null and the single UPDATE runs by itself.
    if (updateRevisions) {
        Database::Connection::instance(connection)->openIfNecessary();
        transaction = std::make_unique<Database::Transaction>(connection);
        if (!transaction->isValid()) {
            qCWarning(lcLibrary) << "SQL::MetaData::updateMetadata - can't begin a transaction";
            return Database::Util::UpdateFailed;
        }
    }
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.clip_meta_data SET %1 WHERE ( clip_meta_id=? )")
            .arg(assignments.join(QStringLiteral(", "))),
        connection, values);
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::MetaData::updateMetadata - failed to update" << metaData.metaDataID();
        return result;
    }
    // Unchanged can mean that the row already held these values or that there is no such row; the
    // lookup tells the two apart, and a missing row counts as a failure.
    if (result == Database::Util::Unchanged
        && !rowExists(QStringLiteral("clip_meta_data"), QStringLiteral("clip_meta_id"), metaData.metaDataID())) {
        qCWarning(lcLibrary) << "SQL::MetaData::updateMetadata - no row for meta data id" << metaData.metaDataID();
        return Database::Util::UpdateFailed;
    }
    // An update that changed nothing raises no revision. When a raise fails, the return leaves the
    // transaction uncommitted and the UPDATE goes with it.
    if (result == Database::Util::Updated && updateRevisions) {
        if (!updateAssetRevisions(metaData.metaDataID()))
            return Database::Util::UpdateFailed;
    }
    if (transaction && !transaction->commit()) {
        qCWarning(lcLibrary) << "SQL::MetaData::updateMetadata - failed to commit" << metaData.metaDataID();
        return Database::Util::UpdateFailed;
    }
    // Comes after the commit, so that a failed write keeps its marks and the call can be repeated.
    metaData.clearDirty();
    return result;
}

Qorm::ClipMetaData getMetaDataInner(const QVariant &key)
{
    // The type of the variant decides, not its content: a QString "42" is looked up as a UUID, an
    // int 42 as an id.
    const bool byUuid = key.userType() == QMetaType::QString;
    if (byUuid ? key.toString().isEmpty() : !Database::Util::isValidDatabaseID(key.toInt()))
        return ClipMetaData();
    const QString statement = QStringLiteral("SELECT %1 FROM velmorant.clip_meta_data WHERE %2 = ?")
                                  .arg(columns(readFields, QStringLiteral(",")),
                                      mdFieldName(byUuid ? Qorm::ClipMetaDataUuid : Qorm::ClipMetaDataID));
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        statement, connection, readFields.size(), {byUuid ? QVariant(key.toString()) : QVariant(key.toInt())});
    // No row is an ordinary answer and gives no warning, whereas a row of unexpected length does.
    if (values.isEmpty())
        return ClipMetaData();
    if (values.size() != readFields.size()) {
        qCWarning(lcLibrary) << QStringLiteral(
            "SQL::MetaData::getMetaDataInner: incorrect number of values %1/%2 for id:%3")
                                    .arg(values.size())
                                    .arg(readFields.size())
                                    .arg(key.toString());
        return ClipMetaData();
    }
    ClipMetaData metaData;
    for (int i = 0; i < readFields.size(); ++i)
        fromDBValue(metaData, readFields.at(i), values.at(i));
    // Filling the record went through its setters; without this, the next updateMetaData could
    // write back values that were merely read.
    metaData.clearDirty();
    return metaData;
}

Qorm::ClipMetaData getMetaData(const QUuid &uuid)
{
    if (uuid.isNull())
        return ClipMetaData();
    // The key must be the stripped text: it is compared with the column as it is, and being a
    // string it selects the UUID lookup.
    return getMetaDataInner(uuidToStrippedString(uuid));
}

Qorm::ClipMetaData getMetaData(int metaDataId)
{
    return getMetaDataInner(metaDataId);
}

Qorm::ClipMetaData forClip(int clipId)
{
    // An invalid clip id becomes -1 without a query and then shares the warning below with a clip
    // that names no metadata.
    const int metaDataId = Database::Util::isValidDatabaseID(clipId)
        ? querySingleInt(
            QStringLiteral("SELECT clip_meta_id FROM velmorant.clips WHERE clip_id = ?"), connection, {clipId})
        : -1;
    if (!Database::Util::isValidDatabaseID(metaDataId)) {
        qCWarning(lcLibrary) << "Couldn't get clip_meta_id id for clip from database:" << clipId;
        return ClipMetaData();
    }
    return getMetaData(metaDataId);
}

bool deleteMetadata(int metaDataId)
{
    if (!Database::Util::isValidDatabaseID(metaDataId))
        return false;
    // A clip linked between the count and the delete would name a row that is gone.
    Database::Connection::instance(connection)->openIfNecessary();
    Database::Transaction transaction(connection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::MetaData::deleteMetadata: can't begin a transaction";
        return false;
    }
    const int links = querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.clips WHERE clip_meta_id = ?"), connection, {metaDataId});
    // Tested against zero and not for being positive, so that a count that failed and came back as
    // -1 also refuses the delete.
    if (links != 0) {
        qCWarning(lcLibrary) << "There are still" << links
                             << "links to this meta data.  Won't remove it. MetaDataID:" << metaDataId;
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.clip_meta_data WHERE( clip_meta_id=? )"), connection, {metaDataId})) {
        qCWarning(lcLibrary) << "Failed to remove clip meta data from velmorant database" << metaDataId;
        return false;
    }
    // Stands before the commit, so a failure here leaves the delete uncommitted as well.
    if (!updateAssetRevisions(metaDataId))
        return false;
    return transaction.commit();
}

bool linkToClip(int clipId, int metaDataId)
{
    if (!Database::Util::isValidDatabaseID(clipId) || !Database::Util::isValidDatabaseID(metaDataId)) {
        qCWarning(lcLibrary) << "MetaData::linkToFile - can't link" << clipId << "to" << metaDataId;
        return false;
    }
    // A clip must not name a metadata row that does not exist.
    if (!rowExists(QStringLiteral("clip_meta_data"), QStringLiteral("clip_meta_id"), metaDataId)) {
        qCWarning(lcLibrary) << "MetaData::linkToFile - can't link" << clipId << "to" << metaDataId
                             << "- no such meta data";
        return false;
    }
    // Touches the clip row alone; unlike updateMetaData with updateRevisions, linking raises no
    // asset revision.
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.clips SET clip_meta_id = ? WHERE clip_id = ?"), connection,
        {metaDataId, clipId});
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "failed to exec meta data link query" << clipId << metaDataId;
        return false;
    }
    // Unchanged is also what a clip without row gives.
    if (result == Database::Util::Unchanged && !rowExists(QStringLiteral("clips"), QStringLiteral("clip_id"), clipId)) {
        qCWarning(lcLibrary) << "MetaData::linkToFile - can't link" << clipId << "to" << metaDataId << "- no such clip";
        return false;
    }
    // Also the result for a clip that already named this metadata row: the update reports
    // Unchanged, but the clip exists.
    return true;
}

ClipMetaDataExtensions getClipMetaDataExtensions(int metaDataId, const QString &clipName)
{
    ClipMetaDataExtensions extensions;
    if (!Database::Util::isValidDatabaseID(metaDataId) || clipName.isEmpty())
        return extensions;
    // Several clips may name the row; the one clip id read here supplies the essences and the file
    // for all of them.
    const int clipId = querySingleInt(
        QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE clip_meta_id = ?"), connection, {metaDataId});
    if (!Database::Util::isValidDatabaseID(clipId))
        return extensions;
    // Video is asked first because it can supply both the timecodes and the file.
    const QList<QVariant> video = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT file_id, timecode_start, timecode_end FROM velmorant.video_essence WHERE clip_id = ? "
                       "LIMIT 1"),
        connection, 3, {clipId});
    int fileId = -1;
    if (video.size() == 3) {
        fileId = Database::Util::dbIdFromVariant(video.at(0));
        extensions.timecodeStart = rateQualified(video.at(1));
        extensions.timecodeEnd = rateQualified(video.at(2));
    }
    // Covers a clip without video essence and one whose video names no valid file. The audio
    // essence supplies just the file, so timecodes already read stay and missing ones remain null.
    if (!Database::Util::isValidDatabaseID(fileId))
        fileId = querySingleInt(QStringLiteral("SELECT file_id FROM velmorant.audio_essence WHERE clip_id = ? LIMIT 1"),
            connection, {clipId});
    if (!Database::Util::isValidDatabaseID(fileId))
        return extensions;
    const QList<QVariant> file = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT type, modified FROM velmorant.files WHERE file_id = ? LIMIT 1"), connection, 2,
        {fileId});
    if (file.size() == 2) {
        // The type is appended to the name as given, without looking for an extension in it:
        // "A001" with type "mov" gives "A001.mov".
        extensions.clipNameWithExtension = clipName + QLatin1Char('.') + Database::Util::toString(file.at(0));
        extensions.fileModified = Database::Util::fromDatabaseDate(file.at(1).toDateTime());
    }
    return extensions;
}

// Compares the stripped form that toDBValue stores; a text with braces would match no row written
// here.
int databaseIdFromUuid(const QUuid &uuid)
{
    return querySingleInt(
        QStringLiteral("SELECT clip_meta_id FROM velmorant.clip_meta_data WHERE clip_meta_data_uuid=?"), connection,
        {uuidToStrippedString(uuid)});
}

} // namespace SQL::MetaData
