/*
 * Answers questions about a capture that need its clips or their AAF links: whether a chunk group
 * comes from one master mob, which timecodes the capture spans, and which clip stands at a
 * position. The clip ids come from the capture queries and SQL::Clip::getClip loads them, so the
 * period and the position rest on the order of those queries.
 */
#include "CaptureTables.h"

#include "database/capture/Capture.h"
#include "database/clips/Clip.h"
#include "database/core/DatabaseUtil.h"
#include "records/projects/MobID.h"

#include <QSqlQuery>

namespace SQL::Capture {

bool isAvidChunked(const Qorm::CaptureData &capture)
{
    if (!Database::Util::isValidDatabaseID(capture.chunkGroupID()))
        return false;
    bool ok = false;
    // The LEFT JOINs keep a clip without video essence or AAF link as a row with a null master, so
    // the check sees the gap instead of passing over it.
    QSqlQuery query = Database::Util::executeQuery(
        QStringLiteral("SELECT link_chunk_groups_files.chunk_index, link_files_aaf.master_mob_id FROM "
                       "velmorant.link_chunk_groups_files LEFT JOIN velmorant.video_essence ON "
                       "link_chunk_groups_files.clip_id = video_essence.clip_id LEFT JOIN velmorant.link_files_aaf ON "
                       "video_essence.file_id = link_files_aaf.file_id WHERE link_chunk_groups_files.chunk_group_id = "
                       "?"),
        QStringLiteral("velmorant"), {capture.chunkGroupID()}, &ok);
    if (!ok)
        return false;
    QList<QVariant> masters;
    while (query.next())
        masters << query.value(1);
    return isOneAvidMaster(masters);
}

bool isOneAvidMaster(const QList<QVariant> &masterMobIds)
{
    // One master alone shows no chunking, so at least two are needed.
    if (masterMobIds.size() < 2)
        return false;
    QUuid first;
    for (int n = 0; n < masterMobIds.size(); ++n) {
        Qorm::Avid::MobID mobId;
        if (!mobId.fromString(Database::Util::toString(masterMobIds.at(n))) || !mobId.isValid())
            return false;
        // Only the low parts are compared; mobs that differ elsewhere still count as one master.
        if (n == 0)
            first = mobId.lowPart();
        else if (mobId.lowPart() != first)
            return false;
    }
    return true;
}

Media::TimecodePeriod timecodePeriod(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return Media::TimecodePeriod();
    const QList<int> clips = clipIDsInCapture(captureId);
    // The list is ordered by chunk index, so its ends bound the period.
    if (clips.isEmpty() || clips.constFirst() == -1 || clips.constLast() == -1)
        return Media::TimecodePeriod();
    const Qorm::ClipData first = SQL::Clip::getClip(clips.constFirst(), true);
    const Qorm::ClipData last = clips.size() == 1 ? first : SQL::Clip::getClip(clips.constLast(), true);
    // A half period from a clip that did not load would pass for the capture's.
    if (!first.isValid() || !last.isValid())
        return Media::TimecodePeriod();
    return Media::TimecodePeriod(first.timecodeStart(), last.timecodeEnd());
}

Qorm::ClipData getCaptureClip(int captureId, int chunkIndex, int position)
{
    const QList<int> clips = clipIDsInCaptureAtChunkIndex(captureId, chunkIndex);
    // Counts from 0 in clip id order.
    if (position < 0 || position >= clips.size())
        return Qorm::ClipData();
    return SQL::Clip::getClip(clips.at(position), true);
}

} // namespace SQL::Capture
