#pragma once

#include "media/codeckit/KitCallbacks.h"

namespace Media {
namespace CodecKit {

// While it lives, FFmpeg's log messages about one FFmpeg object (a format, I/O or codec
// context the kit made for one of its objects) go to that kit object's record by level: errors
// and worse to its error entry, warnings to its warning entry, the rest FFmpeg's log level lets
// through to its information entry. Messages about objects without a route keep FFmpeg's
// default handling. Objects whose log context names a parent are routed by the parent too, and
// the copies libavcodec makes of a codec context for its frame threads by the context their
// opaque field names (a routed codec context sets it to itself).
class LogRoute
{
public:
    LogRoute(const void *ffmpegObject, const CallbackRecord *record);
    ~LogRoute();
    LogRoute(const LogRoute &) = delete;
    LogRoute &operator=(const LogRoute &) = delete;

private:
    const void *m_object;
};

} // namespace CodecKit
} // namespace Media
