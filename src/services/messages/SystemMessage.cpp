#include "services/messages/SystemMessage.h"

SystemMessage::SystemMessage(const QString &key, const QVariant &value)
    : m_key(key)
    , m_value(value)
{
}

SystemMessage::SystemMessage(const QString &key, const QVariant &value, const QString &origin)
    : m_key(key)
    , m_value(value)
    , m_origin(origin)
{
}
