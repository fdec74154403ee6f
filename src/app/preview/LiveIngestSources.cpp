#include "app/preview/LiveIngestSources.h"

#include "ingest/servers/Server.h"
#include "ingest/servers/Servers.h"

LiveIngestSources::~LiveIngestSources() = default;

namespace {

// The process's registry of ingest servers: a server's proxy names the sources of its jobs, and
// every capture is asked about over REST.
class IngestRegistry : public LiveIngestSources
{
public:
    Ingest::Server *server(const QUuid &serverID) override { return Ingest::Servers::instance()->fromID(serverID); }
    QList<QUuid> sourcesForJob(Ingest::Server *server, const QUuid &jobID) override
    {
        return server ? server->sourceForJob(jobID) : QList<QUuid>();
    }
    QList<JsonServer> jsonServers() override
    {
        QList<JsonServer> servers;
        for (const QSharedPointer<Ingest::JSONClient> &client : Ingest::Servers::instance()->JSONServers()) {
            servers << JsonServer {client->serverID(), client->address(),
                [client](const CaptureDescription &capture) { return client->getPreviewPorts(capture); }};
        }
        return servers;
    }
    void watchServers(QObject *context, const std::function<void()> &changed) override
    {
        // Queued: the registry announces from inside its sessions' own handling.
        QObject::connect(
            Ingest::Servers::instance(), &Ingest::Servers::serversChanged, context, changed, Qt::QueuedConnection);
    }
};

} // namespace

LiveIngestSources *LiveIngestSources::registry()
{
    static IngestRegistry servers;
    return &servers;
}
