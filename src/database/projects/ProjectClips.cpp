#include "LibraryLogging.h"
#include "Projects.h"
#include "Sequence.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

#include <algorithm>

namespace SQL::Projects {

namespace {

using Database::Util::UpdateResult;

const QString gBins = QStringLiteral("qorm_bins");
const int ClipColumnCount = 7;

bool clipRowExists(int projectClipId)
{
    return Database::Util::isValidDatabaseID(
        gBins, QStringLiteral("project_clips"), QStringLiteral("project_clip_id"), projectClipId);
}

} // namespace

bool createProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    if (entry.uuid().isNull())
        entry.setUuid(createRandomUuid());
    if (!Database::Util::isValidDatabaseID(
            QStringLiteral("velmorant"), QStringLiteral("clips"), QStringLiteral("clip_id"), entry.clipID())) {
        qCWarning(lcLibrary) << "ProjectClipEntryData::add: no clip with id" << entry.clipID();
        return false;
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_bins.project_clips ( clip_id, timecode_start, timecode_end, name, "
                           "project_clip_uuid, multicam_offset_data )  VALUES ( ?, ?, ?, ?, ?, ? )"),
            gBins,
            {entry.clipID(), entry.start().toString(Media::Timecode::FormatWithRate),
                entry.end().toString(Media::Timecode::FormatWithRate), entry.name(), uuidToStrippedString(entry.uuid()),
                entry.multicamOffsetData()},
            &id)) {
        qCWarning(lcLibrary) << "ProjectClipEntryData::add: failed to insert new entry";
        return false;
    }
    entry.setDatabaseEntryID(id);
    entry.clearDirty();
    return true;
}

Qorm::ProjectClipEntryData projectClipEntryFromRow(int projectClipId, const QList<QVariant> &row)
{
    if (row.size() != ClipColumnCount)
        return Qorm::ProjectClipEntryData();
    bool ok = false;
    const int clipId = row.at(0).toInt(&ok);
    if (!ok || clipId <= 0)
        return Qorm::ProjectClipEntryData();
    const auto timecode = [](const QVariant &value) {
        return Media::Timecode::fromString(
            Database::Util::toString(value), Media::Timecode::FormatWithRate, Media::FrameRate());
    };
    Qorm::ProjectClipEntryData entry(clipId, timecode(row.at(3)), timecode(row.at(4)),
        Database::Util::toString(row.at(1)), Database::Util::toString(row.at(2)), QString());
    entry.setDatabaseEntryID(projectClipId);
    entry.setUuid(QUuid(Database::Util::toString(row.at(5))));
    entry.clearDirty();
    // Read back marked, so that the next update writes the offsets again.
    entry.setMulticamOffsetData(Database::Util::toString(row.at(6)));
    return entry;
}

Qorm::ProjectClipEntryData getProjectClipEntry(int projectClipId)
{
    if (!Database::Util::isValidDatabaseID(projectClipId)) {
        qCWarning(lcLibrary) << "getProjectClipEntry: invalid id" << projectClipId;
        return Qorm::ProjectClipEntryData();
    }
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT clip_id, name, thumbnail, timecode_start, timecode_end, project_clip_uuid, "
                       "multicam_offset_data FROM qorm_bins.project_clips WHERE project_clip_id = ? "),
        gBins, ClipColumnCount, {projectClipId});
    Qorm::ProjectClipEntryData entry = projectClipEntryFromRow(projectClipId, row);
    if (entry.clipID() <= 0) {
        qCWarning(lcLibrary) << "getProjectClipEntry: No such clip entry" << projectClipId;
        return Qorm::ProjectClipEntryData();
    }
    entry.setSubclip(
        querySingleInt(QStringLiteral("SELECT virtual_parent_clip_id FROM velmorant.clips WHERE clip_id = ?"),
            QStringLiteral("velmorant"), {entry.clipID()})
        > 0);
    return entry;
}

UpdateResult updateProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    if (!entry.isDirty())
        return Database::Util::Unchanged;
    const int id = entry.databaseEntryID();
    if (!Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::ProjectClipEntry::update: can't update when it hasn't been added";
        return Database::Util::UpdateFailed;
    }
    QList<int> fields = entry.dirty().values();
    std::sort(fields.begin(), fields.end());
    QStringList assignments;
    QList<QVariant> values;
    for (int field : fields) {
        // The clip a project clip shows never changes.
        if (field == Qorm::SequenceEntryClipID)
            continue;
        const QString column = projectClipEntryFieldName(field);
        if (column.isEmpty())
            continue;
        assignments << column + QStringLiteral("=?");
        values << projectClipEntryFieldValue(entry, field);
    }
    if (assignments.isEmpty())
        return Database::Util::Unchanged;
    if (!clipRowExists(id)) {
        qCWarning(lcLibrary) << "SQL::ProjectClipEntry::update: no project clip with id" << id;
        return Database::Util::UpdateFailed;
    }
    values << id;

    Database::Transaction transaction(gBins);
    UpdateResult result = Database::Util::UpdateFailed;
    if (transaction.isValid())
        result = Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.project_clips SET %1 WHERE( project_clip_id=?)")
                .arg(assignments.join(QStringLiteral(", "))),
            gBins, values);
    if (result != Database::Util::UpdateFailed) {
        const QList<int> projects = getItemProjectID(Qorm::EntryTypeProjectClip, id);
        if ((!projects.isEmpty() && !updateLastModifiedDate(projects.first())) || !transaction.commit())
            result = Database::Util::UpdateFailed;
    }
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "ProjectClipEntry::update - field update failed";
        return result;
    }
    entry.clearDirty();
    return result;
}

bool deleteProjectClipEntry(int projectClipId)
{
    if (!Database::Util::isValidDatabaseID(projectClipId)) {
        qCWarning(lcLibrary) << "SQL::Projects::deleteProjectClipEntry: invalid id" << projectClipId;
        return false;
    }
    if (!clipRowExists(projectClipId)) {
        qCWarning(lcLibrary) << "SQL::Projects::deleteProjectClipEntry: no project clip with id" << projectClipId;
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.project_clips WHERE project_clip_id=?"), gBins, {projectClipId})) {
        qCWarning(lcLibrary) << "Failed to remove entry from qorm_bins database" << projectClipId;
        return false;
    }
    return true;
}

QList<int> getProjectClipIDsForClipID(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getProjectClipIDsForClipID: invalid id" << clipId;
        return {};
    }
    return queryIntList(
        QStringLiteral("SELECT project_clip_id FROM qorm_bins.project_clips WHERE clip_id=?"), gBins, {clipId});
}

QString projectClipEntryFieldName(int field)
{
    if (field == Qorm::ProjectClipEntryMulticamOffsetData)
        return QStringLiteral("multicam_offset_data");
    return SQL::Sequence::sequenceEntryFieldName(Qorm::SequenceEntryField(field));
}

QVariant projectClipEntryFieldValue(const Qorm::ProjectClipEntryData &entry, int field)
{
    if (field == Qorm::ProjectClipEntryMulticamOffsetData)
        return entry.multicamOffsetData();
    return SQL::Sequence::sequenceEntryFieldValue(entry, Qorm::SequenceEntryField(field));
}

} // namespace SQL::Projects
