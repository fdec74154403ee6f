#pragma once

#include "media/codeckit/KitCallbacks.h"

#include <QFile>
#include <QString>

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

// The record's memory entries: the system allocator, the context ignored.
void *mmalloc(void *context, size_t size);
void mfree(void *context, void *pointer);
void *mrealloc(void *context, void *pointer, size_t size);

} // namespace Media
