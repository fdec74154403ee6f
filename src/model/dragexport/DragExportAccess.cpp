/*
 * Supplies files for drags that may begin before those files exist. PendingDragData offers formats
 * empty, is filled and completed later, and remembers which were taken too early; when it goes, it
 * reports that through DragNotices, which gathers sentences for the user. The files come from
 * DragExportAccess: its create methods make one at once, its pending methods wrap the same work
 * for a later make(), split into a read and a write. Callers reach the installed access through
 * instance(), with a stand-by that makes no files until one is installed.
 */
#include "model/dragexport/DragExportAccess.h"
#include "LibraryLogging.h"
#include "model/dragexport/DragUtil.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace {

// Until the drag export is installed: no interchange file, no HTML export.
class NoDragExport : public DragExportAccess
{
public:
    // The user's preference holds without the drag export too.
    bool alwaysDragAsGroup() const override { return DragUtil::alwaysDragAsGroup(); }
    bool canDragFile(const Qorm::ClipPtr &) const override { return true; }
    // An empty QFileInfo means that no file was made; exists() is false for it, which is what
    // PendingDragFile::make() looks at.
    QFileInfo createMasterClipFile(const Qorm::ClipPtr &) override { return {}; }
    QFileInfo createSubClipFile(const Qorm::ClipPtr &, const Media::Timecode &, const Media::Timecode &,
        const QString &, const QString &) override
    {
        return {};
    }
    QFileInfo createLogClipFile(const Qorm::ClipPtr &, int, const Media::Timecode &, const Media::Timecode &,
        const QString &, const QString &) override
    {
        return {};
    }
    QFileInfo createMulticamFile(const QList<Qorm::ClipPtr> &) override { return {}; }
    QFileInfo createSequenceFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &) override { return {}; }
    QFileInfo createSequenceGroupFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &) override { return {}; }
    QFileInfo createProjectFile(const Qorm::Projects::FolderStructure &) override { return {}; }
    QString exportToHTMLFile(
        const QAbstractItemModel *, const QList<QModelIndex> *, const QString &, ExportOption) override
    {
        return {};
    }
};

// Returned by reference so that install() can assign to it. The static inside is made on first
// call, so it is ready even when asked for during start-up.
std::shared_ptr<DragExportAccess> &installedAccess()
{
    static std::shared_ptr<DragExportAccess> access;
    return access;
}

} // namespace

PendingDragFile::~PendingDragFile() = default;

// Repeats the read and the write while no file comes out and readAgain() asks for another round.
// An implementation must let readAgain() turn false in the end, or a file that cannot be made
// keeps this loop going.
QFileInfo PendingDragFile::make()
{
    for (;;) {
        read();
        const QFileInfo file = write();
        if (file.exists() || !readAgain())
            return file;
    }
}

PendingDragData::PendingDragData()
{
    // A new drag starts with a clean slate: sentences about an earlier one are cleared.
    DragNotices::instance()->setText(QString());
    // Until complete: a drop on one of this program's windows is seen on its way there.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

// A format is still in m_takenEmpty when a drop took it while it was pending and neither a read
// after completion nor an empty result in setComplete() struck it off. Such a drop got nothing,
// and the user is told why.
PendingDragData::~PendingDragData()
{
    // Asked before the reads are ended: what they wait on goes with them.
    const QString why = m_takenEmpty.isEmpty() ? QString() : waitedOn();
    // The drag has ended: what its reads still wait for would come to nothing.
    m_cancellation->cancel();
    if (m_takenEmpty.isEmpty())
        return;
    qCWarning(lcLibrary).noquote() << "A drop took" << m_takenEmpty.join(QStringLiteral(", "))
                                   << "before the drag's files were made:" << why;
    DragNotices *notices = DragNotices::instance();
    // A read that failed has said what happened (a refusal, say): that stays, and is not taken for
    // a service that had not answered yet.
    if (!notices->text().isEmpty()) {
        notices->tell(
            QCoreApplication::translate("DragNotices", "A drop came before the dragged files were made and got none."));
        return;
    }
    notices->setText(QCoreApplication::translate(
        "DragNotices", "A drop came before the dragged files were made and got none: %1. Drag again in a moment.")
                         .arg(why));
}

// Goes from the most exact reason to the vaguest: services that are being asked, by name, then
// reads still queued, then reads under way, and with none of these, the writing. Two services A
// and B give "A and B had not answered yet". The answer holds for the moment of asking, as the
// reads go on meanwhile.
QString PendingDragData::waitedOn() const
{
    const QStringList asking = m_cancellation->asking();
    if (!asking.isEmpty()) {
        return QCoreApplication::translate("DragNotices", "%1 had not answered yet")
            .arg(asking.join(QCoreApplication::translate("DragNotices", " and ")));
    }
    if (m_reads->waiting.load() > 0)
        return QCoreApplication::translate(
            "DragNotices", "their reads had not begun, the program's other work held every thread they run on");
    if (m_reads->running.load() > 0)
        return QCoreApplication::translate("DragNotices", "the database or the disks had not answered yet");
    return QCoreApplication::translate("DragNotices", "they were still being written");
}

void PendingDragData::offerPending(const QString &format)
{
    // The empty entry makes the format show among those offered, so a drop target can accept the
    // drag before there is data. Being in m_pending tells this apart from real data.
    setData(format, QByteArray());
    if (!m_pending.contains(format))
        m_pending << format;
}

// Ends the waiting: formats that are still empty are withdrawn, and the rest count as final. The
// signal comes last, so its receivers see the cleaned list of formats and m_complete set.
void PendingDragData::setComplete()
{
    for (const QString &format : qAsConst(m_pending)) {
        // Read past retrieveData(), which counts what drops take; setUrls() keeps a list.
        const QVariant stored = QMimeData::retrieveData(format, QVariant::ByteArray);
        // A list does not convert to a byte array and would come out empty, so without its own
        // case the file URLs just set would be removed again.
        const bool empty = stored.type() == QVariant::List ? stored.toList().isEmpty() : stored.toByteArray().isEmpty();
        if (empty) {
            removeFormat(format);
            // Nothing came for it: a drop that took it lost nothing.
            m_takenEmpty.removeAll(format);
        }
    }
    m_pending.clear();
    m_complete = true;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    emit completed();
}

void PendingDragData::setCompleteWithFiles(const QStringList &paths)
{
    // Set in one go: reading the list back would count as a drop's take.
    QList<QUrl> urls;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            urls << QUrl::fromLocalFile(path);
    }
    if (!urls.isEmpty())
        setUrls(urls);
    setComplete();
}

// Passes the stored data on and keeps the record of early takes. Qt calls it for reads by drop
// targets and by this program alike, hence the separate path in setComplete().
QVariant PendingDragData::retrieveData(const QString &format, QVariant::Type type) const
{
    const QVariant value = DeferredMimeData::retrieveData(format, type);
    if (!m_complete && m_pending.contains(format)) {
        // A drop comes with the release; while a button is held the drag goes on.
        const bool foreignDrop = !m_droppedHere && QGuiApplication::mouseButtons() == Qt::NoButton;
        if (foreignDrop && !m_takenEmpty.contains(format))
            m_takenEmpty << format;
    } else {
        // A read after completion, or of a format that was not pending, gets what is there, so an
        // earlier empty take no longer counts as a loss.
        m_takenEmpty.removeAll(format);
    }
    return value;
}

// Recognises this very drag by the address of its data, notes the drop and lets the event go on to
// the window. It has to run before the window reads the data, or that read would count as a
// foreign one.
bool PendingDragData::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Drop && static_cast<QDropEvent *>(event)->mimeData() == this)
        m_droppedHere = true;
    return DeferredMimeData::eventFilter(watched, event);
}

DragNotices *DragNotices::instance()
{
    static DragNotices *notices = new DragNotices;
    return notices;
}

namespace {

// The sentences of a file not made because a read failed: the service refused it, answered with
// something else (the words say what), or could not be reached.
struct UnreadWords
{
    const char *refused;
    const char *answered;
    const char *unreached;
};

// A refusal wins over an answer, and an answer over not being reached: with both flags set, the
// refused sentence is chosen. An empty reason is replaced by words, so the brackets do not stay
// blank.
QString unreadSentence(const UnreadWords &words, const QString &name, const QString &why, bool refused, bool answered)
{
    const char *chosen = refused ? words.refused : answered ? words.answered : words.unreached;
    const QString said = why.isEmpty() ? QCoreApplication::translate("DragNotices", "no word why") : why;
    // Name and reason go in by one call: a clip name that contains %2 is then kept as it is, where
    // two chained calls would fill the reason into it.
    return QCoreApplication::translate("DragNotices", chosen).arg(name, said);
}

} // namespace

void DragNotices::tellLogEntriesUnread(const QString &name, const QString &why, bool refused, bool answered)
{
    // The macro marks the sentences for translation without translating them; that happens in
    // unreadSentence(), under the same context name, which has to match for the lookup to succeed.
    static const UnreadWords words {
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: its log entries could not be read, the metadata service refused to "
            "give them (%2). Drag again in a moment."),
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: its log entries could not be read, %2. Drag again once the service "
            "gives them."),
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: its log entries could not be read, the metadata service cannot be "
            "reached (%2). Drag again once it answers."),
    };
    tell(unreadSentence(words, name, why, refused, answered));
}

void DragNotices::tellMarkersUnread(const QString &name, const QString &why, bool refused, bool answered)
{
    static const UnreadWords words {
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: its markers could not be read, the metadata service refused to give "
            "them (%2). Drag again in a moment."),
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: its markers could not be read, %2. Drag again once the service "
            "gives them."),
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: its markers could not be read, the metadata service cannot be "
            "reached (%2). Drag again once it answers."),
    };
    tell(unreadSentence(words, name, why, refused, answered));
}

void DragNotices::tellStoredAafUnread(const QString &name, const QString &why, bool refused, bool answered)
{
    static const UnreadWords words {
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: the AAF file stored for it could not be read, the files service "
            "refused to give it (%2). Drag again in a moment."),
        QT_TRANSLATE_NOOP(
            "DragNotices", "The dragged file of %1 was not made: the AAF file stored for it could not be read (%2)."),
        QT_TRANSLATE_NOOP("DragNotices",
            "The dragged file of %1 was not made: the AAF file stored for it could not be read, the files service "
            "cannot be reached (%2). Drag again once it answers."),
    };
    tell(unreadSentence(words, name, why, refused, answered));
}

void DragNotices::tellWithheld(const QString &format)
{
    tell(QCoreApplication::translate("DragNotices",
        "The dragged or copied %1 is too large for other programs: they are not offered it, this program's windows "
        "still take it.")
             .arg(format));
}

void DragNotices::tell(const QString &said)
{
    // Runs at once when called in the thread of the notices and is queued to it otherwise, so a
    // worker may report a failed read without touching m_text itself. The text is captured by
    // value, since the caller may be gone by then.
    QMetaObject::invokeMethod(this, [this, said] {
        // A sentence already there is not added twice, as when several reads fail for the same
        // reason; a new one follows after a space.
        if (!m_text.contains(said))
            setText(m_text.isEmpty() ? said : m_text + QLatin1Char(' ') + said);
    });
}

// Unchanged text sends no signal. Unlike tell(), this does not change threads, so it belongs in
// the thread of the notices.
void DragNotices::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit changed(text);
}

DragExportAccess::~DragExportAccess() = default;

namespace {

// Reads nothing ahead: the whole file is made when it is written.
class DirectDragFile : public PendingDragFile
{
public:
    explicit DirectDragFile(std::function<QFileInfo()> create)
        : m_create(std::move(create))
    {
    }
    void read() override { }
    QFileInfo write() override { return m_create(); }

private:
    std::function<QFileInfo()> m_create;
};

} // namespace

// Like the pending methods below, keeps the arguments by value but this object by bare pointer:
// the access must live until the file has been written.
std::shared_ptr<PendingDragFile> DragExportAccess::pendingMasterClipFile(const Qorm::ClipPtr &clip)
{
    return std::make_shared<DirectDragFile>([this, clip] { return createMasterClipFile(clip); });
}

std::shared_ptr<PendingDragFile> DragExportAccess::pendingSubClipFile(const Qorm::ClipPtr &clip,
    const Media::Timecode &in, const Media::Timecode &out, const QString &name, const QString &comment)
{
    return std::make_shared<DirectDragFile>(
        [this, clip, in, out, name, comment] { return createSubClipFile(clip, in, out, name, comment); });
}

std::shared_ptr<PendingDragFile> DragExportAccess::pendingMulticamFile(const QList<Qorm::ClipPtr> &clips)
{
    return std::make_shared<DirectDragFile>([this, clips] { return createMulticamFile(clips); });
}

std::shared_ptr<PendingDragFile> DragExportAccess::pendingSequenceFile(
    const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence)
{
    return std::make_shared<DirectDragFile>([this, sequence] { return createSequenceFile(sequence); });
}

std::shared_ptr<PendingDragFile> DragExportAccess::pendingSequenceGroupFile(
    const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence)
{
    return std::make_shared<DirectDragFile>([this, sequence] { return createSequenceGroupFile(sequence); });
}

std::shared_ptr<PendingDragFile> DragExportAccess::pendingLogClipFile(const Qorm::ClipPtr &clip, int logEntryID,
    const Media::Timecode &in, const Media::Timecode &out, const QString &name, const QString &comment)
{
    return std::make_shared<DirectDragFile>([this, clip, logEntryID, in, out, name, comment] {
        return createLogClipFile(clip, logEntryID, in, out, name, comment);
    });
}

// Keeps the row and column of each cell and looks them up again when the file is written. Invalid
// indexes and those of another model are dropped here.
std::shared_ptr<PendingDragFile> DragExportAccess::pendingHTMLFile(
    const QAbstractItemModel *model, const QList<QModelIndex> &indexes, const QString &fileName, ExportOption option)
{
    // Places, not persistent indexes: the file may go on a worker, and those belong to the model.
    QList<QPair<int, int>> cells;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.model() == model)
            cells << qMakePair(index.row(), index.column());
    }
    return std::make_shared<DirectDragFile>(
        [this, shown = QPointer<const QAbstractItemModel>(model), cells, fileName, option]() -> QFileInfo {
            // The pointer turns null when the model is deleted, and then no file is made.
            if (!shown)
                return {};
            QList<QModelIndex> rows;
            for (const QPair<int, int> &cell : cells) {
                // The model may have changed since the drag began. With cells at rows 2 and 5 and
                // four rows left, row 5 gives an invalid index and is left out, while row 2 stands
                // for what is there now.
                const QModelIndex index = shown->index(cell.first, cell.second);
                if (index.isValid())
                    rows << index;
            }
            const QString path = exportToHTMLFile(shown.data(), &rows, fileName, option);
            return path.isEmpty() ? QFileInfo() : QFileInfo(path);
        });
}

std::shared_ptr<PendingDragFile> DragExportAccess::pendingProjectFile(const Qorm::Projects::FolderStructure &structure)
{
    return std::make_shared<DirectDragFile>([this, structure] { return createProjectFile(structure); });
}

// Replaces the access for the whole program and lets go of the previous one. Installing null
// brings back the one that makes no files.
void DragExportAccess::install(std::shared_ptr<DragExportAccess> access)
{
    installedAccess() = std::move(access);
}

// The reference does not keep the access alive: ask anew for each use rather than hold it across
// an install().
DragExportAccess &DragExportAccess::instance()
{
    static NoDragExport none;
    DragExportAccess *installed = installedAccess().get();
    return installed ? *installed : none;
}
