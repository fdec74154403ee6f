#pragma once

// What the tests of the pixel kernels share: planes with guard bytes, seeded pictures, the code
// paths to run every kernel on, the reference rules written from the formulas, line bands, and
// the two peers (libswscale and libyuv) with the error between their output and ours.

#include "media/core/FrameSize.h"
#include "media/kernels/KernelPath.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cmath>
#include <functional>
#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
}

Q_DECLARE_METATYPE(Media::FrameSize)

namespace KernelTest {

// A plane of `lines` lines of `lineBytes` bytes, `stride` bytes apart, in memory of its own,
// with guard bytes before the first line and after the last. Every byte that is not part of a
// line (padding and guards) holds GuardByte until fillRandom() or fill() say otherwise for the
// padding. A source plane has no guard after its last line, so that a read past its end is one
// past its memory (which the address sanitizer reports).
class GuardedPlane
{
public:
    static constexpr quint8 GuardByte = 0xA5;

    GuardedPlane(qint64 lineBytes, int lines, qint64 stride = 0, int guardBefore = 64, int guardAfter = 64);
    static GuardedPlane source(qint64 lineBytes, int lines, qint64 stride = 0)
    {
        return GuardedPlane(lineBytes, lines, stride, 64, 0);
    }

    quint8 *data() { return m_memory.get() + m_guardBefore; }
    const quint8 *data() const { return m_memory.get() + m_guardBefore; }
    qint64 stride() const { return m_stride; }
    qint64 lineBytes() const { return m_lineBytes; }
    int lines() const { return m_lines; }

    // Lines (and for a source, its padding too) from a seeded sequence; guards stay.
    void fillRandom(quint32 seed);
    // Every line byte set to the value.
    void fill(quint8 value);
    QByteArray line(int n) const;
    // The lines one after the other, without padding.
    QByteArray content() const;
    void setContent(const QByteArray &bytes);
    // Whether every byte outside the lines still holds the guard byte; padding filled by
    // fillRandom() is compared with what it was filled with.
    bool guardsIntact() const;

private:
    qint64 m_lineBytes;
    int m_lines;
    qint64 m_stride;
    int m_guardBefore;
    int m_guardAfter;
    qint64 m_total;
    std::unique_ptr<quint8[]> m_memory;
    QByteArray m_outside; // the expected bytes outside the lines, in memory order
};

QByteArray randomBytes(qint64 count, quint32 seed);

// The code paths this processor runs, scalar first.
QVector<Media::KernelPath> availablePaths();
QString pathName(Media::KernelPath path);

// Widths 1 to 17, which cover every tail of the vector blocks with small pictures, and a few
// around the block sizes of 16 and 32 pixels.
QVector<int> guardWidths();
QVector<int> oddHeights();

// The reference rules, written from the formulas with plain arithmetic: floor division by
// 1024, no rounding term.
inline int floorDiv1024(int sum)
{
    return int(std::floor(double(sum) / 1024.0));
}
inline int referenceY(int r, int g, int b)
{
    return floorDiv1024(263 * r + 516 * g + 100 * b) + 16;
}
inline int referenceCb(int r, int g, int b)
{
    return floorDiv1024(-152 * r - 298 * g + 450 * b) + 128;
}
inline int referenceCr(int r, int g, int b)
{
    return floorDiv1024(450 * r - 377 * g - 73 * b) + 128;
}

// Runs kernel(first line, line count) over `lines` lines in `bands` bands of the band engine.
void runInBands(int lines, int bands, const std::function<void(int, int)> &kernel);

// The largest absolute difference between matching bytes of two channels (equal sizes).
int maxAbsDifference(const QByteArray &ours, const QByteArray &theirs);
// Channel c of interleaved bytes of `count` channels.
QByteArray channel(const QByteArray &interleaved, int count, int c);

// One picture through libswscale at the same size, with SWS_POINT | SWS_ACCURATE_RND |
// SWS_BITEXACT: false when it refuses the pair of formats.
bool swscaleConvert(AVPixelFormat from, const QVector<const quint8 *> &sourcePlanes, const QVector<int> &sourceStrides,
    AVPixelFormat to, const QVector<quint8 *> &destinationPlanes, const QVector<int> &destinationStrides,
    const Media::FrameSize &size, const quint32 *palette = nullptr);

} // namespace KernelTest
