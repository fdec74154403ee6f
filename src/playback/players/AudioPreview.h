#pragma once

#include "media/audio/AudioLevels.h"
#include "model/assets/Clip.h"
#include "model/preview/PreviewInterface.h"
#include "util/core/Rational.h"

class AudioPump;

namespace Thread {
template<class Processor>
class MessageProcessorThread;
}

// Previews a clip that has sound and no pictures: its proxy file, streamed from the file server,
// plays through an audio pump on a thread of its own. The transport drives it like any preview;
// what needs pictures or recording logs a warning and does nothing. States: invalid, stopped,
// playing. Times are seconds from the start of the proxy's sound.
class AudioPreview : public PreviewInterface
{
    Q_OBJECT

public:
    explicit AudioPreview(QObject *parent);
    ~AudioPreview() override;

    QImage getImage() const override;
    // At 100 frames per second.
    Media::Timecode currentTime() const override;
    bool canRecord() const override;
    bool haveTransportControl() const override;
    bool isReadOnly() const override;
    bool isIngest() const override;
    State state() const override;
    bool isPlaying() const override;
    bool isRecording() const override;
    double speed() const override;
    void setAspectRatio(const Media::AspectRatio &ratio) override;

    Rational time() const { return m_time; }
    Qorm::ClipPtr clip() const { return m_clip; }

public slots:
    // An empty clip stops it and makes it invalid.
    virtual void setClip(Qorm::ClipPtr clip);
    virtual void setLevels(Media::AudioLevels levels);

    void toStart() override;
    void toEnd() override;
    void rewind() override;
    void forward() override;
    void framesBack(int n) override;
    void framesForward(int n) override;
    void stop() override;
    void play() override;
    void shuttle(double speed) override;
    bool startRecord() override;
    bool stopRecord() override;
    bool chunkNow(const Media::Timecode &time) override;
    // A time of the clip: its start timecode plays the start of the proxy.
    void seek(const Media::Timecode &time) override;
    void setInTime(const Media::Timecode &time) override;
    void setOutTime(const Media::Timecode &time) override;
    void setStartTime(const Media::Timecode &time) override;

signals:
    void currentTimeChanged(Media::Timecode time);
    void levelsChanged(Media::AudioLevels levels);

private slots:
    void onPlayingTime(Rational seconds);
    void onReachedEnd();

private:
    void setState(State state);

    Thread::MessageProcessorThread<AudioPump> *m_pumpThread = nullptr;
    State m_state = Invalid;
    Rational m_time;
    Qorm::ClipPtr m_clip;
};
