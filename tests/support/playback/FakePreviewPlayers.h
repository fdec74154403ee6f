#pragma once

// Players for the preview controller that record every call made to them in one log and play
// what the test says: a player "opens" a source when its flag is set, and its state is then
// stopped, else invalid.

#include "ingest/previews/Control.h"
#include "ingest/previews/QormPreview.h"
#include "ingest/previews/TovaxPreview.h"
#include "playback/players/AudioPreview.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/SequencePlayer.h"
#include "ui/preview/PreviewPlayers.h"

#include <QPointer>
#include <QStringList>

namespace FakePlayers {

struct Script
{
    QStringList log;
    bool streamOpens = true;
    bool localOpens = true;
    bool audioOpens = true;
    bool sequenceOpens = true;
    bool liveOpens = true;
    // Paths in the log are written relative to it.
    QString root;

    QString named(const Qorm::ClipPtr &clip) const
    {
        return clip ? clip->clipName(Qorm::Clip::UseFileName) : QStringLiteral("none");
    }
    QString relative(QString path) const
    {
        if (!root.isEmpty())
            path.replace(root, QStringLiteral("<root>"));
        return path.isEmpty() ? QStringLiteral("-") : path;
    }
};

template<typename Base>
class Recording : public Base
{
public:
    template<typename... Args>
    Recording(Script *script, const QString &name, Args... args)
        : Base(args...)
        , m_script(script)
        , m_name(name)
    {
    }
    PreviewInterface::State state() const override
    {
        return m_open ? PreviewInterface::Stopped : PreviewInterface::Invalid;
    }
    void toStart() override { log("toStart"); }

protected:
    void log(const QString &call) { m_script->log << m_name + QLatin1Char(' ') + call; }
    Script *m_script;
    QString m_name;
    bool m_open = false;
};

class Local : public Recording<LocalFilePlayer>
{
public:
    using Recording::Recording;
    void setClip(Qorm::ClipPtr clip, QString path, QStringList audio) override
    {
        log(QStringLiteral("setClip %1 %2%3")
                .arg(m_script->named(clip), m_script->relative(path),
                    audio.isEmpty() ? QString() : QLatin1Char(' ') + m_script->relative(audio.join(','))));
        m_open = clip && m_script->localOpens;
    }
    void reset() override { log(QStringLiteral("reset")); }
};

class Streamer : public Recording<HttpFileStreamer>
{
public:
    using Recording::Recording;
    void setClip(Qorm::ClipPtr clip) override
    {
        log(QStringLiteral("setClip ") + m_script->named(clip));
        m_open = clip && m_script->streamOpens;
    }
    void reset() override { log(QStringLiteral("reset")); }
};

class Audio : public Recording<AudioPreview>
{
public:
    using Recording::Recording;
    void setClip(Qorm::ClipPtr clip) override
    {
        log(QStringLiteral("setClip ") + m_script->named(clip));
        m_open = clip && m_script->audioOpens;
    }
    void setLevels(Media::AudioLevels levels) override
    {
        log(QStringLiteral("setLevels %1").arg(levels.channelCount()));
    }
};

class Sequence : public Recording<SequencePlayer>
{
public:
    using Recording::Recording;
    void setSequence(Qorm::SequencePtr sequence) override
    {
        log(sequence ? QStringLiteral("setSequence %1").arg(sequence->entries().size())
                     : QStringLiteral("setSequence none"));
        m_open = sequence && m_script->sequenceOpens;
    }
    void reset() override { log(QStringLiteral("reset")); }
};

class Control : public Recording<Ingest::Control>
{
public:
    using Recording::Recording;
    void setConfiguration(Ingest::CaptureConfiguration *configuration) override
    {
        log(configuration ? QStringLiteral("setConfiguration set") : QStringLiteral("setConfiguration none"));
        m_open = configuration && m_script->liveOpens;
    }
    void reset() override { log(QStringLiteral("reset")); }
};

class Qorm : public Recording<Ingest::QormPreview>
{
public:
    using Recording::Recording;
    void setInputModule(Ingest::Server *server, const QUuid &source) override
    {
        log(QStringLiteral("setInputModule %1 %2")
                .arg(server ? QStringLiteral("server") : QStringLiteral("none"),
                    source.isNull() ? QStringLiteral("none") : QStringLiteral("source")));
        m_open = server && m_script->liveOpens;
    }
    void reset() override { log(QStringLiteral("reset")); }
};

class Tovax : public Recording<Ingest::TovaxPreview>
{
public:
    using Recording::Recording;
    void setPreviewDescription(const PreviewDescription &description) override
    {
        log(QStringLiteral("setPreviewDescription %1 %2 %3")
                .arg(description.host.toString())
                .arg(description.videoPort)
                .arg(description.audioPort));
        m_open = description.isValid() && m_script->liveOpens;
    }
    void reset() override { log(QStringLiteral("reset")); }
};

// Makes the players above, each logging under its short name, and keeps them for the test.
class Makers : public PreviewPlayers
{
public:
    explicit Makers(Script *script)
        : m_script(script)
    {
    }

    LocalFilePlayer *makeLocalPlayer(MediaPlayerWidget *widget, QObject *parent) override
    {
        return local = new Local(m_script, QStringLiteral("local"), widget, parent);
    }
    HttpFileStreamer *makeStreamer(MediaPlayerWidget *widget, QObject *parent) override
    {
        return streamer = new Streamer(m_script, QStringLiteral("stream"), widget, parent);
    }
    AudioPreview *makeAudioPreview(QObject *parent) override
    {
        return audio = new Audio(m_script, QStringLiteral("audio"), parent);
    }
    SequencePlayer *makeSequencePlayer(MediaPlayerWidget *widget, QObject *parent) override
    {
        return sequence = new Sequence(m_script, QStringLiteral("sequence"), widget, parent);
    }
    Ingest::Control *makeIngestControl(MediaPlayerWidget *widget, QObject *parent) override
    {
        return control = new Control(m_script, QStringLiteral("control"), widget, parent);
    }
    Ingest::QormPreview *makeQormPreview(MediaPlayerWidget *widget, QObject *parent) override
    {
        return qorm = new Qorm(m_script, QStringLiteral("qorm"), widget, parent);
    }
    Ingest::TovaxPreview *makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent) override
    {
        return tovax = new Tovax(m_script, QStringLiteral("tovax"), widget, parent);
    }

    QPointer<Local> local;
    QPointer<Streamer> streamer;
    QPointer<Audio> audio;
    QPointer<Sequence> sequence;
    QPointer<Control> control;
    QPointer<Qorm> qorm;
    QPointer<Tovax> tovax;

private:
    Script *m_script;
};

} // namespace FakePlayers
