#pragma once

#include "media/core/FrameFormat.h"
#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

struct TransferPackedSrcParams;
struct TransferPackedDestParams;

// Resizing and repacking of 10-bit 4:2:2 pictures without passing through 8 bits: planar 10- and
// 12-bit 4:4:4 scaled into "v210" and the word forms, "v210" scaled directly (field by field
// when interlaced), the Matrox layout converted into "v210" with separately stored fields
// interleaved, and windows of Matrox lines copied. Line and pixel maps pick nearest samples.

// The source index of destination index `index` for `sourceCount` → `destinationCount`, kind 0
// for the index itself, 1 for an even and 2 for an odd line of an interlaced frame. Scaling up,
// the indices past the source (or past a field's last line) repeat its last one, so every
// destination index has a source. −1 for an index outside the destination, any other kind and
// an empty source or destination.
int getSourcePixel(int sourceCount, int destinationCount, int index, int kind);
// Y of pixel x of a "v210" line and Cb, Cr of its pair; a negative x leaves them as they are.
void getUYVY10bitPixel(int x, unsigned int &y, unsigned int &cb, unsigned int &cr, const unsigned char *line);

void scale_yuv444p10_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p10_to_yuv_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p12_to_yuv_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);

// "v210" to "v210" at another size, in bands; scaling up repeats the last source line and pixel.
void scale_uyvy_10bit_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *source,
    quint8 *destination, FrameFormat::Dominance dominance);
void scale_uyvy_10bit_to_uyvy_10bit_band(int firstLine, int lineCount, TransferPackedSrcParams source,
    TransferPackedDestParams destination, FrameFormat::Dominance dominance);
void scale_uyvy_10bit_to_uyvy_10bit_line(
    const int &sourceWidth, const int &destinationWidth, const quint8 *source, quint8 *destination);

// The Matrox display area into "v210", in bands; lines above the destination's display area are
// painted black. Lines past the stored source or the destination's height are not touched.
void convert_yuvMatrox422_10bit_to_uyvy_10bit(const FrameFormat &sourceFormat, const FrameFormat &destinationFormat,
    int sourceBytesPerLine, int destinationBytesPerLine, const quint8 *source, quint8 *destination);
void convert_yuvMatrox422_10bit_to_uyvy_10bit_band(
    int firstLine, int lineCount, const TransferPackedSrcParams &source, const TransferPackedDestParams &destination);

// Copies, for each destination line, destination-width pixels of a Matrox source line from an
// even first pixel into whole 16-pixel blocks of the destination line. Blocks past the source
// line read as black.
void copy_matrox_yuyv_10bit_partial_lines(const FrameSize &sourceSize, const FrameSize &destinationSize,
    int sourceFirstLine, int sourceFirstPixel, int destinationFirstLine, int unused, int sourceBytesPerLine,
    int destinationBytesPerLine, const quint8 *source, quint8 *destination);
void copy_matrox_yuyv_10bit_partial_lines_band(int sourceFirstLine, int destinationFirstLine, int lineCount,
    const TransferPackedSrcParams &source, const TransferPackedDestParams &destination);

} // namespace Media
