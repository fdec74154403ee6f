/*
 * Picks the widest vector path once from the processor's features and keeps the path in force in
 * one process-wide atomic, which activeTable() turns into a table of routines. ScopedKernelPath
 * overwrites that value and puts back the one it found, so nested scopes must end in reverse
 * order.
 */
#include "media/kernels/KernelPath.h"

#include "media/kernels/SimdKernels.h"

#include <QString>

#include <atomic>

namespace Media {

namespace {

KernelPath detectBestPath()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return KernelPath::Avx2;
    return KernelPath::Sse2;
}

std::atomic<int> &activePath()
{
    static std::atomic<int> path {int(bestKernelPath())};
    return path;
}

} // namespace

KernelPath bestKernelPath()
{
    static const KernelPath best = detectBestPath();
    return best;
}

KernelPath activeKernelPath()
{
    return KernelPath(activePath().load(std::memory_order_relaxed));
}

QString kernelPathName(KernelPath path)
{
    switch (path) {
    case KernelPath::Scalar:
        return QStringLiteral("scalar");
    case KernelPath::Sse2:
        return QStringLiteral("sse2");
    case KernelPath::Avx2:
        return QStringLiteral("avx2");
    }
    return QString();
}

ScopedKernelPath::ScopedKernelPath(KernelPath path)
    : m_previous(activeKernelPath())
{
    // The enum values rise with vector width, so the minimum caps the request: Avx2 (2) on a
    // processor whose best is Sse2 (1) stores 1.
    activePath().store(int(qMin(int(path), int(bestKernelPath()))));
}

ScopedKernelPath::~ScopedKernelPath()
{
    activePath().store(int(m_previous));
}

namespace Simd {

const KernelTable *activeTable()
{
    switch (activeKernelPath()) {
    case KernelPath::Avx2:
        return &avx2Table();
    case KernelPath::Sse2:
        return &sse2Table();
    case KernelPath::Scalar:
        break;
    }
    return nullptr;
}

} // namespace Simd

} // namespace Media
