#pragma once

#include "util/binary/Reader.h"

#include <memory>
#include <vector>

namespace Mov {

// The byte size of each sample ("stsz"): one constant size, or a size per sample. Listed sizes
// keep a running sum every few samples, so the bytes of any range are added up from the
// nearest sums instead of sample by sample. Movie fragments extend either form: samples of the
// constant size are counted, and the first of another size starts a list after them.
class SampleSizeTable
{
public:
    SampleSizeTable(int constantSize, int sampleCount);
    virtual ~SampleSizeTable();

    // The contents of an "stsz" atom; null when they cannot be read, a size is negative or the
    // count of listed sizes does not fit in the atom.
    static std::unique_ptr<SampleSizeTable> readFromStsz(Binary::Reader reader);

    // A listed size while fewer than the sample count are listed; refused with a warning under
    // a constant size, when all are listed, or when negative.
    void add(int size);
    // Fragment samples of one size: counted under a constant size they have (a table without
    // samples takes the first size as its constant), listed otherwise. When the size does not
    // matter (the sample table answers with a size of its own) they extend the constant part
    // whatever its size. Refused with a warning for a negative size or past the largest count.
    void addFragment(int size, int count = 1, bool sizeMatters = true);

    int sampleCount() const { return m_sampleCount; }
    // The size of the first samples (all of them unless fragments added others); 0 when listed.
    int constantSize() const { return m_constantSize; }
    // 0 with a warning outside the samples.
    int sizeOfSample(int index) const;
    // The bytes of the samples first to end (exclusive); samples outside the table add 0, with
    // one warning for the call.
    qint64 sizeOfRange(int first, int end) const;

private:
    // Warns for a size that cannot be listed: under a constant size, or negative.
    bool refuses(int size) const;
    void append(int size);
    // The sum of the listed sizes before the index (0 <= index <= listed).
    qint64 sumBefore(int index) const;
    // The bytes of the samples first to end (exclusive) of the list after the constant part,
    // counted from the list's start.
    qint64 listedRange(int first, int end) const;

    int m_constantSize = 0;
    // How many first samples have the constant size; the listed sizes follow them.
    int m_constantCount = 0;
    int m_sampleCount = 0;
    std::vector<qint32> m_sizes;
    // m_sums[k] is the sum of the sizes before sample k * SumStride.
    std::vector<qint64> m_sums;
};

} // namespace Mov
