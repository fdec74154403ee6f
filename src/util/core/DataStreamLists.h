#pragma once

#include <QDataStream>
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
