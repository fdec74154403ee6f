#include "media/codeckit/LogRoute.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace Media {
namespace CodecKit {

namespace {

struct Routes
{
    std::mutex mutex;
    std::unordered_map<const void *, const CallbackRecord *> records;
};

Routes &routes()
{
    static Routes table;
    return table;
}

// The record routed for the object or, failing that, for the parent its log context names.
const CallbackRecord *routedRecord(void *object)
{
    std::lock_guard<std::mutex> lock(routes().mutex);
    for (int depth = 0; object && depth < 4; ++depth) {
        const auto found = routes().records.find(object);
        if (found != routes().records.end())
            return found->second;
        const AVClass *objectClass = *static_cast<const AVClass *const *>(object);
        // The copies libavcodec makes of a decoder's context for its frame threads keep the
        // context's opaque field, which a routed context points at itself.
        if (objectClass == avcodec_get_class()) {
            const auto copied = routes().records.find(static_cast<AVCodecContext *>(object)->opaque);
            if (copied != routes().records.end())
                return copied->second;
        }
        if (!objectClass || objectClass->parent_log_context_offset <= 0)
            break;
        object = *reinterpret_cast<void **>(static_cast<char *>(object) + objectClass->parent_log_context_offset);
    }
    return nullptr;
}

void routeMessage(void *object, int level, const char *format, va_list arguments)
{
    const CallbackRecord *record = object ? routedRecord(object) : nullptr;
    if (!record) {
        av_log_default_callback(object, level, format, arguments);
        return;
    }
    if (level > av_log_get_level())
        return;
    char line[1024];
    int printPrefix = 1;
    if (av_log_format_line2(object, level, format, arguments, line, int(sizeof line), &printPrefix) < 0)
        return;
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r' || line[length - 1] == ' '))
        line[--length] = '\0';
    if (length == 0)
        return;
    const MessageLevel kind
        = level <= AV_LOG_ERROR ? MessageError : (level <= AV_LOG_WARNING ? MessageWarning : MessageInfo);
    report(record, kind, line);
}

} // namespace

LogRoute::LogRoute(const void *ffmpegObject, const CallbackRecord *record)
    : m_object(ffmpegObject)
{
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(routeMessage); });
    if (!m_object)
        return;
    std::lock_guard<std::mutex> lock(routes().mutex);
    routes().records[m_object] = record;
}

LogRoute::~LogRoute()
{
    if (!m_object)
        return;
    std::lock_guard<std::mutex> lock(routes().mutex);
    routes().records.erase(m_object);
}

} // namespace CodecKit
} // namespace Media
