/*
 * Provides test planes with guard bytes around their lines, the widths, heights and kernel paths
 * to try, and a swscale conversion to compare with. GuardedPlane remembers in m_outside what the
 * bytes outside its lines should be, and guardsIntact collects them again in the same order to
 * find stray writes. content and channel give packed bytes that maxAbsDifference can compare.
 */
#include "KernelTestSupport.h"

#include "media/pictures/Bands.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace KernelTest {

namespace {

// A small linear congruential sequence: the same bytes on every run and machine.
quint8 nextByte(quint32 &state)
{
    // The unsigned product wraps modulo 2^32. The top byte is taken because the low bits of such a
    // sequence repeat after a short period.
    state = state * 1664525u + 1013904223u;
    return quint8(state >> 24);
}

} // namespace

// count has to fit an int, which the size and the index are cast to.
QByteArray randomBytes(qint64 count, quint32 seed)
{
    QByteArray bytes(int(count), Qt::Uninitialized);
    quint32 state = seed;
    for (qint64 i = 0; i < count; ++i)
        bytes[int(i)] = char(nextByte(state));
    return bytes;
}

GuardedPlane::GuardedPlane(qint64 lineBytes, int lines, qint64 stride, int guardBefore, int guardAfter)
    : m_lineBytes(lineBytes)
    , m_lines(lines)
    , m_stride(stride > 0 ? stride : lineBytes)
    , m_guardBefore(guardBefore)
    , m_guardAfter(guardAfter)
{
    // The last line has no padding: 3 lines of 10 bytes at stride 16 span 2 * 16 + 10 = 42 bytes.
    const qint64 span = lines > 0 ? (lines - 1) * m_stride + lineBytes : 0;
    m_total = guardBefore + span + guardAfter;
    m_memory.reset(new quint8[size_t(qMax<qint64>(m_total, 1))]);
    memset(m_memory.get(), GuardByte, size_t(m_total));
    // All bytes that belong to no line. With guards of 8 on both sides, the example has 58 bytes
    // in total and 58 - 30 = 28 outside: 8, twice 6 of padding, and 8.
    m_outside = QByteArray(int(m_total - qint64(lines) * lineBytes), char(GuardByte));
}

void GuardedPlane::fillRandom(quint32 seed)
{
    quint32 state = seed;
    for (int n = 0; n < m_lines; ++n) {
        for (qint64 x = 0; x < m_lineBytes; ++x)
            data()[n * m_stride + x] = nextByte(state);
    }
    // With a guard behind it, the plane keeps GuardByte in its padding, and m_outside from the
    // constructor still holds.
    if (m_guardAfter != 0)
        return;
    // A source: padding between lines gets bytes too, so reading it would show in the output.
    for (int n = 0; n + 1 < m_lines; ++n) {
        for (qint64 x = m_lineBytes; x < m_stride; ++x)
            data()[n * m_stride + x] = nextByte(state);
    }
    // The padding has changed, so m_outside is built again, in the order guardsIntact uses. No
    // guard behind is added, as its size is 0 here.
    QByteArray outside;
    outside.append(QByteArray(m_guardBefore, char(GuardByte)));
    for (int n = 0; n + 1 < m_lines; ++n)
        outside.append(
            reinterpret_cast<const char *>(data() + n * m_stride + m_lineBytes), int(m_stride - m_lineBytes));
    m_outside = outside;
}

// Writes the lines alone; padding and guards keep their bytes, so m_outside stays valid.
void GuardedPlane::fill(quint8 value)
{
    for (int n = 0; n < m_lines; ++n)
        memset(data() + n * m_stride, value, size_t(m_lineBytes));
}

QByteArray GuardedPlane::line(int n) const
{
    return QByteArray(reinterpret_cast<const char *>(data() + n * m_stride), int(m_lineBytes));
}

QByteArray GuardedPlane::content() const
{
    QByteArray bytes;
    bytes.reserve(int(m_lineBytes * m_lines));
    for (int n = 0; n < m_lines; ++n)
        bytes.append(line(n));
    return bytes;
}

void GuardedPlane::setContent(const QByteArray &bytes)
{
    // bytes has to be packed without padding. The assertion is gone in release builds, where a
    // shorter array would be read past its end.
    Q_ASSERT(bytes.size() == m_lineBytes * m_lines);
    for (int n = 0; n < m_lines; ++n)
        memcpy(data() + n * m_stride, bytes.constData() + n * m_lineBytes, size_t(m_lineBytes));
}

bool GuardedPlane::guardsIntact() const
{
    QByteArray outside;
    outside.append(reinterpret_cast<const char *>(m_memory.get()), m_guardBefore);
    for (int n = 0; n + 1 < m_lines; ++n)
        outside.append(
            reinterpret_cast<const char *>(data() + n * m_stride + m_lineBytes), int(m_stride - m_lineBytes));
    // Where the last line ends; from here to m_total lies the guard behind.
    const qint64 end = m_guardBefore + (m_lines > 0 ? (m_lines - 1) * m_stride + m_lineBytes : 0);
    outside.append(reinterpret_cast<const char *>(m_memory.get() + end), int(m_total - end));
    return outside == m_outside;
}

QVector<Media::KernelPath> availablePaths()
{
    QVector<Media::KernelPath> paths {Media::KernelPath::Scalar, Media::KernelPath::Sse2};
    if (Media::bestKernelPath() == Media::KernelPath::Avx2)
        paths << Media::KernelPath::Avx2;
    return paths;
}

QString pathName(Media::KernelPath path)
{
    return Media::kernelPathName(path);
}

QVector<int> guardWidths()
{
    QVector<int> widths;
    // Widths below, at and above 16; the values that follow do the same around 32 and 64.
    for (int width = 1; width <= 17; ++width)
        widths << width;
    widths << 31 << 32 << 33 << 47 << 63 << 64 << 65 << 100 << 130;
    return widths;
}

QVector<int> oddHeights()
{
    return {1, 3, 5};
}

void runInBands(int lines, int bands, const std::function<void(int, int)> &kernel)
{
    Media::Bands::run(lines, bands, kernel);
}

int maxAbsDifference(const QByteArray &ours, const QByteArray &theirs)
{
    Q_ASSERT(ours.size() == theirs.size());
    int maximum = 0;
    // The casts to quint8 matter where char is signed: 0x80 and 0x7f differ by 1, but as signed
    // values by 255.
    for (int i = 0; i < ours.size(); ++i)
        maximum = qMax(maximum, std::abs(int(quint8(ours.at(i))) - int(quint8(theirs.at(i)))));
    return maximum;
}

// Takes every count-th byte from c on: count 4 and c 1 give bytes 1, 5, 9 and so on. count must
// not be 0.
QByteArray channel(const QByteArray &interleaved, int count, int c)
{
    QByteArray bytes;
    bytes.reserve(interleaved.size() / count);
    for (int i = c; i < interleaved.size(); i += count)
        bytes.append(interleaved.at(i));
    return bytes;
}

bool swscaleConvert(AVPixelFormat from, const QVector<const quint8 *> &sourcePlanes, const QVector<int> &sourceStrides,
    AVPixelFormat to, const QVector<quint8 *> &destinationPlanes, const QVector<int> &destinationStrides,
    const Media::FrameSize &size, const quint32 *palette)
{
    // Source and destination have the same size, so swscale changes the pixel format without
    // scaling.
    SwsContext *context = sws_getContext(size.width(), size.height(), from, size.width(), size.height(), to,
        SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!context)
        return false;
    // swscale reads arrays of four planes, so those not in use stay null. The lists may hold at
    // most four planes, with a stride for each.
    const quint8 *source[4] = {nullptr, nullptr, nullptr, nullptr};
    int sourceStride[4] = {0, 0, 0, 0};
    for (int i = 0; i < sourcePlanes.size(); ++i) {
        source[i] = sourcePlanes.at(i);
        sourceStride[i] = sourceStrides.at(i);
    }
    if (palette) // a palette source carries its RGBA palette as its second plane
        source[1] = reinterpret_cast<const quint8 *>(palette);
    quint8 *destination[4] = {nullptr, nullptr, nullptr, nullptr};
    int destinationStride[4] = {0, 0, 0, 0};
    for (int i = 0; i < destinationPlanes.size(); ++i) {
        destination[i] = destinationPlanes.at(i);
        destinationStride[i] = destinationStrides.at(i);
    }
    // sws_scale returns the number of lines it wrote, so a failed or partial conversion gives
    // false. The context is freed before that is decided.
    const int lines = sws_scale(context, source, sourceStride, 0, size.height(), destination, destinationStride);
    sws_freeContext(context);
    return lines == size.height();
}

} // namespace KernelTest
