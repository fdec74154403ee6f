/*
 * Writes new clips to the database in several ways: reusing stored parts, always as a new row, as
 * a virtual subclip, or from local files. Each public entry point that creates a clip runs its
 * steps inside allOrNothing, which pairs one transaction with a saved copy of the record, so the
 * database and the record succeed or fall back together. The steps pass their results on through
 * the record: the asset id is needed for the clip row, the clip id for capture, essences, metadata
 * and proxy, and the file ids for the final asset links. createVirtualClip and
 * createClipFromLocalFile prepare the record and then nest createClipEx or createClip. A step that
 * returns false ends the whole creation.
 */
#include "Clip.h"
#include "LibraryLogging.h"

#include "database/aaf/AafLinks.h"
#include "database/aaf/AvidLinks.h"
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
#include "database/mediaspaces/MediaSpace.h"
#include "database/proxies/ProxyFile.h"
#include "records/projects/MobID.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QFileInfo>

#include <memory>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");
// The one proxy type creation handles; proxies of another type in the record are neither written
// nor linked here.
const Media::ProxyType gStreaming = Media::ProxyType(1);

// One begun inside another is a savepoint of it, so the callees' own transactions nest.
std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    return Database::beginTransaction(gConnection, function, lcLibrary);
}

bool failed(Database::Util::UpdateResult result)
{
    // An update that found nothing to change is not a failure, so results are compared with
    // UpdateFailed only.
    return result == Database::Util::UpdateFailed;
}

// The file's asset takes the clip's place: the clip's thumbnail, comments, site and custom
// values go onto it, each custom value marked so that it is written.
Qorm::AssetData takeOverFileAsset(const Qorm::ClipData &clip, bool withUuid, bool withSite)
{
    const Qorm::AssetData &own = clip.assetData();
    // The copy starts as the asset of the primary file and keeps its asset id. That is the point
    // of the takeover: clip and file end up sharing one asset row. The caller must store the
    // result in the clip and update the asset, as nothing is written here.
    Qorm::AssetData asset = clip.primaryFileAssetData();
    asset.setAssetDataType(Qorm::ClipAssetType);
    // A value the clip does not have leaves the file asset's own value in place, so the takeover
    // does not blank a thumbnail or comment that is already there.
    if (!own.thumbnail().isNull())
        asset.setThumbnail(own.thumbnail());
    if (!own.comments().isEmpty())
        asset.setComments(own.comments());
    // The two flags reflect the callers: createClipEx carries the site over but not the UUID,
    // createClip the UUID but not the site.
    if (withSite && !own.siteData().uuid().isNull())
        asset.setSiteData(own.siteData());
    if (withUuid && !own.uuid().isNull())
        asset.setUuid(own.uuid());
    // Keys are merged one by one: a key the clip also has takes the clip's value, and custom
    // values found only on the file's asset stay.
    const QMap<QString, QVariant> custom = own.customData();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        asset.setCustomData(it.key(), it.value());
    return asset;
}

bool ensureClipAssetExists(Qorm::ClipData &clip)
{
    Qorm::AssetData &asset = clip.assetData();
    // Sources are tried in a fixed order: the asset id, then the asset UUID, then the asset of the
    // primary file, then a new asset. A given id must be stored; it does not fall through to the
    // later choices.
    if (Database::Util::isValidDatabaseID(asset.assetID())) {
        if (!SQL::Asset::getAsset(asset.assetID(), true).isValid()) {
            qCWarning(lcLibrary) << "ensureClipAssetExists: invalid asset id";
            return false;
        }
        return true;
    }
    if (!asset.uuid().isNull()) {
        qCDebug(lcLibrary) << "ensureClipAssetExists has existing asset uuid set";
        const Qorm::AssetData stored = SQL::Asset::getAsset(asset.uuid(), true);
        if (stored.isValid()) {
            qCDebug(lcLibrary) << "ensureClipAssetExists using existing asset data";
            // The stored asset replaces the record's asset entirely, so other asset values the
            // caller had set alongside the UUID are dropped. As asset is a reference into the
            // clip, the id test further down sees the stored id.
            asset = stored;
        } else {
            // An unknown UUID is only a warning. The asset is then taken from the primary file or
            // created.
            qCWarning(lcLibrary).noquote().nospace()
                << "attempting to create a clip with an asset uuid (" << uuidToStrippedString(asset.uuid())
                << ") that does not exist.  try creating the asset first?";
        }
    }
    // This can hold only after the UUID lookup above, since a record that came with a valid id has
    // already returned.
    if (Database::Util::isValidDatabaseID(asset.assetID())) {
        asset.setAssetDataType(Qorm::ClipAssetType);
        return !failed(SQL::Asset::updateAsset(asset, false));
    }
    // Reusing the file's asset avoids a second asset for the same media. With primary file asset
    // 40, the clip takes asset 40 and its type changes to clip.
    if (Database::Util::isValidDatabaseID(clip.primaryFileAssetData().assetID())) {
        qCDebug(lcLibrary) << "SQL::Clip::ensureClipAssetExists: using existing File asset data";
        clip.setAssetData(takeOverFileAsset(clip, false, true));
        return !failed(SQL::Asset::updateAsset(clip.assetData(), false));
    }
    asset.setAssetDataType(Qorm::ClipAssetType);
    return SQL::Asset::createAsset(asset);
}

bool insertClipRow(Qorm::ClipData &clip)
{
    int clipId = -1;
    // The row starts with its asset alone; metadata and parent links are added by later updates. A
    // statement that ran but gave no valid id counts as a failure.
    if (!Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.clips ( asset_id ) VALUES( ? )"),
            gConnection, {clip.assetData().assetID()}, &clipId)
        || !Database::Util::isValidDatabaseID(clipId))
        return false;
    clip.setClipID(clipId);
    // The asset carries the clip id as well, so that the asset update that follows in
    // ensureClipIdExists knows its clip.
    clip.assetData().setClipID(clipId);
    return true;
}

// Whether a new row was inserted tells the metadata step that the row links nothing yet.
bool ensureClipIdExists(Qorm::ClipData &clip, bool &inserted)
{
    inserted = false;
    if (Database::Util::isValidDatabaseID(clip.clipID())) {
        // An id that is already set is accepted as it stands, without a look at the row, and
        // inserted stays false.
        qCWarning(lcLibrary) << "SQL::Clip::ensureClipIdExists existing clip id was unexpected";
        return true;
    }
    const Qorm::AssetData &asset = clip.assetData();
    // An asset that already belongs to a clip leads back to that clip's row. Running createClipEx
    // again with the UUID of such an asset therefore reuses the clip and does not insert a second
    // one.
    if (asset.isClipEntry() && Database::Util::isValidDatabaseID(asset.clipID())) {
        const Qorm::ClipData stored = Clip::getClip(asset.clipID(), true);
        if (stored.clipID() != -1) {
            clip.setClipID(stored.clipID());
            return true;
        }
    }
    if (!insertClipRow(clip)) {
        qCWarning(lcLibrary) << "SQL::Clip::ensureClipIdExists failed to exec clip insert query";
        return false;
    }
    inserted = true;
    // The asset is written again because it has only now learned its clip id.
    return !failed(SQL::Asset::updateAsset(clip.assetData(), false));
}

Qorm::ChunkGroupData chunkGroupOf(const Qorm::CaptureData &capture)
{
    // Only the id, source and UUID travel between a capture and its group. The index is the clip's
    // place within the group and must be carried separately.
    Qorm::ChunkGroupData group;
    group.setChunkGroupID(capture.chunkGroupID());
    group.setSource(capture.source());
    group.setUuid(capture.chunkGroupUUID());
    return group;
}

void setChunkGroup(Qorm::CaptureData &capture, const Qorm::ChunkGroupData &group)
{
    capture.setChunkGroupID(group.chunkGroupID());
    capture.setSource(group.source());
    capture.setChunkGroupUUID(group.uuid());
}

bool ensureCaptureWithoutRecording(Qorm::ClipData &clip)
{
    // Without a recording id there is nothing to match a stored capture by, so a new capture and a
    // new group are made. The work is done on a copy, and the clip receives it only once the group
    // is valid.
    Qorm::CaptureData capture = clip.capture();
    if (!SQL::Capture::createCapture(capture) || !capture.isValid()) {
        qCWarning(lcLibrary) << "ensureCaptureExists: failed to create new capture(1)";
        return false;
    }
    const Qorm::CaptureData grouped = SQL::Capture::createCaptureGroup(capture, capture.source());
    if (!grouped.isValid()) {
        qCWarning(lcLibrary) << "ensureCaptureExists: failed to create new chunk groupy";
        return false;
    }
    clip.setCapture(grouped);
    return SQL::Capture::addClipToCapture(clip.capture(), clip.clipID(), true);
}

// Finds or makes the chunk group the record names by id, UUID or source; false when it cannot.
bool ensureChunkGroup(const Qorm::CaptureData &capture, Qorm::ChunkGroupData &group, bool &created)
{
    created = false;
    // The order is id, then UUID, then source. An id must be stored or creation stops, while an
    // unknown UUID or source falls through to a new group.
    if (Database::Util::isValidDatabaseID(group.chunkGroupID())) {
        // Used as it stands, but only when it is stored: the clip must not join a group that is not.
        if (SQL::Capture::getChunkGroup(group.chunkGroupID()).chunkGroupID() != group.chunkGroupID()) {
            qCWarning(lcLibrary) << "ensureCaptureExists: no chunk group with id" << group.chunkGroupID();
            return false;
        }
        return true;
    }
    if (!group.uuid().isNull()) {
        const Qorm::ChunkGroupData stored = SQL::Capture::getChunkGroup(group.uuid());
        if (stored.isValid())
            group = stored;
        else
            qCWarning(lcLibrary) << "ensureCaptureExists: Invalid chunk group uuid" << group.uuid()
                                 << "(a new one will be created)";
    } else if (!group.source().isEmpty()) {
        // A source name is looked up only among the groups of the record's own capture, so the
        // same name under another capture does not match. The first match ends the search.
        bool found = false;
        for (const int id : SQL::Capture::captureGroups(capture.captureID())) {
            const Qorm::ChunkGroupData stored = SQL::Capture::getChunkGroup(id);
            if (stored.isValid() && stored.source() == group.source()) {
                group = stored;
                found = true;
                break;
            }
        }
        if (!found)
            qCWarning(lcLibrary) << "ensureCaptureExists: Invalid source" << group.source()
                                 << "(a new chunk group will be created)";
    }
    // A group that was found is valid by now and skips this. Only a group made here sets created,
    // which tells the caller that its link to a stored capture still has to be written.
    if (!group.isValid()) {
        if (!SQL::Capture::createCaptureGroup(group) || !group.isValid()) {
            qCWarning(lcLibrary) << "ensureCaptureExists: failed to create new chunk group";
            return false;
        }
        created = true;
    }
    return true;
}

bool ensureCaptureExists(Qorm::ClipData &clip)
{
    if (!Database::Util::isValidDatabaseID(clip.clipID())) {
        qCWarning(lcLibrary) << "ensureCaptureExists: Invalid clip id";
        return false;
    }
    // The recording id decides the path: a null one gets a fresh capture, any other may join a
    // capture that is already stored.
    if (clip.capture().recordingID().isNull())
        return ensureCaptureWithoutRecording(clip);

    Qorm::CaptureData capture = clip.capture();
    Qorm::ChunkGroupData group = chunkGroupOf(capture);
    bool created = false;
    // The group is settled before the capture is looked up, because both the stored and the new
    // capture need its id.
    if (!ensureChunkGroup(capture, group, created))
        return false;
    setChunkGroup(capture, group);

    // Saved now because the stored capture, which may replace the record's below, does not bring
    // the clip's index with it.
    const int index = capture.chunkGroupIndex();
    Qorm::CaptureData stored = SQL::Capture::getCapture(capture.recordingID());
    if (stored.isValid()) {
        // The stored capture supplies everything except the group and the index, which come from
        // the record being created. Without this the clip would join the capture without its place
        // in the group.
        setChunkGroup(stored, group);
        stored.setChunkGroupIndex(index);
        capture = stored;
        if (created && !SQL::Capture::linkCaptureGroup(capture.captureID(), group.chunkGroupID()))
            return false;
    } else if (capture.isValid() && !SQL::Capture::getCapture(capture.captureID()).isValid()) {
        // The recording is unknown but the record names a capture id, so that id must be stored.
        // Going on would add the clip to a capture that has no row.
        qCWarning(lcLibrary) << "ensureCaptureExists: no capture with id" << capture.captureID();
        return false;
    }
    if (!capture.isValid()) {
        // The capture is created with its group id and index blanked. Both are put back afterwards
        // and the link to the group is written by linkCaptureGroup as a separate step.
        const int groupId = capture.chunkGroupID();
        capture.setChunkGroupID(-1);
        capture.setChunkGroupIndex(-1);
        if (!SQL::Capture::createCapture(capture) || !capture.isValid()) {
            qCWarning(lcLibrary) << "ensureCaptureExists: failed to create new capture";
            return false;
        }
        capture.setChunkGroupID(groupId);
        capture.setChunkGroupIndex(index);
        if (!SQL::Capture::linkCaptureGroup(capture.captureID(), groupId))
            return false;
    }
    // A clip that names no position goes to index 0, so a negative index is not passed on to
    // addClipToCapture.
    if (capture.chunkGroupIndex() < 0)
        capture.setChunkGroupIndex(0);
    clip.setCapture(capture);
    return SQL::Capture::addClipToCapture(clip.capture(), clip.clipID(), false);
}

template<typename Essence, typename Create>
bool createEssenceRows(QList<Essence> &essences, bool haveRows, int clipId, QSet<int> &fileIds, Create create)
{
    // haveRows covers a whole kind of essence, not a single one: when the clip row was reused and
    // already has audio rows, no audio row is written. The file ids are collected either way,
    // because the asset links are renewed in both cases.
    for (Essence &essence : essences) {
        if (!haveRows) {
            essence.setClipID(clipId);
            if (!create(essence))
                return false;
        }
        fileIds.insert(essence.fileID());
    }
    return true;
}

bool ensureClipMetaExists(Qorm::ClipData &clip, bool newRow)
{
    Qorm::ClipMetaData &metaData = clip.metaData();
    // Metadata named by id must be stored; metadata named by UUID is reused when stored and
    // created otherwise.
    if (Database::Util::isValidDatabaseID(metaData.metaDataID())) {
        if (!SQL::MetaData::getMetaData(metaData.metaDataID()).isValid()) {
            qCWarning(lcLibrary) << "ensureClipMetaExists: invalid metaData id";
            return false;
        }
    } else {
        bool found = false;
        if (!metaData.uuid().isNull()) {
            qCDebug(lcLibrary) << "ensureClipMetaExists has existing metaData uuid set";
            const Qorm::ClipMetaData stored = SQL::MetaData::getMetaData(metaData.uuid());
            if (stored.isValid()) {
                qCDebug(lcLibrary) << "ensureClipMetaExists using existing metaData data";
                // The stored metadata replaces the record's, so a clip name or scene set next to a
                // known UUID is not written.
                metaData = stored;
                found = true;
            }
        }
        if (!found) {
            // An id that is not valid, such as 0, is brought to -1 before the row is created.
            metaData.setMetaDataID(-1);
            if (!SQL::MetaData::createMetaData(metaData) || !metaData.isValid())
                return false;
        }
    }
    // Metadata found by id or UUID is linked as well as new metadata: a clip row that names
    // none, or another, would load without it.
    const int linked = newRow
        ? -1
        : querySingleInt(
            QStringLiteral("SELECT clip_meta_id FROM velmorant.clips WHERE clip_id = ?"), gConnection, {clip.clipID()});
    // Linking is skipped only when the row already names this metadata. For a new row linked is
    // -1, which equals no valid id, so the link is written without a query.
    return linked == metaData.metaDataID() || SQL::MetaData::linkToClip(clip.clipID(), metaData.metaDataID());
}

// A proxy found by id is linked too, unless the clip already is.
bool linkProxy(int clipId, int proxyId)
{
    if (Qorm::ProxyFile::proxyFileIdForClip(clipId, gStreaming) == proxyId)
        return true;
    return Qorm::ProxyFile::linkFileToProxy(clipId, proxyId) >= 0;
}

bool ensureClipProxyDataExists(Qorm::ClipData &clip)
{
    const int proxyId = clip.proxyFileID(gStreaming);
    const QString name = clip.proxyFileName(gStreaming);
    // A proxy named by id must have a file name stored, which serves as the test that it exists.
    // Without a valid id the file name is used, and with neither there is nothing to do.
    if (Database::Util::isValidDatabaseID(proxyId)) {
        if (Qorm::ProxyFile::proxyFileNameForProxyId(proxyId).isEmpty()) {
            qCWarning(lcLibrary) << "ensureClipProxyDataExists: invalid proxy file id";
            return false;
        }
        return linkProxy(clip.clipID(), proxyId);
    }
    if (name.isEmpty())
        return true;
    // The name is looked up before it is added, so clips that name the same proxy file share one
    // row. A virtual subclip relies on this: it arrives with the source's proxy name and the id
    // -1.
    int id = Qorm::ProxyFile::proxyFileIdForFileName(name);
    if (!Database::Util::isValidDatabaseID(id))
        id = Qorm::ProxyFile::addProxyFile(name, gStreaming);
    if (!Database::Util::isValidDatabaseID(id) || Qorm::ProxyFile::linkFileToProxy(clip.clipID(), id) < 0)
        return false;
    // The record gets the id only after the link was written.
    clip.setProxyFile(id, name, gStreaming);
    return true;
}

Qorm::Avid::MobID mobId(const QString &text)
{
    // Whether the text could be read shows only in isValid() of the result, so callers that depend
    // on the id must test it.
    Qorm::Avid::MobID id;
    id.fromString(text);
    return id;
}

bool ensureClipAafDataExists(const Qorm::ClipData &clip)
{
    const Qorm::Avid::MobID master = mobId(clip.masterMobID());
    // No usable master mob id means the clip has no Avid data to store, which is a success and not
    // an error.
    if (!master.isValid())
        return true;
    const Qorm::Avid::MobID tape = mobId(clip.tapeMobID());
    if (clip.videoEssence().isEmpty()) {
        qCWarning(lcLibrary) << "ensureClipAafDataExists: clip has no video essence";
        return false;
    }
    if (clip.videoTrackMobIDs().isEmpty()) {
        qCWarning(lcLibrary) << "ensureClipAafDataExists: no video mob ids";
        return false;
    }
    // The first video essence stands for the picture: its file gets the master, tape and first
    // video track ids and, when there is one, the AAF file.
    const int videoFileId = clip.videoEssence().first().fileID();
    if (!Avid::SQL::addFileIDs(videoFileId, Qorm::Avid::MobIDs(master, tape, mobId(clip.videoTrackMobIDs().first()))))
        return false;
    if (!clip.aafFile().isEmpty() && !Aaf::SQL::addFileDataResourceID(videoFileId, clip.aafFile()))
        return false;
    const QStringList audioMobIds = clip.audioTrackMobIDs();
    // Audio ids are matched to audio essences by position, so the counts must agree. Two audio
    // essences with one id fail the creation, and the video ids written just above go with the
    // transaction; none on both sides passes.
    if (clip.audioEssence().size() != audioMobIds.size()) {
        qCWarning(lcLibrary) << "ensureClipAafDataExists: mismatch between audio track count and audio mob ids count";
        return false;
    }
    for (int i = 0; i < audioMobIds.size(); ++i) {
        if (!Avid::SQL::addFileIDs(
                clip.audioEssence().at(i).fileID(), Qorm::Avid::MobIDs(master, tape, mobId(audioMobIds.at(i)))))
            return false;
    }
    return true;
}

void logClip(const char *title, const Qorm::ClipData &clip)
{
    qCDebug(lcLibrary) << title;
    qCDebug(lcLibrary) << "  project:  " << clip.capture().project();
    qCDebug(lcLibrary) << "  tape:     " << clip.capture().tape();
    qCDebug(lcLibrary) << "  clipname: " << clip.metaData().clipName();
    qCDebug(lcLibrary) << "  scene:    " << clip.metaData().scene();
    qCDebug(lcLibrary) << "  comments: " << clip.assetData().comments();
    qCDebug(lcLibrary) << "  take:     " << clip.metaData().take();
    qCDebug(lcLibrary) << "  site uuid:" << uuidToStrippedString(clip.assetData().siteData().uuid());
    qCDebug(lcLibrary) << "  parent id:" << clip.parentClipID();
}

// Runs the writes in one transaction; on failure the record is put back as it came, since the
// ids it was given name rows that are gone again.
template<typename Writes>
bool allOrNothing(Qorm::ClipData &clip, const char *function, Writes writes)
{
    // The copy must be taken before the writes run, as they change the record through the
    // reference.
    const Qorm::ClipData before = clip;
    const auto transaction = beginTransaction(function);
    // The short circuit keeps the order: no writes without a transaction and no commit after a
    // failed write. A failed commit also puts the record back.
    if (transaction && writes() && transaction->commit())
        return true;
    clip = before;
    return false;
}

} // namespace

bool Clip::ensureTrackEssence(Qorm::ClipData &clip, Qorm::TrackEssenceData &essence)
{
    Qorm::FileData &file = essence.fileData();
    // Essence and file record may each hold the file id, so whichever is set fills the other. With
    // essence 7 and file -1, the file becomes 7 and is treated as stored, not as new. When both
    // are set, neither is changed here.
    if (Database::Util::isValidDatabaseID(essence.fileID()) && !Database::Util::isValidDatabaseID(file.fileID()))
        file.setFileID(essence.fileID());
    else if (Database::Util::isValidDatabaseID(file.fileID()) && !Database::Util::isValidDatabaseID(essence.fileID()))
        essence.setFileID(file.fileID());
    const Qorm::AssetData &fileAsset = file.assetData();
    // A file that names no asset by id, UUID or type gets a copy of the clip's asset, marked with
    // the file's id. The clip's asset must therefore be settled before the essences are handled.
    if (!fileAsset.isValid() && fileAsset.uuid().isNull() && fileAsset.assetType() == Qorm::UnknownAssetType) {
        Qorm::AssetData asset = clip.assetData();
        asset.setFileID(file.fileID());
        file.setAssetData(asset);
    }
    if (!SQL::FileData::ensureFileExists(file))
        return false;
    if (!Database::Util::isValidDatabaseID(essence.fileID()) && !Database::Util::isValidDatabaseID(file.fileID())) {
        qCWarning(lcLibrary) << "ensureTrackEssence: no valid file id";
        return false;
    }
    // The locations are changed in a copy and set back below, so that what
    // ensureMediaSpaceLocationsExist fills in reaches the record. They need the file id first,
    // which is why the file is ensured before them.
    QList<Qorm::LocationData> locations = essence.fileLocationData().mediaSpaceLocations();
    for (Qorm::LocationData &location : locations)
        location.setFileID(file.fileID());
    if (!SQL::MediaSpace::ensureMediaSpaceLocationsExist(locations)) {
        qCWarning(lcLibrary) << "ensureTrackEssence: ensureMediaSpaceLocationsExist failed";
        return false;
    }
    essence.fileLocationData().setMediaSpaceLocations(locations);
    essence.setClipID(clip.clipID());
    // The file record has the last word, since a file that was just created has its id only there.
    essence.setFileID(file.fileID());
    return true;
}

bool Clip::linkClipFiles(Qorm::ClipData &clip, QSet<int> fileIds)
{
    const int primary = clip.primaryFileID();
    const int assetId = clip.assetData().assetID();
    // The primary file ties asset, file and clip together and is linked first. Without one, the
    // other files are still put on the clip's asset below.
    if (primary > 0 && !SQL::Asset::ensureAssetClipLinks(primary, assetId, clip.clipID()))
        return false;
    // A virtual subclip shares its source's files; their assets stay the source's.
    if (!Database::Util::isValidDatabaseID(clip.virtualParentClipID())) {
        // The set was passed by value, so taking the primary out leaves the caller's set as it
        // was.
        fileIds.remove(primary);
        for (const int fileId : qAsConst(fileIds)) {
            if (!Database::Util::isValidDatabaseID(fileId))
                continue;
            // A file already on the clip's asset has no asset of its own left to remove.
            if (SQL::Asset::idForFile(fileId) != assetId && !SQL::Asset::deleteSecondaryAssetForFile(fileId, assetId))
                return false;
            if (!SQL::FileData::linkToPrimaryAsset(fileId, assetId))
                return false;
        }
    }
    ensureLinks(clip);
    return true;
}

void Clip::ensureLinks(const Qorm::ClipData &clip)
{
    // The check only logs: it runs after the links were written and does not change the outcome of
    // the creation.
    const int primary = clip.primaryFileID();
    if (primary <= 0)
        return;
    if (!SQL::Asset::haveAssetLinkForClip(clip.clipID()))
        qCWarning(lcLibrary) << "SQL::Clip::ensureLinks: no longer have asset link for clip";
    if (!SQL::Asset::haveAssetLinkForFile(primary))
        qCWarning(lcLibrary) << "SQL::Clip::ensureLinks: no longer have asset link for file";
}

bool Clip::createClipEx(Qorm::ClipData &clip)
{
    logClip("SQL::Clip::createClipEx:", clip);
    if (clip.capture().captureID() > 0)
        qCDebug(lcLibrary) << "  capture id:" << clip.capture().captureID();
    if (!clip.capture().source().isEmpty())
        qCDebug(lcLibrary) << "  capture source:" << clip.capture().source();
    // The lambda is written inside a member function so that it may call the private step.
    return allOrNothing(clip, "SQL::Clip::createClipEx:", [&clip] { return createClipInTransaction(clip); });
}

bool Clip::createClipInTransaction(Qorm::ClipData &clip)
{
    bool newRow = false;
    // The order matters: the clip row stores the asset id, and the capture step refuses a clip
    // without a valid id.
    if (!ensureClipAssetExists(clip) || !ensureClipIdExists(clip, newRow) || !ensureCaptureExists(clip))
        return false;
    // All essences get their files and locations before the first essence row is written, because
    // the rows need the file ids.
    for (Qorm::VideoEssenceData &essence : clip.videoEssence()) {
        if (!ensureTrackEssence(clip, essence))
            return false;
    }
    for (Qorm::AudioEssenceData &essence : clip.audioEssence()) {
        if (!ensureTrackEssence(clip, essence))
            return false;
    }
    for (Qorm::DataEssenceData &essence : clip.dataEssence()) {
        if (!ensureTrackEssence(clip, essence))
            return false;
    }

    const int clipId = clip.clipID();
    // Gathers the files of all three kinds. A file shared by several essences is entered once, so
    // it is linked once.
    QSet<int> fileIds;
    if (!createEssenceRows(clip.videoEssence(), !SQL::VideoEssence::forClip(clipId).isEmpty(), clipId, fileIds,
            [](Qorm::VideoEssenceData &essence) { return SQL::VideoEssence::createVideoEssence(essence); })
        || !createEssenceRows(clip.audioEssence(), !SQL::AudioEssence::forClip(clipId).isEmpty(), clipId, fileIds,
            [](Qorm::AudioEssenceData &essence) { return SQL::AudioEssence::createAudioEssence(essence); })
        || !createEssenceRows(clip.dataEssence(), !SQL::DataEssence::forClip(clipId).isEmpty(), clipId, fileIds,
            [](Qorm::DataEssenceData &essence) { return SQL::DataEssence::createDataEssence(essence); }))
        return false;

    // The asset links come after the essences, metadata and proxy, when the full set of files is
    // known.
    if (!ensureClipMetaExists(clip, newRow) || !ensureClipProxyDataExists(clip) || !ensureClipAafDataExists(clip)
        || !linkClipFiles(clip, fileIds))
        return false;
    // The link writers refuse a parent without a clip row, and that refusal undoes the whole
    // creation. An invalid parent id simply means no link.
    if (Database::Util::isValidDatabaseID(clip.parentClipID()) && !setParentClip(clipId, clip.parentClipID()))
        return false;
    return !Database::Util::isValidDatabaseID(clip.virtualParentClipID())
        || setVirtualParentClip(clipId, clip.virtualParentClipID());
}

bool Clip::createClip(Qorm::ClipData &clip, bool addToCapture)
{
    qCDebug(lcLibrary) << "SQL::Clip::createClip:" << clip.metaData().clipName();
    qCDebug(lcLibrary) << "project: " << clip.capture().project();
    qCDebug(lcLibrary) << "tape:    " << clip.capture().tape();
    qCDebug(lcLibrary) << "clipname:" << clip.metaData().clipName();
    qCDebug(lcLibrary) << "scene:   " << clip.metaData().scene();
    qCDebug(lcLibrary) << "comments:" << clip.assetData().comments();
    qCDebug(lcLibrary) << "take:    " << clip.metaData().take();
    return allOrNothing(clip,
        "SQL::Clip::createClip:", [&clip, addToCapture] { return createSimpleClipInTransaction(clip, addToCapture); });
}

namespace {

template<typename Essence>
bool checkFiles(QList<Essence> &essences, int clipId, const char *kind, QSet<int> &fileIds)
{
    // Runs for all three kinds before any essence row is written, so one essence without a file id
    // stops the clip early. It also stamps the new clip id on each essence, which the essence rows
    // need.
    for (int i = 0; i < essences.size(); ++i) {
        Essence &essence = essences[i];
        essence.setClipID(clipId);
        if (!Database::Util::isValidDatabaseID(essence.fileID())) {
            qCWarning(lcLibrary).noquote()
                << QStringLiteral("SQL::Clip::createClip: file info for %1 essence").arg(kind) << i
                << "has not been set";
            return false;
        }
        fileIds.insert(essence.fileID());
    }
    return true;
}

template<typename Essence, typename Create>
bool createAll(QList<Essence> &essences, Create create)
{
    for (Essence &essence : essences) {
        // The loop stops at the first failure; the rows written before it are undone by the
        // surrounding transaction.
        if (!create(essence))
            return false;
    }
    return true;
}

// The capture the record names, or the one of its recording, or a new one; the clip joins it.
bool joinCapture(Qorm::ClipData &clip, bool addToCapture)
{
    Qorm::CaptureData capture = clip.capture();
    const int clipId = clip.clipID();
    // A capture named by id must be stored. addToCapture counts only on this path: a capture found
    // by its recording or newly created takes the clip in either case.
    if (capture.captureID() != -1) {
        if (!SQL::Capture::getCapture(capture.captureID()).isValid()) {
            qCWarning(lcLibrary) << "SQL::Clip::createClip: no capture with id" << capture.captureID();
            return false;
        }
        return !addToCapture || SQL::Capture::addClipToCapture(clip.capture(), clipId, true);
    }
    if (!capture.recordingID().isNull()) {
        Qorm::CaptureData stored = SQL::Capture::getCapture(capture.recordingID());
        if (stored.isValid()) {
            // A capture read by its recording carries no chunk group: the record's, else a new one.
            if (Database::Util::isValidDatabaseID(capture.chunkGroupID())) {
                setChunkGroup(stored, chunkGroupOf(capture));
                stored.setChunkGroupIndex(capture.chunkGroupIndex());
            } else {
                // The result of createCaptureGroup replaces the capture. Should it fail and come
                // back invalid, the code below goes on as if the recording had no stored capture.
                stored = SQL::Capture::createCaptureGroup(stored, capture.source());
            }
            capture = stored;
        }
    }
    if (!capture.isValid()) {
        if (!SQL::Capture::createCapture(capture) || !capture.isValid())
            return false;
        // This result is not tested at once; the validity check that follows catches a group that
        // could not be made.
        capture = SQL::Capture::createCaptureGroup(capture, capture.source());
    }
    if (!capture.isValid()) {
        qCWarning(lcLibrary) << "SQL::Clip::createClip: no capture id specified";
        return false;
    }
    clip.setCapture(capture);
    return SQL::Capture::addClipToCapture(clip.capture(), clipId, true);
}

} // namespace

bool Clip::createSimpleClipInTransaction(Qorm::ClipData &clip, bool addToCapture)
{
    Qorm::AssetData &asset = clip.assetData();
    // Only -1 asks for an asset to be found or made. With any other id the record's asset is
    // written over the stored one, with its type set to clip.
    if (asset.assetID() == -1) {
        if (clip.primaryFileAssetData().assetID() < 1) {
            asset.setAssetDataType(Qorm::ClipAssetType);
            if (!SQL::Asset::createAsset(asset))
                return false;
        } else {
            qCDebug(lcLibrary) << "SQL::Clip::createClip: using existing File asset data";
            // The clip's UUID replaces the file asset's when it has one, so the shared asset can
            // then be found by the UUID the caller gave.
            clip.setAssetData(takeOverFileAsset(clip, true, false));
            if (failed(SQL::Asset::updateAsset(clip.assetData(), false)))
                return false;
        }
    } else {
        asset.setAssetDataType(Qorm::ClipAssetType);
        if (failed(SQL::Asset::updateAsset(asset, false)))
            return false;
    }

    // The row is inserted without looking for an existing clip of the asset, which is the main
    // difference from createClipInTransaction. This path also leaves out the Avid data and the
    // parent links.
    if (!insertClipRow(clip)) {
        qCWarning(lcLibrary) << "SQL::Clip::createClip failed to exec clip insert query";
        return false;
    }
    const int clipId = clip.clipID();
    QSet<int> fileIds;
    if (!checkFiles(clip.videoEssence(), clipId, "video", fileIds)
        || !checkFiles(clip.audioEssence(), clipId, "audio", fileIds)
        || !checkFiles(clip.dataEssence(), clipId, "data", fileIds))
        return false;
    if (!createAll(clip.videoEssence(),
            [](Qorm::VideoEssenceData &essence) { return SQL::VideoEssence::createVideoEssence(essence); })
        || !createAll(clip.audioEssence(),
            [](Qorm::AudioEssenceData &essence) { return SQL::AudioEssence::createAudioEssence(essence); })
        || !createAll(clip.dataEssence(),
            [](Qorm::DataEssenceData &essence) { return SQL::DataEssence::createDataEssence(essence); }))
        return false;

    // Metadata the record names by id is linked to the new row as well as new metadata.
    Qorm::ClipMetaData &metaData = clip.metaData();
    if (!Database::Util::isValidDatabaseID(metaData.metaDataID())) {
        // Metadata without a valid id is always created here; its UUID is not used to look for a
        // stored row.
        metaData.setMetaDataID(-1);
        if (!SQL::MetaData::createMetaData(metaData))
            return false;
    } else if (!SQL::MetaData::getMetaData(metaData.metaDataID()).isValid()) {
        qCWarning(lcLibrary) << "SQL::Clip::createClip: invalid metaData id" << metaData.metaDataID();
        return false;
    }
    if (!SQL::MetaData::linkToClip(clipId, metaData.metaDataID()))
        return false;

    const int proxyId = clip.proxyFileID(gStreaming);
    const QString proxyName = clip.proxyFileName(gStreaming);
    // A name without an id adds a proxy file row directly, without the search by file name that
    // createClipEx makes. With the id -1 and no name, the clip is left without a proxy.
    if (proxyId == -1 && !proxyName.isEmpty()) {
        const int id = Qorm::ProxyFile::addProxyFile(proxyName, gStreaming);
        if (!Database::Util::isValidDatabaseID(id) || Qorm::ProxyFile::linkFileToProxy(clipId, id) < 0)
            return false;
        clip.setProxyFile(id, proxyName, gStreaming);
    } else if (proxyId != -1) {
        if (Qorm::ProxyFile::proxyFileNameForProxyId(proxyId).isEmpty()) {
            qCWarning(lcLibrary) << "SQL::Clip::createClip: invalid proxy file id" << proxyId;
            return false;
        }
        if (!linkProxy(clipId, proxyId))
            return false;
    }

    // Joining the capture needs the clip id, so it cannot come before the insert.
    if (!joinCapture(clip, addToCapture))
        return false;

    const int primary = clip.primaryFileID();
    const int assetId = clip.assetData().assetID();
    // Without a primary file none of the files is moved to the clip's asset. The ids were already
    // tested by checkFiles, so the loop has no check of its own.
    if (primary > 0) {
        if (!SQL::Asset::ensureAssetClipLinks(primary, assetId, clipId))
            return false;
        fileIds.remove(primary);
        for (const int fileId : qAsConst(fileIds)) {
            // As in linkClipFiles, a file's separate asset is removed before the file is linked to
            // the clip's asset.
            if (SQL::Asset::idForFile(fileId) != assetId && !SQL::Asset::deleteSecondaryAssetForFile(fileId, assetId))
                return false;
            if (!SQL::FileData::linkToPrimaryAsset(fileId, assetId))
                return false;
        }
        ensureLinks(clip);
    }
    return true;
}

Qorm::ClipData Clip::createVirtualClip(const Qorm::ClipData &source, Qorm::SubClipData subClip)
{
    logClip("SQL::Clip::createVirtualClip, from:", source);
    Qorm::ClipData copy = source;
    copy.setClipID(-1);
    // This id does two things later: setVirtualParentClip writes the link, and linkClipFiles sees
    // it and leaves the assets of the shared files alone.
    copy.setVirtualParentClipID(source.clipID());

    Qorm::ClipMetaData &metaData = copy.metaData();
    metaData.detachFromDatabase();
    // With the UUID left in place, ensureClipMetaExists would find the source's metadata by it and
    // the subclip would share the source's name and timecodes.
    metaData.setUuid(QUuid());
    metaData.setClipName(subClip.clipName);
    metaData.setTimecodeIn(subClip.timecodeIn);
    metaData.setTimecodeOut(subClip.timecodeOut);

    Qorm::CaptureData &capture = copy.capture();
    capture.detachFromDatabase();
    // A null recording id sends the subclip through ensureCaptureWithoutRecording, which gives it
    // a new capture and group and does not join it to the source's.
    capture.setRecordingID(QUuid());
    capture.setChunkGroupUUID(QUuid());
    capture.setChunkGroupIndex(-1);

    Qorm::AssetData &asset = copy.assetData();
    asset.detachFromDatabase();
    // The UUID is cleared because the source's would lead creation back to the source's asset, and
    // through that to the source's clip row.
    asset.setUuid(QUuid());
    asset.setRevision(0);
    asset.setLastModified(QDateTime());
    asset.setThumbnailID(QString());
    const QString thumbnail = subClip.thumbnail;
    // Words that ask for an action are not thumbnail ids, so they leave the id empty. The test
    // looks for the word anywhere and ignores case: Clone_01 is passed over too.
    if (!thumbnail.isEmpty() && !thumbnail.contains(QLatin1String("generate"), Qt::CaseInsensitive)
        && !thumbnail.contains(QLatin1String("none"), Qt::CaseInsensitive)
        && !thumbnail.contains(QLatin1String("clone"), Qt::CaseInsensitive))
        asset.setThumbnailID(thumbnail);

    for (Qorm::VideoEssenceData &essence : copy.videoEssence()) {
        // The essences keep their file ids but lose their row and clip ids, so new rows are made
        // over the same files.
        essence.setEssenceID(-1);
        essence.setClipID(-1);
    }
    for (Qorm::AudioEssenceData &essence : copy.audioEssence()) {
        essence.setEssenceID(-1);
        essence.setClipID(-1);
    }
    for (Qorm::DataEssenceData &essence : copy.dataEssence()) {
        essence.setEssenceID(-1);
        essence.setClipID(-1);
    }
    // The name is kept and the id dropped, so the proxy step finds the stored file by name and
    // links the subclip to it.
    copy.setProxyFile(-1, source.proxyFileName(gStreaming), gStreaming);

    const bool written = allOrNothing(copy, "SQL::Clip::createVirtualClip:", [&copy, &subClip] {
        Qorm::AssetData &asset = copy.assetData();
        if (!subClip.assetUuid.isNull()) {
            asset.setUuid(subClip.assetUuid);
            // A caller may name an asset that exists already. It is then used as stored, and
            // creation also picks up its clip row if it has one.
            Qorm::AssetData stored = SQL::Asset::getAsset(subClip.assetUuid, true);
            if (stored.isValid()) {
                qCDebug(lcLibrary) << "using existing asset data";
                stored.setAssetDataType(Qorm::ClipAssetType);
                copy.setAssetData(stored);
                return createClipEx(copy);
            }
            qCDebug(lcLibrary) << "creating new asset data";
        }
        // The subclip's own asset: without one, creation would take over the asset of the
        // source's files, which is the source clip's.
        asset.setAssetDataType(Qorm::ClipAssetType);
        // The asset is created first so that createClipEx finds a valid asset id and goes no
        // further in its search. createClipEx opens its own nested transaction, and a failure
        // there also undoes the asset.
        return SQL::Asset::createAsset(asset) && createClipEx(copy);
    });
    if (!written) {
        qCWarning(lcLibrary) << "SQL::Clip::createVirtualClip failed";
        return Qorm::ClipData();
    }
    return copy;
}

bool Clip::createClipFromLocalFile(Qorm::ClipData &clip)
{
    qCDebug(lcLibrary) << "create from local:" << clip.metaData().clipName();
    qCDebug(lcLibrary) << "            video:" << clip.videoEssence().size();
    qCDebug(lcLibrary) << "            audio:" << clip.audioEssence().size();
    return allOrNothing(clip, "SQL::Clip::createClipFromLocalFile:", [&clip] {
        // The map lasts for one call and spans all three kinds, so audio and video that come from
        // the same file share one file row.
        QMap<QString, int> storedFiles;
        const auto store = [&storedFiles](auto &essences) {
            for (auto &essence : essences) {
                // Essences that name neither a stored nor a local file are passed over.
                if (!essence.fileLocationData().isValid()
                    && essence.fileLocationData().localFile().filePath().isEmpty())
                    continue;
                if (!updateFileLocationData(essence.fileLocationData(), storedFiles))
                    return false;
                // createClip reads the file id from the essence itself and refuses one without it.
                // Essences passed over above must therefore already carry an id.
                essence.setFileID(essence.fileData().fileID());
            }
            return true;
        };
        // Files are stored for all kinds before the clip is made. If creation then fails, the
        // outer transaction takes the new file rows back as well.
        return store(clip.videoEssence()) && store(clip.audioEssence()) && store(clip.dataEssence())
            && createClip(clip, false);
    });
}

bool Clip::updateFileLocationData(Qorm::FileLocationData &location, QMap<QString, int> &storedFiles)
{
    // The absolute path is the key, so two relative spellings that resolve to the same absolute
    // text count as one file.
    const QString path = location.localFile().absoluteFilePath();
    if (!location.localFile().exists()) {
        qCWarning(lcLibrary) << "SQL::Clip::createClipFromLocalFile: file info for video essence does not exist"
                             << path;
        return false;
    }
    const auto stored = storedFiles.constFind(path);
    if (stored != storedFiles.constEnd()) {
        // If two audio essences name the same path and the first stored it as file 12, the second
        // only receives the id 12 and no new row is made.
        location.fileData().setFileID(stored.value());
        return true;
    }
    if (!SQL::FileData::createFileData(location.fileData(), true))
        return false;
    // Entered only after the row was created, so each id in the map belongs to a stored file.
    storedFiles.insert(path, location.fileData().fileID());
    return true;
}

} // namespace SQL
