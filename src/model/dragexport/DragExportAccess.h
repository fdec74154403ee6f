#pragma once

#include "media/core/Timecode.h"
#include "model/assets/Clip.h"
#include "model/dragexport/DragPayload.h"
#include "model/projects/FolderStructure.h"
#include "model/sequences/Sequence.h"

#include "util/thread/BackgroundCall.h"
#include "util/thread/Cancellation.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>

class QAbstractItemModel;

// A file of a drag in two halves, so that the GUI thread waits on nothing: read() asks the
// servers and the database for what the file holds and blocks, so it runs on a worker; write()
// then writes the file from that, on the GUI thread, and gives it as the one-call form would.
class PendingDragFile
{
public:
    virtual ~PendingDragFile();
    virtual void read() = 0;
    virtual QFileInfo write() = 0;
    // After a write() that gave no file: whether the one-call form would go on to another
    // source (a file the service keeps, when writing the service's own bytes failed), which a
    // further read() and write() then take.
    virtual bool readAgain() { return false; }
    // After read(): what the file holds could not be read (the metadata service did not give a
    // clip's log entries), so write() gives no file and nothing stands in for it; write() has
    // told the window.
    virtual bool readFailed() const { return false; }
    // The one-call form: both halves here, blocking.
    QFileInfo make();
};

// The mime data of a drag whose files are read on a worker: what needs no server is set at once,
// the files when the answers have come, the same data as a drag written at once would carry;
// completed() then. Other applications learn a drag's formats when it starts and ask for the
// bytes when it is dropped on them, so the formats still to come are offered from the start,
// empty until written. Another application's drop that takes one of them before then gets
// nothing: when the drag ends the window says so (DragNotices). Reads while the drag is still
// held (a view of this program under the pointer looks at what it would get) and those of a drop
// on this program's own windows are no such drop. Payloads with pictures are set as
// DeferredMimeData takes them: offered at once, encoded meanwhile.
class PendingDragData : public DeferredMimeData
{
    Q_OBJECT

public:
    PendingDragData();
    ~PendingDragData() override;

    bool isComplete() const { return m_complete; }
    // Offered from now on, with no bytes until the data is written.
    void offerPending(const QString &format);
    // Once written; what is still offered without bytes is taken away. Emits completed().
    void setComplete();
    // The files as the file list (empty paths left out; none, no list), then setComplete().
    void setCompleteWithFiles(const QStringList &paths);

    // What the drag's data needs from the servers, the database and the disks is read through
    // this: work() on a thread of the background pool, then done() here, unless the drag has
    // ended. The work runs under the drag's cancellation: when the drag ends (its data goes), the
    // requests it makes end at once and are not tried again, so that an ended drag holds no
    // thread of the pool. What a read waits on (not begun yet, or the service it asks) is what
    // the window says of a drop that came before the files. GUI thread only.
    //
    // What the work is given and gives back (pending files, entries, their clips: QObjects of
    // this thread among them) comes back here with done(), also when the drag has ended: the
    // worker keeps no reference to it, so the last one never goes on the worker, whichever side
    // lets go first.
    template<typename Work, typename Done>
    void readInBackground(Work work, Done done)
    {
        using Result = std::invoke_result_t<Work &>;
        struct Held
        {
            Work work;
            Done done;
            std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
        };
        m_reads->waiting.fetch_add(1);
        // One reference at a time, handed on: the pool's, then the call's back here.
        auto held = std::make_shared<Held>(Held {std::move(work), std::move(done), std::nullopt});
        Thread::backgroundPool()->start(
            Thread::queued([home = QCoreApplication::instance(), drag = QPointer<PendingDragData>(this),
                               cancellation = m_cancellation, reads = m_reads, held = std::move(held)]() mutable {
                {
                    const Thread::Cancellation::Scope scope(cancellation);
                    const Reading reading(*reads);
                    if constexpr (std::is_void_v<Result>) {
                        held->work();
                        held->result.emplace(true);
                    } else {
                        held->result.emplace(held->work());
                    }
                }
                QMetaObject::invokeMethod(home, Thread::queued([drag, held = std::move(held)] {
                    if (!drag)
                        return;
                    if constexpr (std::is_void_v<Result>)
                        held->done();
                    else
                        held->done(*held->result);
                }),
                    Qt::QueuedConnection);
            }));
    }

signals:
    void completed();

protected:
    QVariant retrieveData(const QString &format, QVariant::Type type) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The drag's reads waiting for a thread, and those under way.
    struct Reads
    {
        std::atomic<int> waiting {0};
        std::atomic<int> running {0};
    };
    // A read under way, from its start on its thread.
    class Reading
    {
    public:
        explicit Reading(Reads &reads)
            : m_reads(reads)
        {
            m_reads.running.fetch_add(1);
            m_reads.waiting.fetch_sub(1);
        }
        ~Reading() { m_reads.running.fetch_sub(1); }
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        Reads &m_reads;
    };
    // Why the files were not there yet, as the notice says it.
    QString waitedOn() const;

    bool m_complete = false;
    bool m_droppedHere = false;
    const std::shared_ptr<Thread::Cancellation> m_cancellation = std::make_shared<Thread::Cancellation>();
    const std::shared_ptr<Reads> m_reads = std::make_shared<Reads>();
    QStringList m_pending;
    // The pending formats last taken before they were written.
    mutable QStringList m_takenEmpty;
};

// What the window says of drags: a drop that took a drag's data before its files were made, told
// when that drag ends and forgotten at the next drag's start.
class DragNotices : public QObject
{
    Q_OBJECT

public:
    // GUI thread only.
    static DragNotices *instance();
    // Empty when there is nothing to say.
    QString text() const { return m_text; }
    // A file of the drag not made because the log entries of the clip named could not be read:
    // said at once (after what is said already), until the next drag starts. Any thread. refused:
    // the service turned the read down; answered: it answered with something other than them
    // (the words say what); neither: it could not be reached.
    void tellLogEntriesUnread(const QString &name, const QString &why, bool refused, bool answered);
    // The same for a sequence whose markers could not be read.
    void tellMarkersUnread(const QString &name, const QString &why, bool refused, bool answered);
    // The same for a stored sequence whose kept AAF file could not be read; answered when the
    // files service answered without its bytes.
    void tellStoredAafUnread(const QString &name, const QString &why, bool refused, bool answered);
    // A format of a drag or a copy too large for other programs to take (FormatBound): they are
    // not offered it, this program's own windows still take it. Said the same way. Any thread.
    void tellWithheld(const QString &format);

signals:
    void changed(const QString &text);

private:
    friend class PendingDragData;
    void setText(const QString &text);
    // Said after what is said already, once.
    void tell(const QString &text);

    QString m_text;
};

// What the browser, logging and markers models ask of the drag export and the model exporter,
// which live in libraries above them and install an implementation when they come into being.
// Until then no file comes back (a QFileInfo of no existing file), so the callers' fallbacks
// apply: media files are dragged as themselves.
class DragExportAccess
{
public:
    enum ExportOption { NoExportOption = 0, ExportThumbnails = 1 };

    virtual ~DragExportAccess();

    // Multi-asset drags always go as one group.
    virtual bool alwaysDragAsGroup() const = 0;
    // False when the preferred editing application cannot take the clip's media file.
    virtual bool canDragFile(const Qorm::ClipPtr &clip) const = 0;
    virtual QFileInfo createMasterClipFile(const Qorm::ClipPtr &clip) = 0;
    virtual QFileInfo createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment)
        = 0;
    // The pending forms: the create calls in halves (PendingDragFile), made on the GUI thread,
    // which is where their checks run and their settings are taken. These defaults read nothing
    // and write through the create calls.
    virtual std::shared_ptr<PendingDragFile> pendingMasterClipFile(const Qorm::ClipPtr &clip);
    virtual std::shared_ptr<PendingDragFile> pendingSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment);
    // Refuses a log entry that is not stored (a log entry id below 0).
    virtual QFileInfo createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment)
        = 0;
    virtual std::shared_ptr<PendingDragFile> pendingLogClipFile(const Qorm::ClipPtr &clip, int logEntryID,
        const Media::Timecode &in, const Media::Timecode &out, const QString &name, const QString &comment);
    // Clips that share one timecode period.
    virtual QFileInfo createMulticamFile(const QList<Qorm::ClipPtr> &clips) = 0;
    virtual QFileInfo createSequenceFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) = 0;
    virtual QFileInfo createSequenceGroupFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) = 0;
    virtual QFileInfo createProjectFile(const Qorm::Projects::FolderStructure &structure) = 0;
    virtual std::shared_ptr<PendingDragFile> pendingMulticamFile(const QList<Qorm::ClipPtr> &clips);
    virtual std::shared_ptr<PendingDragFile> pendingSequenceFile(
        const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence);
    virtual std::shared_ptr<PendingDragFile> pendingSequenceGroupFile(
        const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence);
    virtual std::shared_ptr<PendingDragFile> pendingProjectFile(const Qorm::Projects::FolderStructure &structure);
    // The rows of the indexes as an HTML table, in the named file or, for an empty name, a new
    // temporary one; its path, or an empty text when nothing was written.
    virtual QString exportToHTMLFile(const QAbstractItemModel *model, const QList<QModelIndex> *indexes,
        const QString &fileName, ExportOption option)
        = 0;
    // Its pending form: what the page shows is read from the model when it is made, on the GUI
    // thread; the page and its pictures are written by read(). This default writes the page at
    // write() through exportToHTMLFile, from the cells at those places of the model then.
    virtual std::shared_ptr<PendingDragFile> pendingHTMLFile(const QAbstractItemModel *model,
        const QList<QModelIndex> &indexes, const QString &fileName, ExportOption option);

    // Replaces the installed implementation; null removes it. GUI thread only.
    static void install(std::shared_ptr<DragExportAccess> access);
    // The installed implementation, or one that writes no file and groups drags as
    // DragUtil::alwaysDragAsGroup says.
    static DragExportAccess &instance();
};
