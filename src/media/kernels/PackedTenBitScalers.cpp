/*
 * Resizes and repacks 10-bit pictures. Planar input goes through scalePlanarThenConvert, which
 * scales into temporary planes and hands them to a converter. "v210" input is resampled directly:
 * getSourcePixel chooses the line and the pixel, getUYVY10bitPixel reads it. Matrox input is
 * unpacked in 40-byte blocks of 32 samples and either regrouped into "v210" or copied pair by pair
 * into new blocks. The entry points for packed input describe both pictures in parameter records
 * and share the destination lines out in bands, so the band functions work from picture line
 * numbers, not from positions within the band.
 */
#include "media/kernels/PackedTenBitScalers.h"

#include "media/kernels/BandRecords.h"
#include "media/kernels/DeepPackedForms.h"
#include "media/kernels/PlanarScalers.h"
#include "media/kernels/TestPatterns.h"
#include "media/pictures/Bands.h"

#include <cstring>
#include <vector>

namespace Media {

namespace {

using std::ptrdiff_t;

// Built from single bytes, lowest first, so neither the alignment of p nor the byte order of the
// processor matters.
inline quint32 readWord32(const quint8 *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

inline void writeWord32(quint8 *p, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = quint8(value >> (8 * i));
}

// Packs a into bits 0 to 9, b into 10 to 19 and c into 20 to 29; the top two bits stay zero.
// Larger values are cut to ten bits, not clamped.
inline quint32 threeSamples(unsigned a, unsigned b, unsigned c)
{
    return (a & 0x3FF) | (b & 0x3FF) << 10 | (c & 0x3FF) << 20;
}

// The plain map of one count onto another (no fields).
int mapIndex(int sourceCount, int destinationCount, int index)
{
    // Scaling up maps one to one, so the result can lie past the source; getSourcePixel deals with
    // those indices before it calls this.
    if (destinationCount >= sourceCount)
        return index;
    // The whole-number step comes first, then one more for each sourceCount / remainder of it.
    // From 8 to 3 the step is 2 and the remainder 2, so index 2 gives 4 + 4 / 4 = 5. For an index
    // inside the destination the added part stays below the remainder, which keeps the result
    // inside the source.
    int m = index * (sourceCount / destinationCount);
    const int remainder = sourceCount % destinationCount;
    if (remainder != 0)
        m += m / (sourceCount / remainder);
    return m;
}

// The 32 10-bit samples of a Matrox block (Y0, Cb, Y1, Cr …).
void unpackMatroxBlock(const quint8 *block, int samples[32])
{
    // The first 32 bytes hold the upper eight bits of the samples, the last 8 bytes the lower two,
    // four samples to a byte. Sample 5 is byte 5 shifted up by two, plus bits 2 and 3 of byte 33.
    for (int i = 0; i < 32; ++i)
        samples[i] = (block[i] << 2) | ((block[32 + i / 4] >> (2 * (i % 4))) & 3);
}

// The inverse of unpackMatroxBlock: a sample of 513 becomes 128 in its own byte and 1 in its two
// bits of the low byte. Writes all 40 bytes.
void packMatroxBlock(const int samples[32], quint8 *block)
{
    for (int i = 0; i < 32; ++i)
        block[i] = quint8(samples[i] >> 2);
    for (int j = 0; j < 8; ++j) {
        int low = 0;
        for (int m = 0; m < 4; ++m)
            low |= (samples[4 * j + m] & 3) << (2 * m);
        block[32 + j] = quint8(low);
    }
}

void fillBlack(int samples[32])
{
    // Even positions are luma, odd ones chroma: 64 is black and 512 is zero colour in 10-bit video
    // range.
    for (int i = 0; i < 32; ++i)
        samples[i] = i % 2 == 0 ? 64 : 512;
}

// A block of a line that holds `bytes` bytes from the block's start: a line that ends inside
// the block gives zeros for what it does not hold.
void unpackMatroxBlockOfLine(const quint8 *block, qint64 bytes, int samples[32])
{
    if (bytes >= 40) {
        unpackMatroxBlock(block, samples);
        return;
    }
    // The copy into a zeroed block keeps the read inside the line. A block that starts at or past
    // the line's end has a count of 0 or less and comes out as zeros, which is not the black of
    // fillBlack.
    quint8 whole[40] = {};
    if (bytes > 0)
        std::memcpy(whole, block, size_t(bytes));
    unpackMatroxBlock(whole, samples);
}

// One Matrox line of `width` pixels, stored in `lineBytes` bytes, into "v210", pair by pair, at
// most `maxPairs` pairs.
void matroxLineToV210(const quint8 *in, int width, int lineBytes, int maxPairs, quint8 *out)
{
    if (width < 2)
        return;
    // An odd last pixel has no pair and is dropped: a width of 7 gives 3 pairs.
    const int pairs = qMin(width / 2, maxPairs);
    int samples[32];
    // Cb, Y0, Cr, Y1 of each of up to three pairs of the current "v210" block.
    unsigned held[3][4] = {};
    int inBlock = 0;
    for (int k = 0; k < pairs; ++k) {
        // A Matrox block holds eight pairs, so a new one is unpacked at pairs 0, 8, 16 and so on;
        // the byte count passed is what the line still holds from there.
        if (k % 8 == 0)
            unpackMatroxBlockOfLine(in + 40 * (k / 8), qint64(lineBytes) - 40 * (k / 8), samples);
        const int *pair = samples + 4 * (k % 8);
        // Matrox order is Y0, Cb, Y1, Cr, while "v210" wants Cb first, hence the crossed indices.
        held[inBlock][0] = unsigned(pair[1]);
        held[inBlock][1] = unsigned(pair[0]);
        held[inBlock][2] = unsigned(pair[3]);
        held[inBlock][3] = unsigned(pair[2]);
        ++inBlock;
        // Three pairs fill a 16-byte block; the last pair of the line flushes whatever is held.
        // With 4 pairs, k = 3 flushes one pair at out + 16.
        if (inBlock == 3 || k + 1 == pairs) {
            quint8 *block = out + 16 * (k / 3);
            writeWord32(block, threeSamples(held[0][0], held[0][1], held[0][2]));
            writeWord32(block + 4, threeSamples(held[0][3], held[1][0], held[1][1]));
            // A partial block writes only the words its pairs reach: one pair takes 8 bytes, two
            // take 12. The caller's pair limit relies on this, as a destination line may end after
            // 8 bytes of a block.
            if (inBlock >= 2)
                writeWord32(block + 8, threeSamples(held[1][2], held[1][3], held[2][0]));
            if (inBlock == 3)
                writeWord32(block + 12, threeSamples(held[2][1], held[2][2], held[2][3]));
            // Cleared so that a later partial block has zeros, not samples of earlier pairs, in
            // the unused part of its last word.
            std::memset(held, 0, sizeof held);
            inBlock = 0;
        }
    }
}

// Equal sizes convert straight from the source planes without a copy. Otherwise three planes of
// two bytes per sample lie one after another in a single buffer, which lives until the converter
// returns.
template<typename Converter>
void scalePlanarThenConvert(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, Converter convert)
{
    if (sourceSize == destinationSize) {
        convert(sourceSize, y, cb, cr);
        return;
    }
    // Tested before the sizes become size_t, where a negative width would turn into a huge
    // allocation.
    if (destinationSize.width() <= 0 || destinationSize.height() <= 0)
        return;
    const size_t planeBytes = size_t(2) * size_t(destinationSize.width()) * size_t(destinationSize.height());
    std::vector<quint8> scaled(3 * planeBytes);
    quint8 *planes[3] = {scaled.data(), scaled.data() + planeBytes, scaled.data() + 2 * planeBytes};
    scale_yuv444p10_to_yuv444p10(sourceSize, destinationSize, y, cb, cr, planes[0], planes[1], planes[2]);
    convert(destinationSize, planes[0], planes[1], planes[2]);
}

} // namespace

int getSourcePixel(int sourceCount, int destinationCount, int index, int kind)
{
    if (destinationCount <= 0 || sourceCount <= 0 || index < 0 || index >= destinationCount)
        return -1;
    switch (kind) {
    case 0:
        // Scaling up keeps the source's indices; the indices past it repeat its last one.
        if (index >= sourceCount)
            return destinationCount >= sourceCount ? sourceCount - 1 : -1;
        return mapIndex(sourceCount, destinationCount, index);
    case 1:
    case 2: {
        const int fieldSource = sourceCount / 2;
        const int fieldDestination = destinationCount / 2;
        const int parity = kind == 2 ? 1 : 0;
        // A one-line frame has its one line for both fields.
        if (fieldSource == 0)
            return 0;
        const int fieldIndex = kind == 1 ? index / 2 : (index - 1) / 2;
        if (fieldDestination >= fieldSource) {
            // Scaling up: the lines past a field's last line repeat that line.
            return fieldIndex >= fieldSource ? 2 * (fieldSource - 1) + parity : index;
        }
        // A one-line destination has no whole field, and mapIndex would divide by zero.
        if (fieldIndex >= fieldSource || fieldDestination <= 0)
            return -1;
        return 2 * mapIndex(fieldSource, fieldDestination, fieldIndex) + parity;
    }
    default:
        return -1;
    }
}

void getUYVY10bitPixel(int x, unsigned int &y, unsigned int &cb, unsigned int &cr, const unsigned char *line)
{
    if (x < 0)
        return;
    // Six pixels share 16 bytes: twelve samples in the order Cb, Y, Cr, Y, three to a 32-bit word.
    // Pixel 9 is pixel 3 of block 1, so its luma is sample 7 and its chroma samples 4 and 6,
    // shared with pixel 8.
    const quint8 *block = line + 16 * (x / 6);
    auto sample = [&](int n) { return (readWord32(block + 4 * (n / 3)) >> (10 * (n % 3))) & 0x3FF; };
    const int i = x % 6;
    y = sample(2 * i + 1);
    cb = sample(4 * (i / 2));
    cr = sample(4 * (i / 2) + 2);
}

void scale_yuv444p10_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    scalePlanarThenConvert(sourceSize, destinationSize, y, cb, cr,
        [&](const FrameSize &size, const quint8 *py, const quint8 *pcb, const quint8 *pcr) {
            convert_yuv444p10_to_uyvy_10bit(size, py, pcb, pcr, destination);
        });
}

void scale_yuv444p10_to_yuv_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    scalePlanarThenConvert(sourceSize, destinationSize, y, cb, cr,
        [&](const FrameSize &size, const quint8 *py, const quint8 *pcb, const quint8 *pcr) {
            convert_yuv444p10_to_yuv_10bit(size, py, pcb, pcr, destination);
        });
}

void scale_yuv444p12_to_yuv_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    // The 10-bit scaler serves 12-bit samples too, as it copies two-byte words without masking
    // them.
    scalePlanarThenConvert(sourceSize, destinationSize, y, cb, cr,
        [&](const FrameSize &size, const quint8 *py, const quint8 *pcb, const quint8 *pcr) {
            convert_yuv444p12_to_yuv_12bit(size, py, pcb, pcr, destination);
        });
}

void scale_uyvy_10bit_to_uyvy_10bit_line(
    const int &sourceWidth, const int &destinationWidth, const quint8 *source, quint8 *destination)
{
    // Samples of pixels that read nothing keep the values last read.
    unsigned y[6] = {}, cb[3] = {}, cr[3] = {};
    // Whole 16-byte blocks are written even when the width is no multiple of six, so the line
    // needs room for the width rounded up to six pixels.
    for (int p = 0; p < destinationWidth; p += 6, destination += 16) {
        for (int i = 0; i < 6; ++i) {
            const int j = p + i;
            const int from = j < destinationWidth ? getSourcePixel(sourceWidth, destinationWidth, j, 0) : -1;
            // Chroma is read into copies because two pixels share one sample: the even pixel of a
            // pair decides it, and what the odd pixel read is dropped. A source index of -1 leaves
            // the copies, and so the stored values, unchanged.
            unsigned pixelCb = cb[i / 2], pixelCr = cr[i / 2];
            getUYVY10bitPixel(from, y[i], pixelCb, pixelCr, source);
            if (i % 2 == 0) {
                cb[i / 2] = pixelCb;
                cr[i / 2] = pixelCr;
            }
        }
        writeWord32(destination, threeSamples(cb[0], y[0], cr[0]));
        writeWord32(destination + 4, threeSamples(y[1], cb[1], y[2]));
        writeWord32(destination + 8, threeSamples(cr[1], y[3], cb[2]));
        writeWord32(destination + 12, threeSamples(y[4], cr[2], y[5]));
    }
}

void scale_uyvy_10bit_to_uyvy_10bit_band(int firstLine, int lineCount, TransferPackedSrcParams source,
    TransferPackedDestParams destination, FrameFormat::Dominance dominance)
{
    const bool interlaced
        = dominance == FrameFormat::DominanceTopFieldFirst || dominance == FrameFormat::DominanceBottomFieldFirst;
    const int sourceWidth = source.size.width();
    const int destinationWidth = destination.size.width();
    for (int line = firstLine; line < firstLine + lineCount; ++line) {
        // Interlaced pictures map even lines to even and odd to odd ones, so the fields do not
        // mix; any other dominance maps lines over the whole frame.
        const int from
            = getSourcePixel(source.size.height(), destination.size.height(), line, interlaced ? (line % 2) + 1 : 0);
        // A line without a source is left as it is in the destination.
        if (from < 0 || from >= source.size.height())
            continue;
        scale_uyvy_10bit_to_uyvy_10bit_line(sourceWidth, destinationWidth,
            source.fields[0] + ptrdiff_t(from) * source.bytesPerLine,
            destination.data + ptrdiff_t(line) * destination.bytesPerLine);
    }
}

void scale_uyvy_10bit_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *source,
    quint8 *destination, FrameFormat::Dominance dominance)
{
    if (destinationSize.width() <= 0 || destinationSize.height() <= 0 || sourceSize.width() <= 0
        || sourceSize.height() <= 0)
        return;
    // Equal sizes need no repacking, and both pictures have the same line length, so one copy
    // takes them whole whatever the dominance.
    if (sourceSize == destinationSize) {
        std::memcpy(
            destination, source, size_t(v210LineBytes(destinationSize.width())) * size_t(destinationSize.height()));
        return;
    }
    TransferPackedSrcParams in;
    in.size = sourceSize;
    in.bytesPerLine = v210LineBytes(sourceSize.width());
    in.fields[0] = source;
    TransferPackedDestParams out;
    out.size = destinationSize;
    out.bytesPerLine = v210LineBytes(destinationSize.width());
    out.data = destination;
    Bands::run(destinationSize.height(), Bands::countForWidth(destinationSize.width(), 4),
        [&](int first, int count) { scale_uyvy_10bit_to_uyvy_10bit_band(first, count, in, out, dominance); });
}

void convert_yuvMatrox422_10bit_to_uyvy_10bit_band(
    int firstLine, int lineCount, const TransferPackedSrcParams &source, const TransferPackedDestParams &destination)
{
    // A second field pointer means that the fields are stored apart: even lines then come from
    // fields[0], odd ones from fields[1].
    const bool twoFields = source.fields[1] != nullptr;
    // Lines each field (or the frame) holds past its start; pixelCount carries it.
    const int available = source.pixelCount;
    // The pairs that fit into a destination line: three per 16-byte block, and one more when at
    // least 8 bytes are left. A line of 24 bytes takes 3 + 1 = 4 pairs.
    const int maxPairs = 3 * (destination.bytesPerLine / 16) + (destination.bytesPerLine % 16) / 8;
    for (int k = 0; k < lineCount; ++k) {
        const int line = firstLine + k;
        if (line >= destination.size.height())
            break;
        const int fieldLine = twoFields ? line / 2 : line;
        // Field lines do not fall as the line grows, so no later line of the band could have a
        // source either.
        if (fieldLine >= available)
            break;
        const quint8 *field = twoFields && line % 2 == 1 ? source.fields[1] : source.fields[0];
        matroxLineToV210(field + ptrdiff_t(fieldLine) * source.bytesPerLine, source.size.width(), source.bytesPerLine,
            maxPairs, destination.data + ptrdiff_t(line) * destination.bytesPerLine);
    }
}

void convert_yuvMatrox422_10bit_to_uyvy_10bit(const FrameFormat &sourceFormat, const FrameFormat &destinationFormat,
    int sourceBytesPerLine, int destinationBytesPerLine, const quint8 *source, quint8 *destination)
{
    const FrameSize area = sourceFormat.displaySize();
    const int width = area.width();
    const int height = area.height();
    if (width <= 0 || height <= 0 || !source || !destination)
        return;
    const int top = qMax(0, sourceFormat.displayRect().top());
    const int storedHeight = sourceFormat.size().height();
    TransferPackedSrcParams in;
    in.size = area;
    in.bytesPerLine = sourceBytesPerLine;
    if (sourceFormat.physicalDominance() == FrameFormat::PhysicalDominanceUndefined) {
        in.fields[0] = source + ptrdiff_t(top) * sourceBytesPerLine;
        in.pixelCount = storedHeight - top;
    } else {
        const int fieldLines = storedHeight / 2;
        const quint8 *first = source;
        const quint8 *second = source + ptrdiff_t(fieldLines) * sourceBytesPerLine;
        // The field that comes first in time is also stored first, so with the bottom field first
        // the even lines lie in the second half. fields[0] ends up with the even lines either way.
        const bool bottomFirst = sourceFormat.physicalDominance() == FrameFormat::PhysicalDominanceBottomFieldFirst;
        in.fields[0] = (bottomFirst ? second : first) + ptrdiff_t(top / 2) * sourceBytesPerLine;
        in.fields[1] = (bottomFirst ? first : second) + ptrdiff_t(top / 2) * sourceBytesPerLine;
        in.pixelCount = fieldLines - top / 2;
    }
    const int destinationTop = qMax(0, destinationFormat.displayRect().top());
    const int destinationHeight = destinationFormat.size().height();
    const int blackLines = qMin(destinationTop, destinationHeight);
    if (blackLines > 0)
        generate_uyv422_10bit_black_frame(FrameSize(width, blackLines), unsigned(destinationBytesPerLine), destination);
    TransferPackedDestParams out;
    // The record starts below the black lines, so both its height and the line numbers of the
    // bands count from there.
    out.size = FrameSize(width, qMax(0, destinationHeight - blackLines));
    out.bytesPerLine = destinationBytesPerLine;
    out.data = destination + ptrdiff_t(blackLines) * destinationBytesPerLine;
    const int bandCount = Bands::countForWidth(width, 4);
    const QVector<LineBand> bands
        = in.fields[1] ? Bands::splitOnEvenLines(height, bandCount) : Bands::split(height, bandCount);
    Bands::run(
        bands, [&](int first, int count) { convert_yuvMatrox422_10bit_to_uyvy_10bit_band(first, count, in, out); });
}

void copy_matrox_yuyv_10bit_partial_lines_band(int sourceFirstLine, int destinationFirstLine, int lineCount,
    const TransferPackedSrcParams &source, const TransferPackedDestParams &destination)
{
    const int firstPixel = source.firstPixel;
    // Cb and Cr belong to a pair, so an odd start could not be copied by whole pairs; nothing is
    // written then.
    if (firstPixel % 2 != 0 || firstPixel < 0)
        return;
    // Only blocks the line holds whole are read: a line that ends inside a block reads black from
    // that block on.
    const int sourceBlocks = qMin((source.size.width() + 15) / 16, source.bytesPerLine / 40);
    const int pixels = destination.size.width();
    for (int k = 0; k < lineCount; ++k) {
        const int from = sourceFirstLine + k;
        const int to = destinationFirstLine + k;
        if (from < 0 || from >= source.size.height() || to < 0)
            continue;
        const quint8 *in = source.fields[0] + ptrdiff_t(from) * source.bytesPerLine;
        quint8 *out = destination.data + ptrdiff_t(to) * destination.bytesPerLine;
        int sourceSamples[32], destinationSamples[32];
        fillBlack(sourceSamples);
        fillBlack(destinationSamples);
        // Pixel 20 starts in block 1 at pair 10 % 8 = 2. Source and destination keep separate pair
        // counters because the window need not start on a block edge.
        int block = firstPixel / 16;
        auto load = [&]() {
            if (block < sourceBlocks)
                unpackMatroxBlock(in + 40 * block, sourceSamples);
            else
                fillBlack(sourceSamples);
        };
        load();
        int sourcePair = (firstPixel / 2) % 8;
        int destinationPair = 0;
        for (int x = 0; x < pixels; x += 2) {
            std::memcpy(destinationSamples + 4 * destinationPair, sourceSamples + 4 * sourcePair, 4 * sizeof(int));
            if (++sourcePair == 8) {
                sourcePair = 0;
                ++block;
                // This may step past the last block once the final pair is copied; load() then
                // fills in black instead of reading beyond the line.
                load();
            }
            // A block is written when its eight pairs are complete: 40 pixels write two blocks,
            // and the four pairs left over do not reach the destination.
            if (++destinationPair == 8) {
                destinationPair = 0;
                packMatroxBlock(destinationSamples, out);
                out += 40;
            }
        }
    }
}

void copy_matrox_yuyv_10bit_partial_lines(const FrameSize &sourceSize, const FrameSize &destinationSize,
    int sourceFirstLine, int sourceFirstPixel, int destinationFirstLine, int, int sourceBytesPerLine,
    int destinationBytesPerLine, const quint8 *source, quint8 *destination)
{
    if (destinationSize.height() <= 0 || destinationSize.width() <= 0)
        return;
    TransferPackedSrcParams in;
    in.size = sourceSize;
    in.bytesPerLine = sourceBytesPerLine;
    in.fields[0] = source;
    in.firstPixel = sourceFirstPixel;
    in.pixelCount = destinationSize.width();
    TransferPackedDestParams out;
    out.size = destinationSize;
    out.bytesPerLine = destinationBytesPerLine;
    out.data = destination;
    // Bands count from 0, and both first lines are added to them, so the destination buffer must
    // hold destinationFirstLine plus the destination height in lines.
    Bands::run(destinationSize.height(), Bands::countForWidth(sourceSize.width(), 4), [&](int first, int count) {
        copy_matrox_yuyv_10bit_partial_lines_band(
            sourceFirstLine + first, destinationFirstLine + first, count, in, out);
    });
}

} // namespace Media
