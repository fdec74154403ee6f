/*
 * Stores a panel group's name, cell and spans, with checked setters for edits and an unchecked
 * path for JSON. The number setters all go through setChecked, which refuses, ignores or stores
 * and marks a value. An id has to be in place, by setGroupID or fromJSON, before a setter accepts
 * anything.
 */
#include "records/metadata/CustomMetaDataUIGroupData.h"

#include <QVariantMap>

namespace Qorm {

CustomMetaDataUIGroupData::~CustomMetaDataUIGroupData() = default;

bool CustomMetaDataUIGroupData::setName(const QString &name)
{
    if (m_id == -1 || name.isEmpty())
        return false;
    // An unchanged name still returns true: the result tells whether the name was acceptable, not
    // whether it changed.
    if (name != m_name) {
        m_name = name;
        markDirty(Name);
    }
    return true;
}

// Here member is one of the object's own fields and field its dirty mark, so callers must pass a
// matching pair. With an id set, setRowSpan(0) fails because 0 is below the minimum 1, while
// setRow(0) on a new group returns true and marks nothing, as the row is already 0.
bool CustomMetaDataUIGroupData::setChecked(int &member, int value, int minimum, int field)
{
    if (m_id == -1 || value < minimum)
        return false;
    if (value != member) {
        member = value;
        markDirty(field);
    }
    return true;
}

bool CustomMetaDataUIGroupData::setRow(int row)
{
    return setChecked(m_row, row, 0, Row);
}

bool CustomMetaDataUIGroupData::setColumn(int column)
{
    return setChecked(m_column, column, 0, Column);
}

bool CustomMetaDataUIGroupData::setRowSpan(int span)
{
    return setChecked(m_rowSpan, span, 1, RowSpan);
}

bool CustomMetaDataUIGroupData::setColumnSpan(int span)
{
    return setChecked(m_columnSpan, span, 1, ColumnSpan);
}

QVariant CustomMetaDataUIGroupData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_id != -1)
        map.insert(QStringLiteral("custom_metadata_group_id"), m_id);
    if (dirtyOnly(flags))
        return map;
    if (!m_name.isEmpty())
        map.insert(QStringLiteral("name"), m_name);
    // The setters cannot store -1, but fromJSON can; such a number is left out, while 0 is
    // written.
    if (m_row != -1)
        map.insert(QStringLiteral("row"), m_row);
    if (m_column != -1)
        map.insert(QStringLiteral("column"), m_column);
    if (m_rowSpan != -1)
        map.insert(QStringLiteral("row_span"), m_rowSpan);
    if (m_columnSpan != -1)
        map.insert(QStringLiteral("column_span"), m_columnSpan);
    return map;
}

bool CustomMetaDataUIGroupData::fromJSON(const QVariant &value)
{
    // A missing number reads as 0, for the spans too, although a new group starts with spans of 1.
    const QVariantMap map = value.toMap();
    m_id = map.value(QStringLiteral("custom_metadata_group_id")).toInt();
    m_name = map.value(QStringLiteral("name")).toString();
    m_row = map.value(QStringLiteral("row")).toInt();
    m_column = map.value(QStringLiteral("column")).toInt();
    m_rowSpan = map.value(QStringLiteral("row_span")).toInt();
    m_columnSpan = map.value(QStringLiteral("column_span")).toInt();
    return true;
}

QDebug operator<<(QDebug debug, const CustomMetaDataUIGroupData &group)
{
    // Restores the caller's spacing on return, since the lines below switch it off to keep the
    // address next to the @ and then on again.
    QDebugStateSaver saver(debug);
    debug.nospace() << "CustomMetaDataUIGroupData: @" << static_cast<const void *>(&group) << ". Name: ";
    debug.space() << group.name() << "ID:" << group.id();
    return debug;
}

} // namespace Qorm
