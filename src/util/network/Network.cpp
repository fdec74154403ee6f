#include "util/network/Network.h"

#include <QNetworkInterface>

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

} // namespace Network
