#include "services/daemon/JSONClient.h"
#include "LibraryLogging.h"

#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/rest/JobState.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QElapsedTimer>

#include <memory>

namespace Daemon {

namespace {

const QString setupPath = QStringLiteral("/configuration/setup/");
constexpr int pollIntervalMs = 2000;
constexpr int shortestRunMs = 30000;

// Each element that reads, or the value as one record when it reads.
template<class Record>
QList<Record> listOrSingle(const QByteArray &reply)
{
    const QVariant value = JSON::JSONToVariant(reply);
    const QVariantList elements = value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
    QList<Record> records;
    for (const QVariant &element : elements) {
        Record record;
        if (record.fromJSON(element))
            records.append(record);
    }
    return records;
}

QString setupJobPath(const QUuid &job)
{
    return setupPath + uuidToStrippedString(job);
}

} // namespace

JSONClient::JSONClient(const Credentials &credentials, const QHostAddress &address)
    : Qorm::JSONClient(Qorm::DaemonService, address, credentials)
    , m_pollSleeper(Thread::defaultSleeper())
{
    const auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
}

JSONClient::~JSONClient() = default;

void JSONClient::setPollSleeper(Thread::Sleeper sleeper)
{
    m_pollSleeper = std::move(sleeper);
}

void JSONClient::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

QString JSONClient::serviceName(Qorm::Service service, Util::JSONClientLastError &scope) const
{
    const QString name = Qorm::nameFromService(service);
    if (name.isEmpty() || name == QLatin1String("unknown")) {
        scope.set(QStringLiteral("unknown service"));
        return QString();
    }
    return name;
}

QByteArray JSONClient::get(const QString &path, bool &ok)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    ok = doGet(path, scope, reply);
    return ok ? reply : QByteArray();
}

bool JSONClient::put(const QString &path, const QByteArray &body)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPut(path, scope, body, reply, QString());
}

QList<ServiceInfo> JSONClient::getServices()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/services"), ok);
    return ok ? listOrSingle<ServiceInfo>(reply) : QList<ServiceInfo>();
}

QList<BroadcastPacket> JSONClient::getServicePackets()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/services/packets"), ok);
    return ok ? listOrSingle<BroadcastPacket>(reply) : QList<BroadcastPacket>();
}

ServiceInfo JSONClient::getServiceInfo(Qorm::Service service)
{
    Util::JSONClientLastError scope(this);
    const QString name = serviceName(service, scope);
    QByteArray reply;
    if (name.isEmpty() || !doGet(QStringLiteral("/services/") + name, scope, reply))
        return ServiceInfo();
    ServiceInfo info;
    info.fromJSON(JSON::JSONToVariant(reply));
    return info;
}

QByteArray JSONClient::getServiceLog(Qorm::Service service)
{
    Util::JSONClientLastError scope(this);
    const QString name = serviceName(service, scope);
    QByteArray reply;
    if (name.isEmpty() || !doGet(QStringLiteral("/services/%1/log").arg(name), scope, reply))
        return QByteArray();
    return reply;
}

bool JSONClient::enableServiceLogs(Qorm::Service service, bool enable)
{
    Util::JSONClientLastError scope(this);
    const QString name = serviceName(service, scope);
    if (name.isEmpty())
        return false;
    QByteArray reply;
    const QString path = QStringLiteral("/services/%1/log/%2")
                             .arg(name, enable ? QStringLiteral("enable") : QStringLiteral("disable"));
    return doPut(path, scope, QByteArray(), reply, QString());
}

bool JSONClient::getServiceLogsEnabled(Qorm::Service service)
{
    Util::JSONClientLastError scope(this);
    const QString name = serviceName(service, scope);
    QByteArray reply;
    if (name.isEmpty() || !doGet(QStringLiteral("/services/%1/log/enabled").arg(name), scope, reply))
        return false;
    return JSON::JSONToVariant(reply).toBool();
}

QVariantList JSONClient::getPackages()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/packages"), ok);
    return ok ? JSON::JSONToVariant(reply).toList() : QVariantList();
}

bool JSONClient::controlService(Qorm::Service service, Action action)
{
    Util::JSONClientLastError scope(this);
    QString word;
    switch (action) {
    case Start:
        word = QStringLiteral("start");
        break;
    case Stop:
        word = QStringLiteral("stop");
        break;
    case Restart:
        word = QStringLiteral("restart");
        break;
    }
    if (word.isEmpty()) {
        scope.set(QStringLiteral("unknown action"));
        return false;
    }
    const QString name = serviceName(service, scope);
    if (name.isEmpty())
        return false;
    QByteArray reply;
    return doPut(QStringLiteral("/services/%1/%2").arg(name, word), scope, QByteArray(), reply, QString());
}

bool JSONClient::shutdown()
{
    return put(QStringLiteral("/server/shutdown"));
}

bool JSONClient::restart()
{
    return put(QStringLiteral("/server/restart"));
}

QString JSONClient::getHostName()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/server/hostname"), ok);
    return ok ? JSON::JSONToVariant(reply).toString() : QString();
}

QVariantMap JSONClient::getServerInformation()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/server"), ok);
    return ok ? JSON::JSONToVariant(reply).toMap() : QVariantMap();
}

QVariantMap JSONClient::getCPUInformation()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/server/cpu"), ok);
    return ok ? JSON::JSONToVariant(reply).toMap() : QVariantMap();
}

QUuid JSONClient::getMachineID()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/server/machine_id"), ok);
    return ok ? QUuid(JSON::JSONToVariant(reply).toString()) : QUuid();
}

QList<QHostAddress> JSONClient::addresses(const QString &path)
{
    bool ok = false;
    const QByteArray reply = get(path, ok);
    QList<QHostAddress> list;
    if (!ok)
        return list;
    for (const QString &text : JSON::JSONToVariant(reply).toStringList())
        list.append(QHostAddress(text));
    return list;
}

QList<QHostAddress> JSONClient::getLocalIPs()
{
    return addresses(QStringLiteral("/server/local_ips"));
}

QDateTime JSONClient::getSSlExpiry()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/server/ssl"), ok);
    const QVariant value = ok ? JSON::JSONToVariant(reply) : QVariant();
    if (!value.isValid() || value.isNull())
        return QDateTime();
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

QList<DiskInfo> JSONClient::getStorage()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/server/storage"), ok);
    if (!ok)
        return {};
    // A volume reads from anything, so only objects count as volumes.
    QList<DiskInfo> volumes;
    const QVariant value = JSON::JSONToVariant(reply);
    for (const QVariant &element :
        value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList {value}) {
        DiskInfo volume;
        if (element.userType() == QMetaType::QVariantMap && volume.fromJSON(element))
            volumes.append(volume);
    }
    return volumes;
}

Cluster::ClusterData JSONClient::clusterData()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/cluster"), ok);
    Cluster::ClusterData cluster;
    if (ok && !cluster.fromJSON(JSON::JSONToVariant(reply)))
        return Cluster::ClusterData();
    return cluster;
}

Cluster::ClusterSecret JSONClient::clusterSecret()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/cluster/secret"), ok);
    Cluster::ClusterSecret secret;
    if (ok && !secret.fromJSON(JSON::JSONToVariant(reply)))
        return Cluster::ClusterSecret();
    return secret;
}

::Version JSONClient::getVelmorantVersion()
{
    bool ok = false;
    const QByteArray reply = get(QStringLiteral("/server/velmorant_version"), ok);
    return ok ? ::Version::fromString(JSON::JSONToVariant(reply).toString()) : ::Version();
}

QList<QHostAddress> JSONClient::getBroadcastIPs()
{
    return addresses(QStringLiteral("/services/broadcast/ips"));
}

bool JSONClient::setBroadcastIPs(const QList<QHostAddress> &list)
{
    QVariantList texts;
    for (const QHostAddress &address : list)
        texts.append(address.toString());
    return put(QStringLiteral("/services/broadcast/ips"), JSON::VariantToJSON(texts));
}

bool JSONClient::checkMediaSpacePrerequisites(Qorm::MediaSpaceType type)
{
    bool ok = false;
    // The type's database name holds only lower-case letters, digits and "_".
    get(QStringLiteral("/configuration/mediaspaces?checkprerequisites=true&type=") + Qorm::stringFromType(type), ok);
    return ok;
}

QUuid JSONClient::createConfigurationJob(const QString &name, const QVariant &value)
{
    Util::JSONClientLastError scope(this);
    // "." and ".." would be resolved away by the URL layer and name another resource.
    if (Util::JSONClient::isDotSegment(name)) {
        qCWarning(lcLibrary).noquote() << "createConfigurationJob: invalid configuration name" << name;
        scope.set(QStringLiteral("invalid configuration name '%1'").arg(name));
        return QUuid();
    }
    const bool noValue = !value.isValid() || value.isNull();
    QByteArray reply;
    if (!doPost(setupPath + Util::JSONClient::pathSegment(name), scope,
            noValue ? QByteArray() : JSON::VariantToJSON(value), reply))
        return QUuid();
    const QVariant id = JSON::JSONToVariant(reply);
    return id.userType() == QMetaType::QString ? QUuid(id.toString()) : QUuid();
}

Qorm::DaemonConfigurationJob JSONClient::getConfigurationJob(const QUuid &job)
{
    Util::JSONClientLastError scope(this);
    Qorm::DaemonConfigurationJob read;
    QByteArray reply;
    if (!doGet(setupJobPath(job), scope, reply))
        return read;
    const QVariant value = JSON::JSONToVariant(reply);
    read.Qorm::BasicJob::fromJSON(value.userType() == QMetaType::QVariantMap ? value : QVariant(QVariantMap()));
    return read;
}

bool JSONClient::deleteConfigurationJob(const QUuid &job)
{
    Util::JSONClientLastError scope(this);
    return doDelete(setupJobPath(job), scope);
}

bool JSONClient::runConfigurationJob(const QString &name, const QVariant &value)
{
    const QUuid job = createConfigurationJob(name, value);
    // No job to poll or delete: asking for the null UUID would name no job of ours.
    if (didError() || job.isNull()) {
        if (!didError()) {
            Util::JSONClientLastError scope(this);
            scope.set(QStringLiteral("no job in the reply to creating configuration job '%1'").arg(name));
        }
        return false;
    }
    const qint64 limitMs = qMax<qint64>(qint64(timeout()) * 1000, shortestRunMs);
    const qint64 startMs = m_clock();
    JobState state = JobStateInvalid;
    while (m_clock() - startMs < limitMs) {
        state = getConfigurationJob(job).state();
        // A stopped job does not move on either.
        if (isFinishedState(state) || state == JobStateStopped)
            break;
        m_pollSleeper(pollIntervalMs);
    }
    Util::JSONClientLastErrorData last;
    const bool failedBefore = didError();
    if (failedBefore)
        last = Util::JSONClientLastErrorData(getError(), getErrorResponseDetails(), getHttpStatusCode(), didTimeout());
    deleteConfigurationJob(job);
    // The reason a run failed outlives the delete that follows it.
    if (failedBefore)
        Util::JSONClient::storeError(last);
    return state == JobStateComplete;
}

} // namespace Daemon
