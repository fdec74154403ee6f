#pragma once

#include "media/codeckit/KitCallbacks.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Media {

// The callback record every codec-kit object is created with: kit memory comes from the process
// heap, kit messages go to the log. Its owner holds it for its whole life and destroys its kit
// objects first, since they keep the record's address.
class MainConceptContext
{
public:
    // The owner's class name and its identity text ("0x" and its address, see instanceText).
    MainConceptContext(const QString &name, const QString &instance);
    MainConceptContext(const MainConceptContext &) = delete;
    MainConceptContext &operator=(const MainConceptContext &) = delete;

    // Clears the record and fills it again as the constructor does.
    void initCallbacks();

    // "0x" and the address in hexadecimal, at least 4 digits.
    static QString instanceText(const void *owner);

    QString name;
    QString instance;
    // Serve only the log-file callback, which writes nothing.
    bool logToFile = false;
    QFile logFile;
    // What the owner hands to the kit's creation functions.
    CodecKit::CallbackRecord callbacks;
};

// Message buffers of the kits' callbacks by kind: longer texts are cut to the size less one.
namespace KitMessageBuffer {
constexpr size_t Error = 256;
constexpr size_t Progress = 256;
constexpr size_t Warning = 2048;
constexpr size_t Information = 1024;
} // namespace KitMessageBuffer

// A kit message as the program logs it: "<prefix>(0x<the context's address in decimal>) : <text>",
// critical, warning or debug by the type, the text expanded into a buffer of the size (longer
// texts are cut).
void logKitMessage(
    QtMsgType type, const char *prefix, const void *context, size_t bufferSize, const char *format, va_list arguments);
// A progress message: "<prefix>(0x<address>) : <percent> - <text>", debug.
void logKitProgress(const char *prefix, const void *context, uint32_t percent, const char *text);

// The record's memory entries: the system allocator, the context ignored.
void *mmalloc(void *context, size_t size);
void mfree(void *context, void *pointer);
void *mrealloc(void *context, void *pointer, size_t size);

} // namespace Media
