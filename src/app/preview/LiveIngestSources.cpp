#include "app/preview/LiveIngestSources.h"

LiveIngestSources::~LiveIngestSources() = default;

namespace {

// The process has no registry of ingest servers yet: no own sessions and no REST clients, so a
// capture finds nothing to preview and says so.
class NoIngestServers : public LiveIngestSources
{
public:
    Ingest::Server *server(const QUuid &) override { return nullptr; }
    QList<QUuid> sourcesForJob(Ingest::Server *, const QUuid &) override { return {}; }
    QList<JsonServer> jsonServers() override { return {}; }
};

} // namespace

LiveIngestSources *LiveIngestSources::registry()
{
    static NoIngestServers servers;
    return &servers;
}
