#pragma once

#include "ingest/capture/ChannelConfiguration.h"
#include "ingest/capture/Job.h"
#include "media/core/FrameFormat.h"
#include "records/ingestjobs/JobOutputData.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/Source.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/naming/StringToken.h"
#include "records/searchfields/SearchVocabulary.h"
#include "util/qorm/Wrapper.h"
#include "util/settings/Settings.h"

#include <QBitArray>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QVariant>

namespace Ingest {

class ConfigurationPrivate;
class Server;

using JobPointer = QExplicitlySharedDataPointer<Job>;
using JobPointers = QList<JobPointer>;

// The outputs of one capture channel: each output's format, chunking, crop, audio and data
// channels, media space, folder and clip metadata, and whether the channel can record now. While
// configuration jobs are set, the changes go to those jobs on their servers instead of the
// channel's own outputs. GUI thread only.
class Configuration : public Channel::Configuration
{
    Q_OBJECT

public:
    Configuration(ConfigurationPrivate *d, int channelID, int userChannelID, QObject *parent = nullptr);
    // Without a private object: server() answers null, nothing else is meant to be called.
    explicit Configuration(QObject *parent = nullptr);
    ~Configuration() override;

    // Under the channel's root key; invalid and not written without one.
    QVariant value(const Settings::Key &key, const QVariant &defaultValue) const;
    void setValue(const Settings::Key &key, const QVariant &value);

    Server *server() const;
    void setConfigurationJobs(const JobPointers &jobs);
    JobPointers configurationJobs() const;
    int outputs() const;

    void setOutputFormat(const OutputFormat &format, int output, bool store);
    OutputFormat outputFormat(int output) const;
    bool haveValidOutput(int output) const;
    void setChunkingEnabled(bool enabled, int output);
    bool chunkingEnabled(int output) const;
    void setChunkLength(int seconds, int output);
    int chunkLength(int output) const;
    void setCropCoordinates(const QRect &rect, int output, bool unused = true);
    QRect cropCoordinates(int output) const;
    void setEnabledAudioChannels(const QBitArray &channels, int output, bool store);
    QBitArray enabledAudioChannel(int output) const;
    void setEnabledDataChannels(bool enabled, int output);
    bool enabledDataChannel(int output) const;

    bool canRecord(int output) const;
    bool isOutputEnabled(int output) const;
    virtual bool allowDualHD() const;
    bool isRecording() const override;
    virtual int captureID() const;
    bool isRunning() const;
    virtual void shutdown();

    // What the capture configuration knows of the channel's inputs.
    virtual QBitArray audioChannels() const = 0;
    virtual bool dataChannels() const = 0;
    virtual QList<OutputFormat> outputFormats(
        const QList<Source> &sources, Qorm::Wrapper wrapper, const QString &codec) const = 0;
    virtual bool haveValidSource() const = 0;
    virtual bool supportsChunking() const = 0;
    virtual bool supportsCropping() const = 0;
    virtual QList<Media::FrameFormat> sourceFrameFormats() const = 0;

    // Media spaces.
    QList<Qorm::MediaSpaceData> allowedMediaSpaces() const;
    QList<Qorm::MediaSpaceData> allowedMediaSpacesForFormat(
        const QList<Qorm::MediaSpaceData> &spaces, const OutputFormat &format) const;
    void setMediaSpace(const Qorm::MediaSpaceData &space, int output, bool store);
    Qorm::MediaSpaceData mediaSpace(int output) const;
    QString outputDirectory(const Qorm::MediaSpaceData &space, int output) const;
    void setOutputDirectory(const Qorm::MediaSpaceData &space, const QString &directory, int output, bool store);

    // Metadata, clip names and the fields a capture needs.
    JobOutputData outputMetaData(int output) const;
    bool setOutputMetaData(const QString &key, const QVariant &value, bool flag);
    void clearOutputMetaData();
    void setAutoClipName(const QString &name, const StringTokenList &tokens);
    void setExplicitClipName(const QString &name, const StringTokenList &tokens);
    void setClipNameToken(int index, const StringToken &token);
    virtual void setClipNameTokens(const StringTokenList &tokens);
    RequiredFields requiredFields() const;
    // Emits needRequiredFields with the names of the empty ones.
    bool checkRequiredFields();
    bool isRequiredField(Search::Field field) const;
    bool checkAudioAllowed();
    // Advances the counter tokens of the template's clip-name format.
    bool autoIncrementStringToken();

    void connectRecordingFailed(QObject *target, const char *member);
    void connectDiskFillingUp(QObject *target, const char *member);
    void connectDiskFilledUp(QObject *target, const char *member);
    void disconnectRecordingFailed(QObject *target, const char *member);
    void disconnectDiskFillingUp(QObject *target, const char *member);
    void disconnectDiskFilledUp(QObject *target, const char *member);

signals:
    void recordingFailed(const QString &message);
    void diskFillingUp(const QString &spaceName, int frames);
    void diskFilledUp(const QString &spaceName);
    void needRequiredFields(const QStringList &required);

protected:
    ConfigurationPrivate *d() const;

private:
    friend class ConfigurationPrivate;
};

// Whether media of the format may be recorded to the space.
bool validMediaSpace(const OutputFormat &format, const Qorm::MediaSpaceData &space);

// The media space's name as one settings key segment: "/" and "\" never nest keys, and a name of
// dots never climbs out of its parent.
QString mediaSpaceKeySegment(const QString &name);

} // namespace Ingest

QDebug &operator<<(QDebug &debug, const Ingest::Configuration *configuration);
