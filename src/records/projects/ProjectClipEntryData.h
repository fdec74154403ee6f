#pragma once

#include "records/projects/SequenceEntryData.h"

namespace Qorm {

// The field number of the multicam offsets; 1 to 8 are the sequence entry's.
enum ProjectClipEntryField { ProjectClipEntryMulticamOffsetData = 9 };

// A clip placed in a project with its own range and texts: a sequence entry whose id and UUID
// travel as "project_clip_id" and "project_clip_uuid", with a subclip flag and the clip's
// offsets within a multicam group.
class ProjectClipEntryData : public SequenceEntryData
{
public:
    ProjectClipEntryData();
    ProjectClipEntryData(int clipID, const Media::Timecode &start, const Media::Timecode &end, const QString &name,
        const QString &thumbnailID, const QString &comment);

    bool isValid() const override { return SequenceEntryData::isValid(); }
    bool isSubclip() const { return m_subclip; }
    // Never marks; the flag travels only in the JSON form.
    void setSubclip(bool subclip) { m_subclip = subclip; }
    QString multicamOffsetData() const { return m_multicamOffsetData; }
    void setMulticamOffsetData(const QString &data)
    {
        setField(m_multicamOffsetData, data, ProjectClipEntryMulticamOffsetData);
    }

    QVariant toJSON(int flags) const override;
    // A missing "subclip" keeps the flag; the multicam offsets are reset. Never fails.
    bool fromJSON(const QVariant &value) override;

private:
    bool m_subclip = false;
    QString m_multicamOffsetData;
};

} // namespace Qorm
