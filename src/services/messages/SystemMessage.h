#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// One notification on the system-message bus: a colon-separated name (the key), a value
// with a JSON form, and the sender's origin. Valid with a key.
class SystemMessage
{
public:
    SystemMessage() = default;
    SystemMessage(const QString &key, const QVariant &value);
    SystemMessage(const QString &key, const QVariant &value, const QString &origin);

    bool isValid() const { return !m_key.isEmpty(); }

    const QString &key() const { return m_key; }
    const QVariant &value() const { return m_value; }
    const QString &origin() const { return m_origin; }

private:
    QString m_key;
    QVariant m_value;
    QString m_origin;
};

Q_DECLARE_METATYPE(SystemMessage)
