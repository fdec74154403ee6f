/*
 * Reads and writes timeline markers as JSON and tracks their changed fields. BaseMarker handles
 * the fields common to markers, while the derived OldCaptureMarker supplies the key of the
 * database ID and adds the capture ID. That key sits in m_idKey, which innerToJSON and
 * innerFromJSON both use, so it must be set before either runs. The public toJSON and fromJSON of
 * OldCaptureMarker wrap these two inner methods.
 */
#include "records/logentries/Marker.h"

#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {

const QString markerUuidKey = QStringLiteral("marker_uuid");
const QString timeKey = QStringLiteral("time");
const QString colorKey = QStringLiteral("color");
const QString commentKey = QStringLiteral("comment");
const QString userKey = QStringLiteral("user");
const QString modifiedKey = QStringLiteral("modified");
const QString captureIdKey = QStringLiteral("capture_id");

} // namespace

BaseMarker::BaseMarker(const Media::Timecode &time, const QString &comment, const QColor &color)
    : m_time(time)
    , m_color(color)
    , m_comment(comment)
{
}

void BaseMarker::setTime(const Media::Timecode &time)
{
    setField(m_time, time, MarkerTime);
}

void BaseMarker::setColor(const QColor &color)
{
    setField(m_color, color, MarkerColor);
}

void BaseMarker::setComment(const QString &comment)
{
    setField(m_comment, comment, MarkerComment);
}

void BaseMarker::setUser(const QString &user)
{
    setField(m_user, user, MarkerUser);
}

void BaseMarker::setModified(const QDateTime &modified)
{
    setField(m_modified, modified, MarkerModified);
}

QMap<QString, QVariant> BaseMarker::innerToJSON(int flags) const
{
    QVariantMap map;
    if (m_databaseEntryId != -1)
        map.insert(m_idKey, m_databaseEntryId);
    if (!m_uuid.isNull())
        map.insert(markerUuidKey, uuidToStrippedString(m_uuid));
    // The ID and UUID above are written whenever set, so a dirty-only map with no marked field
    // still identifies its marker.
    if (!dirtyOnly(flags) || !dirty().isEmpty()) {
        if (writesField(flags, MarkerTime, !m_time.isNull()))
            map.insert(timeKey, timecodeToJSON(m_time));
        if (writesField(flags, MarkerColor, m_color.isValid()))
            map.insert(colorKey, colorToStringOrNull(m_color));
        if (writesField(flags, MarkerComment, !m_comment.isEmpty()))
            map.insert(commentKey, m_comment);
        if (writesField(flags, MarkerUser, !m_user.isEmpty()))
            map.insert(userKey, m_user);
        if (writesField(flags, MarkerModified, !m_modified.isNull()))
            map.insert(modifiedKey, dateToStringOrNull(m_modified));
    }
    customToJSON(map, flags);
    return map;
}

bool BaseMarker::innerFromJSON(const QMap<QString, QVariant> &map)
{
    // The ID and UUID are assigned on every read, while the fields below change only when their
    // key is there. A map without a UUID therefore leaves it null.
    m_databaseEntryId = fromMapOrNUll(map, m_idKey);
    m_uuid = QUuid(map.value(markerUuidKey).toString());
    readField(map, timeKey, MarkerTime, [this](const QVariant &v) { m_time = timecodeFromJSON(v); });
    readField(map, colorKey, MarkerColor, [this](const QVariant &v) { m_color = QColor(v.toString()); });
    readField(map, commentKey, MarkerComment, [this](const QVariant &v) { m_comment = v.toString(); });
    readField(map, userKey, MarkerUser, [this](const QVariant &v) { m_user = v.toString(); });
    // A text that does not parse leaves the time and its mark as they were.
    if (map.contains(modifiedKey) && dateFromStringInto(map.value(modifiedKey).toString(), m_modified))
        markDirty(MarkerModified);
    return customFromJSON(map);
}

OldCaptureMarker::OldCaptureMarker()
{
    m_idKey = QStringLiteral("marker_id");
}

// m_idKey belongs to the base class, so it cannot go in the initialiser list. This constructor
// does not delegate to the default one and has to set the key itself.
OldCaptureMarker::OldCaptureMarker(const Media::Timecode &time, const QString &comment, const QColor &color)
    : BaseMarker(time, comment, color)
{
    m_idKey = QStringLiteral("marker_id");
}

QVariant OldCaptureMarker::toJSON(int flags) const
{
    QVariantMap map = innerToJSON(flags);
    // Written whatever the flags say, since the capture ID has no field number and so no mark.
    if (m_captureId != -1)
        map.insert(captureIdKey, m_captureId);
    return map;
}

bool OldCaptureMarker::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const bool success = innerFromJSON(map);
    // Read even when innerFromJSON reports failure; the result tells the caller about it, but
    // nothing already read is undone.
    m_captureId = fromMapOrNUll(map, captureIdKey);
    return success;
}

// User and modified time are not compared, so their marks stay even when both markers agree on
// them.
void OldCaptureMarker::flattenDirtyFields(const OldCaptureMarker &other)
{
    // QColor equality includes the colour model: the same red held once as RGB and once as HSV
    // counts as different and keeps its mark.
    if (color() == other.color())
        clearDirty(MarkerColor);
    if (comment() == other.comment())
        clearDirty(MarkerComment);
    if (time() == other.time())
        clearDirty(MarkerTime);
    flattenDirtyCustomFields(other.customData());
}

} // namespace Qorm
