#include "services/amqp/Connection.h"
#include "LibraryLogging.h"
#include "services/amqp/ClientPrivate.h"
#include "services/amqp/DefaultLogin.h"

#include "util/core/RepeatedMessage.h"

#include <QDebug>

namespace Qorm {
namespace AMQP {

Connection::Connection(QObject *parent)
    : QObject(parent)
{
    const Credentials login = defaultLogin();
    m_userName = login.userName();
    m_password = login.password();
}

Connection::~Connection() = default;

void Connection::setAddress(const QString &address)
{
    m_address = address;
}

void Connection::setPort(quint16 port)
{
    m_port = port;
}

void Connection::setCredentials(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

void Connection::setVirtualHost(const QString &virtualHost)
{
    m_virtualHost = virtualHost;
}

void Connection::setExchange(const QString &exchange)
{
    m_exchange = exchange;
}

void Connection::setTimeToLive(unsigned int milliseconds)
{
    m_timeToLive = milliseconds;
}

void Connection::setTransportFactory(const TransportFactory &factory)
{
    m_transportFactory = factory;
}

QString Connection::connectionUrl() const
{
    // All placeholders at once, so that text in one value is never taken for another's.
    const QString url = QStringLiteral("amqp://%1:%2%3").arg(m_address, QString::number(m_port), m_virtualHost);
    // While the broker stays away its failures are counted; a line for every try adds nothing.
    if (!failedAttempts(m_address, m_port).ongoing())
        qCDebug(lcLibrary) << "connection:" << url << "user:" << m_userName;
    return url;
}

ConnectionParameters Connection::connectionParameters() const
{
    ConnectionParameters parameters;
    parameters.host = m_address;
    parameters.port = m_port;
    parameters.virtualHost = m_virtualHost;
    parameters.userName = m_userName;
    parameters.password = m_password;
    return parameters;
}

} // namespace AMQP
} // namespace Qorm
