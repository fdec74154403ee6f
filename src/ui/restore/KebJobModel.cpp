/*
 * Presents the entries of one restore job as a flat table and passes edits, removals and drops on
 * to the job, which holds the data. Changes the model makes itself are announced row by row under
 * the internalChange flag; changes coming from elsewhere arrive as job signals and either refresh
 * one row or reset the table. Drops are read into candidate entries, checked for duplicates and
 * then inserted through addSequenceEntry. Dragging out hands over files that are still being
 * written while the drag runs. Pictures are fetched in the background, and the picture column is
 * redrawn when one arrives.
 */
#include "ui/restore/KebJobModel.h"

#include "LibraryLogging.h"

#include "model/assets/ThumbnailFetcher.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragFileSteps.h"
#include "model/dragexport/DragUtil.h"
#include "model/logging/LogDragPayloads.h"
#include "records/assets/ClipData.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace {

const char ClipMarkInOut[] = "application/clip.mark.in.out";
const char ClipIdList[] = "application/clip.id.list";
const char ImageIdList[] = "application/image.id.list";
const char FileIdList[] = "application/file.id.list";
const char SequenceEntryList[] = "application/sequence.entry.list";
const char LogEntryList[] = "application/log.entry.list";

// One function shared by all models of the process. It is a static inside a function, so it is
// created on first use and does not depend on the order in which globals are set up.
std::function<Qt::KeyboardModifiers()> &modifiersSource()
{
    static std::function<Qt::KeyboardModifiers()> source;
    return source;
}

// Asks the replacement if one is set, else the keyboard. Both the drag and the move code go
// through here, so they see the same keys.
Qt::KeyboardModifiers modifiers()
{
    return modifiersSource() ? modifiersSource()() : QGuiApplication::keyboardModifiers();
}

// A percentage is shown only for a progress from 0 to 100: 42 gives "In Progress (42%)", while -1
// gives the plain "In progress". A state without a case of its own reads as "Configuring".
QString restoreStateText(const Keb::KebJobEntry &entry)
{
    switch (entry.kebRestoreState()) {
    case JobStateConfigured:
        return KebJobModel::tr("Pending");
    case JobStatePending:
        return KebJobModel::tr("About to start");
    case JobStateInProgress: {
        const int progress = entry.kebRestoreProgress();
        if (progress >= 0 && progress <= 100)
            return KebJobModel::tr("In Progress (%1%)").arg(progress);
        return KebJobModel::tr("In progress");
    }
    case JobStateComplete:
        return KebJobModel::tr("Complete");
    case JobStateFailed:
        return KebJobModel::tr("Failed");
    default:
        return KebJobModel::tr("Configuring");
    }
}

// The clip is requested asynchronously, so its details may not be there yet. The times and the
// name therefore come from the caller and are not read from the clip here.
Keb::KebJobEntry clipEntry(int clipId, const Media::Timecode &start, const Media::Timecode &end, const QString &name)
{
    const Qorm::ClipPtr clip = Qorm::Clip::getClip(clipId, Qorm::Asset::Asynchronous);
    Keb::KebJobEntry entry(clip, start, end);
    entry.setName(name);
    return entry;
}

} // namespace

class KebJobModel::KebJobModelPrivate : public QObject
{
public:
    explicit KebJobModelPrivate(KebJobModel *model)
        : QObject(model)
        , model(model)
    {
    }

    // Redraws the whole row, since one change, such as another backup or a new restore state, can
    // show in several columns. An entry that is not in the job gives a row of -1 and is ignored.
    void onEntryChanged(const Keb::KebJobEntry &entry)
    {
        if (!job)
            return;
        const int row = job->indexOfEntry(entry);
        if (row >= 0)
            emit model->dataChanged(model->index(row, 0), model->index(row, model->columnCount() - 1));
    }

    // The signal names no entry, so the table is reset. During the model's own changes this is
    // skipped: a reset must not begin between beginInsertRows and endInsertRows or their removal
    // counterparts.
    void onValidChanged(bool)
    {
        if (!internalChange && job) {
            model->beginResetModel();
            model->endResetModel();
        }
    }

    // The candidate duplicates an entry the job holds; the message names what.
    bool isDuplicate(const Keb::KebJobEntry &candidate, QString *message) const
    {
        // Clips match on id, start and end together, so clip 7 from 10:00:00:00 to 10:00:10:00 may
        // be listed next to the same clip with another end. Images and files have no range and
        // match on the id alone. The caller must have made sure that there is a job.
        for (const Keb::KebJobEntry &entry : job->entries()) {
            if (candidate.clip()) {
                if (entry.clip() && entry.clip()->clipID() == candidate.clip()->clipID()
                    && entry.start() == candidate.start() && entry.end() == candidate.end()) {
                    *message = tr("Clip is already in Restore list");
                    return true;
                }
            } else if (candidate.image()) {
                if (entry.image() && entry.image()->imageID() == candidate.image()->imageID()) {
                    *message = tr("Image is already in Restore list");
                    return true;
                }
            } else if (candidate.file()) {
                if (entry.file() && entry.file()->fileID() == candidate.file()->fileID()) {
                    *message = tr("File is already in Restore list");
                    return true;
                }
            }
        }
        return false;
    }

    static QString tr(const char *text) { return QCoreApplication::translate("KebJobModel::KebJobModelPrivate", text); }

    // A picture fetched for the rows has come, or they are shown larger: their pictures are drawn
    // again (the views ask only for the rows in sight).
    void picturesChanged()
    {
        // With no rows the last index would be row -1, so nothing is sent. The signal is limited
        // to the decoration role, as only the pictures have changed.
        const int rows = model->rowCount();
        if (rows > 0)
            emit model->dataChanged(
                model->index(0, ThumbColumn), model->index(rows - 1, ThumbColumn), {Qt::DecorationRole});
    }

    Keb::KebJobPtr job;
    // What the views show a row's picture at (setPictureSize).
    QSize pictureSize;
    // True while the model itself changes the job between its own begin and end calls. The
    // handlers of the job's signals test it, so that the row just being announced does not also
    // cause a reset.
    bool internalChange = false;
    KebJobModel *model;
    QList<QMetaObject::Connection> connections;
};

KebJobModel::KebJobModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new KebJobModelPrivate(this))
{
    // The handler takes no account of which picture has come, so one arrival redraws the whole
    // picture column. With the private object as context, the connection ends when the model is
    // destroyed.
    connect(MediaMetaData::ThumbnailFetcher::instance(), &MediaMetaData::ThumbnailFetcher::arrived, d,
        [this] { d->picturesChanged(); });
}

KebJobModel::~KebJobModel() = default;

// Replaces the keyboard state for every model, not just one. An empty function brings the real
// keyboard back.
void KebJobModel::setModifiersSource(const std::function<Qt::KeyboardModifiers()> &source)
{
    modifiersSource() = source;
}

// Also accepts null, which leaves an empty table, and the job already shown, which connects it
// afresh. The job is swapped between beginResetModel and endResetModel, so views never read rows
// of the new job through indexes of the old one.
void KebJobModel::setKebJob(Keb::KebJobPtr job)
{
    for (const QMetaObject::Connection &connection : qAsConst(d->connections))
        disconnect(connection);
    d->connections.clear();
    beginResetModel();
    if (job != d->job)
        d->job = job;
    if (job) {
        Keb::KebJob *j = job.data();
        // The lambdas capture the private object, not the shared job pointer. A connection that
        // held the pointer would keep the job alive for as long as it lasts.
        KebJobModelPrivate *p = d;
        d->connections << connect(j, &Keb::KebJob::validChanged, d, [p](bool valid) { p->onValidChanged(valid); });
        for (auto signal : {&Keb::KebJob::entryChanged, &Keb::KebJob::backupChanged, &Keb::KebJob::restoreStateChanged})
            d->connections << connect(j, signal, d, [p](const Keb::KebJobEntry &entry) { p->onEntryChanged(entry); });
        // Not cut when another job is shown.
        connect(j, &Keb::KebJob::entryAdded, this, &KebJobModel::onEntryAdded, Qt::UniqueConnection);
        // The unique flag keeps a second call with the same job from connecting twice, which would
        // reset the table twice per change. It works for member functions but not for lambdas, so
        // the connections above are listed and cut instead.
        connect(j, &Keb::KebJob::entryRemoved, this, &KebJobModel::onEntryRemoved, Qt::UniqueConnection);
    }
    endResetModel();
}

Keb::KebJobPtr KebJobModel::kebJob() const
{
    return d->job;
}

bool KebJobModel::isReadOnly() const
{
    return d->job && d->job->isReadOnly();
}

void KebJobModel::setPictureSize(const QSize &size)
{
    const QSize before = d->pictureSize;
    // Stored before the redraw below, because repainting calls data(), which asks for the picture
    // at this size.
    d->pictureSize = size;
    // A larger picture than the one kept is asked for when the rows are painted again.
    if (MediaMetaData::ThumbnailFetcher::asksLarger(before, size))
        d->picturesChanged();
}

QSize KebJobModel::pictureSize() const
{
    return d->pictureSize;
}

int KebJobModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() || !d->job ? 0 : d->job->size();
}

int KebJobModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant KebJobModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case StatusColumn:
        return tr("Status");
    case ProgressColumn:
        return tr("Progress");
    case ThumbColumn:
        return tr("Thumb");
    case NameColumn:
        return tr("Name");
    case StartColumn:
        return tr("Start");
    case EndColumn:
        return tr("End");
    case BackupColumn:
        return tr("Backup");
    case SpaceColumn:
        return tr("Original Media Space");
    default:
        return QVariant();
    }
}

// Tape names, when there are some, replace the word for the kind of backup: tapes A1 and A2 give
// "A1, A2 - " followed by the local date and time. An invalid backup reads "N/A".
QString KebJobModel::backupText(const Qorm::BackupLocationData &backup)
{
    if (!backup.isValid())
        return QObject::tr("N/A");
    QString kind = backup.backupType() == Qorm::DiskBackup ? QObject::tr("Disk") : QObject::tr("Tape");
    if (!backup.backupTapes().isEmpty())
        kind = backup.backupTapes().join(QStringLiteral(", "));
    // Both values go into a single arg call, which fills the places in one pass. With two chained
    // calls, a "%2" inside a tape name would be taken for the place of the date.
    return QStringLiteral("%1 - %2").arg(
        kind, QLocale::system().toString(backup.backedUpAt().toLocalTime(), QLocale::LongFormat));
}

// The last valid row is size() - 1; an index past it, or a table without a job, gives an empty
// value, which views treat as nothing to show. The entry is looked up in the job on each call, so
// nothing is cached here that could go stale.
QVariant KebJobModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount() || !d->job || index.row() >= d->job->size())
        return QVariant();
    const Keb::KebJobEntry entry = d->job->entryAt(index.row());
    const int column = index.column();
    // Most text columns answer the user role with the displayed text. The progress column is an
    // exception: there the display role gives text and the user role a number.
    const bool display = role == Qt::DisplayRole || role == Qt::UserRole;
    if (role == Qt::TextAlignmentRole)
        return column == NameColumn || column == SpaceColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                             : int(Qt::AlignCenter);
    switch (column) {
    case StatusColumn: {
        const unsigned int status = unsigned(entry.status());
        const bool archived = status & 0x2u;
        if (display)
            return Qorm::ClipData::statusToString(status);
        if (role == Qt::ToolTipRole && !archived)
            return tr("Clip has not been archived");
        if (role == Qt::ForegroundRole && !archived)
            return QColor(Qt::red);
        return QVariant();
    }
    case ProgressColumn:
        if (role == Qt::DisplayRole)
            return restoreStateText(entry);
        // The number is the progress while a restore runs and -1 in every other state, so a
        // finished or failed entry is not taken for one at 0 percent.
        if (role == Qt::UserRole)
            return entry.kebRestoreState() == JobStateInProgress ? entry.kebRestoreProgress() : -1;
        return QVariant();
    case ThumbColumn:
        if (role == Qt::DecorationRole) {
            // Fetched off the GUI thread to fit the row: no picture until it has come.
            const QImage thumbnail = entry.shownThumbnail(d->pictureSize);
            return thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail);
        }
        if (role == StatusFlagsRole) {
            // Starts from the entry's own status and adds bits for its part of the clip: the
            // period is tested, not the whole clip. A status of 0x2 with the period online, and
            // 0x80 set on the clip, gives 0x2 | 0x1 | 0x100 = 0x103. The last bit is added only
            // when the period is online.
            int flags = entry.status();
            if (entry.clip() && entry.clip()->isPeriodOnline(entry.period())) {
                flags |= 0x1;
                if (entry.clip()->status() & 0x80)
                    flags |= 0x100;
            }
            return flags;
        }
        if (role == ExtensionRole)
            return entry.extension();
        return QVariant();
    case NameColumn:
        if (display || role == Qt::EditRole)
            return entry.name();
        return QVariant();
    case StartColumn:
    case EndColumn: {
        const Media::Timecode timecode = column == StartColumn ? entry.start() : entry.end();
        if (display)
            return timecode.toString(Media::Timecode::FormatDisplay);
        // The edit role hands out the timecode itself, which the delegate's editor takes as a
        // value; the text above is for display only.
        if (role == Qt::EditRole)
            return QVariant::fromValue(timecode);
        return QVariant();
    }
    case BackupColumn: {
        if (display) {
            Qorm::BackupLocationData backup = entry.getPreferredBackup();
            // Without a valid preferred backup the last one is shown. The edit role still returns
            // the stored preferred id, so the fallback is a matter of display and does not change
            // the entry.
            if (!backup.isValid() && entry.hasBackups())
                backup = entry.getBackups().last();
            return backupText(backup);
        }
        if (role == Qt::EditRole)
            return entry.preferredBackupID();
        // Both roles walk the same backups in the same order, because the delegate pairs ids and
        // texts by position. Skipping or sorting in one of them would attach a text to the wrong
        // backup.
        if (role == BackupIdsRole || role == BackupTextsRole) {
            QVariantList list;
            for (const Qorm::BackupLocationData &backup : entry.getBackups())
                list << (role == BackupIdsRole ? QVariant(backup.backupDatabaseID()) : QVariant(backupText(backup)));
            return list;
        }
        return QVariant();
    }
    case SpaceColumn:
        if (display) {
            const QString space = entry.getOriginalSpaceName();
            return space.isEmpty() ? QStringLiteral("---") : space;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// Hands the value to the job, which may refuse it, and then looks the entry up again by id to see
// whether the value was taken. That comparison is the return value.
bool KebJobModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !d->job || index.row() >= d->job->size())
        return false;
    const Keb::KebJobEntry entry = d->job->entryAt(index.row());
    bool taken = false;
    switch (index.column()) {
    case NameColumn:
        d->job->setEntryName(entry, value.toString());
        // An empty name counts as taken whatever name the job then holds, so clearing the field is
        // not reported as a failed edit.
        taken = d->job->entryByID(entry.entryId()).name() == value.toString() || value.toString().isEmpty();
        break;
    case StartColumn:
        d->job->setEntryStart(entry, value.value<Media::Timecode>());
        taken = d->job->entryByID(entry.entryId()).start() == value.value<Media::Timecode>();
        break;
    case EndColumn:
        d->job->setEntryEnd(entry, value.value<Media::Timecode>());
        taken = d->job->entryByID(entry.entryId()).end() == value.value<Media::Timecode>();
        break;
    case BackupColumn:
        d->job->setEntryBackup(entry, value.toInt());
        taken = d->job->entryByID(entry.entryId()).preferredBackupID() == value.toInt();
        break;
    default:
        return false;
    }
    // Sent for refused values too, so that the view drops what the user typed and shows what the
    // job holds.
    emit dataChanged(index, index);
    return taken;
}

Qt::ItemFlags KebJobModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The invalid index stands for the empty area of the table. It has to accept drops as well, or
    // nothing could be dropped into an empty job.
    if (!index.isValid())
        return isReadOnly() ? flags : flags | Qt::ItemIsDropEnabled;
    // A read-only job can still be dragged from, but takes neither drops nor edits.
    if (isReadOnly())
        return flags | Qt::ItemIsDragEnabled;
    flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (!d->job || index.row() >= d->job->size())
        return flags;
    const Keb::KebJobEntry entry = d->job->entryAt(index.row());
    const bool validClip = entry.clip() && entry.clip()->isValid();
    switch (index.column()) {
    case NameColumn:
    case StartColumn:
    case EndColumn:
        // Name and times can be edited only for an entry with a valid clip, so image and file
        // entries keep theirs fixed.
        if (validClip)
            flags |= Qt::ItemIsEditable;
        break;
    case BackupColumn:
        if (entry.hasBackups() || validClip)
            flags |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return flags;
}

// Blank rows cannot be made: a row stands for an entry, and entries come in through
// addSequenceEntry or from the job.
bool KebJobModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

// Removes exactly one entry per call; a caller with several rows loops, as the view does. All
// refusals come before beginRemoveRows, because once that is called endRemoveRows has to follow.
bool KebJobModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (count != 1) {
        qCDebug(lcLibrary) << "KebJobModel::removeRows: multi row removal not currently supported";
        return false;
    }
    if (!d->job)
        return false;
    const Keb::KebJobEntry entry = d->job->entryAt(row);
    if (!entry.isValid())
        return false;
    beginRemoveRows(parent, row, row);
    // The job's signals during deleteEntry would otherwise reset the model in the middle of the
    // removal. A reset would also invalidate the persistent indexes with which the view removes
    // the remaining selected rows.
    d->internalChange = true;
    d->job->deleteEntry(entry);
    d->internalChange = false;
    endRemoveRows();
    return true;
}

// Qt's default check refuses a drag that offers none of these formats, so a new reader in
// dropMimeData needs its format listed here too.
QStringList KebJobModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QLatin1String(ClipIdList), QLatin1String(ImageIdList),
        QLatin1String(FileIdList), QLatin1String(ClipMarkInOut), QLatin1String(LogEntryList),
        QLatin1String(SequenceEntryList)};
}

// The result belongs to the caller, and null means that no drag starts. With Alt held the rows
// become one HTML page, otherwise each clip entry becomes a sub-clip file.
QMimeData *KebJobModel::mimeData(const QModelIndexList &indexes) const
{
    if (!d->job)
        return nullptr;
    if (modifiers() & Qt::AltModifier) {
        // The rows as the table shows them, pictures at hand: a page written into the drag folder,
        // with its pictures, on a worker while the drag goes on.
        auto *data = new PendingDragData;
        startDragFiles(data,
            {DragFileStep::of(DragExportAccess::instance().pendingHTMLFile(
                                  this, indexes, d->job->name(), DragExportAccess::ExportThumbnails),
                QStringLiteral("Created a html file:"), QString())});
        return data;
    }
    // A sub-clip file asks the servers and the shares (the service's AAF, the capture's log
    // entries, the media's paths): read on workers while the drag goes on.
    QList<DragFileStep> steps;
    for (const QModelIndex &index : indexes) {
        // The indexes cover every selected cell, several per row. Taking only column 0 makes one
        // file per entry instead of one per cell.
        if (index.column() != 0)
            continue;
        const Keb::KebJobEntry entry = d->job->entryAt(index.row());
        if (!entry.clip())
            continue;
        steps << DragFileStep::of(DragExportAccess::instance().pendingSubClipFile(
                                      entry.clip(), entry.start(), entry.end(), entry.name(), QString()),
            QStringLiteral("Created a subclip file:"),
            QStringLiteral("Failed to create a subclip file for: %1").arg(entry.name()));
    }
    // A selection of nothing but images and files has no sub-clip to offer, so no drag starts.
    if (steps.isEmpty())
        return nullptr;
    auto *data = new PendingDragData;
    startDragFiles(data, steps);
    return data;
}

Qt::DropActions KebJobModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// Collects candidates from each known format, then adds those the job does not hold yet. The
// formats are tested one after the other without else, since a single drag may carry several of
// them.
bool KebJobModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent)
{
    if (d->job && d->job->isReadOnly()) {
        qCWarning(lcLibrary) << "KebJobModel::dropMimeData on a read-only model - check itemFlags!";
        return false;
    }
    if (!data)
        return false;
    // Drops come from any application: every reader refuses what its bytes cannot hold, and
    // entries made from drops are always new ones (an id in the payload names no entry of the
    // job).
    QList<Keb::KebJobEntry> candidates;
    if (data->hasFormat(QLatin1String(ClipMarkInOut))) {
        Logging::ClipMarkInOut range;
        // The reader reports whether the bytes made sense; on failure the range is not used and no
        // candidate comes from this format.
        if (Logging::readClipMarkInOut(data->data(QLatin1String(ClipMarkInOut)), &range)) {
            qCDebug(lcLibrary) << "Timecodes:" << range.in.toString(Media::Timecode::FormatColon)
                               << range.out.toString(Media::Timecode::FormatColon);
            const Qorm::ClipPtr clip = Qorm::Clip::getClip(range.clipId, Qorm::Asset::Asynchronous);
            candidates << clipEntry(
                range.clipId, range.in, range.out, clip ? clip->clipName(Qorm::Clip::UseFileName) : QString());
        }
    }
    if (data->hasFormat(QLatin1String(ClipIdList))) {
        const QList<int> ids = DragUtil::getIntListFromMimeData(data, QLatin1String(ClipIdList));
        qCDebug(lcLibrary) << "Clip ids:" << ids;
        for (int id : ids) {
            const Qorm::ClipPtr clip = Qorm::Clip::getClip(id, Qorm::Asset::Asynchronous);
            const bool valid = clip && clip->isValid();
            // Here the payload has only ids, so the range is the whole clip. A clip that is not
            // valid, for instance because its data has not come yet, gets default timecodes, and
            // its name only if there is a clip object.
            candidates << clipEntry(id, valid ? clip->timecodeStart() : Media::Timecode(),
                valid ? clip->timecodeEnd() : Media::Timecode(),
                clip ? clip->clipName(Qorm::Clip::UseFileName) : QString());
        }
    }
    if (data->hasFormat(QLatin1String(ImageIdList))) {
        const QList<int> ids = DragUtil::getIntListFromMimeData(data, QLatin1String(ImageIdList));
        qCDebug(lcLibrary) << "Image ids:" << ids;
        for (int id : ids)
            candidates << Keb::KebJobEntry(Qorm::Image::getImage(id, Qorm::Asset::Asynchronous));
    }
    if (data->hasFormat(QLatin1String(FileIdList))) {
        const QList<int> ids = DragUtil::getIntListFromMimeData(data, QLatin1String(FileIdList));
        qCDebug(lcLibrary) << "File ids:" << ids;
        for (int id : ids)
            candidates << Keb::KebJobEntry(Qorm::File::getFile(id, Qorm::Asset::Asynchronous));
    }
    if (data->hasFormat(QLatin1String(SequenceEntryList))) {
        QList<Logging::SequenceEntryRecord> records;
        // The job takes no picture: none is read.
        if (Logging::readSequenceEntryList(data, &records, Logging::Pictures::Skipped)) {
            for (const Logging::SequenceEntryRecord &record : qAsConst(records)) {
                qCDebug(lcLibrary) << "Sequence entry:" << record.name;
                candidates << clipEntry(record.clipId, record.start, record.end, record.name);
            }
        }
    }
    if (data->hasFormat(QLatin1String(LogEntryList))) {
        QList<Logging::LogEntryRecord> records;
        if (Logging::readLogEntryList(data, &records, Logging::Pictures::Skipped)) {
            for (const Logging::LogEntryRecord &record : qAsConst(records)) {
                qCDebug(lcLibrary) << "Log entry:" << record.name;
                candidates << clipEntry(record.clipId, record.start, record.end, record.name);
            }
        }
    }
    // Nothing readable in the drop: it is refused before the table is touched.
    if (candidates.isEmpty())
        return false;
    for (const Keb::KebJobEntry &candidate : qAsConst(candidates)) {
        if (!d->job || (!candidate.clip() && !candidate.image() && !candidate.file()))
            continue;
        QString message;
        // Tested against the job as it is now, with the candidates already added in this loop, so
        // the same image twice in one drop goes in once. A duplicate is reported and skipped; the
        // others still go in.
        if (d->isDuplicate(candidate, &message)) {
            emit error(message);
            continue;
        }
        // A drop on a row goes below it: on row 2 the new entry becomes row 3. A drop elsewhere
        // goes to the end: with five rows this gives 4, hence position 5, and with none it gives
        // -1, which addSequenceEntry takes as "append".
        const int row = parent.isValid() ? parent.row() : rowCount() - 1;
        addSequenceEntry(candidate, row);
    }
    // The reset makes the views read the whole table again and invalidates their indexes, so an
    // index taken before a drop cannot be used after it.
    beginResetModel();
    endResetModel();
    return true;
}

// Adds the entry below the given row, or at the end for -1. An entry the job already holds is
// moved instead, unless Ctrl is held, which asks for a copy. An id of -1 marks an entry that is
// not in a job yet.
void KebJobModel::addSequenceEntry(Keb::KebJobEntry entry, int row)
{
    if (!d->job)
        return;
    if (entry.entryId() != -1 && d->job->entryByID(entry.entryId()).entryId() == entry.entryId()
        && !(modifiers() & Qt::ControlModifier)) {
        const int from = d->job->indexOfEntry(entry);
        qCDebug(lcLibrary) << "Moving item from" << from << "to" << row;
        if (row == from)
            return;
        // The target is counted after the entry has been taken out. Moving row 4 below row 1 gives
        // 2; moving row 1 below row 3 gives 3, since the rows after it have moved up by one.
        const int to = from > row ? row + 1 : row;
        d->internalChange = true;
        d->job->moveEntry(entry, to);
        d->internalChange = false;
        beginRemoveRows(QModelIndex(), from, from);
        endRemoveRows();
        beginInsertRows(QModelIndex(), to, to);
        endInsertRows();
        return;
    }
    const int position = row == -1 ? rowCount() : row + 1;
    // The announced row is held to the row count, because Qt allows an insertion at the end at
    // most.
    beginInsertRows(QModelIndex(), qMin(position, rowCount()), qMin(position, rowCount()));
    // insertEntry makes the job report the new entry; without the flag onEntryAdded would begin a
    // reset before endInsertRows.
    d->internalChange = true;
    d->job->insertEntry(entry, position);
    d->internalChange = false;
    endInsertRows();
}

// Handles entries added by someone other than this model. The reported position is not used: the
// whole table is reset, at the cost of the selection.
void KebJobModel::onEntryAdded(const Keb::KebJobEntry &, int)
{
    if (!d->internalChange && d->job) {
        beginResetModel();
        endResetModel();
    }
}

// The counterpart for removals. Rows taken out through removeRows are already announced there and
// are skipped because of the flag.
void KebJobModel::onEntryRemoved(const Keb::KebJobEntry &, int)
{
    if (!d->internalChange && d->job) {
        beginResetModel();
        endResetModel();
    }
}
