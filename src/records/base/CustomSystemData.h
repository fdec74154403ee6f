#pragma once

#include "records/base/SystemData.h"

namespace Qorm {

// A record that carries custom metadata fields: field name to typed value. In JSON the
// values travel under "custom" and their type names, as Qt spells them, under
// "customtypes", so that a reader restores each value's type. Each derived record calls
// customToJSON and customFromJSON from its own toJSON and fromJSON.
class CustomSystemData : public SystemData
{
public:
    QMap<QString, QVariant> customData() const { return m_customData; }
    // An empty variant when there is no such field.
    QVariant customData(const QString &name) const { return m_customData.value(name); }
    // Replaces the whole map; marks nothing and keeps the existing marks.
    void setCustomData(const QMap<QString, QVariant> &customData) { m_customData = customData; }
    // Stores the value and marks the name, even when the value is the one stored.
    void setCustomData(const QString &name, const QVariant &value);

    // Adds "custom" and "customtypes" to the map (only marked fields with DirtyOnly, no types
    // with NoCustomTypes; neither key when no field is written) and returns the map.
    QVariant customToJSON(QMap<QString, QVariant> &map, int flags) const;
    // Reads "custom" and "customtypes" of a record's map; every field read is stored and
    // marked, converted or not. False when some value did not convert to its type.
    bool customFromJSON(const QMap<QString, QVariant> &map);
    // Unmarks every marked field whose value equals the one under its name in reference.
    void flattenDirtyCustomFields(const QMap<QString, QVariant> &reference);

private:
    QMap<QString, QVariant> m_customData;
};

} // namespace Qorm
