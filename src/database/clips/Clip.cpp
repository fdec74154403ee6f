/*
 * Looks clips up by id, file, metadata or name, and maintains the parent and virtual-parent links
 * between clip rows. Many reads first pass refusedId, which turns away ids that cannot name a row
 * before a statement is spent on them. The link writers share writeLink, which wants a stored row
 * for each clip involved before it updates. Single-value queries answer -1 when there is no value,
 * so the link tests look for ids above 0. No transaction is opened here; a caller that needs
 * several links written together, as clip creation does, supplies its own.
 */
#include "Clip.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/essences/VideoEssence.h"

namespace SQL {

namespace {

// The same name serves as the connection and as the schema prefix in the statements.
const QString gConnection = QStringLiteral("velmorant");

bool clipExists(int clipId)
{
    // With a table and column named, the check asks the database whether the row is there; the
    // one-argument form used elsewhere only tests the number.
    return Database::Util::isValidDatabaseID(
        QStringLiteral("velmorant"), QStringLiteral("clips"), QStringLiteral("clip_id"), clipId);
}

// A link write: refused for ids of 0 or less and for clips without a row; true when the update
// ran, whether or not it changed the row.
bool writeLink(const QString &statement, const QList<QVariant> &values, const QList<int> &clips, const char *refusal,
    const char *failure)
{
    // The list must hold at least one id, with the clip being changed first, because the messages
    // print from the front. Its order differs from that of the values, which follow the
    // placeholders: setParentClip(12, 5) binds 5 then 12 but lists 12 then 5.
    for (const int clip : clips) {
        if (!Database::Util::isValidDatabaseID(clip) || !clipExists(clip)) {
            // With two clips either id may be the bad one, so both are logged.
            if (clips.size() > 1)
                qCWarning(lcLibrary) << refusal << clips.at(0) << clips.at(1);
            else
                qCWarning(lcLibrary) << refusal << clips.at(0);
            return false;
        }
    }
    // Only UpdateFailed is an error. Setting a link to the value it already has may change no row
    // and still counts as success.
    if (Database::Util::executeUpdateQuery(statement, gConnection, values) == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << failure << clips.first();
        return false;
    }
    return true;
}

bool refusedId(int id, const char *refusal)
{
    // The sense is inverted: true means the caller must stop. Each caller then returns its own
    // fallback, which is 0, -1, false or an empty list.
    if (Database::Util::isValidDatabaseID(id))
        return false;
    qCWarning(lcLibrary) << refusal << id;
    return true;
}

} // namespace

int Clip::clipIdForVideoEssenceFile(int fileId)
{
    // A file in several clips gives the lowest clip id, the same answer on every run.
    return querySingleInt(QStringLiteral("SELECT clip_id FROM velmorant.video_essence WHERE file_id=? AND clip_id IS "
                                         "NOT NULL ORDER BY clip_id LIMIT 1"),
        QStringLiteral("velmorant"), {fileId});
}

int Clip::clipIdForAudioOrVideoEssenceFile(int fileId)
{
    const QString connection = QStringLiteral("velmorant");
    // The virtual_parent_clip_id test keeps subclips out even when the source has no matching row.
    // If video rows of clips 4 and 9 use the file and 4 is a virtual subclip, the answer is 9.
    const int videoClip = querySingleInt(
        QStringLiteral(
            "SELECT DISTINCT c.clip_id FROM velmorant.clips AS c INNER JOIN velmorant.video_essence AS v "
            "ON c.clip_id = v.clip_id WHERE file_id=? AND c.virtual_parent_clip_id IS NULL ORDER BY c.clip_id LIMIT 1"),
        connection, {fileId});
    // Video decides first: an audio row of a lower clip id does not win over a video match. The
    // audio query runs only when no video clip was found.
    if (videoClip > 0)
        return videoClip;
    return querySingleInt(
        QStringLiteral(
            "SELECT DISTINCT c.clip_id FROM velmorant.clips AS c INNER JOIN velmorant.audio_essence AS v "
            "ON c.clip_id = v.clip_id WHERE file_id=? AND c.virtual_parent_clip_id IS NULL ORDER BY c.clip_id LIMIT 1"),
        connection, {fileId});
}

int Clip::clipIdForAssetId(int assetId)
{
    return querySingleInt(QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE asset_id = ?"),
        QStringLiteral("velmorant"), {assetId});
}

bool Clip::setParentClip(int clipId, int parentClipId)
{
    // Both ids are checked for a row, so a link to a clip that is not stored is refused here and
    // not left to the update.
    return writeLink(QStringLiteral("UPDATE velmorant.clips SET parent_clip_id=? WHERE( clip_id=? )"),
        {parentClipId, clipId}, {clipId, parentClipId},
        "Clip::setParentClipID: invalid ids:", "Clip::setParentClipID - update failed");
}

bool Clip::setVirtualParentClip(int clipId, int virtualParentClipId)
{
    return writeLink(QStringLiteral("UPDATE velmorant.clips SET virtual_parent_clip_id=? WHERE( clip_id=? )"),
        {virtualParentClipId, clipId}, {clipId, virtualParentClipId},
        "Clip::setVirtualParentClip: invalid ids:", "Clip::setVirtualParentClip - update failed");
}

bool Clip::unlinkParentClip(int clipId)
{
    // DEFAULT leaves the unlinked value to the table definition. Only the clip itself needs a row;
    // the former parent is not looked at.
    return writeLink(QStringLiteral("UPDATE velmorant.clips SET parent_clip_id=DEFAULT WHERE( clip_id=? )"), {clipId},
        {clipId},
        "Clip::unlinkParentClip: invalid clip id:", "Clip::unlinkParentClip: failed to unlink parent clip from clip");
}

int Clip::getParentClip(int clipId)
{
    // A refused id gives 0 and a clip without a parent gives -1, so callers should test for a
    // value above 0, not for -1 alone.
    if (refusedId(clipId, "Clip::getParentClip: invalid clip id:"))
        return 0;
    return querySingleInt(
        QStringLiteral("SELECT parent_clip_id FROM velmorant.clips WHERE clip_id = ?"), gConnection, {clipId});
}

bool Clip::hasParentClip(int clipId)
{
    if (refusedId(clipId, "Clip::hasParentClip: invalid clip id:"))
        return false;
    // A clip without a parent reads as -1, which the comparison turns into false.
    return querySingleInt(
               QStringLiteral("SELECT parent_clip_id FROM velmorant.clips WHERE clip_id = ?"), gConnection, {clipId})
        > 0;
}

QList<int> Clip::getChildClips(int clipId)
{
    if (refusedId(clipId, "Clip::getChildClips: invalid clip id:"))
        return {};
    return queryIntList(QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE parent_clip_id = ? ORDER BY clip_id"),
        gConnection, {clipId});
}

bool Clip::hasVirtualParentClip(int clipId)
{
    if (refusedId(clipId, "Clip::hasVirtualParentClip: invalid clip id:"))
        return false;
    return querySingleInt(QStringLiteral("SELECT virtual_parent_clip_id FROM velmorant.clips WHERE clip_id = ?"),
               gConnection, {clipId})
        > 0;
}

bool Clip::isAVirtualSubClip(int clipId)
{
    return hasVirtualParentClip(clipId);
}

QList<int> Clip::getVirtualSubClips(int clipId)
{
    if (refusedId(clipId, "Clip::getVirtualSubClips: invalid clip id:"))
        return {};
    return queryIntList(
        QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE virtual_parent_clip_id = ? ORDER BY clip_id"),
        gConnection, {clipId});
}

int Clip::clipIdForAudioOrDataEssenceFile(int fileId)
{
    if (refusedId(fileId, "Clip::clipIdForAudioOrDataEssenceFile: invalid file id:"))
        return -1;
    // The clip id comes straight from the essence rows without a join to clips, so virtual
    // subclips are not filtered out here.
    const int audioClip = querySingleInt(QStringLiteral("SELECT DISTINCT clip_id FROM velmorant.audio_essence WHERE "
                                                        "file_id=? AND clip_id IS NOT NULL ORDER BY clip_id LIMIT 1"),
        gConnection, {fileId});
    if (audioClip > 0)
        return audioClip;
    return querySingleInt(QStringLiteral("SELECT DISTINCT clip_id FROM velmorant.data_essence WHERE file_id=? AND "
                                         "clip_id IS NOT NULL ORDER BY clip_id LIMIT 1"),
        gConnection, {fileId});
}

int Clip::clipIdForAnyEssenceFile(int fileId)
{
    if (refusedId(fileId, "Clip::clipIdForAnyEssenceFile: invalid file id:"))
        return -1;
    // The path runs through the asset, not the essence tables. It works because creation puts a
    // clip's files on the clip's asset, so a file is found whichever kind of essence uses it.
    return querySingleInt(
        QStringLiteral("SELECT DISTINCT c.clip_id FROM velmorant.clips AS c INNER JOIN velmorant.files AS v ON "
                       "c.asset_id = v.asset_id WHERE file_id=? AND c.virtual_parent_clip_id IS NULL ORDER BY "
                       "c.clip_id LIMIT 1"),
        gConnection, {fileId});
}

QList<int> Clip::assetIDsForMetaData(int metaDataId)
{
    if (refusedId(metaDataId, "Clip::assetIDsForMetaData: invalid metadata id:"))
        return {};
    // There is one entry per clip row, without DISTINCT: an asset named by two such clips appears
    // twice.
    return queryIntList(QStringLiteral("SELECT asset_id FROM velmorant.clips WHERE clip_meta_id = ? ORDER BY clip_id"),
        gConnection, {metaDataId});
}

QList<int> Clip::clipIDsForMetaData(int metaDataId)
{
    if (refusedId(metaDataId, "Clip::clipIDsForMetaData: invalid metadata id:"))
        return {};
    return queryIntList(QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE clip_meta_id = ? ORDER BY clip_id"),
        gConnection, {metaDataId});
}

QList<int> Clip::clipIDsWithSameClipname(const QString &clipName)
{
    // The inner join leaves out clips that have no metadata row.
    return queryIntList(QStringLiteral("SELECT clip_id FROM velmorant.clips JOIN velmorant.clip_meta_data ON "
                                       "clips.clip_meta_id=clip_meta_data.clip_meta_id WHERE ( clipname=? ) ORDER BY "
                                       "clip_id"),
        gConnection, {clipName});
}

QList<int> Clip::clipIDsWithSameFilename(const QString &fileName)
{
    Q_UNUSED(fileName)
    return {};
}

QList<int> Clip::allClipIds(const int &offset, const int &limit)
{
    // Pages are cut from one fixed order; without it they may overlap and skip clips.
    const QString statement = QStringLiteral("SELECT clip_id FROM velmorant.clips ORDER BY clip_id");
    // Without a positive limit the offset is ignored too and the whole list is returned.
    if (limit <= 0)
        return queryIntList(statement, gConnection);
    // The offset comes first, then the count: offset 200 with limit 100 gives the 201st to the
    // 300th id.
    return queryIntList(statement + QStringLiteral(" LIMIT ?,?"), gConnection, {offset, limit});
}

int Clip::clipCount()
{
    // An empty table counts as 0, which keeps it apart from the -1 of a failed query.
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.clips"), gConnection);
}

Media::TimecodePeriod Clip::timecodePeriod(int clipId)
{
    return SQL::VideoEssence::timecodePeriod(clipId);
}

QString Clip::getClipName(int clipId)
{
    // The name takes two steps, clip to metadata id and metadata id to name. An invalid clip id
    // skips the first query and ends in the same warning as a clip without metadata.
    const int metaDataId = Database::Util::isValidDatabaseID(clipId)
        ? querySingleInt(
            QStringLiteral("SELECT clip_meta_id FROM velmorant.clips WHERE clip_id = ?"), gConnection, {clipId})
        : -1;
    if (!Database::Util::isValidDatabaseID(metaDataId)) {
        qCWarning(lcLibrary) << "Couldn't get clip_meta_id id for clip from database:" << clipId;
        return {};
    }
    return querySingleString(QStringLiteral("SELECT clipname FROM velmorant.clip_meta_data WHERE clip_meta_id = ?"),
        gConnection, {metaDataId});
}

} // namespace SQL
