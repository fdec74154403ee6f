#include "playback/players/HttpFileStreamer.h"

#include "playback/players/ProxyFileServer.h"
#include "util/resourcefiles/ResourceLocation.h"

HttpFileStreamer::HttpFileStreamer(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

HttpFileStreamer::~HttpFileStreamer() = default;

QString HttpFileStreamer::proxyFilePath(const Qorm::ClipPtr &clip)
{
    const ProxyFileServer::Address server = ProxyFileServer::get();
    const QString name = clip ? clip->proxyFileName() : QString();
    return QStringLiteral("%1:%2/proxy/%3")
        .arg(server.host.toString())
        .arg(server.port)
        .arg(ProxyLocation::pathForProxyFilename(name));
}

void HttpFileStreamer::setClip(Qorm::ClipPtr) { }
