#pragma once

// Records written into containers of their own kind nested many deep, and the same records side
// by side in one container: a reader holds each record once, whatever the nesting.

#include <QByteArray>
#include <QList>

namespace NestedXml {

// Where the records of a level end: an equal share each, or all at the deepest.
inline int shareEnd(int level, int depth, int count, bool atBottom)
{
    if (level + 1 == depth)
        return count;
    return atBottom ? 0 : int(qint64(count) * (level + 1) / depth);
}

// The records in order over depth containers, one inside the next: each level holds its share
// before the container inside it, or with atBottom the deepest holds them all. A "%1" in open
// stands for the level, from 0.
inline QByteArray nested(
    const QByteArray &open, const QByteArray &close, int depth, const QList<QByteArray> &records, bool atBottom = false)
{
    QByteArray bytes;
    int next = 0;
    for (int level = 0; level < depth; ++level) {
        bytes += QByteArray(open).replace("%1", QByteArray::number(level));
        for (const int end = shareEnd(level, depth, records.size(), atBottom); next < end; ++next)
            bytes += records.at(next);
    }
    for (int level = 0; level < depth; ++level)
        bytes += close;
    return bytes;
}

// The containers of nested, each closed before the next opens, with the same shares.
inline QByteArray sideBySide(
    const QByteArray &open, const QByteArray &close, int depth, const QList<QByteArray> &records, bool atBottom = false)
{
    QByteArray bytes;
    int next = 0;
    for (int level = 0; level < depth; ++level) {
        QByteArray share;
        for (const int end = shareEnd(level, depth, records.size(), atBottom); next < end; ++next)
            share += records.at(next);
        bytes += nested(QByteArray(open).replace("%1", QByteArray::number(level)), close, 1, {share});
    }
    return bytes;
}

// The same records in one container.
inline QByteArray flat(const QByteArray &open, const QByteArray &close, const QList<QByteArray> &records)
{
    return nested(open, close, 1, records);
}

// count records made by the function of their number.
template<typename Make>
QList<QByteArray> records(int count, Make make)
{
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list << make(i);
    return list;
}

} // namespace NestedXml
