#include "util/mem/Block.h"
#include "LibraryLogging.h"

#include "util/mem/BasicAllocator.h"

#include <QDebug>

namespace Mem {

std::atomic<Allocator *> Block::s_allocator {nullptr};

Block::Block(qint32 size)
    : m_owned(true)
    , m_size(size)
{
    m_allocator = s_allocator.load();
    if (m_allocator) {
        m_allocation = m_allocator->allocate(size);
    } else {
        BasicAllocator basic;
        m_allocation = basic.allocate(size);
    }
    m_start = m_allocation.pointer;
    // A failed allocation leaves an empty block, so no view can reach bytes that are not there.
    if (!m_start)
        m_size = 0;
}

Block::Block(unsigned char *start, qint32 size)
    : m_owned(false)
    , m_start(start)
    , m_size(size)
{
    if (size < 0 || (!start && size != 0)) {
        qCWarning(lcLibrary) << "Mem::Block: unowned block of" << size << "bytes at" << static_cast<void *>(start)
                             << "made empty";
        m_size = 0;
    }
}

Block::~Block()
{
    if (!m_owned || !m_allocation.pointer)
        return;
    // Handed back to the allocator that made it: another one may keep its memory otherwise.
    if (m_allocator) {
        m_allocator->deallocate(m_allocation);
    } else {
        BasicAllocator basic;
        basic.deallocate(m_allocation);
    }
}

Block *Block::allocate(qint32 size)
{
    return new Block(size);
}

Block *Block::unowned(unsigned char *start, qint32 size)
{
    return new Block(start, size);
}

void Block::setAllocator(Allocator *allocator)
{
    Allocator *old = s_allocator.exchange(allocator);
    if (old)
        qCDebug(lcLibrary) << "Allocator: replacing:" << old->name();
    if (allocator)
        qCDebug(lcLibrary) << "Allocator: new allocator:" << allocator->name();
}

} // namespace Mem
