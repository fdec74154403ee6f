#include "CaptureTables.h"

#include "database/core/DatabaseUtil.h"
#include "records/projects/MobID.h"

#include <QSqlQuery>

namespace SQL::Capture {

bool isAvidChunked(const Qorm::CaptureData &capture)
{
    if (!Database::Util::isValidDatabaseID(capture.chunkGroupID()))
        return false;
    bool ok = false;
    QSqlQuery query = Database::Util::executeQuery(
        QStringLiteral("SELECT link_chunk_groups_files.chunk_index, link_files_aaf.master_mob_id FROM "
                       "velmorant.link_chunk_groups_files LEFT JOIN velmorant.video_essence ON "
                       "link_chunk_groups_files.clip_id = video_essence.clip_id LEFT JOIN velmorant.link_files_aaf ON "
                       "video_essence.file_id = link_files_aaf.file_id WHERE link_chunk_groups_files.chunk_group_id = "
                       "?"),
        QStringLiteral("velmorant"), {capture.chunkGroupID()}, &ok);
    if (!ok)
        return false;
    // The stored texts are read as mob ids and compared by their material number (the low half),
    // so the braced UUID and the full form of one id agree.
    QUuid first;
    int rows = 0;
    while (query.next()) {
        Qorm::Avid::MobID mobId;
        if (!mobId.fromString(Database::Util::toString(query.value(1))))
            return false;
        if (rows == 0)
            first = mobId.lowPart();
        else if (mobId.lowPart() != first)
            return false;
        ++rows;
    }
    return rows >= 2;
}

} // namespace SQL::Capture
