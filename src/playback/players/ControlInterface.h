#pragma once

#include "media/core/FrameRate.h"
#include "media/streams/Frame.h"
#include "model/preview/PreviewInterface.h"
#include "playback/players/MediaPlayerWidget.h"

#include <QPointer>

class FrameInput;

// The base of the previews that show pictures in a media player widget. It owns the frame input
// the player thread reads, keeps the clip's frame range (absolute frame numbers from 00:00:00:00
// at the clip's rate; input positions count from 0) and forwards display settings to the widget.
// It lives on the GUI thread; the player thread calls the input-side operations only between
// the hand-over points of its loop. The play and record operations keep the interface's least
// form (nothing to play or record) for the players that do not drive an input yet.
class ControlInterface : public PreviewInterface
{
    Q_OBJECT

public:
    ControlInterface(MediaPlayerWidget *widget, QObject *parent);
    ~ControlInterface() override;

    MediaPlayerWidget *widget() const { return m_widget; }

    // The widget's picture; null without a widget.
    QImage getImage() const override;
    // Null without an input; else the time of the picture getFrame() gave last, which is what
    // the display shows.
    Media::Timecode currentTime() const override;
    bool haveTransportControl() const override;
    void setAspectRatio(const Media::AspectRatio &ratio) override;

    virtual bool haveInput() const { return m_input != nullptr; }
    // Whether the picture shown and the sound belong to one moment.
    virtual bool inSync() const;
    // Milliseconds the player thread waits after each frame.
    virtual int loopDelay() const;
    // Null until the player knows what it plays.
    virtual Media::FrameRate frameRate() const;
    virtual void setImageScaling(bool scaling);
    // The speed the player plays at, for players that decode ahead.
    virtual void setInputSpeed(double speed);
    // Called by the player thread's owner when another control takes the widget.
    virtual void shutdown();

    virtual FrameInput *input() { return m_input; }
    virtual const FrameInput *input() const { return m_input; }
    // The input's position; -1 without an input.
    virtual int position() const;
    // The position of the picture getFrame() gave last: the input's position, unless the
    // control gives its pictures later than it reads them.
    virtual int shownPosition() const;
    using PreviewInterface::seek;
    // To frame n of the input, or n frames on from its position; only while haveInput().
    virtual void seek(int n, bool relative);
    // A null frame without an input.
    virtual Media::Frame getFrame();

    // Null without an input.
    Media::Timecode startTime() const;
    // The frame of the picture shown; -1 without an input.
    qint64 currentFrame() const;
    qint64 startFrame() const { return m_startFrame; }
    qint64 endFrame() const { return m_startFrame + m_duration - 1; }
    qint64 inFrame() const { return m_inFrame; }
    qint64 outFrame() const { return m_outFrame; }
    // The clip's frame count; the player thread reads it for its end check.
    qint64 duration() const { return m_duration; }

    static QString stateAsString(PreviewInterface::State state);

public slots:
    virtual void singleFrameBack();
    virtual void singleFrameForward();
    virtual void jog(int framerate);
    // Drops the input and empties the range.
    virtual void reset();
    void setInTime(const Media::Timecode &time) override;
    void setOutTime(const Media::Timecode &time) override;
    void setStartTime(const Media::Timecode &time) override;
    void onAspectRatioChanged();

protected:
    // Owns the given input from now on; the current one is destroyed unless it is the same.
    void setInputWithoutDelayFilter(FrameInput *input);
    void setDuration(qint64 frames) { m_duration = frames; }
    // The range as a player computed it, unclamped.
    void setStartFrame(qint64 frame) { m_startFrame = frame; }
    void setInFrame(qint64 frame) { m_inFrame = frame; }
    void setOutFrame(qint64 frame) { m_outFrame = frame; }

private:
    QPointer<MediaPlayerWidget> m_widget;
    qint64 m_inFrame = 0;
    qint64 m_outFrame = 0;
    qint64 m_startFrame = 0;
    qint64 m_duration = 0;
    FrameInput *m_input = nullptr;
};
