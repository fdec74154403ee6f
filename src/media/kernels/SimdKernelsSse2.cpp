// The SSE2 forms of the conversion kernels (the x86-64 baseline).
#include "media/kernels/SimdKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace Media {
namespace Simd {

namespace {
#include "media/kernels/SimdKernels.inc"
} // namespace

const KernelTable &sse2Table()
{
    static const KernelTable table = makeTable<V128>();
    return table;
}

} // namespace Simd
} // namespace Media
