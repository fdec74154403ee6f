/*
 * Turns a list of files into the ordered frames of an image-sequence essence and hands those files
 * over to the sequence's asset. createImageSequence makes its checks first, then opens one
 * transaction and feeds the files in small batches through insertRows, deleteImageEntries and
 * deleteImageAssets, in that order. A running position, passed by reference from batch to batch,
 * is the only state the batches share. The three helpers begin no transaction themselves, so a
 * caller that uses them directly needs its own to have them succeed or fail together.
 */
#include "database/images/ImageSequence.h"
#include "LibraryLogging.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/files/FileData.h"
#include "util/core/Maybe.h"

#include <QDebug>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

namespace SQL::ImageSequence {

namespace {

// The transaction and the statements built here must name the same connection, otherwise the
// writes would fall outside the transaction.
const QString gConnection = QStringLiteral("velmorant");

// Frames per INSERT.
constexpr int gBatchSize = 10;
// Ids per IN list, well below the server's 65,535 placeholders.
constexpr int gInListSize = 10000;

// An empty list passes, so callers for which no ids is a special case test for that themselves.
bool allValid(const QList<int> &ids)
{
    for (const int id : ids) {
        if (!Database::Util::isValidDatabaseID(id))
            return false;
    }
    return true;
}

// Gives one value per id in list order, matching the count of placeholders made from the same
// chunk's size.
QList<QVariant> boundIds(const QList<int> &ids)
{
    QList<QVariant> values;
    values.reserve(ids.size());
    for (const int id : ids)
        values << id;
    return values;
}

// The ids of the list that have no row in velmorant.files; nothing when the lookup failed.
Maybe<QList<int>> filesWithoutRow(const QList<int> &fileIds)
{
    // Going through a set drops duplicates and loses the order, which does no harm because only
    // membership is tested. With 25,000 distinct ids the loop runs three times, for 10,000, 10,000
    // and 5,000 ids, as mid() stops at the end of the list.
    const QList<int> unique = QSet<int>(fileIds.cbegin(), fileIds.cend()).values();
    QSet<int> found;
    for (int start = 0; start < unique.size(); start += gInListSize) {
        const QList<int> chunk = unique.mid(start, gInListSize);
        bool ok = false;
        QSqlQuery query
            = Database::Util::executeQuery(QStringLiteral("SELECT file_id FROM velmorant.files WHERE file_id IN ( %1 )")
                                               .arg(Database::Util::positionalBindingString(uint(chunk.size()))),
                gConnection, boundIds(chunk), &ok);
        // The empty Maybe keeps a failed lookup apart from an empty list, which means that each
        // file has its row.
        if (!ok)
            return Maybe<QList<int>>();
        while (query.next())
            found.insert(query.value(0).toInt());
    }
    QList<int> missing;
    for (const int id : unique) {
        if (!found.contains(id))
            missing << id;
    }
    return Maybe<QList<int>>(missing);
}

// Writes one batch: its frames, then the image rows and own assets of its files.
bool writeBatch(int essenceId, int clipId, int primaryFileId, int assetId, QList<int> &batch, int &nextPosition)
{
    // The primary file takes part in the first two steps: it becomes a frame and loses its image
    // row like the others. It is taken out only before the asset step, because its asset must not
    // be removed as a secondary one. An empty batch passes through as a success, since each of the
    // three helpers accepts an empty list. The batch is emptied for the caller to refill, except
    // when the first two steps fail.
    if (!insertRows(essenceId, clipId, batch, nextPosition) || !deleteImageEntries(batch))
        return false;
    batch.removeAll(primaryFileId);
    const bool handedOver = deleteImageAssets(batch, assetId);
    batch.clear();
    return handedOver;
}

} // namespace

// With append the new frames follow those already linked; without it the essence must have none
// yet. An empty file list still goes through the essence checks and then succeeds without writing
// a row.
bool createImageSequence(const Qorm::AssetData &sequenceAsset, const Qorm::VideoEssenceData &essence,
    const QList<Qorm::FileData> &files, bool append)
{
    const int essenceId = essence.essenceID();
    const int assetId = sequenceAsset.assetID();
    if (!Database::Util::isValidDatabaseID(essenceId)) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: invalid essence id" << essenceId;
        return false;
    }
    // The order of the files is the order of the frames, so this list is kept as given, with
    // duplicates, and positions are numbered along it.
    QList<int> fileIds;
    fileIds.reserve(files.size());
    for (const Qorm::FileData &file : files)
        fileIds << file.fileID();
    if (!allValid(fileIds)) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: frame without file id for essence"
                             << essenceId;
        return false;
    }
    // The asset matters only when there are files to hand to it, so an empty list is let through
    // with any asset id.
    if (!fileIds.isEmpty() && !Database::Util::isValidDatabaseID(assetId)) {
        qCWarning(lcLibrary) << "SQL::ImageSequence::deleteImageAssets: invalid id supplied for primary asset:"
                             << assetId;
        return false;
    }

    const int isSequence = querySingleInt(
        QStringLiteral("SELECT is_image_sequence FROM velmorant.video_essence WHERE video_essence_id = ?"), gConnection,
        {essenceId});
    if (isSequence == 0) {
        qCWarning(lcLibrary)
            << "SQL::ImageSequenceSQL::createImageSequence: attempt to link images to non-image sequence essence";
        return false;
    }
    // The count doubles as the first free position, which holds as long as positions run from 0
    // without gaps: an essence with 24 frames has 0 to 23 taken, and an append starts at 24.
    const int existing = querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.link_video_essence_frames WHERE video_essence_id = ?"),
        gConnection, {essenceId});
    // Without a count an append would start at no known position.
    if (existing < 0) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: can't count the frames of essence"
                             << essenceId;
        return false;
    }
    if (!append && existing != 0) {
        qCWarning(lcLibrary)
            << "SQL::ImageSequenceSQL::createImageSequence: attempt to link images to essence that already has images";
        return false;
    }
    if (!fileIds.isEmpty()) {
        // The files are handed to this asset: one without row would leave them pointing nowhere.
        if (!Database::Util::isValidDatabaseID(
                QStringLiteral("velmorant"), QStringLiteral("assets"), QStringLiteral("asset_id"), assetId)) {
            qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: no asset has the id" << assetId;
            return false;
        }
        // Both a failed lookup and missing rows end the call; the warning shows an empty list when
        // the lookup was what failed.
        const Maybe<QList<int>> missing = filesWithoutRow(fileIds);
        if (!missing || !missing.value().isEmpty()) {
            qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: frames without file row"
                                 << (missing ? missing.value() : QList<int>());
            return false;
        }
    }

    // From here on, each failure returns before commit() is reached, so a batch already written is
    // not committed alone.
    Database::Connection::instance(gConnection)->openIfNecessary();
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: can't begin a transaction";
        return false;
    }
    const int primaryFileId = essence.fileID();
    int nextPosition = existing;
    QList<int> batch;
    batch.reserve(gBatchSize);
    // The size test comes first, so writeBatch runs here only for a full batch. For 23 files on an
    // empty essence the loop writes positions 0 to 9 and 10 to 19, and the call after it writes
    // the last three at 20 to 22.
    for (const int fileId : qAsConst(fileIds)) {
        batch << fileId;
        if (batch.size() == gBatchSize
            && !writeBatch(essenceId, essence.clipID(), primaryFileId, assetId, batch, nextPosition)) {
            qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: frames not linked for essence"
                                 << essenceId;
            return false;
        }
    }
    // Writes what the loop left over; after an exact multiple of the batch size the batch is empty
    // and this does nothing.
    if (!writeBatch(essenceId, essence.clipID(), primaryFileId, assetId, batch, nextPosition)) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: frames not linked for essence"
                             << essenceId;
        return false;
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::createImageSequence: failed to commit";
        return false;
    }
    return true;
}

// nextPosition is both input and output: it is the position of the first file and comes back as
// the one after the last. It has moved on even when the INSERT fails, so it can't be reused after
// a failure at that point. An empty list or invalid ids leave it unchanged.
bool insertRows(int videoEssenceId, int clipId, const QList<int> &fileIds, int &nextPosition)
{
    if (fileIds.isEmpty())
        return true;
    if (!Database::Util::isValidDatabaseID(videoEssenceId) || !allValid(fileIds)) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::insertRows: invalid ids: essence" << videoEssenceId << "files"
                             << fileIds;
        return false;
    }
    QStringList groups;
    QList<QVariant> values;
    values.reserve(fileIds.size() * 4);
    // Each file adds one group of four placeholders and four values in the order of the column
    // list. Three files from position 12 bind twelve values, take 12, 13 and 14, and leave
    // nextPosition at 15.
    for (const int fileId : fileIds) {
        groups << QStringLiteral("( ?, ?, ?, ? )");
        values << videoEssenceId << clipId << fileId << nextPosition++;
    }
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO velmorant.link_video_essence_frames ( video_essence_id, clip_id, file_id, "
                       "position ) VALUES %1")
            .arg(groups.join(QStringLiteral(", "))),
        gConnection, values);
    if (!inserted)
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::insertRows: failed to set values";
    return inserted;
}

// Removes image rows by file, not by image id. When a later chunk fails, the earlier ones have
// already been deleted, and only the caller's transaction can take that back.
bool deleteImageEntries(const QList<int> &fileIds)
{
    if (fileIds.isEmpty())
        return true;
    if (!allValid(fileIds)) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::deleteImageEntries: invalid file ids" << fileIds;
        return false;
    }
    const QList<int> unique = QSet<int>(fileIds.cbegin(), fileIds.cend()).values();
    for (int start = 0; start < unique.size(); start += gInListSize) {
        const QList<int> chunk = unique.mid(start, gInListSize);
        if (!Database::Util::executeDeleteQuery(QStringLiteral("DELETE FROM velmorant.images WHERE file_id IN ( %1 )")
                                                    .arg(Database::Util::positionalBindingString(uint(chunk.size()))),
                gConnection, boundIds(chunk))) {
            qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::deleteImageEntries: failed to remove image entries";
            return false;
        }
    }
    return true;
}

// Moves each file from its own asset to the primary one, removal first and link second. The list
// must not hold the sequence's primary file, which writeBatch takes out beforehand. The first real
// failure stops the loop with the files before it already moved.
bool deleteImageAssets(const QList<int> &fileIds, int primaryAssetId)
{
    if (fileIds.isEmpty())
        return true;
    if (!Database::Util::isValidDatabaseID(primaryAssetId)) {
        qCWarning(lcLibrary) << "SQL::ImageSequence::deleteImageAssets: invalid id supplied for primary asset:"
                             << primaryAssetId;
        return false;
    }
    if (!allValid(fileIds)) {
        qCWarning(lcLibrary) << "SQL::ImageSequence::deleteImageAssets: invalid file ids" << fileIds;
        return false;
    }
    for (const int fileId : fileIds) {
        // Refused also for a file already on the primary asset (a frame listed twice, or one
        // appended again): that file has nothing left to hand over.
        if (!SQL::Asset::deleteSecondaryAssetForFile(fileId, primaryAssetId)) {
            // Tells a harmless refusal from a real failure: if a file listed twice was linked to
            // asset 7 on its first turn, the second removal is refused, this lookup gives 7 and
            // the loop moves on.
            if (SQL::Asset::idForFile(fileId) == primaryAssetId)
                continue;
            qCWarning(lcLibrary) << "SQL::ImageSequence::deleteImageAssets: failed to remove the own asset of file"
                                 << fileId;
            return false;
        }
        if (!SQL::FileData::linkToPrimaryAsset(fileId, primaryAssetId)) {
            qCWarning(lcLibrary) << "SQL::ImageSequence::deleteImageAssets: failed to link file" << fileId << "to asset"
                                 << primaryAssetId;
            return false;
        }
    }
    return true;
}

} // namespace SQL::ImageSequence
