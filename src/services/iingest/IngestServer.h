#pragma once

#include "media/core/FrameFormat.h"
#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/Enumerations.h"
#include "records/ingestserver/JobDescription.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/Source.h"
#include "records/mediaspaces/MountPoint.h"
#include "services/iingest/Directory.h"
#include "services/iingest/IngestExceptions.h"
#include "services/rpc/ClientObject.h"
#include "util/app/Version.h"
#include "util/files/DiskInfo.h"
#include "util/rest/JobState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace iingest {

// An ingest server's main object "IngestServer": its identity and versions, login, its input
// sources and recording formats, output modules for live previews, folders inside media spaces,
// mounts with their disk usage, who holds which source, and its capture jobs. The server signals
// changes of its mounts, sources and jobs.
class IngestServer : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit IngestServer(QObject *parent = nullptr);
    ~IngestServer() override;

    static QString serverObjectNameStatic();
    QString serverObjectName() const override;

signals:
    void pingClient();
    void mountedChanged(const QStringList &mounted_ids);
    void sourcesInUseChanged(const Ingest::AcquiredSourceList &sources);
    void sourceChanged(const QUuid &source_id);
    void sourceAdded(const QUuid &source_id);
    void sourceRemoved(const QUuid &source_id);
    void jobCreated(const QUuid &job_id);
    void jobDestroyed(const QUuid &job_id);
    void recordingJobsChanged(const Ingest::JobDescriptionList &jobs);

public slots:
    void pingServer() const override;
    Version version() const;
    QString build() const;
    Version release() const;
    QUuid id() const;
    // Null when no router is attached.
    QUuid routerID() const;
    void setRouterID(const QUuid &id);
    int channels() const;
    void login(const QString &username, const QString &password);
    void logout();
    QList<Ingest::Source> getIngestSources() const;
    // Every format of the server.
    QList<Ingest::OutputFormat> getOutputFormats() const;
    // Those that suit the source of that module id.
    QList<Ingest::OutputFormat> getSuitableOutputFormats(const QUuid &uid, const QString &regionalFrameRate) const;
    QList<Ingest::OutputFormat> getSuitableOutputFormats(const Media::FrameFormat &frameFormat) const;
    QStringList getIngestPlugins() const;
    QStringList getOutputPlugins() const;
    // The new module's id; callers take a null id as a refusal.
    QUuid createOutputModule(const QString &pluginName, const QString &auth, const QVariant &config);
    void destroyOutputModule(const QUuid &id);
    void connectInputToOutput(const QUuid &input, const QUuid &output);
    void disconnectOutput(const QUuid &output);
    QUuid getIngestModule(const QString &pluginName, const QVariant &config);
    // The sub-folders of the path inside the media space of that mount-point key.
    QList<iingest::Directory> getDirectoryListing(const QString &path, const QString &mediaspace);
    bool makeDirectory(const QString &path, const QString &mediaspace);
    void mount(const Util::MountPoint &mountpoint);
    // The mount-point key.
    void unmount(const QString &id);
    bool isMounted(const QString &id) const;
    QStringList mounted() const;
    DiskInfo getMountDiskInfo(const QString &id) const;
    bool acquireSource(int channel_db_id, const QUuid &source_id, int as);
    void releaseSource(int channel_db_id, const QUuid &source_id, int as);
    Ingest::AcquiredSourceList getSourceUse() const;
    // An empty user asks for every user's jobs, channel -1 for every channel.
    Ingest::JobDescriptionList getCaptureJobs(
        const QString &user, int channel_db_id, Ingest::JobTypes jobTypes, JobStates jobStates) const;
    QVariant checkIngestServerDetails() const;
    // The port of the server's raw preview streams.
    int streamingPort() const;

public:
    // Calls without waiting; done runs from the event loop with the result or
    // the exception the blocking form throws.
    void versionAsync(const QRPC::Done<Version> &done) { callAsync<Version>("version", 1, done); }
    // The connection sequence of the server's proxy, without waiting.
    void buildAsync(const QRPC::Done<QString> &done) { callAsync<QString>("build", 2, done); }
    void releaseAsync(const QRPC::Done<Version> &done) { callAsync<Version>("release", 3, done); }
    void idAsync(const QRPC::Done<QUuid> &done) { callAsync<QUuid>("id", 4, done); }
    void logoutAsync(const QRPC::Done<void> &done) { callAsync<void>("logout", 9, done); }
    void unmountAsync(const QString &id, const QRPC::Done<void> &done) { callAsync<void>("unmount", 24, done, id); }
    void loginAsync(const QString &username, const QString &password, const QRPC::Done<void> &done)
    {
        callAsync<void>("login", 8, done, username, password);
    }
    void getIngestSourcesAsync(const QRPC::Done<QList<Ingest::Source>> &done)
    {
        callAsync<QList<Ingest::Source>>("getIngestSources", 10, done);
    }
    void getSourceUseAsync(const QRPC::Done<Ingest::AcquiredSourceList> &done)
    {
        callAsync<Ingest::AcquiredSourceList>("getSourceUse", 30, done);
    }
    void getCaptureJobsAsync(const QString &user, int channel_db_id, Ingest::JobTypes jobTypes, JobStates jobStates,
        const QRPC::Done<Ingest::JobDescriptionList> &done)
    {
        callAsync<Ingest::JobDescriptionList>(
            "getCaptureJobs", 31, done, user, qint32(channel_db_id), jobTypes, jobStates);
    }
    void getDirectoryListingAsync(
        const QString &path, const QString &mediaspace, const QRPC::Done<QList<iingest::Directory>> &done)
    {
        callAsync<QList<iingest::Directory>>("getDirectoryListing", 21, done, path, mediaspace);
    }
    void makeDirectoryAsync(const QString &path, const QString &mediaspace, const QRPC::Done<bool> &done)
    {
        callAsync<bool>("makeDirectory", 22, done, path, mediaspace);
    }
    // The live previews' output modules.
    void createOutputModuleAsync(
        const QString &pluginName, const QString &auth, const QVariant &config, const QRPC::Done<QUuid> &done)
    {
        callAsync<QUuid>("createOutputModule", 16, done, pluginName, auth, config);
    }
    void destroyOutputModuleAsync(const QUuid &id, const QRPC::Done<void> &done)
    {
        callAsync<void>("destroyOutputModule", 17, done, id);
    }
    void connectInputToOutputAsync(const QUuid &input, const QUuid &output, const QRPC::Done<void> &done)
    {
        callAsync<void>("connectInputToOutput", 18, done, input, output);
    }
    void disconnectOutputAsync(const QUuid &output, const QRPC::Done<void> &done)
    {
        callAsync<void>("disconnectOutput", 19, done, output);
    }
    void streamingPortAsync(const QRPC::Done<qint32> &done) { callAsync<qint32>("streamingPort", 33, done); }
    void getOutputFormatsAsync(const QRPC::Done<QList<Ingest::OutputFormat>> &done)
    {
        callAsync<QList<Ingest::OutputFormat>>("getOutputFormats", 11, done);
    }
    // The capture channel's router, its sources and its mounts.
    void routerIDAsync(const QRPC::Done<QUuid> &done) { callAsync<QUuid>("routerID", 5, done); }
    void acquireSourceAsync(int channel_db_id, const QUuid &source_id, int as, const QRPC::Done<bool> &done)
    {
        callAsync<bool>("acquireSource", 28, done, qint32(channel_db_id), source_id, qint32(as));
    }
    void releaseSourceAsync(int channel_db_id, const QUuid &source_id, int as, const QRPC::Done<void> &done)
    {
        callAsync<void>("releaseSource", 29, done, qint32(channel_db_id), source_id, qint32(as));
    }
    void mountAsync(const Util::MountPoint &mountpoint, const QRPC::Done<void> &done)
    {
        callAsync<void>("mount", 23, done, mountpoint);
    }
    void mountedAsync(const QRPC::Done<QStringList> &done) { callAsync<QStringList>("mounted", 26, done); }
    void getMountDiskInfoAsync(const QString &id, const QRPC::Done<DiskInfo> &done)
    {
        callAsync<DiskInfo>("getMountDiskInfo", 27, done, id);
    }

protected:
    void doSignalFromServer(const QByteArray &payload) override;
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace iingest
