#pragma once

#include "media/core/FrameRate.h"
#include "playback/players/ControlInterface.h"

#include <QMutex>
#include <QString>

class FrameInput;
class MediaInput;

// The control of one clip in a media player widget: the transport operations become speed and
// position commands for the widget's player thread, and the thread's state reports become
// stateChanged. Targets are absolute frames at the player's rate. Without an input the transport
// does nothing, except stop, shuttle, jog and seek, which pass straight to the widget.
class FilePlayer : public ControlInterface
{
    Q_OBJECT

public:
    FilePlayer(MediaPlayerWidget *widget, QObject *parent);
    ~FilePlayer() override;

    // Stopped with an input, invalid without; while playing, by the sign and size of the speed.
    State state() const override;
    bool isPlaying() const override;
    double speed() const override;
    Media::FrameRate frameRate() const override;
    bool isIngest() const override;

    // The local media path or the proxy file name now played; empty for none.
    QString file() const { return m_file; }

    using ControlInterface::seek;

public slots:
    void toStart() override;
    void toEnd() override;
    // -1, -2, -4, -8, then -2 again.
    void rewind() override;
    // 2, 4, 8, then 2 again.
    void forward() override;
    void framesBack(int n) override;
    void framesForward(int n) override;
    void stop() override;
    void play() override;
    void shuttle(double speed) override;
    void jog(int speed) override;
    void seek(const Media::Timecode &time) override;
    // The file stays.
    void reset() override;
    // From a reader of its own on the media the input reads (nothing while the file opens).
    void readPicture(const Media::Timecode &time) override;

protected:
    void customEvent(QEvent *event) override;
    // Reads the picture at that position of the media the input reads, with a reader of its own
    // on the picture pool, and tells it with pictureRead(time, ...) (a null picture when the
    // input reads no media file, the position is outside it or the read fails).
    void readInputPicture(const FrameInput *source, qint64 position, const Media::Timecode &time);

    void setFile(const QString &file) { m_file = file; }
    void setFrameRate(const Media::FrameRate &rate) { m_frameRate = rate; }
    // The range from the start frame over that many frames, in and out at its ends.
    void setRange(qint64 startFrame, qint64 duration, const Media::FrameRate &rate);

    // What a background open shares with its worker: the player may go, or move on, meanwhile.
    struct BackgroundOpening
    {
        QMutex mutex;
        bool abandoned = false;
        MediaInput *input = nullptr; // opened and not yet taken
    };
    // Ends the open: the busy cursor goes and the worker keeps nothing it opens from now on;
    // what it has opened, if anything, is the caller's.
    MediaInput *endOpening(BackgroundOpening &opening);
    // The player thread never sees the input change under it.
    void swapInput(MediaInput *input);

private:
    // Pauses and jumps to the absolute frame.
    void jumpTo(qint64 frame);
    int widgetSpeed() const;

    QString m_file;
    Media::FrameRate m_frameRate;
};
