#include "records/assets/PlaceholderData.h"

namespace Qorm {

namespace {

const QString clipNameKey = QStringLiteral("clipname");
const QString startKey = QStringLiteral("timecode_start");
const QString endKey = QStringLiteral("timecode_end");

} // namespace

PlaceholderData::PlaceholderData(const QString &clipName, const Media::Timecode &start, const Media::Timecode &end)
    : m_clipName(clipName)
    , m_start(start)
    , m_end(end)
{
}

QVariant PlaceholderData::toJSON(int flags) const
{
    QVariantMap map;
    if (writesField(flags, PlaceholderDataClipName))
        map.insert(clipNameKey, m_clipName);
    if (writesField(flags, PlaceholderDataStart))
        map.insert(startKey, timecodeToJSON(m_start));
    if (writesField(flags, PlaceholderDataEnd))
        map.insert(endKey, timecodeToJSON(m_end));
    return map;
}

bool PlaceholderData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    readField(map, clipNameKey, PlaceholderDataClipName, [this](const QVariant &v) { m_clipName = v.toString(); });
    readField(map, startKey, PlaceholderDataStart, [this](const QVariant &v) { m_start = timecodeFromJSON(v); });
    readField(map, endKey, PlaceholderDataEnd, [this](const QVariant &v) { m_end = timecodeFromJSON(v); });
    return true;
}

} // namespace Qorm
