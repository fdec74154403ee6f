#pragma once

#include "util/binary/Reader.h"
#include "util/core/Maybe.h"

#include <memory>
#include <vector>

namespace Mov {

// A set of 1-based sample numbers, as the sync ("stss") and partial-sync ("stps") atoms list
// them.
class SyncSampleTableBase
{
public:
    virtual ~SyncSampleTableBase();

    // The contents of the atom; false when they cannot be read or the count does not fit.
    bool read(Binary::Reader reader);
    // Adds the number unless it is there.
    void add(int number);
    // Every number from 1 to the count is in, without a list of them (the samples of a table
    // without sync samples that fragments extend).
    void addAllUpTo(int count) { m_allUpTo = qMax(m_allUpTo, count); }
    bool contains(int number) const;
    // The largest number at or below the given one, and the smallest at or above it.
    Maybe<int> lastAtOrBefore(int number) const;
    Maybe<int> firstAtOrAfter(int number) const;

private:
    // Sorted, without repeats; the numbers up to m_allUpTo are in besides.
    std::vector<qint32> m_numbers;
    int m_allUpTo = 0;
};

class SyncSampleTable : public SyncSampleTableBase
{
public:
    ~SyncSampleTable() override;
    static std::unique_ptr<SyncSampleTable> readFromStss(Binary::Reader reader);
};

class PartialSyncSampleTable : public SyncSampleTableBase
{
public:
    ~PartialSyncSampleTable() override;
    static std::unique_ptr<PartialSyncSampleTable> readFromStps(Binary::Reader reader);
};

} // namespace Mov
