/*
 * Turns one clip into a JSON map and back, and folds a newer copy of a clip into an older one.
 * toJSON and update apply the same test of what counts as a value, so a field that toJSON leaves
 * out is also one that update would not copy.
 */
#include "records/ingestjobs/JobOutputClipData.h"

#include "JobJsonValues.h"

#include <QVariantMap>

namespace Ingest {

namespace {

const QString clipIdKey = QStringLiteral("clip_id");
const QString clipNameKey = QStringLiteral("clip_name");
const QString startKey = QStringLiteral("start");
const QString endKey = QStringLiteral("end");

} // namespace

QVariant JobOutputClipData::toJSON() const
{
    QVariantMap map;
    if (m_clipID > 0)
        map.insert(clipIdKey, m_clipID);
    if (!m_clipName.isEmpty())
        map.insert(clipNameKey, m_clipName);
    if (!m_startTimecode.isNull())
        map.insert(startKey, JobJson::timecodeText(m_startTimecode));
    if (!m_endTimecode.isNull())
        map.insert(endKey, JobJson::timecodeText(m_endTimecode));
    return map;
}

bool JobOutputClipData::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    // A missing key gives 0, while a default or cleared clip has -1. toJSON writes neither, but
    // operator== tells them apart.
    m_clipID = map.value(clipIdKey).toInt();
    if (map.contains(clipNameKey))
        m_clipName = map.value(clipNameKey).toString();
    if (map.contains(startKey))
        m_startTimecode = JobJson::timecodeFrom(map.value(startKey));
    if (map.contains(endKey))
        m_endTimecode = JobJson::timecodeFrom(map.value(endKey));
    return true;
}

void JobOutputClipData::clear()
{
    m_clipID = -1;
    m_startTimecode = Media::Timecode();
    m_endTimecode = Media::Timecode();
}

// A null or empty field never erases what is stored: a clip with id 7 and a start timecode,
// updated by one that carries only an end timecode, keeps both and gains the end.
void JobOutputClipData::update(const JobOutputClipData &other)
{
    if (other.m_clipID > 0)
        m_clipID = other.m_clipID;
    if (!other.m_clipName.isEmpty())
        m_clipName = other.m_clipName;
    if (!other.m_startTimecode.isNull())
        m_startTimecode = other.m_startTimecode;
    if (!other.m_endTimecode.isNull())
        m_endTimecode = other.m_endTimecode;
}

bool JobOutputClipData::operator==(const JobOutputClipData &other) const
{
    return m_clipID == other.m_clipID && m_startTimecode == other.m_startTimecode
        && m_endTimecode == other.m_endTimecode;
}

} // namespace Ingest
