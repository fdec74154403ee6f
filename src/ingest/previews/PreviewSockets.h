#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QUuid>

class QTimer;

namespace Ingest {

// The first message on each socket of an own ingest server's live preview: "VIDEO:{id}" or
// "AUDIO:{id}" in UTF-8 behind its byte count as a 32-bit signed big-endian integer.
QByteArray previewHandshake(const QString &name, const QUuid &connectionId);

// Opens the two sockets of a live preview without waiting: each connects for up to
// QRPC::timeout() ms, then (for an own server) writes its handshake for up to 200 ms. Once both
// are settled, opened() hands both over, connected or not; the receiver owns them from then on.
// Deleted before that, it closes them. Warnings start with the label given ("IngestDisplay").
class PreviewSockets : public QObject
{
    Q_OBJECT

public:
    // A null connection id writes no handshake (the Tovax servers read none).
    PreviewSockets(const QString &label, const QHostAddress &host, quint16 videoPort, quint16 audioPort, bool handshake,
        const QUuid &connectionId, QObject *parent);
    ~PreviewSockets() override;

    // Milliseconds a handshake may take to be written.
    static constexpr int handshakeWriteMs = 200;

    void open();
    bool isOpen() const { return m_opened; }

signals:
    void opened(QTcpSocket *video, QTcpSocket *audio);

private:
    struct End
    {
        QString name;
        quint16 port = 0;
        QTcpSocket *socket = nullptr;
        QTimer *timer = nullptr;
        bool settled = false;
    };

    void start(End &end);
    void onConnected(End &end);
    void onFailed(End &end);
    void onWritten(End &end);
    void settle(End &end);

    QString m_label;
    QHostAddress m_host;
    bool m_handshake;
    QUuid m_connectionId;
    End m_video;
    End m_audio;
    bool m_opened = false;
};

} // namespace Ingest
