#pragma once

#include "records/base/SystemData.h"

namespace Qorm {

// The numbers the database layer maps to the capture's columns.
enum CaptureDataField { CaptureProject = 0, CaptureTape = 1, CaptureRecordingID = 2 };

// One ingest recording as one clip sees it: the capture itself together with the chunk group
// the clip belongs to and the clip's position in it. Only project, tape and recording ID are
// tracked; the IDs and the group's fields are always written when set, so a clip's update
// keeps its place in the recording.
class CaptureData : public SystemData
{
public:
    int captureID() const { return m_captureId; }
    void setCaptureID(int id) { m_captureId = id; }
    int chunkGroupID() const { return m_chunkGroupId; }
    void setChunkGroupID(int id) { m_chunkGroupId = id; }
    int chunkGroupIndex() const { return m_chunkGroupIndex; }
    void setChunkGroupIndex(int index) { m_chunkGroupIndex = index; }
    QUuid chunkGroupUUID() const { return m_chunkGroupUuid; }
    void setChunkGroupUUID(const QUuid &uuid) { m_chunkGroupUuid = uuid; }
    QString project() const { return m_project; }
    void setProject(const QString &project) { setField(m_project, project, CaptureProject); }
    QString tape() const { return m_tape; }
    void setTape(const QString &tape) { setField(m_tape, tape, CaptureTape); }
    QUuid recordingID() const { return m_recordingId; }
    void setRecordingID(const QUuid &id) { setField(m_recordingId, id, CaptureRecordingID); }
    QString source() const { return m_source; }
    void setSource(const QString &source) { m_source = source; }

    // Any capture ID but -1, 0 included.
    bool isValid() const { return m_captureId != -1; }
    // Forgets the capture's and the chunk group's database IDs; the index stays.
    void detachFromDatabase();
    // Unmarks project and tape where they equal the other's.
    void flattenDirtyFields(const CaptureData &other);

    QVariant toJSON(int flags) const override;
    // Marks project, tape and recording ID whenever their keys are present; an absent
    // "source" empties the source.
    bool fromJSON(const QVariant &value) override;

private:
    int m_captureId = -1;
    int m_chunkGroupId = -1;
    int m_chunkGroupIndex = -1;
    QUuid m_chunkGroupUuid;
    QString m_project;
    QString m_tape;
    QUuid m_recordingId;
    QString m_source;
};

// A chunk group on its own, as a capture's list of groups holds it. Tracks no changes.
class ChunkGroupData
{
public:
    virtual ~ChunkGroupData() = default;

    int chunkGroupID() const { return m_chunkGroupId; }
    void setChunkGroupID(int id) { m_chunkGroupId = id; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    QString source() const { return m_source; }
    void setSource(const QString &source) { m_source = source; }

    bool isValid() const { return m_chunkGroupId > 0 && !m_uuid.isNull(); }

    virtual QVariant toJSON() const;
    // Sets every field; an absent ID reads as 0.
    virtual bool fromJSON(const QVariant &value);

private:
    int m_chunkGroupId = -1;
    QString m_source;
    QUuid m_uuid;
};

} // namespace Qorm
