/*
 * Converts a capture, as a clip sees it, and a standalone chunk group to and from maps. In
 * CaptureData the project, tape and recording ID are written as writesField decides from the
 * flags, while the IDs and group fields depend on their own values alone. ChunkGroupData has no
 * marks and takes no flags. Both use the same key names for the chunk group's ID, UUID and source.
 */
#include "records/assets/CaptureData.h"

#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {

const QString captureIdKey = QStringLiteral("capture_id");
const QString chunkGroupIdKey = QStringLiteral("chunk_group_id");
const QString chunkGroupIndexKey = QStringLiteral("chunk_group_index");
const QString chunkGroupUuidKey = QStringLiteral("chunk_group_uuid");
const QString projectKey = QStringLiteral("project");
const QString tapeKey = QStringLiteral("tape");
const QString recordingIdKey = QStringLiteral("recording_id");
const QString sourceKey = QStringLiteral("source");

} // namespace

void CaptureData::detachFromDatabase()
{
    m_captureId = -1;
    m_chunkGroupId = -1;
}

void CaptureData::flattenDirtyFields(const CaptureData &other)
{
    // Only these two are compared; a mark on the recording ID stays even when both captures have
    // the same one.
    if (m_project == other.m_project)
        clearDirty(CaptureProject);
    if (m_tape == other.m_tape)
        clearDirty(CaptureTape);
}

QVariant CaptureData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_captureId != -1)
        map.insert(captureIdKey, m_captureId);
    if (writesField(flags, CaptureTape))
        map.insert(tapeKey, m_tape);
    if (writesField(flags, CaptureProject))
        map.insert(projectKey, m_project);
    // A null recording ID is written as the all-zero UUID, never as null.
    if (writesField(flags, CaptureRecordingID))
        map.insert(recordingIdKey, uuidToStrippedString(m_recordingId));
    if (m_chunkGroupId > 0)
        map.insert(chunkGroupIdKey, m_chunkGroupId);
    // The index counts from 0, so 0 is a real position and is written, whereas the group ID above
    // must be greater than 0.
    if (m_chunkGroupIndex >= 0)
        map.insert(chunkGroupIndexKey, m_chunkGroupIndex);
    if (!m_chunkGroupUuid.isNull())
        map.insert(chunkGroupUuidKey, uuidToStrippedString(m_chunkGroupUuid));
    // Written whatever the flags, because fromJSON empties the source when the key is absent.
    map.insert(sourceKey, m_source);
    return map;
}

bool CaptureData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_captureId = fromMapOrNUll(map, captureIdKey);
    // The group's fields pass -1 where the tracked ones pass their CaptureDataField number, since
    // they have none.
    readField(map, chunkGroupIdKey, -1, [this](const QVariant &v) { m_chunkGroupId = v.toInt(); });
    readField(map, chunkGroupUuidKey, -1, [this](const QVariant &v) { m_chunkGroupUuid = QUuid(v.toString()); });
    readField(map, chunkGroupIndexKey, -1, [this](const QVariant &v) { m_chunkGroupIndex = v.toInt(); });
    readField(map, projectKey, CaptureProject, [this](const QVariant &v) { m_project = v.toString(); });
    readField(map, tapeKey, CaptureTape, [this](const QVariant &v) { m_tape = v.toString(); });
    readField(
        map, recordingIdKey, CaptureRecordingID, [this](const QVariant &v) { m_recordingId = QUuid(v.toString()); });
    m_source = map.value(sourceKey).toString();
    return true;
}

QVariant ChunkGroupData::toJSON() const
{
    QVariantMap map;
    map.insert(chunkGroupIdKey, m_chunkGroupId);
    map.insert(sourceKey, m_source);
    if (!m_uuid.isNull())
        map.insert(chunkGroupUuidKey, uuidToStrippedString(m_uuid));
    return map;
}

bool ChunkGroupData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_chunkGroupId = map.value(chunkGroupIdKey).toInt();
    m_source = map.value(sourceKey).toString();
    // Reset first, so that an object read a second time does not keep the UUID of the earlier
    // group when the key is absent. toJSON leaves the key out for a null UUID.
    m_uuid = QUuid();
    if (map.contains(chunkGroupUuidKey))
        m_uuid = QUuid(map.value(chunkGroupUuidKey).toString());
    return true;
}

} // namespace Qorm
