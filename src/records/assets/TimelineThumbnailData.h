#pragma once

#include "records/base/SystemData.h"

#include <QList>

namespace Qorm {

// One timeline thumbnail strip of a clip: an image in the images resource store holding a grid
// of small thumbnails sampled from the clip, with the geometry that finds one of them. Field
// numbers follow the members' order; every setter marks, changed value or not.
class TimelineThumbnailData : public SystemData
{
public:
    enum Field {
        TimelineThumbnailId = 0,
        ClipId = 1,
        FileName = 2,
        TimelineIndex = 3,
        TimelineWidth = 4,
        TimelineHeight = 5,
        TimelineColumns = 6,
        TimelineRows = 7,
        ThumbnailWidth = 8,
        ThumbnailHeight = 9,
        ThumbnailCount = 10,
        SamplingInterval = 11,
        Version = 12
    };

    TimelineThumbnailData() = default;

    unsigned int getTimelineThumbnailId() const { return m_timelineThumbnailId; }
    unsigned int getClipId() const { return m_clipId; }
    QString getFileName() const { return m_fileName; }
    unsigned int getTimelineIndex() const { return m_timelineIndex; }
    unsigned int getTimelineWidth() const { return m_timelineWidth; }
    unsigned int getTimelineHeight() const { return m_timelineHeight; }
    unsigned int getTimelineColumns() const { return m_timelineColumns; }
    unsigned int getTimelineRows() const { return m_timelineRows; }
    unsigned int getThumbnailWidth() const { return m_thumbnailWidth; }
    unsigned int getThumbnailHeight() const { return m_thumbnailHeight; }
    unsigned int getThumbnailCount() const { return m_thumbnailCount; }
    unsigned int getSamplingInterval() const { return m_samplingInterval; }
    unsigned int getVersion() const { return m_version; }

    void setTimelineThumbnailId(unsigned int id) { store(m_timelineThumbnailId, id, TimelineThumbnailId); }
    void setClipId(unsigned int id) { store(m_clipId, id, ClipId); }
    void setFileName(QString fileName);
    void setTimelineIndex(unsigned int index) { store(m_timelineIndex, index, TimelineIndex); }
    void setTimelineWidth(unsigned int width) { store(m_timelineWidth, width, TimelineWidth); }
    void setTimelineHeight(unsigned int height) { store(m_timelineHeight, height, TimelineHeight); }
    void setTimelineColumns(unsigned int columns) { store(m_timelineColumns, columns, TimelineColumns); }
    void setTimelineRows(unsigned int rows) { store(m_timelineRows, rows, TimelineRows); }
    void setThumbnailWidth(unsigned int width) { store(m_thumbnailWidth, width, ThumbnailWidth); }
    void setThumbnailHeight(unsigned int height) { store(m_thumbnailHeight, height, ThumbnailHeight); }
    void setThumbnailCount(unsigned int count) { store(m_thumbnailCount, count, ThumbnailCount); }
    void setSamplingInterval(unsigned int interval) { store(m_samplingInterval, interval, SamplingInterval); }
    void setVersion(unsigned int version) { store(m_version, version, Version); }

    bool isValid() const { return m_timelineThumbnailId != 0; }

    // Exactly DirtyOnly writes the marked members; any other flags write every key.
    QVariant toJSON(int flags) const override;
    // False for no map, for a figure that does not convert (the keys after it are not read)
    // and for an empty file name.
    bool fromJSON(const QVariant &value) override;

private:
    struct Figure;
    // The figures after the two IDs and the file name, in the order they are read.
    static const QList<Figure> &figures();

    void store(unsigned int &member, unsigned int value, int field)
    {
        member = value;
        markDirty(field);
    }

    unsigned int m_timelineThumbnailId = 0;
    unsigned int m_clipId = 0;
    QString m_fileName;
    unsigned int m_timelineIndex = 0;
    unsigned int m_timelineWidth = 0;
    unsigned int m_timelineHeight = 0;
    unsigned int m_timelineColumns = 0;
    unsigned int m_timelineRows = 0;
    unsigned int m_thumbnailWidth = 0;
    unsigned int m_thumbnailHeight = 0;
    unsigned int m_thumbnailCount = 0;
    unsigned int m_samplingInterval = 0;
    unsigned int m_version = 0;
};

} // namespace Qorm
