/*
 * Turns dragged table rows into a byte payload and, at the drop, back into row numbers. mimeData
 * chains draggedRows and write. firstDroppedRow checks the format, has read validate the bytes
 * against the table's current row count, and reduces the result to one row.
 */
#include "ui/widgets/InternalIndex.h"
#include "LibraryLogging.h"
#include "model/dragexport/FormatBound.h"

#include <QDataStream>
#include <QMimeData>

#include <algorithm>

namespace InternalIndex {

QString mimeType()
{
    return QStringLiteral("application/internal-index");
}

QList<int> draggedRows(const QModelIndexList &indexes)
{
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        // A row selected in both columns arrives as two indexes but is listed once.
        if ((index.column() == 0 || index.column() == 1) && !rows.contains(index.row()))
            rows << index.row();
    }
    return rows;
}

QByteArray write(const QList<int> &rows)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The count goes first because read needs it to know how many rows follow: rows 2 and 5 become
    // 12 bytes holding 2, 2, 5.
    out << qint32(rows.size());
    for (int row : rows)
        out << qint32(row);
    return payload;
}

QList<int> read(const QByteArray &payload, int rowCount)
{
    QDataStream in(payload);
    qint32 count = 0;
    in >> count;
    // A payload shorter than four bytes ends up here.
    if (in.status() != QDataStream::Ok) {
        qCWarning(lcLibrary) << "internal index: no count in" << payload.size() << "bytes";
        return {};
    }
    if (count < 0) {
        qCWarning(lcLibrary) << "internal index: negative count" << count;
        return {};
    }
    // Four bytes a row: a larger count is not what a table wrote, and is never looped over.
    const qint64 room = (qint64(payload.size()) - qint64(sizeof(qint32))) / qint64(sizeof(qint32));
    // With 12 bytes the room is (12 - 4) / 4 = 2 rows, so a count of 3 is refused before reserve
    // allocates for it.
    if (count > room) {
        qCWarning(lcLibrary) << "internal index: count" << count << "beyond the data of" << room << "rows";
        return {};
    }
    QList<int> rows;
    rows.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        qint32 row = 0;
        in >> row;
        if (in.status() != QDataStream::Ok)
            return {};
        // One bad row rejects the whole payload, including the rows already read.
        if (row < 0 || row >= rowCount) {
            qCWarning(lcLibrary) << "internal index: row" << row << "outside the table of" << rowCount;
            return {};
        }
        rows << row;
    }
    return rows;
}

QMimeData *mimeData(const QModelIndexList &indexes)
{
    const QList<int> rows = draggedRows(indexes);
    if (rows.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(mimeType(), write(rows));
    FormatBound::keepWithin(data);
    return data;
}

int firstDroppedRow(const QMimeData *data, int rowCount)
{
    if (!data || !data->hasFormat(mimeType()))
        return -1;
    const QList<int> rows = read(data->data(mimeType()), rowCount);
    // Rows 5, 2 give 2. A valid payload with a count of 0 gives -1 too.
    return rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

} // namespace InternalIndex
