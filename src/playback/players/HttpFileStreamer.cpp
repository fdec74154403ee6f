#include "playback/players/HttpFileStreamer.h"
#include "LibraryLogging.h"

#include "media/core/TimecodePeriod.h"
#include "playback/inputs/MediaInput.h"
#include "playback/players/ProxyFileServer.h"
#include "records/assets/VideoEssenceData.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QDebug>
#include <QUrl>

HttpFileStreamer::HttpFileStreamer(MediaPlayerWidget *widget, QObject *parent)
    : FilePlayer(widget, parent)
{
}

HttpFileStreamer::~HttpFileStreamer()
{
    qCDebug(lcLibrary) << "HttpFileStreamer DTOR";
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
    followClip(false);
    if (!clip || !clip->isValid()) {
        reset();
        emit stateChanged(Invalid);
        return;
    }
    const QString name = clip->proxyFileName();
    qCDebug(lcLibrary) << "HttpFileStreamer::setFile" << name;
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
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server.host.toString());
    url.setPort(server.port);
    url.setPath(QStringLiteral("/proxy/") + ProxyLocation::pathForProxyFilename(name));

    MediaInput *input = MediaInput::createProxyInput(url);
    if (!input->init()) {
        qCWarning(lcLibrary) << "HttpFileStreamer::setFile: failed to initialise input:" << name << input;
        delete input;
        reset();
        return;
    }
    const QList<Qorm::VideoEssenceData> video = clip->clipData().videoEssence();
    if (!video.isEmpty() && video.first().displayAspectRatio().isValid())
        input->setDisplayAspectRatio(video.first().displayAspectRatio());
    m_clip = clip;
    followClip(true);
    setInputWithoutDelayFilter(input);
    setFile(name);
    refreshClipDuration();
}

void HttpFileStreamer::reset()
{
    followClip(false);
    FilePlayer::reset();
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
    disconnect(m_clip.data(), &Qorm::Asset::valueChanged, this, &HttpFileStreamer::onClipChanged);
    if (follow)
        connect(m_clip.data(), &Qorm::Asset::valueChanged, this, &HttpFileStreamer::onClipChanged);
}
