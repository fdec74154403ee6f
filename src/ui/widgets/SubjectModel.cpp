#include "ui/widgets/SubjectModel.h"
#include "ui/widgets/InternalIndex.h"

#include "LibraryLogging.h"

#include <QMimeData>

#include <algorithm>

SubjectModel::SubjectModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_columnNames {tr("No."), tr("Subject"), tr("Description")}
{
}

int SubjectModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int SubjectModel::columnCount(const QModelIndex &) const
{
    return m_columnNames.size();
}

QVariant SubjectModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return QVariant();
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const SubjectDescription &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return QStringLiteral("%1").arg(index.row() + 1, 3, 10, QLatin1Char('0'));
    case 1:
        return row.subject;
    case 2:
        return row.description;
    default:
        return QVariant();
    }
}

QVariant SubjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_columnNames.size())
        return m_columnNames.at(section);
    return QVariant();
}

Qt::ItemFlags SubjectModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!m_editable)
        return result;
    // The root too, so a drop on empty space is taken.
    result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.isValid() && (index.column() == 1 || index.column() == 2))
        result |= Qt::ItemIsEditable;
    return result;
}

bool SubjectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_rows.size())
        return false;
    SubjectDescription &row = m_rows[index.row()];
    if (index.column() == 1)
        row.subject = value.toString();
    else if (index.column() == 2)
        row.description = value.toString();
    emit dataChanged(index, index);
    keepEmptyRow();
    return true;
}

// Exactly the rows asked for, or none: an insertion beyond the end appends.
bool SubjectModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1)
        return false;
    const int at = (row >= 0 && row <= m_rows.size()) ? row : m_rows.size();
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (int i = 0; i < count; ++i)
        m_rows.insert(at, SubjectDescription());
    endInsertRows();
    emit itemMoved(index(at, 0));
    return true;
}

bool SubjectModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row >= m_rows.size() || count > m_rows.size() - row)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    if (!m_rows.isEmpty())
        emit itemMoved(index(qMin(row, m_rows.size() - 1), 0));
    keepEmptyRow();
    return true;
}

QStringList SubjectModel::mimeTypes() const
{
    return {InternalIndex::mimeType()};
}

QMimeData *SubjectModel::mimeData(const QModelIndexList &indexes) const
{
    return InternalIndex::mimeData(indexes);
}

bool SubjectModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent)
{
    const int first = InternalIndex::firstDroppedRow(data, m_rows.size());
    if (first < 0)
        return false;
    const int target = parent.row();
    if (first == target)
        return true;
    return moveItem(first, target);
}

void SubjectModel::setRows(const QList<SubjectDescription> &rows)
{
    qCDebug(lcLibrary) << "setSubject:" << rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    keepEmptyRow();
}

void SubjectModel::setEditable(bool editable)
{
    beginResetModel();
    m_editable = editable;
    if (editable) {
        if (m_rows.isEmpty() || !m_rows.last().isEmpty())
            m_rows.append(SubjectDescription());
    } else {
        while (!m_rows.isEmpty() && m_rows.last().isEmpty())
            m_rows.removeLast();
    }
    endResetModel();
}

void SubjectModel::setColumnNames(const QStringList &names)
{
    m_columnNames = names;
}

bool SubjectModel::moveItem(int from, int to)
{
    if (from < 0 || from >= m_rows.size() || to < -1 || to >= m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), from, from);
    const SubjectDescription moved = m_rows.takeAt(from);
    endRemoveRows();
    // Right after the row that was at "to" before the move.
    const int destination = from >= to ? to + 1 : to;
    beginInsertRows(QModelIndex(), destination, destination);
    m_rows.insert(destination, moved);
    endInsertRows();
    // Every row's number changes.
    emit dataChanged(index(0, 0), index(m_rows.size() - 1, columnCount() - 1));
    qCDebug(lcLibrary) << "item moved:" << destination;
    emit itemMoved(index(destination, 0));
    return true;
}

void SubjectModel::keepEmptyRow()
{
    if (!m_editable)
        return;
    if (m_rows.isEmpty() || !m_rows.last().isEmpty())
        insertRows(-1, 1);
}
