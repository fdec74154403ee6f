#pragma once

#include <cstdint>

namespace Media {
namespace CodecKit {

// The external I/O a demultiplexer reads its file through instead of opening it itself. The
// handle an open gives out is passed back to the other entries.
struct ExternalIo
{
    // 0 with the handle set, or not 0 (the handle null) when the file cannot be opened.
    int (*open)(void *context, const char *fileName, void **handle) = nullptr;
    int (*openWide)(void *context, const uint16_t *fileName, void **handle) = nullptr;
    // To an absolute position: 0 on success, 1 on failure.
    int (*seek)(void *context, void *handle, int64_t position) = nullptr;
    // The bytes read, 0 at the end of the data, negative when the device failed.
    int (*read)(void *context, void *handle, uint8_t *buffer, uint32_t count) = nullptr;
    void (*close)(void *context, void *handle) = nullptr;
    int64_t fileSize = 0;
    void *context = nullptr;
};

} // namespace CodecKit
} // namespace Media
