#pragma once

#include "model/dragexport/DragExportAccess.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The files of one drag, read on workers and written on the GUI thread, in the order the drag
// lists them. A step is a pending file and what follows it once it is written: the steps after
// it, or in its place when it gave no file (a media file's path for a master clip that could not
// be made, each clip for a multicam group). So a drag makes the same files, in the same order,
// as its one-call form, which writes each file, looks at it and goes on.
struct DragFileStep
{
    std::shared_ptr<PendingDragFile> file;
    // The path goes into the list whether or not a file lies there, as a media file's mounted
    // path does.
    bool anyPath = false;
    // Logged with the path when a file is written; logged when none is.
    QString created;
    QString failed;
    bool failedIsWarning = false;
    // Asked on the GUI thread once the file is written, or not: what follows it.
    std::function<QList<DragFileStep>(bool written)> next;

    // A file with what is logged when it is written and when it is not.
    static DragFileStep of(std::shared_ptr<PendingDragFile> file, const QString &created, const QString &failed)
    {
        DragFileStep step;
        step.file = std::move(file);
        step.created = created;
        step.failed = failed;
        return step;
    }
};

// A path found on a worker: a media file's place on a mounted share, which asks the share.
class PathDragFile : public PendingDragFile
{
public:
    explicit PathDragFile(std::function<QString()> find)
        : m_find(std::move(find))
    {
    }
    void read() override;
    QFileInfo write() override;

private:
    std::function<QString()> m_find;
    QFileInfo m_file;
};
DragFileStep pathStep(std::function<QString()> find);

// Reads the steps on a worker and writes them on the GUI thread, then the steps that followed
// (and the files to be read once more, PendingDragFile::readAgain) a round at a time, until none
// is left; then done() with the paths in the steps' order. Nothing more once the context is gone
// (the drag has ended); the reads under way end then (PendingDragData::readInBackground). GUI
// thread only.
void writeDragFiles(
    PendingDragData *data, QList<DragFileStep> steps, std::function<void(const QStringList &paths)> done);
// The drag's file list offered from its start, empty until the steps' files are written
// (writeDragFiles), then the data complete with them; complete at once without steps. The drag
// starts meanwhile: other applications learn its formats when it starts and ask for the bytes
// when it is dropped on them. GUI thread only.
void startDragFiles(PendingDragData *data, const QList<DragFileStep> &steps);
// The one-call form: each step read and written here, blocking, in turn.
QStringList makeDragFiles(const QList<DragFileStep> &steps);
