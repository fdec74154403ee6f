/*
 * Plays a file's sound in small steps: setFile() opens a reader, play() makes a range pump over
 * the reader and the player, and each idle() ticks that pump and signals position and levels. The
 * range pump's existence is the playing state, so stop() and the end of the range both drop it.
 * The player is made once and serves one range after another.
 */
#include "playback/audio/AudioPump.h"
#include "LibraryLogging.h"

#include "media/clipfiles/ClipFiles.h"
#include "media/readers/Reader.h"
#include "media/readers/UncompressedAudioStream.h"
#include "playback/audio/AudioPlayer.h"
#include "playback/audio/AudioRangePump.h"
#include "playback/audio/AudioSystem.h"
#include "util/filetypes/FileType.h"

#include <QDebug>

AudioPump::AudioPump()
{
    // Without an audio output the pump still keeps time: the null player hears nothing, so a
    // range ends once read.
    AudioSystem *system = AudioSystem::instanceIfAny();
    m_player.reset(system ? system->createUniversalPlayer() : new NullAudioPlayer);
}

AudioPump::~AudioPump()
{
    // The range pump holds plain pointers to the player and the reader, and its destructor may
    // still stop the player, so it goes first.
    m_rangePump.reset();
    m_player.reset();
    m_reader.reset();
}

int AudioPump::sampleRate() const
{
    return m_reader && m_reader->outAudioStream() ? m_reader->outAudioStream()->spec().frequency() : 0;
}

void AudioPump::setFile(const QUrl &url)
{
    // The old file is let go before the new one is tried, so a failed open leaves no file rather
    // than the previous one. The position returns to 0 without a signal.
    m_rangePump.reset();
    m_reader.reset();
    m_position = 0;

    Media::ClipFiles files;
    files.setContainerType(Util::FileType::mp4());
    files.setPrimary(url);
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(files));
    reader->setAllowUnsafe(true);
    reader->setAllowUnindexed(true);
    if (!reader->initialize())
        return;
    if (!reader->outAudioStream() || reader->outAudioStream()->spec().frequency() <= 0) {
        qCWarning(lcLibrary) << "AudioPump: no audio stream in" << url;
        return;
    }
    m_reader = std::move(reader);
}

void AudioPump::seek(const Rational &seconds)
{
    if (m_rangePump) {
        qCWarning(lcLibrary) << "AudioPump::seek: won't seek while playing";
        return;
    }
    if (!m_reader)
        return;
    Media::UncompressedAudioStream *stream = m_reader->outAudioStream();
    const Rational scaled = seconds * Rational(100);
    // Whole division drops the rest: 1/3 s gives 100/3, so 33 hundredths, and at 48000 Hz the
    // target is 33 * 48000 / 100 = 15840. A zero denominator counts as time 0.
    const qint64 hundredths = scaled.denominator() ? qint64(scaled.numerator()) / scaled.denominator() : 0;
    const qint64 target = hundredths * sampleRate() / 100;
    // The stream cannot refuse a seek, so one outside its sound is refused here.
    const Maybe<long long> count = stream->sampleSetCount();
    // A target equal to the count is accepted as the end of the sound. When the count is not
    // known, only negative targets are refused.
    if (target < 0 || (count.isPresent() && target > count.value())) {
        qCWarning(lcLibrary) << "AudioPump::seek failed to" << target;
        return;
    }
    stream->seek(target);
    setAndSignalPos(target);
}

void AudioPump::play()
{
    if (!m_reader) {
        qCWarning(lcLibrary) << "AudioPump: play with no file";
        return;
    }
    if (m_rangePump)
        return;
    m_rangePump.reset(new AudioRangePump(m_player.get(), m_reader.get(), m_position));
    m_rangePump->setUserLevels(m_userLevels);
}

void AudioPump::stop()
{
    if (!m_rangePump)
        return;
    // Stopping settles the last played position, so it must come before the position is read and
    // the range pump dropped.
    m_rangePump->stop();
    setAndSignalPos(m_rangePump->lastPlayedPos());
    m_rangePump.reset();
}

void AudioPump::setUserLevels(const Media::AudioLevels &levels)
{
    m_userLevels = levels;
    if (m_rangePump)
        m_rangePump->setUserLevels(levels);
}

int AudioPump::idleIntervalMillis() const
{
    return idleMillis;
}

void AudioPump::idle()
{
    if (!m_rangePump)
        return;
    m_rangePump->tick();
    setAndSignalPos(m_rangePump->lastPlayedPos());
    emit levels(m_rangePump->lastLevels());
    if (m_rangePump->isFinished()) {
        // Dropped before the signal, so a slot called directly from reachedEnd() finds the pump no
        // longer playing and may seek or play again. The last position and levels have been
        // signalled by then.
        m_rangePump.reset();
        emit reachedEnd();
    }
}

void AudioPump::setAndSignalPos(qint64 position)
{
    if (position == m_position)
        return;
    m_position = position;
    const int rate = sampleRate();
    // Position 24000 at 48000 Hz is signalled as 1/2 s. Without a file the rate is 0, which cannot
    // be a denominator.
    if (rate > 0)
        emit playingTime(Rational::make64(position, rate));
}
