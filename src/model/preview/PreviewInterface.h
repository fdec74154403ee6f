#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"

#include <QImage>
#include <QObject>

// Anything that can be previewed and driven like a tape deck: file and sequence players, the
// audio-only preview and the live ingest previews. Panels, the transport controls and the
// timeline hold it without owning it, call its slots and follow its signals. Beyond the picture
// and the time, each operation has a least form (nothing to play, no control, nothing recorded)
// that a player overrides as it comes to do more.
class PreviewInterface : public QObject
{
    Q_OBJECT

public:
    // The play states; the meta-type "PreviewInterface::State" carries them across threads.
    enum State : int {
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
    // The picture shown is a card of the player's own (the clip is opening, has no media, or what
    // it has could not be opened), not a frame of what it plays.
    virtual bool showsCard() const;
    virtual Media::Timecode currentTime() const = 0;
    // Invalid until the player has something to play.
    virtual State state() const;
    virtual bool canRecord() const;
    virtual bool haveTransportControl() const;
    virtual bool isReadOnly() const;
    virtual bool isIngest() const;
    // Playing, forwards or backwards, at any speed (or recording).
    virtual bool isPlaying() const;
    virtual bool isRecording() const;
    // The signed playing speed; 0 while stopped.
    virtual double speed() const;
    virtual void setAspectRatio(const Media::AspectRatio &ratio);
    // Reads the picture at the time in the background, whatever the preview shows meanwhile,
    // and tells it with pictureRead (a null picture when it could not be read). The players of
    // media files read it; the others read nothing and tell nothing.
    virtual void readPicture(const Media::Timecode &time);

public slots:
    // To the in point, else the first frame.
    virtual void toStart();
    virtual void toEnd();
    virtual void rewind();
    virtual void forward();
    virtual void framesBack(int n);
    virtual void framesForward(int n);
    virtual void stop();
    virtual void play();
    // A signed speed; 0 stops.
    virtual void shuttle(double speed);
    // Whether a recording started, or stopped.
    virtual bool startRecord();
    virtual bool stopRecord();
    // Splits the running recording at the time; a null timecode means now. Whether it split.
    virtual bool chunkNow(const Media::Timecode &time);
    virtual void seek(const Media::Timecode &time);
    virtual void setInTime(const Media::Timecode &time);
    virtual void setOutTime(const Media::Timecode &time);
    virtual void setStartTime(const Media::Timecode &time);

signals:
    void durationChanged();
    void stateChanged(PreviewInterface::State newState);
    void canRecordChanged(bool canRecord);
    void controlChanged(bool haveControl);
    // A new picture shows: getImage() and currentTime() give it now. Emitted on the GUI thread by
    // the players that show pictures.
    void frameShown();
    // What readPicture read at that time, on the GUI thread.
    void pictureRead(const Media::Timecode &time, const QImage &picture);
};
