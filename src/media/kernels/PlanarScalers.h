#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

struct TransferPlanarSrcParams;
struct TransferPlanarDestParams;

// Resizing of planar 4:4:4 pictures (three planes of width × height samples, no padding), in the
// same pass reducing the chroma to 4:2:2, 4:2:0 or 4:1:1. Positions are 16.16 fixed point,
// rounded down. Destination lines go in pairs aligned to even lines: the even line of a pair
// comes from an even source line and the odd one from the next odd line (the last source line
// when an odd source height has none), so an interlaced picture keeps its fields apart and the
// result does not depend on where band edges fall. Three reductions of a 1920-pixel line
// (to 720, 1440, 1280) use small box filters for the luma; source samples they would take past
// the end of a line repeat its last one.
//
// Destination chroma: 4:2:2 and 4:1:1 have width / 2 and width / 4 samples per line, every line;
// 4:2:0 has one line of width / 2 samples per pair of luma lines (height / 2 lines; a last odd
// luma line has none). Luma pairs and groups that reach past an odd width are cut at the width.

void scale_yuv444p_to_yuv444p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
void scale_yuv444p_to_yuv422p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
void scale_yuv444p_to_yuv420p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
void scale_yuv444p_to_yuv411p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
// 16-bit samples copied unchanged, on the calling thread.
void scale_yuv444p10_to_yuv444p10(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);

// Decimation by 2, 4, 8 or 16 (factor code 1 … 4; any other code does nothing) to
// (width >> code, height >> code), averaging a short run of samples on every factor-th line.
void scale_yuv444p_to_yuv444p(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
void scale_yuv444p_to_yuv422p(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
void scale_yuv444p_to_yuv420p(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
void scale_yuv444p10_to_yuv444p10(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);

// The band tasks: destination lines first … first + count − 1.
void scale_yuv444p_to_yuv444p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv422p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv422p_1920_to_720_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv422p_1920_to_1440_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv422p_1920_to_1280_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv420p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv420p_1920_to_720_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv411p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);
void scale_yuv444p_to_yuv411p_1920_to_720_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination);

// The source line of destination line `line` under the line-pair rule, clamped to the source.
int pairSourceLine(int sourceHeight, int destinationHeight, int line);

} // namespace Media
