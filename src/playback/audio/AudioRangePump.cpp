/*
 * Feeds one stretch of a reader's sound to a borrowed player, from a start position to the end of
 * the stream. Each tick tops up the queue while there is more to read, then later ticks wait for
 * the player to catch up and stop it. Positions are the start plus what the player reports as
 * played, so they follow the sound heard, not the sound read.
 */
#include "playback/audio/AudioRangePump.h"

#include "media/readers/Reader.h"
#include "media/readers/UncompressedAudioStream.h"
#include "playback/audio/AudioPlayer.h"

AudioRangePump::AudioRangePump(AudioPlayer *player, Media::Reader *reader, qint64 start)
    : m_player(player)
    , m_reader(reader)
    , m_start(start)
    , m_lastPlayedPos(start)
{
}

AudioRangePump::~AudioRangePump()
{
    if (m_playing)
        m_player->stop();
}

bool AudioRangePump::bufferFull() const
{
    // The queue may pass the limit by up to a block, since another is added while the lead is
    // exactly at the limit.
    return m_queued - sampleSetsPlayed() > aheadSampleSets;
}

qint64 AudioRangePump::sampleSetsPlayed() const
{
    return m_playing ? m_player->sampleSetsPlayed() : 0;
}

void AudioRangePump::fill()
{
    while (!bufferFull()) {
        if (!queueSome()) {
            m_reading = false;
            return;
        }
    }
}

void AudioRangePump::tick()
{
    // The first tick queues before it starts the player, so playing begins with sound at hand. The
    // position stays at the start until the next tick.
    if (m_reading && !m_playing) {
        fill();
        m_player->play();
        m_playing = true;
    } else if (m_reading) {
        fill();
        m_lastPlayedPos = m_start + m_player->sampleSetsPlayed();
    } else if (m_playing) {
        // Everything is read; the range is over once the played count reaches the queued one. The
        // final position comes from stop(), which returns the total.
        if (m_player->sampleSetsPlayed() >= m_queued) {
            m_lastPlayedPos = m_start + m_player->stop();
            m_playing = false;
        } else {
            m_lastPlayedPos = m_start + m_player->sampleSetsPlayed();
        }
    }
}

bool AudioRangePump::queueSome()
{
    Media::UncompressedAudioStream *stream = m_reader ? m_reader->outAudioStream() : nullptr;
    if (!stream)
        return false;
    const Maybe<long long> count = stream->sampleSetCount();
    // An unknown length counts as 0, so nothing is queued. With a total of 100000, a start of
    // 90000 and 8000 queued, 2000 remain and no larger block is asked for.
    const qint64 total = count.isPresent() ? count.value() : 0;
    const qint64 remaining = total - (m_start + m_queued);
    if (remaining < 1)
        return false;
    Media::InterleavedAudio block = stream->getAudio(int(qMin<qint64>(remaining, blockSampleSets)));
    if (block.sampleSetCount() <= 0)
        return false;
    // Taken before the user's gains, so the levels reported are those of the file itself.
    m_lastLevels = block.levels();
    // No gains set yet is unity gain, not silence.
    if (m_userLevels.channelCount() > 0)
        block.multiplyByLevels(m_userLevels);
    // Counts what was really read, which may be less than asked for; counting the request would
    // leave tick() waiting for sound that was never queued.
    m_queued += block.sampleSetCount();
    m_player->push(block);
    return true;
}

qint64 AudioRangePump::stop()
{
    const qint64 played = m_player->stop();
    m_reading = false;
    m_playing = false;
    m_lastPlayedPos = m_start + played;
    return m_lastPlayedPos;
}
