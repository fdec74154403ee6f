#pragma once

#include <QObject>
#include <QString>

namespace Qorm {
namespace AMQP {

class Client;
class ClientPrivate;
class Message;
class Transport;

// A channel of a client's connection, the base of exchanges and queues. It is open once its
// exchange or queue is declared, and closes when the connection goes or the broker closes it.
class Channel : public QObject
{
    Q_OBJECT

public:
    ~Channel() override;

    int channelNumber() const { return m_number; }
    bool isOpen() const { return m_open; }
    // The broker's reply code of the last channel error, 0 for none.
    int error() const { return m_error; }
    QString errorString() const { return m_errorString; }

signals:
    void opened();
    void closed();
    void errorOccurred(int code);

protected:
    Channel(int number, Client *client);

    Client *client() const { return m_client; }
    // The open connection's transport, or null.
    Transport *transport() const;
    bool isChannelOpen() const { return m_channelOpen; }
    void setOpen(bool open);

    // The channel is ready for its declaration.
    virtual void channelOpened() = 0;
    // The channel went with the connection or the broker closed it; it is opened again when
    // the connection is (re)opened.
    virtual void channelLost();
    // What the broker answered on this channel.
    virtual void declaredByBroker(const QString &name);
    virtual void boundByBroker();
    virtual void consumingByBroker(const QString &consumerTag);
    virtual void delivered(const Message &message);

private:
    friend class ClientPrivate;
    void handleChannelOpened();
    void handleChannelClosed(int code, const QString &text);
    void handleConnectionLost();

    Client *m_client;
    int m_number;
    bool m_channelOpen = false;
    bool m_open = false;
    int m_error = 0;
    QString m_errorString;
};

} // namespace AMQP
} // namespace Qorm
