// The AVX2 forms of the conversion kernels. This file alone is compiled with AVX2 code
// generation (and without the precompiled Qt headers), and includes no header with inline
// code that the rest of the program shares, so no AVX2 instruction leaks into code that runs
// on processors without it. Callers reach it only after checking the processor.
#include "media/kernels/SimdKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#ifndef __AVX2__
#error "SimdKernelsAvx2.cpp must be compiled with AVX2 code generation"
#endif

namespace Media {
namespace Simd {

namespace {
#include "media/kernels/SimdKernels.inc"
} // namespace

const KernelTable &avx2Table()
{
    static const KernelTable table = makeTable<V256>();
    return table;
}

} // namespace Simd
} // namespace Media
