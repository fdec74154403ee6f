#pragma once

#include "playback/audio/AudioPlayer.h"

#include "media/audio/AudioSpec.h"

#include <QLoggingCategory>
#include <QString>

#include <AL/al.h>

#include <map>
#include <vector>

// "openAlPlayer": the OpenAL players' messages; debug messages only when the rules ask.
Q_DECLARE_LOGGING_CATEGORY(LOG_openAlPlayer)

// A player of one specification of audio over OpenAL. Each pushed block becomes one buffer per
// source, a source playing one pair of channels (or the last single channel of an odd count), as
// 16-bit samples whatever the block's packing. Buffer names are made once, 1,024 by default, and
// recycled through a pool. Used by one thread at a time; OpenAL calls go to the process's one
// context.
class OpenAlPlayer : public AudioPlayer
{
public:
    explicit OpenAlPlayer(const Media::AudioSpec &spec);
    ~OpenAlPlayer() override;

    static QString getLoggingFilterRules();

    bool init() override;
    void push(Media::InterleavedAudio audio) override;
    void play() override;
    qint64 stop() override;
    void blockingPlayToFinishThenStop() override;
    qint64 sampleSetsPlayed() const override;
    void autoPlayAtPacketCount(int count) override;

    // True for a null specification and for the player's own.
    bool accepts(const Media::AudioSpec &spec) const;

    Media::AudioSpec spec() const { return m_spec; }
    int sourceCount() const { return int(m_sources.size()); }
    int freeBufferCount() const { return int(m_freeBuffers.size()); }
    int queuedBufferCount() const { return int(m_buffersAndSampleCounts.size()); }

    // Generates count buffer names, retrying with fewer; false when even the fewest fail.
    bool initBufferPool(unsigned long long count);
    bool getBuffer(unsigned int &buffer);
    void releaseBuffers(std::vector<unsigned int> &buffers);
    void deleteBuffers();
    void pushToOneSource(unsigned int sourceIndex, Media::InterleavedAudio audio);
    void cleanFinishedBuffers();
    void cleanFinishedBuffersForSource(unsigned int source);
    void playSources();
    void stopSources();
    bool sourcesPlaying() const;
    // Logs a pending OpenAL error under the label and tells whether there was one.
    bool checkError(const QString &label) const;

private:
    const Media::AudioSpec m_spec;
    std::vector<ALuint> m_sources;
    bool m_autoPlay = false;
    int m_autoPlayPacketCount = 0;
    bool m_userPlaying = false;
    int m_packetCount = 0;
    qint64 m_playedSampleSets = 0;
    // Every buffer queued on a source and not taken back, with its sample sets.
    std::map<ALuint, qint64> m_buffersAndSampleCounts;
    // Used as a stack.
    std::vector<ALuint> m_freeBuffers;
};
