/*
 * Plays a clip's sound by posting commands to a pump on another thread and listening to the
 * signals it sends back. State changes are made here as soon as a command is posted, without
 * waiting for the pump; its end signal later turns playing into stopped. Choosing a clip builds
 * the proxy's HTTP address and must succeed before play() or stop() is accepted. Positions are
 * kept as a fraction of seconds, converted from clip timecodes on the way in and to hundredths on
 * the way out.
 */
#include "playback/players/AudioPreview.h"
#include "LibraryLogging.h"

#include "playback/audio/AudioPump.h"
#include "playback/players/ProxyFileServer.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/thread/MessageProcessorThread.h"

#include <QDebug>
#include <QUrl>

AudioPreview::AudioPreview(QObject *parent)
    : PreviewInterface(parent)
{
    // Arguments of queued signals need registered types. The static makes both registrations run
    // once, and the sum merely joins them in one initialiser.
    static const int registered = qRegisterMetaType<Rational>() + qRegisterMetaType<Media::AudioLevels>();
    Q_UNUSED(registered)
    auto *pump = new AudioPump;
    // Connected before the pump is handed to its thread, so no signal is missed. Signals emitted
    // on that thread are queued to this object's thread.
    connect(pump, &AudioPump::playingTime, this, &AudioPreview::onPlayingTime);
    connect(pump, &AudioPump::reachedEnd, this, &AudioPreview::onReachedEnd);
    connect(pump, &AudioPump::levels, this, &AudioPreview::levelsChanged);
    m_pumpThread = new Thread::MessageProcessorThread<AudioPump>(pump);
}

AudioPreview::~AudioPreview()
{
    m_clip.reset();
    // Stops the pump's thread after what was posted, and deletes the pump on it.
    delete m_pumpThread;
}

QImage AudioPreview::getImage() const
{
    qCWarning(lcLibrary) << "AudioPreview::getImage called";
    return QImage();
}

Media::Timecode AudioPreview::currentTime() const
{
    // 5/2 seconds become 250 frames, and 1/3 second becomes 33, as the division drops the rest. A
    // zero denominator counts as 0. The result runs from the start of the sound, whereas seek()
    // takes a time of the clip.
    const Rational hundredths = m_time * Rational(100);
    const qint64 frames = hundredths.denominator() ? qint64(hundredths.numerator()) / hundredths.denominator() : 0;
    return Media::Timecode::fromFrameCount(frames, Media::FrameRate(100, 1, false));
}

bool AudioPreview::canRecord() const
{
    return false;
}

bool AudioPreview::haveTransportControl() const
{
    return true;
}

bool AudioPreview::isReadOnly() const
{
    return false;
}

bool AudioPreview::isIngest() const
{
    return false;
}

PreviewInterface::State AudioPreview::state() const
{
    return m_state;
}

bool AudioPreview::isPlaying() const
{
    return m_state == Playing;
}

bool AudioPreview::isRecording() const
{
    return false;
}

double AudioPreview::speed() const
{
    return m_state == Playing ? 1.0 : 0.0;
}

void AudioPreview::setAspectRatio(const Media::AspectRatio &)
{
    qCWarning(lcLibrary) << "AudioPreview::setAspectRatio called";
}

void AudioPreview::setClip(Qorm::ClipPtr clip)
{
    if (clip != m_clip)
        m_clip = clip;
    // Posted ahead of the checks below, so the previous clip falls silent even when the new one
    // cannot be played.
    m_pumpThread->postCall(&AudioPump::stop);
    if (!clip) {
        setState(Invalid);
        return;
    }
    const ProxyFileServer::Address server = ProxyFileServer::resolve();
    if (server.host.isNull()) {
        qCWarning(lcLibrary) << "AudioPreview::setClip: address of proxy file server is empty";
        setState(Invalid);
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server.host.toString());
    url.setPort(server.port);
    // QUrl takes this path as decoded text and encodes characters such as spaces itself, so the
    // name must not be percent-encoded beforehand.
    url.setPath(QStringLiteral("/proxy/") + ProxyLocation::pathForProxyFilename(clip->proxyFileName()));
    m_pumpThread->postCall(&AudioPump::setFile, url);
    // Stopped means that the address was handed to the pump; whether the file could be opened is
    // not known at this point.
    setState(Stopped);
}

void AudioPreview::setLevels(Media::AudioLevels levels)
{
    m_pumpThread->postCall(&AudioPump::setUserLevels, levels);
}

void AudioPreview::toStart()
{
    if (!m_clip) {
        qCWarning(lcLibrary) << "AudioPreview::toStart with no clip";
        return;
    }
    // seek() subtracts this same timecode again, so the pump is sent to second 0.
    seek(m_clip->timecodeStart());
}

void AudioPreview::toEnd()
{
    if (!m_clip) {
        qCWarning(lcLibrary) << "AudioPreview::toEnd with no clip";
        return;
    }
    seek(m_clip->timecodeEnd());
}

void AudioPreview::rewind()
{
    qCWarning(lcLibrary) << "TODO AudioPreview::rewind";
}

void AudioPreview::forward()
{
    qCWarning(lcLibrary) << "TODO AudioPreview::forward";
}

void AudioPreview::framesBack(int)
{
    qCWarning(lcLibrary) << "TODO AudioPreview::framesBack";
}

void AudioPreview::framesForward(int)
{
    qCWarning(lcLibrary) << "TODO AudioPreview::framesForward";
}

void AudioPreview::stop()
{
    // The preview leaves Invalid through setClip(), once a clip and a server address are there.
    if (m_state == Invalid) {
        qCWarning(lcLibrary) << "AudioPreview: won't play while invalid";
        return;
    }
    m_pumpThread->postCall(&AudioPump::stop);
    setState(Stopped);
}

void AudioPreview::play()
{
    if (m_state == Invalid) {
        qCWarning(lcLibrary) << "AudioPreview: won't play while invalid";
        return;
    }
    m_pumpThread->postCall(&AudioPump::play);
    // Set at once; onReachedEnd() brings it back to Stopped when the sound runs out.
    setState(Playing);
}

void AudioPreview::shuttle(double)
{
    qCWarning(lcLibrary) << "TODO AudioPreview::shuttle";
}

bool AudioPreview::startRecord()
{
    qCWarning(lcLibrary) << "AudioPreview::startRecord called";
    return false;
}

bool AudioPreview::stopRecord()
{
    qCWarning(lcLibrary) << "AudioPreview::stopRecord called";
    return false;
}

bool AudioPreview::chunkNow(const Media::Timecode &)
{
    qCWarning(lcLibrary) << "AudioPreview::chunkNow called";
    return false;
}

void AudioPreview::seek(const Media::Timecode &time)
{
    // A seek leaves the preview stopped, and play() has to be called to go on. With a null rate it
    // still stops, but the position stays as it was.
    stop();
    const Media::FrameRate rate = time.frameRate();
    if (rate.isNull())
        return;
    // The proxy's sound starts at the clip's start timecode, not at 00:00:00:00.
    qint64 frames = time.totalFrames();
    // Frame counts can be subtracted only at equal rates. At another rate the time is counted from
    // zero instead.
    if (m_clip && m_clip->timecodeStart().frameRate() == rate)
        frames -= m_clip->timecodeStart().totalFrames();
    // Clip start 01:00:00:00 and target 01:00:02:00 at 25/1: 90050 - 90000 = 50 frames, and 50 * 1
    // / 25 = 2 seconds. At 30000/1001, 30 frames give 30030/30000, or 1.001 seconds.
    m_time = Rational::make64(frames * rate.denominator(), rate.numerator());
    m_pumpThread->postCall(&AudioPump::seek, m_time);
}

void AudioPreview::setInTime(const Media::Timecode &)
{
    qCWarning(lcLibrary) << "AudioPreview::setInTime called";
}

void AudioPreview::setOutTime(const Media::Timecode &)
{
    qCWarning(lcLibrary) << "AudioPreview::setOutTime called";
}

void AudioPreview::setStartTime(const Media::Timecode &)
{
    qCWarning(lcLibrary) << "AudioPreview::setStartTime called";
}

void AudioPreview::onPlayingTime(Rational seconds)
{
    // Stored before the signal, because currentTime() computes its value from it.
    m_time = seconds;
    emit currentTimeChanged(currentTime());
}

void AudioPreview::onReachedEnd()
{
    setState(Stopped);
}

void AudioPreview::setState(State state)
{
    // Repeated states are silent: seeking while stopped emits nothing. The member changes before
    // the signal, so a slot that asks state() gets the new value.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
