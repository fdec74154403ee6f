#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QFileInfo;

// Facts about this computer's network connections.
namespace Network {

// One interface as the reports see it; taken from QNetworkInterface, or built by tests.
struct InterfaceSnapshot
{
    struct Entry
    {
        QHostAddress ip;
        QHostAddress netmask;
        QHostAddress broadcast;
    };

    QString name;
    QString humanReadableName;
    QString hardwareAddress;
    bool up = false;
    bool loopback = false;
    QVector<Entry> entries;
};

// The system's interfaces in its own order.
QVector<InterfaceSnapshot> interfaceSnapshots();

// One line per address entry of every interface that is up and not loopback.
QString networkInfo();
QString networkInfo(const QVector<InterfaceSnapshot> &interfaces);

// A warning for every entry whose broadcast address is not of the expected form; empty when all is well.
QString networkWarnings();
QString networkWarnings(const QVector<InterfaceSnapshot> &interfaces);

// Whether the address is one of this computer's broadcast-capable addresses (127.0.0.1 is not).
bool isLocalIP(const QHostAddress &address);
bool isLocalIP(const QHostAddress &address, const QVector<InterfaceSnapshot> &interfaces);

// Whether the two denote the same address across IPv4, IPv6 and any-address forms.
bool isEqual(const QHostAddress &a, const QHostAddress &b);

// This computer's broadcast-capable addresses, without those of "docker0" and 127.0.0.1.
QList<QHostAddress> localIPs();
QList<QHostAddress> localIPs(const QVector<InterfaceSnapshot> &interfaces);
// The first of localIPs(); null when there is none.
QHostAddress firstLocalIP();

// What the system's netstat tool writes to its standard output (it gets 30 s); empty when it cannot run.
QByteArray netstat(const QStringList &arguments);

// The address the text names: an address literal as it is, else the first address the resolver gives.
// A name that does not resolve gives a null address and sets the error text.
QHostAddress lookupHost(const QString &host, QString &error);

// Volume questions of the media browser, answered from the mount table: a volume is a mount
// point of the table, and a remote one is a CIFS (SMB) or NFS mount.
//
// Where the table is read: the system's (/proc/self/mountinfo) unless a caller names another;
// an empty path goes back to the system's.
void setMountTablePath(const QString &path);
QString mountTablePath();
// The mount points of the table, in its order.
QStringList volumeRoots();
// Whether the path is a mount point of the table.
bool isVolumeRoot(const QFileInfo &info);
// Whether the volume that holds the path (the deepest mount point above it) is a network share.
bool isRemoteDrive(const QFileInfo &info);
// A remote volume's name, the last part of its mount point ("/" for the root); the absolute
// path for anything else.
QString getDisplayName(const QFileInfo &info);

} // namespace Network
