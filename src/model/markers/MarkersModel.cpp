/*
 * Shows the markers of one sequence as a table and hands edits on to the SequenceMarkers object
 * behind it. The private part keeps rows, a list of marker ids in display order; a cell is read by
 * going from row to id to marker, so a row whose marker has left reads as empty. Local edits,
 * register notices and signals of the list lead to syncRows, which brings the rows in line and
 * tells QormSignals what came or went. setSequence and onLoaded fill the rows themselves. Nothing
 * is shown until setSequence has been called.
 */
#include "MarkersModel.h"

#include "LibraryLogging.h"
#include "MarkerDefaults.h"
#include "MarkerRegister.h"
#include "MarkersModelPrivate.h"

#include "database/core/DatabaseUtil.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragKeys.h"
#include "model/dragexport/FormatBound.h"
#include "model/undo/QormSignals.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"
#include "util/core/CheckedConnect.h"

#include <QDataStream>
#include <QFileInfo>
#include <QMimeData>

#include <memory>

namespace Markers {

namespace {

const char UriList[] = "text/uri-list";
const char PreviewMarkerId[] = "application/preview/marker.id";
// The log-entry drag formats: named here, since the logging library sits above this one.
const char LogEntryList[] = "application/log.entry.list";
const char ClipMarkInOut[] = "application/clip.mark.in.out";

const int AlignComment = Qt::AlignLeft | Qt::AlignVCenter;
const int AlignOther = Qt::AlignHCenter | Qt::AlignVCenter;

QString rowNumber(int number)
{
    // Pads to at least three digits: 7 gives "007", while 1234 stays "1234".
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

} // namespace

// ---- private part ----

MarkersModel::MarkersModelPrivate::MarkersModelPrivate(MarkersModel *owner)
    : QObject(owner)
    , model(owner)
{
}

bool MarkersModel::MarkersModelPrivate::isReadOnly() const
{
    // The model's own flag wins over the sequence's. Without markers or a valid sequence the
    // answer is false, so code that writes has to check markers as well, as addEntry does.
    if (readOnly)
        return true;
    if (!markers)
        return false;
    const Qorm::SequencePtr sequence = markers->sequence();
    return sequence && sequence->isValid() && sequence->isReadOnly();
}

void MarkersModel::MarkersModelPrivate::updateCustomColumns()
{
    // Cleared first, so that a missing or invalid configuration leaves no custom columns. A
    // field's position in this list plus FirstCustomColumn is its column number. No signal is sent
    // from here, so once views are attached the call belongs inside a model reset, as in
    // setSequence.
    customColumns.clear();
    CustomUI *custom = CustomUI::instance();
    if (!custom || !custom->configuration().isValid())
        return;
    const Qorm::CustomConfiguration &configuration = custom->configuration();
    qCDebug(lcLibrary) << "LoggingModel: using template:" << configuration.name();
    const QList<Qorm::CustomMetaDataFieldData> fields = configuration.fields(Qorm::CustomMetaDataFieldData::Markers);
    for (const Qorm::CustomMetaDataFieldData &field : fields) {
        const CustomModelField column(field);
        qCDebug(lcLibrary) << "Adding custom column:" << column.name << column.type;
        customColumns << column;
    }
}

// Looks the id up afresh on each call and gives null once the marker has left the list. The search
// is linear, also when a single cell is read.
Marker *MarkersModel::MarkersModelPrivate::markerByID(int id) const
{
    if (!markers)
        return nullptr;
    const QList<Marker *> list = markers->markers();
    for (Marker *marker : list) {
        if (marker->id() == id)
            return marker;
    }
    return nullptr;
}

// A row can outlive its marker until the queued sync has run, so null is possible for a row within
// range too, and callers have to check for it.
Marker *MarkersModel::MarkersModelPrivate::markerAt(int row) const
{
    if (row < 0 || row >= rows.size())
        return nullptr;
    return markerByID(rows.at(row));
}

bool MarkersModel::MarkersModelPrivate::isBooleanColumn(int column) const
{
    const int custom = column - FirstCustomColumn;
    // custom is negative for the fixed columns, so the lower bound has to be tested before at() is
    // reached.
    return custom >= 0 && custom < customColumns.size() && customColumns.at(custom).type == QVariant::Bool;
}

// Brings the rows in line with the list and announces each single removal and insertion, except
// that of quietId, which is left to the caller. With rows 5, 7, 9 and a list of 5, 9, 12, row 1 is
// removed first and then 12 goes in at row 2.
void MarkersModel::MarkersModelPrivate::syncRows(int quietId)
{
    QList<int> current;
    if (markers) {
        const QList<Marker *> list = markers->markers();
        for (const Marker *marker : list)
            current << marker->id();
    }
    // From the bottom up, so that a removal doesn't shift the rows still to be looked at.
    for (int row = rows.size() - 1; row >= 0; --row) {
        const int id = rows.at(row);
        if (current.contains(id))
            continue;
        model->beginRemoveRows(QModelIndex(), row, row);
        rows.removeAt(row);
        model->endRemoveRows();
        // Sent after endRemoveRows, when the views and rowCount agree again, since a receiver may
        // ask the model at once.
        if (id != quietId)
            QormSignals::instance()->emitSignalMarkerRemoved(id);
    }
    for (int row = 0; row < current.size(); ++row) {
        const int id = current.at(row);
        // After the removals, rows holds only ids of the list, so a mismatch here means a new
        // marker or a changed order.
        if (row < rows.size() && rows.at(row) == id)
            continue;
        if (rows.contains(id)) {
            // The list never reorders the markers it keeps; should it, the views start over.
            model->beginResetModel();
            rows = current;
            model->endResetModel();
            return;
        }
        model->beginInsertRows(QModelIndex(), row, row);
        rows.insert(row, id);
        model->endInsertRows();
        if (id != quietId)
            QormSignals::instance()->emitSignalMarkerAdded(id);
    }
}

// Several removals in a row lead to a single sync, as the flag stays set until the queued call
// runs.
void MarkersModel::MarkersModelPrivate::scheduleSync()
{
    if (syncScheduled)
        return;
    syncScheduled = true;
    // The slot is found by its name, so the string has to follow a renaming. Qt drops the queued
    // call if this object is destroyed before it runs.
    QMetaObject::invokeMethod(this, "onScheduledSync", Qt::QueuedConnection);
}

void MarkersModel::MarkersModelPrivate::onScheduledSync()
{
    // Cleared before the sync, so that a marker leaving during it can queue the next one.
    syncScheduled = false;
    syncRows();
}

// 1 for a sequence of the database type, 0 for another type, -1 for none. The slots ask concerns
// for 1 or 0, so without a sequence there is no match.
int MarkersModel::MarkersModelPrivate::sequenceKind() const
{
    if (!markers)
        return -1;
    const Qorm::SequencePtr sequence = markers->sequence();
    if (!sequence)
        return -1;
    return sequence->sequenceType() == Qorm::Sequence::SEQUENCE_DATABASE ? 1 : 0;
}

// True for another client's change to the kind of sequence shown here. It also establishes that
// markers and its sequence aren't null, which lets the slots use both without a check of their
// own; slot serves the log alone.
bool MarkersModel::MarkersModelPrivate::concerns(const char *slot, int id, bool local, int kind) const
{
    qCDebug(lcLibrary) << slot << id << (local ? "true" : "false");
    return !local && sequenceKind() == kind;
}

void MarkersModel::MarkersModelPrivate::onLocalSequenceMarkerAdded(int sequence_id, int, bool local)
{
    // concerns has to stand first: the comparison after it follows markers->sequence(), which is
    // checked for null only there.
    if (!concerns("MarkersModel::onLocalSequenceMarkersChanged", sequence_id, local, 1)
        || markers->sequence()->db_id() != sequence_id)
        return;
    // The new marker's id isn't used: the list is refreshed as a whole, and syncRows then adds
    // whatever has come by now.
    markers->refresh();
    syncRows();
}

void MarkersModel::MarkersModelPrivate::onLocalClipMarkerAdded(int capture_id, bool local)
{
    // The sequence is matched by its logID here, where a database sequence goes by its db_id.
    if (!concerns("MarkersModel::onLocalClipMarkerAdded", capture_id, local, 0)
        || markers->sequence()->logID() != capture_id)
        return;
    markers->refresh();
    syncRows();
}

void MarkersModel::MarkersModelPrivate::onLocalSequenceMarkerUpdated(int sequence_marker_id, bool local)
{
    if (!concerns("MarkersModel::onLocalSequenceMarkersChanged", sequence_marker_id, local, 1))
        return;
    // The signal doesn't say which sequence the marker belongs to, so beyond the kind of sequence
    // there is only the id to hand on.
    markers->refreshMarker(sequence_marker_id);
    syncRows();
}

void MarkersModel::MarkersModelPrivate::onLocalClipMarkerUpdated(int capture_marker_id, bool local)
{
    if (!concerns("MarkersModel::onLocalClipMarkersChanged", capture_marker_id, local, 0))
        return;
    markers->refreshMarker(capture_marker_id);
    syncRows();
}

void MarkersModel::MarkersModelPrivate::onLocalSequenceMarkerDeleted(int sequence_marker_id, bool local)
{
    if (!concerns("MarkersModel::onLocalSequenceMarkerDeleted", sequence_marker_id, local, 1))
        return;
    markers->removeMarker(sequence_marker_id);
    syncRows();
}

void MarkersModel::MarkersModelPrivate::onLocalClipMarkerDeleted(int capture_marker_id, bool local)
{
    if (!concerns("MarkersModel::onLocalClipMarkerDeleted", capture_marker_id, local, 0))
        return;
    markers->removeMarker(capture_marker_id);
    syncRows();
}

void MarkersModel::MarkersModelPrivate::onRemoteTimesChanged()
{
    if (!markers)
        return;
    // A timeline change re-reads the list first: its removals have happened by now.
    syncRows();
    if (rows.isEmpty())
        return;
    emit model->dataChanged(model->index(0, 0), model->index(rows.size() - 1, model->columnCount() - 1));
    // A copy, since a receiver of the signal may cause a sync that changes rows during the loop.
    const QList<int> shown = rows;
    for (int id : shown)
        QormSignals::instance()->emitSignalMarkerUpdated(id);
}

void MarkersModel::MarkersModelPrivate::onRemoteMarkerChanged(int marker_id)
{
    if (!markers)
        return;
    const int row = rows.indexOf(marker_id);
    if (row < 0)
        return; // not shown: nothing to tell
    // The signal says which marker changed but not which field, so the whole row is reported.
    emit model->dataChanged(model->index(row, 0), model->index(row, model->columnCount() - 1));
    QormSignals::instance()->emitSignalMarkerUpdated(marker_id);
}

void MarkersModel::MarkersModelPrivate::onRemoteMarkerRemovedOrInvalidated(int marker_id)
{
    if (!markers)
        return;
    // The marker is still in the list here, and an invalidated one that the service never held
    // stays there: the row goes (and the hub hears of it) once the marker has really left.
    qCDebug(lcLibrary) << "MarkersModel: marker leaving" << marker_id;
    scheduleSync();
}

void MarkersModel::MarkersModelPrivate::onRemoteMarkerAdded(int marker_id)
{
    if (!markers)
        return;
    qCDebug(lcLibrary) << "MarkersModel: marker added" << marker_id;
    // Runs at once, unlike the sync after a removal. An id that already has its row is left as it
    // is.
    syncRows();
}

void MarkersModel::MarkersModelPrivate::onLoaded()
{
    QList<int> current;
    const QList<Marker *> list = markers->markers();
    for (const Marker *marker : list)
        current << marker->id();
    // The markers read follow those added meanwhile, whose rows (and editors) stay.
    if (current.size() > rows.size() && current.mid(0, rows.size()) == rows) {
        // With rows 3, 4 and a list of 3, 4, 8, 9, rows 2 to 3 are inserted. Markers filled in
        // here are not announced one by one through QormSignals.
        model->beginInsertRows(QModelIndex(), rows.size(), current.size() - 1);
        rows = current;
        model->endInsertRows();
    } else if (current != rows) {
        // A reset costs the views their selection and open editors, so it is kept for a list that
        // doesn't begin with the rows shown.
        model->beginResetModel();
        rows = current;
        model->endResetModel();
    }
    qCDebug(lcLibrary) << "MarkersModel - there were " << rows.size() << " entries for" << markers->sequence()->name();
    // Last, so that a receiver of loadingChanged finds the rows already filled.
    setLoading(false);
}

void MarkersModel::MarkersModelPrivate::setLoading(bool now)
{
    // Only a real change is signalled, so going from one sequence that is loading to another sends
    // nothing.
    if (loading == now)
        return;
    loading = now;
    emit model->loadingChanged(now);
}

// Turns a conflict into a sentence for the user. field is 0 when the whole marker was deleted, -1
// for a custom value named by customKey, and otherwise a field number such as
// LogEntryFieldComment; keptHere picks between the two outcomes.
void MarkersModel::MarkersModelPrivate::onConflict(const MarkerConflict &conflict)
{
    QString what;
    switch (conflict.field) {
    case 0:
        break;
    case -1: {
        // The key stands in unless a column with that key and a name of its own is found, so a
        // field outside the current template is still named.
        what = conflict.customKey;
        for (const CustomModelField &column : qAsConst(customColumns)) {
            if (column.key == conflict.customKey && !column.name.isEmpty())
                what = column.name;
        }
        break;
    }
    case Qorm::LogEntryFieldComment:
        what = tr("comment");
        break;
    case Qorm::LogEntryFieldColor:
        what = tr("colour");
        break;
    case Qorm::LogEntryFieldInTime:
        what = tr("time");
        break;
    case Qorm::LogEntryFieldName:
        what = tr("name");
        break;
    case Qorm::LogEntryFieldRating:
        what = tr("rating");
        break;
    default:
        what = tr("details");
        break;
    }
    const QString time
        = conflict.time.isNull() ? tr("(no time)") : conflict.time.toString(Media::Timecode::FormatDisplay);
    QString message;
    // what stays empty for a deletion, whose sentence names the time alone.
    if (conflict.field == 0) {
        message = conflict.keptHere
            ? tr("The marker at %1 was deleted by another user before your later change to it; it is kept and saved "
                 "again.")
                  .arg(time)
            : tr("The marker at %1 was deleted by another user; your change to it, made earlier and not yet saved, "
                 "is lost.")
                  .arg(time);
    } else {
        // arg(what, time) fills both places in one pass. Two calls in a row would search the text
        // just put in as well, and a custom column named "%2" would then be replaced by the time.
        message = conflict.keptHere
            ? tr("The %1 of the marker at %2 was changed by another user before your later change, which is kept and "
                 "saved.")
                  .arg(what, time)
            : tr("The %1 of the marker at %2 was changed by another user after your change, which was not yet saved: "
                 "the other user's change is kept.")
                  .arg(what, time);
    }
    emit model->markerConflict(message);
}

// ---- public part ----

MarkersModel::MarkersModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new MarkersModelPrivate(this))
{
    // Makes the type known by name, which queued connections need in order to copy such an
    // argument.
    qRegisterMetaType<Media::Timecode>("Media::Timecode");
    MarkerRegister *hub = MarkerRegister::instance();
    // These connections last as long as the model, while those to a SequenceMarkers object are
    // made afresh in setSequence.
    checked_connect(
        hub, SIGNAL(sequenceMarkerAdded(int, int, bool)), d, SLOT(onLocalSequenceMarkerAdded(int, int, bool)));
    checked_connect(hub, SIGNAL(sequenceMarkerUpdated(int, bool)), d, SLOT(onLocalSequenceMarkerUpdated(int, bool)));
    checked_connect(hub, SIGNAL(sequenceMarkerDeleted(int, bool)), d, SLOT(onLocalSequenceMarkerDeleted(int, bool)));
    d->updateCustomColumns();
}

MarkersModel::~MarkersModel()
{
    // Deleting the markers sends what is still pending.
    if (d->markers) {
        // Cut off first, so that signals sent while the markers are being deleted don't reach the
        // slots of d. setSequence keeps the same order.
        d->markers->disconnect(d);
        delete d->markers;
        d->markers = nullptr;
    }
    // d is also a child of the model; deleting it here takes it off the parent's list, so it isn't
    // deleted twice.
    delete d;
}

void MarkersModel::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

int MarkersModel::rowCount(const QModelIndex &parent) const
{
    // A table: rows have no children.
    return parent.isValid() ? 0 : d->rows.size();
}

int MarkersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FirstCustomColumn + d->customColumns.size();
}

QVariant MarkersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get nothing here; the row numbers are data of ColumnNumber.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    switch (section) {
    case ColumnNumber:
        return tr("No.");
    case ColumnTime:
        return tr("Time");
    case ColumnColour:
        return tr("Colour");
    case ColumnComment:
        return tr("Comment");
    default:
        break;
    }
    const int custom = section - FirstCustomColumn;
    if (custom >= d->customColumns.size()) {
        qCWarning(lcLibrary) << "MarkersModel::headerData: no header for custom section" << custom;
        return QVariant();
    }
    return d->customColumns.at(custom).name;
}

QVariant MarkersModel::data(const QModelIndex &index, int role) const
{
    // An index of another model, such as a proxy, is turned away: its row could mean a different
    // marker here.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int column = index.column();
    // Answered before the marker is looked up, as it depends on the column alone.
    if (role == Qt::TextAlignmentRole)
        return column == ColumnComment ? AlignComment : AlignOther;
    const Marker *marker = d->markerAt(index.row());
    if (!marker)
        return QVariant();

    // Negative for a fixed column, and customPast is then false. The display and edit branches
    // return for those columns before custom serves as an index, and the check-state branch tests
    // for it.
    const int custom = column - FirstCustomColumn;
    const bool customPast = custom >= d->customColumns.size();
    const bool boolean = d->isBooleanColumn(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::UserRole:
        switch (column) {
        case ColumnNumber:
            // Counted from 1 by position, so a marker's number changes when a row above it goes.
            return rowNumber(index.row() + 1);
        case ColumnTime:
            return marker->time().toString(Media::Timecode::FormatDisplay);
        case ColumnColour:
            return marker->color();
        case ColumnComment:
            return marker->comments();
        default:
            break;
        }
        if (customPast) {
            qCWarning(lcLibrary) << "Markers::data: no data for custom section" << custom;
            return QVariant();
        }
        // A boolean column shows no text: its value reaches the view as a check state instead. In
        // other columns a missing key gives an invalid QVariant.
        return boolean ? QVariant() : marker->customData().value(d->customColumns.at(custom).key);
    case Qt::EditRole:
        switch (column) {
        case ColumnNumber:
            return QVariant();
        case ColumnTime:
            // The editor gets the Timecode itself, not its text, and setData expects the same type
            // back.
            return QVariant::fromValue(marker->time());
        case ColumnColour:
            return marker->color();
        case ColumnComment:
            return marker->comments();
        default:
            break;
        }
        if (customPast) {
            qCWarning(lcLibrary) << "MarkersModel::data: no data for custom section" << custom;
            return QVariant();
        }
        return boolean ? QVariant() : marker->customData().value(d->customColumns.at(custom).key);
    case Qt::ToolTipRole: {
        if (column != ColumnComment)
            return QVariant();
        const QString comment = marker->comments();
        if (comment.isEmpty())
            return QVariant();
        // Other users write the comments: shown as text, never as markup of their own.
        return QStringLiteral("<qt>%1</qt>").arg(comment.toHtmlEscaped());
    }
    case Qt::CheckStateRole:
        if (custom < 0)
            return QVariant();
        if (customPast) {
            qCWarning(lcLibrary) << "MarkersModel::data: no data for custom section" << custom;
            return QVariant();
        }
        if (!boolean)
            return QVariant();
        return marker->customData().value(d->customColumns.at(custom).key).toBool() ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

// Hands the edit to the list under the marker's id. True means that it was handed over; the
// setters' outcome isn't examined here.
bool MarkersModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.model() != this || d->isReadOnly())
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    Marker *marker = d->markerAt(index.row());
    if (!marker)
        return false; // a row that is not (or no longer) there
    // Kept because the row can move or vanish during the edit, while the id stays with the marker.
    const int id = marker->id();
    const int column = index.column();
    switch (column) {
    case ColumnComment:
        d->markers->setMarkerComments(id, value.toString());
        break;
    case ColumnColour: {
        QColor colour;
        if (value.canConvert<QColor>())
            colour = value.value<QColor>();
        d->markers->setMarkerColor(id, colour);
        break;
    }
    case ColumnTime:
        d->markers->setMarkerTime(id, value.value<Media::Timecode>());
        // A time outside every entry can take the marker out of the list.
        d->syncRows();
        break;
    case ColumnNumber:
        qCWarning(lcLibrary) << "Can't update this field " << column;
        return false;
    default: {
        const int custom = column - FirstCustomColumn;
        if (custom >= d->customColumns.size()) {
            qCWarning(lcLibrary) << "MarkersModel::setData: no header for custom section" << custom;
            return false;
        }
        const CustomModelField &field = d->customColumns.at(custom);
        // A ticked box arrives as Qt::Checked, which is 2; toBool makes a plain true of it before
        // it is handed on.
        d->markers->setMarkerCustomData(id, field.key, field.type == QVariant::Bool ? QVariant(value.toBool()) : value);
        break;
    }
    }
    // Looked up anew by id, so no dataChanged is sent when a time edit took the marker out and its
    // row is gone.
    const QModelIndex changed = indexForEntry(id, column);
    if (changed.isValid())
        emit dataChanged(changed, changed);
    return true;
}

Qt::ItemFlags MarkersModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the table outside its rows. Drops are enabled for it alone, so
    // files land on the table as a whole and not on a marker.
    if (!index.isValid())
        return d->isReadOnly() ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    if (!d->isReadOnly() && index.column() >= ColumnTime) {
        flags |= Qt::ItemIsEditable;
        if (d->isBooleanColumn(index.column()))
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QStringList MarkersModel::mimeTypes() const
{
    // The base class's canDropMimeData goes by this list, so a view passes on only data that holds
    // URLs.
    return {QString::fromLatin1(UriList)};
}

// Can put two things into the drag: the ids for the preview when they come down to one marker and,
// with Alt held, the URL of an exported HTML file.
QMimeData *MarkersModel::mimeData(const QModelIndexList &indexes) const
{
    qCDebug(lcLibrary) << "mime data:";
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (!index.isValid() || index.model() != this)
            continue;
        // A selected row usually comes with an index for each of its cells. Two columns are enough
        // to find the row, and the test below keeps it from being entered twice.
        if (index.column() != ColumnNumber && index.column() != ColumnTime)
            continue;
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    const bool alt = DragKeys::modifiers().testFlag(Qt::AltModifier);

    QList<int> clipIDs;
    QList<int> markerIDs;
    for (int row : qAsConst(rows)) {
        const Marker *marker = d->markerAt(row);
        if (!marker)
            continue;
        const Qorm::ClipPtr clip = d->markers->clipForMarker(marker->id());
        // Both ids are added or neither, so the two lists stay the same length and equal positions
        // belong together.
        if (clip && clip->isValid() && Database::Util::isValidDatabaseID(marker->databaseEntryID())) {
            clipIDs << clip->clipID();
            markerIDs << marker->databaseEntryID();
        }
    }

    std::unique_ptr<QMimeData> data;
    // The preview seeks to one marker: a drag of several names none.
    if (clipIDs.size() == 1 && markerIDs.size() == 1) {
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        // QDataStream is big-endian by default, so clip 7 and marker 300 give the eight bytes 00
        // 00 00 07 00 00 01 2C. A reader has to take the two in this order.
        stream << qint32(clipIDs.first()) << qint32(markerIDs.first());
        data.reset(new QMimeData);
        data->setData(QString::fromLatin1(PreviewMarkerId), payload);
    }

    if (alt) {
        const QString path = DragExportAccess::instance().exportToHTMLFile(
            this, &indexes, QString(), DragExportAccess::ExportThumbnails);
        // An export that fails adds no file and leaves the ids for the preview in place.
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            qCDebug(lcLibrary) << "Created a html file:" << path;
            if (!data)
                data.reset(new QMimeData);
            data->setUrls({QUrl::fromLocalFile(path)});
        } else {
            qCWarning(lcLibrary) << "Failed to create a html file:" << path;
        }
    }
    // Rows are never offered as plain text: this system does not allow plain-text drags.
    FormatBound::keepWithin(data.get());
    // The caller takes ownership. The result is null when there are neither ids nor a file, and a
    // Qt view then starts no drag.
    return data.release();
}

bool MarkersModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &)
{
    qCDebug(lcLibrary) << "MarkersModel::dropMimeData:" << data << row;
    if (!data)
        return false;
    // Log entries are not markers: their payloads are not read.
    if (data->hasFormat(QString::fromLatin1(ClipMarkInOut)) || data->hasFormat(QString::fromLatin1(LogEntryList)))
        return false;
    if (data->hasUrls()) {
        // The files are only announced: no marker is added here, and true tells the view that the
        // drop was taken.
        emit filesDropped(data->urls());
        return true;
    }
    return false;
}

MarkerListEntry MarkersModel::entry(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return MarkerListEntry();
    const Marker *marker = d->markerAt(index.row());
    if (!marker)
        return MarkerListEntry();
    // Built with the marker's own id, so no new local id is used up and the entry compares equal
    // to others for the same marker.
    MarkerListEntry entry(marker->id());
    entry.dbID = marker->databaseEntryID();
    entry.time = marker->time();
    entry.comment = marker->comments();
    entry.color = marker->color();
    entry.setCustomData(marker->customData());
    return entry;
}

QList<Qorm::OldCaptureMarker> MarkersModel::allEntries() const
{
    QList<Qorm::OldCaptureMarker> records;
    for (int row = 0; row < d->rows.size(); ++row) {
        const Marker *marker = d->markerAt(row);
        if (!marker)
            continue;
        // The record takes over the marker's content; neither its local id nor its database id is
        // set here.
        Qorm::OldCaptureMarker record(marker->time(), marker->comments(), marker->color());
        record.setCustomData(marker->customData());
        records << record;
    }
    return records;
}

QModelIndex MarkersModel::indexForEntry(int id, int column) const
{
    const int row = d->rows.indexOf(id);
    return row < 0 ? QModelIndex() : index(row, column);
}

QModelIndex MarkersModel::indexForEntryByDatabaseID(int dbID, int column) const
{
    for (int row = 0; row < d->rows.size(); ++row) {
        const Marker *marker = d->markerAt(row);
        if (marker && marker->databaseEntryID() == dbID)
            return index(row, column);
    }
    return QModelIndex();
}

QModelIndex MarkersModel::indexForEntry(const Media::Timecode &time) const
{
    for (int row = 0; row < d->rows.size(); ++row) {
        const Marker *marker = d->markerAt(row);
        // The first match in row order wins when several markers share a time.
        if (marker && marker->time() == time)
            return index(row, ColumnTime);
    }
    return QModelIndex();
}

int MarkersModel::addEntry(const MarkerListEntry &entry, int id)
{
    if (d->isReadOnly() || !d->markers)
        return -1;
    const QColor colour = entry.color.isValid() ? entry.color : defaultMarkerColor();
    // Only a null comment gets the default text; an empty one that isn't null is kept as it is.
    const QString comment = entry.comment.isNull() ? defaultMarkerText() : entry.comment;
    const int added = d->markers->addMarker(entry.time, colour, comment, entry.customData(), id);
    // The command that adds a marker tells the hub itself.
    d->syncRows(added);
    return added;
}

bool MarkersModel::removeEntry(int id)
{
    qCDebug(lcLibrary) << "MarkersModel[" << this << "]::removeEntry" << id << d->rows.size();
    if (d->isReadOnly())
        return false;
    const int row = d->rows.indexOf(id);
    if (row < 0 || !d->markers) {
        qCWarning(lcLibrary) << "can't remove entry - no entry with id: " << id;
        return false;
    }
    // Asked first, so that the views hear only of a removal that happens.
    if (!d->markers->leavesOnDelete(id)) {
        qCWarning(lcLibrary) << "can't remove entry - it stays in the list: " << id;
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    // A markerRemoved signal sent during this call only queues a sync, so rows isn't touched by a
    // second removal while this one is open. The later sync finds the row already gone.
    d->markers->deleteMarker(id);
    d->rows.removeAt(row);
    endRemoveRows();
    // Should it have stayed after all, its row comes back.
    d->syncRows(id);
    return d->markerByID(id) == nullptr;
}

void MarkersModel::addEntryInternal(int id)
{
    d->syncRows(id);
    // syncRows kept quiet about id, so it is announced here, once, also when its row was there
    // before.
    if (d->rows.contains(id))
        QormSignals::instance()->emitSignalMarkerAdded(id);
}

void MarkersModel::removeEntryInternal(int id)
{
    // Its row goes only once the marker has left the list.
    const bool shown = d->rows.contains(id);
    d->syncRows(id);
    // Announced only if the row went during this call, so a second call for the same id stays
    // silent.
    if (shown && !d->rows.contains(id))
        QormSignals::instance()->emitSignalMarkerRemoved(id);
}

CustomModelField MarkersModel::customData(const QModelIndex &index) const
{
    // Fixed columns and indexes of other models get a default CustomModelField, the same answer as
    // for a column past the end.
    if (!index.isValid() || index.model() != this || index.column() < FirstCustomColumn)
        return CustomModelField();
    const int custom = index.column() - FirstCustomColumn;
    if (custom >= d->customColumns.size()) {
        qCWarning(lcLibrary) << "MarkersModel::customData: no header for custom section" << custom;
        return CustomModelField();
    }
    return d->customColumns.at(custom);
}

void MarkersModel::setSequence(Qorm::SequencePtr sequence)
{
    // The columns and rows both change: the views start over.
    beginResetModel();
    if (d->markers) {
        d->markers->disconnect(d);
        // Its destruction sends its pending changes first.
        delete d->markers;
        d->markers = nullptr;
    }
    d->rows.clear();
    d->updateCustomColumns();
    // Made for a null sequence too, so after this call markers isn't null, though its sequence may
    // be.
    d->markers = new SequenceMarkers(sequence);
    checked_connect(d->markers, SIGNAL(timesChanged()), d, SLOT(onRemoteTimesChanged()));
    checked_connect(d->markers, SIGNAL(markerChanged(int)), d, SLOT(onRemoteMarkerChanged(int)));
    checked_connect(d->markers, SIGNAL(markerInvalidated(int)), d, SLOT(onRemoteMarkerRemovedOrInvalidated(int)));
    checked_connect(d->markers, SIGNAL(markerRemoved(int)), d, SLOT(onRemoteMarkerRemovedOrInvalidated(int)));
    checked_connect(d->markers, SIGNAL(markerAdded(int)), d, SLOT(onRemoteMarkerAdded(int)));
    connect(d->markers, &SequenceMarkers::conflict, d, &MarkersModelPrivate::onConflict);
    connect(d->markers, &SequenceMarkers::loaded, d, &MarkersModelPrivate::onLoaded);
    connect(d->markers, &SequenceMarkers::readFailureChanged, this, &MarkersModel::readFailureChanged);
    // Whatever the constructor already read came before the connections above existed, so those
    // ids are taken from the list directly.
    const QList<Marker *> list = d->markers->markers();
    for (const Marker *marker : list)
        d->rows << marker->id();
    endResetModel();
    // Comes after the reset has ended, so that receivers see the new rows. If the read is still
    // running, onLoaded brings its markers in later.
    d->setLoading(d->markers->isLoading());
    // Nothing of the sequence before could not be read any more.
    emit readFailureChanged();
    if (!d->loading) {
        qCDebug(lcLibrary) << "MarkersModel - there were " << d->rows.size() << " entries for "
                           << (sequence && sequence->isValid() ? sequence->name() : QStringLiteral("[invalid]"));
    }
}

bool MarkersModel::isLoading() const
{
    return d->loading;
}

bool MarkersModel::readFailed() const
{
    return d->markers && d->markers->readFailed();
}

QString MarkersModel::readFailure() const
{
    return d->markers ? d->markers->readFailure() : QString();
}

bool MarkersModel::readRefused() const
{
    return d->markers && d->markers->readRefused();
}

bool MarkersModel::readAnswered() const
{
    return d->markers && d->markers->readAnswered();
}

QString MarkersModel::sequenceName() const
{
    // The name is empty both before a sequence has been set and for a null one.
    const Qorm::SequencePtr sequence = d->markers ? d->markers->sequence() : Qorm::SequencePtr();
    return sequence ? sequence->name() : QString();
}

} // namespace Markers
