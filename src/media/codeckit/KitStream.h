#pragma once

#include "media/codeckit/BufStream.h"
#include "media/codeckit/KitCallbacks.h"

#include <new>
#include <utility>

namespace Media {
namespace CodecKit {

// The kit's side of a byte-stream record that a decoder's creation function hands out (video
// and audio decoders alike): the record's copy, auxiliary-information and done entries call the
// object's operations, and its free entry destroys the object. The other entries stay null.
// Objects live in memory taken through the callback record they were created with.
class KitStream
{
public:
    virtual ~KitStream();
    KitStream(const KitStream &) = delete;
    KitStream &operator=(const KitStream &) = delete;

    // A new T(record, arguments...) in memory from the record; its record, or null when T
    // cannot work (isUsable() false) or there is no memory.
    template<class T, class... Arguments>
    static bufstream *create(const CallbackRecord *callbacks, Arguments &&...arguments)
    {
        void *memory = allocate(callbacks, sizeof(T));
        if (!memory)
            return nullptr;
        T *stream = new (memory) T(callbacks, std::forward<Arguments>(arguments)...);
        if (!static_cast<KitStream *>(stream)->isUsable()) {
            destroy(stream);
            return nullptr;
        }
        return stream->record();
    }

    // What the creation function returns; valid until its free entry is called.
    bufstream *record() { return &m_record; }
    const CallbackRecord *callbacks() const { return m_callbacks; }

protected:
    explicit KitStream(const CallbackRecord *callbacks);

    virtual bool isUsable() const { return true; }
    // Bytes in; a null pointer with a count of 0 means that no more bytes come.
    virtual uint32_t copyBytes(uint8_t *data, uint32_t count) = 0;
    // A request of the id (AuxInfoId); 0 on success. Unknown ids answer StatusUnsupported.
    virtual uint32_t auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize) = 0;
    virtual void done(int32_t abort);

private:
    static KitStream *of(bufstream *record);
    static void destroy(KitStream *stream);

    bufstream m_record;
    const CallbackRecord *m_callbacks;
};

// The status of a request the kit does not answer.
constexpr uint32_t StatusUnsupported = 1;

} // namespace CodecKit
} // namespace Media
