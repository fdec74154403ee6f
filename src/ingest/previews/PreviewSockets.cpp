/*
 * Drives a video and an audio socket through connecting and an optional handshake, purely by
 * signals and timers. Each end runs on its own from start() to settle(), whether it succeeds,
 * fails or times out. The second end to settle triggers the single opened() signal, with which
 * ownership of both sockets passes to the receiver.
 */
#include "ingest/previews/PreviewSockets.h"

#include "LibraryLogging.h"
#include "services/rpc/ConnectionSettings.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace Ingest {

QByteArray previewHandshake(const QString &name, const QUuid &connectionId)
{
    // The id's text has 38 characters with its braces, so "VIDEO:" plus id makes 44 bytes and the
    // prefix is 00 00 00 2C.
    const QByteArray text = QStringLiteral("%1:%2").arg(name, connectionId.toString()).toUtf8();
    char length[4];
    qToBigEndian(qint32(text.size()), length);
    return QByteArray(length, 4) + text;
}

PreviewSockets::PreviewSockets(const QString &label, const QHostAddress &host, quint16 videoPort, quint16 audioPort,
    bool handshake, const QUuid &connectionId, QObject *parent)
    : QObject(parent)
    , m_label(label)
    , m_host(host)
    , m_handshake(handshake)
    , m_connectionId(connectionId)
{
    m_video.name = QStringLiteral("VIDEO");
    m_video.port = videoPort;
    m_audio.name = QStringLiteral("AUDIO");
    m_audio.port = audioPort;
}

PreviewSockets::~PreviewSockets()
{
    // Not handed over yet: still ours.
    if (!m_opened) {
        // Both are null if open() was never called, which delete accepts.
        delete m_video.socket;
        delete m_audio.socket;
    }
}

void PreviewSockets::open()
{
    start(m_video);
    start(m_audio);
}

void PreviewSockets::start(End &end)
{
    // No parent, since the socket is to outlive this object once handed over.
    end.socket = new QTcpSocket;
    end.timer = new QTimer(this);
    end.timer->setSingleShot(true);
    // One timer serves both phases: still unconnected means the connection timed out, connected
    // means the handshake did. Capturing the end by reference works because both ends are members.
    connect(end.timer, &QTimer::timeout, this, [this, &end] {
        if (end.socket->state() == QAbstractSocket::ConnectedState)
            onWritten(end);
        else
            onFailed(end);
    });
    connect(end.socket, &QTcpSocket::connected, this, [this, &end] { onConnected(end); });
    connect(end.socket, &QAbstractSocket::errorOccurred, this, [this, &end] {
        if (end.socket->state() != QAbstractSocket::ConnectedState)
            onFailed(end);
    });
    connect(end.socket, &QTcpSocket::bytesWritten, this, [this, &end] {
        // bytesWritten can report a part of the message; the end settles once the buffer is empty.
        if (end.socket->bytesToWrite() == 0)
            onWritten(end);
    });
    end.timer->start(QRPC::timeout());
    end.socket->connectToHost(m_host, end.port, QIODevice::ReadWrite);
}

void PreviewSockets::onConnected(End &end)
{
    if (end.settled)
        return;
    if (!m_handshake) {
        settle(end);
        return;
    }
    // Restarting replaces what is left of the connection limit with the shorter write limit.
    end.timer->start(handshakeWriteMs);
    end.socket->write(previewHandshake(end.name, m_connectionId));
}

void PreviewSockets::onFailed(End &end)
{
    if (end.settled)
        return;
    qCWarning(lcLibrary).noquote() << m_label + QStringLiteral(": failed to connect to socket:") << m_host.toString()
                                   << end.port;
    settle(end);
}

// Called when the handshake is out, or when its time is up.
void PreviewSockets::onWritten(End &end)
{
    if (end.settled)
        return;
    if (end.socket->bytesToWrite() > 0)
        qCWarning(lcLibrary).noquote() << m_label + QStringLiteral(": failed to write connection id to socket");
    settle(end);
}

void PreviewSockets::settle(End &end)
{
    // Marks the end first, so a late timeout or signal finds it settled and cannot hand over
    // twice.
    end.settled = true;
    end.timer->stop();
    // From here the socket is the frame input's; it keeps none of these connections.
    disconnect(end.socket, nullptr, this, nullptr);
    if (!m_video.settled || !m_audio.settled)
        return;
    // Set before the signal: a receiver deleting this object in its slot must not have the
    // destructor delete the sockets it has just received.
    m_opened = true;
    emit opened(m_video.socket, m_audio.socket);
}

} // namespace Ingest
