#pragma once

// An in-memory server daemon over TLS on 127.0.0.1, for the daemon client's tests.
//
// Every request must carry Basic authentication with the cluster credentials of setCredentials
// (401 otherwise). The daemon answers its paths directly and behind the local gateway's prefix
// "/api/v2/<site>.daemon" for the site of setSite (404 for another site).
//
// What it answers:
// - "/services" the services (maps with "name", "port", "state", "type"); "/services/<name>" one;
//   ".../log" its log as plain text; PUT ".../log/enable" and ".../log/disable", GET
//   ".../log/enabled"; PUT "/services/<name>/start", ".../stop" and ".../restart" move its state.
// - "/services/packets" the announcement packets; "/services/broadcast/ips" (GET, PUT of an array
//   of address texts).
// - "/packages", "/server" (the description), "/server/hostname", "/server/cpu",
//   "/server/machine_id", "/server/local_ips", "/server/ssl", "/server/storage",
//   "/server/velmorant_version"; PUT "/server/shutdown" and "/server/restart" are counted.
// - "/cluster", "/cluster/secret".
// - "/configuration/mediaspaces?checkprerequisites=true&type=<type>": 200 for a type of
//   setReadyTypes, 412 for another.
// - POST "/configuration/setup/<name>" starts a job and answers its UUID as a JSON text; GET and
//   DELETE ".../<uuid>". A job's state follows the plan of its configuration name on the
//   service's clock (setNow, advance): a list of (seconds after the start, state); without a plan
//   it stays "pending".
//
// Faults: setRefusing, setDelay (every reply that much later), cutNextReplies (the next replies
// stop half-way). Odd replies are routes on server(), which win over the daemon's own; the
// request log is server().requests().

#include "TestHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

class TestDaemonService
{
public:
    // One step of a job's plan: the state it reaches that many seconds after its start.
    using Plan = QList<QPair<int, QString>>;

    TestDaemonService();
    ~TestDaemonService();
    TestDaemonService(const TestDaemonService &) = delete;
    TestDaemonService &operator=(const TestDaemonService &) = delete;

    // Listens with TLS; false with server().errorString() when it cannot.
    bool start();
    // Forgets every table, job and fault; the clock goes back to 0.
    void reset();
    quint16 port() const { return m_server.port(); }
    TestHttp::Server &server() { return m_server; }
    QList<QSslCertificate> certificates() const { return m_server.certificates(); }

    void setCredentials(const QString &user, const QString &password);
    void setSite(const QUuid &site);

    // A service by its internal name, with its log.
    void addService(const QVariantMap &service, const QByteArray &log = QByteArray());
    QVariantMap service(const QString &name) const;
    bool logsEnabled(const QString &name) const;
    void setPackets(const QVariantList &packets);
    QStringList broadcastIPs() const;
    void setBroadcastIPs(const QStringList &addresses);
    // "/server/<key>" answers value as JSON; "" is "/server" itself.
    void setServerValue(const QString &key, const QVariant &value);
    int shutdowns() const;
    int restarts() const;
    void setCluster(const QUuid &uuid, const QString &name, const QString &secret);
    void setReadyTypes(const QStringList &types);

    // Jobs.
    void setPlan(const QString &configuration, const Plan &plan);
    int jobCount() const;
    int jobsStarted() const;
    QVariant jobConfiguration(const QUuid &job) const;
    // The service's clock, in milliseconds.
    void advance(qint64 milliseconds);
    qint64 now() const;

    // Faults.
    bool setRefusing(bool refusing);
    void setDelay(int milliseconds);
    void cutNextReplies(int count);

private:
    struct Job
    {
        QString name;
        QVariant configuration;
        qint64 startedMs = 0;
    };

    TestHttp::Reply handle(const TestHttp::Request &request);
    TestHttp::Reply dispatch(const TestHttp::Request &request, const QString &path);
    TestHttp::Reply services(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply jobs(const TestHttp::Request &request, const QStringList &segments);
    QString jobState(const Job &job) const;

    TestHttp::Server m_server;
    mutable QMutex m_mutex;
    QString m_user;
    QString m_password;
    QUuid m_site;
    QMap<QString, QVariantMap> m_services;
    QMap<QString, QByteArray> m_logs;
    QMap<QString, bool> m_logsEnabled;
    QVariantList m_packets;
    QStringList m_broadcastIPs;
    QVariantMap m_serverValues;
    int m_shutdowns = 0;
    int m_restarts = 0;
    QVariantMap m_cluster;
    QVariantMap m_secret;
    QStringList m_readyTypes;
    QMap<QString, Plan> m_plans;
    QMap<QUuid, Job> m_jobs;
    int m_jobsStarted = 0;
    qint64 m_nowMs = 0;
    int m_delayMs = 0;
    int m_cutReplies = 0;
};
