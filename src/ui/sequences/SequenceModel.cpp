/*
 * Shows a sequence as a table and turns edits, drags, copies and drops into calls on it. The
 * sequence holds the entries; the model reads them afresh for each request and listens to the
 * sequence's signals to tell the views what changed. Its own structural edits announce the exact
 * rows and set the updating flag meanwhile, so that the signals they cause do not also reset the
 * model. Drops are decoded by SequenceDrops, checked against the sequence, and then moved or
 * inserted by addSequenceEntry.
 */
#include "ui/sequences/SequenceModel.h"

#include "LibraryLogging.h"

#include "model/assets/ThumbnailFetcher.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragFileSteps.h"
#include "model/dragexport/DragUtil.h"
#include "model/logging/LogDragPayloads.h"
#include "ui/sequences/SequenceDrops.h"
#include "util/core/RichText.h"
#include "util/settings/Settings.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace {

const char *const missingTimecode = "--:--:--:--";

// A null timecode is shown as dashes, so an entry without a point still has a readable cell.
QString timecodeText(const Media::Timecode &time)
{
    return time.isNull() ? QString::fromLatin1(missingTimecode) : time.toString(Media::Timecode::FormatDisplay);
}

const Settings::Key &mixedContainersKey()
{
    static const Settings::Key key("mediabrowser/sequence-allow-mixed-containers");
    return key;
}

} // namespace

// State and signal handlers of the model. It is a QObject child of the model, so it is deleted
// with it and can serve as the context of the lambda connections, which end when it goes.
class SequenceModel::SequenceModelPrivate : public QObject
{
public:
    explicit SequenceModelPrivate(SequenceModel *model)
        : QObject(model)
        , q(model)
    {
    }

    void onEntryChanged(const Qorm::SequenceEntry &entry)
    {
        if (!sequence)
            return;
        // An entry that is not in this sequence has no row and is passed over. Otherwise the whole
        // row is announced, since a changed point also changes the duration cell.
        const int row = sequence->indexOfEntry(entry);
        if (row >= 0)
            emit q->dataChanged(q->index(row, ColumnNumber), q->index(row, ColumnComment));
    }

    // A picture fetched for the rows has come, or they are shown larger: their pictures are drawn
    // again (the views ask only for the rows in sight).
    void picturesChanged()
    {
        const int rows = q->rowCount();
        // Naming just the picture column and the decoration role spares the views a reset, which
        // would lose selection and open editors.
        if (rows > 0)
            emit q->dataChanged(q->index(0, ColumnThumb), q->index(rows - 1, ColumnThumb), {Qt::DecorationRole});
    }

    void onEntriesChanged()
    {
        // While the model edits the sequence itself, a reset here would fall between its begin and
        // end calls for the rows, which Qt does not allow.
        if (!updating && sequence) {
            q->beginResetModel();
            q->endResetModel();
        }
    }

    void onValidChanged()
    {
        if (updating || !sequence)
            return;
        const bool valid = sequence->isValid();
        // The signal alone is no reason to reset: the views are rebuilt when the validity differs
        // from the value last seen.
        if (valid != lastValid) {
            q->beginResetModel();
            lastValid = valid;
            q->endResetModel();
        }
    }

    // Asks the sequence whether the entry's clip may join it. The setting for mixed containers
    // counts as off when it is not set. A refusal with a message is passed on through the model's
    // error signal; one without a message stays silent.
    bool accepts(const Qorm::SequenceEntry &entry)
    {
        if (!sequence)
            return false;
        QString message;
        const bool mixed = Settings::instance()->value(mixedContainersKey(), false).toBool();
        if (sequence->canAddEntry(entry.clip(), mixed, message))
            return true;
        if (!message.isEmpty())
            emit q->error(message);
        return false;
    }

    // Entry ids name entries of the process that wrote them; from another one they are new.
    std::shared_ptr<DragPayload> entryList(const QList<Qorm::SequenceEntry> &entries, bool keepIds) const
    {
        // The pictures at hand, or those stored, fetched on the workers: a drag or a copy waits on
        // no picture.
        return Logging::sequenceEntryListPayload(entries, keepIds);
    }

    SequenceModel *q;
    Qorm::SequencePtr sequence;
    // What the views show a row's picture at (setPictureSize).
    QSize pictureSize;
    // True while the model itself changes the sequence; onEntriesChanged and onValidChanged then
    // do nothing.
    bool updating = false;
    bool lastValid = false;
    // The connections to the shown sequence, kept so that setSequence can cut exactly these before
    // it takes another one.
    QList<QMetaObject::Connection> connections;
};

SequenceModel::SequenceModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new SequenceModelPrivate(this))
{
    // The fetcher is shared and its signal is not matched to entries here: a picture arriving for
    // another view redraws this model's pictures too.
    connect(MediaMetaData::ThumbnailFetcher::instance(), &MediaMetaData::ThumbnailFetcher::arrived, d,
        [this] { d->picturesChanged(); });
}

SequenceModel::~SequenceModel() = default;

void SequenceModel::setModifiersForTesting(std::function<Qt::KeyboardModifiers()> source)
{
    SequenceDrops::setModifiersForTesting(std::move(source));
}

void SequenceModel::setSequence(Qorm::SequencePtr sequence)
{
    // The old sequence may live on elsewhere, and its signals would otherwise keep resetting a
    // model that no longer shows it.
    for (const QMetaObject::Connection &connection : qAsConst(d->connections))
        disconnect(connection);
    d->connections.clear();
    beginResetModel();
    d->sequence = sequence;
    if (d->sequence) {
        Qorm::Sequence *shown = d->sequence.data();
        // Taken before the signals are connected, so that the first validChanged is compared with
        // this sequence and not with the previous one.
        d->lastValid = shown->isValid();
        d->connections << connect(shown, &Qorm::Sequence::validChanged, d, [this] { d->onValidChanged(); })
                       << connect(shown, &Qorm::Sequence::entryChanged, d,
                              [this](const Qorm::SequenceEntry &entry) { d->onEntryChanged(entry); })
                       << connect(shown, &Qorm::Sequence::entriesChanged, d, [this] { d->onEntriesChanged(); })
                       << connect(shown, &Qorm::Sequence::entryAdded, this, &SequenceModel::onEntryAdded)
                       << connect(shown, &Qorm::Sequence::entryRemoved, this, &SequenceModel::onEntryRemoved);
    }
    endResetModel();
}

Qorm::SequencePtr SequenceModel::sequence() const
{
    return d->sequence;
}

bool SequenceModel::isReadOnly() const
{
    // Without a sequence this is false, so the model then counts as writable; edits and drops are
    // turned down by their own checks for a sequence.
    return d->sequence && d->sequence->isReadOnly();
}

void SequenceModel::setPictureSize(const QSize &size)
{
    const QSize before = d->pictureSize;
    d->pictureSize = size;
    // A larger picture than the one kept is asked for when the rows are painted again.
    if (MediaMetaData::ThumbnailFetcher::asksLarger(before, size))
        d->picturesChanged();
}

QSize SequenceModel::pictureSize() const
{
    return d->pictureSize;
}

// The position is not used: a change made from outside resets the whole model through the same
// guard as entriesChanged.
void SequenceModel::onEntryAdded(const Qorm::SequenceEntry &, int)
{
    d->onEntriesChanged();
}

void SequenceModel::onEntryRemoved(const Qorm::SequenceEntry &, int)
{
    d->onEntriesChanged();
}

int SequenceModel::rowCount(const QModelIndex &) const
{
    return d->sequence ? d->sequence->size() : 0;
}

int SequenceModel::columnCount(const QModelIndex &) const
{
    return 7;
}

QVariant SequenceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() > ColumnComment || !d->sequence)
        return QVariant();
    Qorm::SequenceEntry entry = d->sequence->entryAt(index.row());
    const Qorm::ClipPtr clip = entry.clip();
    const int column = index.column();
    // The flags are handed over as a plain int, the form in which Qt's delegates read this role.
    if (role == Qt::TextAlignmentRole)
        return int(
            column == ColumnName || column == ColumnComment ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    if (role == Qt::ToolTipRole && (column == ColumnThumb || column == ColumnName)) {
        // The tooltip describes the video, so a missing or invalid clip, or one without video,
        // gets none.
        if (!clip || !clip->isValid() || !clip->hasVideo())
            return QVariant();
        const Qorm::VideoEssenceData video = clip->videoEssenceData();
        // The clip's name comes from outside: shown as written.
        return RichText::fromPlain(QStringLiteral("%1 - %2 - %3x%4")
                                       .arg(clip->displayName(), video.frameRate().toString())
                                       .arg(video.frameSize().width())
                                       .arg(video.frameSize().height()));
    }
    // The clip's status bits, adjusted for the entry: when the entry's own period is online, 0x1
    // is set, and 0x100 as well if 0x80 was there. A status of 0x80 thus becomes 0x181. An invalid
    // entry or one without a clip gives 0.
    if (role == StatusRole && column == ColumnThumb) {
        if (!entry.isValid() || !clip)
            return 0;
        int status = clip->status();
        if (clip->isPeriodOnline(entry.period())) {
            status |= 0x1;
            if (status & 0x80)
                status |= 0x100;
        }
        return status;
    }
    if (role == Qt::DecorationRole && column == ColumnThumb) {
        // Fetched off the GUI thread to fit the row: no picture until it has come (picturesChanged).
        const QImage picture = entry.shownThumbnail(d->pictureSize);
        return picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
    }
    if (role == Qt::DisplayRole || role == Qt::UserRole) {
        switch (column) {
        case ColumnNumber:
            // Rows count from 0 and numbers from 1, padded to at least three digits: row 0 shows
            // 001, row 11 shows 012, and row 999 shows 1000 uncut.
            return QStringLiteral("%1").arg(index.row() + 1, 3, 10, QLatin1Char('0'));
        case ColumnName:
            return entry.name();
        case ColumnIn:
            return timecodeText(entry.start());
        case ColumnOut:
            return timecodeText(entry.end());
        case ColumnDuration: {
            const Media::Timecode start = entry.start();
            const Media::Timecode end = entry.end();
            // With one point missing there is no period to measure, so the dashes stand in for a
            // duration too.
            if (start.isNull() || end.isNull())
                return QString::fromLatin1(missingTimecode);
            // One frame is added to the period's total, so a total of 24 is shown as 25 frames,
            // written at the frame rate of the in point.
            const qint64 frames = Media::TimecodePeriod(start, end).totalFrames() + 1;
            return timecodeText(Media::Timecode::fromFrameCount(frames, start.frameRate()));
        }
        case ColumnComment:
            return entry.comment();
        default:
            return QVariant();
        }
    }
    // Editors get the timecodes themselves and not their text; setData reads the same type back.
    if (role == Qt::EditRole) {
        switch (column) {
        case ColumnName:
            return entry.name();
        case ColumnIn:
            return QVariant::fromValue(entry.start());
        case ColumnOut:
            return QVariant::fromValue(entry.end());
        case ColumnComment:
            return entry.comment();
        default:
            return QVariant();
        }
    }
    return QVariant();
}

// Writes the value through to the sequence, as the model keeps no copy. The columns handled here
// must match those that flags marks as editable; for the others it returns false and announces
// nothing.
bool SequenceModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !d->sequence)
        return false;
    const Qorm::SequenceEntry entry = d->sequence->entryAt(index.row());
    switch (index.column()) {
    case ColumnName:
        d->sequence->setEntryName(entry, value.toString());
        break;
    case ColumnIn:
        d->sequence->setEntryStart(entry, value.value<Media::Timecode>(), false);
        break;
    case ColumnOut:
        d->sequence->setEntryEnd(entry, value.value<Media::Timecode>(), false);
        break;
    case ColumnComment:
        d->sequence->setEntryComment(entry, value.toString());
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant SequenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnNumber:
        return tr("No.");
    case ColumnThumb:
        return tr("Thumb");
    case ColumnName:
        return tr("Name");
    case ColumnIn:
        return tr("In");
    case ColumnOut:
        return tr("Out");
    case ColumnDuration:
        return tr("Duration");
    case ColumnComment:
        return tr("Comment");
    default:
        return QVariant();
    }
}

// Qt compares a drag with this list before it lets a view accept the drop, so a format that
// readEntries understands but that is missing here would not get through by itself.
QStringList SequenceModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("application/clip.id.list"),
        QLatin1String(Logging::DragMime::ClipMarkInOut), QLatin1String(Logging::DragMime::LogEntryList),
        QLatin1String(Logging::DragMime::SequenceEntryList)};
}

// A drag carries the valid entries for drops inside the program and files for other programs: a
// sub-clip file for each entry, or with Alt held one HTML page of the rows. Null means there is
// nothing to drag, and Qt's views then start none.
QMimeData *SequenceModel::mimeData(const QModelIndexList &indexes) const
{
    if (!d->sequence)
        return nullptr;
    const bool alt = SequenceDrops::modifiers() & Qt::AltModifier;
    QList<Qorm::SequenceEntry> entries;
    // A sub-clip file asks the servers and the shares: read on workers while the drag goes on.
    QList<DragFileStep> steps;
    for (const QModelIndex &index : indexes) {
        // A selected row arrives as one index per column; taking the number column alone counts
        // each row once.
        if (index.column() != ColumnNumber)
            continue;
        const Qorm::SequenceEntry entry = d->sequence->entryAt(index.row());
        if (!entry.isValid())
            continue;
        entries << entry;
        if (alt)
            continue;
        steps << DragFileStep::of(DragExportAccess::instance().pendingSubClipFile(
                                      entry.clip(), entry.start(), entry.end(), entry.name(), entry.comment()),
            QStringLiteral("Created a subclip file:"),
            QStringLiteral("Failed to create a subclip file for: %1").arg(entry.name()));
    }
    if (alt) {
        // The rows as the table shows them, pictures at hand: a page written into the drag folder,
        // with its pictures, on a worker.
        steps << DragFileStep::of(
            DragExportAccess::instance().pendingHTMLFile(this, indexes, QString(), DragExportAccess::ExportThumbnails),
            QStringLiteral("Created a html file:"), QString());
    } else if (entries.isEmpty()) {
        return nullptr;
    }
    auto *data = new PendingDragData;
    if (!entries.isEmpty()) {
        // The pictures are encoded on workers while the drag goes on, or when a drop asks first.
        data->setPayload(QLatin1String(Logging::DragMime::SequenceEntryList), d->entryList(entries, true));
        // The ids kept in the payload are believed only beside this token; without it a drop back
        // onto the sequence would insert copies and not move the entries.
        data->setData(QLatin1String(Logging::DragMime::ProcessToken), Logging::processToken());
    }
    // The file steps are started last, once the entry list and token are in place.
    startDragFiles(data, steps);
    return data;
}

QMimeData *SequenceModel::mimeDataForCopy(const QList<QModelIndex> &indexes) const
{
    if (!d->sequence)
        return nullptr;
    QList<Qorm::SequenceEntry> entries;
    for (const QModelIndex &index : indexes) {
        if (index.column() == ColumnNumber)
            entries << d->sequence->entryAt(index.row());
    }
    if (entries.isEmpty())
        return nullptr;
    // A paste asks for the bytes: the pictures are encoded meanwhile.
    auto *data = new DeferredMimeData;
    // Ids are left out and no process token is written, so a paste cannot be taken for a move of
    // the copied rows.
    data->setPayload(QLatin1String(Logging::DragMime::SequenceEntryList), d->entryList(entries, false));
    return data;
}

// Places the dropped entries one by one. An entry the sequence refuses is skipped and does not
// stop the others.
bool SequenceModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent)
{
    if (isReadOnly()) {
        qCWarning(lcLibrary) << "SequenceModel::dropMimeData on a read-only model - check itemFlags!";
        return false;
    }
    if (!data)
        return false;
    const QList<Qorm::SequenceEntry> entries = SequenceDrops::readEntries(data, SequenceDrops::IgnoreLogEntryIds);
    if (entries.isEmpty())
        return false;
    int placed = 0;
    for (const Qorm::SequenceEntry &entry : entries) {
        if (!d->accepts(entry))
            continue;
        // New entries dropped on row 2 are inserted at 3, 4 and so on, because placed grows with
        // each and keeps their order. A drop on empty space passes the last row and so appends; in
        // an empty table that is -1, which addSequenceEntry takes as the end.
        const int row = parent.isValid() ? parent.row() + placed : rowCount() - 1;
        addSequenceEntry(entry, row);
        d->onEntryChanged(entry);
        ++placed;
    }
    beginResetModel();
    endResetModel();
    return true;
}

// Qt also uses this for drags out of the model unless supportedDragActions is overridden, so both
// actions are offered there as well.
Qt::DropActions SequenceModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// Rows come in through addSequenceEntry, which has an entry to insert; a blank row would have none
// behind it.
bool SequenceModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool SequenceModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (count != 1) {
        qCDebug(lcLibrary) << "SequenceModel::removeRows: multi row removal not currently supported";
        return false;
    }
    if (!d->sequence)
        return false;
    const Qorm::SequenceEntry entry = d->sequence->entryAt(row);
    // A negative id marks an entry that is not stored in the sequence, so there is nothing to
    // delete.
    if (entry.id() < 0)
        return false;
    beginRemoveRows(parent, row, row);
    // deleteEntry makes the sequence signal; the flag keeps those signals from resetting the model
    // between the begin and end calls.
    d->updating = true;
    d->sequence->deleteEntry(entry);
    d->updating = false;
    endRemoveRows();
    return true;
}

Qt::ItemFlags SequenceModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const bool readOnly = isReadOnly();
    // The invalid index is the empty space of the view; allowing drops there is what makes
    // appending by drop possible.
    if (!index.isValid())
        return readOnly ? flags : flags | Qt::ItemIsDropEnabled;
    flags |= Qt::ItemIsDragEnabled;
    // A read-only sequence can still be dragged from, but neither edited nor dropped on.
    if (readOnly)
        return flags;
    const int column = index.column();
    if (column == ColumnName || column == ColumnIn || column == ColumnOut || column == ColumnComment)
        flags |= Qt::ItemIsEditable;
    return flags | Qt::ItemIsDropEnabled;
}

void SequenceModel::addSequenceEntry(Qorm::SequenceEntry entry, int row)
{
    if (!d->sequence)
        return;
    const bool copy = SequenceDrops::modifiers() & Qt::ControlModifier;
    // An entry is moved when its id is found in this sequence and Ctrl is not held; in the other
    // cases it is inserted.
    if (entry.id() != -1 && d->sequence->entryByID(entry.id()).id() == entry.id() && !copy) {
        const int current = d->sequence->indexOfEntry(entry);
        qCDebug(lcLibrary) << "Moving item from" << current << "to" << row;
        if (row == current)
            return;
        // Taking the entry out shifts the rows below it up by one. Moving row 4 to after row 1
        // gives target 2; moving row 1 to after row 3 gives target 3, as the old row 3 has become
        // row 2 by then.
        int target = row < current ? row + 1 : row;
        if (target >= d->sequence->size())
            target = d->sequence->size() - 1;
        d->updating = true;
        d->sequence->moveEntry(entry, target);
        beginRemoveRows(QModelIndex(), current, current);
        endRemoveRows();
        beginInsertRows(QModelIndex(), target, target);
        endInsertRows();
        d->updating = false;
        return;
    }
    // The new entry goes below the given row: row 2 gives position 3, while -1 gives the row
    // count, the position after the last entry.
    const int at = row == -1 ? rowCount() : row + 1;
    beginInsertRows(QModelIndex(), at, at);
    // Set for the insertion alone, so that the sequence's signals do not reset the model while the
    // views wait for endInsertRows.
    d->updating = true;
    d->sequence->insertEntry(entry, at);
    d->updating = false;
    endInsertRows();
}
