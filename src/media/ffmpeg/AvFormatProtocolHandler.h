#pragma once

#include <QtGlobal>

struct AVIOContext;
class QIODevice;
class QUrl;

namespace Media {

class UrlOpener;

// The custom I/O through which FFmpeg reads URLs over the media readers' process-wide opener, so
// proxies streamed from the file server reach FFmpeg through the block cache. One handler per I/O
// context, held as its opaque pointer; it owns the device it reads.
class AvFormatProtocolHandler
{
public:
    static constexpr int BufferSize = 262144;

    virtual ~AvFormatProtocolHandler();
    AvFormatProtocolHandler(const AvFormatProtocolHandler &) = delete;
    AvFormatProtocolHandler &operator=(const AvFormatProtocolHandler &) = delete;

    // The opener every later context opens its URL through (not owned); set once at start-up by
    // Media::Reader::setUrlOpener.
    static void init(UrlOpener *opener);
    // An I/O context reading the URL, or null when the opener gives no open device for it.
    static AVIOContext *newContext(const QUrl &url);
    // Destroys the context's handler and with it the device; the caller then frees the context.
    static void deleteContext(AVIOContext *context);
    // deleteContext, then the context's buffer and the context itself; the pointer becomes null.
    static void freeContext(AVIOContext **context);

    // 0, or AVERROR(EIO) when no device opens. The text form is taken as an "http" URL.
    int open(const QUrl &url);
    int open(const char *url, int flags);
    int close();
    // The bytes read; AVERROR_EOF at the end of the data, AVERROR(EIO) when the device fails.
    int read(unsigned char *buffer, int size);
    // FFmpeg's seek: SEEK_SET, SEEK_CUR, SEEK_END to a position from 0 to the size (0 on
    // success), AVSEEK_SIZE for the size; AVERROR(EIO) otherwise.
    long long seek(long long offset, int whence);
    unsigned char *buffer() const { return m_buffer; }
    int bufferSize() const { return BufferSize; }

private:
    AvFormatProtocolHandler();

    QIODevice *m_device = nullptr;
    unsigned char *m_buffer = nullptr;
};

} // namespace Media
