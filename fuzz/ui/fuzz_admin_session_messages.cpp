// Gives the admin session's message reader system messages as they come off the bus (any JSON
// object another client publishes): user updates, added and deleted users, an administrator's
// disconnect and message. An administrator's message is shown, as plain text, only when it is
// for everybody or for the current user; a disconnect never ends this run, whose program is
// named like none of the system's.
#include "FuzzSupport.h"
#include "model/users/User.h"
#include "services/messages/SystemMessageHandler.h"
#include "ui/modal/ModalCalls.h"
#include "ui/sessions/AdminServer.h"

#include <QApplication>

#include <cstdint>

namespace {

class CountingModalCalls : public ModalCalls
{
public:
    QMessageBox::StandardButton messageBox(const MessageBox &box) override
    {
        check(box.icon == QMessageBox::Information && box.buttons == QMessageBox::Ok);
        lastText = box.text;
        ++shown;
        return QMessageBox::Ok;
    }

    QString lastText;
    int shown = 0;
};

CountingModalCalls *modalCalls = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QApplication(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("fuzz"));
    modalCalls = new CountingModalCalls;
    Admin::Server::instance()->setModalCalls(modalCalls);
    Admin::Server::instance()->setupComplete();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SystemMessage message = SystemMessageHandler::messageFromJSON(fuzzBytes(data, size));
    if (!message.isValid())
        return 0;
    const int shownBefore = modalCalls->shown;
    SystemMessageHandler::instance()->handleMessage(message);
    const QVariantMap map = message.value().toMap();
    const QString recipient = map.value(QStringLiteral("recipient")).toString();
    const bool forUs = recipient.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0
        || recipient.compare(User::current().userName(), Qt::CaseInsensitive) == 0;
    const bool shows
        = message.key() == QLatin1String("admin:user:message") && forUs && map.contains(QStringLiteral("message"));
    check(modalCalls->shown == shownBefore + (shows ? 1 : 0));
    if (shows)
        check(modalCalls->lastText == map.value(QStringLiteral("message")).toString());
    return 0;
}
