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

    // Installs the allocator of all later allocations and releases of owned blocks; null removes it.
    static void setAllocator(Allocator *allocator);
    static Allocator *allocator() { return s_allocator.load(); }

private:
    Q_DISABLE_COPY(Block)

    bool m_owned = false;
    unsigned char *m_start = nullptr;
    qint32 m_size = 0;
    Allocation m_allocation;

    static std::atomic<Allocator *> s_allocator;
};

} // namespace Mem
