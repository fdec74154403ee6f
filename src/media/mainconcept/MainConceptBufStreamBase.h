#pragma once

#include "media/codeckit/BufStream.h"

#include <cstdint>

// A program object presented to a codec kit as a byte-stream record the kit writes into. Each
// entry of the record calls the object's operation of the same name; the base operations warn
// and answer 0. The kit finishes with the record by its done entry and may release it by its
// free entry while the object lives on.
class MainConceptBufStreamBase
{
public:
    MainConceptBufStreamBase();
    virtual ~MainConceptBufStreamBase();
    MainConceptBufStreamBase(const MainConceptBufStreamBase &) = delete;
    MainConceptBufStreamBase &operator=(const MainConceptBufStreamBase &) = delete;

    virtual uint32_t usableBytes();
    virtual uint8_t *request(uint32_t count);
    virtual uint32_t confirm(uint32_t count);
    virtual uint32_t copyBytes(uint8_t *data, uint32_t count);
    virtual uint32_t chunkSize();
    virtual uint32_t auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize);
    virtual uint32_t split();

    // The record to hand to the kit; null once freed.
    Media::CodecKit::bufstream *stream() const { return m_stream; }
    bool isDone() const { return m_done; }

    // What the record's done and free entries do.
    void done(int32_t abort);
    void free();

private:
    Media::CodecKit::bufstream *m_stream = nullptr;
    bool m_done = false;
};
