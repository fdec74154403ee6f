#include "playback/players/MediaPlayerThread.h"
#include "LibraryLogging.h"

#include "media/streams/Frame.h"
#include "playback/audio/AudioPlayer.h"
#include "playback/audio/AudioSystem.h"
#include "playback/display/Player.h"
#include "playback/players/ControlInterface.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/PlayerClock.h"
#include "playback/players/ShowFrameEvent.h"
#include "playback/players/StateChangeEvent.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {
const int idleMs = 100;
const int emptyFrameMs = 40;
const int defaultChannels = 8;
} // namespace

Media::AudioLevels measureAndScaleAudio(Media::InterleavedAudio &audio, bool silence, const Media::AudioLevels &gains)
{
    const int channels = audio.channelCount();
    if (audio.isNull() || channels <= 0)
        return Media::AudioLevels(defaultChannels, 0.0);
    Media::AudioLevels levels(channels, 0.0);
    if (silence) {
        audio.setSilent();
        return levels;
    }
    QVarLengthArray<int, 16> peaks(channels);
    std::fill(peaks.begin(), peaks.end(), 0);
    QVarLengthArray<double, 16> gain(channels);
    for (int c = 0; c < channels; ++c)
        gain[c] = gains.channel(c);
    const int sets = audio.sampleSetCount();
    for (int s = 0; s < sets; ++s) {
        for (int c = 0; c < channels; ++c) {
            const int sample = audio.getSample(s, c);
            peaks[c] = std::max(peaks[c], std::abs(sample));
            // Saturate: a gain above 1 must clip, not wrap round.
            const double scaled = std::trunc(sample * gain[c]);
            audio.setSample(s, c, qint16(std::clamp(scaled, -32768.0, 32767.0)));
        }
    }
    for (int c = 0; c < channels; ++c)
        levels.setLevel(c, std::min(peaks[c], 32767) / 32767.0);
    return levels;
}

class MediaPlayerThread::MediaPlayerThreadPrivate : public QObject
{
public:
    MediaPlayerThreadPrivate(MediaPlayerThread *owner, Player *display, QObject *eventTarget, PlayerClock *clock)
        : QObject(owner)
        , gains(defaultChannels, 1.0)
        , display(display)
        , eventTarget(eventTarget)
        , clock(clock ? clock : new SteadyPlayerClock)
    {
    }

    void postState()
    {
        if (ControlInterface *live = control.data())
            QCoreApplication::postEvent(live, new StateChangeEvent);
    }
    void restartClock()
    {
        clock->restart();
        framesSinceClockStart = 0;
    }
    void idle()
    {
        clock->sleep(idleMs);
        restartClock();
    }
    // The control learns a new speed before it gives a frame at it: a control that delays its
    // pictures at normal speed must know at once that normal play has ended.
    void setSpeed(ControlInterface *live, int value)
    {
        speed = value;
        live->setInputSpeed(value);
    }
    // Stops play at either end of a clip, once the picture there is shown; live inputs have no
    // end.
    void endCheck()
    {
        ControlInterface *live = control.data();
        if (!live || live->isIngest())
            return;
        const int now = speed.load();
        const int at = position.load();
        // Before the first frame is shown (-1) neither end is reached: backwards play from a
        // fresh control must not stop at once.
        if (at < 0)
            return;
        if ((now > 0 && at >= live->duration() - 1) || (now < 0 && at <= 0)) {
            if (quit.load())
                audioPlayer->stop();
            else
                audioPlayer->blockingPlayToFinishThenStop();
            setSpeed(live, 0);
            postState();
        }
    }
    void step();

    std::atomic<bool> muted {false};
    QMutex levelsLock;
    Media::AudioLevels gains;
    std::atomic<int> speed {0};
    std::atomic<int> position {-1};
    int framesSinceClockStart = 0;
    QPointer<ControlInterface> control;
    QMutex commandLock;
    QList<MediaPlayerCommand> commands;
    QMutex loopLock;
    QSemaphore tokenA {0};
    QSemaphore tokenB {0};
    Player *display;
    QObject *eventTarget;
    std::unique_ptr<PlayerClock> clock;
    std::atomic<bool> quit {false};
    qint64 lastDuration = 0;
    std::atomic<bool> shutDown {false};
    std::atomic<bool> switching {false};
    std::unique_ptr<AudioPlayer> audioPlayer;
    bool lastInSync = true;
};

void MediaPlayerThread::MediaPlayerThreadPrivate::step()
{
    QMutexLocker loop(&loopLock);
    if (switching.load()) {
        tokenA.release();
        // The switch clears the clock's interrupt before it lets the thread go on.
        tokenB.acquire();
    }
    ControlInterface *live = control.data();
    if (!live || !live->haveInput() || !commandLock.tryLock()) {
        idle();
        return;
    }
    if (commands.isEmpty()) {
        commandLock.unlock();
        if (speed.load() == 0) {
            idle();
            return;
        }
    } else {
        const MediaPlayerCommand command = commands.takeFirst();
        commandLock.unlock();
        if (command.type == MediaPlayerCommand::SetSpeed)
            setSpeed(live, command.value);
        else
            live->seek(command.value, false);
        postState();
    }

    endCheck();
    const int now = speed.load();
    if (now == 0)
        restartClock();
    else
        live->seek(now, true);

    Media::Frame frame = live->getFrame();
    const bool empty = frame.picture().isNull();
    const Media::FrameRate rate = live->frameRate();
    const double frameMs = empty || rate.isNull() ? emptyFrameMs : 1000.0 * rate.denominator() / rate.numerator();
    const bool inSync = empty ? false : live->inSync();
    // A display too far behind would drop the picture and show its time with the last one: the
    // frame is skipped, picture and time, and the position stays that of the last one given, so
    // that the end of the clip is still shown before play stops there.
    const bool held = !empty && !display->hasRoomForPicture();

    // Positions are those of the pictures the control gives, which may trail its reading.
    const int oldPosition = position.load();
    const qint64 oldDuration = lastDuration;
    const int newPosition = empty || held ? oldPosition : live->shownPosition();
    position = newPosition;
    if (!held)
        lastDuration = live->duration();
    const bool changed = newPosition != oldPosition || lastDuration != oldDuration;

    const double playerSpeed = live->speed();
    Media::InterleavedAudio audio = frame.audio();
    Media::AudioLevels levels;
    {
        Media::AudioLevels gainsNow;
        if (audio.channelCount() > 0) {
            QMutexLocker lock(&levelsLock);
            gainsNow = gains;
        }
        levels = measureAndScaleAudio(audio, muted.load() || playerSpeed != 1.0 || now != 1, gainsNow);
    }

    if (!empty && !held && (changed || inSync != lastInSync))
        display->push(frame.picture());
    // The time right behind the picture, not a frame's wait later: the display takes the picture
    // on the GUI thread in turn with what is posted after it, so the two show together.
    if (!empty && !held && changed)
        QCoreApplication::postEvent(eventTarget, new ShowFrameEvent(live->currentTime(), levels));
    if (now != 0 && playerSpeed != 0.0 && !audio.isNull() && !audio.data().isNull())
        audioPlayer->push(audio);

    const qint64 wait = qint64(frameMs * framesSinceClockStart) - clock->elapsed();
    if (wait > 0)
        clock->sleep(int(wait));
    if (live->loopDelay() > 0)
        clock->sleep(live->loopDelay());

    if (now == 0 || playerSpeed == 0.0 || empty || audio.channelCount() <= 0)
        audioPlayer->stop();
    endCheck();
    ++framesSinceClockStart;
    if (!held)
        lastInSync = inSync;
}

MediaPlayerThread::MediaPlayerThread(QObject *parent, MediaPlayerWidget *display)
    : MediaPlayerThread(parent, display, display)
{
}

MediaPlayerThread::MediaPlayerThread(QObject *parent, Player *display, QObject *eventTarget, PlayerClock *clock)
    : QThread(parent)
    , d(new MediaPlayerThreadPrivate(this, display, eventTarget, clock))
{
}

MediaPlayerThread::~MediaPlayerThread()
{
    qCDebug(lcLibrary) << "MediaPlayerThread >> DTOR";
    // Destroying a running QThread aborts the process: end the loop, wake its waits and wait
    // for it to finish, however long the step takes.
    d->quit = true;
    d->clock->wake();
    wait();
    // Qt's join is not seen by the thread checker: what the loop left comes before its deletion.
    Thread::takeOver(this);
    qCDebug(lcLibrary) << "MediaPlayerThread << DTOR";
}

void MediaPlayerThread::addCommand(const MediaPlayerCommand &command)
{
    {
        QMutexLocker lock(&d->commandLock);
        d->commands.erase(std::remove_if(d->commands.begin(), d->commands.end(),
                              [&](const MediaPlayerCommand &queued) { return queued.type == command.type; }),
            d->commands.end());
        switch (command.type) {
        case MediaPlayerCommand::SetSpeed:
            qCDebug(lcLibrary) << "command: set speed: " << command.value;
            if (command.value != d->speed.load())
                d->commands.append(command);
            break;
        case MediaPlayerCommand::JumpToPosition:
            qCDebug(lcLibrary) << "command: jump to pos: " << command.value;
            d->commands.append(command);
            break;
        default:
            qCWarning(lcLibrary) << "MediaPlayerThread::addCommand: unknown command";
            return;
        }
    }
    if (!isRunning() && !d->quit.load())
        start();
}

void MediaPlayerThread::setControlInterface(ControlInterface *control)
{
    ControlInterface *current = d->control.data();
    if (current == control)
        return;
    qCDebug(lcLibrary) << "MediaPlayerThread::setControlInterface >>>" << control;
    if (!isRunning())
        start();
    d->switching = true;
    // An idle thread would finish its wait first; the GUI thread does not wait for that.
    d->clock->interrupt();
    d->tokenA.acquire();
    if (ControlInterface *old = d->control.data())
        old->shutdown();
    d->control = control;
    d->restartClock();
    d->switching = false;
    // The waits keep their lengths again. Cleared here, while the thread waits for the token: a
    // clear of the thread's own, once it has the token, could come after the interrupt of a next
    // switch made meanwhile, which would then wait out the thread's whole idle wait.
    d->clock->clearInterrupt();
    d->tokenB.release();
    qCDebug(lcLibrary) << "MediaPlayerThread::setControlInterface <<<";
    reset();
}

QPointer<ControlInterface> MediaPlayerThread::controlInterface() const
{
    return d->control;
}

void MediaPlayerThread::reset()
{
    d->speed = 0;
    d->position = -1;
    if (ControlInterface *live = d->control.data())
        live->setInputSpeed(0);
    {
        QMutexLocker lock(&d->commandLock);
        d->commands.clear();
    }
    if (d->shutDown.load())
        return;
    ControlInterface *live = d->control.data();
    const Media::Timecode time = live ? live->startTime() : Media::Timecode();
    QCoreApplication::postEvent(d->eventTarget, new ShowFrameEvent(time, Media::AudioLevels()));
    d->display->push(Media::Picture());
}

void MediaPlayerThread::shutdown()
{
    d->shutDown = true;
    reset();
}

int MediaPlayerThread::speed() const
{
    return d->speed.load();
}

bool MediaPlayerThread::isPlaying() const
{
    return d->speed.load() != 0;
}

void MediaPlayerThread::setMuted(bool muted)
{
    d->muted = muted;
}

bool MediaPlayerThread::muted() const
{
    return d->muted.load();
}

void MediaPlayerThread::setLevels(Media::AudioLevels levels)
{
    QMutexLocker lock(&d->levelsLock);
    d->gains = levels;
}

void MediaPlayerThread::run()
{
    qCDebug(lcLibrary) << "player thread running";
    // Without an audio output the pictures still play, silently.
    AudioSystem *audio = AudioSystem::instanceIfAny();
    d->audioPlayer.reset(audio ? audio->createUniversalPlayer() : new NullAudioPlayer);
    d->audioPlayer->autoPlayAtPacketCount(1);
    d->postState();
    d->position = -1;
    d->lastInSync = true;
    while (!d->quit.load())
        d->step();
    d->speed = 0;
    d->postState();
    d->audioPlayer.reset();
    qCDebug(lcLibrary) << "player thread exiting";
    Thread::handOver(this);
}
