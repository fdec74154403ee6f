// The session's news: the system messages of the bus and the admin server's signals.

#include "ui/sessions/AdminServer.h"

#include "LibraryLogging.h"
#include "ui/sessions/AdminServerPrivate.h"

#include "model/users/User.h"
#include "services/admin/UserLogoutRequest.h"
#include "services/messages/SystemMessageHandler.h"
#include "ui/application/Application.h"
#include "ui/modal/ModalCalls.h"
#include "util/json/JSON.h"
#include "util/network/Network.h"

#include <QCoreApplication>

namespace Admin {

void Server::setupComplete()
{
    if (!m_d || m_d->handlerInstalled)
        return;
    SystemMessageHandler::instance()->installMessageHandler(m_d);
    m_d->handlerInstalled = true;
}

void Server::setModalCalls(ModalCalls *calls)
{
    if (m_d)
        m_d->modalCalls = calls;
}

bool Server::ServerImpl::handleMessage(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("user:updated:metadata") || name == QLatin1String("user:updated:permissions")) {
        userUpdated(value);
        return true;
    }
    if (name == QLatin1String("user:added")) {
        usersChanged("user:added", value);
        return true;
    }
    if (name == QLatin1String("user:deleted")) {
        usersChanged("user:deleted", value);
        return true;
    }
    if (name == QLatin1String("admin:user:disconnect"))
        adminDisconnect(value);
    else if (name == QLatin1String("admin:user:message"))
        adminMessage(value);
    return false;
}

void Server::ServerImpl::userUpdated(const QVariant &value)
{
    Qorm::UserData user;
    user.fromJSON(value.toMap());
    if (!user.isValid())
        return;
    if (user.userName() == User::current().userName()) {
        enabledFeatures = user.enabledFeatures();
        administrator = user.isAdministrator();
        emit owner->featuresChanged();
    }
    emit owner->userFeaturesChanged(user.userName());
}

void Server::ServerImpl::usersChanged(const char *line, const QVariant &value)
{
    // The record may carry a password: its secrets are masked in the log.
    qCDebug(lcLibrary).noquote() << line << JSON::maskSecrets(JSON::prettyPrint(value).toUtf8());
    Qorm::UserData user;
    user.fromJSON(value.toMap());
    if (user.isValid())
        emit owner->usersChanged();
}

void Server::ServerImpl::adminDisconnect(const QVariant &value)
{
    Qorm::UserLogoutRequest request;
    request.fromJSON(value);
    const QString application = QCoreApplication::applicationName().toLower();
    for (const Qorm::UserLoginSession &session : qAsConst(request.sessions)) {
        if (!Network::isLocalIP(session.host) || User::current().userName() != request.userName
            || application != Qorm::appToInternalName(session.application))
            continue;
        qCWarning(lcLibrary).noquote() << "Admin server::handleMessage: matched admin disconnect message!"
                                       << JSON::maskSecrets(JSON::VariantToJSON(request.toJSON()));
        Server *server = owner;
        const QString reason = request.reason;
        server->shutdown(); // this object goes with the session's private object pointer
        if (Util::Application *app = Util::Application::instance())
            app->setDisconnectedByAdmin(true, reason);
        QCoreApplication::exit(2);
        return;
    }
    qCDebug(lcLibrary).noquote() << "admin disconnect not for this program:" << JSON::VariantToJSON(request.toJSON());
}

void Server::ServerImpl::adminMessage(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const QString recipient = map.value(QStringLiteral("recipient")).toString();
    const bool forMe = recipient.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0
        || recipient.compare(User::current().userName(), Qt::CaseInsensitive) == 0;
    if (!forMe || !map.contains(QStringLiteral("message")))
        return;
    const QString text = map.value(QStringLiteral("message")).toString();
    // The administrator's text is shown as written: the box is plain text.
    ModalCalls::MessageBox box;
    box.icon = QMessageBox::Information;
    box.title = tr("System Message");
    box.text = text;
    box.buttons = QMessageBox::Ok;
    ModalCalls::orReal(modalCalls)->messageBox(box);
    qCDebug(lcLibrary) << "User message: to:" << recipient << "message:" << text;
}

} // namespace Admin
