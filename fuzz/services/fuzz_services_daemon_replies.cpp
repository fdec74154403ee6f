// Sends the server daemon client's requests to a local server that answers every request with
// the fuzzed bytes, so each reads the reply its own way (services, announcement packets, the
// server's description, addresses, storage, the cluster, versions and configuration jobs). The
// first byte picks the request, the second the reply's status; the rest is the body.
#include "ReplyFuzzing.h"

#include "services/daemon/JSONClient.h"
#include "util/http/ConnectionMode.h"

#include <cstdint>
#include <functional>

namespace {

// The daemon client on the local server's port over plain HTTP, one attempt per request; a
// configuration run polls without waiting, on a clock that moves a second a look.
class LocalClient : public Daemon::JSONClient
{
public:
    explicit LocalClient(quint16 port)
        : Daemon::JSONClient(
            Credentials(QStringLiteral("cluster"), QStringLiteral("pw")), QHostAddress(QHostAddress::LocalHost))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
        setPollSleeper([](int) {});
        setClock([this] { return m_clockMs += 10000; });
    }

private:
    qint64 m_clockMs = 0;
};

ReplyFuzzing::Harness<LocalClient> harness;

const QUuid someUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    [](LocalClient &c) { c.getServices(); },
    [](LocalClient &c) { c.getServicePackets(); },
    [](LocalClient &c) { c.getServiceInfo(Qorm::AdminService); },
    [](LocalClient &c) { c.getServiceLog(Qorm::AdminService); },
    [](LocalClient &c) { c.getServiceLogsEnabled(Qorm::AdminService); },
    [](LocalClient &c) { c.getPackages(); },
    [](LocalClient &c) { c.getHostName(); },
    [](LocalClient &c) { c.getServerInformation(); },
    [](LocalClient &c) { c.getCPUInformation(); },
    [](LocalClient &c) { c.getMachineID(); },
    [](LocalClient &c) { c.getLocalIPs(); },
    [](LocalClient &c) { c.getSSlExpiry(); },
    [](LocalClient &c) { c.getStorage(); },
    [](LocalClient &c) { c.clusterData(); },
    [](LocalClient &c) { c.clusterSecret(); },
    [](LocalClient &c) { c.getVelmorantVersion(); },
    [](LocalClient &c) { c.getBroadcastIPs(); },
    [](LocalClient &c) {
        c.createConfigurationJob(QStringLiteral("ntp"), QVariantMap {{QStringLiteral("a"), 1}});
    },
    [](LocalClient &c) { c.getConfigurationJob(someUuid); },
    [](LocalClient &c) { c.runConfigurationJob(QStringLiteral("ntp"), QVariant()); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_services_daemon_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
