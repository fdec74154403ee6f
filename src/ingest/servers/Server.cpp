/*
 * Keeps a local picture of one ingest server (sources, source use, jobs, formats, mounts and disk
 * figures) and passes requests to it through an RPC stub. A new connection starts a chain of
 * asynchronous calls: version, release, id, login, sources, source use, jobs. Each link is started
 * from the answer before it, and the server counts as up only after the last one. While monitoring
 * is on, the stub's signals replace or drop parts of the picture and are then passed on through
 * the owner's signals. The chain and the cache-filling requests carry the number of the connection
 * they began in, so that a late answer cannot fill the caches of a later connection.
 */
#include "ingest/servers/Server.h"

#include "LibraryLogging.h"
#include "ingest/servers/ServerImpl.h"

#include "model/users/User.h"
#include "records/mediaspaces/MountPoint.h"
#include "records/users/UserAndGroupData.h"
#include "services/admin/JSONClient.h"
#include "services/iingest/IngestExceptions.h"
#include "util/core/CheckedConnect.h"
#include "util/settings/Settings.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

namespace Ingest {

namespace {

// Shared by all Server objects and read without a lock, also on mountAsync()'s worker thread, so
// it is to be set before the first mount starts.
Server::AdminClientMaker adminClientMaker;

// A new client for each call, owned by the caller; a maker that has been set takes precedence over
// the plain JSONClient. The user is a parameter, not read here, because mountAsync() calls this on
// a worker with a copy taken beforehand.
std::unique_ptr<Admin::JSONClient> adminClient(const Qorm::UserData &user)
{
    if (adminClientMaker)
        return adminClientMaker(user);
    return std::make_unique<Admin::JSONClient>(user);
}

// Read anew at each call, so that a change of user shows in the next job query or mount filter.
QString currentUserName()
{
    return User::current().userName();
}

// A mount key is "<user>@<space>": the part before the first "@" names its user, whole.
bool isUsersMountKey(const QString &key, const QString &user)
{
    // With user "anna", "anna@news" gives 4 and "anna" matches; "annabel@news" gives 7 and does
    // not. A key without "@" gives -1 and one that starts with it gives 0: both belong to nobody.
    // An empty user matches nothing.
    const int at = key.indexOf(QLatin1Char('@'));
    return at > 0 && !user.isEmpty() && QStringView(key).left(at) == user;
}

// Keeps the order of the server's answer, which getCaptureJob() relies on when it takes the first
// id.
QList<QUuid> jobIDs(const JobDescriptionList &jobs)
{
    QList<QUuid> ids;
    ids.reserve(jobs.size());
    for (const JobDescription &job : jobs)
        ids.append(job.jobID);
    return ids;
}

void checking(const JobDescription &job)
{
    qCDebug(lcLibrary) << "  checking:" << job.jobType << "sources:" << job.sourceIDs << "job:" << job.jobID
                       << "user:" << job.user;
}

// The stub's signals and the private slots that follow them, connected and disconnected as one.
struct SignalPair
{
    const char *signal;
    const char *slot;
};

// Matched as text at run time, so the compiler does not notice a misspelt signature, and argument
// types are written with their namespace as in registerTypes(). A row added here is connected and
// disconnected by setMonitoring() without further change, but needs a slot in ServerImpl.
const SignalPair monitoredSignals[] = {
    {SIGNAL(sourcesInUseChanged(Ingest::AcquiredSourceList)),
        SLOT(onServerSourcesInUseChanged(Ingest::AcquiredSourceList))},
    {SIGNAL(sourceChanged(QUuid)), SLOT(onServerSourceChanged(QUuid))},
    {SIGNAL(sourceAdded(QUuid)), SLOT(onSourceAdded(QUuid))},
    {SIGNAL(sourceRemoved(QUuid)), SLOT(onSourceRemoved(QUuid))},
    {SIGNAL(jobCreated(QUuid)), SLOT(onJobCreated(QUuid))},
    {SIGNAL(jobDestroyed(QUuid)), SLOT(onJobDestroyed(QUuid))},
    {SIGNAL(recordingJobsChanged(Ingest::JobDescriptionList)),
        SLOT(onRecordingJobsChanged(Ingest::JobDescriptionList))},
    {SIGNAL(mountedChanged(QStringList)), SLOT(onMountedChanged(QStringList))},
};

void registerTypes()
{
    // The initializer of a local static runs once per process, however many servers are made. The
    // registered names have to match the spelling in the signal signatures, by which Qt looks a
    // type up when an argument is queued.
    static const bool registered = [] {
        qRegisterMetaType<AcquiredSourceList>("Ingest::AcquiredSourceList");
        qRegisterMetaType<JobDescriptionList>("Ingest::JobDescriptionList");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

// --- the private part ---

Server::ServerImpl::ServerImpl(Server *owner)
    : QObject(owner)
    , owner(owner)
{
}

Server::ServerImpl::~ServerImpl() = default;

// First link of the connection chain. A link that fails is logged and the chain moves on to
// readId(), so that the decision to keep or drop the connection is made in one place,
// checkAndLogin().
void Server::ServerImpl::connectionEstablished()
{
    // Raised before the first request, so that answers still due from an earlier connection no
    // longer pass current() and end their own chain without a trace.
    const quint64 sequence = ++epoch;
    const auto failed = [](const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::version()] - caught exception:" << e.type() << e.reason();
    };
    stub.versionAsync([this, sequence, failed](const QRPC::Reply<Version> &interface) {
        if (!current(sequence))
            return;
        try {
            interfaceVersion = interface.get();
        } catch (const QRPC::Exception &e) {
            // The version stays as it was, and checkAndLogin() judges that value: unless it equals
            // the supported one, the connection is dropped there.
            failed(e);
            readId(sequence);
            return;
        }
        stub.releaseAsync([this, sequence, failed](const QRPC::Reply<Version> &release) {
            if (!current(sequence))
                return;
            try {
                releaseVersion = release.get();
            } catch (const QRPC::Exception &e) {
                failed(e);
                readId(sequence);
                return;
            }
            // The build text is wanted for the debug line only.
            if (!lcLibrary().isDebugEnabled()) {
                readId(sequence);
                return;
            }
            stub.buildAsync([this, sequence, failed](const QRPC::Reply<QString> &build) {
                if (!current(sequence))
                    return;
                // build.get() is called inside the debug line, so the try has to enclose the whole
                // line; a failure costs only the text, and the chain goes on.
                try {
                    qCDebug(lcLibrary) << "connected to server: Interface:" << interfaceVersion
                                       << "Release:" << releaseVersion << "Build:" << build.get();
                } catch (const QRPC::Exception &e) {
                    failed(e);
                }
                readId(sequence);
            });
        });
    });
}

// Overwrites the id only when the read succeeds; after a failure the id given to the constructor,
// or one read earlier, stays in force. The login step follows in both cases.
void Server::ServerImpl::readId(quint64 sequence)
{
    stub.idAsync([this, sequence](const QRPC::Reply<QUuid> &id) {
        if (!current(sequence))
            return;
        try {
            serverId = id.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[Ingest::Server::id()] - caught exception:" << e.type() << e.reason();
        }
        checkAndLogin(sequence);
    });
}

// Decides whether this connection is kept. A null id only earns a warning, while a wrong version
// or credentials refused before end the connection. The early returns never reach loadCaches(), so
// isUp() stays false for such a server.
void Server::ServerImpl::checkAndLogin(quint64 sequence)
{
    if (serverId.isNull())
        qCWarning(lcLibrary) << "IngestServer::login: server id is null = can't be properly identified";
    // An exact comparison: a newer interface is turned away just like an older one.
    if (interfaceVersion != owner->supportedVersion()) {
        qCWarning(lcLibrary).nospace() << "ingest server is incorrect version.  expected: "
                                       << owner->supportedVersion();
        stub.disconnectFromServer();
        return;
    }
    const Qorm::UserData &user = User::current();
    const QString name = user.userName();
    const QString password = user.password();
    // Both name and password must equal the refused pair. If "anna" was refused and then changes
    // her password, or "bob" takes over, the login is tried again. The flag is needed beside the
    // texts, as empty texts alone could not tell "nothing refused" from an empty login.
    if (loginRefused && name == refusedUser && password == refusedPassword) {
        // Reported as not connected: the connection is dropped, and the credentials the server
        // refused are not offered again.
        qCWarning(lcLibrary) << "[login()] not retrying the credentials the server refused for" << name;
        stub.disconnectFromServer();
        return;
    }
    qCDebug(lcLibrary) << "attempting login to ingest server as: " << name;
    // Name and password are captured by value, so that a refusal is noted for the credentials that
    // were sent, even if the current user has changed by the time the answer arrives.
    stub.loginAsync(name, password, [this, sequence, name, password](const QRPC::Reply<void> &login) {
        if (!current(sequence))
            return;
        try {
            // There is no value to read; get() is called because it throws when the login failed.
            // LoginException has to be caught ahead of the general QRPC::Exception, otherwise a
            // refusal would count as transport trouble and the chain would go on to load the
            // caches.
            login.get();
        } catch (const iingest::LoginException &e) {
            refusedLogin(e, name, password);
            stub.disconnectFromServer();
            return;
        } catch (const QRPC::Exception &e) {
            // Not a refusal: a failed transport ends the connection by itself.
            qCWarning(lcLibrary) << "[login()] - caught exception:" << e.type() << e.reason();
        }
        loginRefused = false;
        refusedUser.clear();
        refusedPassword.clear();
        loadCaches(sequence);
    });
}

// Stores the refused pair for the check in checkAndLogin(). It has to outlive the disconnect that
// follows the refusal, because it is the next connection that reads it; a later login that is not
// refused clears it.
void Server::ServerImpl::refusedLogin(const QRPC::Exception &e, const QString &name, const QString &password)
{
    qCWarning(lcLibrary) << "[login()] - caught exception:" << e.type() << e.reason();
    loginRefused = true;
    refusedUser = name;
    refusedPassword = password;
}

// Replaces the whole source list and tells whether the answer held one. An empty list counts as
// known, whereas a failure leaves the list empty without marking it known, so that the next
// Server::sources() asks again.
bool Server::ServerImpl::takeSources(const QRPC::Reply<QList<Source>> &answer)
{
    sources.clear();
    try {
        // Taken by value because each source is stamped with the server's id before it is stored.
        // This is why the chain reads the id before the sources.
        for (Source source : answer.get()) {
            source.setServerID(serverId);
            qCDebug(lcLibrary) << source;
            sources.append(source);
        }
        sourcesKnown = true;
        return true;
    } catch (const QRPC::Exception &e) {
        sources.clear();
        qCWarning(lcLibrary) << "[Ingest::Server::updateSourceCache()] - caught exception:" << e.type() << e.reason();
        return false;
    }
}

// Reads sources, source use and jobs one after the other. A failed read is logged and leaves its
// part without new data, but does not stop the chain, so the server is still reported as up.
void Server::ServerImpl::loadCaches(quint64 sequence)
{
    qCDebug(lcLibrary).noquote() << "\n\nIngestServer::updateSourceCache";
    sources.clear();
    stub.getIngestSourcesAsync([this, sequence](const QRPC::Reply<QList<Source>> &answer) {
        if (!current(sequence))
            return;
        takeSources(answer);
        qCDebug(lcLibrary).noquote() << "\n\n";
        stub.getSourceUseAsync([this, sequence](const QRPC::Reply<AcquiredSourceList> &use) {
            if (!current(sequence))
                return;
            try {
                sourceUse = use.get();
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[Ingest::Server::getUserSources()] - caught exception:" << e.type()
                                     << e.reason();
            }
            // No check of the connection number is needed in this callback: refreshJobsAsync()
            // returns without calling it when the connection has changed.
            refreshJobsAsync([this] {
                // Set before the report, so that code which asks isUp() in response finds it true.
                // The base version is named explicitly, since
                // Server::handleConnectionChanged(true) would start the whole chain again.
                reported = true;
                owner->ManagedServer::handleConnectionChanged(true);
            });
        });
    });
}

// Drops what was learned over the connection, so that getters reading the caches directly answer
// with nothing instead of old data. The server id and the versions are not cleared here, and
// monitoring stays as it was set.
void Server::ServerImpl::connectionLost()
{
    abandonPending();
    reported = false;
    forgetSources();
    allFormats.clear();
    sourceUse.clear();
    sourceFormats.clear();
    frameFormatFormats.clear();
    mounts.clear();
    jobs.clear();
    streamingPort = 0;
}

// The first call that enables monitoring also opens the connection: the constructor only stores
// the address, and init() is called from here.
void Server::ServerImpl::setMonitoring(bool enabled)
{
    if (enabled && !pendingAddress.isNull()) {
        // Copied and cleared before init(), because Server::host() returns the pending address as
        // long as it is set, and a second call must not initialise again.
        const QHostAddress address = pendingAddress;
        pendingAddress = QHostAddress();
        owner->init(address);
    }
    // Without this, enabling twice would connect each pair a second time, and the slots would run
    // twice for one signal.
    if (enabled == monitoring)
        return;
    monitoring = enabled;
    for (const SignalPair &pair : monitoredSignals) {
        if (enabled)
            checked_connect(&stub, pair.signal, this, pair.slot);
        else
            disconnect(&stub, pair.signal, this, pair.slot);
    }
    if (enabled) {
        // Job changes made while monitoring was off were not heard, so the list is read in full
        // once.
        refreshJobsAsync();
    } else {
        // A refresh under way would bring the jobs back.
        abandonRefresh();
        jobs.clear();
    }
}

// Besides emptying the list, the raised counter makes a request under way worthless: one asked at
// count 4 finds 5 when its answer comes and is dropped, since it may describe the sources as they
// were before the change.
void Server::ServerImpl::forgetSources()
{
    sources.clear();
    sourcesKnown = false;
    ++sourceLists;
}

// Starts at most one request for a given connection and list count. sources() can therefore be
// called repeatedly while the answer is due.
void Server::ServerImpl::fetchSourcesAsync()
{
    const quint64 sequence = epoch;
    const quint64 list = sourceLists;
    // The flag alone would not do: an answer that arrives too late returns before clearing it, so
    // it can stay set for a request nobody waits for. The two numbers show whether it still
    // belongs to the present connection and list.
    if (sourcesAsked && askedIn == sequence && askedList == list)
        return;
    sourcesAsked = true;
    askedIn = sequence;
    askedList = list;
    qCDebug(lcLibrary).noquote() << "\n\nIngestServer::updateSourceCache";
    stub.getIngestSourcesAsync([this, sequence, list](const QRPC::Reply<QList<Source>> &answer) {
        // A source added or removed since, or another connection, makes the answer old.
        if (!current(sequence) || list != sourceLists)
            return;
        // Reached only by the answer the flag belongs to, so an outdated answer cannot clear it
        // for a newer request. Cleared before takeSources(), so that a failure leaves the next
        // read free to ask.
        sourcesAsked = false;
        // A refusal is asked again at the next read; no signal, so that a listener reading again
        // on it does not ask a failing server over and over.
        if (!takeSources(answer))
            return;
        qCDebug(lcLibrary).noquote() << "\n\n";
        emit owner->sourcesChanged();
    });
}

// Waits for the server's answer and does not touch the cached jobs. A failure is logged and looks
// to the caller like an answer without jobs.
JobDescriptionList Server::ServerImpl::getCaptureJobs(
    const QString &user, int channel, JobTypes types, JobStates states)
{
    qCDebug(lcLibrary) << "[Server::getCaptureJobs]";
    try {
        return stub.getCaptureJobs(user, channel, types, states);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Server::getCaptureJobs] - caught exception:" << e.type() << e.reason();
    }
    return {};
}

// Reads the unfinished jobs into the cache without waiting. The empty user is what
// Server::getCaptureJobs() also passes when it does not limit the query to the current user. The
// optional callback runs after a failed read too, but not once the connection has changed.
void Server::ServerImpl::refreshJobsAsync(const std::function<void()> &done)
{
    qCDebug(lcLibrary) << "Ingest::Server:refreshJobs";
    qCDebug(lcLibrary) << "[Server::getCaptureJobs]";
    const quint64 sequence = epoch;
    // The latest request wins. With refreshes 3 and 4 both under way, the answer to 3 finds the
    // counter at 4 and leaves the jobs alone, yet still calls its callback; the answer to 4 fills
    // the cache.
    const quint64 refresh = ++refreshes;
    stub.getCaptureJobsAsync(QString(), -1, JobTypes(JobTypeAny),
        JobStates(JobStateConfiguring | JobStateConfigured | JobStatePending | JobStateInProgress),
        [this, sequence, refresh, done](const QRPC::Reply<JobDescriptionList> &answer) {
            if (!current(sequence))
                return;
            // A refresh that a later one or the end of monitoring abandoned changes nothing, but
            // still lets a connection sequence report.
            if (refresh == refreshes) {
                try {
                    jobs = answer.get();
                } catch (const QRPC::Exception &e) {
                    qCWarning(lcLibrary) << "[Server::getCaptureJobs] - caught exception:" << e.type() << e.reason();
                    jobs.clear();
                }
                qCDebug(lcLibrary) << "refresh: job count" << jobs.size();
                if (!jobs.isEmpty())
                    dumpJobs();
            }
            if (done)
                done();
        });
}

void Server::ServerImpl::dumpSourceUsage() const
{
    qCDebug(lcLibrary) << "Source usage:";
    if (sourceUse.isEmpty()) {
        qCDebug(lcLibrary) << "  no sources in use";
        return;
    }
    for (const AcquiredSource &use : sourceUse) {
        // The uses are flags, so both can be set at once; with neither set the line says
        // "unknown".
        const bool client = use.acquiredFor.testFlag(SourceUseClient);
        const bool server = use.acquiredFor.testFlag(SourceUseServer);
        const char *uses = client && server ? "(client,server)" : client ? "(client)" : server ? "(server)" : "unknown";
        qCDebug(lcLibrary).noquote() << " " << sourceName(use.id) << use.channel << use.user << uses;
    }
}

// Looks only in the cached list, so it also gives "unknown" for an existing source while the list
// is forgotten and not yet read again. Here it serves the log.
QString Server::ServerImpl::sourceName(const QUuid &id) const
{
    for (const Source &source : sources) {
        if (source.moduleID() == id)
            return source.internalName();
    }
    return QStringLiteral("unknown");
}

void Server::ServerImpl::dumpJobs() const
{
    qCDebug(lcLibrary).noquote() << "\n\nAll recording jobs on" << owner->host().toString() << ":";
    for (const JobDescription &job : jobs)
        qCDebug(lcLibrary) << "  job:" << job.jobType << job.state << job.sourceIDs;
    qCDebug(lcLibrary).noquote() << "\n";
}

// Brings the cached mounts in line with the server's keys and tells whether the set changed. Known
// {anna@a, anna@b} and reported {anna@b, anna@c, bob@a}, for user "anna": bob's key is ignored,
// anna@a goes, anna@c comes, and anna@b keeps its disk figures. Rebuilding the map from the keys
// would lose those.
bool Server::ServerImpl::updateMounted(const QStringList &keys)
{
    const QString user = currentUserName();
    const QStringList known = mounts.keys();
    const QSet<QString> previous(known.cbegin(), known.cend());
    QSet<QString> current;
    for (const QString &key : keys) {
        if (isUsersMountKey(key, user))
            current.insert(key);
    }
    const QSet<QString> removed = previous - current;
    const QSet<QString> added = current - previous;
    for (const QString &key : removed)
        mounts.remove(key);
    // The new entry has no fetch time yet, which makes mediaSpaceDiskInfo() ask for the figures at
    // the first read.
    for (const QString &key : added)
        mounts.insert(key, MountInfo());
    qCDebug(lcLibrary) << "previous: " << previous;
    qCDebug(lcLibrary) << "new:      " << current;
    qCDebug(lcLibrary) << "added:    " << added;
    qCDebug(lcLibrary) << "removed:  " << removed;
    return !removed.isEmpty() || !added.isEmpty();
}

bool Server::ServerImpl::knowsMount(const Qorm::MediaSpaceData &space, const QString &key) const
{
    qCDebug(lcLibrary) << "Server::mount:" << space.name();
    qCDebug(lcLibrary) << "[Ingest::Server::mount()]";
    if (mounts.contains(key)) {
        qCDebug(lcLibrary) << "...already mounted";
        return true;
    }
    qCDebug(lcLibrary) << "...new mount";
    return false;
}

// Asks the server which spaces are mounted; callers that arrive while a request is under way share
// its answer. The callbacks get no result and have to look at the mounts themselves.
void Server::ServerImpl::learnMounts(const std::function<void()> &done)
{
    // Queued before the check below, so that a caller who finds a request already under way is
    // still called when it is answered.
    if (done)
        mountWaiters << done;
    // The connection number is compared as well, so that a request left over from a lost
    // connection does not keep the new one from asking.
    if (mountsAsked && mountsAskedIn == epoch)
        return;
    mountsAsked = true;
    mountsAskedIn = epoch;
    const quint64 sequence = epoch;
    qCDebug(lcLibrary) << "[Ingest::Server::mounted()]";
    QPointer<ServerImpl> self(this);
    stub.mountedAsync([self, sequence](const QRPC::Reply<QStringList> &reply) {
        if (!self)
            return;
        bool changed = false;
        // An outdated answer changes neither the flag nor the mounts, but falls through to the
        // waiters, which would otherwise be left hanging.
        if (self->current(sequence)) {
            self->mountsAsked = false;
            try {
                changed = self->updateMounted(reply.get());
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[Ingest::Server::mounted()] caught exception:" << e.type() << e.reason();
            }
        }
        // The list is taken out before it is run, because a waiter may call learnMounts() again,
        // as mountAsync() can, and append to the member while this loop is going through it.
        const QList<std::function<void()>> waiters = std::exchange(self->mountWaiters, {});
        // From here on only locals are used: a listener or a waiter may bring about the end of
        // this object. The change is announced first, then the waiters run.
        Server *owner = self->owner;
        if (changed)
            emit owner->mediaSpacesChanged();
        for (const auto &waiter : waiters)
            waiter();
    });
}

void Server::ServerImpl::getMountDiskInfo(const QString &key)
{
    // Creates the entry if there is none, so the mount counts as known even if the read below
    // fails. In that case the fetch time stays unset and a later read asks again.
    MountInfo &entry = mounts[key];
    try {
        entry.info = stub.getMountDiskInfo(key);
        entry.fetched.start();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::getMountDiskInfo()] caught exception:" << e.type() << e.reason();
    }
}

void Server::ServerImpl::onServerSourcesInUseChanged(const AcquiredSourceList &list)
{
    qCDebug(lcLibrary) << "onServerSourcesInUseChanged";
    sourceUse = list;
    dumpSourceUsage();
    emit owner->sourcesInUseChanged();
}

void Server::ServerImpl::onServerSourceChanged(const QUuid &id)
{
    // Caches are dropped before the signal, so that a listener calling sources() starts a new
    // fetch instead of getting the old list. A changed source also empties the formats kept per
    // source and per frame format, which adding or removing a source does not.
    forgetSources();
    sourceFormats.clear();
    frameFormatFormats.clear();
    emit owner->sourceChanged(id);
}

void Server::ServerImpl::onSourceAdded(const QUuid &id)
{
    qCDebug(lcLibrary) << "onSourceAdded" << id;
    // Forgotten before the signal: a listener reading sources() at once gets an empty list and
    // sets off the fetch whose answer sourcesChanged() announces.
    forgetSources();
    emit owner->sourceAdded(id);
}

void Server::ServerImpl::onSourceRemoved(const QUuid &id)
{
    qCDebug(lcLibrary) << "onSourceRemoved" << id;
    forgetSources();
    emit owner->sourceRemoved(id);
}

void Server::ServerImpl::onJobCreated(const QUuid &id)
{
    emit owner->jobCreated(id);
}

void Server::ServerImpl::onJobDestroyed(const QUuid &id)
{
    emit owner->jobDestroyed(id);
}

void Server::ServerImpl::onRecordingJobsChanged(const JobDescriptionList &list)
{
    // The signal carries the full list, which replaces the cached one without merging.
    jobs = list;
    emit owner->recordingJobsChanged();
}

void Server::ServerImpl::onMountedChanged(const QStringList &keys)
{
    qCDebug(lcLibrary) << "Ingest::Server::onMountedChanged:" << keys;
    // Mounts of other users are filtered out in updateMounted(), so a change that concerns only
    // them raises no signal.
    if (updateMounted(keys))
        emit owner->mediaSpacesChanged();
}

// --- Server ---

void Server::setAdminClientMaker(const AdminClientMaker &maker)
{
    // Affects clients made from now on; an empty maker brings back the plain JSONClient.
    adminClientMaker = maker;
}

// Does not connect: the address waits in pendingAddress until monitoring is first enabled. The
// given id serves until the server has told its own.
Server::Server(const QHostAddress &address, const QUuid &id, QObject *parent)
    : ManagedServer(supportedInterfaceVersion(), parent)
{
    registerTypes();
    m_impl = new ServerImpl(this);
    m_impl->pendingAddress = address;
    m_impl->serverId = id;
    qCDebug(lcLibrary) << "Server::CTOR(" << address << ")" << id;
}

Server::~Server()
{
    // Does nothing if shutdown() has been called before, as the private part is then already null.
    Server::shutdown();
}

// Stricter than connected(): false during login and while the caches load. A true result also
// means that m_impl is set, and the methods that start with this check use it without testing
// again.
bool Server::isUp() const
{
    return m_impl && m_impl->reported && connected();
}

QUuid Server::id() const
{
    return m_impl ? m_impl->serverId : QUuid();
}

// Ends the session once; further calls return at the first test. Afterwards m_impl is null and the
// public methods answer with empty, null or false values.
void Server::shutdown()
{
    if (!m_impl)
        return;
    // Cuts the listeners off this object's signals first, so that nothing below is announced to
    // them.
    disconnect(this, nullptr, nullptr, nullptr);
    m_impl->abandonPending();
    // Sent without waiting for the answers, which a hung server would hold the close for: the
    // connection's end below writes the requests out first, and the answers are not needed.
    if (connected()) {
        // Mounts are given back before the logout, while the session that made them still stands.
        const QStringList keys = m_impl->mounts.keys();
        for (const QString &key : keys) {
            if (!key.isEmpty())
                m_impl->stub.unmountAsync(key, [](const QRPC::Reply<void> &) {});
        }
        m_impl->stub.logoutAsync([](const QRPC::Reply<void> &) {});
    }
    m_impl->stub.disconnectFromServer();
    // The private part goes with this object, its parent.
    m_impl = nullptr;
    // Called with m_impl already null, so that a report of the lost connection arriving in
    // handleConnectionChanged() returns at once, and clientObject() no longer hands out the stub.
    ManagedServer::shutdown();
}

QHostAddress Server::host() const
{
    // The address is known from construction on: as long as no connection has been started it is
    // the pending one, later the base class's.
    if (!m_impl)
        return QHostAddress();
    if (!m_impl->pendingAddress.isNull())
        return m_impl->pendingAddress;
    return ManagedServer::host();
}

quint16 Server::port() const
{
    // Read from the settings at each call; a missing or non-numeric value gives 0.
    return quint16(Settings::instance()->value(Settings::Key("ingest-qrpc-port")).toInt());
}

QRPC::ClientObject *Server::createClientObject()
{
    return new iingest::IngestServer;
}

QRPC::ClientObject *Server::clientObject()
{
    // The stub is part of the private object and stays owned by it; the caller must not delete it,
    // and gets null after shutdown().
    return m_impl ? &m_impl->stub : nullptr;
}

iingest::IngestServer *Server::server() const
{
    return m_impl ? &m_impl->stub : nullptr;
}

Version Server::interfaceVersion() const
{
    return m_impl ? m_impl->interfaceVersion : Version();
}

Version Server::releaseVersion() const
{
    return m_impl ? m_impl->releaseVersion : Version();
}

void Server::setMonitoringEnabled(bool enabled)
{
    if (m_impl)
        m_impl->setMonitoring(enabled);
}

Qorm::Service Server::service() const
{
    return Qorm::IngestService;
}

// A new connection is not passed to the base class here; loadCaches() does that at the end of the
// chain. A loss is passed on at once, after the caches have been emptied.
void Server::handleConnectionChanged(bool isConnected)
{
    if (!m_impl)
        return;
    if (isConnected) {
        // Reported by the sequence once the caches are in.
        m_impl->connectionEstablished();
        return;
    }
    m_impl->connectionLost();
    ManagedServer::handleConnectionChanged(false);
}

// Asks the server once per connection and waits for the answer. Zero stands for "not known", so
// after a failure the next call asks again.
quint16 Server::streamingPort()
{
    if (!isUp())
        return 0;
    if (m_impl->streamingPort != 0)
        return m_impl->streamingPort;
    try {
        m_impl->streamingPort = quint16(m_impl->stub.streamingPort());
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::getFreeRawport()] caught exception:" << e.type() << e.reason();
    }
    return m_impl->streamingPort;
}

// Asks the server at each call and waits. An empty map can mean a server that is not up or a
// failed call.
QVariantMap Server::checkServerDetails()
{
    if (!isUp())
        return {};
    try {
        return m_impl->stub.checkIngestServerDetails().toMap();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[checkIngestServerDetails] - caught exception:" << e.type() << e.reason();
    }
    return {};
}

// --- sources and source use ---

QList<Source> Server::sources()
{
    if (!isUp())
        return {};
    // The return below does not wait: the first read gives an empty list, and sourcesChanged()
    // tells when the real one is in. isFetchingSources() lets a caller tell "not yet known" from
    // "none".
    if (!m_impl->sourcesKnown)
        m_impl->fetchSourcesAsync();
    return m_impl->sources;
}

// Mirrors the guard in fetchSourcesAsync(): a request made outdated by a new connection or a
// changed source list does not count, although its answer may still be on the way.
bool Server::isFetchingSources() const
{
    return m_impl && m_impl->sourcesAsked && m_impl->current(m_impl->askedIn)
        && m_impl->askedList == m_impl->sourceLists;
}

// Waits for the answer. False covers a server that is not up, a refusal and a failed call alike;
// only the log tells them apart.
bool Server::acquireSource(const Source &source, int channel)
{
    if (!isUp())
        return false;
    qCDebug(lcLibrary) << "Server::acquireSource" << source.internalName() << "on" << channel;
    qCDebug(lcLibrary) << "[Ingest::Server::acquireSource()]";
    try {
        return m_impl->stub.acquireSource(channel, source.moduleID(), 0);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::acquireSource()] caught exception:" << e.type() << e.reason();
    }
    return false;
}

void Server::acquireSourceAsync(const Source &source, int channel, const std::function<void(bool acquired)> &done)
{
    if (!isUp()) {
        // Queued, so that the callback does not run inside this call, just as with a real answer;
        // with this object as context it is dropped if the object is destroyed first.
        QMetaObject::invokeMethod(
            this, [done] { done(false); }, Qt::QueuedConnection);
        return;
    }
    qCDebug(lcLibrary) << "Server::acquireSource" << source.internalName() << "on" << channel;
    qCDebug(lcLibrary) << "[Ingest::Server::acquireSource()]";
    // No connection number is checked, since the answer changes nothing kept here; it only goes to
    // the callback, with a failure told as false.
    m_impl->stub.acquireSourceAsync(channel, source.moduleID(), 0, [done](const QRPC::Reply<bool> &reply) {
        bool acquired = false;
        try {
            acquired = reply.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[Ingest::Server::acquireSource()] caught exception:" << e.type() << e.reason();
        }
        done(acquired);
    });
}

void Server::releaseSourceAsync(const Source &source, int channel)
{
    if (!isUp())
        return;
    qCDebug(lcLibrary) << "Server::releaseSource" << source.internalName();
    qCDebug(lcLibrary) << "[Ingest::Server::releaseSource()]";
    // The answer is looked at only to log a failure; the caller is not told of one.
    m_impl->stub.releaseSourceAsync(channel, source.moduleID(), 0, [](const QRPC::Reply<void> &reply) {
        try {
            reply.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[Ingest::Server::releaseSource()] caught exception:" << e.type() << e.reason();
        }
    });
}

// Unlike releaseSourceAsync(), returns only when the server has answered or the call has failed.
void Server::releaseSource(const Source &source, int channel)
{
    if (!isUp())
        return;
    qCDebug(lcLibrary) << "Server::releaseSource" << source.internalName();
    qCDebug(lcLibrary) << "[Ingest::Server::releaseSource()]";
    try {
        m_impl->stub.releaseSource(channel, source.moduleID(), 0);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::releaseSource()] caught exception:" << e.type() << e.reason();
    }
}

// Answered from the cached source use, without a call. Only use by the server counts; a source
// held with SourceUseClient alone gives false.
bool Server::isSourceBeingCaptured(const Source &source) const
{
    if (!m_impl)
        return false;
    return std::any_of(m_impl->sourceUse.cbegin(), m_impl->sourceUse.cend(), [&source](const AcquiredSource &use) {
        return use.id == source.moduleID() && use.acquiredFor.testFlag(SourceUseServer);
    });
}

QStringList Server::sourceUsers(const Source &source) const
{
    if (!m_impl)
        return {};
    // A set, so that a user who holds the source on two channels is listed once; the order of the
    // result is therefore not defined.
    QSet<QString> users;
    for (const AcquiredSource &use : qAsConst(m_impl->sourceUse)) {
        if (use.id == source.moduleID() && use.acquiredFor.testFlag(SourceUseServer))
            users.insert(use.user);
    }
    return users.values();
}

bool Server::isSourceFree(const Source &source) const
{
    qCDebug(lcLibrary) << "is source free" << source.internalName();
    return true;
}

bool Server::isSourceInUse(const Source &source, int channel) const
{
    qCDebug(lcLibrary) << "is source in use" << source.internalName() << "on" << channel;
    return false;
}

// --- capture jobs ---

QList<QUuid> Server::getCaptureJobs(JobUser user, JobTypes types, int channel)
{
    if (!m_impl)
        return {};
    const QString name = user == JobUserCurrent ? currentUserName() : QString();
    // Asks the server and waits, with jobs in any state, whereas getInProgressJobs(),
    // getActiveJobs() and getPendingJobs() read the cached list.
    return jobIDs(m_impl->getCaptureJobs(name, channel, types, JobStates(JobStateAny)));
}

// The current user's job on the channel, or a null id if there is none or the call failed. With
// several, the first in the server's order is returned and a warning logged.
QUuid Server::getCaptureJob(int channel)
{
    const QList<QUuid> ids = getCaptureJobs(JobUserCurrent, JobTypes(JobTypeUser), channel);
    if (ids.isEmpty())
        return QUuid();
    if (ids.size() > 1)
        qCWarning(lcLibrary) << "Server::getCaptureJobs - more than one user job on channel" << channel;
    return ids.first();
}

// The same question as getCaptureJob(), without waiting. The callback never runs inside this call
// when the server has been shut down: the null id is queued then.
void Server::fetchCaptureJob(int channel, const std::function<void(const QUuid &job)> &done)
{
    if (!m_impl) {
        QMetaObject::invokeMethod(
            this, [done] { done(QUuid()); }, Qt::QueuedConnection);
        return;
    }
    qCDebug(lcLibrary) << "[Server::getCaptureJobs]";
    m_impl->stub.getCaptureJobsAsync(currentUserName(), channel, JobTypes(JobTypeUser), JobStates(JobStateAny),
        [channel, done](const QRPC::Reply<JobDescriptionList> &reply) {
            QList<QUuid> ids;
            try {
                ids = jobIDs(reply.get());
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[Server::getCaptureJobs] - caught exception:" << e.type() << e.reason();
            }
            if (ids.size() > 1)
                qCWarning(lcLibrary) << "Server::getCaptureJobs - more than one user job on channel" << channel;
            // value(0) gives a null id for an empty list, so "no job" and a failed call need no
            // case of their own.
            done(ids.value(0));
        });
}

namespace {

// Picks ids from the cached jobs by a test, in cache order and without asking the server.
template<typename Keep>
QList<QUuid> cachedJobs(const JobDescriptionList &jobs, Keep keep)
{
    QList<QUuid> ids;
    for (const JobDescription &job : jobs) {
        if (keep(job))
            ids.append(job.jobID);
    }
    return ids;
}

} // namespace

// File ingest jobs are left out even while they run; getActiveJobs() includes them.
QList<QUuid> Server::getInProgressJobs() const
{
    if (!m_impl)
        return {};
    return cachedJobs(m_impl->jobs,
        [](const JobDescription &job) { return job.state == JobStateInProgress && job.jobType != JobTypeFileIngest; });
}

QList<QUuid> Server::getActiveJobs() const
{
    if (!m_impl)
        return {};
    return cachedJobs(m_impl->jobs,
        [](const JobDescription &job) { return job.state == JobStateInProgress || job.state == JobStatePending; });
}

// Returns jobs being configured or configured. Those in JobStatePending are not among them:
// getActiveJobs() counts them as active.
QList<QUuid> Server::getPendingJobs() const
{
    if (!m_impl)
        return {};
    return cachedJobs(m_impl->jobs,
        [](const JobDescription &job) { return job.state == JobStateConfiguring || job.state == JobStateConfigured; });
}

// Only the current user's recordings count; isAnyJobRecordingOnChannel() is the same test for all
// users.
bool Server::isCaptureJobRecordingOnChannel(int channel) const
{
    if (!m_impl)
        return false;
    const QString user = currentUserName();
    return std::any_of(m_impl->jobs.cbegin(), m_impl->jobs.cend(), [&](const JobDescription &job) {
        return job.channel == channel && job.user == user && job.state == JobStateInProgress;
    });
}

bool Server::isAnyJobRecordingOnChannel(int channel) const
{
    if (!m_impl)
        return false;
    return std::any_of(m_impl->jobs.cbegin(), m_impl->jobs.cend(),
        [&](const JobDescription &job) { return job.channel == channel && job.state == JobStateInProgress; });
}

bool Server::isSourceBeingRecorded(const QUuid &sourceID) const
{
    if (!m_impl)
        return false;
    return std::any_of(m_impl->jobs.cbegin(), m_impl->jobs.cend(),
        [&](const JobDescription &job) { return job.state == JobStateInProgress && job.sourceIDs.contains(sourceID); });
}

// The first cached job, running or pending, that uses the source and fits type and user. If anna's
// job records the source and bob is the current user, JobUserOthers finds it and JobUserCurrent
// gives a null id.
QUuid Server::jobUsingSource(const QUuid &sourceID, JobType type, JobUser user) const
{
    if (!m_impl)
        return QUuid();
    qCDebug(lcLibrary) << "Ingest::Server::jobUsingSource:" << sourceID << type;
    const QString current = currentUserName();
    for (const JobDescription &job : qAsConst(m_impl->jobs)) {
        checking(job);
        // JobTypeAny is tested on its own, because it is a wildcard of the question and not a type
        // to be compared with the job's.
        const bool typeMatches = type == JobTypeAny || type == job.jobType;
        const bool active = job.state == JobStateInProgress || job.state == JobStatePending;
        bool userMatches = false;
        switch (user) {
        case JobUserAny:
            userMatches = true;
            break;
        case JobUserCurrent:
            userMatches = job.user == current;
            break;
        case JobUserOthers:
            userMatches = job.user != current;
            break;
        }
        if (typeMatches && active && job.sourceIDs.contains(sourceID) && userMatches)
            return job.jobID;
    }
    return QUuid();
}

// Looks in the cached jobs only; a job that is not there gives an empty list, the same as one
// without sources.
QList<QUuid> Server::sourceForJob(const QUuid &jobID) const
{
    if (!m_impl)
        return {};
    qCDebug(lcLibrary) << "Ingest::Server::sourceForJob:" << jobID;
    for (const JobDescription &job : qAsConst(m_impl->jobs)) {
        checking(job);
        if (job.jobID == jobID)
            return job.sourceIDs;
    }
    return {};
}

// --- output formats ---

QList<OutputFormat> Server::allOutputFormats()
{
    if (!isUp())
        return {};
    // An empty cache means "not known yet", so an empty or failed answer is not held on to and the
    // next call asks again.
    if (!m_impl->allFormats.isEmpty())
        return m_impl->allFormats;
    qCDebug(lcLibrary) << "[Ingest::Server::allOutputFormats()]";
    QList<OutputFormat> result;
    try {
        result = m_impl->stub.getOutputFormats();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::allOutputFormats()] caught exception:" << e.type() << e.reason();
    }
    m_impl->allFormats = result;
    return result;
}

// Fills the cache of allOutputFormats() ahead of need. No signal tells when it is done;
// allOutputFormats() called before the answer is in makes its own blocking request.
void Server::fetchAllOutputFormats()
{
    if (!isUp() || !m_impl->allFormats.isEmpty())
        return;
    qCDebug(lcLibrary) << "[Ingest::Server::allOutputFormats()]";
    const quint64 sequence = m_impl->sequence();
    QPointer<Server> self(this);
    m_impl->stub.getOutputFormatsAsync([self, sequence](const QRPC::Reply<QList<OutputFormat>> &reply) {
        // Tested in this order: the object may be gone, or shut down with m_impl null, or
        // connected anew since the request.
        if (!self || !self->m_impl || !self->m_impl->current(sequence))
            return;
        try {
            self->m_impl->allFormats = reply.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[Ingest::Server::allOutputFormats()] caught exception:" << e.type() << e.reason();
        }
    });
}

QList<OutputFormat> Server::outputFormats(const QUuid &sourceID)
{
    if (!isUp() || sourceID.isNull())
        return {};
    // An entry that is present but empty is a valid answer, "no suitable format", and is not asked
    // again; a failed call stores no entry. Entries go when a source changes or the connection is
    // lost.
    const auto known = m_impl->sourceFormats.constFind(sourceID);
    if (known != m_impl->sourceFormats.constEnd())
        return *known;
    qCDebug(lcLibrary) << "[Ingest::Server::outputFormats()]";
    const QString rate = Settings::instance()->value(Settings::Key("region-framerate")).toString();
    try {
        const QList<OutputFormat> result = m_impl->stub.getSuitableOutputFormats(sourceID, rate);
        m_impl->sourceFormats.insert(sourceID, result);
        return result;
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::outputFormats()] caught exception:" << e.type() << e.reason();
    }
    return {};
}

// The formats that all given sources can use, in the order of the first. With {A, B, C}, {B, C}
// and {C} the result shrinks to {B, C} and then {C}. Once it is empty the loop stops, which spares
// the remaining calls to the server.
QList<OutputFormat> Server::outputFormats(const QList<QUuid> &sourceIDs)
{
    if (sourceIDs.isEmpty())
        return {};
    QList<OutputFormat> result = outputFormats(sourceIDs.first());
    for (int i = 1; i < sourceIDs.size() && !result.isEmpty(); ++i)
        result = intersect(result, outputFormats(sourceIDs.at(i)));
    return result;
}

QList<OutputFormat> Server::outputFormats(const Media::FrameFormat &frameFormat)
{
    if (!isUp() || !frameFormat.isValid())
        return {};
    for (const FrameFormatOutputFormats &entry : qAsConst(m_impl->frameFormatFormats)) {
        if (entry.frameFormat == frameFormat)
            return entry.formats;
    }
    qCDebug(lcLibrary) << "[Ingest::Server::outputFormats()]";
    QList<OutputFormat> result;
    try {
        result = m_impl->stub.getSuitableOutputFormats(frameFormat);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Ingest::Server::outputFormats()] caught exception:" << e.type() << e.reason();
    }
    // Unlike the formats kept per source, an empty result is not stored here, so it is asked for
    // again next time.
    if (!result.isEmpty())
        m_impl->frameFormatFormats.append({frameFormat, result});
    return result;
}

// Plugin, user name and wrapper decide whether two formats are the same; the copy kept is the one
// from a, in a's order. Each match adds one, so b is expected to hold a format only once.
QList<OutputFormat> intersect(const QList<OutputFormat> &a, const QList<OutputFormat> &b)
{
    QList<OutputFormat> result;
    for (const OutputFormat &x : a) {
        for (const OutputFormat &y : b) {
            if (x.pluginID() == y.pluginID() && x.username() == y.username() && x.wrapper() == y.wrapper())
                result.append(x);
        }
    }
    return result;
}

// --- mounts and disk information ---

void Server::mount(const Qorm::MediaSpaceData &space)
{
    if (!isUp() || !space.isValid())
        return;
    const QString key = Util::MountPoint::mountPointKey(space);
    if (m_impl->knowsMount(space, key))
        return;
    // The admin service says where the space is mounted for the current user; the ingest server is
    // then told to mount that. Both steps wait for their answer.
    const Util::MountPoint mountPoint = adminClient(User::current())->getUserMountPoint(space.mediaSpaceUUID());
    try {
        m_impl->stub.mount(mountPoint);
    } catch (const QRPC::Exception &e) {
        // Returning here keeps a failed mount out of the cache: getMountDiskInfo() would create
        // the entry, and knowsMount() would then take the space for mounted.
        qCWarning(lcLibrary) << "[Ingest::Server::mount()] caught exception:" << e.type() << e.reason();
        return;
    }
    m_impl->getMountDiskInfo(key);
}

// Does the steps of mount() without blocking: admin lookup on a worker, mount, disk figures. The
// callback carries no result and also runs after a failed mount, so the caller has to look with
// isMounted().
void Server::mountAsync(const Qorm::MediaSpaceData &space, const std::function<void()> &done)
{
    const auto later = [this, done] {
        QMetaObject::invokeMethod(
            this, [done] { done(); }, Qt::QueuedConnection);
    };
    if (!isUp() || !space.isValid())
        return later();
    // A read of the server's mounts under way (isMounted asked) is waited for, so that a space
    // the server has mounted already is not mounted again.
    if (m_impl->mountsAsked && m_impl->mountsAskedIn == m_impl->sequence()) {
        QPointer<Server> self(this);
        // Starts over from the top after the wait, because the connection and the set of mounts
        // may both have changed. If the server object is gone, the callback is still called.
        m_impl->learnMounts([self, space, done] {
            if (self)
                self->mountAsync(space, done);
            else
                done();
        });
        return;
    }
    const QString key = Util::MountPoint::mountPointKey(space);
    if (m_impl->knowsMount(space, key))
        return later();
    // Copied on the calling thread, so that the worker does not read User::current() while the
    // user may be changing.
    const Qorm::UserData user = User::current();
    const QUuid spaceId = space.mediaSpaceUUID();
    const quint64 sequence = m_impl->sequence();
    auto *watcher = new QFutureWatcher<Util::MountPoint>(this);
    QPointer<Server> self(this);
    // Connected before setFuture(), so that a quick result is not missed. With this object as
    // context the handler does not run after its destruction, so self needs no test here; the
    // nested answers can come later and do test it.
    connect(watcher, &QFutureWatcherBase::finished, this, [self, watcher, key, sequence, done] {
        watcher->deleteLater();
        // A connection lost or made again meanwhile: the mount belongs to the one that is gone.
        if (!self->m_impl || !self->m_impl->current(sequence) || !self->isUp())
            return done();
        self->m_impl->stub.mountAsync(watcher->result(), [self, key, sequence, done](const QRPC::Reply<void> &mounted) {
            try {
                mounted.get();
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[Ingest::Server::mount()] caught exception:" << e.type() << e.reason();
                return done();
            }
            if (!self || !self->m_impl || !self->m_impl->current(sequence))
                return done();
            self->m_impl->stub.getMountDiskInfoAsync(
                key, [self, key, sequence, done](const QRPC::Reply<DiskInfo> &info) {
                    if (self && self->m_impl && self->m_impl->current(sequence)) {
                        // Made before the figures are read: the mount has succeeded at this point,
                        // and the space must count as mounted even if reading its disk figures
                        // fails.
                        MountInfo &entry = self->m_impl->mounts[key];
                        try {
                            entry.info = info.get();
                            entry.fetched.start();
                        } catch (const QRPC::Exception &e) {
                            qCWarning(lcLibrary)
                                << "[Ingest::Server::getMountDiskInfo()] caught exception:" << e.type() << e.reason();
                        }
                    }
                    done();
                });
        });
    });
    // The admin service's REST client is made and used on the worker alone.
    watcher->setFuture(QtConcurrent::run([user, spaceId] { return adminClient(user)->getUserMountPoint(spaceId); }));
}

void Server::unmount(const Qorm::MediaSpaceData &) { }

// False may also mean that the server has not told its mounts yet. Calling this repeatedly is
// cheap, since learnMounts() lets only one request per connection be under way.
bool Server::isMounted(const Qorm::MediaSpaceData &space)
{
    if (!m_impl)
        return false;
    const QString key = Util::MountPoint::mountPointKey(space);
    if (!isUp())
        return false;
    // Asked without waiting: the answer so far is what is known, and a changed set is told.
    if (m_impl->mounts.isEmpty())
        m_impl->learnMounts();
    return m_impl->mounts.contains(key);
}

void Server::fetchMediaSpaceDiskInfo(
    const Qorm::MediaSpaceData &space, const std::function<void(const DiskInfo &)> &done)
{
    const QString key = Util::MountPoint::mountPointKey(space);
    DiskInfo kept;
    // Becomes true only if the private part and the entry both exist, so m_impl needs no second
    // test below. An unknown mount gives empty figures, a young entry the cached ones, both
    // through the queued callback.
    bool ask = false;
    if (m_impl) {
        const auto entry = m_impl->mounts.constFind(key);
        if (entry != m_impl->mounts.constEnd()) {
            kept = entry->info;
            ask = !entry->isYoung(diskInfoMaxAgeSeconds);
        }
    }
    if (!ask) {
        QMetaObject::invokeMethod(
            this, [done, kept] { done(kept); }, Qt::QueuedConnection);
        return;
    }
    qCDebug(lcLibrary) << "[Ingest::Server::getMountDiskInfo()]";
    QPointer<Server> self(this);
    const quint64 sequence = m_impl->sequence();
    m_impl->stub.getMountDiskInfoAsync(key, [self, key, sequence, done](const QRPC::Reply<DiskInfo> &info) {
        // Another connection, or a mount gone meanwhile, keeps nothing.
        if (!self || !self->m_impl || !self->m_impl->current(sequence) || !self->m_impl->mounts.contains(key))
            return done(DiskInfo());
        // The test above has made sure the key is there; otherwise this access would bring back a
        // mount that was removed meanwhile.
        MountInfo &entry = self->m_impl->mounts[key];
        try {
            entry.info = info.get();
            entry.fetched.start();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[Ingest::Server::getMountDiskInfo()] caught exception:" << e.type() << e.reason();
        }
        // After a failure these are the earlier figures. Their fetch time is unchanged, so the
        // next call asks again.
        done(entry.info);
    });
}

// Never asks the server. The optional flag is set to false first, so that it is also defined when
// the mount is unknown; it tells the caller whether a fetch is worthwhile.
DiskInfo Server::knownMediaSpaceDiskInfo(const Qorm::MediaSpaceData &space, bool *young) const
{
    if (young)
        *young = false;
    if (!m_impl)
        return DiskInfo();
    const auto entry = m_impl->mounts.constFind(Util::MountPoint::mountPointKey(space));
    if (entry == m_impl->mounts.constEnd())
        return DiskInfo();
    if (young)
        *young = entry->isYoung(diskInfoMaxAgeSeconds);
    return entry->info;
}

// The blocking counterpart of fetchMediaSpaceDiskInfo(). Figures never fetched are asked for
// whatever the request; with DiskInfoFresh, aged ones are asked for too; otherwise the cached
// figures are returned however old they are.
DiskInfo Server::mediaSpaceDiskInfo(const Qorm::MediaSpaceData &space, DiskInfoRequest request)
{
    if (!m_impl)
        return DiskInfo();
    const QString key = Util::MountPoint::mountPointKey(space);
    const auto entry = m_impl->mounts.constFind(key);
    if (entry == m_impl->mounts.constEnd())
        return DiskInfo();
    // Works on a copy that is put back only after a successful call, so a failure leaves the
    // cached entry alone and the earlier figures are returned.
    MountInfo copy = *entry;
    if (!copy.fetched.isValid() || request == DiskInfoFresh) {
        qCDebug(lcLibrary) << "[Ingest::Server::getMountDiskInfo()]";
        const bool young = copy.isYoung(diskInfoMaxAgeSeconds);
        if (!young) {
            try {
                copy.info = m_impl->stub.getMountDiskInfo(key);
                copy.fetched.start();
                m_impl->mounts.insert(key, copy);
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[Ingest::Server::getMountDiskInfo()] caught exception:" << e.type()
                                     << e.reason();
            }
        }
    }
    return copy.info;
}

} // namespace Ingest
