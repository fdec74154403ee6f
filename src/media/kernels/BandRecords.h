#pragma once

#include "media/core/FrameFormat.h"
#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

// The records a band task of the banded kernels receives, each task its own copy. Pointers are
// those of line 0 (the task adds its first line times the bytes per line) into memory the
// calling kernel's caller owns; the records own nothing.

// A planar 8-bit 4:4:4 source.
struct TransferPlanarSrcParams
{
    FrameSize size;
    qint32 bytesPerLine = 0;
    const quint8 *planes[3] = {nullptr, nullptr, nullptr};
};

// A planar destination; bytesPerLine is that of its Y plane, the chroma strides follow from it.
struct TransferPlanarDestParams
{
    FrameSize size;
    qint32 bytesPerLine = 0;
    quint8 *planes[3] = {nullptr, nullptr, nullptr};
};

// A packed source: the frame, or its two fields when they are stored one after the other.
struct TransferPackedSrcParams
{
    FrameSize size;
    qint32 bytesPerLine = 0;
    const quint8 *fields[2] = {nullptr, nullptr};
    // Used only by the partial-line copy; 0 elsewhere.
    qint32 firstPixel = 0;
    qint32 pixelCount = 0;
};

struct TransferPackedDestParams
{
    FrameSize size;
    qint32 bytesPerLine = 0;
    quint8 *data = nullptr;
};

// One band of the 12-bit 4:4:4 to RGB conversion, pointers already at the band's first line.
struct AsyncOpBandParams
{
    const quint8 *source = nullptr;
    qint32 sourceBytesPerLine = 0;
    qint32 lineCount = 0;
    quint8 *destination = nullptr;
    qint32 width = 0;
    FrameFormat::PixelPacking packing = FrameFormat::PackingInvalid;
};

} // namespace Media
