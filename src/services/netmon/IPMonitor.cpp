#include "services/netmon/IPMonitor.h"
#include "services/netmon/IPMonitorPrivate.h"

#include <QNetworkInterface>

namespace {
const int networkAddressEntryMetaTypeId = qRegisterMetaType<QNetworkAddressEntry>("QNetworkAddressEntry");
} // namespace

IPMonitor::IPMonitorPrivate::IPMonitorPrivate(IPMonitor::Source source, IPMonitor *monitor)
    : QObject(monitor)
    , timer(this)
    , monitor(monitor)
    , source(std::move(source))
{
    entries = readEntries();
    connect(&timer, &QTimer::timeout, this, &IPMonitorPrivate::checkIps);
    timer.start(10000);
}

QList<QNetworkAddressEntry> IPMonitor::IPMonitorPrivate::readEntries() const
{
    static const QHostAddress loopback(QHostAddress::LocalHost);
    QList<QNetworkAddressEntry> result;
    const QList<IPMonitor::Interface> interfaces = source();
    for (const IPMonitor::Interface &iface : interfaces) {
        // Docker's bridge carries no servers of ours.
        if (iface.name == QLatin1String("docker0"))
            continue;
        for (const QNetworkAddressEntry &entry : iface.entries) {
            if (!entry.broadcast().isNull() && entry.ip() != loopback)
                result.append(entry);
        }
    }
    return result;
}

void IPMonitor::IPMonitorPrivate::checkIps()
{
    const QList<QNetworkAddressEntry> previous = entries;
    entries = readEntries();
    // The new list is in place before any receiver runs; removals go first.
    for (const QNetworkAddressEntry &entry : previous) {
        if (!entries.contains(entry))
            emit monitor->networkEntryRemoved(entry);
    }
    const QList<QNetworkAddressEntry> current = entries;
    for (const QNetworkAddressEntry &entry : current) {
        if (!previous.contains(entry))
            emit monitor->networkEntryAdded(entry);
    }
}

IPMonitor::IPMonitor(QObject *parent)
    : IPMonitor(&IPMonitor::systemInterfaces, parent)
{
}

IPMonitor::IPMonitor(Source source, QObject *parent)
    : QObject(parent)
    , d(new IPMonitorPrivate(source ? std::move(source) : Source(&IPMonitor::systemInterfaces), this))
{
}

IPMonitor::~IPMonitor() = default;

QList<QNetworkAddressEntry> IPMonitor::currentIps() const
{
    return d->entries;
}

void IPMonitor::setInterval(int milliseconds)
{
    d->timer.setInterval(milliseconds);
}

QList<IPMonitor::Interface> IPMonitor::systemInterfaces()
{
    QList<Interface> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces)
        result.append({iface.name(), iface.addressEntries()});
    return result;
}
