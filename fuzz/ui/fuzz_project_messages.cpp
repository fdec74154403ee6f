// Gives the project model's bus reader system messages as they come off the bus (any JSON object
// another client publishes) over a small shown tree, and checks after each that every row is
// still reachable from the root with its parent where the model says, that no folder ended up
// inside itself, and that nothing was written to the service (no client can reach one here).
#include "FuzzSupport.h"
#include "database/core/Connection.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectEntryData.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectModel.h"

#include <QGuiApplication>
#include <QSqlDatabase>

#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication *application = nullptr;

// Every request fails at once: the additions a message asks for find no record.
class NoService : public Metadata::JSONClient
{
public:
    QString makeUrl(const QString &) override { return QString(); }
};

int walk(const ProjectModel &model, const QModelIndex &parent, int depth)
{
    check(depth < 16);
    int rows = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        check(index.isValid());
        check(model.parent(index) == parent);
        rows += 1 + walk(model, index, depth + 1);
    }
    return rows;
}

// Records of added rows are read in the background; their (failed) answers come in first.
void settle(ProjectModel &model)
{
    while (model.loadsUnderWay())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// The entries' rows come once their records are read.
void build(ProjectModel &model)
{
    model.innerAddProject(Qorm::ProjectData(QStringLiteral("Features"), 5));
    model.innerAddProject(Qorm::ProjectData(QStringLiteral("Other"), 6));
    model.forceFetchMore(model.index(0, 0));
    for (int id : {10, 11, 12}) {
        Qorm::FolderData folder;
        folder.setDatabaseFolderID(id);
        folder.setProjectID(5);
        folder.setParentFolderID(id == 12 ? 10 : -1);
        folder.setName(QStringLiteral("folder %1").arg(id));
        model.addFolder(folder, true, true);
    }
    for (int id : {20, 21}) {
        Qorm::ProjectEntryData entry;
        entry.setDatabaseEntryID(id);
        entry.setProjectID(5);
        entry.setParentFolderID(id == 21 ? 12 : -1);
        entry.setSequenceID(70 + id);
        model.addEntry(entry, false, true);
    }
    settle(model);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QGuiApplication(*argc, *argv);
    static NoService service;
    QormAPI::setClientForTesting(&service);
    // A lock message looks its owner up in the database. Qt's SQL globals are made now, so that
    // the handler registered after them removes the thread's connection before they go.
    QSqlDatabase::contains(QString());
    std::atexit([] {
        if (Database::Connection::haveInstance())
            Database::Connection::remove();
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
    ProjectModel model;
    build(model);
    const int before = walk(model, QModelIndex(), 0);
    check(before == 7);
    SystemMessageHandlerInterface *reader = nullptr;
    for (QObject *child : model.children()) {
        if ((reader = qobject_cast<SystemMessageHandlerInterface *>(child)))
            break;
    }
    check(reader);
    reader->handleMessage(message.key(), message.value());
    settle(model);
    // Moves keep every row; only removals take rows away.
    const int after = walk(model, QModelIndex(), 0);
    check(after <= before);
    return 0;
}
