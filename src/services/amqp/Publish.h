#pragma once

#include "services/amqp/Connection.h"

#include <QByteArray>

namespace Qorm {
namespace AMQP {

class Exchange;

// Publishes on a fanout exchange of one broker. The connection opens asynchronously and is
// kept up by reconnecting; publishing fails while the exchange is not open.
class Publish : public Connection
{
    Q_OBJECT

public:
    explicit Publish(QObject *parent = nullptr);
    ~Publish() override;

    // Starts the connection and the declaration of the exchange; false when called twice or
    // without address or exchange.
    bool init();
    bool exchangeIsOpen() const;
    bool isConnected() const override;

public slots:
    // True when the message was handed to the connection, or is empty.
    bool sendMessage(const QString &msg);
    bool sendMessage(const QByteArray &msg, const QString &mimeType);

private:
    bool checkCanSend();

    Exchange *m_exchange = nullptr;
};

} // namespace AMQP
} // namespace Qorm
