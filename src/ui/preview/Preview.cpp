#include "ui/preview/Preview.h"

#include "LibraryLogging.h"
#include "database/core/DatabaseUtil.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "media/pictures/Picture.h"
#include "model/mounts/MountUtils.h"
#include "playback/players/AudioPreview.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/ImagePlayer.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/PlaybackSettings.h"
#include "playback/players/SequencePlayer.h"
#include "playback/players/ShowFrameEvent.h"
#include "ui/modal/ModalCalls.h"
#include "ui/preview/PreviewPlayers.h"
#include "util/images/UtilImage.h"
#include "util/settings/Settings.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <functional>

namespace {

Settings::Key playProxyKey()
{
    return Settings::Key("play-proxy-file");
}

// Holding Command (Qt's control modifier) puts the local file before the proxy.
bool commandHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace

class Preview::PreviewPrivate : public QObject
{
public:
    PreviewPrivate(Preview *owner, MediaPlayerWidget *widget)
        : QObject(owner)
        , preview(owner)
        , widget(widget)
    {
    }

    ~PreviewPrivate() override
    {
        if (ControlInterface *current = existingCurrentPlayer()) {
            // The widget's player thread plays the current player: it lets go before the input
            // goes here and the players, this object's children, after.
            MediaPlayerWidget *shown = current->widget();
            if (shown && shown->controlInterface() == current)
                shown->setControlInterface(nullptr);
            current->reset();
        }
        currentClip.reset();
    }

    PreviewPlayers *makers() const { return players ? players : PreviewPlayers::real(); }

    LocalFilePlayer *local()
    {
        if (!localPlayer) {
            localPlayer = makers()->makeLocalPlayer(widget, this);
            localPlayer->setOpenInBackground(true);
            connect(localPlayer, &LocalFilePlayer::openFinished, this, [this](bool opened) { onOpened(opened); });
        }
        return localPlayer;
    }
    HttpFileStreamer *stream()
    {
        if (!streamer) {
            streamer = makers()->makeStreamer(widget, this);
            streamer->setOpenInBackground(true);
            connect(streamer, &HttpFileStreamer::openFinished, this, [this](bool opened) { onOpened(opened); });
        }
        return streamer;
    }
    AudioPreview *audio()
    {
        if (!audioPreview) {
            audioPreview = makers()->makeAudioPreview(this);
            connect(audioPreview, &AudioPreview::currentTimeChanged, preview, &Preview::currentTimeChanged);
            connect(audioPreview, &AudioPreview::levelsChanged, preview, &Preview::audioLevelsChanged);
        }
        return audioPreview;
    }
    SequencePlayer *sequence()
    {
        if (!sequencePlayer)
            sequencePlayer = makers()->makeSequencePlayer(widget, this);
        return sequencePlayer;
    }
    ControlInterface *control()
    {
        // The owner that once got this control's state changes has no such slot; none is made.
        if (!ingestControl)
            ingestControl = makers()->makeIngestControl(widget, this);
        return ingestControl;
    }
    ControlInterface *qorm()
    {
        if (!qormPreview)
            qormPreview = makers()->makeQormPreview(widget, this);
        return qormPreview;
    }
    ControlInterface *tovax()
    {
        if (!tovaxPreview)
            tovaxPreview = makers()->makeTovaxPreview(widget, this);
        return tovaxPreview;
    }

    // The player of the mode, made when asked for.
    ControlInterface *currentPlayer()
    {
        switch (mode) {
        case ModeIngestConfiguration:
            return control();
        case ModeQormIngest:
            return qorm();
        case ModeTovaxIngest:
            return tovax();
        case ModeLocalFile:
            return local();
        case ModeProxyStream:
            return stream();
        case ModeSequence:
            return sequence();
        default:
            return nullptr;
        }
    }

    ControlInterface *existingCurrentPlayer() const
    {
        switch (mode) {
        case ModeIngestConfiguration:
            return ingestControl;
        case ModeQormIngest:
            return qormPreview;
        case ModeTovaxIngest:
            return tovaxPreview;
        case ModeLocalFile:
            return localPlayer;
        case ModeProxyStream:
            return streamer;
        case ModeSequence:
            return sequencePlayer;
        default:
            return nullptr;
        }
    }

    // Every change of source begins here; a picture still being fetched for the old one is
    // dropped when it comes.
    void detach()
    {
        ++pictureRequest;
        widget->setControlInterface(nullptr);
    }

    // A picture that has to be fetched from the server or read from a share: nothing is shown
    // meanwhile, and the picture once it is in, unless the source has changed since.
    template<typename Fetch>
    void fetchPicture(Fetch fetch)
    {
        const quint64 request = pictureRequest;
        widget->push(QImage());
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
            watcher->deleteLater();
            const QImage picture = watcher->result();
            // Once the clip plays its own pictures show: a thumbnail that comes in late would
            // take the place of those on their way.
            if (request == pictureRequest && !picture.isNull() && !widget->isPlaying())
                widget->push(picture);
        });
        watcher->setFuture(QtConcurrent::run(std::move(fetch)));
    }

    // The clip's thumbnail: at once when it is in memory, else fetched.
    void showThumbnail(const Qorm::ClipPtr &clip)
    {
        const Qorm::AssetData asset = clip->clipData().assetData();
        if (!asset.thumbnailID().isEmpty() && asset.thumbnail().isNull()) {
            fetchPicture([clip] { return clip->thumbnail(); });
            return;
        }
        if (!asset.thumbnail().isNull())
            widget->push(asset.thumbnail());
    }
    void attach()
    {
        widget->setControlInterface(currentPlayer());
        showRetrying();
    }

    // While a proxy waits to be tried again, the picture says so (attaching a player clears it).
    void showRetrying()
    {
        if (!retrying || retryRequest != pictureRequest)
            return;
        const QImage card = ImagePlayer::placeholder(retrying, ImagePlayer::Words::ProxyUnreadable);
        if (!card.isNull())
            widget->push(card);
    }

    // A proxy that could not be opened is tried again while its clip stays the source: the
    // user was told once, and its server may be back.
    void tryProxyAgainLater(const Qorm::ClipPtr &clip)
    {
        retrying = clip;
        retryRequest = pictureRequest;
        const quint64 request = pictureRequest;
        QTimer::singleShot(ImagePlayer::proxyRetryMs, this, [this, clip, request] {
            if (request == pictureRequest)
                tryProxyAgain(clip);
        });
    }
    void tryProxyAgain(const Qorm::ClipPtr &clip)
    {
        qCDebug(lcLibrary) << " - trying the proxy again:" << clip->clipName();
        // Detached, as the first choice ran; the card stays until the try ends.
        widget->setControlInterface(nullptr);
        showRetrying();
        retrying.reset();
        const Outcome outcome = playProxy(clip);
        if (outcome == Outcome::Opening) {
            whenOpened([this, clip] { proxyFailedAgain(clip); });
            return;
        }
        if (outcome == Outcome::Failed) {
            proxyFailedAgain(clip);
            attach();
            return;
        }
        attach();
        if (PreviewInterface *current = preview->previewInterface())
            current->toStart();
    }
    // Without a message this time.
    void proxyFailedAgain(const Qorm::ClipPtr &clip)
    {
        emptyStreamer();
        tryProxyAgainLater(clip);
    }

    // The start both clip slots share: false, with the preview cleared, for a null or invalid
    // clip. The current clip stays the old one then.
    bool beginClip(const Qorm::ClipPtr &clip)
    {
        detach();
        if (clip && clip->isValid())
            return true;
        switchMode(ModeNone);
        emptyLocal();
        return false;
    }
    // And their end: the player attached and at its start, the clip the current one.
    void finishClip(const Qorm::ClipPtr &clip)
    {
        attach();
        if (ControlInterface *current = currentPlayer())
            current->toStart();
        currentClip = clip;
    }

    void emptyLocal()
    {
        if (localPlayer)
            localPlayer->setClip(Qorm::ClipPtr(), QString(), QStringList());
    }
    void emptyStreamer()
    {
        if (streamer)
            streamer->setClip(Qorm::ClipPtr());
    }

    // Leaving a mode empties the players of every other mode, so at most one holds a source.
    void switchMode(PreviewMode next)
    {
        if (next == mode)
            return;
        if (next != ModeIngestConfiguration && ingestControl)
            makers()->setConfiguration(ingestControl, nullptr);
        if (next != ModeQormIngest && qormPreview)
            makers()->setInputModule(qormPreview, nullptr, QUuid());
        if (next != ModeTovaxIngest && tovaxPreview)
            makers()->setPreviewDescription(tovaxPreview, PreviewDescription());
        if (next != ModeProxyStream)
            emptyStreamer();
        if (next != ModeAudioOnly && audioPreview)
            audioPreview->setClip(Qorm::ClipPtr());
        if (next != ModeSequence && sequencePlayer)
            sequencePlayer->setSequence(Qorm::SequencePtr());
        if (next != ModeLocalFile)
            emptyLocal();

        ControlInterface *old = existingCurrentPlayer();
        mode = next;
        ControlInterface *current = currentPlayer();
        if (current && current != old)
            current->reset();

        if (mode == ModeImage) {
            // A picture at its own shape.
            widget->setAspectRatio(Media::AspectRatio());
        } else {
            widget->setAspectRatio(PlaybackSettings::displayAspectRatio());
        }
    }

    enum class Outcome { Playing, Opening, Failed };

    Outcome playProxy(const Qorm::ClipPtr &clip)
    {
        if (clip->hasVideo() || !clip->hasAudio()) {
            switchMode(ModeProxyStream);
            HttpFileStreamer *player = stream();
            player->setClip(clip);
            if (player->isOpening())
                return Outcome::Opening;
            player->toStart();
            return player->state() != PreviewInterface::Invalid ? Outcome::Playing : Outcome::Failed;
        }
        switchMode(ModeAudioOnly);
        AudioPreview *player = audio();
        player->setClip(clip);
        return player->state() != PreviewInterface::Invalid ? Outcome::Playing : Outcome::Failed;
    }

    // A proxy or local file opening in the background: the choice goes on once it has opened or
    // failed, unless the source has changed meanwhile.
    void whenOpened(std::function<void()> ifFailed)
    {
        openRequest = pictureRequest;
        afterFailedOpen = std::move(ifFailed);
    }
    void onOpened(bool opened)
    {
        if (!afterFailedOpen || openRequest != pictureRequest)
            return;
        const std::function<void()> ifFailed = std::move(afterFailedOpen);
        afterFailedOpen = nullptr;
        if (!opened) {
            // The rest of the choice runs detached, as the first part did.
            widget->setControlInterface(nullptr);
            ifFailed();
        }
        attach();
        if (ControlInterface *current = currentPlayer())
            current->toStart();
    }

    Outcome playLocal(const Qorm::ClipPtr &clip, const MountUtils::ResolvedClipPaths &paths)
    {
        switchMode(ModeLocalFile);
        LocalFilePlayer *player = local();
        player->setClip(clip, paths.videoPath, paths.audioPaths);
        if (player->isOpening())
            return Outcome::Opening;
        if (player->state() != PreviewInterface::Invalid)
            player->toStart();
        return player->state() != PreviewInterface::Invalid ? Outcome::Playing : Outcome::Failed;
    }

    void chooseSource(const Qorm::ClipPtr &clip);
    // The choice after the preferred proxy was tried (or not), and the messages when nothing plays.
    void chooseAfterProxy(const Qorm::ClipPtr &clip, bool preferProxy, bool proxyFailed);
    void chooseAfterLocal(
        const Qorm::ClipPtr &clip, bool preferProxy, bool proxyFailed, const QString &videoPath, bool pathsValid);
    void tellWhyNothingPlays(
        const Qorm::ClipPtr &clip, bool preferProxy, bool proxyFailed, const QString &videoPath, bool pathsValid);
    void tellUser(const QString &text, const QString &informative);

    Preview *preview;
    MediaPlayerWidget *widget;
    PreviewPlayers *players = nullptr;
    ModalCalls *calls = nullptr;
    QPointer<LocalFilePlayer> localPlayer;
    QPointer<HttpFileStreamer> streamer;
    QPointer<AudioPreview> audioPreview;
    QPointer<SequencePlayer> sequencePlayer;
    QPointer<ControlInterface> ingestControl;
    QPointer<ControlInterface> qormPreview;
    QPointer<ControlInterface> tovaxPreview;
    PreviewMode mode = ModeNone;
    Qorm::ClipPtr currentClip;
    // Counts the changes of source, so that a late picture or proxy finds out it is stale.
    quint64 pictureRequest = 0;
    quint64 openRequest = 0;
    std::function<void()> afterFailedOpen;
    // The clip whose proxy waits to be tried again, for the source of that request.
    Qorm::ClipPtr retrying;
    quint64 retryRequest = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != widget || event->type() != ShowFrameEvent::eventType)
            return false;
        // The type is QEvent::User, which other code may post too.
        const auto *frame = dynamic_cast<ShowFrameEvent *>(event);
        if (!frame)
            return false;
        emit preview->currentTimeChanged(frame->timecode());
        emit preview->audioLevelsChanged(frame->levels());
        return true;
    }
};

void Preview::PreviewPrivate::tellUser(const QString &text, const QString &informative)
{
    ModalCalls::MessageBox box;
    box.icon = QMessageBox::Information;
    box.title = Preview::tr("File Playback");
    box.text = text;
    box.informativeText = informative;
    box.buttons = QMessageBox::Ok;
    ModalCalls::orReal(calls)->messageBox(box);
}

void Preview::PreviewPrivate::chooseSource(const Qorm::ClipPtr &clip)
{
    if (!clip || !clip->isValid()) {
        emptyLocal();
        emptyStreamer();
        return;
    }
    const bool preferProxy = Settings::instance()->value(playProxyKey(), true).toBool() && !commandHeld();
    const QString proxyName = clip->proxyFileName();
    qCDebug(lcLibrary) << "Preview::setPlaybackClip" << clip->clipName();
    qCDebug(lcLibrary) << " - qorm proxy: " << proxyName;
    qCDebug(lcLibrary) << " - local proxy:" << clip->localProxyFile();

    if (preferProxy && !proxyName.isEmpty()) {
        const Outcome outcome = playProxy(clip);
        if (outcome == Outcome::Playing)
            return;
        if (outcome == Outcome::Opening) {
            whenOpened([this, clip, preferProxy] {
                qCDebug(lcLibrary) << " - proxy failed.  falling back to local";
                chooseAfterProxy(clip, preferProxy, true);
            });
            return;
        }
        qCDebug(lcLibrary) << " - proxy failed.  falling back to local";
        chooseAfterProxy(clip, preferProxy, true);
        return;
    }
    chooseAfterProxy(clip, preferProxy, false);
}

void Preview::PreviewPrivate::chooseAfterProxy(const Qorm::ClipPtr &clip, bool preferProxy, bool proxyFailed)
{
    // A camera card may hold a proxy of the file.
    const QString localFile = clip->absoluteLocalFilePath();
    if (Device *device = DevicesMonitor::instance()->deviceContainingAbsolutePath(localFile)) {
        const QString cardProxy = device->proxyFileForVideoFile(localFile);
        if (!cardProxy.isEmpty())
            clip->setLocalProxyFilePath(cardProxy);
    }

    const MountUtils::ResolvedClipPaths paths = !clip->localProxyFile().isEmpty() && !commandHeld()
        ? MountUtils::resolvedClipProxyPathsIfAvailable(clip, MountUtils::MountedOnly)
        : MountUtils::resolvedClipPaths(clip, MountUtils::MountedOnly);
    qCDebug(lcLibrary) << " - local:" << paths.videoPath;
    const bool pathsValid = paths.isValid();
    if (pathsValid) {
        const Outcome outcome = playLocal(clip, paths);
        if (outcome == Outcome::Playing)
            return;
        if (outcome == Outcome::Opening) {
            const QString videoPath = paths.videoPath;
            whenOpened([this, clip, preferProxy, proxyFailed, videoPath] {
                chooseAfterLocal(clip, preferProxy, proxyFailed, videoPath, true);
            });
            return;
        }
    } else {
        qCDebug(lcLibrary) << " - local doesn't exist";
    }
    chooseAfterLocal(clip, preferProxy, proxyFailed, paths.videoPath, pathsValid);
}

void Preview::PreviewPrivate::chooseAfterLocal(
    const Qorm::ClipPtr &clip, bool preferProxy, bool proxyFailed, const QString &videoPath, bool pathsValid)
{
    if (!preferProxy && !clip->proxyFileName().isEmpty()) {
        qCDebug(lcLibrary) << " - falling back to proxy";
        const Outcome outcome = playProxy(clip);
        if (outcome == Outcome::Playing)
            return;
        if (outcome == Outcome::Opening) {
            whenOpened([this, clip, preferProxy, videoPath, pathsValid] {
                tellWhyNothingPlays(clip, preferProxy, true, videoPath, pathsValid);
            });
            return;
        }
        proxyFailed = true;
    }
    tellWhyNothingPlays(clip, preferProxy, proxyFailed, videoPath, pathsValid);
}

void Preview::PreviewPrivate::tellWhyNothingPlays(
    const Qorm::ClipPtr &clip, bool preferProxy, bool proxyFailed, const QString &videoPath, bool pathsValid)
{
    const QString name = clip->clipName(Qorm::Clip::UseFileName);
    // The message may let other events run; a source chosen meanwhile is not tried again.
    const quint64 request = pictureRequest;
    if (proxyFailed) {
        tellUser(Preview::tr("The proxy file for %1 is not available.").arg(clip->clipName()),
            Preview::tr("The proxy file %1 could not be opened.").arg(HttpFileStreamer::proxyFilePath(clip)));
    } else if (!preferProxy) {
        tellUser(Preview::tr("The file %1 could not be opened.").arg(name), QString());
    } else if (!Database::Util::isValidDatabaseID(clip->clipID())) {
        tellUser(pathsValid ? Preview::tr("The file at %1 could not be opened.").arg(videoPath)
                            : Preview::tr("The file %1 could not be opened.").arg(name),
            QString());
    } else if (pathsValid) {
        tellUser(
            QString(), Preview::tr("There is no proxy file for this file and '%1' could not be played").arg(videoPath));
    } else if (clip->primaryFileLocationData().mediaSpaceLocations().isEmpty()) {
        tellUser(QString(),
            Preview::tr("There is no proxy file for this file and its Media Space is not currently mounted"));
    } else {
        tellUser(QString(),
            Preview::tr("There is no proxy file for this file and it could not be located in a mounted Media Space"));
    }
    emptyLocal();
    emptyStreamer();
    if (proxyFailed && request == pictureRequest)
        tryProxyAgainLater(clip);
}

Preview::Preview(MediaPlayerWidget *widget, QObject *parent)
    : QObject(parent)
    , d(new PreviewPrivate(this, widget))
{
    widget->installEventFilter(d);
}

Preview::~Preview() = default;

void Preview::setPlayers(PreviewPlayers *players)
{
    d->players = players;
}

void Preview::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

PreviewInterface *Preview::previewInterface() const
{
    if (d->mode == ModeAudioOnly)
        return d->audio();
    return d->currentPlayer();
}

Preview::PreviewMode Preview::mode() const
{
    return d->mode;
}

void Preview::setMuted(bool muted)
{
    d->widget->setMuted(muted);
}

void Preview::setAspectRatio(const Media::AspectRatio &ratio)
{
    d->widget->setAspectRatio(ratio);
}

Media::AspectRatio Preview::aspectRatio() const
{
    return d->widget->aspectRatio();
}

void Preview::clearPreview()
{
    d->detach();
    d->switchMode(ModeNone);
    d->emptyLocal();
    d->widget->clearPicture();
    d->currentClip.reset();
}

void Preview::setLevels(Media::AudioLevels levels)
{
    d->widget->setLevels(levels);
    d->audio()->setLevels(levels);
}

void Preview::setDeviceFile(Qorm::ClipPtr clip)
{
    if (clip == d->currentClip || !d->beginClip(clip))
        return;
    if (!clip->absoluteLocalFilePath().isEmpty() && clip->clipID() != -1) {
        // No message when the file does not play.
        if (d->playLocal(clip, MountUtils::resolvedClipPaths(clip, MountUtils::MountedOnly))
            == PreviewPrivate::Outcome::Opening)
            d->whenOpened([] {});
    } else {
        d->switchMode(ModeProxyStream);
        d->chooseSource(clip);
    }
    d->finishClip(clip);
}

void Preview::setPlaybackClip(Qorm::ClipPtr clip)
{
    if (clip == d->currentClip || !d->beginClip(clip))
        return;
    if (clip->hasAudio() && !clip->hasVideo()) {
        d->switchMode(ModeAudioOnly);
        d->showThumbnail(clip);
    } else {
        d->switchMode(ModeProxyStream);
    }
    d->chooseSource(clip);
    d->finishClip(clip);
}

void Preview::setPlaybackSequence(Qorm::SequencePtr sequence)
{
    if (sequence) {
        const QList<Qorm::SequenceEntry> entries = sequence->entries();
        if (entries.size() == 1) {
            const Qorm::ClipPtr clip = entries.first().clip();
            if (clip && clip->isValid() && !clip->hasVideo()) {
                qCDebug(lcLibrary) << "Unable to set sequence with audio only clip - just setting clip";
                setPlaybackClip(clip);
                return;
            }
        }
    }
    d->detach();
    d->switchMode(ModeSequence);
    d->sequence()->setSequence(sequence);
    d->attach();
    d->currentClip.reset();
    // Nothing to play: the picture another mode left (a live capture's last frame) goes too.
    if (!sequence || !sequence->isValid())
        d->widget->clearPicture();
}

void Preview::setQormIngestSource(Ingest::Server *server, QUuid source)
{
    d->detach();
    d->switchMode(ModeQormIngest);
    d->makers()->setInputModule(d->qorm(), server, source);
    d->attach();
    if (server && !source.isNull())
        d->widget->setSpeed(1.0);
}

void Preview::setTovaxIngestSource(const PreviewDescription &description)
{
    d->detach();
    d->switchMode(ModeTovaxIngest);
    d->makers()->setPreviewDescription(
        d->tovax(), PreviewDescription(description.host, description.videoPort, description.audioPort));
    d->attach();
    if (description.isValid())
        d->widget->setSpeed(1.0);
}

void Preview::setIngestConfiguration(Ingest::CaptureConfiguration *configuration)
{
    d->detach();
    d->switchMode(ModeIngestConfiguration);
    d->makers()->setConfiguration(d->control(), configuration);
    d->attach();
    d->widget->setSpeed(1.0);
}

void Preview::setPreviewImage(Qorm::ImagePtr image)
{
    d->detach();
    d->switchMode(ModeImage);
    d->currentClip.reset();
    if (!image) {
        d->widget->push(QImage());
        return;
    }
    // The file itself when Command is held, else the preview thumbnail, else the thumbnail; what
    // is not in memory yet is read off the GUI thread.
    const QString file
        = commandHeld() ? MountUtils::mountedFilePath(image->fileLocationData(), MountUtils::MountedOnly) : QString();
    const Qorm::ImageEssenceData record = image->imageEssenceData();
    const bool previewKnown = record.previewThumbnailID().isEmpty() || !record.previewThumbnail().isNull();
    const Qorm::AssetData &asset = record.assetData();
    const bool thumbnailKnown = asset.thumbnailID().isEmpty() || !asset.thumbnail().isNull();
    if (file.isEmpty() && previewKnown && (!record.previewThumbnail().isNull() || thumbnailKnown)) {
        d->widget->push(!record.previewThumbnail().isNull() ? record.previewThumbnail() : asset.thumbnail());
        return;
    }
    d->fetchPicture([image, file] {
        QImage picture;
        if (!file.isEmpty())
            picture = UtilImage::readImageFile(file);
        if (picture.isNull())
            picture = image->previewThumbnail();
        if (picture.isNull())
            picture = image->thumbnail();
        return picture;
    });
}

void Preview::setPreviewFile(Qorm::FilePtr)
{
    d->detach();
    d->switchMode(ModeFile);
    // The display keeps what it showed.
    d->currentClip.reset();
}
