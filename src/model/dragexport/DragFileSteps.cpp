/*
 * The steps of a drag form a tree that grows as it is worked through: each round gathers the
 * unresolved steps, reads them one after another in a single background job, writes them back on
 * the GUI thread and hangs what follows under each. A round that finds none left collects the
 * paths from the tree, so their order does not depend on when a file was written. The blocking
 * form walks the steps by recursion instead and keeps no tree.
 */
#include "model/dragexport/DragFileSteps.h"

#include "LibraryLogging.h"

namespace {

struct Node;
using Nodes = QList<std::shared_ptr<Node>>;

struct Node
{
    DragFileStep step;
    // Set once no further read is needed; only then can following be filled.
    bool resolved = false;
    QString path;
    Nodes following;
};

struct Run
{
    Nodes steps;
    std::function<void(const QStringList &paths)> done;
};

Nodes nodesOf(const QList<DragFileStep> &steps)
{
    Nodes nodes;
    for (const DragFileStep &step : steps) {
        auto node = std::make_shared<Node>();
        node->step = step;
        nodes << node;
    }
    return nodes;
}

// Goes down only through resolved nodes, since an unresolved one has nothing under it yet.
void unresolved(const Nodes &nodes, Nodes &out)
{
    for (const std::shared_ptr<Node> &node : nodes) {
        if (!node->resolved)
            out << node;
        else
            unresolved(node->following, out);
    }
}

// Depth first, a node before what follows it: steps A and B, with A1 following A, give A, A1, B,
// although A1 is written a round after B.
void pathsOf(const Nodes &nodes, QStringList &out)
{
    for (const std::shared_ptr<Node> &node : nodes) {
        if (!node->path.isEmpty())
            out << node->path;
        pathsOf(node->following, out);
    }
}

// The path a written step gives (empty for none), logged; whether its file was written.
bool resolve(const DragFileStep &step, const QFileInfo &file, QString *path)
{
    const bool written = file.exists();
    if (written) {
        *path = file.absoluteFilePath();
        if (!step.created.isEmpty())
            qCDebug(lcLibrary).noquote() << step.created << *path;
        return true;
    }
    if (step.anyPath)
        *path = file.filePath();
    if (!step.failed.isEmpty()) {
        if (step.failedIsWarning)
            qCWarning(lcLibrary).noquote() << step.failed;
        else
            qCDebug(lcLibrary).noquote() << step.failed;
    }
    return false;
}

void write(Node &node)
{
    const DragFileStep &step = node.step;
    const QFileInfo file = step.file ? step.file->write() : QFileInfo();
    // Left unresolved, the node is gathered again by the next round; this try logs nothing and
    // does not ask next.
    if (!file.exists() && step.file && step.file->readAgain())
        return;
    node.resolved = true;
    const bool written = resolve(step, file, &node.path);
    // A file whose contents could not be read has nothing stand in for it: that would lack them too.
    if (step.next && !(step.file && step.file->readFailed()))
        node.following = nodesOf(step.next(written));
}

void round(PendingDragData *data, const std::shared_ptr<Run> &run)
{
    Nodes pending;
    unresolved(run->steps, pending);
    // Without steps the first call ends here, so done() runs before writeDragFiles() returns.
    if (pending.isEmpty()) {
        QStringList paths;
        pathsOf(run->steps, paths);
        run->done(paths);
        return;
    }
    QList<std::shared_ptr<PendingDragFile>> files;
    for (const std::shared_ptr<Node> &node : qAsConst(pending))
        files << node->step.file;
    // The worker gets the files alone, so the nodes are touched only on the GUI thread. The bare
    // data pointer is good in the second call because readInBackground() drops that call once the
    // data has gone.
    data->readInBackground(
        [files] {
            for (const std::shared_ptr<PendingDragFile> &file : files) {
                if (file)
                    file->read();
            }
        },
        [data, run, pending] {
            for (const std::shared_ptr<Node> &node : pending)
                write(*node);
            round(data, run);
        });
}

} // namespace

void PathDragFile::read()
{
    m_file = QFileInfo(m_find());
    // Asked here, on the share, so that the drag's exists() answers from the cache.
    m_file.exists();
}

QFileInfo PathDragFile::write()
{
    return m_file;
}

DragFileStep pathStep(std::function<QString()> find)
{
    DragFileStep step;
    step.file = std::make_shared<PathDragFile>(std::move(find));
    step.anyPath = true;
    return step;
}

void writeDragFiles(
    PendingDragData *data, QList<DragFileStep> steps, std::function<void(const QStringList &paths)> done)
{
    auto run = std::make_shared<Run>();
    run->steps = nodesOf(steps);
    run->done = std::move(done);
    round(data, run);
}

void startDragFiles(PendingDragData *data, const QList<DragFileStep> &steps)
{
    if (steps.isEmpty()) {
        data->setComplete();
        return;
    }
    data->offerPending(QStringLiteral("text/uri-list"));
    writeDragFiles(data, steps, [data](const QStringList &paths) { data->setCompleteWithFiles(paths); });
}

QStringList makeDragFiles(const QList<DragFileStep> &steps)
{
    QStringList paths;
    for (const DragFileStep &step : steps) {
        const QFileInfo file = step.file ? step.file->make() : QFileInfo();
        QString path;
        const bool written = resolve(step, file, &path);
        if (!path.isEmpty())
            paths << path;
        // What follows goes in directly after its own step, the order pathsOf() gives.
        if (step.next && !(step.file && step.file->readFailed()))
            paths << makeDragFiles(step.next(written));
    }
    return paths;
}
