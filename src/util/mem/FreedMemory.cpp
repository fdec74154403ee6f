/*
 * Asks glibc to release its free heap memory; elsewhere the call does nothing.
 */
#include "util/mem/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Mem {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace Mem
