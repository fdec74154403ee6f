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
    unsigned char *bytes = size >= 0 ? new (std::nothrow) unsigned char[size] : nullptr;
    if (!bytes) {
        qCWarning(lcLibrary) << "Mem::BasicAllocator: cannot allocate" << size << "bytes";
        return Allocation();
    }
    ++m_count;
    m_allocated += size;
    logStats();
    return Allocation(bytes, size, 0);
}

void BasicAllocator::deallocate(const Allocation &allocation)
{
    if (!allocation.pointer)
        return;
    --m_count;
    m_allocated -= allocation.size;
    logStats();
    delete[] allocation.pointer;
}

void BasicAllocator::logStats() const
{
    if (!m_logging)
        return;
    qCDebug(lcLibrary).noquote() << name() << m_count
                                 << FileSize::toString(quint64(qMax<qint64>(m_allocated, 0)), FileSize::Base1024, 2);
}

} // namespace Mem
