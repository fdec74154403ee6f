#include "Capture.h"

#include "database/assettable/Asset.h"
#include "database/core/DatabaseUtil.h"
#include "database/essences/VideoEssence.h"

#include <QSqlQuery>
#include <QVariant>

namespace SQL::Capture {

namespace {

QList<int> clipIDs(const QString &statement, const QList<QVariant> &values)
{
    bool ok = false;
    QSqlQuery query = Database::Util::executeQuery(statement, QStringLiteral("velmorant"), values, &ok);
    QList<int> ids;
    if (!ok)
        return ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

} // namespace

QList<int> clipIDsInCapture(int captureId)
{
    return clipIDs(QStringLiteral("SELECT DISTINCT clip_id FROM velmorant.link_chunk_groups_files JOIN "
                                  "velmorant.link_chains_groups ON link_chains_groups.chunk_group_id = "
                                  "link_chunk_groups_files.chunk_group_id WHERE link_chains_groups.chain_id = ?"),
        {captureId});
}

QList<int> clipIDsInCaptureGroup(int chunkGroupId)
{
    // The group id is bound, not written into the statement.
    return clipIDs(QStringLiteral("SELECT clip_id FROM velmorant.link_chunk_groups_files WHERE chunk_group_id = ?"),
        {chunkGroupId});
}

QList<int> clipIDsInCaptureAtChunkIndex(int captureId, int chunkIndex)
{
    if (captureId == -1 || chunkIndex == -1)
        return {};
    return clipIDs(QStringLiteral("SELECT DISTINCT clip_id FROM velmorant.link_chunk_groups_files JOIN "
                                  "velmorant.link_chains_groups ON link_chains_groups.chunk_group_id = "
                                  "link_chunk_groups_files.chunk_group_id WHERE link_chains_groups.chain_id = ? AND "
                                  "chunk_index = ?"),
        {captureId, chunkIndex});
}

Media::Timecode timecodeStart(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return Media::Timecode();
    const QList<int> clips = clipIDsInCaptureAtChunkIndex(captureId, 0);
    if (clips.isEmpty() || clips.first() < 1)
        return Media::Timecode();
    return SQL::VideoEssence::timecodeStart(clips.first());
}

bool captureModified(int captureId)
{
    if (captureId == -1)
        return true;
    for (const int clip : clipIDsInCapture(captureId)) {
        const int asset = SQL::Asset::idForClip(clip);
        if (Database::Util::isValidDatabaseID(asset))
            SQL::Asset::updateRevision(asset);
    }
    return true;
}

} // namespace SQL::Capture
