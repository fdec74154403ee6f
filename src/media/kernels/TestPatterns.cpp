#include "media/kernels/TestPatterns.h"

#include "media/kernels/KernelArithmetic.h"

#include <cstring>
#include <vector>

namespace Media {

namespace {

using KernelArithmetic::floorShift10;
using std::ptrdiff_t;

inline bool isEmpty(const FrameSize &size)
{
    return size.width() <= 0 || size.height() <= 0;
}

// Writes the pattern into line 0 over what it holds (bytes the pattern does not reach keep their
// contents), within bytesPerLine, and copies the line down.
void writeOverLine0(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer, const std::vector<quint8> &pattern)
{
    if (isEmpty(size) || !buffer)
        return;
    std::memcpy(buffer, pattern.data(), qMin<size_t>(pattern.size(), bytesPerLine));
    for (int line = 1; line < size.height(); ++line)
        std::memcpy(buffer + ptrdiff_t(line) * bytesPerLine, buffer, bytesPerLine);
}

// Adds 16 pixels as 40 bytes: eight Y Cb Y Cr groups of one byte per sample, then eight zero
// bytes.
void appendMatroxBlock(std::vector<quint8> &line, quint8 y, quint8 cb, quint8 cr)
{
    for (int j = 0; j < 8; ++j) {
        line.push_back(y);
        line.push_back(cb);
        line.push_back(y);
        line.push_back(cr);
    }
    line.insert(line.end(), 8, 0);
}

void appendWordPair(std::vector<quint8> &line, quint8 y, quint8 cb, quint8 cr)
{
    for (quint8 value : {cb, y, cr, y}) {
        line.push_back(value);
        line.push_back(0);
    }
}

// Stores each sample low byte first, whatever the machine's byte order, so 512 becomes 0x00 0x02.
// The plane needs 2 × count bytes.
void fillWords(quint8 *plane, qint64 count, int value)
{
    for (qint64 i = 0; i < count; ++i) {
        plane[2 * i] = quint8(value);
        plane[2 * i + 1] = quint8(value >> 8);
    }
}

} // namespace

void colorBarValues(int bar, quint8 &y, quint8 &cb, quint8 &cr)
{
    // Each bit of bar switches one primary off: bit 0 blue, bit 1 red, bit 2 green. Bar 5 (binary
    // 101) keeps only red; bar 8 has none of these bits set and comes out white like bar 0.
    const int red = (bar & 2) ? 0 : 255;
    const int green = (bar & 4) ? 0 : 255;
    const int blue = (bar & 1) ? 0 : 255;
    y = quint8(floorShift10(100 * blue + 263 * red + 516 * green) + 16);
    // Both sets of chroma weights sum to 0, so white and black land on 128.
    cb = quint8(floorShift10(450 * blue - 152 * red - 298 * green) + 128);
    cr = quint8(floorShift10(450 * red - 73 * blue - 377 * green) + 128);
}

void generate_yuv444p_color_bars(const FrameSize &size, quint8 *y, quint8 *cb, quint8 *cr)
{
    if (isEmpty(size))
        return;
    const int width = size.width();
    // Below 8 pixels every pixel is a bar of its own, so no bar is 0 pixels wide.
    const int barWidth = qMax(1, width / 8);
    quint8 values[9][3];
    for (int bar = 0; bar < 9; ++bar)
        colorBarValues(bar, values[bar][0], values[bar][1], values[bar][2]);
    for (int x = 0; x < width; ++x) {
        // Width 20 gives bars of 2 pixels, and pixels 16 to 19 take index 8, the white entry. The
        // clamp matters for widths such as 15, where x / barWidth reaches 14.
        const int bar = qMin(x / barWidth, 8);
        y[x] = values[bar][0];
        cb[x] = values[bar][1];
        cr[x] = values[bar][2];
    }
    for (int line = 1; line < size.height(); ++line) {
        std::memcpy(y + ptrdiff_t(line) * width, y, size_t(width));
        std::memcpy(cb + ptrdiff_t(line) * width, cb, size_t(width));
        std::memcpy(cr + ptrdiff_t(line) * width, cr, size_t(width));
    }
}

void generate_yuv444p_black_frame(const FrameSize &size, quint8 *y, quint8 *cb, quint8 *cr)
{
    if (isEmpty(size))
        return;
    const size_t bytes = size_t(size.width()) * size_t(size.height());
    std::memset(y, 16, bytes);
    std::memset(cb, 128, bytes);
    std::memset(cr, 128, bytes);
}

void generate_yuv444p_10_bit_black_frame(const FrameSize &size, quint8 *y, quint8 *cb, quint8 *cr)
{
    if (isEmpty(size))
        return;
    const qint64 samples = qint64(size.width()) * size.height();
    // 64 and 512 are the 8-bit black levels 16 and 128 times four.
    fillWords(y, samples, 64);
    fillWords(cb, samples, 512);
    std::memcpy(cr, cb, size_t(2 * samples));
}

void generate_matrox_yuv422_10bit_color_bars(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer)
{
    // Width 1000 gives 7 blocks per bar, 896 pixels in all; the rest of the line keeps its
    // contents.
    const int blocksPerBar = size.width() / 128;
    if (blocksPerBar == 0)
        return;
    std::vector<quint8> line;
    for (int bar = 0; bar < 8; ++bar) {
        quint8 y, cb, cr;
        colorBarValues(bar, y, cb, cr);
        for (int b = 0; b < blocksPerBar; ++b)
            appendMatroxBlock(line, y, cb, cr);
    }
    writeOverLine0(size, bytesPerLine, buffer, line);
}

void generate_matrox_yuv422_10bit_black_frame(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer)
{
    std::vector<quint8> line;
    for (int b = 0; b < size.width() / 16; ++b)
        appendMatroxBlock(line, 0x10, 0x80, 0x80);
    writeOverLine0(size, bytesPerLine, buffer, line);
}

void generate_uyv422_10bit_black_frame(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer)
{
    static const quint8 block[16]
        = {0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04, 0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04};
    std::vector<quint8> line;
    // Rounds up so that a partial group of six pixels still gets a block: width 1280 takes 214
    // blocks, 3424 bytes before the cut to bytesPerLine.
    for (int b = 0; b < (size.width() + 5) / 6; ++b)
        line.insert(line.end(), block, block + 16);
    writeOverLine0(size, bytesPerLine, buffer, line);
}

void generate_uyv422_black_frame(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer)
{
    std::vector<quint8> line;
    for (int k = 0; k < size.width() / 2; ++k)
        appendWordPair(line, 0x10, 0x80, 0x80);
    writeOverLine0(size, bytesPerLine, buffer, line);
}

void generate_uyv422_color_bars(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer)
{
    // Width 100 gives 6 pairs per bar, so the bars cover 96 pixels and the last 4 are not written.
    const int pairsPerBar = size.width() / 16;
    if (pairsPerBar == 0)
        return;
    std::vector<quint8> line;
    for (int bar = 0; bar < 8; ++bar) {
        quint8 y, cb, cr;
        colorBarValues(bar, y, cb, cr);
        for (int k = 0; k < pairsPerBar; ++k)
            appendWordPair(line, y, cb, cr);
    }
    writeOverLine0(size, bytesPerLine, buffer, line);
}

} // namespace Media
