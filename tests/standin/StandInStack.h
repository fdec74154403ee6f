#pragma once

// A Qorm stack on 127.0.0.1 to try Zuredi against, made of the tests' stand-ins: the admin
// server's RPC side and REST service with a demo user, the server daemon with its service list,
// the metadata and files services, a search service that lists the media space, and a private
// MariaDB (with the schema) and RabbitMQ under the state folder. The media space holds a few
// short clips with proxies, made with ffmpeg at the first start. A plain, read-only inspection
// service on a free port of 127.0.0.1 lets a test outside the process read the request logs of
// the metadata and search services ("/metadata/requests", "/search/requests") and the metadata
// records of a collection ("/metadata/records/<name>"), each as a JSON list.

#include "TestAdminService.h"
#include "TestDaemonService.h"
#include "TestFilesService.h"
#include "TestHttpServer.h"
#include "TestMetadataService.h"
#include "TestRpcServer.h"
#include "TestSearchService.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace TestRpc {
class AdminServerScript;
}

class StandInStack
{
public:
    // The ports Zuredi expects, moved by the offset (tests run beside a stack in use).
    struct Ports
    {
        quint16 adminRpc = 12100;
        quint16 adminRest = 12104;
        quint16 daemon = 12124;
        quint16 metadata = 12154;
        quint16 search = 12304;
        quint16 files = 12010;
    };

    static const QString DemoUser;
    static const QString DemoPassword;

    // state: the folder of the databases, the media and the certificate; fixtures: the folder of
    // the servers' start scripts and the schema.
    StandInStack(const QString &state, const QString &fixtures, int portOffset);
    ~StandInStack();

    // Starts everything; false with the reason (a taken port is named) when something cannot
    // start, after stopping what had started.
    bool start(QString *error);
    // Stops the servers, then the database and the broker. Safe to call twice.
    void stop();

    Ports ports() const { return m_ports; }
    // The PEM file of the certificate the TLS services present.
    QString certificateFile() const;
    // The sample clips' names.
    QStringList clipNames() const;
    // The port of the inspection service.
    quint16 inspectionPort() const { return m_inspection.port(); }

private:
    struct Clip
    {
        QString name;
        QString media;
        QString proxy;
        int frames = 0;
    };

    bool listen(QString *error);
    bool startDatabase(QString *error);
    bool startBroker(QString *error);
    bool makeMedia(QString *error);
    void registerMedia();
    bool registerInDatabase(QString *error);
    bool startInspection();
    bool runScript(const QString &script, const QStringList &arguments, QString *error);
    QString serverValue(const QString &server, const QString &key) const;

    const QString m_state;
    const QString m_fixtures;
    Ports m_ports;
    QList<Clip> m_clips;
    QVariantList m_clipRecords;
    bool m_databaseStarted = false;
    bool m_brokerStarted = false;

    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_adminScript;
    TestAdminService m_admin;
    TestDaemonService m_daemon;
    TestMetadataService m_metadata;
    TestFilesService m_files {&m_metadata};
    TestHttp::Server m_search;
    TestSearch::Service m_searchService;
    TestHttp::Server m_inspection;
};
