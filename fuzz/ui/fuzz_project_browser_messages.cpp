// Gives the project browser's own bus reader system messages as they come off the bus (any JSON
// object another client publishes) while its view shows two projects, and checks after each
// that the combo still ends in exactly one pseudo item, that a project left the view only for a
// "project:removed" naming its id and a name, and that no project was added (no service answers).
#include "FuzzSupport.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectBrowser.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectView.h"

#include <QApplication>
#include <QComboBox>
#include <QUuid>

#include <cstdint>
#include <cstdlib>

namespace {

QApplication *application = nullptr;
ProjectBrowser *browser = nullptr;

// Every request fails at once.
class NoService : public Metadata::JSONClient
{
public:
    QString makeUrl(const QString &) override { return QString(); }
};

Qorm::ProjectData project(const QString &name, int id)
{
    Qorm::ProjectData made(name, id);
    made.setUuid(QUuid::createUuid());
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    static NoService service;
    QormAPI::setClientForTesting(&service);
    browser = new ProjectBrowser;
    browser->setRights([] { return false; }, [](Qorm::Feature) { return false; });
    std::atexit([] {
        delete browser;
        browser = nullptr;
        delete application;
        application = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SystemMessage message = SystemMessageHandler::messageFromJSON(fuzzBytes(data, size));
    if (!message.isValid())
        return 0;
    // The answers of the lists the last input had read (in the background) come in first.
    QCoreApplication::processEvents();
    while (browser->isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    browser->projectView()->setProjects({project(QStringLiteral("Features"), 5), project(QStringLiteral("Other"), 6)});
    SystemMessageHandlerInterface *reader = nullptr;
    for (QObject *child : browser->children()) {
        if ((reader = qobject_cast<SystemMessageHandlerInterface *>(child)))
            break;
    }
    check(reader);
    reader->handleMessage(message.key(), message.value());
    // The browser reads lists and records in the background; their (failed) answers settle
    // what the message did. A read that failed waits for its next try, which is no read.
    while (browser->isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);

    auto *combo = browser->findChild<QComboBox *>(QStringLiteral("projectsComboBox"));
    check(combo);
    int pseudo = 0;
    for (int i = 0; i < combo->count(); ++i)
        pseudo += combo->itemData(i).toInt() < 0 ? 1 : 0;
    check(pseudo == 1 || combo->count() == 0);
    check(combo->count() == 0 || combo->itemData(combo->count() - 1).toInt() < 0);

    const QList<Qorm::ProjectData> shown = browser->projectView()->projectModel()->projects();
    check(shown.size() <= 2);
    const QVariantMap value = message.value().toMap();
    for (int id : {5, 6}) {
        bool still = false;
        for (const Qorm::ProjectData &held : shown)
            still = still || held.databaseProjectID() == id;
        if (!still) {
            check(message.key() == QLatin1String("project:removed"));
            check(value.value(QStringLiteral("project_id")).toInt() == id);
            check(!value.value(QStringLiteral("name")).toString().isEmpty());
        }
    }
    return 0;
}
