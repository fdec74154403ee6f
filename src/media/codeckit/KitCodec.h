#pragma once

#include "media/codeckit/KitCallbacks.h"
#include "media/codeckit/LogRoute.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVCodecContext;
struct AVCodecParserContext;
struct AVDictionary;
struct AVFrame;
struct AVPacket;

namespace Media {
namespace CodecKit {

// A libavcodec decoder that a kit object decodes with (video and audio decoders alike): its
// messages go to the object's callback record, and it picks its thread count itself, as the
// ffmpeg tool does, unless one is given. Pictures larger than 8192 x 4352 (the largest H.264
// level's) are refused rather than allocated.
class KitCodec
{
public:
    // configure, when given, sets the context's fields before it opens; options go to the open.
    KitCodec(AVCodecID id, const CallbackRecord *callbacks, int threadCount = 0,
        const std::function<void(AVCodecContext *)> &configure = nullptr, AVDictionary **options = nullptr);
    ~KitCodec();
    KitCodec(const KitCodec &) = delete;
    KitCodec &operator=(const KitCodec &) = delete;

    bool isOpen() const { return m_open; }
    AVCodecContext *context() const { return m_context; }

    enum SendResult { Sent, Refused };
    // Sends one unit (null: the end of the data), handing every frame that becomes ready to the
    // sink on the way; Refused when the decoder rejected the unit. The stamp comes back as the
    // pts of the unit's frame. A key unit stands alone: PNG decodes any other as the difference
    // to the picture before (as MPNG streams do).
    SendResult send(const uint8_t *data, int size, const std::function<void(AVFrame *)> &sink,
        int64_t stamp = INT64_MIN, bool key = false);
    // Hands the sink every frame ready now; false when the decoder failed to give one.
    bool receive(const std::function<void(AVFrame *)> &sink);
    // Forgets everything in flight, also after the end of the data, so decoding can start over.
    void reset();

private:
    AVCodecContext *m_context = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    std::unique_ptr<LogRoute> m_route;
    bool m_open = false;
};

// Cuts whole units (access units, audio frames) out of bytes that come in pieces of any size,
// with libavcodec's parser for the codec; without one, every piece is a unit of its own.
class AccessUnitCutter
{
public:
    AccessUnitCutter(AVCodecID id, AVCodecContext *context);
    ~AccessUnitCutter();
    AccessUnitCutter(const AccessUnitCutter &) = delete;
    AccessUnitCutter &operator=(const AccessUnitCutter &) = delete;

    using UnitSink = std::function<void(const uint8_t *data, int size)>;
    void feed(const uint8_t *data, size_t size, const UnitSink &unit);
    // The unit still held, at the end of the data; then starts over.
    void finish(const UnitSink &unit);
    // Drops what is held and starts over.
    void reset();
    // Parses with another decoder's context from now on, keeping what is held.
    void setContext(AVCodecContext *context) { m_context = context; }

private:
    AVCodecID m_id;
    AVCodecContext *m_context;
    AVCodecParserContext *m_parser = nullptr;
    std::vector<uint8_t> m_input;
};

} // namespace CodecKit
} // namespace Media
