/*
 * Derives from the real player classes, so the preview controller can run against them through its
 * usual factory interface. One Script, held by plain pointer in the factory and in each player,
 * collects the calls in the order they happen across players, and must outlive them all. Handing a
 * player a source logs the call and then sets its open flag, which is what state() reports from.
 * File, audio and sequence players get their source directly, while live players get theirs by way
 * of Makers, which checks the player first.
 */
#pragma once

// Players for the preview controller that record every call made to them in one log and play
// what the test says: a player "opens" a source when its flag is set, and its state is then
// stopped, else invalid. The live players are handed what they show through the factory, which
// records those calls under the player's name.

#include "playback/players/AudioPreview.h"
#include "playback/players/ControlInterface.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/SequencePlayer.h"
#include "records/ingestserver/PreviewDescription.h"
#include "ui/preview/PreviewPlayers.h"

#include <QPointer>
#include <QStringList>

namespace FakePlayers {

// The flags are read when a source is handed over, so changing one affects the next source and not
// a player already open.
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
        // The test for an empty root is needed because replacing an empty text would insert
        // "<root>" around every character. All occurrences are replaced, so a joined list works
        // too: with root "/r", "/r/a.wav,/r/b.wav" becomes "<root>/a.wav,<root>/b.wav".
        if (!root.isEmpty())
            path.replace(root, QStringLiteral("<root>"));
        return path.isEmpty() ? QStringLiteral("-") : path;
    }
};

// Wraps a real player class with the log and the open flag. Each subclass overrides its own source
// setter, sets m_open there and inherits the constructor.
template<typename Base>
class Recording : public Base
{
public:
    // The script and name stay here and the remaining arguments go on to Base in order: widget and
    // parent for most players, the parent alone for Audio.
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
        // The three texts are filled in by one arg() call, so a "%1" inside a file name is not
        // taken for a placeholder. The audio part brings its own leading space, so a clip without
        // audio leaves no trailing blank in the line.
        log(QStringLiteral("setClip %1 %2%3")
                .arg(m_script->named(clip), m_script->relative(path),
                    audio.isEmpty() ? QString() : QLatin1Char(' ') + m_script->relative(audio.join(','))));
        // A null clip closes the player whatever the flag says.
        m_open = clip && m_script->localOpens;
    }
    // Only logs: m_open stays, so state() answers as before until the next setClip().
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
        // Only the number of channels is noted, not the level values.
        log(QStringLiteral("setLevels %1").arg(levels.channelCount()));
    }
};

class Sequence : public Recording<SequencePlayer>
{
public:
    using Recording::Recording;
    void setSequence(Qorm::SequencePtr sequence) override
    {
        // An empty sequence is still a sequence: it logs "setSequence 0" and opens, while a null
        // one logs "none" and closes.
        log(sequence ? QStringLiteral("setSequence %1").arg(sequence->entries().size())
                     : QStringLiteral("setSequence none"));
        m_open = sequence && m_script->sequenceOpens;
    }
    void reset() override { log(QStringLiteral("reset")); }
};

// The live players: what they show comes through the factory's calls.
class Live : public Recording<ControlInterface>
{
public:
    using Recording::Recording;
    void reset() override { log(QStringLiteral("reset")); }
    // Called by Makers, not by the controller. The open argument says whether what was handed over
    // can be shown, and liveOpens can still refuse it.
    void record(const QString &call, bool open)
    {
        log(call);
        m_open = open && m_script->liveOpens;
    }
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
        // Kept for the test and returned to the caller in one step. Making a second player moves
        // the pointer to the new one and does not delete the first.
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
    ControlInterface *makeIngestControl(MediaPlayerWidget *widget, QObject *parent) override
    {
        return control = new Live(m_script, QStringLiteral("control"), widget, parent);
    }
    ControlInterface *makeQormPreview(MediaPlayerWidget *widget, QObject *parent) override
    {
        return qorm = new Live(m_script, QStringLiteral("qorm"), widget, parent);
    }
    ControlInterface *makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent) override
    {
        return tovax = new Live(m_script, QStringLiteral("tovax"), widget, parent);
    }

    // Logged under the name of the player handed, which must be one of ours.
    void setConfiguration(ControlInterface *player, Ingest::CaptureConfiguration *configuration) override
    {
        recordOn(player, control,
            configuration ? QStringLiteral("setConfiguration set") : QStringLiteral("setConfiguration none"),
            configuration != nullptr);
    }
    void setInputModule(ControlInterface *player, Ingest::Server *server, const QUuid &source) override
    {
        // Both parts are logged but only the server decides whether the player opens, so a server
        // with a null source logs "server none" and still opens.
        recordOn(player, qorm,
            QStringLiteral("setInputModule %1 %2")
                .arg(server ? QStringLiteral("server") : QStringLiteral("none"),
                    source.isNull() ? QStringLiteral("none") : QStringLiteral("source")),
            server != nullptr);
    }
    void setPreviewDescription(ControlInterface *player, const PreviewDescription &description) override
    {
        // Here the description's own validity decides, and the line is logged in either case.
        recordOn(player, tovax,
            QStringLiteral("setPreviewDescription %1 %2 %3")
                .arg(description.host.toString())
                .arg(description.videoPort)
                .arg(description.audioPort),
            description.isValid());
    }

    // Null until the controller asks for that player, and null again once the player is deleted,
    // so a test can check either without a dangling pointer.
    QPointer<Local> local;
    QPointer<Streamer> streamer;
    QPointer<Audio> audio;
    QPointer<Sequence> sequence;
    QPointer<Live> control;
    QPointer<Live> qorm;
    QPointer<Live> tovax;

private:
    // A player this factory did not make for that mode is a fault of the preview controller.
    void recordOn(ControlInterface *player, Live *expected, const QString &call, bool open)
    {
        // The null test comes first because a null player would otherwise equal a player not made
        // yet, and the call below would go through a null pointer. On a mismatch the handed
        // player's open flag stays unchanged.
        if (!expected || player != expected) {
            m_script->log << QStringLiteral("foreign player");
            return;
        }
        expected->record(call, open);
    }

    Script *m_script;
};

} // namespace FakePlayers
