#pragma once

#include "services/amqp/Channel.h"
#include "services/amqp/Message.h"

#include <QFlags>
#include <QVariantHash>

namespace Qorm {
namespace AMQP {

// An exchange on a channel of its own. It is open once the broker confirmed its declaration;
// only then can it publish.
class Exchange : public Channel
{
    Q_OBJECT

public:
    enum ExchangeOption { NoOptions = 0x00, Passive = 0x01, Durable = 0x02, AutoDelete = 0x04, Internal = 0x08 };
    Q_DECLARE_FLAGS(ExchangeOptions, ExchangeOption)
    enum PublishOption { poNoOptions = 0x00, poMandatory = 0x01, poImmediate = 0x02 };
    Q_DECLARE_FLAGS(PublishOptions, PublishOption)

    QString name() const { return m_name; }
    QString type() const { return m_type; }
    ExchangeOptions options() const { return m_options; }
    QVariantHash arguments() const { return m_arguments; }

    // Declared now when the channel is open, else as soon as it opens, and again after every
    // reconnection.
    void declare(const QString &type = QStringLiteral("direct"), ExchangeOptions options = NoOptions,
        const QVariantHash &arguments = QVariantHash());

    // False when the exchange is not open; true means the message was handed to the
    // connection, not that the broker took it. An empty MIME type sets no content type.
    bool publish(const QByteArray &message, const QString &routingKey, const QString &mimeType,
        const Message::PropertyHash &properties = Message::PropertyHash(), PublishOptions options = poNoOptions);
    bool publish(const QString &message, const QString &routingKey,
        const Message::PropertyHash &properties = Message::PropertyHash(), PublishOptions options = poNoOptions);

signals:
    void declared();

protected:
    void channelOpened() override;
    void declaredByBroker(const QString &name) override;

private:
    friend class Client;
    Exchange(const QString &name, int number, Client *client);

    QString m_name;
    QString m_type;
    ExchangeOptions m_options;
    QVariantHash m_arguments;
    bool m_declareRequested = false;
};

} // namespace AMQP
} // namespace Qorm

Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::AMQP::Exchange::ExchangeOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::AMQP::Exchange::PublishOptions)
