#include "media/codeckit/KitStream.h"

namespace Media {
namespace CodecKit {

KitStream::KitStream(const CallbackRecord *callbacks)
    : m_callbacks(callbacks)
{
    m_record.privateCell = this;
    m_record.copyBytes
        = [](bufstream *record, uint8_t *data, uint32_t count) { return of(record)->copyBytes(data, count); };
    m_record.auxInfo = [](bufstream *record, uint32_t offset, uint32_t id, void *info, uint32_t infoSize) {
        return of(record)->auxInfo(offset, id, info, infoSize);
    };
    m_record.done = [](bufstream *record, int32_t abort) { of(record)->done(abort); };
    m_record.free = [](bufstream *record) { destroy(of(record)); };
}

KitStream::~KitStream() = default;

void KitStream::done(int32_t) { }

KitStream *KitStream::of(bufstream *record)
{
    return static_cast<KitStream *>(record->privateCell);
}

void KitStream::destroy(KitStream *stream)
{
    const CallbackRecord *callbacks = stream->m_callbacks;
    void *memory = dynamic_cast<void *>(stream);
    stream->~KitStream();
    release(callbacks, memory);
}

} // namespace CodecKit
} // namespace Media
