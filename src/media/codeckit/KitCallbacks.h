#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// The record every kit object is created with: the kit takes its memory and reports its
// messages through these entries, handing back the context as the first argument of each call.
// A null entry is skipped (memory then comes from the system allocator). The record must outlive
// every object made with it.
struct CallbackRecord
{
    void *context = nullptr;
    void *(*allocate)(void *context, size_t size) = nullptr;
    void (*free)(void *context, void *pointer) = nullptr;
    void *(*reallocate)(void *context, void *pointer, size_t size) = nullptr;
    void *reserved[2] = {nullptr, nullptr};
    void (*errorMessage)(void *context, const char *format, ...) = nullptr;
    void (*progressMessage)(void *context, uint32_t percent, const char *format, ...) = nullptr;
    void (*warningMessage)(void *context, const char *format, ...) = nullptr;
    void (*infoMessage)(void *context, const char *format, ...) = nullptr;
    void (*logFileMessage)(void *context, const char *format, ...) = nullptr;
};

// The kinds of message a kit object reports, one per message entry of the record.
enum MessageLevel : int { MessageError, MessageWarning, MessageInfo };

// What the kit's own code uses to reach a record: memory through its entries, messages to the
// entry of their level. A null record, or a null entry, falls back to the system allocator and
// drops the message.
void *allocate(const CallbackRecord *record, size_t size);
void release(const CallbackRecord *record, void *pointer);
void report(const CallbackRecord *record, MessageLevel level, const char *text);

} // namespace CodecKit
} // namespace Media
