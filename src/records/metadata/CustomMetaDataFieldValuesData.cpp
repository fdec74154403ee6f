/*
 * Keeps the texts a custom metadata field may take and moves them to and from JSON. The list
 * object holds its entries by value, and both levels share one pattern: the text setters store and
 * mark a field dirty only on a real change, toJSON chooses fields by the flags and the dirty
 * marks, and fromJSON clears the object, reads the keys present and marks those. Entries are
 * compared through toJSON, so a change to their JSON form also changes which lists setValues takes
 * as new.
 */
#include "records/metadata/CustomMetaDataFieldValuesData.h"

#include "records/metadata/JsonElements.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

namespace Qorm {

namespace {

// value_id belongs to one entry and values_id to the whole list; the names differ by one letter
// and must not be swapped.
const QString valueIdKey = QStringLiteral("value_id");
const QString valueKey = QStringLiteral("value");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");
const QString valuesIdKey = QStringLiteral("values_id");
const QString nameKey = QStringLiteral("name");
const QString valuesKey = QStringLiteral("values");

} // namespace

CustomMetaDataFieldValuesDataValue::CustomMetaDataFieldValuesDataValue(
    int id, const QString &value, const QImage &image)
    : m_id(id)
    , m_value(value)
    , m_image(image)
{
}

// Only the file name is given here; the image stays null until setImage or updateValueThumbnail
// supplies one.
CustomMetaDataFieldValuesDataValue::CustomMetaDataFieldValuesDataValue(
    int id, const QString &value, const QString &thumbnailID)
    : m_id(id)
    , m_value(value)
    , m_thumbnailID(thumbnailID)
{
}

CustomMetaDataFieldValuesDataValue::~CustomMetaDataFieldValuesDataValue() = default;

void CustomMetaDataFieldValuesDataValue::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    markDirty(Value);
}

void CustomMetaDataFieldValuesDataValue::setThumbnailID(const QString &thumbnailID)
{
    if (thumbnailID == m_thumbnailID)
        return;
    m_thumbnailID = thumbnailID;
    markDirty(ThumbnailID);
}

void CustomMetaDataFieldValuesDataValue::clear()
{
    m_id = -1;
    m_value = QString();
    m_thumbnailID = QString();
    m_image = QImage();
}

bool CustomMetaDataFieldValuesDataValue::operator==(const CustomMetaDataFieldValuesDataValue &other) const
{
    return toJSON(0).toMap() == other.toJSON(0).toMap();
}

QVariant CustomMetaDataFieldValuesDataValue::toJSON(int flags) const
{
    QVariantMap map;
    if (m_id != -1)
        map.insert(valueIdKey, m_id);
    // The dirty mark counts beside the text so that an emptied value can still be written: after
    // "Red" is set to "", the text is empty but Value is marked, and the condition holds.
    if (writesField(flags, Value, !m_value.isEmpty() || isDirty(Value)))
        map.insert(valueKey, m_value);
    if (writesField(flags, ThumbnailID, !m_thumbnailID.isEmpty() || isDirty(ThumbnailID))) {
        map.insert(thumbnailKey, m_thumbnailID);
        // The path is derived from the file name on each call and fromJSON does not read it back;
        // an emptied thumbnail writes its key alone, without a path.
        if (!m_thumbnailID.isEmpty())
            map.insert(thumbnailPathKey,
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailID));
    }
    return map;
}

bool CustomMetaDataFieldValuesDataValue::fromJSON(const QVariant &value)
{
    // Needed first, because the keys below are assigned only when present: a reused object would
    // otherwise keep its old text, thumbnail or image.
    clear();
    const QVariantMap map = value.toMap();
    m_id = map.value(valueIdKey).toInt();
    if (map.contains(valueKey)) {
        m_value = map.value(valueKey).toString();
        markDirty(Value);
    }
    if (map.contains(thumbnailKey)) {
        m_thumbnailID = map.value(thumbnailKey).toString();
        markDirty(ThumbnailID);
    }
    return true;
}

CustomMetaDataFieldValuesData::~CustomMetaDataFieldValuesData() = default;

void CustomMetaDataFieldValuesData::setName(const QString &name)
{
    if (name.isEmpty() || name == m_name)
        return;
    m_name = name;
    markDirty(Name);
}

void CustomMetaDataFieldValuesData::setValues(const QList<CustomMetaDataFieldValuesDataValue> &values)
{
    // Entries compare without their images, so a list that differs from the current one in images
    // alone counts as equal and is not taken over.
    if (values == m_values)
        return;
    m_values = values;
    markDirty(Values);
}

bool CustomMetaDataFieldValuesData::containsValue(const QString &value) const
{
    return std::any_of(m_values.cbegin(), m_values.cend(),
        [&](const CustomMetaDataFieldValuesDataValue &entry) { return entry.value() == value; });
}

// An entry that has no id yet also yields -1; containsValue tells that case from a missing text.
// The match is exact and case-sensitive.
int CustomMetaDataFieldValuesData::valueId(const QString &value) const
{
    for (const CustomMetaDataFieldValuesDataValue &entry : m_values) {
        if (entry.value() == value)
            return entry.id();
    }
    return -1;
}

bool CustomMetaDataFieldValuesData::updateValueThumbnail(int valueID, const QString &thumbnailID, const QImage &image)
{
    for (CustomMetaDataFieldValuesDataValue &entry : m_values) {
        if (entry.id() != valueID)
            continue;
        entry.setThumbnailID(thumbnailID);
        entry.setImage(image);
        // Has to follow setThumbnailID, which marks the entry dirty. It drops the entry's marks
        // only; the list's own Values mark is neither set nor cleared here.
        entry.clearDirty();
        return true;
    }
    return false;
}

void CustomMetaDataFieldValuesData::clear()
{
    m_id = -1;
    m_name = QString();
    m_values.clear();
}

bool CustomMetaDataFieldValuesData::operator==(const CustomMetaDataFieldValuesData &other) const
{
    return m_id == other.m_id && m_values == other.m_values && m_name == other.m_name;
}

QVariant CustomMetaDataFieldValuesData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_id != -1)
        map.insert(valuesIdKey, m_id);
    if (writesField(flags, Name, !m_name.isEmpty() || isDirty(Name)))
        map.insert(nameKey, m_name);
    if (writesField(flags, Values, !m_values.isEmpty() || isDirty(Values))) {
        QVariantList list;
        // Entries get the caller's flags, so they choose their fields by the same rule as the list
        // does.
        for (const CustomMetaDataFieldValuesDataValue &entry : m_values)
            list << entry.toJSON(flags);
        map.insert(valuesKey, list);
    }
    return map;
}

bool CustomMetaDataFieldValuesData::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    m_id = map.value(valuesIdKey).toInt();
    if (map.contains(nameKey)) {
        m_name = map.value(nameKey).toString();
        markDirty(Name);
    }
    if (map.contains(valuesKey)) {
        // A single object in place of the array becomes a list of one entry; a value of another
        // kind gives an empty list, which is still marked as read.
        for (const QVariant &element : jsonElements(map.value(valuesKey))) {
            CustomMetaDataFieldValuesDataValue entry;
            entry.fromJSON(element);
            m_values << entry;
        }
        markDirty(Values);
    }
    return true;
}

bool haveDifferentValues(
    const QList<CustomMetaDataFieldValuesDataValue> &a, const QList<CustomMetaDataFieldValuesDataValue> &b)
{
    if (a.size() != b.size())
        return true;
    // Order counts: "Red", "Blue" against "Blue", "Red" differs at index 0. The size check above
    // also keeps b.at(i) within range.
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).value() != b.at(i).value() || a.at(i).thumbnailID() != b.at(i).thumbnailID())
            return true;
    }
    return false;
}

QDebug operator<<(QDebug debug, const CustomMetaDataFieldValuesData &values)
{
    QDebugStateSaver saver(debug);
    debug << "CustomMetaDataFieldValuesData" << static_cast<const void *>(&values) << ". Name:" << values.name()
          << "ID:" << values.id();
    return debug;
}

} // namespace Qorm
