#pragma once

#include <QString>

#include <initializer_list>

namespace QRPC {

// The failure of a remote call: a transport failure of the connection, or an exception that the
// server raised and named in its reply. Thrown by value, caught by reference.
class Exception
{
public:
    explicit Exception(const QString &reason);
    virtual ~Exception();

    // The class name the server and the logs use ("QRPC::TimeoutException", "LoginException").
    virtual QString type() const = 0;
    QString reason() const { return m_reason; }
    // "type: reason".
    QString message() const;

private:
    QString m_reason;
};

// Failures of the connection itself.
class OrbException : public Exception
{
public:
    using Exception::Exception;
};

class NotConnectedException : public OrbException
{
public:
    using OrbException::OrbException;
    QString type() const override;
};

class TimeoutException : public OrbException
{
public:
    using OrbException::OrbException;
    QString type() const override;
};

class AlreadyConnectedException : public OrbException
{
public:
    using OrbException::OrbException;
    QString type() const override;
};

class ConnectFailedException : public OrbException
{
public:
    using OrbException::OrbException;
    QString type() const override;
};

class LostConnectionException : public OrbException
{
public:
    using OrbException::OrbException;
    QString type() const override;
};

class FailedWriteException : public OrbException
{
public:
    using OrbException::OrbException;
    QString type() const override;
};

// A reply named an exception that the interface does not know; the reason is "name: message".
class UnknownExceptionException : public OrbException
{
public:
    UnknownExceptionException(const QString &typeName, const QString &message);
    QString type() const override;
};

// A reply or its result could not be read whole: a value cut short, or a count or length that
// the bytes left cannot hold. The reason names the interface and the method.
class MalformedReplyException : public OrbException
{
public:
    using OrbException::OrbException;
    QString type() const override;
};

// One exception an interface declares, by the name its server sends.
struct NamedException
{
    const char *name;
    void (*raise)(const QString &message);
};

template<typename E>
[[noreturn]] void raiseAs(const QString &message)
{
    throw E(message);
}

// The exception factory of an interface: throws the interface's own exception of that name
// (compared exactly, in the order given), else the transport exception of that name, else
// UnknownExceptionException after a warning. Never returns.
[[noreturn]] void raiseNamed(
    const QString &typeName, const QString &message, std::initializer_list<NamedException> own = {});

} // namespace QRPC

// Declares an exception of an interface: a QRPC::Exception whose type() is the bare class name.
#define QRPC_INTERFACE_EXCEPTION(Name)                                                                                 \
    class Name : public QRPC::Exception                                                                                \
    {                                                                                                                  \
    public:                                                                                                            \
        using QRPC::Exception::Exception;                                                                              \
        QString type() const override { return QStringLiteral(#Name); }                                                \
    };
