/*
 * Forwards each call to an inner player, which push() makes for the first block and replaces when
 * the specification changes. Until there is one, play() does nothing and the counts are 0.
 */
#include "playback/audio/UniversalAudioPlayer.h"

#include "playback/audio/AudioSystem.h"

UniversalAudioPlayer::UniversalAudioPlayer() = default;

UniversalAudioPlayer::~UniversalAudioPlayer() = default;

void UniversalAudioPlayer::push(Media::InterleavedAudio audio)
{
    // A null specification counts as one: it makes a silent inner player, and the next real
    // block a sounding one again.
    if (!m_player || audio.spec() != m_spec) {
        m_spec = audio.spec();
        m_player.reset(AudioSystem::instance()->createPlayer(m_spec));
        // A new player knows nothing of earlier settings, so the kept auto-play count is passed on
        // before its first block, which then counts as a packet.
        if (m_autoPlay)
            m_player->autoPlayAtPacketCount(m_autoPlayPacketCount);
    }
    m_player->push(audio);
}

void UniversalAudioPlayer::play()
{
    if (m_player)
        m_player->play();
}

qint64 UniversalAudioPlayer::stop()
{
    return m_player ? m_player->stop() : 0;
}

void UniversalAudioPlayer::blockingPlayToFinishThenStop()
{
    if (m_player)
        m_player->blockingPlayToFinishThenStop();
}

qint64 UniversalAudioPlayer::sampleSetsPlayed() const
{
    return m_player ? m_player->sampleSetsPlayed() : 0;
}

void UniversalAudioPlayer::autoPlayAtPacketCount(int count)
{
    // Kept even when an inner player exists, for the ones that replace it.
    m_autoPlay = true;
    m_autoPlayPacketCount = count;
    if (m_player)
        m_player->autoPlayAtPacketCount(count);
}
