#pragma once

#include <QDataStream>
#include <QIODevice>
#include <QList>

// Reads a list in the form Qt writes it (a 32-bit count, then the elements). Qt's own reader
// reserves room for as many elements as the count claims before it reads one, so a count from
// outside can ask for gigabytes; this one grows the list as elements arrive. A failed element
// empties the list, as with Qt's reader.
template<typename T>
QDataStream &readCheckedList(QDataStream &stream, QList<T> &list)
{
    list.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        T element;
        stream >> element;
        if (stream.status() != QDataStream::Ok) {
            list.clear();
            break;
        }
        list.append(element);
    }
    return stream;
}

// Whether a count read from the stream can stand for that many elements of at least
// minimumBytes each in what the stream still holds, so that room for them can be made before
// they are read. A sequential device cannot tell what is still to come: elements are then read
// as they arrive, and the count always fits.
inline bool countFitsStream(QDataStream &stream, qint64 count, qint64 minimumBytes)
{
    QIODevice *device = stream.device();
    if (!device || count < 0)
        return false;
    if (device->isSequential())
        return true;
    return count <= device->bytesAvailable() / minimumBytes;
}

// Reads count elements (a count read from the stream) and appends them to the list. The count is
// first checked against the bytes left, each element taking at least minimumBytes: a count they
// cannot hold is corrupt data, and nothing is read or reserved. An element that fails removes
// what this read appended. A count of 0 or less reads nothing.
template<typename T>
QDataStream &appendCountedElements(QDataStream &stream, QList<T> &list, qint64 count, qint64 minimumBytes)
{
    if (stream.status() != QDataStream::Ok || count <= 0)
        return stream;
    if (!countFitsStream(stream, count, minimumBytes)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    const int start = list.size();
    // Room for a million at most: larger lists grow as they are read.
    if (!stream.device()->isSequential())
        list.reserve(start + int(qMin<qint64>(count, 1 << 20)));
    for (qint64 i = 0; i < count; ++i) {
        T element;
        stream >> element;
        if (stream.status() != QDataStream::Ok) {
            list.erase(list.begin() + start, list.end());
            break;
        }
        list.append(element);
    }
    return stream;
}
