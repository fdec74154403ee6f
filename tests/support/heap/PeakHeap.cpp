/*
 * Counts the heap use of the whole process by standing in the path of its allocations: in a
 * sanitized build through the sanitizer's hooks, otherwise by defining malloc and its relatives
 * over the C library's own entry points. Both ways end in allocated() and released(), which adjust
 * process-wide atomic counters while a measure is open. The PeakHeap constructor zeroes these
 * counters and opens the measure and the destructor closes it, so two overlapping measures would
 * disturb each other.
 */
#include "PeakHeap.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PEAK_HEAP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PEAK_HEAP_SANITIZED 1
#endif

namespace {

// Constant-initialised, so allocations made before any constructor has run can read it.
std::atomic<bool> measuring {false};
// Signed, as releasing a block from before the measure can take it below zero.
std::atomic<qint64> held {0};
std::atomic<qint64> highest {0};
std::atomic<qint64> total {0};

void allocated(std::size_t size)
{
    if (!measuring.load(std::memory_order_relaxed))
        return;
    total.fetch_add(qint64(size), std::memory_order_relaxed);
    const qint64 now = held.fetch_add(qint64(size), std::memory_order_relaxed) + qint64(size);
    qint64 top = highest.load(std::memory_order_relaxed);
    // A failed exchange reloads top: with now 150 and top 100, another thread's 170 makes the
    // exchange fail and ends the loop, leaving 170.
    while (now > top && !highest.compare_exchange_weak(top, now, std::memory_order_relaxed)) { }
}

void released(std::size_t size)
{
    if (measuring.load(std::memory_order_relaxed))
        held.fetch_sub(qint64(size), std::memory_order_relaxed);
}

} // namespace

#ifdef PEAK_HEAP_SANITIZED

// The sanitizer runtime's allocator interface, as clang's and GCC's runtimes export it.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void *, std::size_t), void (*free_hook)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *pointer);
}

namespace {

void onMalloc(const volatile void *, std::size_t size)
{
    allocated(size);
}

void onFree(const volatile void *pointer)
{
    if (pointer)
        released(__sanitizer_get_allocated_size(pointer));
}

// The sanitizer's runtime calls these round every allocation once they are installed.
[[maybe_unused]] const int installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

} // namespace

#else

#include <malloc.h>

// The C library's own entry points, under the names it exports them by.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void *__libc_valloc(std::size_t size);
void *__libc_pvalloc(std::size_t size);
void __libc_free(void *pointer);
}

namespace {

void *counted(void *pointer)
{
    // Counts the usable size, since free can learn no other: a malloc(10) that yields 24 usable
    // bytes adds 24 here and takes off 24 later.
    if (pointer)
        allocated(malloc_usable_size(pointer));
    return pointer;
}

} // namespace

// Every allocation of the program, the libraries' included, comes here first.
extern "C" {

void *malloc(std::size_t size)
{
    return counted(__libc_malloc(size));
}

void *calloc(std::size_t count, std::size_t size)
{
    return counted(__libc_calloc(count, size));
}

void *realloc(void *pointer, std::size_t size)
{
    const std::size_t before = pointer ? malloc_usable_size(pointer) : 0;
    void *const moved = __libc_realloc(pointer, size);
    // A failed realloc leaves the old block alive, so it stays counted. The old size comes off
    // before the new one is added, which keeps the two from adding up in the peak.
    if (moved || size == 0)
        released(before);
    return counted(moved);
}

void *reallocarray(void *pointer, std::size_t count, std::size_t size)
{
    // A product that overflows would ask for too small a block; the old block stays as it was.
    if (size != 0 && count > std::size_t(-1) / size)
        return nullptr;
    return realloc(pointer, count * size);
}

void *memalign(std::size_t alignment, std::size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **result, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void *const pointer = __libc_memalign(alignment, size);
    if (!pointer && size != 0)
        return 12; // ENOMEM
    *result = counted(pointer);
    return 0;
}

void *valloc(std::size_t size)
{
    return counted(__libc_valloc(size));
}

void *pvalloc(std::size_t size)
{
    return counted(__libc_pvalloc(size));
}

void free(void *pointer)
{
    // The size has to be read while the block still exists.
    if (pointer)
        released(malloc_usable_size(pointer));
    __libc_free(pointer);
}
}

#endif

PeakHeap::PeakHeap()
{
    held.store(0);
    highest.store(0);
    total.store(0);
    // Opened last, so that counting starts from zeroed counters.
    measuring.store(true);
}

PeakHeap::~PeakHeap()
{
    measuring.store(false);
}

qint64 PeakHeap::peak() const
{
    return highest.load();
}

qint64 PeakHeap::allocated() const
{
    return total.load();
}
