#pragma once

// What the logging preview tests share: the preview's players that record their calls, a sequence
// player that also notes every transport call and plays the state the test gives it, ingest
// servers the test describes, and live sequences made from records.

#include "playback/FakePreviewPlayers.h"

#include "app/preview/LiveIngestSources.h"
#include "model/sequences/Sequence.h"
#include "records/assets/ClipData.h"
#include "records/assets/VideoEssenceData.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <functional>

namespace PreviewTest {

class TransportSequence : public FakePlayers::Sequence
{
public:
    using FakePlayers::Sequence::Sequence;

    PreviewInterface::State state() const override { return playState; }
    bool isPlaying() const override { return playState == Playing; }
    double speed() const override { return playSpeed; }
    void setSequence(Qorm::SequencePtr sequence) override
    {
        FakePlayers::Sequence::setSequence(sequence);
        playState = m_open ? Stopped : Invalid;
    }
    void toEnd() override { log(QStringLiteral("toEnd")); }
    void rewind() override { log(QStringLiteral("rewind")); }
    void forward() override { log(QStringLiteral("forward")); }
    void framesBack(int n) override { log(QStringLiteral("framesBack %1").arg(n)); }
    void framesForward(int n) override { log(QStringLiteral("framesForward %1").arg(n)); }
    void stop() override { log(QStringLiteral("stop")); }
    void play() override { log(QStringLiteral("play")); }
    void shuttle(double speed) override { log(QStringLiteral("shuttle %1").arg(speed)); }
    bool startRecord() override
    {
        log(QStringLiteral("startRecord"));
        return false;
    }
    bool stopRecord() override
    {
        log(QStringLiteral("stopRecord"));
        return false;
    }
    void seek(const Media::Timecode &at) override
    {
        log(QStringLiteral("seek ") + at.toString(Media::Timecode::FormatColon));
    }

    void changeState(PreviewInterface::State state)
    {
        playState = state;
        emit stateChanged(state);
    }

    PreviewInterface::State playState = Invalid;
    double playSpeed = 0.0;
};

class Makers : public FakePlayers::Makers
{
public:
    explicit Makers(FakePlayers::Script *script)
        : FakePlayers::Makers(script)
        , m_script(script)
    {
    }
    SequencePlayer *makeSequencePlayer(MediaPlayerWidget *widget, QObject *parent) override
    {
        return transport = new TransportSequence(m_script, QStringLiteral("sequence"), widget, parent);
    }
    QPointer<TransportSequence> transport;

private:
    FakePlayers::Script *m_script;
};

// Ingest servers as the test describes them, changed when the test announces it; every question
// to a REST server is noted (from the thread that asks), and may be held at a gate.
class Servers : public LiveIngestSources
{
public:
    struct Described
    {
        QUuid id;
        QHostAddress host;
        PreviewDescription answer;
    };

    Ingest::Server *server(const QUuid &id) override { return own.contains(id) ? token() : nullptr; }
    QList<QUuid> sourcesForJob(Ingest::Server *, const QUuid &job) override { return own.value(job); }
    QList<JsonServer> jsonServers() override
    {
        QList<JsonServer> list;
        for (const Described &described : qAsConst(rest)) {
            const QString name = described.host.toString();
            const PreviewDescription answer = described.answer;
            list << JsonServer {described.id, described.host, [this, name, answer](const CaptureDescription &) {
                                    if (gate)
                                        gate();
                                    QMutexLocker lock(&m_mutex);
                                    m_asked << QStringLiteral("ask ") + name;
                                    return answer;
                                }};
        }
        return list;
    }
    void watchServers(QObject *context, const std::function<void()> &changed) override
    {
        m_watchers << qMakePair(QPointer<QObject>(context), changed);
    }

    // As the registry does when its servers change: every watcher is told from the event loop.
    void announce()
    {
        for (const auto &watcher : qAsConst(m_watchers)) {
            if (watcher.first)
                QMetaObject::invokeMethod(watcher.first, watcher.second, Qt::QueuedConnection);
        }
    }
    // The REST servers asked so far, in order.
    QStringList asked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }

    // An own session stands for a server; the preview only passes it on, so any address serves.
    static Ingest::Server *token()
    {
        static char session;
        return reinterpret_cast<Ingest::Server *>(&session);
    }

    // Own servers by id, and the sources of jobs by job id (both in one map).
    QMap<QUuid, QList<QUuid>> own;
    QList<Described> rest;
    // Passed by every question before it is answered, on the asking thread.
    std::function<void()> gate;

private:
    mutable QMutex m_mutex;
    QStringList m_asked;
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_watchers;
};

inline Qorm::SequencePtr makeSequence(int clips)
{
    QList<Qorm::ClipPtr> list;
    const Media::FrameRate rate(25, 1, false);
    for (int i = 0; i < clips; ++i) {
        Qorm::ClipData data;
        data.setClipID(7000 + i);
        data.metaData().setClipName(QStringLiteral("clip %1").arg(i));
        Qorm::VideoEssenceData video;
        video.setFrameRate(rate);
        video.setTimecodeStart(Media::Timecode(10, i, 0, 0, rate));
        video.setTimecodeEnd(Media::Timecode(10, i, 9, 24, rate));
        data.setVideoEssence({video});
        data.clearDirty();
        list << Qorm::Clip::getClip(data);
    }
    return Qorm::SequencePtr(new Qorm::Sequence(list, Qorm::Sequence::SEQUENCE_CAPTURE));
}

} // namespace PreviewTest
