/*
 * Answers questions about network interfaces, host names and mounted volumes. The interface
 * functions come in pairs: one takes a fresh snapshot of the system and passes it to the other,
 * which works on that snapshot alone. The volume functions turn a path into clean absolute text,
 * read the mount table anew on each call and compare texts. Their only shared state is the table's
 * path, guarded by a mutex.
 */
#include "util/network/Network.h"

#include "util/files/MountTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QProcess>
#include <QStringList>

namespace Network {

QVector<InterfaceSnapshot> interfaceSnapshots()
{
    QVector<InterfaceSnapshot> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    result.reserve(interfaces.size());
    for (const QNetworkInterface &iface : interfaces) {
        InterfaceSnapshot snapshot;
        snapshot.name = iface.name();
        snapshot.humanReadableName = iface.humanReadableName();
        snapshot.hardwareAddress = iface.hardwareAddress();
        snapshot.up = iface.flags().testFlag(QNetworkInterface::IsUp);
        snapshot.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            snapshot.entries.append({entry.ip(), entry.netmask(), entry.broadcast()});
        result.append(snapshot);
    }
    return result;
}

// Filters the two text reports only; isLocalIP and localIPs also look at interfaces that are down
// and judge entry by entry with isBroadcastEntry.
static bool isReported(const InterfaceSnapshot &iface)
{
    return iface.up && !iface.loopback;
}

QString networkInfo()
{
    return networkInfo(interfaceSnapshots());
}

QString networkInfo(const QVector<InterfaceSnapshot> &interfaces)
{
    QString text;
    for (const InterfaceSnapshot &iface : interfaces) {
        if (!isReported(iface))
            continue;
        for (const InterfaceSnapshot::Entry &entry : iface.entries) {
            text += iface.humanReadableName + QLatin1String(" : ") + iface.hardwareAddress + QLatin1String(" : ")
                + entry.ip.toString() + QLatin1String(" / ") + entry.netmask.toString();
            if (!entry.broadcast.isNull())
                text += QLatin1String(" : broadcast - ") + entry.broadcast.toString();
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QString networkWarnings()
{
    return networkWarnings(interfaceSnapshots());
}

QString networkWarnings(const QVector<InterfaceSnapshot> &interfaces)
{
    QString text;
    for (const InterfaceSnapshot &iface : interfaces) {
        if (!isReported(iface))
            continue;
        for (const InterfaceSnapshot::Entry &entry : iface.entries) {
            if (entry.broadcast.isNull())
                continue;
            // The check compares texts on purpose: it flags networks wider than a /24.
            const QString ip = entry.ip.toString();
            const QString prefix = ip.left(ip.lastIndexOf(QLatin1Char('.')));
            const QString actual = entry.broadcast.toString();
            if (actual.endsWith(QLatin1String("255")) && actual.startsWith(prefix))
                continue;
            text += QLatin1String("\nUnexpected broadcast IP for ") + ip + QLatin1Char('\n');
            text += QLatin1String(" Expected: '") + prefix + QLatin1String(".255'\n");
            text += QLatin1String(" Actual:   '") + actual + QLatin1String("'\n");
        }
    }
    return text;
}

static bool isBroadcastEntry(const InterfaceSnapshot::Entry &entry)
{
    static const QHostAddress loopback(QHostAddress::LocalHost);
    // IPv6 has no broadcast, so entries with IPv6 addresses fail here and are never counted as
    // local.
    return !entry.broadcast.isNull() && entry.ip != loopback;
}

bool isLocalIP(const QHostAddress &address)
{
    return isLocalIP(address, interfaceSnapshots());
}

bool isLocalIP(const QHostAddress &address, const QVector<InterfaceSnapshot> &interfaces)
{
    // Every interface counts here, "docker0" included.
    for (const InterfaceSnapshot &iface : interfaces) {
        for (const InterfaceSnapshot::Entry &entry : iface.entries) {
            if (isBroadcastEntry(entry) && isEqual(entry.ip, address))
                return true;
        }
    }
    return false;
}

// The 32-bit IPv4 form: the embedded address of an IPv4-mapped IPv6 address, 0 for other IPv6 addresses.
static quint32 ipv4Value(const QHostAddress &address)
{
    return address.toIPv4Address();
}

static bool isEqualOrdered(const QHostAddress &a, const QHostAddress &b)
{
    const QAbstractSocket::NetworkLayerProtocol pa = a.protocol();
    const QAbstractSocket::NetworkLayerProtocol pb = b.protocol();
    // A null address has the unknown protocol and equals only another null address; without this
    // test it would reach the numeric comparison below as 0.
    if (pa == QAbstractSocket::UnknownNetworkLayerProtocol || pb == QAbstractSocket::UnknownNetworkLayerProtocol)
        return pa == pb;
    if (pa == QAbstractSocket::AnyIPProtocol) {
        if (pb == QAbstractSocket::AnyIPProtocol)
            return true;
        if (pb == QAbstractSocket::IPv4Protocol)
            return b.toIPv4Address() == 0;
        const Q_IPV6ADDR bytes = b.toIPv6Address();
        return bytes[0] == 0 && bytes[1] == 0;
    }
    if (pa == pb) {
        if (pa == QAbstractSocket::IPv4Protocol)
            return a.toIPv4Address() == b.toIPv4Address();
        return a.isEqual(b, QHostAddress::StrictConversion);
    }
    return ipv4Value(a) == ipv4Value(b);
}

bool isEqual(const QHostAddress &a, const QHostAddress &b)
{
    // The any-address rules are written for it on the left; the result does not depend on the order.
    if (b.protocol() == QAbstractSocket::AnyIPProtocol)
        return isEqualOrdered(b, a);
    return isEqualOrdered(a, b);
}

QList<QHostAddress> localIPs()
{
    return localIPs(interfaceSnapshots());
}

QList<QHostAddress> localIPs(const QVector<InterfaceSnapshot> &interfaces)
{
    QList<QHostAddress> result;
    for (const InterfaceSnapshot &iface : interfaces) {
        if (iface.name == QLatin1String("docker0"))
            continue;
        for (const InterfaceSnapshot::Entry &entry : iface.entries) {
            if (isBroadcastEntry(entry))
                result.append(entry.ip);
        }
    }
    return result;
}

QHostAddress firstLocalIP()
{
    const QList<QHostAddress> ips = localIPs();
    // The order is that of the system's interfaces and their entries, so the result can change
    // when interfaces come or go.
    return ips.isEmpty() ? QHostAddress() : ips.first();
}

QByteArray netstat(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("netstat"), arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return QByteArray();
    process.waitForFinished(30000);
    // Read before the process is killed, so a run that exceeds its time still returns what it had
    // written by then.
    const QByteArray output = process.readAllStandardOutput();
    if (process.state() != QProcess::NotRunning) {
        // The process must have ended before the QProcess is destroyed at the end of this
        // function, hence the second wait after the kill.
        process.kill();
        process.waitForFinished();
    }
    return output;
}

QHostAddress lookupHost(const QString &host, QString &error)
{
    QHostAddress address;
    // A literal is taken without asking the resolver; the lookup below blocks the calling thread
    // until it is answered.
    if (address.setAddress(host))
        return address;
    const QHostInfo info = QHostInfo::fromName(host);
    const QList<QHostAddress> addresses = info.addresses();
    if (!addresses.isEmpty())
        return addresses.first();
    // Both texts go into one arg call, so a "%2" inside the host name is not taken for a
    // placeholder. The error text is left untouched on success.
    error = QStringLiteral("dns lookup failed for host %1. %2").arg(host, info.errorString());
    return QHostAddress();
}

namespace {

// Guards gMountTablePath, which setMountTablePath may replace while another thread reads it. The
// lock is released before the table itself is read.
QMutex gMountTableMutex;
QString gMountTablePath;

// The deepest mount point that holds the path; an empty entry when none does.
MountEntry volumeHolding(const QString &path)
{
    MountEntry found;
    for (const MountEntry &entry : MountTable::read(mountTablePath())) {
        const QString &point = entry.mountPoint;
        // The character after the mount point must be a slash: /mnt/a holds /mnt/a/b but not
        // /mnt/ab. Indexing it stays in range because a path that starts with the point and
        // differs from it is longer.
        const bool holds = point == QLatin1String("/") || path == point
            || (path.startsWith(point) && path.at(point.size()) == QLatin1Char('/'));
        // The longest mount point wins. With equal lengths the later row replaces the earlier one,
        // so of two mounts on the same point the last in the table counts.
        if (holds && point.size() >= found.mountPoint.size())
            found = entry;
    }
    return found;
}

bool isNetworkFileSystem(const QString &type)
{
    static const QStringList types {QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs"),
        QStringLiteral("nfs"), QStringLiteral("nfs4")};
    return types.contains(type);
}

QString cleanAbsolute(const QFileInfo &info)
{
    // Mount points are compared as text, so "/mnt/a/" and "/mnt/x/../a" must both become "/mnt/a"
    // first. Symbolic links are not resolved.
    return QDir::cleanPath(info.absoluteFilePath());
}

} // namespace

void setMountTablePath(const QString &path)
{
    QMutexLocker lock(&gMountTableMutex);
    gMountTablePath = path;
}

QString mountTablePath()
{
    QMutexLocker lock(&gMountTableMutex);
    return gMountTablePath.isEmpty() ? MountTable::defaultPath() : gMountTablePath;
}

QStringList volumeRoots()
{
    QStringList roots;
    for (const MountEntry &entry : MountTable::read(mountTablePath()))
        roots.append(entry.mountPoint);
    return roots;
}

bool isVolumeRoot(const QFileInfo &info)
{
    return volumeRoots().contains(cleanAbsolute(info));
}

bool isRemoteDrive(const QFileInfo &info)
{
    // When no mount point holds the path, the entry is empty, its type is not in the list and the
    // answer is false.
    return isNetworkFileSystem(volumeHolding(cleanAbsolute(info)).fsType);
}

QString getDisplayName(const QFileInfo &info)
{
    const QString path = cleanAbsolute(info);
    const MountEntry volume = volumeHolding(path);
    if (!isNetworkFileSystem(volume.fsType))
        return info.absoluteFilePath();
    // /mnt/media gives "media"; the root has no last part, so its mount point stands in.
    const QString name = QFileInfo(volume.mountPoint).fileName();
    return name.isEmpty() ? volume.mountPoint : name;
}

} // namespace Network
