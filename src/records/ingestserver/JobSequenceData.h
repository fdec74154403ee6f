#pragma once

#include <QString>
#include <QVariant>

namespace Ingest {

// The sequence a job's recording fills: where it lives, its name and id, and where the
// multi-camera cutting stands. Ids of 0 or less mean none.
class JobSequenceData
{
public:
    int projectId() const { return m_projectId; }
    void setProjectId(int id) { m_projectId = id; }
    int folderId() const { return m_folderId; }
    void setFolderId(int id) { m_folderId = id; }
    QString sequenceName() const { return m_sequenceName; }
    void setSequenceName(const QString &name) { m_sequenceName = name; }
    int sequenceId() const { return m_sequenceId; }
    void setSequenceId(int id) { m_sequenceId = id; }
    int currentCamera() const { return m_currentCamera; }
    void setCurrentCamera(int camera) { m_currentCamera = camera; }
    QString switchTime() const { return m_switchTime; }
    void setSwitchTime(const QString &time) { m_switchTime = time; }
    int entriesAdded() const { return m_entriesAdded; }
    void setEntriesAdded(int count) { m_entriesAdded = count; }

    // A project and a name.
    bool isValid() const { return m_projectId > 0 && !m_sequenceName.isEmpty(); }

    // The cutting state only once the sequence exists.
    QVariant toJSON() const;
    // The cutting state is read only with a sequence id; the count of entries added is never
    // reset. Always true.
    bool fromJSON(const QVariant &value);

    bool operator==(const JobSequenceData &other) const;
    bool operator!=(const JobSequenceData &other) const { return !(*this == other); }

private:
    int m_projectId = -1;
    int m_folderId = -1;
    QString m_sequenceName;
    int m_sequenceId = -1;
    int m_currentCamera = 0;
    QString m_switchTime;
    int m_entriesAdded = 0;
};

} // namespace Ingest
