/*
 * Presents the predefined markers as an editable four-column table and mirrors each row's key and
 * comment into a shortcut sandbox. An edit arrives through setData, which changes the row and then
 * the sandbox record of the same position. Inserting and moving leave the shortcut ids alone and
 * end with itemMoved, whose receiver has to call removeShortCuts and then updateShortCuts, while
 * removeRows renumbers by itself. That order matters, because the removal goes by the ids the rows
 * still carry and the renumbering overwrites them. Without a sandbox the rows still work on their
 * own.
 */
#include "app/markers/PredefMarksModel.h"

#include "LibraryLogging.h"

#include "model/markers/MarkerDefaults.h"
#include "ui/shortcuts/ShortCutsSandbox.h"
#include "ui/widgets/InternalIndex.h"

#include <QMimeData>

#include <algorithm>

PredefMarksModel::PredefMarksModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int PredefMarksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_markers.size();
}

int PredefMarksModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant PredefMarksModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return QVariant();
    if (!index.isValid() || index.row() < 0 || index.row() >= m_markers.size())
        return QVariant();
    const PredefinedMarkerProperties &marker = m_markers.at(index.row());
    switch (index.column()) {
    case NumberColumn:
        // Counted from 1 and padded to three digits: row 0 reads "001" and row 11 reads "012".
        return QStringLiteral("%1").arg(index.row() + 1, 3, 10, QLatin1Char('0'));
    case ColourColumn:
        return marker.color;
    case CommentColumn:
        return marker.comment;
    case ShortcutColumn:
        if (role == Qt::DisplayRole)
            return marker.keySequence.toString(QKeySequence::PortableText);
        // The editor needs the key itself, not its text; the user role has nothing to give for
        // this column.
        if (role == Qt::EditRole)
            return marker.keySequence;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant PredefMarksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    switch (section) {
    case NumberColumn:
        return tr("No.");
    case ColourColumn:
        return tr("Colour");
    case CommentColumn:
        return tr("Comment");
    case ShortcutColumn:
        return tr("Shortcut");
    default:
        return QVariant();
    }
}

Qt::ItemFlags PredefMarksModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!m_editable)
        return result;
    // The root takes drops, so a drop on no row is taken; there is nothing in it to drag.
    result |= Qt::ItemIsDropEnabled;
    if (!index.isValid())
        return result;
    result |= Qt::ItemIsDragEnabled;
    if (index.column() >= ColourColumn && index.column() <= ShortcutColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

// The change is applied to a local record, so it takes effect only through setShortCut at the end.
// A row whose position has no record yet is left without one; creating records is the work of
// updateShortCuts.
void PredefMarksModel::updateSandboxShortCut(int row, const std::function<void(ShortCut &)> &change)
{
    if (!m_sandbox)
        return;
    ShortCut record = m_sandbox->getShortCut(PredefinedMarkersSettings::shortcutIdForPosition(row));
    if (record.isEmpty()) {
        qCDebug(lcLibrary) << "no shortcut in the sandbox for predefined marker" << row;
        return;
    }
    change(record);
    m_sandbox->setShortCut(record);
}

bool PredefMarksModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_markers.size())
        return false;
    const int row = index.row();
    PredefinedMarkerProperties &marker = m_markers[row];
    switch (index.column()) {
    case ColourColumn:
        marker.color = value.value<QColor>();
        break;
    case CommentColumn: {
        const QString comment = value.toString();
        marker.comment = comment;
        updateSandboxShortCut(row, [&](ShortCut &record) { record.commandDescription = comment; });
        break;
    }
    case ShortcutColumn: {
        const QKeySequence key = value.value<QKeySequence>();
        marker.keySequence = key;
        updateSandboxShortCut(row, [&](ShortCut &record) { record.setCurrentKeySeqs({key}); });
        break;
    }
    default:
        break;
    }
    emit dataChanged(index, index);
    return true;
}

bool PredefMarksModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1)
        return false;
    // A negative row appends and a row past the end is clamped: in a table of 4 rows, -1 and 9
    // both give 4.
    const int at = row < 0 ? m_markers.size() : qMin(row, m_markers.size());
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (int i = 0; i < count; ++i) {
        PredefinedMarkerProperties marker;
        marker.color = Markers::defaultMarkerColor();
        m_markers.insert(at, marker);
    }
    endInsertRows();
    // Sent after endInsertRows, so that the receiver gets an index that is already valid. Several
    // inserted rows still send one signal, for the first of them.
    emit itemMoved(index(at, 0));
    return true;
}

bool PredefMarksModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Comparing the count with the rows left avoids the sum of row and count, which could
    // overflow. In a table of 5 rows, row 3 allows a count of 2 but not of 3.
    if (parent.isValid() || row < 0 || count < 1 || row >= m_markers.size() || count > m_markers.size() - row)
        return false;
    // Must come before the erase, while the leaving rows can still name their ids. With three
    // rows, removing one and merely renumbering would leave the record of marker_2 behind.
    removeShortCuts();
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_markers.erase(m_markers.begin() + row, m_markers.begin() + row + count);
    endRemoveRows();
    updateShortCuts();
    return true;
}

QStringList PredefMarksModel::mimeTypes() const
{
    return {InternalIndex::mimeType()};
}

QMimeData *PredefMarksModel::mimeData(const QModelIndexList &indexes) const
{
    return InternalIndex::mimeData(indexes);
}

bool PredefMarksModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent)
{
    const int first = InternalIndex::firstDroppedRow(data, m_markers.size());
    if (first < 0)
        return false;
    // An invalid parent has row -1, which moveEntry takes as the place before the first row.
    const int target = parent.row();
    // A row dropped on itself stays put. The check is needed because moveEntry(1, 1) would place
    // the row at 2.
    if (first == target)
        return true;
    return moveEntry(first, target);
}

void PredefMarksModel::setMarkerList(const QList<PredefinedMarkerProperties> &list)
{
    beginResetModel();
    m_markers = list;
    endResetModel();
}

void PredefMarksModel::setEditable(bool editable)
{
    // A reset makes attached views ask for the flags again; it also drops their selection and
    // current index.
    beginResetModel();
    m_editable = editable;
    endResetModel();
}

// Since the row is taken out first, the rows below it shift up by one, and the destination allows
// for that. In A B C D, moving 1 to 3 leaves A C D and inserts at 3, giving A C D B; moving 3 to 0
// inserts at 1, giving A D B C.
bool PredefMarksModel::moveEntry(int from, int to)
{
    if (from < 0 || from >= m_markers.size() || to < -1 || to >= m_markers.size())
        return false;
    // The move is announced as a removal and an insertion, so views lose their indexes to the row;
    // itemMoved tells them where to find it again.
    beginRemoveRows(QModelIndex(), from, from);
    const PredefinedMarkerProperties moved = m_markers.takeAt(from);
    endRemoveRows();
    // Just below the row that was at "to" before the move.
    const int destination = to <= from ? to + 1 : to;
    beginInsertRows(QModelIndex(), destination, destination);
    m_markers.insert(destination, moved);
    endInsertRows();
    // Every row's number changes.
    emit dataChanged(index(0, 0), index(m_markers.size() - 1, CommentColumn));
    qCDebug(lcLibrary) << "item moved:" << destination;
    emit itemMoved(index(destination, 0));
    return true;
}

void PredefMarksModel::removeShortCuts()
{
    if (!m_sandbox)
        return;
    for (const PredefinedMarkerProperties &marker : qAsConst(m_markers))
        m_sandbox->removeShortCut(marker.shortcutId);
}

void PredefMarksModel::updateShortCuts()
{
    for (int i = 0; i < m_markers.size(); ++i) {
        PredefinedMarkerProperties &marker = m_markers[i];
        ShortCut record({marker.keySequence});
        record.commandId = PredefinedMarkersSettings::shortcutIdForPosition(i);
        // The name counts from 0, unlike the number column: the row shown as "001" is "Predefined
        // marker 0" here.
        record.commandName = tr("Predefined marker ") + QString::number(i);
        record.commandDescription = marker.comment;
        record.editable = false;
        record.allowOnToolbar = false;
        marker.shortcutId = record.commandId;
        if (m_sandbox)
            m_sandbox->setShortCut(record);
    }
}
