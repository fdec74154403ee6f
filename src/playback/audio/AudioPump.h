#pragma once

#include "media/audio/AudioLevels.h"
#include "util/core/Rational.h"
#include "util/thread/MessageProcessor.h"

#include <QUrl>

#include <memory>

namespace Media {
class Reader;
}

class AudioPlayer;
class AudioRangePump;

// Plays the sound of a media file without pictures, on the thread of a MessageProcessorThread:
// requests arrive as messages, reading and queueing happen in idle steps between them. Positions
// are sample sets from the start of the file's sound; times are seconds.
class AudioPump : public Thread::MessageProcessor
{
    Q_OBJECT

public:
    static const int idleMillis = 20;

    AudioPump();
    ~AudioPump() override;

    // Messages.
    // Opens the file as an MP4; a file without sound leaves the pump without a file.
    void setFile(const QUrl &url);
    // Refused while playing; to whole hundredths of a second.
    void seek(const Rational &seconds);
    void play();
    void stop();
    // For the blocks queued from then on.
    void setUserLevels(const Media::AudioLevels &levels);

    int idleIntervalMillis() const override;
    void idle() override;

    bool hasFile() const { return m_reader != nullptr; }
    bool isPlaying() const { return m_rangePump != nullptr; }
    qint64 position() const { return m_position; }

signals:
    void playingTime(Rational seconds);
    void reachedEnd();
    void levels(Media::AudioLevels levels);

private:
    void setAndSignalPos(qint64 position);
    int sampleRate() const;

    std::unique_ptr<Media::Reader> m_reader;
    std::unique_ptr<AudioPlayer> m_player;
    std::unique_ptr<AudioRangePump> m_rangePump;
    qint64 m_position = 0;
    Media::AudioLevels m_userLevels;
};
