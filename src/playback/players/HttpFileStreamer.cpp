/*
 * Turns a clip into a proxy URL, opens a reader on it and hands that to the player. setClip opens
 * either on the calling thread or on a pool worker, and both ways meet in adopt(). m_opening names
 * the one background open that still counts, so a result that comes after reset() or a newer
 * setClip is dropped. Once adopted, the clip's change signal drives further refreshes of the
 * range.
 */
#include "playback/players/HttpFileStreamer.h"
#include "LibraryLogging.h"

#include "media/core/TimecodePeriod.h"
#include "playback/inputs/MediaInput.h"
#include "playback/players/ProxyFileServer.h"
#include "records/assets/VideoEssenceData.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/thread/Cancellation.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QMutex>
#include <QUrl>
#include <QtConcurrent>

// What a background open shares with its worker: the player may go, or move on, meanwhile.
struct HttpFileStreamer::Opening : FilePlayer::BackgroundOpening
{
    // Held here while the open runs: m_clip stays null, and no clip is followed, until adopt().
    Qorm::ClipPtr clip;
    QString name;
    // Ends the open's requests when the player gives it up: a server that never answers holds
    // neither the pool's thread nor the program's end.
    std::shared_ptr<Thread::Cancellation> cancellation = std::make_shared<Thread::Cancellation>();
};

HttpFileStreamer::HttpFileStreamer(MediaPlayerWidget *widget, QObject *parent)
    : FilePlayer(widget, parent)
{
}

// The worker may outlive the player: it holds the Opening and the URL, never the player itself.
HttpFileStreamer::~HttpFileStreamer()
{
    qCDebug(lcLibrary) << "HttpFileStreamer DTOR";
    abandonOpening();
    followClip(false);
}

QString HttpFileStreamer::proxyFilePath(const Qorm::ClipPtr &clip)
{
    const ProxyFileServer::Address server = ProxyFileServer::resolve();
    const QString name = clip ? clip->proxyFileName() : QString();
    return QStringLiteral("%1:%2/proxy/%3")
        .arg(server.host.toString())
        .arg(server.port)
        .arg(ProxyLocation::pathForProxyFilename(name));
}

bool HttpFileStreamer::isRecording() const
{
    return m_clip && m_clip->isRecording();
}

void HttpFileStreamer::setClip(Qorm::ClipPtr clip)
{
    // Works on m_clip, so it must run while that is still the previous clip.
    followClip(false);
    if (!clip || !clip->isValid()) {
        reset();
        emit stateChanged(Invalid);
        return;
    }
    const QString name = clip->proxyFileName();
    qCDebug(lcLibrary) << "HttpFileStreamer::setFile" << name;
    // file() is set only in adopt(). During a background open it is still empty, so setting the
    // same clip again gives up that open and starts another.
    if (name == file()) {
        qCDebug(lcLibrary) << "HttpFileStreamer::setFile - file unchanged";
        followClip(true);
        refreshClipDuration();
        return;
    }
    reset();
    if (name.isEmpty()) {
        emit stateChanged(Invalid);
        return;
    }
    const ProxyFileServer::Address server = ProxyFileServer::resolve();
    if (server.host.isNull()) {
        qCWarning(lcLibrary) << "HttpFileStreamer::setFile: address of proxy file server is empty";
        emit stateChanged(Invalid);
        return;
    }
    // Set part by part, so that QUrl encodes a character such as # in the file name instead of
    // reading it as the start of a fragment.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server.host.toString());
    url.setPort(server.port);
    url.setPath(QStringLiteral("/proxy/") + ProxyLocation::pathForProxyFilename(name));

    if (m_openInBackground) {
        openInBackground(clip, name, url);
        return;
    }
    MediaInput *input = MediaInput::createProxyInput(url);
    if (!input->init()) {
        qCWarning(lcLibrary) << "HttpFileStreamer::setFile: failed to initialise input:" << name << input;
        delete input;
        reset();
        return;
    }
    adopt(clip, name, input);
}

// The input gets its aspect ratio before the player thread can see it. m_clip comes before
// followClip and refreshClipDuration, which do nothing without it.
void HttpFileStreamer::adopt(const Qorm::ClipPtr &clip, const QString &name, MediaInput *input)
{
    const QList<Qorm::VideoEssenceData> video = clip->clipData().videoEssence();
    if (!video.isEmpty() && video.first().displayAspectRatio().isValid())
        input->setDisplayAspectRatio(video.first().displayAspectRatio());
    m_clip = clip;
    followClip(true);
    swapInput(input);
    setFile(name);
    refreshClipDuration();
}

void HttpFileStreamer::openInBackground(const Qorm::ClipPtr &clip, const QString &name, const QUrl &url)
{
    auto opening = std::make_shared<Opening>();
    opening->clip = clip;
    opening->name = name;
    m_opening = opening;
    if (widget())
        widget()->setCursor(Qt::BusyCursor);
    auto *watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so that a worker that ends at once is still noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, opening] {
        watcher->deleteLater();
        // An open that was given up still finishes, and is ignored here. The captured pointer
        // keeps its Opening alive, so a newer one cannot have the same address.
        if (opening == m_opening)
            finishOpening();
    });
    // The reader is made and opened on the worker, over the block cache's HTTP requests.
    watcher->setFuture(QtConcurrent::run([opening, url] {
        // Declared before the input, so it is still in force when an input that nobody takes is
        // deleted.
        const Thread::Cancellation::Scope scope(opening->cancellation);
        std::unique_ptr<MediaInput> input(MediaInput::createProxyInput(url));
        if (!input->init())
            input.reset();
        // The flag and the pointer change under one lock, which gives the input one owner: the
        // Opening, or this worker, which then deletes it.
        QMutexLocker lock(&opening->mutex);
        if (!opening->abandoned)
            opening->input = input.release();
    }));
}

void HttpFileStreamer::finishOpening()
{
    // Cleared first, so that the reset() below finds no open to abandon and isOpening() is already
    // false when openFinished is emitted.
    const std::shared_ptr<Opening> opening = std::move(m_opening);
    m_opening.reset();
    MediaInput *input = endOpening(*opening);
    if (!input) {
        qCWarning(lcLibrary) << "HttpFileStreamer::setFile: failed to initialise input:" << opening->name;
        reset();
        emit openFinished(false);
        return;
    }
    adopt(opening->clip, opening->name, input);
    emit openFinished(true);
}

void HttpFileStreamer::abandonOpening()
{
    if (!m_opening)
        return;
    const std::shared_ptr<Opening> opening = std::move(m_opening);
    m_opening.reset();
    MediaInput *input = endOpening(*opening);
    // By now the open is marked abandoned, so whatever the worker still gets is thrown away.
    opening->cancellation->cancel();
    // The worker and the watcher's handler may hold the Opening for a while yet; the clip is let
    // go here, not whenever and on whatever thread they end.
    opening->clip.reset();
    delete input;
}

void HttpFileStreamer::reset()
{
    abandonOpening();
    followClip(false);
    FilePlayer::reset();
    // With the name empty, the next setClip opens the proxy again even if it is the same one.
    setFile(QString());
    m_clip.reset();
}

void HttpFileStreamer::onClipChanged(Qorm::Field field)
{
    if (field == Qorm::FieldRecording) {
        emit stateChanged(state());
    } else if (field == Qorm::FieldIndexFile) {
        if (FrameInput *in = input())
            in->refresh();
        refreshClipDuration();
    }
}

void HttpFileStreamer::refreshClipDuration()
{
    if (!m_clip || !m_clip->isValid())
        return;
    // For the log only, 0 without an input; the range never depends on it.
    const qint64 proxyFrames = input() ? input()->frameCount() : 0;
    const Media::Timecode start = m_clip->timecodeStart();
    const Media::Timecode end = m_clip->timecodeEnd();
    const qint64 duration = Media::TimecodePeriod(start, end).totalInclusiveFrames();
    setRange(start.totalFrames(), duration, start.frameRate());
    qCDebug(lcLibrary) << "start:      " << start;
    qCDebug(lcLibrary) << "end:        " << end;
    qCDebug(lcLibrary) << "framerate:  " << start.frameRate();
    qCDebug(lcLibrary) << "framecount (clip): " << duration;
    qCDebug(lcLibrary) << "framecount (proxy): " << proxyFrames;
}

void HttpFileStreamer::followClip(bool follow)
{
    if (!m_clip)
        return;
    // Disconnects even when about to connect, so that repeated calls leave one connection and one
    // onClipChanged per change.
    disconnect(m_clip.data(), &Qorm::Asset::valueChanged, this, &HttpFileStreamer::onClipChanged);
    if (follow)
        connect(m_clip.data(), &Qorm::Asset::valueChanged, this, &HttpFileStreamer::onClipChanged);
}
