#include "MovedBytes.h"

#include <atomic>
#include <cstddef>
#include <strings.h>

namespace {

std::atomic<bool> counting {false};
std::atomic<qint64> movedSoFar {0};

// The C library's move under its other name, which no sanitizer takes over; called through a
// pointer, so that the compiler does not make it a call of memmove again.
void (*volatile const move)(const void *, void *, std::size_t) = ::bcopy;

} // namespace

extern "C" void *memmove(void *to, const void *from, std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        movedSoFar.fetch_add(qint64(size), std::memory_order_relaxed);
    move(from, to, size);
    return to;
}

MovedBytes::MovedBytes()
{
    movedSoFar.store(0);
    counting.store(true);
}

MovedBytes::~MovedBytes()
{
    counting.store(false);
}

qint64 MovedBytes::moved() const
{
    return movedSoFar.load();
}
