#pragma once

#include <QString>
#include <QUuid>
#include <QVariant>

namespace Consul {

// One entry of Consul's key-value store, with the session that holds the key.
// Values travel as base64 of their JSON text, as the store keeps them.
class KeyData
{
public:
    KeyData() = default;
    KeyData(const KeyData &) = default;
    KeyData &operator=(const KeyData &) = default;
    virtual ~KeyData();

    QString key() const { return m_key; }
    QVariant value() const { return m_value; }
    QUuid session() const { return m_session; }

    void setKey(const QString &key) { m_key = key; }
    void setValue(const QVariant &value) { m_value = value; }
    void setSession(const QUuid &session) { m_session = session; }

    void clear();
    bool isValid() const;
    // Does nothing; records of the store track no changes.
    void clearDirty() { }

    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &json);

private:
    QString m_key;
    QVariant m_value;
    QUuid m_session;
};

} // namespace Consul
