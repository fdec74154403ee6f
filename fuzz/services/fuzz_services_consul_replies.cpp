// Sends the Consul client's requests to a local server that answers every request with the
// fuzzed bytes, so each reads the agent's reply its own way: the catalogue's services, nodes and
// service instances, the health of a service and of a node, sessions, and the key-value store.
// The first byte picks the request, the second the reply's type and status; the rest is the body.
#include "ReplyFuzzing.h"

#include "services/consul/CheckDefinitionData.h"
#include "services/consul/JSONClient.h"
#include "services/consul/KeyData.h"
#include "services/consul/NodeData.h"
#include "services/consul/NodeHealthData.h"
#include "services/consul/ServiceData.h"
#include "services/consul/ServiceHealthData.h"

#include <QHostAddress>

#include <cstdint>

namespace {

class LocalClient : public Consul::JSONClient
{
public:
    explicit LocalClient(quint16 port)
        : Consul::JSONClient(QHostAddress(QHostAddress::LocalHost), port)
    {
        setTimeout(5);
    }
};

ReplyFuzzing::Harness<LocalClient> harness;

const QUuid session(QStringLiteral("{5b0e2c71-9a3d-4f18-b6e4-0c7d2a91f35e}"));

Consul::ServiceData registered()
{
    Consul::ServiceData service;
    service.setServiceName(QStringLiteral("admin"));
    service.setServiceAddress(QHostAddress(QHostAddress::LocalHost));
    service.setServicePort(12104);
    return service;
}

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    [](LocalClient &c) { c.services(); },
    [](LocalClient &c) { c.nodes(); },
    [](LocalClient &c) { c.serviceHealth(QStringLiteral("admin")); },
    [](LocalClient &c) { c.nodeServicesHealth(QStringLiteral("node1")); },
    [](LocalClient &c) { c.serviceData(QStringLiteral("admin")); },
    [](LocalClient &c) {
        Consul::CheckDefinitionData check;
        c.registerService(registered(), check, true);
    },
    [](LocalClient &c) { c.unRegisterService(QStringLiteral("admin-1")); },
    [](LocalClient &c) { c.createSession(QStringLiteral("leader"), 15, 1); },
    [](LocalClient &c) { c.renewSession(session); },
    [](LocalClient &c) { c.deleteSession(session); },
    [](LocalClient &c) { c.acquireKeyInSession(session, QStringLiteral("service/admin/leader"), QStringLiteral("x")); },
    [](LocalClient &c) { c.releaseKeyInSession(session, QStringLiteral("service/admin/leader")); },
    [](LocalClient &c) {
        c.putKey(QStringLiteral("service/admin/config"), QVariantMap {{QStringLiteral("a"), 1}});
    },
    [](LocalClient &c) { c.getKey(QStringLiteral("service/admin/config")); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_services_consul_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
