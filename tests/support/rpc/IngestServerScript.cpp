#include "IngestServerScript.h"

#include "media/core/FrameFormat.h"
#include "records/mediaspaces/MountPoint.h"
#include "services/iingest/Directory.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace TestRpc {

const QUuid IngestServerScript::serverId(QStringLiteral("{5e7e0000-1111-2222-3333-444455556666}"));

struct IngestServerState : ObjectState
{
    QUuid id = IngestServerScript::serverId;
    QUuid routerID;
    qint32 channels = 4;
    QVariantMap details;
    qint32 streamingPort = 12115;
    QHash<QString, QString> passwords;
    QHash<int, QString> logins; // by connection
    QList<Ingest::Source> sources;
    Ingest::AcquiredSourceList sourceUse;
    Ingest::JobDescriptionList jobs;
    QList<Ingest::OutputFormat> formats;
    QStringList ingestPlugins {QStringLiteral("sdi")};
    QStringList outputPlugins {QStringLiteral("rawsocket")};
    QMap<QUuid, QVariant> modules; // output module id to its configuration
    QHash<QUuid, QUuid> connections; // output module to input module
    QStringList mounted;
    QHash<QString, DiskInfo> diskInfo;
    QHash<QString, QSet<QString>> folders; // by mount-point key: "a", "a/b"

    const Ingest::Source *source(const QUuid &moduleID) const
    {
        for (const Ingest::Source &offered : sources) {
            if (offered.moduleID() == moduleID)
                return &offered;
        }
        return nullptr;
    }

    Ingest::JobDescriptionList recordingJobs() const
    {
        Ingest::JobDescriptionList recording;
        for (const Ingest::JobDescription &job : jobs) {
            if (job.state == JobStateInProgress)
                recording.append(job);
        }
        return recording;
    }
};

namespace {

Answer exception(const char *name, const QString &message)
{
    return Answer::exception(QLatin1String(name), message);
}

// The parts of a listing or folder path; false for "." and "..", which no path of the tree
// holds.
bool pathParts(const QString &path, QStringList &parts)
{
    parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::none_of(parts.cbegin(), parts.cend(),
        [](const QString &part) { return part == QLatin1String(".") || part == QLatin1String(".."); });
}

QList<iingest::Directory> listing(const QSet<QString> &tree, const QString &folder)
{
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    QStringList names;
    for (const QString &path : tree) {
        if (path.startsWith(prefix) && !path.midRef(prefix.size()).contains(QLatin1Char('/')))
            names.append(path.mid(prefix.size()));
    }
    names.sort();
    QList<iingest::Directory> entries;
    for (const QString &name : qAsConst(names)) {
        const QString below = prefix + name + QLatin1Char('/');
        const bool hasChildren
            = std::any_of(tree.cbegin(), tree.cend(), [&below](const QString &path) { return path.startsWith(below); });
        entries.append({name, hasChildren, false});
    }
    return entries;
}

} // namespace

IngestServerScript::IngestServerScript(Server &server)
    : IngestServerScript(server, std::make_shared<IngestServerState>())
{
}

IngestServerScript::IngestServerScript(Server &server, std::shared_ptr<IngestServerState> state)
    : ScriptedObject(server, objectName(), Version(3, 3, 3), state)
    , m_state(std::move(state))
{
    install();
}

IngestServerScript::~IngestServerScript() = default;

void IngestServerScript::install()
{
    const QString name = m_name;
    Server *server = &m_server;
    const std::shared_ptr<IngestServerState> state = m_state;
    const auto value = [this, state](qint32 method, auto read) { answerFromState(method, state, read); };
    // A handler that reads its arguments and answers under the state's lock.
    const auto locked = [server, name, state](qint32 method, auto answer) {
        server->handle(name, method, [state, answer](const Call &call) {
            std::lock_guard<std::mutex> lock(state->mutex);
            return answer(*state, call);
        });
    };

    value(4, [](const IngestServerState &s) { return s.id; });
    value(5, [](const IngestServerState &s) { return s.routerID; });
    locked(6, [](IngestServerState &s, const Call &call) {
        call.read(s.routerID);
        return Answer::ok();
    });
    value(7, [](const IngestServerState &s) { return s.channels; });
    locked(8, [](IngestServerState &s, const Call &call) {
        QString user;
        QString password;
        call.read(user, password);
        if (!s.passwords.contains(user))
            return exception("LoginException", QStringLiteral("bad_user##Unknown user"));
        if (s.passwords.value(user) != password)
            return exception("LoginException", QStringLiteral("bad_password##Wrong password"));
        s.logins.insert(call.connection, user);
        return Answer::ok();
    });
    locked(9, [](IngestServerState &s, const Call &call) {
        if (s.logins.remove(call.connection) == 0)
            return exception("LoginException", QStringLiteral("not logged in"));
        return Answer::ok();
    });
    value(10, [](const IngestServerState &s) { return s.sources; });
    value(11, [](const IngestServerState &s) { return s.formats; });
    const auto suitable = [](const IngestServerState &s, const Media::FrameFormat &format) {
        QList<Ingest::OutputFormat> formats;
        for (const Ingest::OutputFormat &candidate : s.formats) {
            if (candidate.isSuitable(format))
                formats.append(candidate);
        }
        return formats;
    };
    locked(12, [suitable](IngestServerState &s, const Call &call) {
        QUuid module;
        QString rate;
        call.read(module, rate);
        const Ingest::Source *source = s.source(module);
        return Answer::ok(source ? suitable(s, source->frameFormat()) : QList<Ingest::OutputFormat>());
    });
    locked(13, [suitable](IngestServerState &s, const Call &call) {
        Media::FrameFormat format;
        call.read(format);
        return Answer::ok(suitable(s, format));
    });
    value(14, [](const IngestServerState &s) { return s.ingestPlugins; });
    value(15, [](const IngestServerState &s) { return s.outputPlugins; });
    locked(16, [](IngestServerState &s, const Call &call) {
        QString plugin;
        QString auth;
        QVariant config;
        call.read(plugin, auth, config);
        if (!s.outputPlugins.contains(plugin))
            return exception("ModuleException", QStringLiteral("unknown output plug-in: %1").arg(plugin));
        const QUuid module = QUuid::createUuid();
        s.modules.insert(module, config);
        return Answer::ok(module);
    });
    locked(17, [](IngestServerState &s, const Call &call) {
        QUuid module;
        call.read(module);
        if (s.modules.remove(module) == 0)
            return exception("ModuleException", QStringLiteral("no such output module"));
        s.connections.remove(module);
        return Answer::ok();
    });
    locked(18, [](IngestServerState &s, const Call &call) {
        QUuid input;
        QUuid output;
        call.read(input, output);
        if (!s.source(input))
            return exception("ConnectionException", QStringLiteral("no such input module"));
        if (!s.modules.contains(output))
            return exception("ConnectionException", QStringLiteral("no such output module"));
        s.connections.insert(output, input);
        return Answer::ok();
    });
    locked(19, [](IngestServerState &s, const Call &call) {
        QUuid output;
        call.read(output);
        if (s.connections.remove(output) == 0)
            return exception("ConnectionException", QStringLiteral("output not connected"));
        return Answer::ok();
    });
    locked(20, [](IngestServerState &s, const Call &call) {
        QString plugin;
        QVariant config;
        call.read(plugin, config);
        for (const Ingest::Source &source : qAsConst(s.sources)) {
            if (source.pluginID() == plugin)
                return Answer::ok(source.moduleID());
        }
        return exception("ModuleException", QStringLiteral("no module of plug-in %1").arg(plugin));
    });
    locked(21, [](IngestServerState &s, const Call &call) {
        QString path;
        QString key;
        call.read(path, key);
        const auto tree = s.folders.constFind(key);
        if (tree == s.folders.constEnd())
            return exception("DirectoryListingException", QStringLiteral("unknown media space: %1").arg(key));
        QStringList parts;
        if (!pathParts(path, parts))
            return exception("DirectoryListingException", QStringLiteral("invalid path: %1").arg(path));
        const QString folder = parts.join(QLatin1Char('/'));
        if (!folder.isEmpty() && !tree->contains(folder))
            return exception("DirectoryListingException", QStringLiteral("no such folder: %1").arg(path));
        return Answer::ok(listing(*tree, folder));
    });
    locked(22, [](IngestServerState &s, const Call &call) {
        QString path;
        QString key;
        call.read(path, key);
        const auto tree = s.folders.find(key);
        if (tree == s.folders.end())
            return exception("DirectoryCreationException", QStringLiteral("unknown media space: %1").arg(key));
        QStringList parts;
        if (!pathParts(path, parts) || parts.isEmpty())
            return exception("DirectoryCreationException", QStringLiteral("invalid path: %1").arg(path));
        const QString folder = parts.join(QLatin1Char('/'));
        const QString parent = parts.mid(0, parts.size() - 1).join(QLatin1Char('/'));
        if (!parent.isEmpty() && !tree->contains(parent))
            return exception("DirectoryCreationException", QStringLiteral("no such folder: %1").arg(parent));
        if (tree->contains(folder))
            return Answer::ok(false);
        tree->insert(folder);
        return Answer::ok(true);
    });
    server->handle(name, 23, [server, name, state](const Call &call) {
        Util::MountPoint mountPoint;
        call.read(mountPoint);
        QStringList mounted;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!mountPoint.isValid())
                return exception("MountException", QStringLiteral("invalid mount point"));
            const QString key = mountPoint.mountPointKey();
            if (!state->mounted.contains(key))
                state->mounted.append(key);
            mounted = state->mounted;
        }
        server->emitSignal(name, 1, mounted);
        return Answer::ok();
    });
    server->handle(name, 24, [server, name, state](const Call &call) {
        QString key;
        call.read(key);
        QStringList mounted;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->mounted.removeAll(key) == 0)
                return exception("MountException", QStringLiteral("not mounted: %1").arg(key));
            mounted = state->mounted;
        }
        server->emitSignal(name, 1, mounted);
        return Answer::ok();
    });
    locked(25, [](IngestServerState &s, const Call &call) {
        QString key;
        call.read(key);
        return Answer::ok(s.mounted.contains(key));
    });
    value(26, [](const IngestServerState &s) { return s.mounted; });
    locked(27, [](IngestServerState &s, const Call &call) {
        QString key;
        call.read(key);
        if (!s.mounted.contains(key))
            return exception("MountException", QStringLiteral("not mounted: %1").arg(key));
        return Answer::ok(s.diskInfo.value(key));
    });
    server->handle(name, 28, [server, name, state](const Call &call) {
        qint32 channel = 0;
        QUuid id;
        qint32 as = 0;
        call.read(channel, id, as);
        Ingest::AcquiredSourceList use;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            const QString user = state->logins.value(call.connection);
            if (user.isEmpty())
                return exception("SourceException", QStringLiteral("not logged in"));
            if (!state->source(id))
                return exception("SourceException", QStringLiteral("no such source"));
            bool found = false;
            for (Ingest::AcquiredSource &held : state->sourceUse) {
                if (held.id != id)
                    continue;
                if (held.user != user || held.channel != channel)
                    return Answer::ok(false);
                held.acquiredFor |= Ingest::SourceUses(QFlag(as));
                found = true;
            }
            if (!found)
                state->sourceUse.append({user, channel, id, Ingest::SourceUses(QFlag(as))});
            use = state->sourceUse;
        }
        server->emitSignal(name, 2, use);
        return Answer::ok(true);
    });
    server->handle(name, 29, [server, name, state](const Call &call) {
        qint32 channel = 0;
        QUuid id;
        qint32 as = 0;
        call.read(channel, id, as);
        Ingest::AcquiredSourceList use;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            const QString user = state->logins.value(call.connection);
            const auto held = std::find_if(
                state->sourceUse.begin(), state->sourceUse.end(), [&](const Ingest::AcquiredSource &source) {
                    return source.id == id && source.user == user && source.channel == channel;
                });
            if (user.isEmpty() || held == state->sourceUse.end())
                return exception("SourceException", QStringLiteral("source not held"));
            state->sourceUse.erase(held);
            use = state->sourceUse;
        }
        server->emitSignal(name, 2, use);
        return Answer::ok();
    });
    value(30, [](const IngestServerState &s) { return s.sourceUse; });
    locked(31, [](IngestServerState &s, const Call &call) {
        QString user;
        qint32 channel = 0;
        Ingest::JobTypes types;
        JobStates states;
        call.read(user, channel, types, states);
        Ingest::JobDescriptionList matching;
        for (const Ingest::JobDescription &job : qAsConst(s.jobs)) {
            if ((user.isEmpty() || job.user == user) && (channel == -1 || job.channel == channel)
                && (qint32(types) & qint32(job.jobType)) && (qint32(states) & qint32(job.state)))
                matching.append(job);
        }
        return Answer::ok(matching);
    });
    value(32, [](const IngestServerState &s) { return QVariant(s.details); });
    value(33, [](const IngestServerState &s) { return s.streamingPort; });
}

void IngestServerScript::sendSourceUse()
{
    m_server.emitSignal(objectName(), 2, sourceUse());
}

void IngestServerScript::sendRecordingJobs()
{
    Ingest::JobDescriptionList recording;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        recording = m_state->recordingJobs();
    }
    m_server.emitSignal(objectName(), 8, recording);
}

void IngestServerScript::setId(const QUuid &id)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->id = id;
}

void IngestServerScript::setChannels(int channels)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->channels = channels;
}

void IngestServerScript::setRouterID(const QUuid &id)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->routerID = id;
}

QUuid IngestServerScript::routerID() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->routerID;
}

void IngestServerScript::setServerDetails(const QVariantMap &details)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->details = details;
}

void IngestServerScript::setStreamingPort(int port)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->streamingPort = port;
}

void IngestServerScript::addUser(const QString &name, const QString &password)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->passwords.insert(name, password);
}

QString IngestServerScript::loggedInUser(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->logins.value(connection);
}

void IngestServerScript::setSources(const QList<Ingest::Source> &sources)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->sources = sources;
}

void IngestServerScript::addSource(const Ingest::Source &source)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->sources.append(source);
    }
    m_server.emitSignal(objectName(), 4, source.moduleID());
}

void IngestServerScript::changeSource(const Ingest::Source &source)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (Ingest::Source &offered : m_state->sources) {
            if (offered.moduleID() == source.moduleID())
                offered = source;
        }
    }
    m_server.emitSignal(objectName(), 3, source.moduleID());
}

void IngestServerScript::removeSource(const QUuid &moduleID)
{
    bool held;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto &sources = m_state->sources;
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                          [&moduleID](const Ingest::Source &source) { return source.moduleID() == moduleID; }),
            sources.end());
        auto &use = m_state->sourceUse;
        const auto kept = std::remove_if(use.begin(), use.end(),
            [&moduleID](const Ingest::AcquiredSource &source) { return source.id == moduleID; });
        held = kept != use.end();
        use.erase(kept, use.end());
    }
    m_server.emitSignal(objectName(), 5, moduleID);
    if (held)
        sendSourceUse();
}

void IngestServerScript::setSourceUse(const Ingest::AcquiredSourceList &use)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->sourceUse = use;
    }
    sendSourceUse();
}

Ingest::AcquiredSourceList IngestServerScript::sourceUse() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->sourceUse;
}

void IngestServerScript::setCaptureJobs(const Ingest::JobDescriptionList &jobs)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->jobs = jobs;
}

void IngestServerScript::addCaptureJob(const Ingest::JobDescription &job)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->jobs.append(job);
    }
    m_server.emitSignal(objectName(), 6, job.jobID);
    sendRecordingJobs();
}

void IngestServerScript::removeCaptureJob(const QUuid &id)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto &jobs = m_state->jobs;
        jobs.erase(std::remove_if(
                       jobs.begin(), jobs.end(), [&id](const Ingest::JobDescription &job) { return job.jobID == id; }),
            jobs.end());
    }
    m_server.emitSignal(objectName(), 7, id);
    sendRecordingJobs();
}

void IngestServerScript::setCaptureJobState(const QUuid &id, JobState state)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (Ingest::JobDescription &job : m_state->jobs) {
            if (job.jobID == id)
                job.state = state;
        }
    }
    sendRecordingJobs();
}

void IngestServerScript::setOutputFormats(const QList<Ingest::OutputFormat> &formats)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->formats = formats;
}

void IngestServerScript::setPlugins(const QStringList &ingestPlugins, const QStringList &outputPlugins)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->ingestPlugins = ingestPlugins;
    m_state->outputPlugins = outputPlugins;
}

QList<QUuid> IngestServerScript::outputModules() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->modules.keys();
}

QVariant IngestServerScript::outputModuleConfig(const QUuid &module) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->modules.value(module);
}

QUuid IngestServerScript::connectedInput(const QUuid &output) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->connections.value(output);
}

QStringList IngestServerScript::mountedKeys() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->mounted;
}

void IngestServerScript::setMountedKeys(const QStringList &keys)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->mounted = keys;
    }
    m_server.emitSignal(objectName(), 1, keys);
}

void IngestServerScript::setDiskInfo(const QString &mountKey, const DiskInfo &info)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->diskInfo.insert(mountKey, info);
}

void IngestServerScript::addFolders(const QString &mountKey, const QStringList &paths)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    QSet<QString> &tree = m_state->folders[mountKey];
    for (const QString &path : paths) {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int i = 1; i <= parts.size(); ++i)
            tree.insert(parts.mid(0, i).join(QLatin1Char('/')));
    }
}

QStringList IngestServerScript::folders(const QString &mountKey) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    QStringList paths = m_state->folders.value(mountKey).values();
    paths.sort();
    return paths;
}

} // namespace TestRpc
