/*
 * Bridges FFmpeg's byte-level I/O to a QIODevice obtained from the installed opener. newContext
 * builds a handler, opens its device and passes the handler as the opaque pointer, which the two
 * free callbacks cast back to forward FFmpeg's reads and seeks. The opener pointer is shared by
 * all handlers, so init must run before newContext can succeed. Teardown goes through freeContext,
 * because the handler's destructor releases the device but not the buffer.
 */
#include "media/ffmpeg/AvFormatProtocolHandler.h"
#include "LibraryLogging.h"

#include "media/readers/UrlOpener.h"

#include <QDebug>
#include <QIODevice>
#include <QUrl>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <atomic>
#include <cstdio>

namespace Media {

namespace {

std::atomic<UrlOpener *> installedOpener {nullptr};

int readPacket(void *opaque, uint8_t *buffer, int size)
{
    return static_cast<AvFormatProtocolHandler *>(opaque)->read(buffer, size);
}

int64_t seekPacket(void *opaque, int64_t offset, int whence)
{
    return static_cast<AvFormatProtocolHandler *>(opaque)->seek(offset, whence);
}

} // namespace

AvFormatProtocolHandler::AvFormatProtocolHandler() = default;

AvFormatProtocolHandler::~AvFormatProtocolHandler()
{
    delete m_device;
}

void AvFormatProtocolHandler::init(UrlOpener *opener)
{
    installedOpener.store(opener);
}

AVIOContext *AvFormatProtocolHandler::newContext(const QUrl &url)
{
    auto *handler = new AvFormatProtocolHandler;
    handler->m_buffer = static_cast<unsigned char *>(av_malloc(BufferSize));
    // A failed allocation skips the open; av_free accepts null, so one branch serves both
    // failures. The destructor leaves m_buffer alone, hence the separate free.
    if (!handler->m_buffer || handler->open(url) != 0) {
        av_free(handler->m_buffer);
        delete handler;
        return nullptr;
    }
    AVIOContext *context
        = avio_alloc_context(handler->m_buffer, BufferSize, 0, handler, readPacket, nullptr, seekPacket);
    if (!context) {
        av_free(handler->m_buffer);
        delete handler;
    }
    return context;
}

void AvFormatProtocolHandler::deleteContext(AVIOContext *context)
{
    if (context)
        delete static_cast<AvFormatProtocolHandler *>(context->opaque);
}

void AvFormatProtocolHandler::freeContext(AVIOContext **context)
{
    if (!context || !*context)
        return;
    deleteContext(*context);
    // FFmpeg may have replaced the buffer since newContext, so the context's current pointer is
    // freed, not the handler's m_buffer; avio_context_free leaves the buffer to its caller.
    av_freep(&(*context)->buffer);
    avio_context_free(context);
}

int AvFormatProtocolHandler::open(const QUrl &url)
{
    // The old device goes first, so a failed reopen leaves none, and read and seek then give
    // AVERROR(EIO).
    delete m_device;
    m_device = nullptr;
    UrlOpener *opener = installedOpener.load();
    if (!opener) {
        qCWarning(lcLibrary) << "AvFormatProtocolHandler: no url opener installed for" << url.toString();
        return AVERROR(EIO);
    }
    m_device = opener->createAndOpenDevice(url);
    return m_device ? 0 : AVERROR(EIO);
}

int AvFormatProtocolHandler::open(const char *url, int)
{
    QUrl parsed(QString::fromUtf8(url));
    // Whatever scheme the text had is replaced before the opener sees it.
    parsed.setScheme(QStringLiteral("http"));
    return open(parsed);
}

int AvFormatProtocolHandler::close()
{
    delete m_device;
    m_device = nullptr;
    return 0;
}

int AvFormatProtocolHandler::read(unsigned char *buffer, int size)
{
    if (!m_device)
        return AVERROR(EIO);
    const qint64 count = m_device->read(reinterpret_cast<char *>(buffer), qMax(size, 0));
    if (count > 0)
        return int(count);
    // Nothing read: the end of the data, unless the device failed or stopped short of its end.
    if (count == 0 && m_device->atEnd())
        return AVERROR_EOF;
    return AVERROR(EIO);
}

long long AvFormatProtocolHandler::seek(long long offset, int whence)
{
    if (!m_device)
        return AVERROR(EIO);
    const qint64 size = m_device->size();
    qint64 target = 0;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = offset + m_device->pos();
        break;
    case SEEK_END:
        target = offset + size;
        break;
    case AVSEEK_SIZE:
        return size;
    default:
        qCWarning(lcLibrary) << "AvFormatProtocolHandler::seek unexpected whence" << whence;
        return AVERROR(EIO);
    }
    // The size itself is a valid target: with 1000 bytes, SEEK_END and offset 0 gives 1000 and
    // passes, while offset 1 gives 1001 and is refused.
    if (target < 0 || target > size) {
        qCWarning(lcLibrary) << "AvFormatProtocolHandler::seek out of range" << target;
        return AVERROR(EIO);
    }
    return m_device->seek(target) ? 0 : AVERROR(EIO);
}

} // namespace Media
