#pragma once

#include <cstdint>

struct AVIOContext;

namespace Media {
namespace CodecKit {

// Bytes a kit object reads through callbacks of the program's, as FFmpeg is to read them.
class ByteSource
{
public:
    virtual ~ByteSource();
    // Up to count bytes at the current position: how many were read, 0 at the end of the
    // data, negative when the source failed.
    virtual int read(uint8_t *buffer, int count) = 0;
    virtual bool seek(int64_t position) = 0;
    // Negative when unknown.
    virtual int64_t size() = 0;
};

// An FFmpeg I/O context over the source (not owned), or null. The end of the data reads as
// AVERROR_EOF, a failing source as AVERROR(EIO).
AVIOContext *openIoContext(ByteSource *source, int bufferSize);
// Frees the context, its buffer and its state; the pointer becomes null.
void closeIoContext(AVIOContext **context);

} // namespace CodecKit
} // namespace Media
