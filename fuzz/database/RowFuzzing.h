#pragma once

// Database rows made from fuzzed bytes, as the driver hands them to the table readers.
#include <QByteArray>
#include <QList>
#include <QVariant>

// The bytes as rows (split at "\n") of cells (split at "|"). A cell starting with byte 1 is
// NULL, one starting with byte 2 is the number the rest spells, one starting with byte 3 is the
// rest as bytes (a BLOB); any other is text.
inline QVariant fuzzedCell(const QByteArray &cell)
{
    if (cell.startsWith('\x01'))
        return QVariant(QVariant::String);
    if (cell.startsWith('\x02'))
        return cell.mid(1).toLongLong();
    if (cell.startsWith('\x03'))
        return cell.mid(1);
    return QString::fromUtf8(cell);
}

inline QList<QList<QVariant>> fuzzedRows(const QByteArray &bytes)
{
    QList<QList<QVariant>> rows;
    for (const QByteArray &line : bytes.split('\n')) {
        QList<QVariant> row;
        for (const QByteArray &cell : line.split('|'))
            row << fuzzedCell(cell);
        rows << row;
    }
    return rows;
}
