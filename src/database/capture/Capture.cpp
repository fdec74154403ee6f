#include "Capture.h"

#include "database/core/DatabaseUtil.h"

#include <QSqlQuery>
#include <QVariant>

namespace SQL::Capture {

namespace {

QList<int> clipIDs(const QString &statement, int id)
{
    bool ok = false;
    QSqlQuery query = Database::Util::executeQuery(statement, QStringLiteral("velmorant"), {id}, &ok);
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
        captureId);
}

QList<int> clipIDsInCaptureGroup(int chunkGroupId)
{
    // The group id is bound, not written into the statement.
    return clipIDs(
        QStringLiteral("SELECT clip_id FROM velmorant.link_chunk_groups_files WHERE chunk_group_id = ?"), chunkGroupId);
}

} // namespace SQL::Capture
