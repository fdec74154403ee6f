/*
 * Turns a description of host and two ports into an installed socket pair, with no request to a
 * server beforehand. A changed description drops the old input and any sockets still opening
 * before the new ones start, and the opening state lasts until opened() arrives.
 */
#include "ingest/previews/TovaxPreview.h"

#include "ingest/previews/PreviewSockets.h"

#include <QPointer>

namespace Ingest {

class TovaxPreview::TovaxPreviewImpl : public QObject
{
public:
    explicit TovaxPreviewImpl(TovaxPreview *preview)
        : QObject(preview)
        , preview(preview)
    {
    }

    TovaxPreview *preview;
    // Empty until a description is given: no address, both ports 0.
    PreviewDescription description {QHostAddress(), 0, 0};
    QPointer<PreviewSockets> sockets;
};

TovaxPreview::TovaxPreview(MediaPlayerWidget *widget, QObject *parent)
    : Display(widget, parent)
    , d(new TovaxPreviewImpl(this))
{
}

// The private object is a child of this one and any opener a child of that, so the base destructor
// removes both.
TovaxPreview::~TovaxPreview() = default;

PreviewDescription TovaxPreview::previewDescription() const
{
    return d->description;
}

void TovaxPreview::setPreviewDescription(const PreviewDescription &description)
{
    // Returning here keeps the running picture; going on would reconnect it.
    if (description.host == d->description.host && description.videoPort == d->description.videoPort
        && description.audioPort == d->description.audioPort)
        return;
    reset();
    delete d->sockets;
    d->description = description;
    // All three parts are needed: a host with video port 5000 but audio port 0 opens nothing.
    if (!description.host.isNull() && description.videoPort != 0 && description.audioPort != 0) {
        auto *sockets = new PreviewSockets(QStringLiteral("TovaxPreview"), description.host, description.videoPort,
            description.audioPort, false, QUuid(), d);
        d->sockets = sockets;
        connect(sockets, &PreviewSockets::opened, d, [this, sockets](QTcpSocket *video, QTcpSocket *audio) {
            sockets->deleteLater();
            installSockets(video, audio);
            setOpening(false);
        });
        // Set before open(), so that the false from the opened() handler comes last.
        setOpening(true);
        sockets->open();
    } else {
        setOpening(false);
    }
    emit stateChanged(state());
}

} // namespace Ingest
