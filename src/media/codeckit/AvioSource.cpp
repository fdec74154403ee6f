/*
 * Lets libavformat read a ByteSource through its own I/O context. openIoContext passes an IoState
 * as the opaque pointer, readPacket and seekTo get it back on each call, and closeIoContext
 * deletes it. ByteSource cannot report its position, so both callbacks keep the count in the
 * state.
 */
#include "media/codeckit/AvioSource.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstdio>

namespace Media {
namespace CodecKit {

namespace {

struct IoState
{
    ByteSource *source = nullptr;
    // Counts from 0, so relative seeks are right for a source handed over at its start.
    int64_t position = 0;
};

int readPacket(void *opaque, uint8_t *buffer, int size)
{
    auto *state = static_cast<IoState *>(opaque);
    const int count = state->source->read(buffer, size);
    if (count > 0) {
        state->position += count;
        return count;
    }
    return count == 0 ? AVERROR_EOF : AVERROR(EIO);
}

int64_t seekTo(void *opaque, int64_t offset, int whence)
{
    auto *state = static_cast<IoState *>(opaque);
    // The force bit can be combined with a whence value and would spoil the comparisons below.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        const int64_t size = state->source->size();
        return size >= 0 ? size : AVERROR(ENOSYS);
    }
    int64_t target = offset;
    if (whence == SEEK_CUR) {
        target = state->position + offset;
    } else if (whence == SEEK_END) {
        const int64_t size = state->source->size();
        if (size < 0)
            return AVERROR(ENOSYS);
        target = size + offset;
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    if (target < 0 || !state->source->seek(target))
        return AVERROR(EIO);
    state->position = target;
    return target;
}

} // namespace

ByteSource::~ByteSource() = default;

AVIOContext *openIoContext(ByteSource *source, int bufferSize)
{
    if (!source || bufferSize <= 0)
        return nullptr;
    auto *buffer = static_cast<unsigned char *>(av_malloc(size_t(bufferSize)));
    auto *state = new IoState;
    state->source = source;
    AVIOContext *context
        = buffer ? avio_alloc_context(buffer, bufferSize, 0, state, readPacket, nullptr, seekTo) : nullptr;
    if (!context) {
        // av_free takes null, so this covers either allocation failing.
        av_free(buffer);
        delete state;
        return nullptr;
    }
    return context;
}

void closeIoContext(AVIOContext **context)
{
    if (!context || !*context)
        return;
    delete static_cast<IoState *>((*context)->opaque);
    // Freed through the context, since libavformat may have replaced the buffer; avio_context_free
    // leaves it alone.
    av_freep(&(*context)->buffer);
    avio_context_free(context);
}

} // namespace CodecKit
} // namespace Media
