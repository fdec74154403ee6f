#pragma once

#include "ui/sessions/AdminServer.h"

#include "database/codecs/Codec.h"
#include "records/ingestserver/Source.h"
#include "services/iadmin/AdminServer.h"
#include "services/messages/SystemMessageHandlerInterface.h"

#include <QHash>
#include <QHostAddress>

class Admin::Server::ServerImpl : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    explicit ServerImpl(Server *owner);

    void resetSession();
    // Schedules another try of a rejected re-login.
    void scheduleRetry();
    // The re-login with the current user's stored credentials.
    void relogin();
    // After the version check of the connection of that epoch.
    void connectionChecked(quint64 epoch);
    // A refused login: the error text, the retry, the result code.
    int refused(const iadmin::LoginException &e);
    // A login that failed otherwise: the connection is dropped.
    void broken(const QRPC::Exception &e);
    // The end of a login attempt: the proxy file server, the log line, loggedInChanged.
    void finishLogin();

    iadmin::AdminServer client;
    Qorm::Features enabledFeatures;
    bool administrator = false;
    bool loggedIn = false;
    bool reloginWanted = false;
    Qorm::App application = Qorm::App(0);
    QString error;
    QHostAddress overrideAddress;
    ServiceDetails masterServer;
    ServiceDetails kebMasterServer;
    ServiceDetails databaseServer;
    ServiceDetails fileServer;
    ServiceDetails scanServer;
    ServiceDetails automationServer;
    ServiceDetails devicecontrolServer;
    ServiceDetails pelorinServer;
    int networkMode = 0;
    iadmin::ProxyMountDetails proxyMount;
    ProxyManagementConfig proxyManagement;
    iadmin::UserDetails scanMount;
    iadmin::UserDetails automationMount;
    ModalCalls *modalCalls = nullptr;
    bool handlerInstalled = false;
    bool localManualMode = false;
    QList<iadmin::ChannelStatus> channelStatus;
    QHash<int, QList<Ingest::Source>> inputSources;
    QHash<int, QList<Qorm::Codec>> outputFormats;
    bool optionalFeaturesFetched = false;
    bool optionalFeaturesFetching = false;
    QStringList optionalFeatures;
    // Counts connections and login attempts, so that an answer for an earlier one is not taken
    // for the current one.
    quint64 connectionEpoch = 0;
    quint64 loginAttempt = 0;
    bool loginInFlight = false;
    // The connection's interface and release are known.
    bool versionChecked = false;
    Version interfaceVersion;
    Version releaseVersion;
    Server *owner;

public slots:
    void onTryAgainTimeout();
    void onChannelStatusChanged(const QList<iadmin::ChannelStatus> &status);
    bool handleMessage(const QString &name, const QVariant &value) override;

private:
    void userUpdated(const QVariant &value);
    void usersChanged(const char *line, const QVariant &value);
    void adminDisconnect(const QVariant &value);
    void adminMessage(const QVariant &value);
};
