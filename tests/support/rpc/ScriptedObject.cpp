#include "ScriptedObject.h"

namespace TestRpc {

ScriptedObject::ScriptedObject(
    Server &server, const QString &name, const Version &version, std::shared_ptr<ObjectState> state)
    : m_server(server)
    , m_name(name)
    , m_base(std::move(state))
{
    // Written without the lock: the handlers that read it are added below.
    m_base->version = version;
    server.addObject(name);
    answerFromState(1, m_base, [](const ObjectState &s) { return s.version; });
    answerFromState(2, m_base, [](const ObjectState &s) { return s.build; });
    answerFromState(3, m_base, [](const ObjectState &s) { return s.release; });
}

ScriptedObject::ScriptedObject(Server &server, const QString &name, std::shared_ptr<ObjectState> state)
    : m_server(server)
    , m_name(name)
    , m_base(std::move(state))
{
    server.addObject(name);
}

ScriptedObject::~ScriptedObject() = default;

void ScriptedObject::setVersion(const Version &version)
{
    std::lock_guard<std::mutex> lock(m_base->mutex);
    m_base->version = version;
}

void ScriptedObject::setRelease(const Version &release)
{
    std::lock_guard<std::mutex> lock(m_base->mutex);
    m_base->release = release;
}

void ScriptedObject::setBuild(const QString &build)
{
    std::lock_guard<std::mutex> lock(m_base->mutex);
    m_base->build = build;
}

} // namespace TestRpc
