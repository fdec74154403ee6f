#pragma once

#include "ingest/capture/Configuration.h"
#include "ingest/devicecontrol/DeviceRecords.h"
#include "media/core/Timecode.h"
#include "records/ingestjobs/JobData.h"

#include <QUuid>

namespace Ingest {

class CaptureConfigurationPrivate;

// The configuration of one capture channel of an ingest server: the live sources it records,
// the router inputs that feed them, the formats that suit them, whether the channel is active,
// and the recording itself. Every change is reported through configurationChanged. The REST and
// RPC calls block their caller; GUI thread only. The recording's ...Async forms do not wait, and
// are the ones a window uses.
class CaptureConfiguration : public Configuration
{
    Q_OBJECT

public:
    enum InactiveBehaviour : qint32 {
        ContinueWhenInactive = 0,
        StopWhenInactive = 1,
    };

    CaptureConfiguration(int channelID, int userChannelID, QObject *parent = nullptr);
    ~CaptureConfiguration() override;

    void setBehaviour(InactiveBehaviour behaviour);
    bool haveTransportControl() const;

    void setInputSources(const QList<Source> &sources);
    QList<Source> inputSources() const;
    void setCurrentInputSource(const Source &source);
    Source currentInputSource() const;
    QUuid inputModule() const;
    // The server's sources that the admin server allows on the channel, under its user names.
    QList<Source> enabledInputSources() const;

    void setRouterSources(const QList<DeviceControl::DeviceInput> &inputs);
    QList<DeviceControl::DeviceInput> routerSources() const;
    QList<DeviceControl::DeviceInput> enabledDeviceInputs();
    int routerInputId(int routerOutput);
    bool setCrosspoint(int index);
    void refreshInputsFromSourceOutputIds();

    // Recording.
    void startRecording();
    void stopRecording();
    bool chunkNow(const Media::Timecode &at);
    Media::Timecode captureStartTime() const;
    // The same requests without waiting, for the GUI thread: the REST requests run on a worker
    // and the capture job is linked without waiting; results come back through the event loop.
    // A failed start is told by recordingFailed, the start under way by isStarting.
    void startRecordingAsync();
    void stopRecordingAsync();
    // Whether the chunk was sent; a refusal is only logged.
    bool chunkNowAsync(const Media::Timecode &at);
    bool isStarting() const;
    // setActive(true) asks for the channel without waiting: the channel is active once the admin
    // server gave it (ACTIVE follows); a refusal leaves it inactive, warned of.
    bool isActivating() const;
    // A re-link to the server's capture on the channel under way.
    bool isRestoring() const;
    JobData buildJobData() const;
    QUuid createJob(const JobData &job, QString &error);
    bool startJob(const JobData &job);

signals:
    void startingChanged(bool starting);
    void activatingChanged(bool activating);
    void restoringChanged(bool restoring);

public slots:
    void setActive(bool active) override;
    bool isRecording() const override;
    QBitArray audioChannels() const override;
    bool dataChannels() const override;
    QList<OutputFormat> outputFormats(
        const QList<Source> &sources, Qorm::Wrapper wrapper, const QString &codec) const override;
    bool haveValidSource() const override;
    bool supportsChunking() const override;
    bool supportsCropping() const override;
    QList<Media::FrameFormat> sourceFrameFormats() const override;
    void setClipNameTokens(const StringTokenList &tokens) override;

private:
    CaptureConfigurationPrivate *cd() const;
    friend class CaptureConfigurationPrivate;
};

} // namespace Ingest

QDebug &operator<<(QDebug &debug, const Ingest::CaptureConfiguration *configuration);
