#pragma once

// An ingest server's object "IngestServer" on the RPC stand-in, with state that a test sets and
// reads. Handlers added to the server later replace the script's for their method.
//
//     TestRpc::Server server;
//     QVERIFY(server.start());
//     TestRpc::IngestServerScript ingest(server);
//     ingest.addUser("anna", "secret");
//     ingest.setSources({source});
//     ingest.addFolders(key, {"a/b", "c"});   // a folder tree for getDirectoryListing
//
// Login takes a user added with addUser and its password (LoginException "bad_user##..." or
// "bad_password##..." otherwise); acquiring and releasing sources needs a login on the
// connection, and each change of the source use sends sourcesInUseChanged to every linked
// client. Output modules come from the output plug-ins ("rawsocket" until set). Mounts are kept by
// mount-point key, each change sending mountedChanged. Every mount-point key given folders has a
// folder tree in memory: a listing path is split at "/" (empty parts dropped), "." and ".."
// are refused, and makeDirectory makes one folder under one that exists. Capture jobs are
// filtered by user, channel, job types and states as the server does.

#include "ScriptedObject.h"
#include "TestRpcServer.h"

#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/JobDescription.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/Source.h"
#include "util/files/DiskInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <memory>

namespace TestRpc {

struct IngestServerState;

class IngestServerScript : public ScriptedObject
{
public:
    // Answers the interface version 3.3.3, release 2023.1.0 and "test-build", the id serverId,
    // 4 channels and the streaming port 12115 until set.
    explicit IngestServerScript(Server &server);
    ~IngestServerScript();

    static QString objectName() { return QStringLiteral("IngestServer"); }
    static const QUuid serverId;

    void setId(const QUuid &id);
    void setChannels(int channels);
    // What setRouterID stored, or the test.
    void setRouterID(const QUuid &id);
    QUuid routerID() const;
    void setServerDetails(const QVariantMap &details);
    void setStreamingPort(int port);

    void addUser(const QString &name, const QString &password);
    // The user logged in on the connection; empty when none.
    QString loggedInUser(int connection) const;

    // Replaces the sources without a signal.
    void setSources(const QList<Ingest::Source> &sources);
    // sourceAdded, sourceChanged (the source of the same module id) and sourceRemoved, which also
    // drops the source's holdings (sourcesInUseChanged when there were some).
    void addSource(const Ingest::Source &source);
    void changeSource(const Ingest::Source &source);
    void removeSource(const QUuid &moduleID);
    // Replaces the holdings and signals them.
    void setSourceUse(const Ingest::AcquiredSourceList &use);
    Ingest::AcquiredSourceList sourceUse() const;

    // Replaces the jobs without a signal.
    void setCaptureJobs(const Ingest::JobDescriptionList &jobs);
    // jobCreated and jobDestroyed, each followed by recordingJobsChanged with the jobs in
    // progress; a state change sends recordingJobsChanged alone.
    void addCaptureJob(const Ingest::JobDescription &job);
    void removeCaptureJob(const QUuid &id);
    void setCaptureJobState(const QUuid &id, JobState state);

    void setOutputFormats(const QList<Ingest::OutputFormat> &formats);
    void setPlugins(const QStringList &ingestPlugins, const QStringList &outputPlugins);
    // The output modules made and not destroyed, and the input each one is connected to.
    QList<QUuid> outputModules() const;
    QVariant outputModuleConfig(const QUuid &module) const;
    QUuid connectedInput(const QUuid &output) const;

    QStringList mountedKeys() const;
    // Replaces the mounts, as mounts made by other clients do, and signals them.
    void setMountedKeys(const QStringList &keys);
    void setDiskInfo(const QString &mountKey, const DiskInfo &info);

    // Makes the folders (and every folder on their way) in the tree of the mount-point key.
    void addFolders(const QString &mountKey, const QStringList &paths);
    // Every folder of the tree, "a/b" for b in a, sorted.
    QStringList folders(const QString &mountKey) const;

private:
    IngestServerScript(Server &server, std::shared_ptr<IngestServerState> state);
    void install();
    void sendSourceUse();
    void sendRecordingJobs();

    std::shared_ptr<IngestServerState> m_state;
};

} // namespace TestRpc
