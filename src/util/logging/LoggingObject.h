#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>

// Gives an object a message prefix made of a module name and an optional instance label, and
// sends messages at each level with that prefix and an optional error code. The messages are
// the deriving object's own, in whatever library it lives, so they stay on the default
// category rather than this library's.
class LoggingObject
{
public:
    LoggingObject();
    explicit LoggingObject(const QString &module);
    LoggingObject(const QString &module, const QString &instance);
    // Virtual, so that a derived object deleted through this base is destroyed whole.
    virtual ~LoggingObject();

    LoggingObject(const LoggingObject &) = default;
    LoggingObject &operator=(const LoggingObject &) = default;

    // The prefix becomes "module:".
    void setModule(const QString &module);
    // The prefix becomes "module: " followed by "instance:" when the instance is not empty.
    virtual void setModuleAndInstance(const QString &module, const QString &instance);
    void setInstance(const QString &instance);

    QString module() const { return m_module; }
    QString instance() const { return m_instance; }
    QString currentPrefix() const;

    void trace(const QString &message, int errorCode = 0) const; // writes nothing
    void debug(const QString &message, int errorCode = 0) const;
    void info(const QString &message, int errorCode = 0) const;
    void warning(const QString &message, int errorCode = 0) const;
    virtual void error(const QString &message, int errorCode = 0) const; // at critical level
    void critical(const QString &message, int errorCode = 0) const; // goes through error()
    [[noreturn]] void fatal(const QString &message, int errorCode = 0) const;

    // Streams of the level that already carry the prefix.
    QDebug trace() const; // debug level
    QDebug debug() const;
    QDebug info() const;
    QDebug warning() const;
    QDebug error() const; // critical level
    QDebug critical() const;

private:
    void setModuleAndInstanceOwn(const QString &module, const QString &instance);
    QDebug prefixed(QDebug stream) const;
    void writeLine(QDebug stream, const QString &message, int errorCode) const;

    QString m_module;
    QString m_instance;
    QByteArray m_prefix;
};
