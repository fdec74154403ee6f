/*
 * Gives the RPC exceptions their type names and turns an exception name from a reply back into a
 * C++ throw. raiseNamed() searches the caller's table first, then the transport table, and ends in
 * UnknownExceptionException, so control does not come back to its caller. The names in the
 * transport table must equal what type() returns, or an exception would change its name on the
 * way.
 */
#include "services/rpc/Exception.h"

#include "LibraryLogging.h"

#include <QCoreApplication>

namespace QRPC {

Exception::Exception(const QString &reason)
    : m_reason(reason)
{
}

Exception::~Exception() = default;

QString Exception::message() const
{
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the reason
    // stays as it is.
    return QCoreApplication::translate("QRPC::Exception", "%1: %2").arg(type(), m_reason);
}

QString NotConnectedException::type() const
{
    return QStringLiteral("QRPC::NotConnectedException");
}

QString TimeoutException::type() const
{
    return QStringLiteral("QRPC::TimeoutException");
}

QString AlreadyConnectedException::type() const
{
    return QStringLiteral("QRPC::AlreadyConnectedException");
}

QString ConnectFailedException::type() const
{
    return QStringLiteral("QRPC::ConnectFailedException");
}

QString LostConnectionException::type() const
{
    return QStringLiteral("QRPC::LostConnectionException");
}

QString FailedWriteException::type() const
{
    return QStringLiteral("QRPC::FailedWriteException");
}

// The foreign name goes into the reason because type() is fixed: "FooError" with "bar" gives the
// reason "FooError: bar".
UnknownExceptionException::UnknownExceptionException(const QString &typeName, const QString &message)
    : OrbException(QStringLiteral("%1: %2").arg(typeName, message))
{
}

QString UnknownExceptionException::type() const
{
    return QStringLiteral("QRPC::UnknownExceptionException");
}

QString MalformedReplyException::type() const
{
    return QStringLiteral("QRPC::MalformedReplyException");
}

void raiseNamed(const QString &typeName, const QString &message, std::initializer_list<NamedException> own)
{
    // A match leaves the loop by its throw alone; an entry whose raise function returned would let
    // the search go on.
    for (const NamedException &named : own) {
        if (typeName == QLatin1String(named.name))
            named.raise(message);
    }
    // The transport exceptions a server may pass on; the others are the client's own.
    static const NamedException transport[] = {
        {"QRPC::NotConnectedException", &raiseAs<NotConnectedException>},
        {"QRPC::TimeoutException", &raiseAs<TimeoutException>},
        {"QRPC::AlreadyConnectedException", &raiseAs<AlreadyConnectedException>},
        {"QRPC::ConnectFailedException", &raiseAs<ConnectFailedException>},
        {"QRPC::LostConnectionException", &raiseAs<LostConnectionException>},
    };
    for (const NamedException &named : transport) {
        if (typeName == QLatin1String(named.name))
            named.raise(message);
    }
    qCWarning(lcLibrary(), "Exception %s was not declared in the vomre file", qPrintable(typeName));
    throw UnknownExceptionException(typeName, message);
}

} // namespace QRPC
