#pragma once

#include "ingest/capture/CaptureConfiguration.h"
#include "ingest/capture/ConfigurationPrivate.h"
#include "ingest/capture/Input.h"

#include <QTimer>

namespace Ingest {

class CaptureConfigurationPrivate : public ConfigurationPrivate
{
    Q_OBJECT

public:
    explicit CaptureConfigurationPrivate(CaptureConfiguration *configuration);
    ~CaptureConfigurationPrivate() override;

    CaptureConfiguration *captureConfiguration() const { return static_cast<CaptureConfiguration *>(owner); }

    void shutdown() override;
    void setServer(Server *server) override;
    void restoreFromSettings() override;

    // The router of the ingest server, reached through the device-control service; each logs its
    // failures under its prefix and answers the empty result.
    QList<DeviceControl::DeviceInput> enabledDeviceInputs();
    int routerInputId(int routerOutput);
    DeviceControl::DeviceInput getDeviceInputFromServer(int inputId);
    void refreshClipName(const QString &sourceName);
    // Deletes a job that was created but could not be linked or started, so no job the user
    // never saw is left on the server.
    void discardCreatedJob(const QUuid &id, const QString &reason);

    void setStarting(bool now);
    // The asynchronous start's steps; each drops out when a newer start or a reset came since.
    void onJobCreated(quint64 asked, const QUuid &id, const JobData &record, const QString &error);
    void onJobLinked(quint64 asked, const QUuid &id);
    void onJobStarted(quint64 asked, const QUuid &id, bool started, const QString &error);
    void discardCreatedJobAsync(const QUuid &id, const QString &reason);

    QTimer restoreTimer;
    bool starting = false;
    quint64 startAsked = 0;
    Input input;
    DeviceInput deviceInput;
    CaptureConfiguration::InactiveBehaviour behaviour = CaptureConfiguration::ContinueWhenInactive;

public slots:
    bool setCrosspoint(int index);

private slots:
    void onRestoreJobTimeout();
    void onOutputRecordingTerminated(const QString &filepath) override;
    void onManagedServerConnectionChanged(bool connected) override;
    void onServerSourcesChanged(const QUuid &id);
    void onJobChanged();
};

} // namespace Ingest
