/*
 * Takes blocks from the heap and gives them back, keeping a live count and a byte total. Both
 * paths update the counters first and then pass their own results to logStats, which writes only
 * while logging is enabled.
 */
#include "util/mem/BasicAllocator.h"
#include "LibraryLogging.h"

#include "util/files/FileSize.h"

#include <QDebug>

#include <new>

namespace Mem {

BasicAllocator::BasicAllocator()
    : Allocator(QStringLiteral("basic"))
{
}

Allocation BasicAllocator::allocate(qint32 size)
{
    // A negative size is refused before it reaches new. Size 0 gives a non-null pointer, so it
    // counts as a live block and must be deallocated too.
    unsigned char *bytes = size >= 0 ? new (std::nothrow) unsigned char[size] : nullptr;
    if (!bytes) {
        qCWarning(lcLibrary) << "Mem::BasicAllocator: cannot allocate" << size << "bytes";
        return Allocation();
    }
    // The values after this thread's change go to the log, not what other threads made of them since.
    const qint32 count = m_count.fetch_add(1, std::memory_order_relaxed) + 1;
    const qint64 allocated = m_allocated.fetch_add(size, std::memory_order_relaxed) + size;
    logStats(count, allocated);
    return Allocation(bytes, size, 0);
}

void BasicAllocator::deallocate(const Allocation &allocation)
{
    // A failed allocation was not counted, so giving it back must not lower the counts.
    if (!allocation.pointer)
        return;
    const qint32 count = m_count.fetch_sub(1, std::memory_order_relaxed) - 1;
    const qint64 allocated = m_allocated.fetch_sub(allocation.size, std::memory_order_relaxed) - allocation.size;
    logStats(count, allocated);
    delete[] allocation.pointer;
}

void BasicAllocator::logStats() const
{
    logStats(liveCount(), allocated());
}

void BasicAllocator::logStats(qint32 count, qint64 allocated) const
{
    if (!m_logging.load(std::memory_order_relaxed))
        return;
    // An instance can free a block that another one made, as Block does with its temporary
    // allocators, so its total can drop below zero. Without the clamp, -100 would become a huge
    // unsigned number.
    qCDebug(lcLibrary).noquote() << name() << count
                                 << FileSize::toString(quint64(qMax<qint64>(allocated, 0)), FileSize::Base1024, 2);
}

} // namespace Mem
