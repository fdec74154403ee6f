#include "services/broadcast/BroadcastListener.h"
#include "LibraryLogging.h"

#include "services/broadcast/BroadcastListenerPrivate.h"
#include "services/broadcast/BroadcastPacket.h"
#include "services/records/ServiceInfo.h"
#include "util/app/Build.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QMutexLocker>
#include <QPointer>
#include <QUdpSocket>

namespace {

const char readPrefix[] = "BroadcastListener: BroadcastListenerPrivate::onReadyRead ";

const Settings::Key &portKey()
{
    static const Settings::Key key("broadcast-port");
    return key;
}

const Settings::Key &timeoutCountKey()
{
    static const Settings::Key key("broadcast-timeout-count");
    return key;
}

const Settings::Key &warnVersionKey()
{
    static const Settings::Key key("broadcast-warn-version-mismatch");
    return key;
}

const Settings::Key &warnDeformedKey()
{
    static const Settings::Key key("broadcast-warn-deformed-packets");
    return key;
}

const bool keysCreated = [] {
    portKey();
    timeoutCountKey();
    warnVersionKey();
    warnDeformedKey();
    return true;
}();

const int metaTypesRegistered = [] {
    qRegisterMetaType<BroadcastPacket>("BroadcastPacket");
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    return 0;
}();

// Read once per process, on first use.
bool warnDeformed()
{
    static const bool value = Settings::instance()->value(warnDeformedKey(), false).toBool();
    return value;
}

bool warnVersion()
{
    static const bool value = Settings::instance()->value(warnVersionKey(), false).toBool();
    return value;
}

int timeoutCount()
{
    static const int value = Settings::instance()->value(timeoutCountKey(), 3).toInt();
    return value;
}

QString braced(const QUuid &id)
{
    return id.toString();
}

} // namespace

using Private = BroadcastListener::BroadcastListenerPrivate;

Private::BroadcastListenerPrivate(BroadcastListener *owner)
    : QObject(owner)
    , port(quint16(Settings::instance()->value(portKey(), 10101).toInt()))
    , timer(this)
    , listeningVersion(Build::releaseID())
    , owner(owner)
    , ipMonitor(nullptr)
{
    Q_UNUSED(keysCreated);
    Q_UNUSED(metaTypesRegistered);
    timer.setInterval(5000);
    localEntries = ipMonitor.currentIps();
    connect(&ipMonitor, &IPMonitor::networkEntryAdded, this, &Private::onNetworkEntryAdded);
    connect(&ipMonitor, &IPMonitor::networkEntryRemoved, this, &Private::onNetworkEntryRemoved);
    connect(&timer, &QTimer::timeout, this, &Private::onTimerTimeout);
}

void Private::post(std::function<void()> emission)
{
    m_pending.append(std::move(emission));
}

void Private::log(const QString &text)
{
    BroadcastListener *listener = owner;
    post([listener, text] { emit listener->logMessage(text); });
}

void Private::flush()
{
    // A receiver may call back into the listener, which posts and flushes anew; or delete it.
    const QList<std::function<void()>> pending = std::move(m_pending);
    m_pending.clear();
    QPointer<BroadcastListener> alive(owner);
    for (const std::function<void()> &emission : pending) {
        if (!alive)
            return;
        emission();
    }
}

void Private::setEnabled(bool enabled)
{
    {
        QMutexLocker lock(&mutex);
        timer.stop();
        if (socket) {
            // The socket reports its closing synchronously; that is no loss of the binding to recover from.
            disconnect(socket, nullptr, this, nullptr);
            socket->close();
            socket->deleteLater();
            socket = nullptr;
        }
        if (enabled) {
            socket = new QUdpSocket(this);
            connect(socket, &QUdpSocket::readyRead, this, &Private::onReadyRead);
            const QUdpSocket::BindMode mode = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
            const bool bound = listeningIP.isNull() ? socket->bind(QHostAddress::Any, port, mode)
                                                    : socket->bind(listeningIP, port, mode);
            const char *result = bound ? "Socket bound successfully!" : "Failed to bind socket!";
            qCDebug(lcLibrary) << "BroadcastListener: "
                               << "BroadcastListenerPrivate::setEnabled " << result;
            log(QStringLiteral("BroadcastListener: BroadcastListenerPrivate::setEnabled ") + QLatin1String(result));
            connect(socket, &QUdpSocket::stateChanged, this, &Private::onStateChanged);
            timer.start();
        }
    }
    flush();
}

void Private::onNetworkEntryAdded(const QNetworkAddressEntry &e)
{
    localEntries.append(e);
}

void Private::onNetworkEntryRemoved(const QNetworkAddressEntry &e)
{
    localEntries.removeAll(e);
}

void Private::onStateChanged(QAbstractSocket::SocketState state)
{
    log(QStringLiteral("BroadcastListener: BroadcastListenerPrivate::onStateChanged. State =  ")
        + QString::number(int(state)));
    flush();
    if (stateChangeRecovery && state != QAbstractSocket::BoundState)
        setEnabled(true);
}

void Private::onReadyRead()
{
    log(QLatin1String(readPrefix));
    QList<QPair<QByteArray, QHostAddress>> datagrams;
    {
        QMutexLocker lock(&mutex);
        while (socket && socket->hasPendingDatagrams()) {
            const qint64 size = socket->pendingDatagramSize();
            QHostAddress source;
            QByteArray buffer;
            if (size < 0) {
                // Nothing readable after all: discard it rather than spin on it.
                if (socket->readDatagram(nullptr, 0) < 0)
                    break;
                qCWarning(lcLibrary).noquote() << "BroadcastListener: dropped an unreadable datagram";
                continue;
            }
            buffer.resize(int(size));
            if (socket->readDatagram(buffer.data(), size, &source) < 0) {
                qCWarning(lcLibrary).noquote()
                    << "BroadcastListener: could not read a datagram:" << socket->errorString();
                break;
            }
            datagrams.append({buffer, source});
        }
    }
    handleDatagrams(datagrams);
}

void Private::handleDatagrams(const QList<QPair<QByteArray, QHostAddress>> &datagrams)
{
    const QString prefix = QLatin1String(readPrefix);
    const bool deformedWarnings = warnDeformed();
    const bool versionWarnings = warnVersion();
    BroadcastPacket last;
    {
        QMutexLocker lock(&mutex);
        for (const auto &datagram : datagrams) {
            const QHostAddress &source = datagram.second;
            BroadcastPacket packet = BroadcastPacket::fromCompressedJSON(datagram.first);
            packet.receivedFrom = source;
            log(prefix + QStringLiteral("BroadcastPacket received"));

            if (packet.id.isNull()) {
                log(prefix + QStringLiteral("BroadcastPacket received with null id"));
                if (deformedWarnings)
                    qCWarning(lcLibrary).noquote() << "BroadcastListener: found malformed broadcast packet:" << packet;
                continue;
            }
            if (!groupId.isNull() && packet.groupId != groupId) {
                log(prefix + QStringLiteral("BroadcastPacket group id don't match "));
                continue;
            }
            if (listeningVersion.isValid() && !Version::compare(packet.version, listeningVersion, Version::All)) {
                log(prefix + QStringLiteral("BroadcastPacket versions don't match "));
                if (versionWarnings || !groupId.isNull()) {
                    qCWarning(lcLibrary).noquote()
                        << "Received broadcast from server running a different version of Qorm";
                    qCWarning(lcLibrary).noquote() << " this server:\t" << listeningVersion;
                    qCWarning(lcLibrary).noquote()
                        << " other server:\t" << packet.version << "(" << source.toString() << ")";
                    qCWarning(lcLibrary).noquote()
                        << "Please make sure all servers in this Server Group are running the same version";
                }
                continue;
            }
            // JSON null counts as no message, as an absent "data" does.
            if (packet.data.isNull()) {
                qCWarning(lcLibrary).noquote() << "BroadcastListener: no message in broadcast packet:" << packet;
                log(QStringLiteral("BroadcastListener: no message in broadcast packet"));
            }
            if (packet != last) {
                addHost(packet);
                log(prefix + QStringLiteral("BroadcastPacket about to emit "));
                BroadcastListener *listener = owner;
                post([listener, packet] { emit listener->broadcastPacketReceived(packet); });
                log(prefix + QStringLiteral("BroadcastPacket emitted "));
            } else {
                log(prefix + QStringLiteral("repeated packet"));
            }
            last = packet;
        }
    }
    flush();
}

void Private::addHost(const BroadcastPacket &packet)
{
    if (ignoreLocalIPs && owner->isLocalIP(packet.ip))
        return;

    Host host;
    host.id = packet.id;
    host.address = packet.ip;
    host.hostname = packet.hostname;
    host.groupId = packet.groupId;
    host.groupName = packet.groupName;

    for (Host &known : hosts_) {
        if (known == host) {
            known.missedTicks = 0;
            return;
        }
    }

    QList<ServiceInfo> services;
    if (packet.data.userType() == QMetaType::QVariantList) {
        const QVariantList list = packet.data.toList();
        for (const QVariant &element : list) {
            ServiceInfo info;
            if (info.fromJSON(element))
                services.append(info);
        }
    }

    const QString data = services.isEmpty() ? packet.data.toString() : QString();
    const QString ip = packet.ip.toString();
    log(QStringLiteral("BroadcastListener:") + ip + data + QStringLiteral("\n") + QStringLiteral("\t machine id:")
        + uuidToStrippedString(packet.id) + QStringLiteral("is broadcasting") + QStringLiteral("\n")
        + QStringLiteral("\t   group id:") + uuidToStrippedString(packet.groupId) + QStringLiteral("group name:")
        + packet.groupName);
    {
        QDebug debug = QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC).debug(lcLibrary());
        debug << "BroadcastListener:" << ip;
        if (services.isEmpty())
            debug << data;
        debug << "\n"
              << "\t machine id:" << uuidToStrippedString(packet.id) << "is broadcasting"
              << "\n"
              << "\t   group id:" << uuidToStrippedString(packet.groupId) << "group name:" << packet.groupName;
    }
    if (!services.isEmpty()) {
        qCDebug(lcLibrary) << "Services:";
        for (const ServiceInfo &info : qAsConst(services))
            qCDebug(lcLibrary) << info;
    }

    qCDebug(lcLibrary) << "BroadcastListener: "
                       << "BroadcastListenerPrivate::addHost "
                       << "About to add host";
    log(QStringLiteral("BroadcastListener: BroadcastListenerPrivate::addHost About to add host"));

    for (const Host &known : qAsConst(hosts_)) {
        if (known.id != host.id || known.groupId == host.groupId)
            continue;
        const QString first
            = QStringLiteral("BroadcastListener: same machine id seen on two servers in different clusters");
        const auto line = [](const Host &h) {
            return QStringLiteral("\t") + h.address.toString() + QStringLiteral("machine:") + braced(h.id)
                + QStringLiteral("group:") + braced(h.groupId) + h.groupName;
        };
        const QString last
            = QStringLiteral("Make sure /etc/velmorant/machine.uuid and /etc/velmorant/cluster.conf are different");
        qCWarning(lcLibrary).noquote() << first;
        qCWarning(lcLibrary).noquote() << "\t" << host.address.toString() << "machine:" << braced(host.id)
                                       << "group:" << braced(host.groupId) << host.groupName;
        qCWarning(lcLibrary).noquote() << "\t" << known.address.toString() << "machine:" << braced(known.id)
                                       << "group:" << braced(known.groupId) << known.groupName;
        qCWarning(lcLibrary).noquote() << last;
        log(first);
        log(line(host));
        log(line(known));
        log(last);
    }

    hosts_.append(host);
    BroadcastListener *listener = owner;
    post([listener, host] { emit listener->broadcastingStarted(host.address, host.id); });
    qCDebug(lcLibrary) << "BroadcastListener: "
                       << "BroadcastListenerPrivate::addHost "
                       << "Broadcasting started emitted!";
    log(QStringLiteral("BroadcastListener: BroadcastListenerPrivate::addHost Broadcasting started emitted!"));
}

void Private::onTimerTimeout()
{
    if (socket && socket->state() == QAbstractSocket::BoundState && socket->hasPendingDatagrams())
        onReadyRead();

    const int limit = timeoutCount();
    {
        QMutexLocker lock(&mutex);
        QList<Host> dropped;
        for (Host &host : hosts_) {
            const int old = host.missedTicks;
            host.missedTicks = old + 1;
            if (old >= limit) {
                qCDebug(lcLibrary) << "BroadcastListener: no packets received from"
                                   << "host:" << host.address.toString() << "id:" << host.id;
                dropped.append(host);
            }
        }
        for (const Host &host : qAsConst(dropped)) {
            qCDebug(lcLibrary) << "BroadcastListener::removeHost:" << this << host.address.toString() << braced(host.id)
                               << "stopped broadcasting";
            log(QStringLiteral("BroadcastListener::removeHost:") + host.address.toString() + braced(host.id)
                + QStringLiteral("stopped broadcasting"));
            if (hosts_.removeAll(host) > 0) {
                BroadcastListener *listener = owner;
                post([listener, host] { emit listener->broadcastingStopped(host.address, host.id); });
            } else {
                qCWarning(lcLibrary).noquote() << "host wasn't in hosts_";
                log(QStringLiteral("host wasn't in hosts_"));
            }
        }
    }
    flush();
}

BroadcastListener::BroadcastListener(QObject *parent)
    : QObject(parent)
    , d(new BroadcastListenerPrivate(this))
{
}

BroadcastListener::~BroadcastListener() = default;

void BroadcastListener::setEnabled(bool enabled)
{
    d->setEnabled(enabled);
}

void BroadcastListener::setPort(quint16 port)
{
    d->port = port;
}

quint16 BroadcastListener::port() const
{
    return d->port;
}

void BroadcastListener::setListeningIP(const QHostAddress &address)
{
    d->listeningIP = address;
}

QHostAddress BroadcastListener::listeningIP() const
{
    return d->listeningIP;
}

void BroadcastListener::setListeningBroadcastGroup(const QUuid &groupId, const QString &groupName)
{
    d->groupId = groupId;
    d->groupName = groupName;
}

void BroadcastListener::setListeningVersion(const Version &version)
{
    d->listeningVersion = version;
}

void BroadcastListener::setTimeout(int milliseconds)
{
    d->timer.setInterval(milliseconds);
}

void BroadcastListener::setIgnoreLocalIPs(bool ignore)
{
    d->ignoreLocalIPs = ignore;
}

void BroadcastListener::setStateChangeRecovery(bool recover)
{
    d->stateChangeRecovery = recover;
}

bool BroadcastListener::isLocalIP(const QHostAddress &address) const
{
    for (const QNetworkAddressEntry &entry : qAsConst(d->localEntries)) {
        if (entry.ip() == address)
            return true;
    }
    return false;
}

QList<QHostAddress> BroadcastListener::localIPs() const
{
    QList<QHostAddress> result;
    for (const QNetworkAddressEntry &entry : qAsConst(d->localEntries))
        result.append(entry.ip());
    return result;
}
