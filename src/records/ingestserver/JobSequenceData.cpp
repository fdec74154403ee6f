/*
 * Converts the sequence a job fills to JSON and back. The sequence id is the hinge in both
 * directions: the camera, switch time and entry count are written and read only when it is above
 * 0. Absent ids read back as -1, so an id that was left out still means none.
 */
#include "records/ingestserver/JobSequenceData.h"

#include <QVariantMap>

namespace Ingest {

namespace {

const QString projectIdKey = QStringLiteral("project_id");
const QString folderIdKey = QStringLiteral("folder_id");
const QString sequenceNameKey = QStringLiteral("sequence_name");
const QString sequenceIdKey = QStringLiteral("sequence_id");
const QString currentCameraKey = QStringLiteral("current_camera");
const QString switchTimeKey = QStringLiteral("switch_time");
const QString entriesAddedKey = QStringLiteral("entries_added");

} // namespace

QVariant JobSequenceData::toJSON() const
{
    QVariantMap map;
    // Written even when it is -1, unlike the folder and sequence ids, which are left out when they
    // mean none.
    map.insert(projectIdKey, m_projectId);
    if (m_folderId > 0)
        map.insert(folderIdKey, m_folderId);
    if (!m_sequenceName.isEmpty())
        map.insert(sequenceNameKey, m_sequenceName);
    if (m_sequenceId > 0) {
        map.insert(sequenceIdKey, m_sequenceId);
        map.insert(currentCameraKey, m_currentCamera);
        map.insert(switchTimeKey, m_switchTime);
        map.insert(entriesAddedKey, m_entriesAdded);
    }
    return map;
}

bool JobSequenceData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Resets before looking, so an absent key does not leave the value of an earlier read. A text
    // that is no number gives 0, which for an id means none as well.
    const auto readInt = [&map](const QString &key, int &field, int reset) {
        field = reset;
        if (map.contains(key))
            field = map.value(key).toInt();
    };
    readInt(projectIdKey, m_projectId, -1);
    readInt(folderIdKey, m_folderId, -1);
    m_sequenceName = map.value(sequenceNameKey).toString();
    readInt(sequenceIdKey, m_sequenceId, -1);
    // Reset outside the condition, so that JSON without a sequence drops the camera and switch
    // time of an earlier one.
    m_currentCamera = 0;
    m_switchTime.clear();
    // Tests the id just read, so the id has to be read before this. JSON with current_camera 3 but
    // no sequence_id leaves the camera at 0.
    if (m_sequenceId > 0) {
        if (map.contains(currentCameraKey))
            m_currentCamera = map.value(currentCameraKey).toInt();
        if (map.contains(switchTimeKey))
            m_switchTime = map.value(switchTimeKey).toString();
        if (map.contains(entriesAddedKey))
            m_entriesAdded = map.value(entriesAddedKey).toInt();
    }
    return true;
}

bool JobSequenceData::operator==(const JobSequenceData &other) const
{
    // The cutting state counts even without a sequence id, although toJSON omits it then: an
    // object with camera 2 and no sequence does not equal its copy read from JSON into a new
    // object.
    return m_projectId == other.m_projectId && m_folderId == other.m_folderId && m_sequenceName == other.m_sequenceName
        && m_sequenceId == other.m_sequenceId && m_currentCamera == other.m_currentCamera
        && m_switchTime == other.m_switchTime && m_entriesAdded == other.m_entriesAdded;
}

} // namespace Ingest
