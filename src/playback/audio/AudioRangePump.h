#pragma once

#include "media/audio/AudioLevels.h"

#include <QtGlobal>

namespace Media {
class Reader;
}

class AudioPlayer;

// Plays from one position of a reader's sound to the end of it: keeps the player a little over
// 12,000 sample sets ahead of what has been heard, in blocks of at most 1,000, and turns the
// player's count of sample sets played into a position. The reader's stream must stand at the
// start; the player and the reader belong to the pump.
class AudioRangePump
{
public:
    static const int aheadSampleSets = 12000;
    static const int blockSampleSets = 1000;

    AudioRangePump(AudioPlayer *player, Media::Reader *reader, qint64 start);
    // Stops a player still playing.
    virtual ~AudioRangePump();

    // Applies to the blocks queued from now on.
    void setUserLevels(const Media::AudioLevels &levels) { m_userLevels = levels; }
    // One step of filling and following the player.
    void tick();
    bool bufferFull() const;
    // Queues the next block; false when the stream has nothing more.
    bool queueSome();
    // The player's count while playing, else 0.
    qint64 sampleSetsPlayed() const;
    // Stops now; the position reached.
    qint64 stop();
    qint64 lastPlayedPos() const { return m_lastPlayedPos; }
    // Neither reading nor playing.
    bool isFinished() const { return !m_reading && !m_playing; }
    // Of the last block read, before the user's gains.
    Media::AudioLevels lastLevels() const { return m_lastLevels; }
    qint64 queued() const { return m_queued; }

private:
    AudioRangePump(const AudioRangePump &) = delete;
    AudioRangePump &operator=(const AudioRangePump &) = delete;

    void fill();

    AudioPlayer *const m_player;
    Media::Reader *const m_reader;
    const qint64 m_start;
    Media::AudioLevels m_userLevels;
    qint64 m_queued = 0;
    bool m_reading = true;
    bool m_playing = false;
    qint64 m_lastPlayedPos;
    Media::AudioLevels m_lastLevels;
};
