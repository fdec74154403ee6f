#pragma once

#include <QVector>

#include <functional>

namespace Media {

// Lines first to first + count - 1 of a picture, as one task handles them.
struct LineBand
{
    int first = 0;
    int count = 0;

    bool operator==(const LineBand &other) const { return first == other.first && count == other.count; }
};

// Runs a kernel over horizontal bands of whole lines, one task per band on Qt's global thread
// pool, and returns when every band has finished, so no task outlives the call. The band
// count follows the picture's width, not the number of cores: the base count up to 720 pixels,
// twice that up to 1920 and four times above. Bands write disjoint lines, so a kernel's
// result does not depend on the band count or on the order the pool runs the tasks.
class Bands
{
public:
    using LineTask = std::function<void(int firstLine, int lineCount)>;

    // The band count for a governing width and a base count (2 for most kernels, 4 for the
    // 10-bit packed ones); the test override when one is set.
    static int countForWidth(int width, int base);

    // lineTotal lines in bandCount bands of lineTotal / bandCount lines; the last band takes
    // the remainder (and all lines when there are fewer lines than bands).
    static QVector<LineBand> split(int lineTotal, int bandCount);
    // The same with every band starting on an even line (for pictures whose two fields are
    // stored one after the other). Bands that the even rounding would push past the last line
    // are clipped to the picture, so no line is written twice or outside it.
    static QVector<LineBand> splitOnEvenLines(int lineTotal, int bandCount);

    // Runs task once per band and waits for the bands in order. A single band runs on the
    // calling thread.
    static void run(const QVector<LineBand> &bands, const LineTask &task);
    // split() and run() in one.
    static void run(int lineTotal, int bandCount, const LineTask &task);
    // task(0) to task(count - 1), independent pieces of work, one band each (the codec kit's
    // task runner).
    static void runEach(int count, const std::function<void(int index)> &task);

    // The override in force: 0 when the program's counts apply.
    static int bandCountOverride();

private:
    friend class ScopedBandCount;
    static void setBandCountOverride(int count);
};

// For tests and benchmarks only: while it lives, every banded kernel runs in this many bands
// (1 runs on the calling thread). Not for the program, which keeps the counts by width.
class ScopedBandCount
{
public:
    explicit ScopedBandCount(int count);
    ~ScopedBandCount();
    ScopedBandCount(const ScopedBandCount &) = delete;
    ScopedBandCount &operator=(const ScopedBandCount &) = delete;

private:
    int m_previous;
};

} // namespace Media
