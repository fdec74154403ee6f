#pragma once

#include <QByteArray>
#include <QList>
#include <QModelIndexList>
#include <QString>

class QMimeData;

// The payload of rows dragged inside a reorderable table ("application/internal-index"): a Qt
// data stream, big-endian, holding a 32-bit signed count and that many 32-bit signed row numbers.
// Other programs can drop data of the same type, so reading trusts nothing in it.
namespace InternalIndex {

QString mimeType();

// The distinct rows of the indexes in columns 0 and 1, in the order first met.
QList<int> draggedRows(const QModelIndexList &indexes);

QByteArray write(const QList<int> &rows);

// The rows of a payload, in its order. Empty when the payload is not whole (its count is
// negative or more than its data holds, or a read fails) or names a row outside 0 to
// rowCount - 1. Bytes after the counted rows are left unread.
QList<int> read(const QByteArray &payload, int rowCount);

// A drag of the rows of the indexes; null when they hold none.
QMimeData *mimeData(const QModelIndexList &indexes);
// The lowest row a drop names, as read() reads it; -1 when the drop is not such a payload or is
// refused by read().
int firstDroppedRow(const QMimeData *data, int rowCount);

} // namespace InternalIndex
