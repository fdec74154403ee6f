/*
 * Lets a test run the player thread without real time, a screen or a sound device, then ask what
 * it did. The clock, the display's push list and the audio log are each guarded by a mutex and
 * read as copies, so a test can look while the thread runs. ShowFrameEvents take another way: Qt
 * delivers posted events in the display's own thread. All players the audio system makes write to
 * its one log, so their calls stand in a single order.
 */
#pragma once

// What the player thread talks to, recorded: a clock whose time moves only by the waits asked
// of it (and that can hold the thread inside a wait), a display that logs pushes and the
// events posted to it, and an audio system whose players log their calls.

#include "playback/audio/AudioPlayer.h"
#include "playback/audio/AudioSystem.h"
#include "playback/display/Player.h"
#include "playback/players/PlayerClock.h"
#include "playback/players/ShowFrameEvent.h"

#include <QEvent>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class ScriptedPlayerClock : public PlayerClock
{
public:
    void restart() override
    {
        QMutexLocker lock(&m_lock);
        // Time itself never goes back, just the point it is measured from moves: a restart at 100
        // and then sleep(40) gives elapsed() 40.
        m_start = m_now;
        ++m_restarts;
    }
    qint64 elapsed() const override
    {
        QMutexLocker lock(&m_lock);
        return m_now - m_start;
    }
    void sleep(int ms) override
    {
        QMutexLocker lock(&m_lock);
        // Waits return at once, so a looping thread could fill memory; past the cap the time still
        // advances but the wait goes unrecorded.
        if (m_waits.size() < 100000)
            m_waits << ms;
        m_now += ms;
        if (m_holding) {
            m_held = true;
            m_changed.wakeAll();
            // Waiting gives up m_lock, so release(), wake() and the readers can get in; the loop
            // guards against spurious wake-ups. The time has already moved by ms while the thread
            // is held here.
            while (m_holding && !m_awake)
                m_changed.wait(&m_lock);
            m_held = false;
        }
        // Unlocked before yielding, so that a thread waiting for the clock can take its turn.
        lock.unlock();
        QThread::yieldCurrentThread();
    }
    void wake() override
    {
        QMutexLocker lock(&m_lock);
        // Stays set: after one wake() a later hold() no longer stops the thread.
        m_awake = true;
        m_changed.wakeAll();
    }

    // The thread stops in its next wait until release().
    void hold()
    {
        QMutexLocker lock(&m_lock);
        m_holding = true;
    }
    // Poll this after hold() to know that the thread has reached its wait; it can stay true
    // briefly after release(), until the thread runs again.
    bool isHeld() const
    {
        QMutexLocker lock(&m_lock);
        return m_held;
    }
    void release()
    {
        QMutexLocker lock(&m_lock);
        m_holding = false;
        m_changed.wakeAll();
    }
    QList<int> waits() const
    {
        QMutexLocker lock(&m_lock);
        return m_waits;
    }
    void clearWaits()
    {
        QMutexLocker lock(&m_lock);
        m_waits.clear();
    }

private:
    mutable QMutex m_lock;
    QWaitCondition m_changed;
    qint64 m_now = 0;
    qint64 m_start = 0;
    int m_restarts = 0;
    bool m_holding = false;
    bool m_held = false;
    bool m_awake = false;
    QList<int> m_waits;
};

// Pictures pushed: "picture" or "empty"; ShowFrameEvent times as frame counts (-1 for null).
// Without room (a GUI thread far behind) it takes no picture.
class RecordingDisplay : public QObject, public Player
{
public:
    bool hasRoomForPicture() const override { return room.load(); }
    std::atomic<bool> room {true};
    void push(Media::Picture picture) override
    {
        QMutexLocker lock(&m_lock);
        m_pushes << (picture.isNull() ? QStringLiteral("empty") : QStringLiteral("picture"));
    }
    QStringList pushes() const
    {
        QMutexLocker lock(&m_lock);
        return m_pushes;
    }
    void setAspectRatio(const Media::AspectRatio &) override { }

    // Filled by event() without a lock, so read them in the display's thread, once its posted
    // events have been processed.
    QList<qint64> shownFrames;
    QList<Media::AudioLevels> shownLevels;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == ShowFrameEvent::eventType) {
            const auto *shown = static_cast<ShowFrameEvent *>(event);
            shownFrames << (shown->timecode().isNull() ? -1 : shown->timecode().totalFrames());
            shownLevels << shown->levels();
            return true;
        }
        return QObject::event(event);
    }

private:
    mutable QMutex m_lock;
    QStringList m_pushes;
};

struct AudioLog
{
    void add(const QString &entry)
    {
        QMutexLocker lock(&m_lock);
        m_entries << entry;
    }
    QStringList entries() const
    {
        QMutexLocker lock(&m_lock);
        return m_entries;
    }
    void clear()
    {
        QMutexLocker lock(&m_lock);
        m_entries.clear();
    }
    // Takes no lock itself: entries() does, and the mutex is not recursive.
    bool contains(const QString &entry) const { return entries().contains(entry); }

private:
    mutable QMutex m_lock;
    QStringList m_entries;
};

// Logs "push <first sample of channel 0>", "stop", "playout", "autoplay <n>".
class RecordingAudioPlayer : public AudioPlayer
{
public:
    explicit RecordingAudioPlayer(AudioLog *log)
        : m_log(log)
    {
    }
    bool init() override { return true; }
    void push(Media::InterleavedAudio audio) override
    {
        // A block without sample sets logs "push 0", the same as one that starts with a zero
        // sample.
        m_log->add(QStringLiteral("push %1").arg(audio.sampleSetCount() > 0 ? audio.getSample(0, 0) : 0));
    }
    void play() override { m_log->add(QStringLiteral("play")); }
    qint64 stop() override
    {
        m_log->add(QStringLiteral("stop"));
        return 0;
    }
    void blockingPlayToFinishThenStop() override { m_log->add(QStringLiteral("playout")); }
    qint64 sampleSetsPlayed() const override { return 0; }
    void autoPlayAtPacketCount(int count) override { m_log->add(QStringLiteral("autoplay %1").arg(count)); }

private:
    // Not owned; the log must outlive the player.
    AudioLog *m_log;
};

class RecordingAudioSystem : public AudioSystem
{
public:
    AudioPlayer *createPlayer(const Media::AudioSpec &) override { return new RecordingAudioPlayer(&log); }
    AudioPlayer *createUniversalPlayer() override { return new RecordingAudioPlayer(&log); }
    AudioLog log;
};
