/*
 * Holds a transfer endpoint, converts its type to and from text and exchanges its fields with
 * JSON. Changes made through the setters mark their field, and toJSON() asks writesField() about
 * the label, type and settings, while the ID and UUID go out whenever they are set. Reading resets
 * each field before looking for its key, so an absent key leaves the default.
 */
#include "records/storage/EndPointData.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Qorm {

namespace {

// Indexed by the EndPointType value, so the order must follow the enum: entry 6, "you_tube", is
// EndPointYouTube. A new type needs its text here at the same position.
const char *const typeNames[] = {"unknown", "http", "ftp", "udt", "aspera", "vimeo", "you_tube", "max"};

const QString idKey = QStringLiteral("endpoint_id");
const QString uuidKey = QStringLiteral("uuid");
const QString labelKey = QStringLiteral("label");
const QString typeKey = QStringLiteral("type");
const QString settingsKey = QStringLiteral("settings");

} // namespace

QString endPointTypeToString(EndPointType type)
{
    // The value is used directly as an array index below, and one outside the table would read
    // past its end.
    if (type < EndPointUnknown || type > EndPointMax)
        qFatal("endPointTypeToString: unknown type");
    return QString::fromLatin1(typeNames[type]);
}

EndPointType endPointTypeFromString(const QString &text)
{
    for (int type = EndPointUnknown; type <= EndPointMax; ++type) {
        if (text == QLatin1String(typeNames[type]))
            return EndPointType(type);
    }
    // "unknown" itself matches entry 0 in the loop, so the warning is for texts outside the table,
    // such as "HTTP" or an empty one.
    qCWarning(lcLibrary) << "endPointTypeFromString: unknown type" << text;
    return EndPointUnknown;
}

void EndPointData::setUuid(const QUuid &uuid)
{
    if (m_uuid == uuid)
        return;
    // Giving a UUID to a record that has none is silent; replacing a set one, even with a null
    // UUID, warns and still goes ahead.
    if (!m_uuid.isNull())
        qCWarning(lcLibrary) << "EndPointData::setUuid replacing non-null uuid";
    m_uuid = uuid;
    markDirty(EndPointDataUuid);
}

void EndPointData::addSetting(const QString &key, const QVariant &value)
{
    const auto it = m_settings.constFind(key);
    // Looking for the key itself tells an absent key from one holding an invalid value, so adding
    // an invalid value under a new key still inserts and marks.
    if (it != m_settings.constEnd() && it.value() == value)
        return;
    m_settings.insert(key, value);
    markDirty(EndPointDataSettings);
}

bool EndPointData::operator==(const EndPointData &other) const
{
    return m_databaseId == other.m_databaseId && m_uuid == other.m_uuid && m_label == other.m_label
        && m_type == other.m_type && m_settings == other.m_settings;
}

QVariant EndPointData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_databaseId != -1)
        map.insert(idKey, m_databaseId);
    if (!m_uuid.isNull())
        map.insert(uuidKey, uuidToStrippedString(m_uuid));
    if (writesField(flags, EndPointDataLabel))
        map.insert(labelKey, m_label);
    if (writesField(flags, EndPointDataType))
        map.insert(typeKey, endPointTypeToString(m_type));
    if (writesField(flags, EndPointDataSettings))
        map.insert(settingsKey, m_settings);
    return map;
}

bool EndPointData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_databaseId = fromMapOrNUll(map, idKey);
    m_uuid = QUuid();
    readField(map, uuidKey, EndPointDataUuid, [this](const QVariant &v) { m_uuid = QUuid(v.toString()); });
    m_label.clear();
    readField(map, labelKey, EndPointDataLabel, [this](const QVariant &v) { m_label = v.toString(); });
    m_type = EndPointUnknown;
    // The callback marks the type itself because marking depends on the parsed value: "ftp" marks
    // it, while an unrecognised text leaves it unknown and unmarked by this callback.
    readField(map, typeKey, -1, [this](const QVariant &v) {
        m_type = endPointTypeFromString(v.toString());
        if (m_type != EndPointUnknown)
            markDirty(EndPointDataType);
    });
    m_settings.clear();
    readField(map, settingsKey, EndPointDataSettings, [this](const QVariant &v) { m_settings = v.toMap(); });
    return true;
}

} // namespace Qorm
