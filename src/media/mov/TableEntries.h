#pragma once

// How the table atoms of a sample table read their entries (internal to this library).

#include "util/binary/Reader.h"

#include <QtEndian>

#include <functional>

namespace Mov {
namespace TableEntries {

// Skips the version and flags of a table atom and reads its signed entry count; absent when
// the atom ends first.
Maybe<qint32> readCount(Binary::Reader &reader);

// Hands count entries of entrySize bytes each, in file order, to the function. A count whose
// entries the rest of the atom cannot hold is refused with a warning naming the owner, before
// anything is read or reserved, as is a function that returns false. The entries are read a
// large piece at a time, not one field per device call.
bool read(Binary::Reader &reader, qint64 count, int entrySize, const char *owner,
    const std::function<bool(const uchar *entry)> &take);

inline qint32 int32At(const uchar *bytes)
{
    return qFromBigEndian<qint32>(bytes);
}

inline quint32 uint32At(const uchar *bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

inline qint64 int64At(const uchar *bytes)
{
    return qFromBigEndian<qint64>(bytes);
}

} // namespace TableEntries
} // namespace Mov
