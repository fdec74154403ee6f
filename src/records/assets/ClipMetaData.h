#pragma once

#include "records/base/SystemData.h"

namespace Qorm {

// The numbers the database layer maps to the clip metadata's columns. The record itself never
// marks the ID and the UUID; their numbers name those columns.
enum ClipMetaDataFields {
    ClipMetaDataID = 0,
    ClipMetaDataClipName = 1,
    ClipMetaDataClipNameExt = 2,
    ClipMetaDataScene = 3,
    ClipMetaDataTake = 4,
    ClipMetaDataCaptured = 5,
    ClipMetaDataTimecodeIn = 6,
    ClipMetaDataTimecodeOut = 7,
    ClipMetaDataUuid = 8
};

// A clip's descriptive metadata, kept in a row of its own: names, scene, take, capture time and
// the in and out timecodes.
class ClipMetaData : public SystemData
{
public:
    int metaDataID() const { return m_metaDataId; }
    void setMetaDataID(int id) { m_metaDataId = id; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    QString clipName() const { return m_clipName; }
    void setClipName(const QString &name) { setField(m_clipName, name, ClipMetaDataClipName); }
    QString clipNameExt() const { return m_clipNameExt; }
    void setClipNameExt(const QString &name) { setField(m_clipNameExt, name, ClipMetaDataClipNameExt); }
    QString scene() const { return m_scene; }
    void setScene(const QString &scene) { setField(m_scene, scene, ClipMetaDataScene); }
    QString take() const { return m_take; }
    void setTake(const QString &take) { setField(m_take, take, ClipMetaDataTake); }
    QDateTime captured() const { return m_captured; }
    void setCaptured(QDateTime captured) { setField(m_captured, captured, ClipMetaDataCaptured); }
    Media::Timecode timecodeIn() const { return m_timecodeIn; }
    void setTimecodeIn(const Media::Timecode &timecode) { setField(m_timecodeIn, timecode, ClipMetaDataTimecodeIn); }
    Media::Timecode timecodeOut() const { return m_timecodeOut; }
    void setTimecodeOut(const Media::Timecode &timecode) { setField(m_timecodeOut, timecode, ClipMetaDataTimecodeOut); }

    bool isValid() const { return m_metaDataId > 0 && !m_uuid.isNull(); }
    // Forgets the database ID; the UUID stays.
    void detachFromDatabase() { m_metaDataId = -1; }
    // Takes over the other's values, marking those that change; the name with extension stays.
    void copyFrom(const ClipMetaData &other);
    // Unmarks the fields whose values equal the other's (never the name with extension).
    void flattenDirtyFields(const ClipMetaData &other);

    QVariant toJSON(int flags) const override;
    // Marks every present key's field, also when the value is the same; a date that does not
    // parse leaves the capture time and its mark alone.
    bool fromJSON(const QVariant &value) override;

private:
    int m_metaDataId = -1;
    QString m_clipName;
    QString m_clipNameExt;
    QString m_scene;
    QString m_take;
    QDateTime m_captured;
    Media::Timecode m_timecodeIn;
    Media::Timecode m_timecodeOut;
    QUuid m_uuid;
};

QDebug operator<<(QDebug debug, const ClipMetaData &metaData);

} // namespace Qorm
