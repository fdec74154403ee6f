#include "media/codeckit/KitCallbacks.h"

#include <cstdlib>

namespace Media {
namespace CodecKit {

void *allocate(const CallbackRecord *record, size_t size)
{
    if (record && record->allocate)
        return record->allocate(record->context, size);
    return std::malloc(size);
}

void release(const CallbackRecord *record, void *pointer)
{
    if (record && record->free)
        record->free(record->context, pointer);
    else
        std::free(pointer);
}

void report(const CallbackRecord *record, MessageLevel level, const char *text)
{
    if (!record)
        return;
    void (*entry)(void *, const char *, ...) = nullptr;
    switch (level) {
    case MessageError:
        entry = record->errorMessage;
        break;
    case MessageWarning:
        entry = record->warningMessage;
        break;
    case MessageInfo:
        entry = record->infoMessage;
        break;
    }
    if (entry)
        entry(record->context, "%s", text);
}

} // namespace CodecKit
} // namespace Media
