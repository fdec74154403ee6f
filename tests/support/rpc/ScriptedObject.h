#pragma once

// What the scripted objects of the RPC stand-in share: the object on the server, its state under
// one lock (shared with the handlers, since a script may end before the server does), and the
// versions that most interfaces answer as their methods 1 to 3 (version, build, release).

#include "TestRpcServer.h"

#include "util/app/Version.h"

#include <QString>

#include <memory>
#include <mutex>

namespace TestRpc {

// The state every scripted object has; each object's own state derives from it.
struct ObjectState
{
    mutable std::mutex mutex;
    Version version;
    Version release {2023, 1, 0};
    QString build = QStringLiteral("test-build");
};

class ScriptedObject
{
public:
    ScriptedObject(const ScriptedObject &) = delete;
    ScriptedObject &operator=(const ScriptedObject &) = delete;

    void setVersion(const Version &version);
    void setRelease(const Version &release);
    void setBuild(const QString &build);

protected:
    // Adds the object with the interface version it answers until set.
    ScriptedObject(Server &server, const QString &name, const Version &version, std::shared_ptr<ObjectState> state);
    // Adds an object whose methods 1 to 3 are no versions (the ingest server's control, plug-in
    // and capture-job objects); the version setters then change nothing it answers.
    ScriptedObject(Server &server, const QString &name, std::shared_ptr<ObjectState> state);
    ~ScriptedObject();

    // Answers the method with what read() takes from the state, under its lock.
    template<typename State, typename Read>
    void answerFromState(qint32 method, const std::shared_ptr<State> &state, Read read)
    {
        m_server.handle(m_name, method, [state, read](const Call &) {
            std::lock_guard<std::mutex> lock(state->mutex);
            return Answer::ok(read(*state));
        });
    }

    Server &m_server;
    const QString m_name;

private:
    std::shared_ptr<ObjectState> m_base;
};

} // namespace TestRpc
