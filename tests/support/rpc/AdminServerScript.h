#pragma once

// The admin server's object "AdminServer" on the RPC stand-in, with state that a test sets and
// reads. Handlers added to the server later (Server::handle) replace the script's for their
// method, which is how a test injects a fault into one call.
//
//     TestRpc::Server server;
//     QVERIFY(server.start());
//     TestRpc::AdminServerScript admin(server);
//     admin.addUser("anna", "secret");
//     admin.setChannels({{1, true, {}}, {2, false, "bob"}});
//
// Login takes a user added with addUser and its password; others are refused with a
// LoginException "bad_user##..." or "bad_password##...", or, after refuseLogins(code, message),
// every login with "code##message". Channels are taken and released by the user logged in on
// the connection; each change sends channelStatusChanged to every linked client, each login or
// logout loggedInUsersChanged.

#include "ScriptedObject.h"
#include "TestRpcServer.h"

#include "records/servicedata/ProxyManagement.h"
#include "services/iadmin/AdminRecords.h"
#include "services/records/ServiceDetails.h"
#include "util/app/Version.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

namespace TestRpc {

struct AdminState;

class AdminServerScript : public ScriptedObject
{
public:
    // The method indexes of the service details, for setServiceDetails.
    enum DetailsMethod {
        VelmorantMasterServer = 17,
        DatabaseServer = 18,
        FileServer = 19,
        ScanServer = 20,
        AutomationServer = 21,
        PelorinServer = 22,
        IngestServers = 23, // a list
        KebMasterServer = 24,
        TovaxIngestServers = 30, // a list
        DevicecontrolServer = 33,
    };

    // Answers the versions 3.2.1, 2023.1.0 and "test-build" until set.
    explicit AdminServerScript(Server &server);
    ~AdminServerScript();

    static QString objectName() { return QStringLiteral("AdminServer"); }

    void addUser(const QString &name, const QString &password);
    // Whether the user was added, and with that password.
    bool knowsUser(const QString &name) const;
    bool checkPassword(const QString &name, const QString &password) const;
    // Refuses every login with "code##message" (the code alone when the message is empty); an
    // empty code accepts again.
    void refuseLogins(const QString &code, const QString &message = QString());
    // The user logged in on the connection; empty when none.
    QString loggedInUser(int connection) const;
    int loginCount() const;
    // Forgets every login, as an expired session does; the clients' calls find none.
    void forgetLogins();

    // Replaces the channels and signals the change.
    void setChannels(const QList<iadmin::ChannelStatus> &channels);
    QList<iadmin::ChannelStatus> channels() const;
    void setChannelCodecs(int channel, const QList<iadmin::Codec> &codecs);
    // getUserInputs answers channel -1 with the inputs of every channel, in channel order.
    void setChannelInputs(int channel, const QList<iadmin::Source> &inputs);
    void setChannelServer(int channel, const QUuid &server, const QString &serverName);

    // Replaces the logged-in users that getLoggedInUsers answers (by default those logged in on
    // the stand-in) and signals the change.
    void setLoggedInUsers(const QList<iadmin::LoggedInUser> &users);

    void setServiceDetails(DetailsMethod method, const ServiceDetails &details);
    void setServiceDetailsList(DetailsMethod method, const QList<ServiceDetails> &details);
    void setProxyMountDetails(const iadmin::ProxyMountDetails &details);
    void setScanMountDetails(const iadmin::UserDetails &details);
    void setAutomationMountDetails(const iadmin::UserDetails &details);
    void setProxyManagementConfig(const ProxyManagementConfig &config);

    // "dynamic", true and false until set, by the test or a client.
    void setNetworkMode(const QString &mode);
    QString networkMode() const;
    void setAllowRememberMe(bool allow);
    bool allowRememberMe() const;
    void setKebEnabled(bool enabled);
    bool kebEnabled() const;

private:
    AdminServerScript(Server &server, std::shared_ptr<AdminState> state);
    void install();

    std::shared_ptr<AdminState> m_state;
};

} // namespace TestRpc
