#pragma once

#include "util/mem/Allocator.h"

namespace Mem {

// Heap allocations, with live counts that can be logged.
class BasicAllocator : public Allocator
{
public:
    BasicAllocator();

    Allocation allocate(qint32 size) override;
    void deallocate(const Allocation &allocation) override;

    qint64 allocated() const { return m_allocated; }
    qint32 liveCount() const { return m_count; }
    void logStats() const;
    void enableLogging(bool enable) { m_logging = enable; }

private:
    // 64-bit: the live total of a long-lived allocator can pass 2 GB.
    qint64 m_allocated = 0;
    qint32 m_count = 0;
    bool m_logging = false;
};

} // namespace Mem
