#include "media/movcontainers/MovReadAheadDevice.h"

#include <cstring>

namespace Media {

MovReadAheadDevice::MovReadAheadDevice(QIODevice *device)
    : m_device(device)
{
    // Unbuffered: the window is the buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

MovReadAheadDevice::~MovReadAheadDevice() = default;

qint64 MovReadAheadDevice::size() const
{
    return m_device ? m_device->size() : 0;
}

bool MovReadAheadDevice::seek(qint64 pos)
{
    // Only the position moves; the device is moved when a read needs it.
    return pos >= 0 && QIODevice::seek(pos);
}

qint64 MovReadAheadDevice::readThrough(qint64 at, char *data, qint64 maxSize)
{
    if (!m_device || (m_device->pos() != at && !m_device->seek(at)))
        return -1;
    qint64 got = 0;
    while (got < maxSize) {
        const qint64 read = m_device->read(data + got, maxSize - got);
        if (read <= 0)
            break;
        got += read;
    }
    return got;
}

MovReadAheadDevice::Window *MovReadAheadDevice::windowAt(qint64 at)
{
    ++m_reads;
    Window *oldest = &m_windows[0];
    for (Window &window : m_windows) {
        if (at >= window.start && at < window.start + window.size) {
            window.used = m_reads;
            return &window;
        }
        if (window.used < oldest->used)
            oldest = &window;
    }
    // A new window, reaching a little back: the other streams' samples lie near.
    if (oldest->bytes.size() != WindowSize)
        oldest->bytes = QByteArray(WindowSize, Qt::Uninitialized);
    const qint64 start = qMax<qint64>(0, at - StepBack);
    const qint64 filled = readThrough(start, oldest->bytes.data(), WindowSize);
    oldest->start = start;
    oldest->size = int(qMax<qint64>(filled, 0));
    oldest->used = m_reads;
    return filled < 0 ? nullptr : oldest;
}

qint64 MovReadAheadDevice::readData(char *data, qint64 maxSize)
{
    // Whole reads, as a file gives them: a read is short only at the end of the device.
    qint64 done = 0;
    while (done < maxSize) {
        const qint64 at = pos() + done;
        const qint64 left = maxSize - done;
        if (left >= WindowSize) {
            const qint64 read = readThrough(at, data + done, left);
            if (read < 0)
                return done > 0 ? done : -1;
            return done + read;
        }
        const Window *window = windowAt(at);
        if (!window)
            return done > 0 ? done : -1;
        if (at >= window->start + window->size)
            break; // the end of the device
        const qint64 n = qMin<qint64>(left, window->start + window->size - at);
        memcpy(data + done, window->bytes.constData() + (at - window->start), size_t(n));
        done += n;
    }
    return done;
}

} // namespace Media
