/*
 * Brings up a server-side preview in a chain of asynchronous steps: make an output module, ask for
 * the streaming port, open the sockets, install them as input. Each reply starts the next step,
 * after checking that the preview still exists and that its request is still current. The counters
 * epoch and storesAsked make that check, while creating, askingPort and sockets together tell
 * whether the picture is still opening. A lost connection forgets the module, and a restored one
 * starts the chain again.
 */
#include "ingest/previews/QormPreview.h"

#include "LibraryLogging.h"
#include "ingest/previews/PreviewSockets.h"
#include "ingest/previews/ReplyFailed.h"
#include "ingest/servers/Server.h"
#include "services/iingest/IngestServer.h"
#include "services/rpc/Exception.h"

#include <QPointer>
#include <QVariantMap>

namespace Ingest {

class QormPreview::QormPreviewImpl : public QObject
{
public:
    explicit QormPreviewImpl(QormPreview *preview)
        : QObject(preview)
        , preview(preview)
    {
    }
    ~QormPreviewImpl() override { destroyOutputModule(); }

    // The server pointer turns null when the server is deleted, so requests go out only after this
    // check or an equal one.
    bool serverUp() const { return server && server->connected() && server->server(); }

    // Only while the output module id is null. The input is connected, and the sockets opened,
    // once the server has answered.
    void createOutputModule()
    {
        if (creating)
            return;
        // The same id goes to the server in the config and later down both sockets in the
        // handshake, so it must not change in between.
        connectionId = QUuid::createUuid();
        if (!serverUp()) {
            qCWarning(lcLibrary) << "not connected to server";
            qCWarning(lcLibrary) << "failed to create raw socket output module";
            connectionId = QUuid();
            return;
        }
        QVariantMap config;
        config.insert(QStringLiteral("connection-id"), connectionId.toString());
        creating = true;
        preview->setOpening(true);
        // The reply compares this copy with the counter. Asked at 3, a change of server raises it
        // to 5, once in dropPending() and once in destroyOutputModule(), and the new module's id
        // is not taken over.
        const quint64 asked = epoch;
        QPointer<QormPreviewImpl> self(this);
        server->server()->createOutputModuleAsync(
            QStringLiteral("rawsocket"), QString(), config, [self, asked](const QRPC::Reply<QUuid> &reply) {
                if (!self)
                    return;
                self->creating = false;
                if (asked != self->epoch) {
                    // Made for a server or connection left since: not ours to keep.
                    if (reply.ok() && !reply.get().isNull() && self->server && self->server->server())
                        self->destroyRemote(self->server, reply.get());
                    self->updateOpening();
                    return;
                }
                // get() throws on a refusal, so it is called here only after replyFailed() has
                // ruled one out.
                self->outputModule = replyFailed(lcLibrary(), reply, "[createOutputModule] - caught exception:")
                    ? QUuid()
                    : reply.get();
                if (self->outputModule.isNull()) {
                    // A refusal has already been logged; this covers an answer that succeeded with
                    // a null id.
                    if (reply.ok())
                        qCWarning(lcLibrary) << "failed to create raw socket output module";
                    self->connectionId = QUuid();
                    self->updateOpening();
                    return;
                }
                // creating is already false, but createStores() raises askingPort before
                // updateOpening() runs, so the opening state does not flicker between the steps.
                self->preview->createStores();
                self->connectInputToOutput();
                self->updateOpening();
            });
    }

    // Fire and forget: the module is the server's business once we have let go of it.
    static void destroyRemote(Server *server, const QUuid &output)
    {
        iingest::IngestServer *stub = server->server();
        // The callbacks capture nothing of the preview, so they may run after it is gone.
        stub->disconnectOutputAsync(output, [](const QRPC::Reply<void> &) {});
        stub->destroyOutputModuleAsync(output, [](const QRPC::Reply<void> &reply) {
            replyFailed(lcLibrary(), reply, "[destroyOutputModule] - caught exception:");
        });
    }

    void destroyOutputModule()
    {
        // Raised even without a module: one still being made has no id here yet, and its reply
        // must count as stale.
        ++epoch;
        if (outputModule.isNull())
            return;
        if (serverUp())
            destroyRemote(server, outputModule);
        else
            qCWarning(lcLibrary) << "not connected to server";
        outputModule = QUuid();
        connectionId = QUuid();
    }

    void connectInputToOutput()
    {
        if (!serverUp()) {
            qCWarning(lcLibrary) << "not connected to server";
            return;
        }
        server->server()->connectInputToOutputAsync(inputModule, outputModule, [](const QRPC::Reply<void> &reply) {
            replyFailed(lcLibrary(), reply, "[connectInputToOutput] - caught exception:");
        });
    }

    void updateOpening() { preview->setOpening(creating || askingPort || sockets); }

    // A new connection, server or module: what is on its way for the old one is dropped.
    void dropPending()
    {
        ++epoch;
        ++storesAsked;
        askingPort = false;
        // Deleting the opener closes sockets it has not handed over; installed ones are no longer
        // its own.
        delete sockets;
        sockets = nullptr;
        updateOpening();
    }

    void onServerConnectionChanged(bool connected)
    {
        if (!connected) {
            dropPending();
            preview->reset();
            // The ids are only forgotten, as there is no connection left to send a destroy request
            // over.
            outputModule = QUuid();
            connectionId = QUuid();
            return;
        }
        if (inputModule.isNull())
            return;
        if (outputModule.isNull())
            createOutputModule();
        else
            connectInputToOutput();
    }

    void onServerJobsChanged()
    {
        // Read before state() is called, because state() overwrites it. Going from Invalid to
        // Recording emits the signal; a job change for another input leaves both equal and emits
        // nothing.
        const State before = lastState;
        const State now = preview->state();
        if (now != before)
            emit preview->stateChanged(now);
    }

    QormPreview *preview;
    QPointer<Server> server;
    QUuid inputModule;
    QUuid outputModule;
    QUuid connectionId;
    mutable State lastState = Invalid;
    // Counts the changes that make replies under way stale.
    quint64 epoch = 0;
    // Numbers the port requests. If createStores() runs twice, the requests carry 1 and 2; reply 1
    // finds 2 and is dropped, and only reply 2 opens sockets.
    quint64 storesAsked = 0;
    bool creating = false;
    // The streaming port is asked: the picture is still opening until the sockets are in.
    bool askingPort = false;
    PreviewSockets *sockets = nullptr;
};

QormPreview::QormPreview(MediaPlayerWidget *widget, QObject *parent)
    : Display(widget, parent)
    , d(new QormPreviewImpl(this))
{
}

QormPreview::~QormPreview()
{
    // Before the base goes: the private object still asks the server through this preview.
    delete d;
}

Server *QormPreview::server() const
{
    return d->server;
}

QUuid QormPreview::inputModule() const
{
    return d->inputModule;
}

QUuid QormPreview::outputModule() const
{
    return d->outputModule;
}

QUuid QormPreview::connectionId() const
{
    return d->connectionId;
}

PreviewInterface::State QormPreview::state() const
{
    d->lastState = d->server && d->server->isSourceBeingRecorded(d->inputModule) ? Recording : Invalid;
    return d->lastState;
}

void QormPreview::setInputModule(Server *server, const QUuid &source)
{
    // Also done when the same server is handed again, or the connects below would double each
    // notification.
    if (d->server)
        disconnect(d->server, nullptr, d, nullptr);
    if (!server || server != d->server) {
        d->dropPending();
        reset();
        // Must come before the server is replaced, as the destroy request goes to the server still
        // stored.
        d->destroyOutputModule();
    }
    d->server = server;
    d->inputModule = source;
    if (server) {
        if (!source.isNull()) {
            if (d->outputModule.isNull())
                d->createOutputModule();
            else
                d->connectInputToOutput();
        }
        connect(
            server, &Server::connectionChanged, d, [this](bool connected) { d->onServerConnectionChanged(connected); });
        connect(server, &Server::recordingJobsChanged, d, [this] { d->onServerJobsChanged(); });
    }
    emit stateChanged(state());
}

void QormPreview::createStores()
{
    reset();
    delete d->sockets;
    d->sockets = nullptr;
    d->askingPort = false;
    if (d->inputModule.isNull() || !d->serverUp()) {
        d->updateOpening();
        return;
    }
    // Host and id are copied now, so the reply works with the values that were current when the
    // port was asked.
    const QHostAddress host = d->server->host();
    const QUuid connectionId = d->connectionId;
    const quint64 asked = ++d->storesAsked;
    QPointer<QormPreviewImpl> self(d);
    d->askingPort = true;
    setOpening(true);
    // The port is the server's to say; asked each time, as it may have restarted elsewhere.
    d->server->server()->streamingPortAsync([self, host, connectionId, asked](const QRPC::Reply<qint32> &reply) {
        // Leaves askingPort alone: it was cleared by dropPending() or belongs to a newer request.
        if (!self || asked != self->storesAsked) {
            if (self)
                self->updateOpening();
            return;
        }
        self->askingPort = false;
        // After a refusal the port is 0 and the opener still runs, since its opened() signal is
        // what ends the opening state.
        const quint16 port
            = replyFailed(lcLibrary(), reply, "[streamingPort] - caught exception:") ? 0 : quint16(reply.get());
        // Video and audio share the one port; the name in the handshake tells them apart.
        auto *sockets = new PreviewSockets(QStringLiteral("IngestDisplay"), host, port, port, true, connectionId, self);
        self->sockets = sockets;
        connect(sockets, &PreviewSockets::opened, self, [self, sockets](QTcpSocket *video, QTcpSocket *audio) {
            self->sockets = nullptr;
            // Deleted later because its own signal is still being delivered.
            sockets->deleteLater();
            self->preview->installSockets(video, audio);
            self->updateOpening();
        });
        sockets->open();
    });
}

} // namespace Ingest
