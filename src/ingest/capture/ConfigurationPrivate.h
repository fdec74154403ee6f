#pragma once

#include "ingest/capture/ChannelConfigurationPrivate.h"
#include "ingest/capture/Configuration.h"
#include "ingest/capture/Job.h"
#include "ingest/servers/Server.h"
#include "records/ingestjobs/JobOutputData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "util/settings/Settings.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace Ingest {

// One output of a capture channel.
struct Output
{
    explicit Output(int index)
        : index(index)
    {
    }

    int index;
    Qorm::MediaSpaceData mediaSpace;
    JobOutputData outputData;
    Settings::Key key;
};

// Whether the metadata under the key changed the record; unknown keys change nothing.
bool updateOutput(JobOutputData &output, const QString &key, const QVariant &value, bool custom);
// A text with its "%n" placeholders numbered; any other value unchanged.
QVariant maybeDoSubstitutions(const QVariant &value, int number);
// "Clip" gives "Clip-1", "Clip_7" gives "Clip_8".
QString incrementClipName(const QString &name);

class ConfigurationPrivate : public Channel::ConfigurationPrivate
{
    Q_OBJECT

public:
    explicit ConfigurationPrivate(Configuration *configuration);
    ~ConfigurationPrivate() override;

    Configuration *publicConfiguration() const { return static_cast<Configuration *>(owner); }

    void shutdown() override;

    bool isRecording() const;
    bool haveConfigurationJobs() const;
    Settings::Key settingsKey(int index) const;
    void setRootKey(const Settings::Key &key);
    OutputFormat matchingOutputFormat(Qorm::Wrapper wrapper, const QString &codec) const;

    OutputFormat jobsOutputFormat(int index) const;
    Qorm::MediaSpaceData jobsMediaSpace(int index) const;
    QString jobsOutputDirectory(int index) const;
    QBitArray jobsEnabledAudioChannels(int index) const;

    // Asks the admin server for the channel's server without waiting, unless known; the proxy is
    // taken once the answer comes, and its connection told when it is connected.
    virtual void restoreServer();
    // Whether the channel's server is being asked of the admin server.
    bool isLookingUpServer() const { return lookingUpServer; }
    // Asks the admin server for the channel's server without waiting; the id and name are taken
    // unless known by then. thenRestore goes on as restoreServer does once the answer comes.
    void lookUpServer(bool thenRestore);
    virtual void setServer(Server *server);
    void mountAll();
    // The same without waiting: CAN_RECORD and MOUNT_POINT follow once every mount has answered.
    void mountAllAsync();
    void unmountAll();
    // Reads the space's disk use again without waiting, one read per space at a time;
    // CAN_RECORD follows when the answer differs from what was known.
    void refreshDiskInfo(const Qorm::MediaSpaceData &space);
    bool isReadingDiskInfo() const { return !diskReads.isEmpty(); }
    void refreshMediaSpaces();
    virtual void refreshOutputFormats();
    void updateOutputsForFormat(const OutputFormat &format, int index);
    virtual void restoreFromSettings();

    // Metadata of the outputs, or of every configuration job.
    bool setOutputMetaData(const QString &key, const QVariant &value, bool flag);
    bool setOutputMetaData(const QVariantMap &values);
    void clearOutputMetaData();
    void setAutoClipName(const QString &name, const StringTokenList &tokens);
    void setExplicitClipName(const QString &name, const StringTokenList &tokens);
    void setClipNameTokens(const StringTokenList &tokens);
    void setClipNameToken(int index, const StringToken &token);

    Output &output(int index) { return *outputs.at(size_t(index)); }
    const Output &output(int index) const { return *outputs.at(size_t(index)); }
    int outputCount() const { return int(outputs.size()); }
    Server *liveServer() const { return server.data(); }

    QPointer<Server> server;
    Job job;
    JobPointers configurationJobs;
    std::vector<std::unique_ptr<Output>> outputs;
    bool explicitClipName = false;
    bool lookingUpServer = false;
    bool restoreAfterLookup = false;
    QSet<QString> diskReads;
    Settings::Key rootKey;

private:
    void useRestoredServer();

public slots:
    void onORLServerChanged(bool connected) override;
    void onAdminServerChanged(bool loggedIn) override;
    void onManagedServerConnectionChanged(bool connected) override;
    void onIngestServersChanged();
    void onOutputRecordingStarted(const QString &filepath, const Media::Timecode &start);
    void onOutputRecordingFinalized(const QString &filepath, const Media::Timecode &end);
    virtual void onOutputRecordingTerminated(const QString &filepath);
    void onOutputRecordingFailed(const QString &filepath, const QString &message);
    void onOutputDiskSpaceRunningOut(const QString &name, int frames);
    void onOutputDiskSpaceRanOut(const QString &name, const Media::Timecode &time);
    void onSourceCountChanged();
    void onMediaSpacesChanged();
};

} // namespace Ingest
