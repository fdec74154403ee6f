#pragma once

// The servers a capture channel talks to, on 127.0.0.1: the ingest server's RPC side with its
// "IngestServer" and "CaptureJob" objects, its REST API over HTTPS, and the proxy of that server
// logged in as "anna".

#include "CaptureJobScript.h"
#include "IngestServerScript.h"
#include "TestHttpServer.h"
#include "TestIngestServer.h"
#include "TestRpcServer.h"

#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "records/ingestjobs/JobData.h"
#include "records/users/UserAndGroupData.h"
#include "ui/sessions/ManagedServer.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace CaptureStandIns {

inline const QHostAddress localhost {QStringLiteral("127.0.0.1")};
inline const Settings::Key restPortKey {"ingest-rest-port"};
inline const Settings::Key rpcPortKey {"ingest-qrpc-port"};

// A job record as the server keeps it, under its id.
inline QVariantMap jobJSON(const Ingest::JobData &job)
{
    QVariantMap map = job.toJSON().toMap();
    map.insert(QStringLiteral("job_id"), uuidToStrippedString(job.jobID()));
    return map;
}

class Servers
{
public:
    // Settings in a file of their own; the stand-ins on free ports.
    bool start()
    {
        if (!m_home.isValid())
            return false;
        Settings::setConfFile(m_home.filePath(QStringLiteral("capture.conf")));
        Settings::addDefaultValue(Settings::Key("region-framerate"), QStringLiteral("25/1"));
        ManagedServer::setProbeInterval(50);
        if (!m_rest.start() || !m_rest.startTls())
            return false;
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.tlsServer().certificates());
        Settings::instance()->setValue(restPortKey, m_rest.tlsPort(), Settings::MemoryStore);
        return true;
    }

    // A fresh RPC stand-in and a proxy connected to it.
    bool connect()
    {
        m_proxy.reset();
        m_jobs.reset();
        m_ingest.reset();
        m_rpc = std::make_unique<TestRpc::Server>();
        if (!m_rpc->start())
            return false;
        m_ingest = std::make_unique<TestRpc::IngestServerScript>(*m_rpc);
        m_ingest->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
        m_jobs = std::make_unique<TestRpc::CaptureJobScript>(*m_rpc);
        Settings::instance()->setValue(rpcPortKey, m_rpc->port());
        User::current().setUserName(QStringLiteral("anna"));
        User::current().setPassword(QStringLiteral("secret"));
        m_rest.reset();
        m_proxy = std::make_unique<Ingest::Server>(localhost, TestRpc::IngestServerScript::serverId);
        QSignalSpy up(m_proxy.get(), &ManagedServer::connectionChanged);
        m_proxy->setMonitoringEnabled(true);
        return QTest::qWaitFor([&] { return m_proxy->connected() && !up.isEmpty(); }, 10000);
    }

    void stop()
    {
        m_proxy.reset();
        m_jobs.reset();
        m_ingest.reset();
        m_rpc.reset();
        Settings::instance()->remove(restPortKey);
        m_trust.reset();
    }

    TestRpc::Server &rpc() { return *m_rpc; }
    TestRpc::IngestServerScript &ingest() { return *m_ingest; }
    TestRpc::CaptureJobScript &captureJobs() { return *m_jobs; }
    TestIngestServer &rest() { return m_rest; }
    Ingest::Server *proxy() { return m_proxy.get(); }
    // Gives the proxy up, as the registry's shutdown does.
    void dropProxy() { m_proxy.reset(); }

    // The REST requests for the job's own path, by verb.
    int requests(const QByteArray &method, const QUuid &job) const
    {
        int count = 0;
        const QString path = QStringLiteral("/ingest/jobs/") + uuidToStrippedString(job);
        for (const TestHttp::Request &request : m_rest.ingestRequests())
            if (request.method == method && request.path == path)
                ++count;
        return count;
    }

private:
    QTemporaryDir m_home;
    TestIngestServer m_rest;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    std::unique_ptr<TestRpc::Server> m_rpc;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingest;
    std::unique_ptr<TestRpc::CaptureJobScript> m_jobs;
    std::unique_ptr<Ingest::Server> m_proxy;
};

} // namespace CaptureStandIns
