#include "app/preview/LoggingPreview.h"

#include "LibraryLogging.h"

#include "app/preview/LiveIngestSources.h"
#include "playback/players/MediaPlayerWidget.h"
#include "ui/preview/Preview.h"
#include "ui/time/TimeDisplayWidget.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/AudioChannel.h"
#include "ui/widgets/ImageButton.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace Logging {

Media::AudioLevels audioLevels()
{
    const QString text = Settings::instance()->value(Settings::Key("audio-levels")).toString();
    if (text.isEmpty())
        return Media::AudioLevels();
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    Media::AudioLevels levels(parts.size(), 0.0);
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const double value = parts.at(i).toDouble(&ok);
        // NaN compares false both ways, so it is taken as a word is.
        levels.setLevel(i, ok && value == value ? qBound(0.0, value, 1.0) : 1.0);
    }
    qCDebug(lcLibrary) << "levels:" << levels.levels() << "source setting:" << text;
    return levels;
}

namespace {

// What the walk over the REST servers found for a capture, and what it has to say about it.
struct LiveLookup
{
    PreviewDescription chosen;
    // The capture's own server had no usable answer: the walk ended there.
    bool stopped = false;
    QStringList warnings;
};

// The server's answer names where its preview streams come from; only its own address is taken,
// so a reply cannot send the player to another host.
bool usable(const PreviewDescription &answer, const LiveIngestSources::JsonServer &server, QStringList &warnings)
{
    if (!answer.isValid())
        return false;
    if (!answer.host.isEqual(server.host, QHostAddress::ConvertV4MappedToIPv4)) {
        warnings << QStringLiteral("preview of capture offered at %1 by the server at %2 - not its own address, not "
                                   "used")
                        .arg(answer.host.toString(), server.host.toString());
        return false;
    }
    return true;
}

// Asks the servers in order, off the GUI thread: the capture's own server decides; a server of
// unknown id is taken when its answer is usable, else the walk goes on.
LiveLookup lookUp(const QList<LiveIngestSources::JsonServer> &servers, const CaptureDescription &capture)
{
    LiveLookup found;
    for (const LiveIngestSources::JsonServer &candidate : servers) {
        const bool named = candidate.serverID == capture.serverId;
        if (!named && !candidate.serverID.isNull())
            continue;
        const PreviewDescription answer
            = candidate.previewPorts ? candidate.previewPorts(capture) : PreviewDescription();
        if (usable(answer, candidate, found.warnings)) {
            found.chosen = answer;
            return found;
        }
        if (named) {
            found.warnings << QStringLiteral("no valid preview for capture.  can't preview");
            found.stopped = true;
            return found;
        }
    }
    found.warnings << QStringLiteral("no matching Tovax server.  can't preview");
    return found;
}

} // namespace

class Preview::PreviewPrivate : public QObject
{
public:
    explicit PreviewPrivate(Preview *panel)
        : QObject(panel)
    {
    }

    struct ButtonSpec
    {
        const char *name;
        const char *pictures;
        const char *accessibleName;
        void (Preview::*slot)();
        bool autoRepeat;
    };

    void buildForm(Preview *panel);
    ImageButton *makeButton(QWidget *parent, const ButtonSpec &spec);
    void setButtonsEnabled(bool enabled);
    void setButtonsVisible(bool visible);
    void stopLivePreviews();
    // Both meters at the level of no sound.
    void silenceMeters();
    void disconnectState();
    void connectState();
    // Makes the walks out stale and waits for no capture any more.
    void forgetLive();
    // The current capture's own session, or else a walk over the REST servers.
    void askForLive();
    // The answer of the newest capture's walk; the answers of older ones are dropped.
    void applyLookup(quint64 request, const LiveLookup &found);
    // A capture still without a picture is asked for again; a walk out is made again once back.
    void onServersChanged();
    // Shown by a busy cursor on the picture while the servers are asked or awaited.
    void setLookingUp(bool lookingUp);
    void setWaiting(bool waiting);
    void showBusy();

    Preview *q = nullptr;
    QFrame *topFrame = nullptr;
    AudioChannel *leftAudio = nullptr;
    AudioChannel *rightAudio = nullptr;
    MediaPlayerWidget *mediaPlayerWidget = nullptr;
    TimeDisplayWidget *timeDisplay = nullptr;
    QFrame *controlsFrame = nullptr;
    QList<ImageButton *> buttons;

    ::Preview *preview = nullptr;
    Timeline *timeline = nullptr;
    TimelineSlider *slider = nullptr;
    LiveIngestSources *sources = nullptr;
    // The interface whose state the buttons follow.
    QPointer<PreviewInterface> followed;
    bool isCapture = true;
    bool wasPlaying = false;
    // Counts the walks begun; a sequence, a shut-down or another capture makes older ones stale.
    quint64 liveRequest = 0;
    bool lookingUp = false;
    // The capture chosen last. Until it has a source it waits: at the first moments the capture
    // can be listed before its server's session is known or has its jobs.
    CaptureDescription capture;
    bool waiting = false;
    // The servers changed while a walk was out, which may have missed them.
    bool askAgain = false;
};

void Preview::PreviewPrivate::buildForm(Preview *panel)
{
    q = panel;
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("Preview"));
    panel->setWindowTitle(QCoreApplication::translate("Preview", "Form"));
    auto *layout = new QVBoxLayout(panel);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *meters = new QFrame(panel);
    meters->setObjectName(QStringLiteral("dsfds"));
    auto *metersLayout = new QVBoxLayout(meters);
    metersLayout->setObjectName(QStringLiteral("verticalLayoutPreview"));
    metersLayout->setSpacing(0);
    metersLayout->setContentsMargins(0, 0, 0, 0);
    topFrame = new QFrame(meters);
    topFrame->setObjectName(QStringLiteral("preview_frame_top"));
    topFrame->setProperty("qorm-frame", QStringLiteral("raised"));
    topFrame->setFrameShape(QFrame::StyledPanel);
    topFrame->setFrameShadow(QFrame::Raised);
    topFrame->setMinimumHeight(30);
    auto *topLayout = new QVBoxLayout(topFrame);
    topLayout->addStretch();
    const QPixmap lit(QStringLiteral(":/style/volume-display-horizontal-enabled"));
    const QPixmap unlit(QStringLiteral(":/style/volume-display-horizontal-disabled"));
    for (AudioChannel **meter : {&leftAudio, &rightAudio}) {
        *meter = new AudioChannel(topFrame);
        (*meter)->setOrientation(Qt::Horizontal);
        (*meter)->setPixmaps(lit, unlit);
        topLayout->addWidget(*meter);
    }
    leftAudio->setObjectName(QStringLiteral("leftAudio"));
    rightAudio->setObjectName(QStringLiteral("rightAudio"));
    topLayout->addStretch();
    metersLayout->addWidget(topFrame);
    layout->addWidget(meters);

    mediaPlayerWidget = new MediaPlayerWidget(panel);
    mediaPlayerWidget->setObjectName(QStringLiteral("mediaPlayerWidget"));
    mediaPlayerWidget->setMinimumHeight(120);
    mediaPlayerWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mediaPlayerWidget->setImageScaling(true);
    layout->addWidget(mediaPlayerWidget, 1);

    auto *bottom = new QFrame(panel);
    bottom->setObjectName(QStringLiteral("preview_frame_bottom"));
    bottom->setFrameShape(QFrame::NoFrame);
    bottom->setMinimumHeight(30);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    timeDisplay = new TimeDisplayWidget(bottom, TimeDisplayWidget::PLAYBACK);
    timeDisplay->setObjectName(QStringLiteral("timeDisplay"));
    timeDisplay->setMode(TimeDisplayWidget::DISPLAY);
    bottomLayout->addWidget(timeDisplay);
    layout->addWidget(bottom);

    controlsFrame = new QFrame(panel);
    controlsFrame->setObjectName(QStringLiteral("preview_frame_controls"));
    controlsFrame->setProperty("qorm-frame", QStringLiteral("raised"));
    controlsFrame->setFrameShape(QFrame::StyledPanel);
    controlsFrame->setFrameShadow(QFrame::Raised);
    auto *controlsLayout = new QHBoxLayout(controlsFrame);
    controlsLayout->addStretch();
    // The go-to-end pictures are the kit's "end" set.
    const ButtonSpec specs[] = {
        {"goto_begin", "start", "Go to start", &Preview::onBeginClicked, false},
        {"rewind", "rew", "Rewind", &Preview::onRewindClicked, false},
        {"frame_backward", "frame_back", "One frame back", &Preview::onFrameBackClicked, true},
        {"stop", "stop", "Stop", &Preview::onStopClicked, false},
        {"play", "play", "Play", &Preview::onPlayClicked, false},
        {"frame_forward", "frame_fwd", "One frame forward", &Preview::onFrameFwdClicked, true},
        {"forward", "fwd", "Fast forward", &Preview::onForwardClicked, false},
        {"goto_end", "end", "Go to end", &Preview::onEndClicked, false},
    };
    for (const ButtonSpec &spec : specs) {
        ImageButton *button = makeButton(controlsFrame, spec);
        controlsLayout->addWidget(button);
        buttons << button;
    }
    controlsLayout->addStretch();
    layout->addWidget(controlsFrame);
}

ImageButton *Preview::PreviewPrivate::makeButton(QWidget *parent, const ButtonSpec &spec)
{
    auto *button = new ImageButton(parent);
    button->setObjectName(QLatin1String(spec.name));
    button->setAccessibleName(tr(spec.accessibleName));
    const QString base = QStringLiteral(":/controls/") + QLatin1String(spec.pictures);
    button->setProperty("image", QPixmap(base + QStringLiteral("_off")));
    button->setProperty("pressedImage", QPixmap(base + QStringLiteral("_on")));
    button->setProperty("hoverImage", QPixmap(base + QStringLiteral("_hover")));
    button->setAutoRepeat(spec.autoRepeat);
    connect(button, &ImageButton::clicked, q, spec.slot);
    return button;
}

void Preview::PreviewPrivate::setButtonsEnabled(bool enabled)
{
    for (ImageButton *button : qAsConst(buttons))
        button->setEnabled(enabled);
}

void Preview::PreviewPrivate::setButtonsVisible(bool visible)
{
    for (ImageButton *button : qAsConst(buttons))
        button->setVisible(visible);
}

void Preview::PreviewPrivate::silenceMeters()
{
    leftAudio->setLevel(0.0);
    rightAudio->setLevel(0.0);
}

void Preview::PreviewPrivate::stopLivePreviews()
{
    preview->setQormIngestSource(nullptr, QUuid());
    preview->setTovaxIngestSource(PreviewDescription());
}

void Preview::PreviewPrivate::disconnectState()
{
    if (followed)
        disconnect(followed, &PreviewInterface::stateChanged, q, &Preview::onPlayerStateChanged);
    followed = nullptr;
}

void Preview::PreviewPrivate::connectState()
{
    followed = preview->previewInterface();
    if (followed)
        connect(followed, &PreviewInterface::stateChanged, q, &Preview::onPlayerStateChanged, Qt::UniqueConnection);
}

void Preview::PreviewPrivate::setLookingUp(bool now)
{
    lookingUp = now;
    showBusy();
}

void Preview::PreviewPrivate::setWaiting(bool now)
{
    waiting = now;
    showBusy();
}

void Preview::PreviewPrivate::showBusy()
{
    if (lookingUp || waiting)
        mediaPlayerWidget->setCursor(Qt::BusyCursor);
    else
        mediaPlayerWidget->unsetCursor();
}

void Preview::PreviewPrivate::forgetLive()
{
    ++liveRequest;
    askAgain = false;
    lookingUp = false;
    setWaiting(false);
}

void Preview::PreviewPrivate::askForLive()
{
    if (Ingest::Server *server = sources->server(capture.serverId)) {
        qCDebug(lcLibrary) << " - qorm server";
        const QList<QUuid> found = sources->sourcesForJob(server, capture.jobId);
        if (found.isEmpty()) {
            qCWarning(lcLibrary) << "no sources for job.  can't preview";
        } else {
            setWaiting(false);
            disconnectState();
            preview->setQormIngestSource(server, found.first());
            connectState();
        }
        timeline->setPreviewInterface(preview->previewInterface());
        return;
    }
    qCDebug(lcLibrary) << " - tovax server";
    // The servers are asked off the GUI thread; the answer is taken when it comes, unless the
    // panel has moved on meanwhile.
    const quint64 request = liveRequest;
    setLookingUp(true);
    auto *watcher = new QFutureWatcher<LiveLookup>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
        applyLookup(request, watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(lookUp, sources->jsonServers(), capture));
}

void Preview::PreviewPrivate::applyLookup(quint64 request, const LiveLookup &found)
{
    if (request != liveRequest)
        return;
    setLookingUp(false);
    for (const QString &warning : found.warnings)
        qCWarning(lcLibrary).noquote() << warning;
    if (found.chosen.isValid()) {
        askAgain = false;
        setWaiting(false);
        setButtonsVisible(false);
        disconnectState();
        preview->setTovaxIngestSource(found.chosen);
        connectState();
    }
    timeline->setPreviewInterface(preview->previewInterface());
    if (waiting && askAgain) {
        askAgain = false;
        askForLive();
    }
}

void Preview::PreviewPrivate::onServersChanged()
{
    if (!waiting)
        return;
    if (lookingUp) {
        askAgain = true;
        return;
    }
    askForLive();
}

Preview::Preview(
    TimelineSlider *slider, QWidget *parent, PreviewPlayers *players, ModalCalls *calls, LiveIngestSources *sources)
    : QWidget(parent)
    , d(new PreviewPrivate(this))
{
    d->buildForm(this);
    d->slider = slider;
    d->sources = sources ? sources : LiveIngestSources::registry();
    d->sources->watchServers(d, [this] { d->onServersChanged(); });
    d->preview = new ::Preview(d->mediaPlayerWidget, d);
    if (players)
        d->preview->setPlayers(players);
    if (calls)
        d->preview->setModalCalls(calls);
    d->preview->setMuted(false);
    const Media::AudioLevels levels = audioLevels();
    if (levels.channelCount() > 0)
        d->preview->setLevels(levels);
    d->timeline = new Timeline(slider, d);
    if (slider) {
        connect(slider, &AbstractTimelineInterface::currentChanged, this, &Preview::onTimelineSetCurrentTimecode);
        connect(
            slider, &AbstractTimelineInterface::userInteractionInProgress, this, &Preview::onUserInteractionInProgress);
    }
    connect(d->preview, &::Preview::currentTimeChanged, this, &Preview::onCurrentTimecodeChanged);
    connect(d->preview, &::Preview::audioLevelsChanged, this, &Preview::onAudioLevelsChanged);
    d->setButtonsEnabled(false);
}

Preview::~Preview() = default;

void Preview::setSequence(Qorm::SequencePtr sequence)
{
    d->forgetLive();
    d->isCapture = false;
    // A new source starts silent; its frames bring their own levels.
    d->silenceMeters();
    d->controlsFrame->show();
    d->disconnectState();
    d->preview->setPlaybackSequence(sequence);
    if (!sequence || !sequence->isValid())
        d->preview->setPlaybackClip(Qorm::ClipPtr());
    PreviewInterface *player = d->preview->previewInterface();
    d->timeline->setPreviewInterface(player);
    if (player) {
        d->connectState();
        player->toStart();
        onPlayerStateChanged(player->state());
    }
    d->wasPlaying = false;
}

void Preview::setCapture(const CaptureDescription &capture)
{
    qCDebug(lcLibrary) << "setCapture:" << capture;
    d->forgetLive();
    d->isCapture = true;
    d->silenceMeters();
    d->controlsFrame->hide();
    if (capture.serverId.isNull() || capture.jobId.isNull()) {
        // No server to ask about a capture without ids.
        d->stopLivePreviews();
        d->timeline->setPreviewInterface(d->preview->previewInterface());
        return;
    }
    d->capture = capture;
    d->setWaiting(true);
    d->askForLive();
}

bool Preview::isLookingUpLivePreview() const
{
    return d->lookingUp;
}

bool Preview::isWaitingForLivePreview() const
{
    return d->waiting;
}

void Preview::shutdown()
{
    d->forgetLive();
    d->stopLivePreviews();
}

PreviewInterface *Preview::previewInterface() const
{
    return d->preview->previewInterface();
}

Timeline *Preview::timeline() const
{
    return d->timeline;
}

Media::Timecode Preview::currentTime() const
{
    return d->timeDisplay->currentTimecode();
}

void Preview::setAspectRatio(const Media::AspectRatio &ratio)
{
    d->preview->setAspectRatio(ratio);
}

::Preview *Preview::controller() const
{
    return d->preview;
}

void Preview::onAudioLevelsChanged(Media::AudioLevels levels)
{
    // A player that stopped makes no sound. The levels of the last frame it played can arrive
    // after it has stopped at the end, and would otherwise keep the meters lit.
    PreviewInterface *player = previewInterface();
    if (player && !player->isIngest() && !player->isPlaying()) {
        d->silenceMeters();
        return;
    }
    d->leftAudio->setLevel(levels.channel(0));
    d->rightAudio->setLevel(levels.channel(1));
}

void Preview::onCurrentTimecodeChanged(Media::Timecode time)
{
    d->timeDisplay->setCurrentTimecode(time);
    if (d->slider && d->slider->isVisible())
        d->slider->setCurrentTimecode(time);
}

void Preview::onPlayerStateChanged(PreviewInterface::State state)
{
    if (state == PreviewInterface::Stopped || state == PreviewInterface::Playing)
        d->setButtonsEnabled(true);
    else if (state == PreviewInterface::Invalid)
        d->setButtonsEnabled(false);
    // Stopped, at the end or by the user, or with nothing left to play: silence. A live
    // source's levels come whatever its transport says.
    PreviewInterface *player = previewInterface();
    const bool live = player && player->isIngest();
    if (!live && (state == PreviewInterface::Stopped || state == PreviewInterface::Invalid))
        d->silenceMeters();
}

void Preview::onUserInteractionInProgress(bool inProgress)
{
    PreviewInterface *player = previewInterface();
    if (!player)
        return;
    if (inProgress) {
        d->wasPlaying = player->isPlaying();
        if (d->wasPlaying)
            player->stop();
    } else if (d->wasPlaying) {
        player->play();
    }
}

void Preview::onBeginClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->toStart();
}

void Preview::onRewindClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->rewind();
}

void Preview::onFrameBackClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->framesBack(1);
}

void Preview::onStopClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->stop();
}

void Preview::onPlayClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->play();
}

void Preview::onFrameFwdClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->framesForward(1);
}

void Preview::onForwardClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->forward();
}

void Preview::onEndClicked()
{
    if (PreviewInterface *player = previewInterface())
        player->toEnd();
}

void Preview::onTimelineSetCurrentTimecode(Media::Timecode time)
{
    if (PreviewInterface *player = previewInterface()) {
        player->stop();
        player->seek(time);
    }
}

} // namespace Logging
