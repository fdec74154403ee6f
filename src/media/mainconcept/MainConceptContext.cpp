/*
 * Fills the callback record that gives the codec kits their memory functions and message sinks.
 * The printf-style callbacks collect the kit's variable arguments and pass them, or the finished
 * text, to shared functions that add the prefix and pick the log level. The record's context field
 * holds the MainConceptContext's own address, which the callbacks log so that messages of
 * different objects can be told apart.
 */
#include "media/mainconcept/MainConceptContext.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Media {

namespace {

using namespace KitMessageBuffer;

// Expands the kit's text into a buffer of the kind's size and logs it with the context's number.
void logMessage(QtMsgType type, void *context, size_t bufferSize, const char *format, va_list arguments)
{
    logKitMessage(type, "MainConcept", context, bufferSize, format, arguments);
}

void errorMessage(void *context, const char *format, ...)
{
    // The argument list is opened and closed in this function, as C requires, so logMessage may
    // use it only during the call.
    va_list arguments;
    va_start(arguments, format);
    logMessage(QtCriticalMsg, context, Error, format, arguments);
    va_end(arguments);
}

void progressMessage(void *context, uint32_t percent, const char *format, ...)
{
    // Expanded here because logKitProgress takes finished text; 300 characters are cut to 255. The
    // message is logged twice, first bare and then with prefix and address.
    char text[Progress];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qCDebug(lcLibrary).noquote() << int(percent) << "-" << text;
    logKitProgress("MainConcept", context, percent, text);
}

void warningMessage(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logMessage(QtWarningMsg, context, Warning, format, arguments);
    va_end(arguments);
}

void informationMessage(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logMessage(QtDebugMsg, context, Information, format, arguments);
    va_end(arguments);
}

// The log file is never opened, so there is nothing to write.
void logFileMessage(void *, const char *, ...) { }

} // namespace

void logKitMessage(
    QtMsgType type, const char *prefix, const void *context, size_t bufferSize, const char *format, va_list arguments)
{
    char text[KitMessageBuffer::Warning];
    // The smaller size wins, so no caller can write past the local array: an error message gets
    // 256 bytes, that is 255 characters and the terminator.
    std::vsnprintf(text, qMin(bufferSize, sizeof text), format, arguments);
    const unsigned long number = static_cast<unsigned long>(reinterpret_cast<quintptr>(context));
    switch (type) {
    case QtCriticalMsg:
        qCCritical(lcLibrary, "%s(0x%lu) : %s", prefix, number, text);
        break;
    case QtWarningMsg:
        qCWarning(lcLibrary, "%s(0x%lu) : %s", prefix, number, text);
        break;
    default:
        qCDebug(lcLibrary, "%s(0x%lu) : %s", prefix, number, text);
        break;
    }
}

void logKitProgress(const char *prefix, const void *context, uint32_t percent, const char *text)
{
    qCDebug(lcLibrary, "%s(0x%lu) : %u - %s", prefix, static_cast<unsigned long>(reinterpret_cast<quintptr>(context)),
        unsigned(percent), text);
}

// The three memory entries must stay one family, since a block from this one is resized or
// released by the others.
void *mmalloc(void *, size_t size)
{
    return std::malloc(size);
}

void mfree(void *, void *pointer)
{
    std::free(pointer);
}

void *mrealloc(void *, void *pointer, size_t size)
{
    return std::realloc(pointer, size);
}

MainConceptContext::MainConceptContext(const QString &name, const QString &instance)
    : name(name)
    , instance(instance)
{
    initCallbacks();
}

void MainConceptContext::initCallbacks()
{
    // Starting from a fresh record resets any entry that is not set below.
    callbacks = CodecKit::CallbackRecord();
    // The record points back at this object, so a copied or moved record would still name the old
    // one.
    callbacks.context = this;
    callbacks.allocate = mmalloc;
    callbacks.free = mfree;
    callbacks.reallocate = mrealloc;
    callbacks.errorMessage = errorMessage;
    callbacks.progressMessage = progressMessage;
    callbacks.warningMessage = warningMessage;
    callbacks.infoMessage = informationMessage;
    callbacks.logFileMessage = logFileMessage;
}

QString MainConceptContext::instanceText(const void *owner)
{
    // Short addresses are padded and long ones kept whole: 0x1a gives "0x001a", 0x7ffe1234 stays
    // "0x7ffe1234".
    return QStringLiteral("0x%1").arg(quint64(reinterpret_cast<quintptr>(owner)), 4, 16, QLatin1Char('0'));
}

} // namespace Media
