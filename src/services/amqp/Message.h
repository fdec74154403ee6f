/*
 * Carries a message between the publishing or consuming classes and the transport as a byte body
 * plus a hash of optional properties. The exchange name and routing key are filled in for received
 * messages; publishing passes them separately.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Qorm {
namespace AMQP {

// One AMQP message: the body and the basic properties it travels with.
class Message
{
public:
    // The flag bits of AMQP 0-9-1's basic properties.
    enum Property {
        ContentType = 0x8000,
        ContentEncoding = 0x4000,
        // RabbitTransport neither sends nor reports this entry.
        Headers = 0x2000,
        DeliveryMode = 0x1000,
        Priority = 0x0800,
        CorrelationId = 0x0400,
        ReplyTo = 0x0200,
        Expiration = 0x0100,
        MessageId = 0x0080,
        Timestamp = 0x0040,
        Type = 0x0020,
        UserId = 0x0010,
        AppId = 0x0008,
        ClusterId = 0x0004
    };
    using PropertyHash = QHash<Property, QVariant>;

    Message() = default;
    Message(const QByteArray &payload, const PropertyHash &properties = PropertyHash());

    const QByteArray &payload() const { return m_payload; }
    void setPayload(const QByteArray &payload) { m_payload = payload; }

    const PropertyHash &properties() const { return m_properties; }
    bool hasProperty(Property property) const { return m_properties.contains(property); }
    // An invalid variant when the property is absent.
    QVariant property(Property property) const { return m_properties.value(property); }
    void setProperty(Property property, const QVariant &value) { m_properties.insert(property, value); }

    // Where a received message came from.
    const QString &exchangeName() const { return m_exchangeName; }
    void setExchangeName(const QString &name) { m_exchangeName = name; }
    const QString &routingKey() const { return m_routingKey; }
    void setRoutingKey(const QString &key) { m_routingKey = key; }

private:
    QByteArray m_payload;
    PropertyHash m_properties;
    QString m_exchangeName;
    QString m_routingKey;
};

// Lets QHash take Property as a key: it is found through the enum's namespace. The leading ::
// below is needed because this overload hides the global one for int.
inline uint qHash(Message::Property property, uint seed = 0)
{
    return ::qHash(int(property), seed);
}

} // namespace AMQP
} // namespace Qorm

// Lets a message travel in a QVariant.
Q_DECLARE_METATYPE(Qorm::AMQP::Message)
