#pragma once

#include "util/mem/Allocator.h"

#include <atomic>

namespace Mem {

// Heap allocations, with live counts that can be logged. Blocks are made and freed on any
// thread, so the counts are atomic.
class BasicAllocator : public Allocator
{
public:
    BasicAllocator();

    Allocation allocate(qint32 size) override;
    void deallocate(const Allocation &allocation) override;

    qint64 allocated() const { return m_allocated.load(std::memory_order_relaxed); }
    qint32 liveCount() const { return m_count.load(std::memory_order_relaxed); }
    void logStats() const;
    void enableLogging(bool enable) { m_logging.store(enable, std::memory_order_relaxed); }

private:
    void logStats(qint32 count, qint64 allocated) const;

    // 64-bit: the live total of a long-lived allocator can pass 2 GB.
    std::atomic<qint64> m_allocated {0};
    std::atomic<qint32> m_count {0};
    std::atomic<bool> m_logging {false};
};

} // namespace Mem
