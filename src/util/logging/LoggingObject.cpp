/*
 * Builds a Latin-1 prefix from module and instance and puts it before each message it writes. The
 * setters rebuild the prefix, so logging only reads it. The text overloads go through writeLine,
 * apart from trace, which drops its message, and fatal, which formats its own text; the stream
 * overloads go through prefixed and leave the rest to the caller.
 */
#include "util/logging/LoggingObject.h"

namespace {

QString errorText(int errorCode)
{
    if (errorCode == 0)
        return QString();
    // The unsigned cast keeps negative codes at eight digits: 5 gives (error=0x00000005) and -1
    // gives (error=0xffffffff).
    return QStringLiteral("(error=0x%1)").arg(quint32(errorCode), 8, 16, QLatin1Char('0'));
}

} // namespace

LoggingObject::LoggingObject() = default;

LoggingObject::LoggingObject(const QString &module)
{
    setModule(module);
}

LoggingObject::LoggingObject(const QString &module, const QString &instance)
{
    // The class's own form: an override cannot run before its class is built.
    setModuleAndInstanceOwn(module, instance);
}

LoggingObject::~LoggingObject() = default;

void LoggingObject::setModule(const QString &module)
{
    m_module = module;
    // The old instance belongs to the old module, so it must not come back in a later prefix.
    m_instance.clear();
    m_prefix = (module + QLatin1Char(':')).toLatin1();
}

void LoggingObject::setModuleAndInstance(const QString &module, const QString &instance)
{
    setModuleAndInstanceOwn(module, instance);
}

void LoggingObject::setModuleAndInstanceOwn(const QString &module, const QString &instance)
{
    m_module = module;
    m_instance = instance;
    QString prefix = module + QLatin1String(": ");
    // Module "Net" with instance "3" gives "Net: 3:". With an empty instance it gives "Net: ",
    // whose trailing space setModule does not add.
    if (!instance.isEmpty())
        prefix += instance + QLatin1Char(':');
    m_prefix = prefix.toLatin1();
}

void LoggingObject::setInstance(const QString &instance)
{
    // Goes through the virtual method, so an override also learns of a change to the instance
    // alone.
    setModuleAndInstance(m_module, instance);
}

QString LoggingObject::currentPrefix() const
{
    return QString::fromLatin1(m_prefix.constData());
}

void LoggingObject::writeLine(QDebug stream, const QString &message, int errorCode) const
{
    // Without noquote, QDebug would put the prefix and the message in quotation marks.
    stream.noquote() << m_prefix << message << errorText(errorCode);
}

QDebug LoggingObject::prefixed(QDebug stream) const
{
    stream.noquote() << m_prefix;
    // The copy shares its buffer with the parameter, so nothing is sent until the caller's last
    // copy is destroyed, and noquote still holds for what the caller adds.
    return stream;
}

void LoggingObject::trace(const QString &, int) const { }

void LoggingObject::debug(const QString &message, int errorCode) const
{
    writeLine(qDebug(), message, errorCode);
}

void LoggingObject::info(const QString &message, int errorCode) const
{
    writeLine(qInfo(), message, errorCode);
}

void LoggingObject::warning(const QString &message, int errorCode) const
{
    writeLine(qWarning(), message, errorCode);
}

void LoggingObject::error(const QString &message, int errorCode) const
{
    writeLine(qCritical(), message, errorCode);
}

void LoggingObject::critical(const QString &message, int errorCode) const
{
    // The error called here is virtual, so an override of it receives critical messages too.
    error(message, errorCode);
}

void LoggingObject::fatal(const QString &message, int errorCode) const
{
    // The three-argument form of arg replaces all places in one pass, so a "%1" inside the message
    // stays as it is.
    const QString text
        = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(m_prefix.constData()), message, errorText(errorCode));
    // The text is passed as an argument and not as the format, so percent signs in it do no harm.
    // qFatal ends the program, which is what the noreturn promise rests on.
    qFatal("%s", text.toLatin1().constData());
}

QDebug LoggingObject::trace() const
{
    return prefixed(qDebug());
}

QDebug LoggingObject::debug() const
{
    return prefixed(qDebug());
}

QDebug LoggingObject::info() const
{
    return prefixed(qInfo());
}

QDebug LoggingObject::warning() const
{
    return prefixed(qWarning());
}

QDebug LoggingObject::error() const
{
    return prefixed(qCritical());
}

QDebug LoggingObject::critical() const
{
    return error();
}
