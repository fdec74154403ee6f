/*
 * Converts a clip's metadata record to and from a JSON map and compares or copies records field by
 * field. Changes made through the header's setters and values found by fromJSON mark their fields;
 * toJSON asks writesField about each of those, and flattenDirtyFields takes marks back where two
 * records agree. The ID and the UUID stand outside the marks and are written whenever they are
 * set.
 */
#include "records/assets/ClipMetaData.h"

#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString metaDataIdKey = QStringLiteral("metadata_id");
const QString uuidKey = QStringLiteral("metadata_uuid");
const QString clipNameKey = QStringLiteral("clip_name");
const QString clipNameExtKey = QStringLiteral("clip_name_with_extension");
const QString sceneKey = QStringLiteral("scene");
const QString takeKey = QStringLiteral("take");
const QString capturedKey = QStringLiteral("captured");
const QString timecodeInKey = QStringLiteral("timecode_in");
const QString timecodeOutKey = QStringLiteral("timecode_out");

} // namespace

// The ID and the UUID are assigned directly, so they leave no mark, while the six values between
// them go through their setters so that a difference is recorded.
void ClipMetaData::copyFrom(const ClipMetaData &other)
{
    m_metaDataId = other.m_metaDataId;
    setClipName(other.m_clipName);
    setScene(other.m_scene);
    setTake(other.m_take);
    setCaptured(other.m_captured);
    setTimecodeIn(other.m_timecodeIn);
    setTimecodeOut(other.m_timecodeOut);
    m_uuid = other.m_uuid;
}

// Takes marks away and never adds one, and changes no value. With scene "12" in both records the
// scene's mark goes; with take "3" here and "4" there the take keeps the mark it had, or stays
// unmarked if it had none.
void ClipMetaData::flattenDirtyFields(const ClipMetaData &other)
{
    if (m_clipName == other.m_clipName)
        clearDirty(ClipMetaDataClipName);
    if (m_scene == other.m_scene)
        clearDirty(ClipMetaDataScene);
    if (m_take == other.m_take)
        clearDirty(ClipMetaDataTake);
    if (m_captured == other.m_captured)
        clearDirty(ClipMetaDataCaptured);
    if (m_timecodeIn == other.m_timecodeIn)
        clearDirty(ClipMetaDataTimecodeIn);
    if (m_timecodeOut == other.m_timecodeOut)
        clearDirty(ClipMetaDataTimecodeOut);
}

QVariant ClipMetaData::toJSON(int flags) const
{
    QVariantMap map;
    // The ID stays out of the map while it is -1, the value for a record without a row; fromJSON
    // turns the absent key back into -1.
    if (m_metaDataId != -1)
        map.insert(metaDataIdKey, m_metaDataId);
    if (!m_uuid.isNull())
        map.insert(uuidKey, uuidToStrippedString(m_uuid));
    if (writesField(flags, ClipMetaDataClipName))
        map.insert(clipNameKey, m_clipName);
    if (writesField(flags, ClipMetaDataClipNameExt))
        map.insert(clipNameExtKey, m_clipNameExt);
    if (writesField(flags, ClipMetaDataScene))
        map.insert(sceneKey, m_scene);
    if (writesField(flags, ClipMetaDataTake))
        map.insert(takeKey, m_take);
    if (writesField(flags, ClipMetaDataCaptured))
        map.insert(capturedKey, dateToStringOrNull(m_captured));
    if (writesField(flags, ClipMetaDataTimecodeIn))
        map.insert(timecodeInKey, timecodeToJSON(m_timecodeIn));
    if (writesField(flags, ClipMetaDataTimecodeOut))
        map.insert(timecodeOutKey, timecodeToJSON(m_timecodeOut));
    return map;
}

bool ClipMetaData::fromJSON(const QVariant &value)
{
    // A value that is not a map gives an empty one. The ID and the UUID are then reset, while the
    // other fields keep their values because their keys are absent.
    const QVariantMap map = value.toMap();
    m_metaDataId = fromMapOrNUll(map, metaDataIdKey);
    m_uuid = QUuid(map.value(uuidKey).toString());
    readField(map, clipNameKey, ClipMetaDataClipName, [this](const QVariant &v) { m_clipName = v.toString(); });
    readField(
        map, clipNameExtKey, ClipMetaDataClipNameExt, [this](const QVariant &v) { m_clipNameExt = v.toString(); });
    readField(map, sceneKey, ClipMetaDataScene, [this](const QVariant &v) { m_scene = v.toString(); });
    readField(map, takeKey, ClipMetaDataTake, [this](const QVariant &v) { m_take = v.toString(); });
    // The callbacks given to readField return nothing and cannot report a failed parse, so this
    // key is looked up by hand and the mark depends on the parse.
    const auto captured = map.constFind(capturedKey);
    if (captured != map.constEnd() && dateFromStringInto(captured.value().toString(), m_captured))
        markDirty(ClipMetaDataCaptured);
    readField(
        map, timecodeInKey, ClipMetaDataTimecodeIn, [this](const QVariant &v) { m_timecodeIn = timecodeFromJSON(v); });
    readField(map, timecodeOutKey, ClipMetaDataTimecodeOut,
        [this](const QVariant &v) { m_timecodeOut = timecodeFromJSON(v); });
    return true;
}

QDebug operator<<(QDebug debug, const ClipMetaData &metaData)
{
    debug << "ClipMetaData: @" << static_cast<const void *>(&metaData) << ". Clipname:" << metaData.clipName()
          << "MetaID:" << metaData.metaDataID();
    return debug;
}

} // namespace Qorm
