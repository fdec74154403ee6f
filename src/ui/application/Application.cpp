/*
 * Gives the Qt application a global instance pointer, a note of a disconnection by an
 * administrator, and an orderly end. setDisconnectedByAdmin() just stores the flag and the text.
 * shutdown() closes the calling thread's database connections first and then shows the stored
 * message, so these connections are already closed while the box is up.
 */
#include "ui/application/Application.h"

#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "ui/modal/ModalCalls.h"

namespace Util {

namespace {
Application *s_instance = nullptr;
}

Application::Application(const QString &name, int &argc, char **argv)
    : QApplication(argc, argv)
    , ApplicationMixin(name)
{
    s_instance = this;
}

Application::~Application()
{
    // Cleared only while it still points here, so the end of this object cannot wipe out a pointer
    // set by another one.
    if (s_instance == this)
        s_instance = nullptr;
}

Application *Application::instance()
{
    return s_instance;
}

void Application::setDisconnectedByAdmin(bool disconnected, const QString &message)
{
    m_disconnectedByAdmin = disconnected;
    m_adminMessage = message;
}

bool Application::disconnectedByAdmin() const
{
    return m_disconnectedByAdmin;
}

QString Application::adminMessage() const
{
    return m_adminMessage;
}

void Application::setModalCalls(ModalCalls *calls)
{
    // Not owned: the destructor does not delete it, so it has to stay alive until shutdown() has
    // run.
    m_modalCalls = calls;
}

void Application::checkDisconnectedByAdmin()
{
    if (!m_disconnectedByAdmin)
        return;
    QString text = tr("You were disconnected by an administrator");
    if (!m_adminMessage.isEmpty())
        text += QLatin1Char('\n') + m_adminMessage;
    // The administrator's text is shown as it was written: the box is plain text.
    ModalCalls::warning(m_modalCalls, nullptr, tr("Disconnected By Administrator"), text);
}

const QStringList &Application::databaseNames()
{
    static const QStringList names {QStringLiteral("admin"), QStringLiteral("velmorant"), QStringLiteral("settings"),
        QStringLiteral("qorm_scan"), QStringLiteral("qorm_bins"), QStringLiteral("qorm_custom"),
        QStringLiteral("qorm_automation")};
    return names;
}

void Application::shutdown()
{
    for (const QString &name : databaseNames()) {
        // Only connections this thread made: asking instance() for one would make it.
        if (!Database::Connection::haveInstance(name))
            continue;
        qCDebug(lcLibrary) << "closing database connection" << name;
        Database::Connection::instance(name)->close();
    }
    checkDisconnectedByAdmin();
}

} // namespace Util
