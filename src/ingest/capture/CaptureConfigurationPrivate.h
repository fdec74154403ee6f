#pragma once

#include "ingest/capture/CaptureConfiguration.h"
#include "ingest/capture/ConfigurationPrivate.h"
#include "ingest/capture/Input.h"

#include <QTimer>

#include <functional>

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
    // The refresh after a connection without waiting: the input from enabledInputSources(), the
    // router inputs from the router, the output formats; then runs while current says so.
    void refreshInputsAsync(const std::function<bool()> &current, const std::function<void()> &then);
    // enabledDeviceInputs without waiting: done runs from the event loop with the inputs, empty on
    // failure.
    void enabledDeviceInputsAsync(const std::function<void(const QList<DeviceControl::DeviceInput> &)> &done);
    // getDeviceInputFromServer for each id in order, without waiting; invalid records on failure.
    void deviceInputsFromServerAsync(
        const QList<int> &inputIds, const std::function<void(const QList<DeviceControl::DeviceInput> &)> &done);
    int routerInputId(int routerOutput);
    DeviceControl::DeviceInput getDeviceInputFromServer(int inputId);
    void refreshClipName(const QString &sourceName);
    // Deletes a job that was created but could not be linked or started, so no job the user
    // never saw is left on the server.
    void discardCreatedJob(const QUuid &id, const QString &reason);
    // The admin server's allowances without waiting, once at a time; the source refresh runs
    // again when they are in.
    void fetchAllowances();
    bool isFetchingAllowances() const { return fetchingAllowances; }

    void setStarting(bool now);
    // The asynchronous start's steps; each drops out when a newer start or a reset came since.
    void onJobCreated(quint64 asked, const QUuid &id, const JobData &record, const QString &error);
    void onJobLinked(quint64 asked, const QUuid &id);
    void onJobStarted(quint64 asked, const QUuid &id, bool started, const QString &error);
    void discardCreatedJobAsync(const QUuid &id, const QString &reason);

    // The activation's steps without waiting; a deactivation or shutdown meanwhile drops them.
    void activateAsync();
    void setActivating(bool now);
    // The re-link's steps without waiting; each drops out when a connection change, a new
    // server, a start or the shutdown came since.
    bool restoreCurrent(quint64 asked) const { return asked == restoreAsked && !isShutdown; }
    void setRestoring(bool now);
    void onRestoreInputsRefreshed(quint64 asked);
    void onRestoreJobFound(quint64 asked, const QUuid &id);
    void onRestoreJobRead(quint64 asked, bool read);
    void finishRestore(quint64 asked);

    QTimer restoreTimer;
    bool starting = false;
    quint64 startAsked = 0;
    bool activating = false;
    bool fetchingAllowances = false;
    quint64 activateAsked = 0;
    bool restoring = false;
    quint64 connectionAsked = 0;
    quint64 restoreAsked = 0;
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
    void onSourceListArrived();
    void onJobChanged();
};

} // namespace Ingest
