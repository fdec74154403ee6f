#pragma once

// The harness of the kernel benchmarks: whole frames at 1080p and UHD, converted on one
// thread or in bands, beside the peers (libswscale, libyuv) and a memory copy of the bytes the
// conversion writes (the floor), all in one run. Each benchmark is named
// "<conversion>/<size>/bands:<n>/<implementation>"; the shared runner repeats them in random
// order and ends with the ratio of our time to every other implementation of the group, and of
// our four bands to our one band. Figures come from a Release build.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace KernelBench {

struct Size
{
    const char *name;
    int width;
    int height;
};

// 1080p and UHD.
const QVector<Size> &frameSizes();
// Band counts to run: 1 (the calling thread) and 4.
const QVector<int> &bandCounts();

// Converts lines first to first + count - 1 of a frame.
using LineWork = std::function<void(int first, int count)>;

// Runs work over `lines` lines in `bands` bands of the band engine (1 on the calling thread).
void runInBands(int lines, int bands, const LineWork &work);

// A frame buffer of seeded bytes, allocated on first use so that a filtered run allocates only
// what it converts.
QByteArray randomFrameBytes(qint64 count, quint32 seed);

// One implementation of one conversion at one size: made once (set-up, allocations and
// peer contexts outside the timing), then run once per iteration in the given band count.
using Setup = std::function<LineWork(const Size &size, int bands)>;

// Registers "<conversion>/<size>/bands:<n>/<implementation>" for every size and band count.
void registerConversion(const QString &conversion, const QString &implementation, const Setup &setup);
// Our kernel as "ours" (the best code path of the processor) and "ours-scalar" (the scalar
// path, forced while the work lives): setup gets the forcing to keep alive in its work.
using OursSetup = std::function<LineWork(const Size &size, const std::shared_ptr<void> &forcedPath)>;
void registerOurs(const QString &conversion, const OursSetup &setup);
// The floor: a copy of `bytesPerPixel` bytes per pixel (the bytes the conversion writes),
// registered as the implementation "memcpy".
void registerCopyFloor(const QString &conversion, double bytesPerPixel);

// Runs the benchmarks with the console output and the ratio table after it.
int runAndReport(int argc, char **argv);

} // namespace KernelBench
