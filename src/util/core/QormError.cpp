#include "util/core/QormError.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Exceptions {

QormError::QormError(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

QormError::~QormError() = default;

const char *QormError::what() const noexcept
{
    // QByteArray keeps a terminating zero even when empty.
    return m_utf8.constData();
}

namespace {

[[noreturn]] void logAndThrow(const QString &text)
{
    qCWarning(lcLibrary).noquote() << text;
    throw QormError(text);
}

// Nothing separates the line number from the path: that is the form every site has always used.
QString location(int line, const char *file)
{
    return QString::number(line) + QString::fromUtf8(file);
}

} // namespace

void throwAssertion(int line, const char *file)
{
    logAndThrow(QStringLiteral("Qorm Assertion at: ") + location(line, file));
}

void throwError(const QString &text, int line, const char *file)
{
    logAndThrow(text + QStringLiteral(" at: ") + location(line, file));
}

} // namespace Exceptions
