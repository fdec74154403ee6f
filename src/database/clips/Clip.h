#pragma once

#include "database/core/DatabaseUtil.h"
#include "media/core/TimecodePeriod.h"
#include "records/assets/AssetData.h"
#include "records/assets/BackupLocationData.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/LocationData.h"
#include "records/ingest/SubClipData.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace SQL {

// Questions about clips of the asset database answered by id, by static operations that run on
// the calling thread's connection and keep nothing between calls.
class Clip
{
public:
    Clip() = delete;

    // The lowest clip id among the video essence rows that use the file; -1 when none. The id is
    // not checked first: an id without rows simply finds none.
    static int clipIdForVideoEssenceFile(int fileId);
    // The clip that owns the file: the lowest clip id whose video essence uses it, else the lowest
    // whose audio essence does. Virtual subclips share their source's files and are left out, so
    // the file leads to the source clip. -1 when none.
    static int clipIdForAudioOrVideoEssenceFile(int fileId);
    // The clip of the asset; -1 when none. Several clips of one asset give the first the database
    // lists, with a warning.
    static int clipIdForAssetId(int assetId);

    // Clip links and lookups. The writers and the reads by clip id refuse ids of 0 or less with a
    // warning and without a statement; the writers also refuse ids that have no clip row.

    // Links the clip to its parent clip. True when the update ran, whether or not it changed the
    // row; false when refused or when it failed.
    static bool setParentClip(int clipId, int parentClipId);
    // Marks the clip as a virtual subclip of the other; as setParentClip.
    static bool setVirtualParentClip(int clipId, int virtualParentClipId);
    // Sets the parent link back to the column's default (none); as setParentClip.
    static bool unlinkParentClip(int clipId);
    // The parent clip id; -1 when there is none, 0 for an id of 0 or less.
    static int getParentClip(int clipId);
    static bool hasParentClip(int clipId);
    // The clips whose parent the clip is, by clip id.
    static QList<int> getChildClips(int clipId);
    static bool hasVirtualParentClip(int clipId);
    static bool isAVirtualSubClip(int clipId);
    // The virtual subclips made from the clip, by clip id.
    static QList<int> getVirtualSubClips(int clipId);

    // The lowest clip id whose audio essence uses the file, else the lowest whose data essence
    // does; virtual subclips count. -1 when none.
    static int clipIdForAudioOrDataEssenceFile(int fileId);
    // The clip that owns the file's asset, virtual subclips left out; -1 when none.
    static int clipIdForAnyEssenceFile(int fileId);
    // The assets and the clips that name the metadata row, by clip id.
    static QList<int> assetIDsForMetaData(int metaDataId);
    static QList<int> clipIDsForMetaData(int metaDataId);
    // The clips whose metadata has that clip name as the database compares it, by clip id.
    static QList<int> clipIDsWithSameClipname(const QString &clipName);
    // Always empty: clips are not looked up by file name.
    static QList<int> clipIDsWithSameFilename(const QString &fileName);
    // Every clip id by id, or with a limit above 0 the page of at most limit ids from the offset;
    // pages taken one after another neither overlap nor leave gaps.
    static QList<int> allClipIds(const int &offset, const int &limit);
    // The number of clip rows; -1 when the count fails.
    static int clipCount();
    // The start and end of the clip's video essence; null without one.
    static Media::TimecodePeriod timecodePeriod(int clipId);
    // The clip name of the clip's metadata; a null text, with a warning, when the clip has none.
    static QString getClipName(int clipId);

    // Loading (ClipLoad.cpp). A clip is spread over many tables; these read it back whole
    // through the groups that own them, and write nothing.
    //
    // The clip row with its essences (each distinct file's locations read once), child and
    // virtual child clips, proxies, metadata, capture, asset and the mob ids and AAF file of its
    // files, with no marks. An empty record (clip id -1) when the row does not exist; parts whose
    // reads fail are left empty.
    static Qorm::ClipData getClip(int clipId, bool fillDefaults);
    // The clip of the asset with that UUID; an empty record when no asset has it.
    static Qorm::ClipData getClip(const QUuid &assetUuid, bool fillDefaults);
    // The files of all the clip's essences.
    static QSet<int> fileIDs(int clipId);
    // One entry per file: [file id, prefix and position from 1, file name].
    static QList<QVariant> buildTuples(const QList<int> &fileIds, const QString &prefix);
    // The clip's video files ("V"), then audio ("A") and data ("D") files not listed before.
    static QList<QVariant> fileDetails(int clipId);
    // An empty record when the clip has no valid asset id.
    static Qorm::AssetData assetDetails(int clipId, bool fillDefaults);
    // Whether the clip row exists with an asset.
    static bool doesIdExist(int clipId);
    // Whether a clip asset has the UUID.
    static bool doesUuidExist(const QUuid &assetUuid);
    // A mob-id text as the AAF link rows may hold it, without its braces.
    static QString stripBraces(const QString &text);

    // Creation (ClipCreate.cpp). Each writes the whole clip in one transaction (a savepoint of
    // the caller's): a refusal or failure leaves no row of it behind and the record as it came.
    //
    // Writes the clip, reusing what the database already holds (an asset, a clip row, a chunk
    // group, a capture, metadata, a proxy file) and creating what is missing; the record carries
    // every id written.
    static bool createClipEx(Qorm::ClipData &clip);
    // Always a new clip row and new essence rows, over files that are stored already; keeps the
    // asset, metadata, streaming proxy and capture the record names by id (each must exist) and
    // creates the others. With addToCapture a clip whose capture is stored joins it.
    static bool createClip(Qorm::ClipData &clip, bool addToCapture);
    // A virtual subclip of a stored clip over the same files, with its own metadata, capture
    // and asset; an empty record (clip id -1) on failure.
    static Qorm::ClipData createVirtualClip(const Qorm::ClipData &source, Qorm::SubClipData subClip);
    // Stores a file row per local file path the essences name, then createClip; a missing file
    // refuses the whole clip.
    static bool createClipFromLocalFile(Qorm::ClipData &clip);
    // The file row of one local file, shared through the map by essences that name the same path.
    static bool updateFileLocationData(Qorm::FileLocationData &location, QMap<QString, int> &storedFiles);

    // Update and deletion (ClipUpdate.cpp).
    //
    // Writes the changed essences, metadata, capture and asset of a stored clip and renews its
    // file links, in one transaction: failed, with nothing written, when any write fails.
    static Database::Util::UpdateResult updateClip(Qorm::ClipData &clip);
    // The clip row, its metadata (unless other clips name it), capture and asset; withMedia also
    // its essences, files, locations and the backup tags no other backup names. All or nothing:
    // the answer is the commit's.
    static bool deleteClip(const Qorm::ClipData &clip, bool withMedia);
    static bool deleteClipMetadata(const Qorm::ClipData &clip);
    // Loads the clip first; false when it does not exist.
    static bool deleteClipMetadata(int clipId);
    static bool deleteClipAndAllFilesAndLocations(const Qorm::ClipData &clip);
    // Each location's file entries and, unless in use, its location row; withFiles also the file
    // rows; then the backup tags that no backup names any more. Stops at the first failure, all
    // of it in one transaction, so nothing is left half removed.
    static bool deleteLocations(
        const QList<Qorm::LocationData> &locations, const QList<Qorm::BackupLocationData> &backups, bool withFiles);
    // The online locations of every file of the clip; the files stay.
    static bool deleteLocations(const Qorm::ClipData &clip);

private:
    // The steps of creation, shared by update: each answers whether it went through.
    static bool ensureTrackEssence(Qorm::ClipData &clip, Qorm::TrackEssenceData &essence);
    static bool linkClipFiles(Qorm::ClipData &clip, QSet<int> fileIds);
    static void ensureLinks(const Qorm::ClipData &clip);
    static bool createClipInTransaction(Qorm::ClipData &clip);
    static bool createSimpleClipInTransaction(Qorm::ClipData &clip, bool addToCapture);
};

} // namespace SQL
