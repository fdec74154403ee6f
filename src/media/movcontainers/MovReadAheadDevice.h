#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

namespace Media {

// A read-only view of a movie's open device that reads it in windows of a fixed size. The
// streams of a movie take their samples in turn, a small video sample here and a block of sound
// a little before it, where a buffered file would drop its buffer at every step back; within a
// window such reads are copies; a new window starts a little before the read that needs it.
// Streams whose samples lie far apart (sound read ahead of the picture, a fragment's runs of each
// track) each keep a window of their own: a read outside every window refills the one used
// longest ago. Reads of a window's size or more go to the device directly. The size is the
// device's, asked each time, so a growing file is seen growing; a window read short at the end
// of the file is read again once a read goes past it.
class MovReadAheadDevice : public QIODevice
{
public:
    static constexpr int WindowSize = 256 * 1024;
    // How far before a read a new window starts.
    static constexpr int StepBack = WindowSize / 4;
    // Windows kept at most: one for each stream a clip plays at once.
    static constexpr int Windows = 4;

    // Takes an open device and owns it; opens itself read-only.
    explicit MovReadAheadDevice(QIODevice *device);
    ~MovReadAheadDevice() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Reads from the device at the position until maxSize bytes or its end.
    qint64 readThrough(qint64 at, char *data, qint64 maxSize);

    struct Window
    {
        // Allocated on the window's first fill.
        QByteArray bytes;
        qint64 start = 0;
        int size = 0;
        // When it was last read from, as a count of reads.
        quint64 used = 0;
    };

    // The window that holds the byte at the position, filled afresh if none does; null when the
    // device cannot be read there.
    Window *windowAt(qint64 at);

    std::unique_ptr<QIODevice> m_device;
    Window m_windows[Windows];
    quint64 m_reads = 0;
};

} // namespace Media
