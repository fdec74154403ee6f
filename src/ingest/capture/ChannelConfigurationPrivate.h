/*
 * Declares the state behind a channel's configuration, with virtual steps and slots that a derived
 * class can extend.
 */
#pragma once

#include "ingest/capture/ChannelConfiguration.h"
#include "ui/sessions/ManagedServer.h"
#include "util/images/ImplPrivate.h"

#include <QPointer>

namespace Channel {

class ConfigurationPrivate : public ImplPrivate
{
    Q_OBJECT

public:
    explicit ConfigurationPrivate(Configuration *configuration);
    ~ConfigurationPrivate() override;

    virtual void shutdown();
    virtual bool acquireChannel();
    virtual bool releaseChannel();

    void setManagedServer(ManagedServer *server);
    void emitValueChanged(Configuration::Field field);

    // The cast is unchecked; it holds because the constructor takes nothing but a Configuration as
    // owner.
    Configuration *configuration() const { return static_cast<Configuration *>(owner); }

    int channelID = -1;
    int userChannelID = -1;
    bool active = false;
    // Guarded: the registry deletes its servers at shutdown, configurations may outlive them.
    QPointer<ManagedServer> managedServer;
    QUuid serverID;
    QString serverName;
    // Set by shutdown() and not reset in this class; answers that arrive late test it before they
    // report anything.
    bool isShutdown = false;

public slots:
    virtual void onORLServerChanged(bool connected);
    virtual void onAdminServerChanged(bool loggedIn);
    virtual void onManagedServerConnectionChanged(bool connected);
};

} // namespace Channel
