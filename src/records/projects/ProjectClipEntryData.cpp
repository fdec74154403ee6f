/*
 * Adds the subclip flag and multicam offsets to what the sequence entry reads and writes. Each
 * conversion runs the base version first and then handles its own two keys on the same map. Both
 * constructors must set the id keys, since the base conversions depend on them.
 */
#include "records/projects/ProjectClipEntryData.h"

namespace Qorm {

namespace {
const QString IdKey = QStringLiteral("project_clip_id");
const QString UuidKey = QStringLiteral("project_clip_uuid");
const QString SubclipKey = QStringLiteral("subclip");
const QString MulticamKey = QStringLiteral("multicam_offset_data");
} // namespace

ProjectClipEntryData::ProjectClipEntryData()
{
    setIdKeys(IdKey, UuidKey);
}

ProjectClipEntryData::ProjectClipEntryData(int clipID, const Media::Timecode &start, const Media::Timecode &end,
    const QString &name, const QString &thumbnailID, const QString &comment)
    : SequenceEntryData(clipID, start, end, name, thumbnailID, comment)
{
    setIdKeys(IdKey, UuidKey);
}

QVariant ProjectClipEntryData::toJSON(int flags) const
{
    QVariantMap map = SequenceEntryData::toJSON(flags).toMap();
    // The flag has no field number and so no mark; when set, it goes in both forms.
    if (m_subclip)
        map.insert(SubclipKey, true);
    if (!m_multicamOffsetData.isEmpty() && writesField(flags, ProjectClipEntryMulticamOffsetData))
        map.insert(MulticamKey, m_multicamOffsetData);
    return map;
}

bool ProjectClipEntryData::fromJSON(const QVariant &value)
{
    // The base part reads its own keys from the same value; its result is not used, as this method
    // always returns true.
    SequenceEntryData::fromJSON(value);
    const QVariantMap map = value.toMap();
    readField(map, SubclipKey, -1, [this](const QVariant &v) { m_subclip = v.toBool(); });
    // Cleared first, so that a missing key leaves no offsets from an earlier read.
    m_multicamOffsetData.clear();
    readField(map, MulticamKey, ProjectClipEntryMulticamOffsetData,
        [this](const QVariant &v) { m_multicamOffsetData = v.toString(); });
    return true;
}

} // namespace Qorm
