#pragma once

// The most heap a stretch of code held at once beyond what was held when it began: every
// allocation and release of the process is counted while a measure is open. Linked as objects
// into the test programs that use it, for it stands in front of the C library's allocator (or
// hooks the sanitizer's), so other programs keep theirs untouched.

#include <QtGlobal>

class PeakHeap
{
public:
    // Opens the measure; one at a time.
    PeakHeap();
    ~PeakHeap();
    PeakHeap(const PeakHeap &) = delete;
    PeakHeap &operator=(const PeakHeap &) = delete;

    // Bytes, requested or usable as the allocator counts them, at the highest point so far.
    qint64 peak() const;
    // Bytes allocated so far, however soon released: the heap's traffic, which grows with the
    // work done where the peak need not (a text made and dropped again for each record).
    qint64 allocated() const;

    // The peak of the work; what it leaves allocated counts.
    template<typename Work>
    static qint64 of(Work &&work)
    {
        const PeakHeap heap;
        work();
        return heap.peak();
    }
    // The traffic of the work.
    template<typename Work>
    static qint64 allocatedBy(Work &&work)
    {
        const PeakHeap heap;
        work();
        return heap.allocated();
    }
};
