#include "IngestControlScript.h"

#include <QHash>

#include <mutex>

namespace TestRpc {

namespace {

struct Deck
{
    Ingest::DeviceTypes control;
    Media::FrameFormat format;
    QStringList sourceFormats;
    double speed = 0;
    Media::Timecode time;
    QStringList commands;
    QVariantMap values;
};

} // namespace

struct IngestControlState : ObjectState
{
    QHash<QUuid, Deck> decks;
    QHash<int, QUuid> links; // by connection

    // The deck the connection is linked to; null when none.
    Deck *linked(int connection)
    {
        const auto link = links.constFind(connection);
        if (link == links.constEnd())
            return nullptr;
        const auto deck = decks.find(*link);
        return deck == decks.end() ? nullptr : &*deck;
    }

    QList<int> connectionsOf(const QUuid &module) const
    {
        QList<int> connections;
        for (auto link = links.cbegin(); link != links.cend(); ++link) {
            if (link.value() == module)
                connections.append(link.key());
        }
        return connections;
    }
};

IngestControlScript::IngestControlScript(Server &server)
    : IngestControlScript(server, std::make_shared<IngestControlState>())
{
}

IngestControlScript::IngestControlScript(Server &server, std::shared_ptr<IngestControlState> state)
    : ScriptedObject(server, objectName(), state)
    , m_state(std::move(state))
{
    install();
}

IngestControlScript::~IngestControlScript() = default;

void IngestControlScript::install()
{
    const QString name = m_name;
    Server *server = &m_server;
    const std::shared_ptr<IngestControlState> state = m_state;
    const auto locked = [server, name, state](qint32 method, auto answer) {
        server->handle(name, method, [state, answer](const Call &call) {
            std::lock_guard<std::mutex> lock(state->mutex);
            return answer(*state, call);
        });
    };

    locked(1, [](IngestControlState &s, const Call &call) {
        QUuid module;
        call.read(module);
        if (!s.decks.contains(module))
            return Answer::exception(QStringLiteral("ModuleException"), QStringLiteral("no such module"));
        s.links.insert(call.connection, module);
        return Answer::ok();
    });
    locked(2, [](IngestControlState &s, const Call &call) {
        s.links.remove(call.connection);
        return Answer::ok();
    });
    locked(3, [](IngestControlState &s, const Call &call) {
        Ingest::DeviceType type = Ingest::DeviceTypeNone;
        call.read(type);
        const Deck *deck = s.linked(call.connection);
        return Answer::ok(deck && deck->control.testFlag(type) && type != Ingest::DeviceTypeNone);
    });
    locked(4, [](IngestControlState &s, const Call &call) {
        const Deck *deck = s.linked(call.connection);
        return Answer::ok(deck ? deck->sourceFormats : QStringList());
    });
    locked(5, [](IngestControlState &s, const Call &call) {
        QString key;
        call.read(key);
        const Deck *deck = s.linked(call.connection);
        return Answer::ok(deck ? deck->values.value(key) : QVariant());
    });
    locked(6, [](IngestControlState &s, const Call &call) {
        QString key;
        QVariant value;
        call.read(key, value);
        Deck *deck = s.linked(call.connection);
        if (deck)
            deck->values.insert(key, value);
        return Answer::ok(deck != nullptr);
    });
    locked(7, [](IngestControlState &s, const Call &call) {
        const Deck *deck = s.linked(call.connection);
        return Answer::ok(deck ? deck->format : Media::FrameFormat());
    });
    locked(8, [](IngestControlState &s, const Call &call) {
        const Deck *deck = s.linked(call.connection);
        return Answer::ok(deck ? deck->time : Media::Timecode());
    });

    // The transport commands: the text each is logged with and the speed the deck then runs at
    // (shuttle takes its own).
    struct Command
    {
        const char *text;
        double speed;
    };
    const auto transport = [server, name, state](qint32 method, Command command) {
        server->handle(name, method, [server, name, state, method, command](const Call &call) {
            QList<int> listeners;
            double speed = 0;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                Deck *deck = state->linked(call.connection);
                if (!deck)
                    return Answer::exception(
                        QStringLiteral("ControlException"), QStringLiteral("not linked to a module"));
                if (!deck->control.testFlag(Ingest::DeviceTypeVTR))
                    return Answer::exception(
                        QStringLiteral("ControlException"), QStringLiteral("no transport control"));
                QString text = QLatin1String(command.text);
                speed = command.speed;
                if (method == 16) {
                    Media::Timecode time;
                    call.read(time);
                    deck->time = time;
                } else if (method == 17) {
                    call.read(speed);
                    text += QStringLiteral(" %1").arg(speed);
                } else if (method == 18 || method == 19) {
                    qint32 frames = 0;
                    call.read(frames);
                    text += QStringLiteral(" %1").arg(frames);
                    if (method == 19)
                        deck->time.addFrames(frames);
                } else if (method == 14) {
                    deck->time = Media::Timecode(0, 0, 0, 0, deck->time.frameRate());
                }
                deck->commands.append(text);
                if (deck->speed != speed) {
                    deck->speed = speed;
                    listeners = state->connectionsOf(state->links.value(call.connection));
                }
            }
            for (int connection : qAsConst(listeners))
                server->sendSignalTo(connection, signalPayload(1, speed));
            return Answer::ok();
        });
    };
    transport(9, {"play", 1});
    transport(10, {"stop", 0});
    transport(11, {"pause", 0});
    transport(12, {"rew", -10});
    transport(13, {"ffwd", 10});
    transport(14, {"start", 0});
    transport(15, {"end", 0});
    transport(16, {"seek", 0});
    transport(17, {"shuttle", 0});
    transport(18, {"jog", 0});
    transport(19, {"step", 0});
    locked(20, [](IngestControlState &s, const Call &call) {
        const Deck *deck = s.linked(call.connection);
        if (!deck)
            return Answer::exception(QStringLiteral("ControlException"), QStringLiteral("not linked to a module"));
        return Answer::ok(deck->speed);
    });
}

void IngestControlScript::addModule(const QUuid &module, Ingest::DeviceTypes control, const Media::FrameFormat &format,
    const QStringList &sourceFormats)
{
    Deck deck;
    deck.control = control;
    deck.format = format;
    deck.sourceFormats = sourceFormats;
    deck.time = Media::Timecode(10, 0, 0, 0, format.frameRate());
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->decks.insert(module, deck);
}

QUuid IngestControlScript::linkedModule(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->links.value(connection);
}

QStringList IngestControlScript::commands(const QUuid &module) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->decks.value(module).commands;
}

double IngestControlScript::speed(const QUuid &module) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->decks.value(module).speed;
}

Media::Timecode IngestControlScript::time(const QUuid &module) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->decks.value(module).time;
}

void IngestControlScript::setTime(const QUuid &module, const Media::Timecode &time)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto deck = m_state->decks.find(module);
    if (deck != m_state->decks.end())
        deck->time = time;
}

QVariant IngestControlScript::value(const QUuid &module, const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->decks.value(module).values.value(key);
}

void IngestControlScript::changeSource(const QUuid &module)
{
    QList<int> listeners;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        listeners = m_state->connectionsOf(module);
    }
    for (int connection : qAsConst(listeners))
        m_server.sendSignalTo(connection, signalPayload(2));
}

} // namespace TestRpc
