#pragma once

#include "util/qorm/Wrapper.h"

#include <QString>
#include <QVariant>

namespace Ingest {

// A recording format named by its wrapper and name; lists of them in a custom-metadata
// configuration say which output formats are enabled.
class Codec
{
public:
    Codec() = default;
    Codec(Qorm::Wrapper wrapper, const QString &name);
    Codec(int id, Qorm::Wrapper wrapper, const QString &name);

    int id() const { return m_id; }
    void setID(int id) { m_id = id; }
    Qorm::Wrapper wrapper() const { return m_wrapper; }
    void setWrapper(Qorm::Wrapper wrapper) { m_wrapper = wrapper; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    bool isValid() const { return m_wrapper != Qorm::Wrapper(0) && !m_name.isEmpty(); }
    bool operator==(const Codec &other) const
    {
        return m_id == other.m_id && m_wrapper == other.m_wrapper && m_name == other.m_name;
    }
    bool operator!=(const Codec &other) const { return !(*this == other); }

    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);

private:
    int m_id = -1;
    Qorm::Wrapper m_wrapper = Qorm::Wrapper(0);
    QString m_name;
};

} // namespace Ingest
