#pragma once

#include <QDataStream>
#include <QFlags>

// The stream form of the ingest enumerations and their sets: one signed 32-bit integer. Reading
// stores whatever number arrives; a stream that fails leaves 0.
namespace Ingest::EnumStream {

template<typename E>
QDataStream &write(QDataStream &stream, E value)
{
    return stream << qint32(value);
}

template<typename E>
QDataStream &read(QDataStream &stream, E &value)
{
    qint32 number = 0;
    stream >> number;
    value = E(number);
    return stream;
}

template<typename E>
QDataStream &write(QDataStream &stream, QFlags<E> value)
{
    return stream << qint32(value);
}

template<typename E>
QDataStream &read(QDataStream &stream, QFlags<E> &value)
{
    qint32 number = 0;
    stream >> number;
    value = QFlags<E>(QFlag(number));
    return stream;
}

} // namespace Ingest::EnumStream

// Defines the two stream operators of a type declared in the enclosing namespace.
#define INGEST_STREAM_AS_INT32(Type)                                                                                   \
    QDataStream &operator<<(QDataStream &stream, const Type &value)                                                    \
    {                                                                                                                  \
        return EnumStream::write(stream, value);                                                                       \
    }                                                                                                                  \
    QDataStream &operator>>(QDataStream &stream, Type &value)                                                          \
    {                                                                                                                  \
        return EnumStream::read(stream, value);                                                                        \
    }
