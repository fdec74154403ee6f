// A remote site's provider of the service monitor (services/monitor/ServiceMonitorSite.cpp) polls
// that site's daemon through the local gateway; here the gateway is the tests' HTTPS server on
// 127.0.0.1, answering with the fuzzed bytes as the site's packets. One check runs per input
// (reload, on the calling thread) and again after a long silence, against a fixed clock: no host
// monitor is made but of a packet, a failed poll keeps what there was, and every announced host
// of a service has an address.
#include "FuzzHome.h"
#include "TestHttpServer.h"

#include "records/base/SiteData.h"
#include "services/cluster/Cluster.h"
#include "services/monitor/ServiceMonitor.h"
#include "services/monitor/ServiceMonitorInterface.h"
#include "services/monitor/ServiceMonitorSite.h"
#include "services/records/Service.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {

const QUuid siteId(QStringLiteral("{5a5a5a5a-0000-4000-8000-00000000000a}"));

TestHttp::Server *gateway = nullptr;
TestHttp::TrustedCertificates *trust = nullptr;
QMutex replyLock;
QByteArray reply;
int status = 200;

// The primary provider that finds nothing: the site's packets are all the monitor hears.
class Quiet : public ServiceMonitorInterface
{
public:
    using ServiceMonitorInterface::ServiceMonitorInterface;
    QString providerType() const override { return QStringLiteral("quiet"); }
    void start() override { }
    void shutdown() override { }
};

void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

// The packets a reply can hold: a list's elements, or one object.
int packetsIn(const QByteArray &body)
{
    const QVariant value = JSON::JSONToVariant(body);
    if (value.type() == QVariant::List)
        return value.toList().size();
    return value.type() == QVariant::Map ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    SessionFuzzing::useTemporaryHome("fuzz_services_monitor_site_packets");
    static QTemporaryDir cluster;
    Cluster::setConfigurationFolder(cluster.path() + QLatin1Char('/'));
    gateway = new TestHttp::Server;
    if (!gateway->startTls())
        qFatal("fuzz_services_monitor_site_packets: the gateway stand-in did not start");
    trust = new TestHttp::TrustedCertificates(gateway->certificates());
    gateway->route("*", QStringLiteral("/*"), [](const TestHttp::Request &) {
        QMutexLocker locker(&replyLock);
        return TestHttp::Reply::text(status, reply, "application/json");
    });
    setSetting("client/retry-connect", false);
    setSetting("client/gateway-port", gateway->port());
    setSetting("site/poll-interval", 0);
    setSetting("site/timeout", 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body = fuzzBytes(data, size, 1);
    {
        QMutexLocker locker(&replyLock);
        reply = body;
        // Bit 0: the gateway fails the poll.
        status = (data[0] & 1) ? 503 : 200;
    }
    ServiceMonitor monitor([](ServiceMonitor *owner) -> ServiceMonitorInterface * { return new Quiet(owner); });
    Qorm::SiteData site;
    site.setUuid(siteId);
    site.setName(QStringLiteral("North"));
    ServiceMonitorSite provider(&monitor, site);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    provider.setClock([&now] { return now; });
    provider.reload();

    const int hosts = provider.hostMonitors().size();
    if (data[0] & 1)
        check(hosts == 0);
    else
        check(hosts <= packetsIn(body));
    for (int service = Qorm::NoService + 1; service <= Qorm::DynamicService; ++service) {
        for (const Qorm::ServerData &host : provider.hostsInCluster(Cluster::ClusterData(), Qorm::Service(service)))
            check(!host.address.isNull() || !host.hostName.isEmpty());
    }
    // Bit 1: the site falls silent for a day; its hosts time out and none is added.
    if (data[0] & 2) {
        {
            QMutexLocker locker(&replyLock);
            status = 503;
        }
        now = now.addDays(1);
        provider.reload();
        check(provider.hostMonitors().size() <= hosts);
    }
    gateway->clearRequests();
    return 0;
}
