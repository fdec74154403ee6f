#include "records/assets/TimelineThumbnailData.h"

#include "util/core/Property.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QFileInfo>

namespace Qorm {

namespace {

const QString timelineThumbnailIdKey = QStringLiteral("timeline_thumbnail_id");
const QString clipIdKey = QStringLiteral("clip_id");
const QString fileNameKey = QStringLiteral("filename");
const QString filePathKey = QStringLiteral("filepath");

} // namespace

struct TimelineThumbnailData::Figure
{
    QString key;
    unsigned int TimelineThumbnailData::*member;
    Field field;
};

const QList<TimelineThumbnailData::Figure> &TimelineThumbnailData::figures()
{
    static const QList<Figure> table = {
        {QStringLiteral("timeline_index"), &TimelineThumbnailData::m_timelineIndex, TimelineIndex},
        {QStringLiteral("timeline_width"), &TimelineThumbnailData::m_timelineWidth, TimelineWidth},
        {QStringLiteral("timeline_height"), &TimelineThumbnailData::m_timelineHeight, TimelineHeight},
        {QStringLiteral("timeline_columns"), &TimelineThumbnailData::m_timelineColumns, TimelineColumns},
        {QStringLiteral("timeline_rows"), &TimelineThumbnailData::m_timelineRows, TimelineRows},
        {QStringLiteral("thumbnail_width"), &TimelineThumbnailData::m_thumbnailWidth, ThumbnailWidth},
        {QStringLiteral("thumbnail_height"), &TimelineThumbnailData::m_thumbnailHeight, ThumbnailHeight},
        {QStringLiteral("thumbnail_count"), &TimelineThumbnailData::m_thumbnailCount, ThumbnailCount},
        {QStringLiteral("sampling_interval"), &TimelineThumbnailData::m_samplingInterval, SamplingInterval},
        {QStringLiteral("version"), &TimelineThumbnailData::m_version, Version},
    };
    return table;
}

void TimelineThumbnailData::setFileName(QString fileName)
{
    m_fileName = std::move(fileName);
    markDirty(FileName);
}

QVariant TimelineThumbnailData::toJSON(int flags) const
{
    const bool all = flags != DirtyOnly;
    const auto wanted = [this, all](Field field) { return all || isDirty(field); };
    QVariantMap map;
    if (wanted(TimelineThumbnailId))
        map.insert(timelineThumbnailIdKey, toIntOrNull(int(m_timelineThumbnailId)));
    if (wanted(ClipId))
        map.insert(clipIdKey, toIntOrNull(int(m_clipId)));
    if (wanted(FileName)) {
        map.insert(fileNameKey, m_fileName);
        map.insert(filePathKey,
            QFileInfo(m_fileName).isRelative()
                ? ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_fileName)
                : m_fileName);
    }
    for (const Figure &figure : figures()) {
        if (wanted(figure.field))
            map.insert(figure.key, this->*figure.member);
    }
    return map;
}

bool TimelineThumbnailData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    Property::convertValueToUInt(
        map, timelineThumbnailIdKey, m_timelineThumbnailId, false, [this] { markDirty(TimelineThumbnailId); });
    Property::convertValueToUInt(map, clipIdKey, m_clipId, false, [this] { markDirty(ClipId); });

    for (const Figure &figure : figures()) {
        const Field field = figure.field;
        if (!Property::convertValueToUInt(
                map, figure.key, this->*figure.member, false, [this, field] { markDirty(field); }))
            return false;
    }

    if (!map.contains(fileNameKey))
        return true;
    m_fileName = map.value(fileNameKey).toString();
    if (m_fileName.isEmpty())
        return false;
    markDirty(FileName);
    return true;
}

} // namespace Qorm
