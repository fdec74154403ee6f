#include "IngestPluginScript.h"

#include <QHash>
#include <QMap>

#include <mutex>

namespace TestRpc {

namespace {

Answer noSuchPlugin(const QString &pluginID)
{
    return Answer::exception(QStringLiteral("PluginException"), QStringLiteral("no such plug-in: %1").arg(pluginID));
}

// Links the connection to a plug-in the state knows (method 1 of both objects).
template<typename State>
void handleLink(Server &server, const QString &name, const std::shared_ptr<State> &state)
{
    server.handle(name, 1, [state](const Call &call) {
        QString pluginID;
        call.read(pluginID);
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->plugins.contains(pluginID))
            return noSuchPlugin(pluginID);
        state->links.insert(call.connection, pluginID);
        return Answer::ok();
    });
}

} // namespace

struct IngestPluginState : ObjectState
{
    QHash<QString, qint32> plugins; // total sources
    QHash<int, QString> links;
};

struct OutputPluginState : ObjectState
{
    struct Plugin
    {
        QList<Ingest::OutputFormat> formats;
        QMap<QPair<QString, QString>, QVariant> values; // by key and source
    };
    QHash<QString, Plugin> plugins;
    QHash<QUuid, Media::FrameFormat> sources;
    QHash<int, QString> links;

    Plugin *linked(int connection)
    {
        const auto plugin = plugins.find(links.value(connection));
        return plugin == plugins.end() ? nullptr : &*plugin;
    }
};

IngestPluginScript::IngestPluginScript(Server &server)
    : IngestPluginScript(server, std::make_shared<IngestPluginState>())
{
}

IngestPluginScript::IngestPluginScript(Server &server, std::shared_ptr<IngestPluginState> state)
    : ScriptedObject(server, objectName(), state)
    , m_state(std::move(state))
{
    handleLink(m_server, m_name, m_state);
    const std::shared_ptr<IngestPluginState> shared = m_state;
    m_server.handle(m_name, 2, [shared](const Call &call) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        return Answer::ok(shared->plugins.value(shared->links.value(call.connection)));
    });
}

IngestPluginScript::~IngestPluginScript() = default;

void IngestPluginScript::addPlugin(const QString &pluginID, int totalSources)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->plugins.insert(pluginID, totalSources);
}

QString IngestPluginScript::linkedPlugin(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->links.value(connection);
}

OutputPluginScript::OutputPluginScript(Server &server)
    : OutputPluginScript(server, std::make_shared<OutputPluginState>())
{
}

OutputPluginScript::OutputPluginScript(Server &server, std::shared_ptr<OutputPluginState> state)
    : ScriptedObject(server, objectName(), state)
    , m_state(std::move(state))
{
    handleLink(m_server, m_name, m_state);
    const std::shared_ptr<OutputPluginState> shared = m_state;
    const auto locked = [this, shared](qint32 method, auto answer) {
        m_server.handle(m_name, method, [shared, answer](const Call &call) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            return answer(*shared, call);
        });
    };
    const auto suitable = [](const OutputPluginState::Plugin *plugin, const Media::FrameFormat &format) {
        QList<Ingest::OutputFormat> formats;
        if (plugin) {
            for (const Ingest::OutputFormat &candidate : plugin->formats) {
                if (candidate.isSuitable(format))
                    formats.append(candidate);
            }
        }
        return formats;
    };
    locked(2, [suitable](OutputPluginState &s, const Call &call) {
        QUuid module;
        QString rate;
        call.read(module, rate);
        if (!s.sources.contains(module))
            return Answer::ok(QList<Ingest::OutputFormat>());
        return Answer::ok(suitable(s.linked(call.connection), s.sources.value(module)));
    });
    locked(3, [](OutputPluginState &s, const Call &call) {
        const OutputPluginState::Plugin *plugin = s.linked(call.connection);
        return Answer::ok(plugin ? plugin->formats : QList<Ingest::OutputFormat>());
    });
    locked(4, [](OutputPluginState &s, const Call &call) {
        QString key;
        QVariant source;
        call.read(key, source);
        const OutputPluginState::Plugin *plugin = s.linked(call.connection);
        return Answer::ok(plugin ? plugin->values.value({key, source.toString()}) : QVariant());
    });
    locked(5, [](OutputPluginState &s, const Call &call) {
        QString key;
        QVariant value;
        qint32 source = 0;
        call.read(key, value, source);
        OutputPluginState::Plugin *plugin = s.linked(call.connection);
        if (plugin)
            plugin->values.insert({key, QString::number(source)}, value);
        return Answer::ok(plugin != nullptr);
    });
    locked(6, [suitable](OutputPluginState &s, const Call &call) {
        Media::FrameFormat format;
        call.read(format);
        return Answer::ok(suitable(s.linked(call.connection), format));
    });
}

OutputPluginScript::~OutputPluginScript() = default;

void OutputPluginScript::addPlugin(const QString &pluginID, const QList<Ingest::OutputFormat> &formats)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->plugins[pluginID].formats = formats;
}

void OutputPluginScript::addSource(const QUuid &module, const Media::FrameFormat &format)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->sources.insert(module, format);
}

QString OutputPluginScript::linkedPlugin(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->links.value(connection);
}

QVariant OutputPluginScript::value(const QString &pluginID, const QString &key, const QString &source) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->plugins.value(pluginID).values.value({key, source});
}

} // namespace TestRpc
