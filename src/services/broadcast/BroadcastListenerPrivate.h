#pragma once

#include "services/broadcast/BroadcastListener.h"
#include "services/netmon/IPMonitor.h"
#include "util/app/Version.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QNetworkAddressEntry>
#include <QPair>
#include <QTimer>

#include <functional>

class QUdpSocket;

class BroadcastListener::BroadcastListenerPrivate : public QObject
{
    Q_OBJECT
public:
    // One host heard broadcasting; equal by machine id and announced address.
    struct Host
    {
        QUuid id;
        QHostAddress address;
        QString hostname;
        QUuid groupId;
        QString groupName;
        int missedTicks = 0;

        bool operator==(const Host &other) const { return id == other.id && address == other.address; }
    };

    explicit BroadcastListenerPrivate(BroadcastListener *owner);

    void setEnabled(bool enabled);
    // The datagrams of one read of the socket, in order, with where each came from.
    void handleDatagrams(const QList<QPair<QByteArray, QHostAddress>> &datagrams);
    // Called with the lock held.
    void addHost(const BroadcastPacket &packet);

    quint16 port;
    QHostAddress listeningIP;
    bool ignoreLocalIPs = false;
    QTimer timer;
    QUuid groupId;
    QString groupName;
    Version listeningVersion;
    bool stateChangeRecovery = false;
    BroadcastListener *owner;
    QList<QNetworkAddressEntry> localEntries;
    IPMonitor ipMonitor;
    QUdpSocket *socket = nullptr;
    QMutex mutex;
    QList<Host> hosts_;

public slots:
    void onNetworkEntryAdded(const QNetworkAddressEntry &e);
    void onNetworkEntryRemoved(const QNetworkAddressEntry &e);
    void onStateChanged(QAbstractSocket::SocketState state);
    void onReadyRead();
    void onTimerTimeout();

private:
    // Signals wait here while the lock is held and go out once it is released, in order.
    void post(std::function<void()> emission);
    void log(const QString &text);
    void flush();

    QList<std::function<void()>> m_pending;
};
