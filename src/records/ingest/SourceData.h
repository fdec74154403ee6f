#pragma once

#include "util/core/Maybe.h"

#include <QString>
#include <QVariant>

namespace Qorm {

// One input source of an ingest channel as the admin service keeps it. No change tracking.
class SourceData
{
public:
    SourceData() = default;
    SourceData(int id, const QString &name, const QString &type);
    SourceData(int id, const QString &name, const QString &type, const bool &enabled);

    int id() const { return m_id; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    // Unset, true or false; nothing unsets it once set.
    Maybe<bool> enabled() const { return m_enabled; }
    void setEnabled(const bool &enabled) { m_enabled.set(enabled); }

    // Name and type were both assigned (an empty text counts, a null one does not).
    bool isValid() const { return !m_name.isNull() && !m_type.isNull(); }
    // By name and type only.
    bool operator==(const SourceData &other) const { return m_name == other.m_name && m_type == other.m_type; }
    bool operator!=(const SourceData &other) const { return !(*this == other); }

    QVariant toJSON() const;
    // False for null, or without "type" ("missing type parameter") or "name" ("Missing name
    // parameter") in error; fields read before the failure keep their new values.
    bool fromJSON(const QVariant &value, QString &error);

private:
    int m_id = 0;
    QString m_name;
    QString m_type;
    Maybe<bool> m_enabled;
};

} // namespace Qorm
