#pragma once

#include "util/core/DataStreamLists.h"
#include "util/json/VariantBody.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <type_traits>

// How values cross the connection: Qt's data stream at Qt 5.15's version, big-endian, each type
// with its own operators. Lists and variants from the wire are read with the checked readers,
// which allocate only as elements arrive.
namespace QRPC::Wire {

inline void prepare(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_5_15);
}

template<typename T>
void read(QDataStream &stream, T &value)
{
    stream >> value;
}

// A record type whose list form is its own (a signed count, say) specialises this to true; its
// lists are then read with their own operator, which must bound the count by the bytes left.
template<typename T>
struct HasOwnListReader : std::false_type
{
};

template<typename T>
void read(QDataStream &stream, QList<T> &list)
{
    if constexpr (HasOwnListReader<T>::value) {
        list.clear();
        stream >> list;
    } else {
        readCheckedList(stream, list);
    }
}

inline void read(QDataStream &stream, QStringList &list)
{
    readCheckedList(stream, static_cast<QList<QString> &>(list));
}

inline void read(QDataStream &stream, QVariant &value)
{
    Util::readCheckedVariant(stream, value);
}

// The payload of a request: the method index, then the arguments in order.
template<typename... Args>
QByteArray request(qint32 index, const Args &...args)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    prepare(stream);
    stream << index;
    if constexpr (sizeof...(Args) > 0)
        (stream << ... << args);
    return payload;
}

} // namespace QRPC::Wire
