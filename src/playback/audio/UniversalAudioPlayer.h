#pragma once

#include "playback/audio/AudioPlayer.h"

#include <memory>

// A player for audio whose specification may change: each block of another specification than
// the last makes a new inner player through the audio system (dropping what the old one still
// had queued), set up to auto-play as this one was told.
class UniversalAudioPlayer : public AudioPlayer
{
public:
    UniversalAudioPlayer();
    ~UniversalAudioPlayer() override;

    bool init() override { return true; }
    void push(Media::InterleavedAudio audio) override;
    void play() override;
    qint64 stop() override;
    void blockingPlayToFinishThenStop() override;
    qint64 sampleSetsPlayed() const override;
    void autoPlayAtPacketCount(int count) override;

    // The player the blocks go to now; null before the first.
    AudioPlayer *innerPlayer() const { return m_player.get(); }

private:
    std::unique_ptr<AudioPlayer> m_player;
    Media::AudioSpec m_spec;
    bool m_autoPlay = false;
    int m_autoPlayPacketCount = 0;
};
