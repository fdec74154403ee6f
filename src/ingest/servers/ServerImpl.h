#pragma once

#include "ingest/servers/Server.h"

#include "services/iingest/IngestServer.h"
#include "util/profile/ElapsedClock.h"

#include <QMap>
#include <QObject>

#include <functional>

namespace Ingest {

struct MountInfo
{
    DiskInfo info;
    // Monotonic, so that a fetch just before midnight is not taken as a day old; invalid until
    // the first successful fetch.
    ElapsedClock fetched;

    // Fetched no longer ago than the server's age limit for disk use.
    bool isYoung(int maxAgeSeconds) const { return fetched.isValid() && fetched.elapsed() / 1000 <= maxAgeSeconds; }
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

    // The connection sequence, from the event loop one call after the other: versions, id,
    // login, then the caches; the connection is reported once they are loaded, or dropped.
    void connectionEstablished();
    void connectionLost();
    // Ends a sequence or a job refresh under way: their answers are dropped.
    void abandonPending() { ++epoch; }
    void abandonRefresh() { ++refreshes; }
    void setMonitoring(bool enabled);

    // Asks for the source list without waiting, unless already asked in this connection since
    // the last source came or went; sourcesChanged follows the answer.
    void fetchSourcesAsync();
    // A source came or went: the list is asked again, and an answer under way is dropped.
    void forgetSources();
    // The jobs in progress or about to be, without waiting; done runs once the answer is in
    // (not when the connection it was asked on is gone).
    void refreshJobsAsync(const std::function<void()> &done = {});
    JobDescriptionList getCaptureJobs(const QString &user, int channel, JobTypes types, JobStates states);
    void dumpSourceUsage() const;
    QString sourceName(const QUuid &id) const;
    void dumpJobs() const;
    bool updateMounted(const QStringList &keys);
    // Whether a mount of the space needs nothing more (its key known), with the mount's debug lines.
    bool knowsMount(const Qorm::MediaSpaceData &space, const QString &key) const;
    // Asks the server's mounts without waiting, one read at a time per connection; done runs
    // once the answer is in, also when it failed or its connection is gone. A changed set is told
    // by mediaSpacesChanged.
    void learnMounts(const std::function<void()> &done = {});
    void getMountDiskInfo(const QString &key);

    QHostAddress pendingAddress;
    iingest::IngestServer stub;
    QUuid serverId;
    QMap<QString, MountInfo> mounts;
    bool mountsAsked = false;
    quint64 mountsAskedIn = 0;
    QList<std::function<void()>> mountWaiters;
    QList<Source> sources;
    // The list was answered in this connection since the last source came or went; the server
    // may have none.
    bool sourcesKnown = false;
    bool sourcesAsked = false;
    quint64 askedIn = 0;
    quint64 askedList = 0;
    quint64 sourceLists = 0;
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
    // The connection was reported: its sequence ran to the end. Queries answer only then.
    bool reported = false;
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

public:
    // Whether the connection a sequence was taken in is still the one up; the proxy's own calls
    // without waiting drop their answers when not.
    bool current(quint64 sequence) const { return sequence == epoch; }
    quint64 sequence() const { return epoch; }

private:
    void readId(quint64 sequence);
    void checkAndLogin(quint64 sequence);
    void loadCaches(quint64 sequence);
    // The server's answer to the source list, kept as the cache; false (the cache emptied) when
    // the server refused.
    bool takeSources(const QRPC::Reply<QList<Source>> &answer);
    // Remembers credentials the server refused.
    void refusedLogin(const QRPC::Exception &e, const QString &name, const QString &password);

    quint64 epoch = 0;
    quint64 refreshes = 0;
};

} // namespace Ingest
