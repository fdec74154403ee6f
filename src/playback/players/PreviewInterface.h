#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"

#include <QImage>
#include <QObject>

// Anything that can be previewed and driven like a tape deck: file and sequence players, the
// audio-only preview and the live ingest previews. Panels, the transport controls and the
// timeline hold it without owning it, call its slots and follow its signals.
class PreviewInterface : public QObject
{
    Q_OBJECT

public:
    // The play states; the meta-type "PreviewInterface::State" carries them across threads.
    enum State {
        // Nothing to play.
        Invalid = 0,
        Stopped = 1,
        Playing = 2,
        // Playing backwards.
        Rewinding = 3,
        // Playing faster than normal.
        FastForwarding = 4,
        Recording = 5
    };
    Q_ENUM(State)

    explicit PreviewInterface(QObject *parent = nullptr);
    ~PreviewInterface() override;

    // The picture shown now; null when there is none.
    virtual QImage getImage() const = 0;
    virtual Media::Timecode currentTime() const = 0;
    virtual bool canRecord() const = 0;
    virtual bool haveTransportControl() const = 0;
    virtual bool isReadOnly() const = 0;
    virtual bool isIngest() const = 0;
    virtual PreviewInterface::State state() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isRecording() const = 0;
    virtual double speed() const = 0;
    virtual void setAspectRatio(const Media::AspectRatio &ratio) = 0;

public slots:
    virtual void toStart() = 0;
    virtual void toEnd() = 0;
    virtual void rewind() = 0;
    virtual void forward() = 0;
    virtual void framesBack(int n) = 0;
    virtual void framesForward(int n) = 0;
    virtual void stop() = 0;
    virtual void play() = 0;
    // A signed speed; 0 stops.
    virtual void shuttle(double speed) = 0;
    virtual bool startRecord() = 0;
    virtual bool stopRecord() = 0;
    // Splits the running recording at the time; a null timecode means now.
    virtual bool chunkNow(const Media::Timecode &time) = 0;
    virtual void seek(const Media::Timecode &time) = 0;
    virtual void setInTime(const Media::Timecode &time) = 0;
    virtual void setOutTime(const Media::Timecode &time) = 0;
    virtual void setStartTime(const Media::Timecode &time) = 0;

signals:
    void durationChanged();
    void stateChanged(PreviewInterface::State newState);
    void canRecordChanged(bool canRecord);
    void controlChanged(bool haveControl);
};
