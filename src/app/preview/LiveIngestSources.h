#pragma once

#include "records/ingestserver/CaptureDescription.h"
#include "records/ingestserver/PreviewDescription.h"

#include <QHostAddress>
#include <QList>
#include <QUuid>

class QObject;

#include <functional>

namespace Ingest {
class Server;
}

// What the logging preview asks of the ingest servers to show a capture live: the own server
// session of a server id with the sources of a job, and the REST clients of every known ingest
// server with the preview ports they give for a capture. The default answers from the process's
// registry of ingest servers; tests give their own.
class LiveIngestSources
{
public:
    // One ingest server's REST client, as the preview walks them.
    struct JsonServer
    {
        // Null when the server's id is not known.
        QUuid serverID;
        // The address the client talks to.
        QHostAddress host;
        // Blocking; a description with a null address or zero ports when there is none.
        std::function<PreviewDescription(const CaptureDescription &)> previewPorts;
    };

    virtual ~LiveIngestSources();

    // The own ingest server session of that id, or null.
    virtual Ingest::Server *server(const QUuid &serverID) = 0;
    // The sources the job records on that server, empty when none.
    virtual QList<QUuid> sourcesForJob(Ingest::Server *server, const QUuid &jobID) = 0;
    // Made anew on every call, in the registry's order.
    virtual QList<JsonServer> jsonServers() = 0;
    // Runs changed from the event loop of the context's thread whenever the servers known, or
    // their sessions, change, as long as the context lives.
    virtual void watchServers(QObject *context, const std::function<void()> &changed) = 0;

    // The process's ingest servers.
    static LiveIngestSources *registry();
};
