/*
 * Plays the admin object for tests by registering one handler per method number on the server and
 * answering from a single shared AdminState. Client calls and the test's own setters change the
 * same fields, so each side sees what the other wrote. The public methods and the handlers written
 * out here take the state's mutex, copy what they need, and send signals only after releasing it.
 * Logins are kept by connection number, and taking or releasing a channel looks up the caller's
 * name there first. Construction installs the handlers, so the object can be filled with users and
 * channels at any time afterwards.
 */
#include "AdminServerScript.h"

#include <algorithm>

#include <QHash>
#include <QHostAddress>

#include <mutex>

namespace TestRpc {

// Holds everything the handlers answer from. Its own methods take no lock, because they run inside
// callers that may already hold the mutex, which is not recursive.
struct AdminState : ObjectState
{
    QHash<QString, QString> passwords;
    QString refusalCode;
    QString refusalMessage;
    struct Login
    {
        QString user;
        qint32 app = 0;
    };
    QHash<int, Login> logins; // by connection
    // Counts successful logins and never goes down: a logout or forgetLogins leaves it, and a
    // second login on the same connection raises it again. It can therefore be larger than the
    // number of entries in logins.
    int loginCount = 0;
    QList<iadmin::ChannelStatus> channels;
    QHash<int, QList<iadmin::Codec>> codecs;
    QHash<int, QList<iadmin::Source>> inputs;
    QHash<int, QUuid> servers;
    QHash<int, QString> serverNames;
    // Tells a list that was set to empty apart from one that was never set; an empty loggedInUsers
    // alone could not show the difference.
    bool loggedInUsersSet = false;
    QList<iadmin::LoggedInUser> loggedInUsers;
    // Both hashes are keyed by the method number that asks for them, which is also the
    // DetailsMethod value. A number without an entry is answered with a default-constructed value.
    QHash<int, ServiceDetails> details;
    QHash<int, QList<ServiceDetails>> detailsLists;
    iadmin::ProxyMountDetails proxyMount;
    iadmin::UserDetails scanMount;
    iadmin::UserDetails automationMount;
    ProxyManagementConfig proxyManagement;
    QString networkMode = QStringLiteral("dynamic");
    bool allowRememberMe = true;
    bool kebEnabled = false;

    // Builds the list from logins unless a test has set one. There is one entry per connection, so
    // a user logged in on two connections appears twice, and the order is that of the hash, which
    // a test must not rely on.
    QList<iadmin::LoggedInUser> currentLoggedInUsers() const
    {
        if (loggedInUsersSet)
            return loggedInUsers;
        QList<iadmin::LoggedInUser> users;
        for (const Login &login : logins) {
            iadmin::LoggedInUser user;
            user.user = login.user;
            user.address = QHostAddress(QHostAddress::LocalHost);
            user.application = Qorm::App(login.app);
            users.append(user);
        }
        return users;
    }

    // Returns the position in the list, not the channel number: with channels 4 and 7, asking for
    // 7 gives 1. If a number occurs twice the first entry wins, and -1 means there is none.
    int channelIndex(int channel) const
    {
        for (int i = 0; i < channels.size(); ++i) {
            if (channels.at(i).channelId == channel)
                return i;
        }
        return -1;
    }
};

namespace {

const char channelExceptionName[] = "ChannelException";

// For calls that cannot be served at all, such as an unknown channel. A take that is merely turned
// down is answered with false instead.
Answer channelException(const QString &message)
{
    return Answer::exception(QLatin1String(channelExceptionName), message);
}

} // namespace

AdminServerScript::AdminServerScript(Server &server)
    : AdminServerScript(server, std::make_shared<AdminState>())
{
}

// The base is initialised before m_state, so it is given the pointer before the move empties the
// parameter. Code in the body has to use m_state, as state is null by then.
AdminServerScript::AdminServerScript(Server &server, std::shared_ptr<AdminState> state)
    : ScriptedObject(server, objectName(), Version(3, 2, 1), state)
    , m_state(std::move(state))
{
    install();
}

AdminServerScript::~AdminServerScript() = default;

void AdminServerScript::install()
{
    // Name and server are copied to locals so that the handlers below capture them by value.
    // Naming the members inside a handler would capture this, which may be gone when a call
    // arrives.
    const QString name = m_name;
    Server *server = &m_server;
    // Handlers keep the state alive: a script may end before the server does.
    const std::shared_ptr<AdminState> state = m_state;
    // Shorthand for methods that only read the state. It captures this, but is itself called only
    // while install runs.
    const auto value = [this, state](qint32 method, auto read) { answerFromState(method, state, read); };

    // Login. The checks run in a fixed order: the scripted refusal, then the user name, then the
    // password, so a refusal set by the test also hits unknown users. A failed attempt leaves an
    // earlier login on the same connection in place.
    server->handle(name, 4, [server, name, state](const Call &call) {
        QString user;
        QString password;
        qint32 app = 0;
        QString agent;
        if (!call.read(user, password, app, agent))
            return Answer::exception(QStringLiteral("LoginException"), QStringLiteral("bad_request##Short login"));
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->refusalCode.isEmpty()) {
                const QString reason = state->refusalMessage.isEmpty()
                    ? state->refusalCode
                    : state->refusalCode + QStringLiteral("##") + state->refusalMessage;
                return Answer::exception(QStringLiteral("LoginException"), reason);
            }
            if (!state->passwords.contains(user))
                return Answer::exception(QStringLiteral("LoginException"), QStringLiteral("bad_user##Unknown user"));
            if (state->passwords.value(user) != password)
                return Answer::exception(
                    QStringLiteral("LoginException"), QStringLiteral("bad_password##Wrong password"));
            // Replaces whatever login the connection had, so a client can change user without
            // logging out first.
            state->logins.insert(call.connection, {user, app});
            ++state->loginCount;
        }
        // Sent after the lock has been released, since the mutex is not recursive and must not be
        // held while other code runs.
        server->emitSignal(name, 2);
        return Answer::ok(true);
    });
    // Logout. A connection that was not logged in still gets an ok, but no signal goes out because
    // nothing changed. Channels the user holds stay taken.
    server->handle(name, 5, [server, name, state](const Call &call) {
        bool removed;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            removed = state->logins.remove(call.connection) > 0;
        }
        if (removed)
            server->emitSignal(name, 2);
        return Answer::ok();
    });

    // Taking and releasing a channel: the logged-in user of the connection.
    const auto channelChange = [server, name, state](bool take) {
        // Makes the handler for one direction; take is fixed when the handler is made. Every early
        // return below leaves the channels untouched and skips the signal.
        return [server, name, state, take](const Call &call) {
            qint32 channel = 0;
            call.read(channel);
            QList<iadmin::ChannelStatus> changed;
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                // Channels belong to a user name, not to a connection: the same user logged in on
                // a second connection can release what the first one took.
                const QString user = state->logins.value(call.connection).user;
                const int index = state->channelIndex(channel);
                // Checked before the channel, so a connection without a login gets "not logged in"
                // even for a channel that does not exist.
                if (user.isEmpty())
                    return channelException(QStringLiteral("not logged in"));
                if (index < 0)
                    return channelException(QStringLiteral("no channel %1").arg(channel));
                // A reference into the shared list, valid only while the lock is held.
                iadmin::ChannelStatus &status = state->channels[index];
                if (take) {
                    // A channel that is not allowed is refused even to the user who already holds
                    // it. With {2, false, "bob"} bob gets false, while with {1, true, "bob"} bob
                    // succeeds again, with another signal, and anna gets false.
                    if (!status.allowed || (!status.user.isEmpty() && status.user != user))
                        return Answer::ok(false);
                    status.user = user;
                    answer = Answer::ok(true);
                } else {
                    // Also catches a free channel, because its user is empty and the caller's name
                    // is not. The allowed flag is not looked at, so a channel can be given back
                    // after it was disallowed.
                    if (status.user != user)
                        return channelException(QStringLiteral("channel %1 is not yours").arg(channel));
                    status.user.clear();
                    answer = Answer::ok();
                }
                // Copies the whole list while it is still locked; the signal carries all channels,
                // not just the one that changed.
                changed = state->channels;
            }
            server->emitSignal(name, 1, changed);
            return answer;
        };
    };
    server->handle(name, 6, channelChange(true));
    server->handle(name, 7, channelChange(false));
    value(8, [](const AdminState &s) { return s.channels; });

    // Registers a read that needs a known channel. The channel must be in the current list, so
    // codecs or a server stored for an unlisted number give an exception; a listed channel with
    // nothing stored gives an empty value.
    const auto perChannel = [server, name, state](qint32 method, auto read) {
        server->handle(name, method, [state, read](const Call &call) {
            qint32 channel = 0;
            call.read(channel);
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->channelIndex(channel) < 0)
                return channelException(QStringLiteral("no channel %1").arg(channel));
            return Answer::ok(read(*state, channel));
        });
    };
    perChannel(9, [](const AdminState &s, int channel) { return s.codecs.value(channel); });
    // Channel -1 asks for the user's inputs of every channel, in channel order.
    server->handle(name, 10, [state](const Call &call) {
        qint32 channel = 0;
        call.read(channel);
        std::lock_guard<std::mutex> lock(state->mutex);
        if (channel == -1) {
            // Goes by the channels that have inputs stored, not by the channel list, so inputs of
            // an unlisted channel are included here although asking for that channel alone fails.
            // Sorting is needed because the hash has no fixed key order: inputs stored for 3 and
            // then 1 come back as those of 1, then those of 3.
            QList<int> channels = state->inputs.keys();
            std::sort(channels.begin(), channels.end());
            QList<iadmin::Source> all;
            for (int each : channels)
                all += state->inputs.value(each);
            return Answer::ok(all);
        }
        if (state->channelIndex(channel) < 0)
            return channelException(QStringLiteral("no channel %1").arg(channel));
        return Answer::ok(state->inputs.value(channel));
    });
    perChannel(11, [](const AdminState &s, int channel) { return s.servers.value(channel); });
    perChannel(29, [](const AdminState &s, int channel) { return s.serverNames.value(channel); });

    value(12, [](const AdminState &s) { return s.currentLoggedInUsers(); });
    value(13, [](const AdminState &s) { return s.proxyMount; });
    value(14, [](const AdminState &s) { return s.scanMount; });
    value(15, [](const AdminState &s) { return s.automationMount; });
    value(16, [](const AdminState &s) { return s.proxyManagement; });
    // The reader captures method by value, so each one keeps its own number after the loop has
    // moved on. The numbers here answer one record and those of the next loop a list; a new
    // DetailsMethod value has to be added to the loop that fits its type.
    for (const int method : {17, 18, 19, 20, 21, 22, 24, 33})
        value(method, [method](const AdminState &s) { return s.details.value(method); });
    for (const int method : {23, 30})
        value(method, [method](const AdminState &s) { return s.detailsLists.value(method); });

    // Registers a write by the client. It runs under the lock because write reads the argument
    // straight into the state, and it answers without a value and without a signal.
    const auto setter = [server, name, state](qint32 method, auto write) {
        server->handle(name, method, [state, write](const Call &call) {
            std::lock_guard<std::mutex> lock(state->mutex);
            write(*state, call);
            return Answer::ok();
        });
    };
    setter(25, [](AdminState &s, const Call &call) { call.read(s.kebEnabled); });
    value(26, [](const AdminState &s) { return s.kebEnabled; });
    value(27, [](const AdminState &s) { return s.networkMode; });
    setter(28, [](AdminState &s, const Call &call) { call.read(s.networkMode); });
    setter(31, [](AdminState &s, const Call &call) { call.read(s.allowRememberMe); });
    value(32, [](const AdminState &s) { return s.allowRememberMe; });
}

// Adding a name again replaces its password; connections already logged in are not affected.
void AdminServerScript::addUser(const QString &name, const QString &password)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->passwords.insert(name, password);
}

bool AdminServerScript::knowsUser(const QString &name) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->passwords.contains(name);
}

// Looks the entry up once and compares it in place, so a name that was never added fails whatever
// password is given.
bool AdminServerScript::checkPassword(const QString &name, const QString &password) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_state->passwords.constFind(name);
    return found != m_state->passwords.constEnd() && *found == password;
}

// Applies to later logins only and leaves existing ones alone. The message has no effect while the
// code is empty.
void AdminServerScript::refuseLogins(const QString &code, const QString &message)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refusalCode = code;
    m_state->refusalMessage = message;
}

QString AdminServerScript::loggedInUser(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->logins.value(connection).user;
}

int AdminServerScript::loginCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->loginCount;
}

// Sends the signal even if nobody was logged in. Afterwards a take or release from those
// connections fails with "not logged in", but the channels keep their users and loginCount keeps
// its value.
void AdminServerScript::forgetLogins()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->logins.clear();
    }
    m_server.emitSignal(objectName(), 2);
}

// What was stored per channel, such as codecs and inputs, is not removed with a channel and is
// answered again once its number is back in the list.
void AdminServerScript::setChannels(const QList<iadmin::ChannelStatus> &channels)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->channels = channels;
    }
    // Sends the argument rather than the stored list, which must not be read without the lock.
    m_server.emitSignal(objectName(), 1, channels);
}

QList<iadmin::ChannelStatus> AdminServerScript::channels() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->channels;
}

// Can be called before the channel is in the list; the codecs are answered once it is.
void AdminServerScript::setChannelCodecs(int channel, const QList<iadmin::Codec> &codecs)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->codecs.insert(channel, codecs);
}

void AdminServerScript::setChannelInputs(int channel, const QList<iadmin::Source> &inputs)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->inputs.insert(channel, inputs);
}

// Stores both under one lock, so no call can see the new server id before its name is there.
// Methods 11 and 29 answer them separately.
void AdminServerScript::setChannelServer(int channel, const QUuid &server, const QString &serverName)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->servers.insert(channel, server);
    m_state->serverNames.insert(channel, serverName);
}

// The list stays fixed from here on: later logins and logouts still send the signal, but the
// answer no longer follows them. Taking channels continues to go by the real logins.
void AdminServerScript::setLoggedInUsers(const QList<iadmin::LoggedInUser> &users)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->loggedInUsersSet = true;
        m_state->loggedInUsers = users;
    }
    m_server.emitSignal(objectName(), 2);
}

// For the methods that answer a single record. IngestServers and TovaxIngestServers are answered
// from the other hash, so they belong in setServiceDetailsList.
void AdminServerScript::setServiceDetails(DetailsMethod method, const ServiceDetails &details)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->details.insert(method, details);
}

// The counterpart for methods 23 and 30; a list stored under another number is not read by any
// handler here.
void AdminServerScript::setServiceDetailsList(DetailsMethod method, const QList<ServiceDetails> &details)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->detailsLists.insert(method, details);
}

void AdminServerScript::setProxyMountDetails(const iadmin::ProxyMountDetails &details)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->proxyMount = details;
}

void AdminServerScript::setScanMountDetails(const iadmin::UserDetails &details)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->scanMount = details;
}

void AdminServerScript::setAutomationMountDetails(const iadmin::UserDetails &details)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->automationMount = details;
}

void AdminServerScript::setProxyManagementConfig(const ProxyManagementConfig &config)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->proxyManagement = config;
}

// Takes any string unchecked and sends no signal, so a client sees the new mode when it next asks.
void AdminServerScript::setNetworkMode(const QString &mode)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->networkMode = mode;
}

// Also shows what a client wrote through method 28, which lets a test check that the call arrived.
QString AdminServerScript::networkMode() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->networkMode;
}

void AdminServerScript::setAllowRememberMe(bool allow)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->allowRememberMe = allow;
}

bool AdminServerScript::allowRememberMe() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->allowRememberMe;
}

void AdminServerScript::setKebEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->kebEnabled = enabled;
}

bool AdminServerScript::kebEnabled() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->kebEnabled;
}

} // namespace TestRpc
