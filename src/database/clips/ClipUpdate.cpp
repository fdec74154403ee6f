#include "Clip.h"
#include "LibraryLogging.h"

#include "database/assets/Asset.h"
#include "database/capture/Capture.h"
#include "database/clipmetadata/MetaData.h"
#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/essences/AudioEssence.h"
#include "database/essences/DataEssence.h"
#include "database/essences/VideoEssence.h"
#include "database/files/FileData.h"
#include "database/keb/Keb.h"
#include "database/mediaspaces/Location.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QDebug>

#include <memory>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");

// One begun inside another is a savepoint of it, so the callees' own transactions nest.
std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    return Database::beginTransaction(gConnection, function, lcLibrary);
}

// Writes each essence (an update, or a create for one not stored yet); false at the first failure.
template<typename Essence, typename Update, typename Create>
bool writeEssences(
    QList<Essence> &essences, int clipId, bool &updated, QSet<int> &fileIds, Update update, Create create)
{
    for (Essence &essence : essences) {
        essence.setClipID(clipId);
        if (Database::Util::isValidDatabaseID(essence.essenceID())) {
            const Database::Util::UpdateResult result = update(essence);
            if (result == Database::Util::UpdateFailed)
                return false;
            updated = updated || result == Database::Util::Updated;
        } else {
            if (!create(essence))
                return false;
            updated = true;
        }
        fileIds.insert(essence.fileID());
    }
    return true;
}

template<typename Essence, typename Delete>
bool deleteEssences(const QList<Essence> &essences, QList<Qorm::LocationData> &locations,
    QList<Qorm::BackupLocationData> &backups, Delete remove)
{
    for (const Essence &essence : essences) {
        const Qorm::FileLocationData &file = essence.fileLocationData();
        locations << file.mediaSpaceLocations() << file.goneMediaSpaceLocations() << file.archiveMediaSpaceLocations();
        backups << file.backupLocations();
        if (!remove(essence))
            return false;
    }
    return true;
}

// The number of rows, -1 when the count failed.
int count(const QString &tableAndCondition, int id)
{
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM ") + tableAndCondition, gConnection, {id});
}

// Metadata goes with its last clip; another clip that names it keeps it.
bool deleteUnsharedMetaData(int metaDataId)
{
    if (!Database::Util::isValidDatabaseID(metaDataId))
        return true;
    const int others = count(QStringLiteral("velmorant.clips WHERE clip_meta_id = ?"), metaDataId);
    if (others < 0)
        return false;
    return others > 0 || SQL::MetaData::deleteMetadata(metaDataId);
}

// The clip leaves its chunk group; a group left empty goes, and the capture with its last group.
bool leaveCapture(const Qorm::CaptureData &capture, int clipId)
{
    const int groupId = capture.chunkGroupID();
    if (!Database::Util::isValidDatabaseID(groupId))
        return true;
    if (!SQL::Capture::removeClipFromCapture(capture, clipId))
        return false;
    const int left = count(QStringLiteral("velmorant.link_chunk_groups_files WHERE chunk_group_id = ?"), groupId);
    if (left != 0)
        return left > 0;
    // A capture that keeps other groups answers false, but the group must be gone.
    SQL::Capture::deleteCapture(capture);
    return count(QStringLiteral("velmorant.chunk_groups WHERE chunk_group_id = ?"), groupId) == 0;
}

bool deleteClipRows(const Qorm::ClipData &clip, bool withMedia)
{
    const int clipId = clip.clipID();
    const int assetId = clip.assetData().assetID();
    if (withMedia) {
        QList<Qorm::LocationData> locations;
        QList<Qorm::BackupLocationData> backups;
        if (!deleteEssences(clip.videoEssence(), locations, backups,
                [](const Qorm::VideoEssenceData &essence) { return SQL::VideoEssence::deleteVideoEssence(essence); })
            || !deleteEssences(clip.audioEssence(), locations, backups,
                [](const Qorm::AudioEssenceData &essence) { return SQL::AudioEssence::deleteAudioEssence(essence); })
            || !deleteEssences(clip.dataEssence(), locations, backups,
                [](const Qorm::DataEssenceData &essence) { return SQL::DataEssence::deleteDataEssence(essence); }))
            return false;
        if (!Clip::deleteLocations(locations, backups, true))
            return false;
        if (Database::Util::isValidDatabaseID(assetId)) {
            for (const int fileId : SQL::FileData::fileIdsForAssetId(assetId)) {
                if (SQL::FileData::getFileData(fileId, true).isPlaceholder() && !SQL::FileData::removeFileData(fileId))
                    return false;
            }
        }
    }
    if (clip.virtualParentClipID() > 0
        && !Database::Util::executeDeleteQuery(
            QStringLiteral(
                "DELETE FROM velmorant.link_files_assets WHERE file_id = ? AND asset_id = ? AND clip_id = ?"),
            gConnection, {clip.primaryFileID(), assetId, clipId})) {
        qCWarning(lcLibrary) << "Failed to remove subclip from velmorant.link_files_assets table";
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.clips WHERE( clip_id='%1')").arg(clipId), gConnection)) {
        qCWarning(lcLibrary) << "Failed to remove clip from velmorant database";
        return false;
    }
    return deleteUnsharedMetaData(clip.metaData().metaDataID()) && leaveCapture(clip.capture(), clipId)
        && (!Database::Util::isValidDatabaseID(assetId) || SQL::Asset::deleteAsset(assetId));
}

bool clipRowExists(int clipId, const char *function)
{
    if (!Database::Util::isValidDatabaseID(clipId)) {
        qCWarning(lcLibrary) << function << "invalid clip id" << clipId;
        return false;
    }
    if (count(QStringLiteral("velmorant.clips WHERE clip_id = ?"), clipId) != 1) {
        qCWarning(lcLibrary) << function << "no clip with id" << clipId;
        return false;
    }
    return true;
}

} // namespace

Database::Util::UpdateResult Clip::updateClip(Qorm::ClipData &clip)
{
    const Qorm::ClipData before = clip;
    const auto transaction = beginTransaction("SQL::Clip::updateClip:");
    const auto fail = [&clip, &before] {
        clip = before;
        return Database::Util::UpdateFailed;
    };
    if (!clipRowExists(clip.clipID(), "SQL::Clip::updateClip:") || !transaction)
        return fail();
    const int clipId = clip.clipID();
    bool updated = false;
    QSet<int> fileIds;
    if (!writeEssences(
            clip.videoEssence(), clipId, updated, fileIds,
            [](Qorm::VideoEssenceData &essence) { return SQL::VideoEssence::updateVideoEssence(essence); },
            [](Qorm::VideoEssenceData &essence) { return SQL::VideoEssence::createVideoEssence(essence); })
        || !writeEssences(
            clip.audioEssence(), clipId, updated, fileIds,
            [](Qorm::AudioEssenceData &essence) { return SQL::AudioEssence::updateAudioEssence(essence); },
            [](Qorm::AudioEssenceData &essence) { return SQL::AudioEssence::createAudioEssence(essence); })
        || !writeEssences(
            clip.dataEssence(), clipId, updated, fileIds,
            [](Qorm::DataEssenceData &essence) { return SQL::DataEssence::updateDataEssence(essence); },
            [](Qorm::DataEssenceData &essence) { return SQL::DataEssence::createDataEssence(essence); }))
        return fail();

    bool failed = false;
    Qorm::ClipMetaData &metaData = clip.metaData();
    if (Database::Util::isValidDatabaseID(metaData.metaDataID())) {
        Database::Util::updateResultHelper(SQL::MetaData::updateMetaData(metaData, true), failed, updated);
    } else {
        if (!SQL::MetaData::createMetaData(metaData) || !SQL::MetaData::linkToClip(clipId, metaData.metaDataID()))
            return fail();
        updated = true;
    }
    // A clip outside any capture has no capture row to write.
    if (!failed && clip.capture().isValid())
        Database::Util::updateResultHelper(SQL::Capture::updateCapture(clip.capture(), true), failed, updated);
    if (failed)
        return fail();
    if (updated)
        clip.assetData().setModified(true);
    Database::Util::updateResultHelper(SQL::Asset::updateAsset(clip.assetData(), false), failed, updated);
    if (failed || !linkClipFiles(clip, fileIds) || !transaction->commit())
        return fail();
    return updated ? Database::Util::Updated : Database::Util::Unchanged;
}

bool Clip::deleteClip(const Qorm::ClipData &clip, bool withMedia)
{
    qCDebug(lcLibrary) << "SQL::Clip::deleteClip:" << clip.metaData().clipName() << (withMedia ? "true" : "false");
    if (!clipRowExists(clip.clipID(), "SQL::Clip::deleteClip:"))
        return false;
    const auto transaction = beginTransaction("SQL::Clip::deleteClip:");
    return transaction && deleteClipRows(clip, withMedia) && transaction->commit();
}

bool Clip::deleteClipMetadata(const Qorm::ClipData &clip)
{
    return deleteClip(clip, false);
}

bool Clip::deleteClipMetadata(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId)) {
        qCWarning(lcLibrary) << "SQL::Clip::deleteClipMetadata: invalid clip id" << clipId;
        return false;
    }
    const Qorm::ClipData clip = getClip(clipId, true);
    return clip.clipID() == clipId && deleteClip(clip, false);
}

bool Clip::deleteClipAndAllFilesAndLocations(const Qorm::ClipData &clip)
{
    return deleteClip(clip, true);
}

bool Clip::deleteLocations(
    const QList<Qorm::LocationData> &locations, const QList<Qorm::BackupLocationData> &backups, bool withFiles)
{
    const auto transaction = beginTransaction("SQL::Clip::deleteLocations:");
    if (!transaction)
        return false;
    QSet<int> files;
    QSet<int> places;
    for (const Qorm::LocationData &location : locations) {
        if (!SQL::MediaSpace::makeLocationUnavailable(location))
            return false;
        if (withFiles && !files.contains(location.fileID())) {
            if (!SQL::FileData::removeFileData(location.fileID()))
                return false;
            files.insert(location.fileID());
        }
        const int place = location.mediaSpaceLocationID();
        if (!places.contains(place)) {
            if (!SQL::Location::isInUse(place) && !SQL::Location::deleteLocation(place))
                return false;
            places.insert(place);
        }
    }
    // The guarded removal keeps a tag that any backup, of any file, still names.
    QSet<QString> tags;
    for (const Qorm::BackupLocationData &backup : backups) {
        const QString tag = backup.backupTag();
        if (tag.isEmpty() || tags.contains(tag))
            continue;
        if (!SQL::Keb::removeBackupTag(tag))
            return false;
        tags.insert(tag);
    }
    return transaction->commit();
}

bool Clip::deleteLocations(const Qorm::ClipData &clip)
{
    qCDebug(lcLibrary) << "SQL::Clip::deleteLocations:" << clip.metaData().clipName();
    if (!clipRowExists(clip.clipID(), "SQL::Clip::deleteLocations:"))
        return false;
    const auto transaction = beginTransaction("SQL::Clip::deleteLocations:");
    if (!transaction)
        return false;
    QList<Qorm::LocationData> locations;
    for (const Qorm::VideoEssenceData &essence : clip.videoEssence())
        locations << essence.fileLocationData().mediaSpaceLocations();
    for (const Qorm::AudioEssenceData &essence : clip.audioEssence())
        locations << essence.fileLocationData().mediaSpaceLocations();
    for (const Qorm::DataEssenceData &essence : clip.dataEssence())
        locations << essence.fileLocationData().mediaSpaceLocations();
    return deleteLocations(locations, {}, false) && transaction->commit();
}

} // namespace SQL
