#pragma once

#include "services/records/Service.h"
#include "services/records/ServiceProperty.h"
#include "util/app/Version.h"
#include "util/rest/JSONClient.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

class BuildData;
class ServiceStatus;

namespace Qorm {

class LocationData;
class MediaSpaceData;
class SiteData;
class UserData;
class UserGroupData;

// The REST client of one kind of service: where its requests go (the service's host as
// the service monitor knows it, or the local gateway for a host of another site), on
// which port and under which path prefix, the headers that identify this application,
// and the calls every service answers. Each call is one blocking call of the GUI-thread check
// (util/thread/GuiThreadCheck.h), named by the line that calls it.
class JSONClient : public Util::JSONClient
{
public:
    JSONClient();
    JSONClient(Service service, const Credentials &credentials);
    // A fixed address: the service monitor is not asked.
    JSONClient(Service service, const QHostAddress &address, const Credentials &credentials);
    ~JSONClient() override;

    // Whether the service answers a ping; false without a request when it has no address.
    bool checkConnection(int seconds) override;
    QHostAddress address() override;
    void addHeaders(SyncHttp *connection) override;
    quint16 port() const override;
    QString makeUrl(const QString &path) override;
    QString pingUrl() const override;
    // "the <kind> service": "the metadata service", "the search service".
    QString askedOf() const override;
    virtual ::Version version();
    virtual QString versionUrl() const;

    // The service's clock; invalid on failure. A time-out of 0 keeps the client's own.
    QDateTime ping(int seconds, Thread::CallSite site = {});
    BuildData build(Thread::CallSite site = {});
    QVariantMap echo(Thread::CallSite site = {});
    QList<ServiceStatus> serviceStatus(Thread::CallSite site = {});

    // The service's own settings, addressed by group and key under "<prefix>/settings". Group
    // and key each travel as one percent-encoded path segment; "." and ".." are refused
    // without a request.
    bool updateServiceSetting(
        const QString &group, const QString &key, const QVariant &value, Thread::CallSite site = {});
    // An empty group reads "general"; a failed request or a null reply gives the default.
    QVariant getServiceSetting(
        const QString &group, const QString &key, QVariant defaultValue, Thread::CallSite site = {});
    bool deleteServiceSetting(const QString &group, const QString &key, Thread::CallSite site = {});
    // The described settings in the reply's order; a single map is a list of one, null none.
    QList<ServiceProperty> getServiceSettings(Thread::CallSite site = {});
    // Stores a described setting in its full form; the reply body is left in reply.
    bool updateServiceSetting(const ServiceProperty &property, QByteArray &reply, Thread::CallSite site = {});
    bool updateServiceSetting(const ServiceProperty &property, Thread::CallSite site = {});

    // The reads and the create that the clients of several services share, each against its own
    // paths (RecordRequests.cpp). The reply is decoded by the accept type asked for: a data
    // stream for "application/x-qvariant", JSON otherwise (an empty type sends no Accept header).
    // A reply that is no object gives the default record and "Invalid reply"; a record read
    // comes back without marks.
    MediaSpaceData getMediaSpace(const QString &path, Util::JSONClientLastError &scope,
        const QString &acceptType = QString(), Thread::CallSite site = {});
    // GET of a list of media spaces, decoded by the accept type: those that read, unmarked, in
    // reply order; a reply that is no list holds none and sets "Invalid reply".
    QList<MediaSpaceData> getMediaSpaceList(const QString &path, Util::JSONClientLastError &scope,
        const QString &acceptType = QString(), Thread::CallSite site = {});
    UserData getUserData(const QString &path, Util::JSONClientLastError &scope, const QString &acceptType = QString(),
        Thread::CallSite site = {});
    // POST of the user's toJSON(flags). The stored user the reply carries replaces the caller's
    // (marks included) only when it reads as a valid user; any other reply leaves the caller's
    // user as it was and fails with "Invalid reply".
    bool postUser(
        const QString &path, Util::JSONClientLastError &scope, UserData &user, int flags, Thread::CallSite site = {});
    // GET of a JSON list of users, or of one user as a list of one, read by userListFromJSON; a
    // reply that is neither (no JSON, null, a number, a text) holds none and sets "Invalid reply".
    QList<UserData> getUserList(const QString &path, Util::JSONClientLastError &scope, Thread::CallSite site = {});
    // POST of the record's full form: with withId the id the reply gives (0 for a reply that is no
    // number), else 1; -1 when the POST fails.
    int postMediaSpace(const QString &path, Util::JSONClientLastError &scope, const MediaSpaceData &mediaSpace,
        bool withId, Thread::CallSite site = {});
    int postLocation(const QString &path, Util::JSONClientLastError &scope, const LocationData &location, bool withId,
        Thread::CallSite site = {});
    // PUT of the record's toJSON(flags), the label logged while request logging is on; the marks
    // are cleared only on success.
    bool putMediaSpace(const QString &label, const QString &path, Util::JSONClientLastError &scope,
        MediaSpaceData &mediaSpace, int flags, Thread::CallSite site = {});
    // As postUser and getUserData, for a group.
    bool postUserGroup(const QString &path, Util::JSONClientLastError &scope, UserGroupData &group, int flags,
        Thread::CallSite site = {});
    UserGroupData getUserGroupData(const QString &path, Util::JSONClientLastError &scope,
        const QString &acceptType = QString(), Thread::CallSite site = {});
    // GET of a list of sites, decoded by the accept type; a reply that is no list holds none.
    // Only valid sites are kept, unmarked, in reply order.
    QList<SiteData> getSiteList(const QString &path, Util::JSONClientLastError &scope,
        const QString &acceptType = QString(), Thread::CallSite site = {});

    bool useGateway() const { return m_useGateway; }
    // Switching the gateway on also stops data-stream bodies.
    void setUseGateway(const bool &useGateway);
    void setSite(const QUuid &site) { m_site = site; }
    void setMachine(const QUuid &machine) { m_machine = machine; }
    bool sendOrigin() const { return m_sendOrigin; }
    void setSendOrigin(bool sendOrigin) { m_sendOrigin = sendOrigin; }
    bool allowQVariant() const { return m_allowQVariant; }
    void setAllowQVariant(bool allow) { m_allowQVariant = allow; }

    // The local gateway: "127.0.0.1" and 8006 unless the settings "client/gateway-address"
    // and "client/gateway-port" name another.
    static QHostAddress gatewayAddress();
    static quint16 gatewayPort();
    // The port every client of the kind reaches it on directly, in place of its default; tests
    // point it at their stand-in (0 restores the default). An explicit port and the gateway
    // still win.
    static void setServicePortForTesting(Service service, quint16 port);

protected:
    bool m_useGateway = false;
    QUuid m_site;
    QUuid m_machine; // null leaves the machine out of gateway routes
    bool m_sendOrigin = true;
    Service m_service = NoService;
    QString m_callerName;
    bool m_allowQVariant = true;

private:
    void init();
    QString gatewayPrefix() const;
    QString directPrefix() const;
    QString settingPath(const QString &group, const QString &key) const;
};

// The elements of a decoded list that read as valid records (JSON objects), unmarked, in order;
// a value that is no list holds none. Built for sites and user groups.
template<class Record>
QList<Record> validRecords(const QVariant &value);

// The users of a decoded reply: a list gives its elements, any other value is read as one; only
// JSON objects that read as valid users (an id above 0) are kept, unmarked, in reply order.
QList<UserData> userListFromJSON(const QVariant &value);
// The names of a JSON reply: a list gives each element as text, one text a list of one;
// anything else gives none.
QStringList namesFromReply(const QByteArray &reply);

// The path prefix of a service's "settings" resource: "/daemon", "/admin", "/metadata",
// "/qc" for morvat, empty for every other service.
QString settingAPIServicePrefix(Service service);

} // namespace Qorm
