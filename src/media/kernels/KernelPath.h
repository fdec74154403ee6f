#pragma once

class QString;

namespace Media {

namespace Simd {
struct KernelTable;
}

// The code paths of the conversion kernels: the scalar formulas, and vector forms chosen at
// run time by what the processor offers. All paths give the same bytes.
enum class KernelPath : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// The widest path this processor runs.
KernelPath bestKernelPath();
// The path the kernels take now: the best one unless a test or benchmark forced another.
KernelPath activeKernelPath();
QString kernelPathName(KernelPath path);

// For tests and benchmarks: while it lives the kernels take this path, or the best the
// processor has when it lacks the one asked for.
class ScopedKernelPath
{
public:
    explicit ScopedKernelPath(KernelPath path);
    ~ScopedKernelPath();
    ScopedKernelPath(const ScopedKernelPath &) = delete;
    ScopedKernelPath &operator=(const ScopedKernelPath &) = delete;

private:
    KernelPath m_previous;
};

namespace Simd {
// The vector routines of the active path; null on the scalar path.
const KernelTable *activeTable();
} // namespace Simd

} // namespace Media
