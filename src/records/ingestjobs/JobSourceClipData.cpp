/*
 * Converts one source clip to a JSON map and back, leaving out whatever is unset. Writing goes
 * through small helpers that skip a key when its files have no valid primary or its timecode is
 * null. Reading touches a member only when its key is present, so a freshly constructed clip read
 * from such a map keeps its defaults for the skipped keys. Both directions share the key constants
 * below.
 */
#include "records/ingestjobs/JobSourceClipData.h"

#include "JobJsonValues.h"

#include <QVariantMap>

namespace Ingest {

namespace {

const QString clipIdKey = QStringLiteral("clip_id");
const QString filesKey = QStringLiteral("files");
const QString clientPathsKey = QStringLiteral("client_paths");
const QString clientProxyPathsKey = QStringLiteral("client_proxy_paths");
const QString startKey = QStringLiteral("start");
const QString inKey = QStringLiteral("in");
const QString outKey = QStringLiteral("out");

bool hasPrimary(const Media::ClipFiles &files)
{
    return files.primary().isValid();
}

void insertFiles(QVariantMap &map, const QString &key, const Media::ClipFiles &files)
{
    // The primary alone decides: without a valid one, whatever else the set holds is left out too.
    if (hasPrimary(files))
        map.insert(key, files.toJSON());
}

void insertTimecode(QVariantMap &map, const QString &key, const Media::Timecode &timecode)
{
    if (!timecode.isNull())
        map.insert(key, JobJson::timecodeText(timecode));
}

} // namespace

JobSourceClipData::JobSourceClipData(int clipID)
    : m_clipID(clipID)
{
}

JobSourceClipData::JobSourceClipData(const Media::ClipFiles &clipFiles)
    : m_clipFiles(clipFiles)
{
}

bool JobSourceClipData::isValid() const
{
    // A clip with id -1 and only trims or proxy paths is not valid, yet toJSON() does not check
    // this and still writes those fields.
    return m_clipID > 0 || hasPrimary(m_clipFiles) || hasPrimary(m_originalClipClientLocations);
}

QVariant JobSourceClipData::toJSON() const
{
    QVariantMap map;
    // The default of -1 and an id of 0 both count as no id, as in isValid().
    if (m_clipID > 0)
        map.insert(clipIdKey, m_clipID);
    insertFiles(map, filesKey, m_clipFiles);
    insertFiles(map, clientPathsKey, m_originalClipClientLocations);
    insertFiles(map, clientProxyPathsKey, m_originalClipProxyClientLocations);
    insertTimecode(map, startKey, m_startTimecode);
    insertTimecode(map, inKey, m_trimIn);
    insertTimecode(map, outKey, m_trimOut);
    return map;
}

bool JobSourceClipData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // A value that is no number converts to 0, which isValid() treats as no id.
    if (map.contains(clipIdKey))
        m_clipID = map.value(clipIdKey).toInt();
    if (map.contains(filesKey))
        m_clipFiles.fromJSON(map.value(filesKey));
    if (map.contains(clientPathsKey))
        m_originalClipClientLocations.fromJSON(map.value(clientPathsKey));
    if (map.contains(clientProxyPathsKey))
        m_originalClipProxyClientLocations.fromJSON(map.value(clientProxyPathsKey));
    if (map.contains(startKey))
        m_startTimecode = JobJson::timecodeFrom(map.value(startKey));
    if (map.contains(inKey))
        m_trimIn = JobJson::timecodeFrom(map.value(inKey));
    if (map.contains(outKey))
        m_trimOut = JobJson::timecodeFrom(map.value(outKey));
    return true;
}

} // namespace Ingest
