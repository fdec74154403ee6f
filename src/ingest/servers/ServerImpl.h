#pragma once

#include "ingest/servers/Server.h"

#include "services/iingest/IngestServer.h"
#include "util/profile/ElapsedClock.h"

#include <QMap>
#include <QObject>

namespace Ingest {

struct MountInfo
{
    DiskInfo info;
    // Monotonic, so that a fetch just before midnight is not taken as a day old; invalid until
    // the first successful fetch.
    ElapsedClock fetched;
};

struct FrameFormatOutputFormats
{
    Media::FrameFormat frameFormat;
    QList<OutputFormat> formats;
};

class Server::ServerImpl : public QObject
{
    Q_OBJECT

public:
    explicit ServerImpl(Server *owner);
    ~ServerImpl() override;

    // The connection sequence; false when the connection was dropped before it could be
    // reported.
    bool connectionEstablished();
    void connectionLost();
    void setMonitoring(bool enabled);

    void updateSourceCache();
    void getUserSources();
    void refreshJobs();
    JobDescriptionList getCaptureJobs(const QString &user, int channel, JobTypes types, JobStates states);
    void dumpSourceUsage() const;
    QString sourceName(const QUuid &id) const;
    void dumpJobs() const;
    bool updateMounted(const QStringList &keys);
    void getMountDiskInfo(const QString &key);

    QHostAddress pendingAddress;
    iingest::IngestServer stub;
    QUuid serverId;
    QMap<QString, MountInfo> mounts;
    QList<Source> sources;
    QList<OutputFormat> allFormats;
    AcquiredSourceList sourceUse;
    QMap<QUuid, QList<OutputFormat>> sourceFormats;
    quint16 streamingPort = 0;
    Version interfaceVersion;
    Version releaseVersion;
    JobDescriptionList jobs;
    QList<FrameFormatOutputFormats> frameFormatFormats;
    Server *owner;
    bool monitoring = false;
    // The credentials the server last refused; they are not offered again, so a reconnection
    // does not repeat a login that cannot succeed.
    bool loginRefused = false;
    QString refusedUser;
    QString refusedPassword;

private slots:
    void onServerSourcesInUseChanged(const Ingest::AcquiredSourceList &sources);
    void onServerSourceChanged(const QUuid &id);
    void onSourceAdded(const QUuid &id);
    void onSourceRemoved(const QUuid &id);
    void onJobCreated(const QUuid &id);
    void onJobDestroyed(const QUuid &id);
    void onRecordingJobsChanged(const Ingest::JobDescriptionList &jobs);
    void onMountedChanged(const QStringList &keys);

private:
    bool login();
};

} // namespace Ingest
