/*
 * Plays interleaved sound by splitting it into pairs of channels and queueing one OpenAL buffer
 * per pair, each pair on its own source. push() first takes finished buffers back, which also
 * advances the played count, then converts and queues the block and starts the sources if playing
 * is wanted. Buffer names move from the free pool to a source's queue, where the count map records
 * them, and come back through cleanFinishedBuffers() or stopSources(). Stopping deletes the
 * sources, and the next push() makes new ones.
 */
#include "playback/audio/OpenAlPlayer.h"

#include "playback/audio/OpenAlCalls.h"

#include "media/audio/OwnedInterleavedAudio.h"
#include "util/thread/Sleep.h"

#include <QDebug>

Q_LOGGING_CATEGORY(LOG_openAlPlayer, "openAlPlayer", QtInfoMsg)

namespace {

constexpr unsigned long long defaultPoolSize = 1024;
// The counts tried after the first one fails: the same again, then fewer and fewer.
const unsigned long long poolRetries[] = {0, 896, 768, 640, 512, 384, 256, 128, 16};

OpenAlCalls &al()
{
    return OpenAlCalls::instance();
}

} // namespace

OpenAlPlayer::OpenAlPlayer(const Media::AudioSpec &spec)
    : m_spec(spec)
{
    qCInfo(LOG_openAlPlayer) << "CTOR" << spec;
    if (!initBufferPool(defaultPoolSize))
        qCWarning(LOG_openAlPlayer) << "initBufferPool failed";
}

OpenAlPlayer::~OpenAlPlayer()
{
    qCDebug(LOG_openAlPlayer) << "DTOR begins";
    // The sources go first, because OpenAL refuses to delete a buffer still queued on one.
    // stopSources() returns the queued names to the pool, which deleteBuffers() then empties.
    if (!m_sources.empty())
        stopSources();
    deleteBuffers();
    if (!m_buffersAndSampleCounts.empty())
        qCWarning(LOG_openAlPlayer) << "Buffer and sample counts array is not empty; warning!";
    qCInfo(LOG_openAlPlayer) << "DTOR";
}

QString OpenAlPlayer::getLoggingFilterRules()
{
    return QString::fromLatin1(LOG_openAlPlayer().categoryName());
}

// OpenAL holds an error until it is read, so reading it here also clears it. An error left by an
// earlier unchecked call would be reported under this label, which is why some callers empty the
// slot first. True means failure.
bool OpenAlPlayer::checkError(const QString &label) const
{
    const ALenum error = al().getError();
    if (error == AL_NO_ERROR)
        return false;
    qCWarning(LOG_openAlPlayer).noquote() << "error" << error << "in" << label;
    return true;
}

// Overwrites the pool instead of adding to it, so the pool must hold no live names when this is
// called. Each attempt asks for all its names in one call and so gets all or none.
bool OpenAlPlayer::initBufferPool(unsigned long long count)
{
    const auto attempt = [this](unsigned long long n) {
        m_freeBuffers.assign(size_t(n), 0);
        al().genBuffers(ALsizei(n), m_freeBuffers.data());
        return !checkError(QStringLiteral("alGenBuffers"));
    };
    bool made = attempt(count);
    for (size_t i = 0; !made && i < sizeof(poolRetries) / sizeof(poolRetries[0]); ++i) {
        // A 0 in the table stands for the count asked for: with 1,024 the tries are 1,024, 1,024,
        // 896, 768 and so on down to 16.
        const unsigned long long retry = poolRetries[i] == 0 ? count : poolRetries[i];
        qCWarning(LOG_openAlPlayer).nospace() << "initBufferPool: retry with " << retry << " buffers";
        made = attempt(retry);
    }
    if (!made) {
        // Names of a failed call are none of OpenAL's.
        m_freeBuffers.clear();
        qCWarning(LOG_openAlPlayer) << "initBufferPool: still failed, give up";
        return false;
    }
    qCInfo(LOG_openAlPlayer).nospace() << "initBufferPool: allocated " << m_freeBuffers.size() << " buffers";
    return true;
}

// Makes the sources only; the pool is filled by the constructor. It overwrites m_sources, so it is
// for a player that has none: a new one, or one whose sources a stop has deleted.
bool OpenAlPlayer::init()
{
    if (m_spec.isNull() || m_spec.channelCount() <= 0)
        return false;
    // Clears an older error so that the check below judges alGenSources alone.
    al().getError();
    // Rounds up, so that an odd last channel gets a source of its own: 2 channels need 1 source, 5
    // need 3.
    const int sources = (m_spec.channelCount() + 1) / 2;
    qCDebug(LOG_openAlPlayer) << "init:" << sources << "sources";
    m_sources.assign(size_t(sources), 0);
    al().genSources(ALsizei(sources), m_sources.data());
    if (checkError(QStringLiteral("alGenSources"))) {
        m_sources.clear();
        return false;
    }
    return true;
}

bool OpenAlPlayer::accepts(const Media::AudioSpec &spec) const
{
    return spec.isNull() || spec == m_spec;
}

void OpenAlPlayer::push(Media::InterleavedAudio audio)
{
    if (!accepts(audio.spec())) {
        qCWarning(LOG_openAlPlayer) << "push: can't accept audio" << audio.spec();
        return;
    }
    // stopSources() deletes the sources, so the first block after a stop needs new ones. If that
    // fails, m_sources stays empty and the loop below queues nothing.
    if (m_sources.empty())
        init();
    cleanFinishedBuffers();
    // A block without sound ends here, having served to take finished buffers back; it does not
    // count as a packet.
    if (audio.spec().isNull() || audio.data().isNull())
        return;

    // OpenAL takes 16-bit samples: other packings are converted once for all sources.
    Media::OwnedInterleavedAudio converted;
    if (audio.packing() != Media::AudioPacking::le16()) {
        converted = Media::OwnedInterleavedAudio(
            Media::AudioSpec(Media::AudioPacking::le16(), audio.frequency(), audio.channelCount()),
            audio.sampleSetCount());
        Media::InterleavedAudio &target = converted.audioRef();
        if (!Media::InterleavedAudio::convert(target, audio)) {
            qCWarning(LOG_openAlPlayer) << "push: can't convert audio" << audio.spec() << "; dropping samples";
            return;
        }
        // From here on audio stands for the converted block, and converted is declared outside
        // this branch so that it lives until the sources have been fed.
        audio = target;
    }
    for (unsigned int i = 0; i < m_sources.size(); ++i)
        pushToOneSource(i, audio);

    ++m_packetCount;
    // Tested for equality, so the packet that reaches the count triggers the start: with a count
    // of 3, the third since the last stop(). Later packets find m_userPlaying already set.
    if (m_autoPlay && m_packetCount == m_autoPlayPacketCount) {
        if (!m_userPlaying)
            qCDebug(LOG_openAlPlayer) << "push: turns on user playing";
        m_userPlaying = true;
    }
    // Tried for every block, because a source that has played out its queue stops by itself and
    // would stay silent with new buffers on it.
    if (m_userPlaying)
        playSources();
}

void OpenAlPlayer::pushToOneSource(unsigned int sourceIndex, Media::InterleavedAudio audio)
{
    if (sourceIndex >= m_sources.size())
        return;
    // Clears an older error, which would otherwise be blamed on alBufferData and drop this block.
    al().getError();
    ALuint buffer = 0;
    if (!getBuffer(buffer)) {
        qCWarning(LOG_openAlPlayer).nospace()
            << "pushToOneSource: failed to get buffer for source#" << sourceIndex << "; dropping samples";
        return;
    }
    const int sets = audio.sampleSetCount();
    const int first = int(2 * sourceIndex);
    // With 5 channels, source 1 takes channels 2 and 3, while source 2 starts at channel 4, and 4
    // + 1 == 5 makes it mono.
    const bool mono = first + 1 == audio.channelCount();
    Media::OwnedInterleavedAudio block(
        Media::AudioSpec(Media::AudioPacking::le16(), audio.frequency(), mono ? 1 : 2), sets);
    Media::InterleavedAudio &target = block.audioRef();
    Media::InterleavedAudio::copySingleChannel(target, 0, audio, first);
    if (!mono)
        Media::InterleavedAudio::copySingleChannel(target, 1, audio, first + 1);
    const ALenum format = mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    const Mem::Section bytes = target.data();
    // OpenAL copies the samples during this call, so block may be freed when the function returns.
    al().bufferData(
        buffer, format, bytes.constStartPtr(), ALsizei(target.spec().bytesForSets(sets)), ALsizei(audio.frequency()));
    if (checkError(QStringLiteral("alBufferData")))
        return;
    al().sourceQueueBuffers(m_sources[sourceIndex], 1, &buffer);
    if (checkError(QStringLiteral("alSourceQueueBuffers")))
        return;
    // Recorded only once the queueing has succeeded, since the played count and stopSources() take
    // every entry for a buffer that sits on a source.
    m_buffersAndSampleCounts[buffer] = sets;
    qCDebug(LOG_openAlPlayer) << "pushToOneSource: buffersAndSampleCounts: size" << m_buffersAndSampleCounts.size();
}

bool OpenAlPlayer::getBuffer(unsigned int &buffer)
{
    if (m_freeBuffers.empty()) {
        qCWarning(LOG_openAlPlayer) << "getBuffer: no buffers available";
        return false;
    }
    buffer = m_freeBuffers.back();
    m_freeBuffers.pop_back();
    const size_t left = m_freeBuffers.size();
    // A low pool is worth a warning because an empty one drops samples. Each block uses one name
    // per source: with 3 sources, 1,024 names cover 341 blocks waiting at once.
    if (left >= 20)
        qCDebug(LOG_openAlPlayer) << "getBuffer:" << left << "free buffers";
    else
        qCWarning(LOG_openAlPlayer) << "getBuffer:" << left << "free buffers";
    return true;
}

// The names must already be off their source, because OpenAL will not refill a buffer that is
// still queued. Duplicates are not looked for: a name given twice would later be handed out twice.
void OpenAlPlayer::releaseBuffers(std::vector<unsigned int> &buffers)
{
    qCDebug(LOG_openAlPlayer) << "releaseBuffers: num buffers =" << buffers.size();
    for (const unsigned int buffer : buffers) {
        qCDebug(LOG_openAlPlayer) << "releaseBuffers:" << buffer;
        m_freeBuffers.push_back(buffer);
    }
}

// Reaches only the names in the pool, so buffers still queued have to be brought back before this.
void OpenAlPlayer::deleteBuffers()
{
    qCInfo(LOG_openAlPlayer) << "deleteBuffers:" << m_freeBuffers.size() << "free buffers";
    if (!m_freeBuffers.empty()) {
        al().deleteBuffers(ALsizei(m_freeBuffers.size()), m_freeBuffers.data());
        checkError(QStringLiteral("alDeleteBuffers"));
    }
    m_freeBuffers.clear();
}

void OpenAlPlayer::cleanFinishedBuffers()
{
    for (const ALuint source : std::vector<ALuint>(m_sources))
        cleanFinishedBuffersForSource(source);
}

void OpenAlPlayer::cleanFinishedBuffersForSource(unsigned int source)
{
    ALint finished = 0;
    al().getSourcei(source, AL_BUFFERS_PROCESSED, &finished);
    if (checkError(QStringLiteral("alGetSourcei")))
        return;
    if (finished <= 0) {
        qCDebug(LOG_openAlPlayer) << "cleanFinishedBuffersForSource: no buffers finished";
        return;
    }
    qCDebug(LOG_openAlPlayer) << "cleanFinishedBuffersForSource:" << finished << "buffers";
    std::vector<unsigned int> buffers(size_t(finished), 0);
    // OpenAL rejects the whole call if asked for more buffers than are finished. The number just
    // read stays valid, as playing on can only raise it.
    al().sourceUnqueueBuffers(source, finished, buffers.data());
    if (checkError(QStringLiteral("alSourceUnqueueBuffers")))
        return;
    releaseBuffers(buffers);
    // Every source holds each block; only the first one counts it.
    const bool first = !m_sources.empty() && source == m_sources.front();
    for (const unsigned int buffer : buffers) {
        const auto found = m_buffersAndSampleCounts.find(buffer);
        if (found == m_buffersAndSampleCounts.end())
            continue;
        // A block of 1,000 sample sets on 3 sources thus adds 1,000, not 3,000. The count moves by
        // whole blocks: one still being played adds nothing until its buffer is taken back.
        if (first)
            m_playedSampleSets += found->second;
        m_buffersAndSampleCounts.erase(found);
    }
}

qint64 OpenAlPlayer::sampleSetsPlayed() const
{
    if (!m_userPlaying) {
        qCWarning(LOG_openAlPlayer) << "sampleSetsPlayed: when not playing";
        return 0;
    }
    // Asking takes the finished buffers back: the count and the pool change, the audio does not.
    auto *self = const_cast<OpenAlPlayer *>(this);
    self->cleanFinishedBuffers();
    qCDebug(LOG_openAlPlayer) << "sampleSetsPlayed:" << m_playedSampleSets << "samples";
    return m_playedSampleSets;
}

qint64 OpenAlPlayer::stop()
{
    qCDebug(LOG_openAlPlayer) << "stop";
    if (!m_userPlaying) {
        qCDebug(LOG_openAlPlayer) << "stop when already stopped";
        // Blocks queued but never started come back to the pool all the same.
        if (!m_sources.empty())
            stopSources();
        m_playedSampleSets = 0;
        m_packetCount = 0;
        return 0;
    }
    stopSources();
    // Read after stopSources(), whose cleaning still adds to the count, and before the reset
    // below.
    const qint64 played = m_playedSampleSets;
    m_playedSampleSets = 0;
    m_packetCount = 0;
    m_userPlaying = false;
    return played;
}

void OpenAlPlayer::stopSources()
{
    qCInfo(LOG_openAlPlayer) << "stopSources:";
    cleanFinishedBuffers();
    // Stopped whether they play or not: a stopped source's buffers all count as finished.
    if (!m_sources.empty()) {
        al().sourceStopv(ALsizei(m_sources.size()), m_sources.data());
        if (checkError(QStringLiteral("alSourceStop")))
            return;
        qCInfo(LOG_openAlPlayer) << "stopSources: after stopv";
        // The first pass took what had finished by itself; this one takes what the stop has just
        // marked as finished.
        cleanFinishedBuffers();
        qCInfo(LOG_openAlPlayer) << "stopSources: after 2nd clean";
    }
    if (!m_sources.empty()) {
        al().deleteSources(ALsizei(m_sources.size()), m_sources.data());
        // A source that never started keeps its buffers queued until it is deleted; then they are
        // free again.
        if (!checkError(QStringLiteral("alDeleteSources"))) {
            // Cleaning erases each name it returns to the pool from this map, so the names left
            // here are not in the pool yet and none goes in twice.
            for (const auto &entry : m_buffersAndSampleCounts)
                m_freeBuffers.push_back(entry.first);
        }
    }
    m_buffersAndSampleCounts.clear();
    m_sources.clear();
    qCDebug(LOG_openAlPlayer) << "stopSources: all cleared";
}

// The first source answers for all of them, as they are started together and fed the same blocks.
// No sources, or a failed query, reads as not playing, which also ends the wait in
// blockingPlayToFinishThenStop().
bool OpenAlPlayer::sourcesPlaying() const
{
    if (m_sources.empty())
        return false;
    ALint state = 0;
    al().getSourcei(m_sources.front(), AL_SOURCE_STATE, &state);
    if (checkError(QStringLiteral("alGetBufferi AL_SOURCE_STATE")))
        return false;
    return state == AL_PLAYING;
}

void OpenAlPlayer::play()
{
    qCDebug(LOG_openAlPlayer) << "play";
    m_userPlaying = true;
    playSources();
}

void OpenAlPlayer::playSources()
{
    qCDebug(LOG_openAlPlayer) << "playSources";
    // Sources already playing are left alone, because OpenAL would start them again from the head
    // of their queue.
    if (m_sources.empty() || sourcesPlaying())
        return;
    // One call for all sources starts them together and keeps the channel pairs in step.
    al().sourcePlayv(ALsizei(m_sources.size()), m_sources.data());
    checkError(QStringLiteral("alSourcePlay"));
}

// Looks every 10 ms and blocks the calling thread meanwhile. If nothing is playing it goes
// straight to stop(), which also discards blocks queued but never started.
void OpenAlPlayer::blockingPlayToFinishThenStop()
{
    qCDebug(LOG_openAlPlayer) << "blockingPlayToFinishThenStop";
    while (sourcesPlaying())
        Thread::msleep(10);
    stop();
}

// Starts nothing by itself: push() compares the count after each block it queues. If that many
// packets have already gone by, the count can be met only after stop() has set the packet counter
// back to 0.
void OpenAlPlayer::autoPlayAtPacketCount(int count)
{
    m_autoPlay = true;
    m_autoPlayPacketCount = count;
}
