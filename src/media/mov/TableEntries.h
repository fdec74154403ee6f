#pragma once

// How the table atoms of a sample table read their entries and keep their runs (internal to this
// library).

#include "util/binary/Reader.h"

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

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

// A table atom read into a new table: the count, then each entry handed to take(table, entry).
// Null when the count cannot be read or does not fit, or take refuses an entry.
template<typename Table, typename Take>
std::unique_ptr<Table> readTable(Binary::Reader reader, int entrySize, const char *owner, Take take)
{
    const Maybe<qint32> count = readCount(reader);
    if (!count)
        return nullptr;
    std::unique_ptr<Table> table(new Table);
    if (!read(reader, count.value(), entrySize, owner, [&](const uchar *entry) { return take(*table, entry); }))
        return nullptr;
    return table;
}

// Runs kept in strictly rising order of a key (their first sample, or their start time): the
// run whose key is the last at or before the value, or null when the first run starts after it.
template<typename Run, typename Key, typename Value>
const Run *runAtOrBefore(const std::vector<Run> &runs, Key Run::*key, Value value)
{
    const auto after = std::upper_bound(
        runs.begin(), runs.end(), value, [key](const Value &v, const Run &run) { return v < run.*key; });
    return after == runs.begin() ? nullptr : &*(after - 1);
}

// Appends the run; one that starts at the last run's key replaces it (that run covered nothing).
template<typename Run, typename Key>
void appendRun(std::vector<Run> &runs, Key Run::*key, const Run &run)
{
    if (!runs.empty() && runs.back().*key == run.*key)
        runs.back() = run;
    else
        runs.push_back(run);
}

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
