#include "database/essences/ImageSequenceFrames.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

#include <QDebug>

namespace SQL::ImageSequence {

namespace {

const QString connection = QStringLiteral("velmorant");

// Only a stored 0 says "not an image sequence"; no row at all reads as -1 and lets a caller go on.
bool isSequence(int videoEssenceId)
{
    if (!Database::Util::isValidDatabaseID(videoEssenceId)) {
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::imageFilesForVideoEssence: called with invalid essence id"
                             << videoEssenceId;
        return false;
    }
    const int flag = querySingleInt(
        QStringLiteral("SELECT is_image_sequence FROM velmorant.video_essence WHERE video_essence_id = ?"), connection,
        {videoEssenceId});
    if (flag == 0) {
        qCWarning(lcLibrary)
            << "SQL::ImageSequenceSQL::imageFilesForVideoEssence: called for non-image sequence essence"
            << videoEssenceId;
        return false;
    }
    return true;
}

} // namespace

int countImageFilesForVideoEssence(int videoEssenceId)
{
    if (!isSequence(videoEssenceId))
        return 0;
    return querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.link_video_essence_frames WHERE video_essence_id = ?"),
        connection, {videoEssenceId});
}

QSet<int> imageFilesForVideoEssence(int videoEssenceId)
{
    QSet<int> files;
    if (!isSequence(videoEssenceId))
        return files;
    // The file's own row comes along, so that a frame naming a file that is gone is not handed
    // to callers that go on to load or delete it.
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT frames.file_id, files.file_id FROM velmorant.link_video_essence_frames AS frames "
                       "LEFT JOIN velmorant.files AS files ON files.file_id = frames.file_id "
                       "WHERE frames.video_essence_id = ?"),
        connection, 2, {videoEssenceId});
    QList<int> missing;
    for (const QueryRow &row : rows) {
        const int fileId = Database::Util::dbIdFromVariant(row.at(0));
        if (row.at(1).isNull())
            missing << fileId;
        else
            files.insert(fileId);
    }
    if (!missing.isEmpty())
        qCWarning(lcLibrary) << "SQL::ImageSequenceSQL::imageFilesForVideoEssence: frames without file row for essence"
                             << videoEssenceId << "files" << missing;
    return files;
}

} // namespace SQL::ImageSequence
