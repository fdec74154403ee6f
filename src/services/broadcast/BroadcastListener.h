#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

class BroadcastPacket;
class Version;

// Receives the UDP announcements of the servers on one port, drops malformed ones and those
// of another server group or release, reports every accepted packet, and tracks the hosts
// heard so that it can report when one starts and when one falls silent. Lives in the
// thread that owns it; its signals are emitted with no lock held, so receivers may call
// back into it.
class BroadcastListener : public QObject
{
    Q_OBJECT
public:
    class BroadcastListenerPrivate;

    explicit BroadcastListener(QObject *parent = nullptr);
    ~BroadcastListener() override;

    void setEnabled(bool enabled);

    // Take effect at the next enabling.
    void setPort(quint16 port);
    quint16 port() const;
    void setListeningIP(const QHostAddress &address);
    QHostAddress listeningIP() const;

    // A null group accepts every group.
    void setListeningBroadcastGroup(const QUuid &groupId, const QString &groupName);
    // An invalid version accepts every version.
    void setListeningVersion(const Version &version);
    // The host time-out tick in milliseconds.
    void setTimeout(int milliseconds);
    void setIgnoreLocalIPs(bool ignore);
    void setStateChangeRecovery(bool recover);

    // This machine's addresses as the address monitor reports them.
    bool isLocalIP(const QHostAddress &address) const;
    QList<QHostAddress> localIPs() const;

signals:
    void broadcastPacketReceived(const BroadcastPacket &packet);
    void broadcastingStarted(const QHostAddress &hostIp, const QUuid &hostId);
    void broadcastingStopped(const QHostAddress &hostIp, const QUuid &hostId);
    void logMessage(QString log);

private:
    BroadcastListenerPrivate *d;
};
