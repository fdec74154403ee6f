#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace Exceptions {

// The exception of failed internal assertions and of internal errors after which a routine
// cannot go on. Raise it through QORM_ASSERT / QORM_ERROR so the text is logged first.
class QormError : public std::exception
{
public:
    explicit QormError(const QString &message);
    ~QormError() override;

    // The message as zero-terminated UTF-8, valid as long as this exception lives.
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8; // made once so what() can hand out a stable pointer
};

// Log "Qorm Assertion at: <line><file>" as a warning and throw it.
[[noreturn]] void throwAssertion(int line, const char *file);
// Log "<text> at: <line><file>" as a warning and throw it.
[[noreturn]] void throwError(const QString &text, int line, const char *file);

} // namespace Exceptions

#define QORM_ASSERT(condition)                                                                                         \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::Exceptions::throwAssertion(__LINE__, __FILE__);                                                          \
    } while (false)

#define QORM_ERROR(text) ::Exceptions::throwError((text), __LINE__, __FILE__)
