#pragma once

#include "media/core/FrameFormat.h"
#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/Enumerations.h"
#include "records/ingestserver/JobDescription.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/Source.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "ui/sessions/ManagedServer.h"
#include "util/files/DiskInfo.h"
#include "util/rest/JobState.h"

#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace Admin {
class JSONClient;
}
namespace Qorm {
class UserData;
}
namespace iingest {
class IngestServer;
}

namespace Ingest {

// Whose jobs a query means: anyone's, the current user's, or everybody else's.
enum JobUser : qint32 {
    JobUserAny = 0,
    JobUserCurrent = 1,
    JobUserOthers = 2,
};

// The proxy of one ingest server: the managed RPC session with the server's "IngestServer"
// object. On every connection it checks the interface version, logs in as the current user and
// loads the sources, source use and recording jobs before it reports the connection; while
// monitoring is on it follows the server's signals. Output formats, mounts and their disk use are
// asked for when first needed and kept until the connection drops. GUI thread only; queries
// that miss their cache block on the server.
class Server : public ManagedServer
{
    Q_OBJECT

public:
    class ServerImpl;

    // 1 asks the server unless the last answer is younger than diskInfoMaxAgeSeconds.
    enum DiskInfoRequest : qint32 {
        DiskInfoCached = 0,
        DiskInfoFresh = 1,
    };
    // Disk information this many whole seconds old is still used.
    static constexpr int diskInfoMaxAgeSeconds = 10;

    // How mount asks the admin service for the user's mount point; tests point it at a stand-in.
    using AdminClientMaker = std::function<std::unique_ptr<Admin::JSONClient>(const Qorm::UserData &user)>;
    // Null restores the admin service the service monitor finds.
    static void setAdminClientMaker(const AdminClientMaker &maker);

    static Version supportedInterfaceVersion() { return Version(3, 3, 3); }

    // Nothing connects until monitoring is switched on.
    Server(const QHostAddress &address, const QUuid &id, QObject *parent = nullptr);
    ~Server() override;

    QUuid id() const;

    void shutdown() override;
    QHostAddress host() const override;
    quint16 port() const override;
    QRPC::ClientObject *createClientObject() override;
    QRPC::ClientObject *clientObject() override;
    Version interfaceVersion() const override;
    Version releaseVersion() const override;
    void setMonitoringEnabled(bool enabled) override;
    Qorm::Service service() const override;
    void handleConnectionChanged(bool connected) override;

    // The stub, for callers that use the server's RPC interface directly; null after shutdown.
    iingest::IngestServer *server() const;
    // Asked once per connection; 0 while not connected.
    quint16 streamingPort();
    QVariantMap checkServerDetails();

    // Sources and who holds them. sources() answers from the cache; when the list is not known it
    // is asked without waiting and sourcesChanged follows.
    QList<Source> sources();
    // The list is on its way.
    bool isFetchingSources() const;
    bool acquireSource(const Source &source, int channel);
    // The same without waiting: done runs from the event loop, false when the server is not up
    // or the call fails.
    void acquireSourceAsync(const Source &source, int channel, const std::function<void(bool acquired)> &done);
    void releaseSource(const Source &source, int channel);
    // Sent without waiting; a failure is warned of when it comes.
    void releaseSourceAsync(const Source &source, int channel);
    bool isSourceBeingCaptured(const Source &source) const;
    QStringList sourceUsers(const Source &source) const;
    bool isSourceFree(const Source &source) const;
    bool isSourceInUse(const Source &source, int channel) const;

    // Capture jobs: the first two ask the server, the rest read the cache.
    QList<QUuid> getCaptureJobs(JobUser user, JobTypes types, int channel);
    QUuid getCaptureJob(int channel);
    // getCaptureJob() without waiting: done runs from the event loop, with a null id when the
    // call fails.
    void fetchCaptureJob(int channel, const std::function<void(const QUuid &job)> &done);
    QList<QUuid> getInProgressJobs() const;
    QList<QUuid> getActiveJobs() const;
    QList<QUuid> getPendingJobs() const;
    bool isCaptureJobRecordingOnChannel(int channel) const;
    bool isAnyJobRecordingOnChannel(int channel) const;
    bool isSourceBeingRecorded(const QUuid &sourceID) const;
    QUuid jobUsingSource(const QUuid &sourceID, JobType type, JobUser user) const;
    QList<QUuid> sourceForJob(const QUuid &jobID) const;

    // Output formats.
    QList<OutputFormat> allOutputFormats();
    // Fills the cache allOutputFormats() reads without waiting; nothing when it is filled.
    void fetchAllOutputFormats();
    QList<OutputFormat> outputFormats(const QUuid &sourceID);
    // Those that suit every one of the sources.
    QList<OutputFormat> outputFormats(const QList<QUuid> &sourceIDs);
    QList<OutputFormat> outputFormats(const Media::FrameFormat &frameFormat);

    // Mounts of media spaces on the server, and their disk use.
    void mount(const Qorm::MediaSpaceData &space);
    // The same without waiting: the mount point is read on a worker, the mount and its disk use
    // asked without waiting (after a read of the server's mounts under way); done runs from the
    // event loop once it is over, mounted or not.
    void mountAsync(const Qorm::MediaSpaceData &space, const std::function<void()> &done);
    // Sends nothing: shutdown releases the mounts this proxy knows.
    void unmount(const Qorm::MediaSpaceData &space);
    // Whether the proxy knows the space mounted. While it knows no mounts at all, the server's
    // are asked without waiting: mediaSpacesChanged tells when that changed the answer.
    bool isMounted(const Qorm::MediaSpaceData &space);
    DiskInfo mediaSpaceDiskInfo(const Qorm::MediaSpaceData &space, DiskInfoRequest request);
    // A fresh read without waiting, unless the kept one is young: done runs from the event loop
    // with the disk use kept afterwards, empty for a space not mounted.
    void fetchMediaSpaceDiskInfo(const Qorm::MediaSpaceData &space, const std::function<void(const DiskInfo &)> &done);
    // The disk use last read, asking nothing; young says whether it is recent enough to trust.
    DiskInfo knownMediaSpaceDiskInfo(const Qorm::MediaSpaceData &space, bool *young = nullptr) const;

signals:
    void sourcesChanged();
    void sourcesInUseChanged();
    void sourceChanged(const QUuid &id);
    void jobCreated(const QUuid &job_id);
    void jobDestroyed(const QUuid &job_id);
    void sourceAdded(const QUuid &id);
    void sourceRemoved(const QUuid &id);
    void recordingJobsChanged();
    void mediaSpacesChanged();

private:
    // Connected and reported so; until then every query answers empty.
    bool isUp() const;

    ServerImpl *m_impl = nullptr;
};

// The formats of a that match one of b by plug-in, user name and wrapper, in a's order, each
// once for every match.
QList<OutputFormat> intersect(const QList<OutputFormat> &a, const QList<OutputFormat> &b);

} // namespace Ingest
