#pragma once

#include "util/mem/Allocator.h"

#include <atomic>

namespace Mem {

// One run of bytes: owned (allocated and freed with the block) or unowned (somebody else's).
class Block
{
public:
    // An owned block of size bytes, through the installed allocator.
    explicit Block(qint32 size);
    // An unowned block over the caller's bytes.
    Block(unsigned char *start, qint32 size);
    virtual ~Block();

    static Block *allocate(qint32 size);
    static Block *unowned(unsigned char *start, qint32 size);

    qint32 size() const { return m_size; }
    bool isOwned() const { return m_owned; }
    unsigned char *startPtr() { return m_start; }
    const unsigned char *startPtr() const { return m_start; }

    // Installs the allocator of all later allocations; null removes it. A block is freed
    // through the allocator that made it, whatever is installed by then, so an allocator
    // stays alive while blocks it made do.
    static void setAllocator(Allocator *allocator);
    static Allocator *allocator() { return s_allocator.load(); }

private:
    Q_DISABLE_COPY(Block)

    bool m_owned = false;
    unsigned char *m_start = nullptr;
    qint32 m_size = 0;
    Allocation m_allocation;
    // The installed allocator that made the bytes; null for a temporary basic allocator.
    Allocator *m_allocator = nullptr;

    static std::atomic<Allocator *> s_allocator;
};

} // namespace Mem
