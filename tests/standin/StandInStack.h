#pragma once

// A Qorm stack on 127.0.0.1 to try Zuredi against, made of the tests' stand-ins: the admin
// server's RPC side (which pings its clients) and REST service with a demo user, the server
// daemon with its service list, the metadata and files services, a search service that lists the
// media space, and a private MariaDB (with the schema) and RabbitMQ (with the system-message
// exchange) under the state folder. The database is kept there from one start to the next, with
// the settings users store in it: made at the first start, upgraded when the schema changed; it
// listens on the same port again while that is free, so that a program still running finds it, and
// so does the broker (its data begun afresh). The
// media space holds a few short clips with proxies, made with ffmpeg at the first start, and the
// metadata service a site's template of custom fields. One ingest server (its RPC side, which
// pings its clients too, and REST service) records the first clip's capture from its one source
// for the demo user; the admin server lists it. A plain
// inspection service on a free port of 127.0.0.1 lets a test outside the process read the request
// logs of the metadata, search and files services ("/metadata/requests", "/search/requests",
// "/files/requests") and the metadata records of a collection ("/metadata/records/<name>"), each
// as a JSON list, and set the faults below.
//
// Slow services, for the client's latency: every service can answer each request later (the same
// answers, only later; their effects come with them), one can take connections and never
// answer, and one can refuse connections (its port closed, as a stopped server's is). Set before
// the start or at any time, also through the inspection service:
// "PUT /faults?delay=<ms>&silent=<service>&refused=<service>" (an empty or missing one: none).
//
// Its ports are held from the first moment of the start and refuse connections, as a stopped
// server's do, until everything the services answer from is there (the kept metadata records,
// the database, the broker): a program still running tries again and finds the stack whole,
// never an empty one that later takes back what it stored.
//
// The certificate the TLS services present, and its key, are kept in the state folder too: made
// at the first start, the same at every start after, so that a restarted stack is the same server
// to a program that trusts it.

#include "StandInPorts.h"
#include "TestAdminService.h"
#include "TestDaemonService.h"
#include "TestFilesService.h"
#include "TestHttpServer.h"
#include "TestIngestServer.h"
#include "TestMetadataService.h"
#include "TestRpcServer.h"
#include "TestScanService.h"
#include "TestSearchService.h"
#include "playback/LivePreviewStandIn.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTcpSocket>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace Qorm::AMQP {
class Publish;
}
namespace TestRpc {
class AdminServerScript;
class KebServerScript;
class IngestServerScript;
} // namespace TestRpc

class StandInStack
{
public:
    using Ports = StandInPorts;

    static const QString DemoUser;
    static const QString DemoPassword;

    // state: the folder of the databases, the media and the certificate; fixtures: the folder of
    // the servers' start scripts and the schema; ports: where the services listen, 0 for a port
    // the kernel picks (tests run beside a stack in use and beside each other).
    StandInStack(const QString &state, const QString &fixtures, const Ports &ports);
    ~StandInStack();

    // Takes the state folder for this stack's life (start() takes it too, when it is not held
    // yet), so that a stack started while an earlier one still stops its servers waits for it
    // rather than having them stopped under it. While another stack holds it, says so at once,
    // naming that stack's process, and waits up to 2 min; false at once when stopAsked turns
    // true meanwhile (a stop signal: the wait runs the event loop).
    bool holdStateFolder(QString *error, const std::function<bool()> &stopAsked = {});
    // Starts everything, the services last; false with the reason (a taken port is named) when
    // something cannot start, after stopping what had started.
    bool start(QString *error);
    // Stops the servers, then the database and the broker. Safe to call twice.
    void stop();

    // The ports the services listen on, once started; what the admin server and the daemon's
    // service list give out.
    Ports ports() const { return m_ports; }
    // The PEM file of the certificate the TLS services present.
    QString certificateFile() const;
    // The sample clips' names.
    QStringList clipNames() const;
    // The port of the inspection service.
    quint16 inspectionPort() const { return m_inspection.port(); }

    // The names of the services for setSilent, in the order of Ports::all().
    static QStringList serviceNames();
    // Every service's replies come this much later (0: at once).
    void setReplyDelay(int milliseconds);
    // The service of that name (serviceNames()) never answers, the others do; an empty name for
    // none. False for a name that is no service.
    bool setSilent(const QString &service);
    // The service of that name refuses connections, the others take them; an empty name for none.
    bool setRefused(const QString &service);

private:
    struct Clip
    {
        QString name;
        QString media;
        QString proxy;
        // A frame of the proxy, the picture the service gives the clip.
        QString thumbnail;
        int frames = 0;
    };

    void releaseStateFolder();
    // Binds the ports asked for (free ones for 0) without listening, before anything else
    // starts: false, naming each one taken.
    bool holdPorts(QString *error);
    void releasePorts();
    // The servers listen on the held ports, once what they answer from is in place.
    bool listen(QString *error);
    bool startDatabase(QString *error);
    bool startBroker(QString *error);
    bool openBus(QString *error);
    bool makeMedia(QString *error);
    void registerMedia();
    // A metadata template as a site holds one: a log entry's shot picked on buttons, and a
    // clip's reporter, shoot date and take typed in.
    void putSampleTemplate();
    bool registerInDatabase(QString *error);
    // The clip's record as the metadata service keeps it, its streaming proxy noted for the files
    // service.
    QVariantMap clipRecord(const Clip &clip, int id);
    bool startInspection();
    // Runs a start script of the fixtures folder; its output on success when asked.
    bool runScript(const QString &script, const QStringList &arguments, QString *error, QString *output = nullptr);
    QString serverValue(const QString &server, const QString &key) const;

    const QString m_state;
    const QString m_fixtures;
    const Ports m_wanted;
    Ports m_ports = Ports::freePorts();
    QList<Clip> m_clips;
    QMap<QString, QString> m_proxyFiles; // streaming proxy name: path
    std::vector<std::unique_ptr<QTcpSocket>> m_portHolds;
    int m_stateLock = -1;
    bool m_databaseStarted = false;
    bool m_brokerStarted = false;

    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_adminScript;
    // The archive server's object, on the admin server's port as the real one is.
    std::unique_ptr<TestRpc::KebServerScript> m_kebScript;
    TestRpc::Server m_ingestRpc;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingestScript;
    // The ingest server's preview stream: a test pattern on a free port.
    LivePreview::StreamingPort m_ingestStream;
    TestIngestServer m_ingest;
    std::unique_ptr<Qorm::AMQP::Publish> m_bus;
    TestAdminService m_admin;
    TestDaemonService m_daemon;
    TestMetadataService m_metadata;
    TestFilesService m_files {&m_metadata};
    TestSearch::Service m_searchService;
    TestScan::Service m_scanService;
    TestHttp::Server m_search;
    TestHttp::Server m_inspection;
    int m_replyDelayMs = 0;
    QString m_silent;
    QString m_refused;
};
