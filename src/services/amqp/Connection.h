#pragma once

#include "services/amqp/Transport.h"

#include <QObject>
#include <QString>

namespace Qorm {
namespace AMQP {

// The parameters of one broker connection of the system-message bus. The login starts as
// the default bus login; the user name and password go to the broker's login apart from
// the address and are never part of the connection URL.
class Connection : public QObject
{
    Q_OBJECT

public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // Effective for the next init.
    void setAddress(const QString &address);
    void setPort(quint16 port);
    void setCredentials(const QString &userName, const QString &password);
    void setVirtualHost(const QString &virtualHost);
    void setExchange(const QString &exchange);
    // Milliseconds a message lives; 0 sets none.
    void setTimeToLive(unsigned int milliseconds);
    // Makes the transports of later inits; an empty factory means the network.
    void setTransportFactory(const TransportFactory &factory);

    QString address() const { return m_address; }
    quint16 port() const { return m_port; }
    QString userName() const { return m_userName; }
    QString virtualHost() const { return m_virtualHost; }
    QString exchange() const { return m_exchange; }
    unsigned int timeToLive() const { return m_timeToLive; }
    TransportFactory transportFactory() const { return m_transportFactory; }

    // "amqp://" with the address, port and virtual host; written to the debug log with the
    // user name.
    QString connectionUrl() const;

    virtual bool isConnected() const = 0;

protected:
    ConnectionParameters connectionParameters() const;

private:
    QString m_address;
    quint16 m_port = 5672;
    QString m_userName;
    QString m_password;
    QString m_virtualHost = QStringLiteral("/");
    QString m_exchange;
    unsigned int m_timeToLive = 0;
    TransportFactory m_transportFactory;
};

} // namespace AMQP
} // namespace Qorm
