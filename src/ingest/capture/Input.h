#pragma once

#include "ingest/devicecontrol/DeviceRecords.h"
#include "records/ingestserver/Source.h"
#include "records/naming/StringToken.h"
#include "util/logging/LoggingObject.h"
#include "util/settings/Settings.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace Ingest {

class Server;

// The capture inputs of one channel: the sources it records from and the current one, kept
// under the channel's settings root, and while the channel is active the input module of each
// source held on the ingest server. A plain member of its capture configuration.
class Input : public LoggingObject
{
public:
    Input();
    ~Input() override;

    // Forgets the sources held; nothing is released or stored.
    void reset();
    void setChannel(int channel);
    void setServer(Server *server);
    void setKey(const Settings::Key &key);
    // Acquires or releases the input modules of the sources held; the releases go out without
    // waiting.
    void setActive(bool active);
    // Activation without waiting: the acquisitions go out without waiting, a refusal is warned
    // of as setActive warns of it once it comes; owner is the object this input lives in.
    void activateAsync(QObject *owner);
    bool acquireInputModule(const Source &source);
    bool releaseInputModule(const Source &source);

    bool haveValidSource() const;
    bool haveTransportControl() const;
    // By module id alone.
    bool containsSource(const QList<Source> &sources, const Source &source) const;
    Source currentInputSource() const { return m_currentInputSource; }
    QList<Source> sources() const { return m_sources; }

    void storeSources();
    // Against the server's sources; with none, the stored ones as they stand.
    void restoreSources(const QList<Source> &available);
    void setSources(const QList<Source> &sources);
    void setCurrentInputSource(const Source &source);
    // Brings the sources held up to date with the server's; with none held (after a
    // reconnection's reset), restores the stored ones against them instead.
    void refreshSources(const QList<Source> &available);
    bool removeSource(const Source &source);
    bool addSource(const Source &source);

private:
    bool m_active = false;
    Settings::Key m_rootKey;
    Source m_currentInputSource;
    int m_channel = -1;
    QPointer<Server> m_server;
    QList<Source> m_sources;
};

// The video-router inputs chosen for a channel, kept under the channel's settings root.
class DeviceInput
{
public:
    DeviceInput();

    void reset();
    void setKey(const Settings::Key &key);
    bool haveValidDeviceInput() const;
    // By id and mnemonic.
    bool containsDeviceInput(
        const QList<DeviceControl::DeviceInput> &inputs, const DeviceControl::DeviceInput &input) const;
    QList<DeviceControl::DeviceInput> deviceInputs() const { return m_deviceInputs; }
    void storeDeviceInputs();
    void restoreDeviceInputs(const QList<DeviceControl::DeviceInput> &known);
    void setDeviceInputs(const QList<DeviceControl::DeviceInput> &inputs);
    // By id alone.
    bool removeDeviceInput(const DeviceControl::DeviceInput &input);
    bool addDeviceInput(const DeviceControl::DeviceInput &input);
    // Drops the inputs the server no longer lists; adds none.
    void refreshDeviceInputs(const QList<DeviceControl::DeviceInput> &available);

private:
    Settings::Key m_rootKey;
    QList<DeviceControl::DeviceInput> m_deviceInputs;
};

// The template with the time, counters, defaults, source and channel names filled in.
StringTokenList fillInMetadataValues(StringTokenList tokens, const QString &sourceName, const QString &channelName);
// The same, with the template's text before and after in the log.
StringTokenList clipNameTokens(StringTokenList tokens, const QString &sourceName, const QString &channelName);

} // namespace Ingest
