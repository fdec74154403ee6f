#pragma once

#include "media/core/FrameFormat.h"
#include "media/core/FrameSize.h"
#include "util/core/Rational.h"

#include <QVector>

namespace Media {

// The byte layout of one pixel packing: planes, bytes per line with and without the padding
// the packing demands, bytes per plane and frame, and whether pixels share blocks of bytes.
// The layouts are made once at start-up and never change, so any thread may ask them.
class PackingImpl
{
public:
    explicit PackingImpl(FrameFormat::PixelPacking id);
    virtual ~PackingImpl();

    FrameFormat::PixelPacking id() const { return m_id; }

    virtual int planeCount() const = 0;
    virtual int bytesForPlane(const FrameSize &size, int plane) const = 0;
    virtual int bytesPerLine(int width, int plane) const = 0;
    virtual int fullBytesForPlane(const FrameSize &size, int plane) const = 0;
    virtual int fullBytesPerLine(const FrameSize &size, int plane) const = 0;
    virtual int fullBytesForFrame(const FrameSize &size) const = 0;
    virtual bool isStoredInBlocksOfPixels() const = 0;
    virtual int pixelsPerBlock(int plane) const = 0;

    // The layout of each pixel packing value; the values without a layout give the null one.
    static const PackingImpl *forPacking(FrameFormat::PixelPacking packing);

    // The layout objects, by the names they have always had ("rgb555le" is rgb16, "rgb16" is
    // rgb16bit; packings 37 and 38 have no text name and are known as rgb10_6 and rgb12_4).
    static const PackingImpl *const nullPackingImpl;
    static const PackingImpl *const yuv411;
    static const PackingImpl *const yuv411p;
    static const PackingImpl *const yuv420;
    static const PackingImpl *const yuv420p;
    static const PackingImpl *const yuv422;
    static const PackingImpl *const yuvMatrox422TenBit;
    static const PackingImpl *const yuv422p;
    static const PackingImpl *const yuv422p10;
    static const PackingImpl *const yuv444;
    static const PackingImpl *const yuv444p;
    static const PackingImpl *const yuv444p10;
    static const PackingImpl *const yuv444p12;
    static const PackingImpl *const rgb;
    static const PackingImpl *const rgb16;
    static const PackingImpl *const rgbpal8;
    static const PackingImpl *const rgba;
    static const PackingImpl *const rgbStudio;
    static const PackingImpl *const rgbaStudio;
    static const PackingImpl *const rgbAjaTenBit;
    static const PackingImpl *const argb;
    static const PackingImpl *const argb16;
    static const PackingImpl *const bgra;
    static const PackingImpl *const uyvy422;
    static const PackingImpl *const uyvy422TenBit;
    static const PackingImpl *const mono;
    static const PackingImpl *const bgr;
    static const PackingImpl *const rgb16bit;
    static const PackingImpl *const rgb16bitp;
    static const PackingImpl *const rgb12bitp;
    static const PackingImpl *const yuv422TwelveBit;
    static const PackingImpl *const yuv444TenBit;
    static const PackingImpl *const yuv444TwelveBit;
    static const PackingImpl *const yuv4444FlThirtyTwo;
    static const PackingImpl *const rgb10_6;
    static const PackingImpl *const rgb12_4;

private:
    Q_DISABLE_COPY(PackingImpl)

    FrameFormat::PixelPacking m_id;
};

// The absent packing ("invalid"): it may be held, but asking it anything is a programming
// error that stops the program.
class NullPackingImpl : public PackingImpl
{
public:
    NullPackingImpl();

    int planeCount() const override;
    int bytesForPlane(const FrameSize &size, int plane) const override;
    int bytesPerLine(int width, int plane) const override;
    int fullBytesForPlane(const FrameSize &size, int plane) const override;
    int fullBytesPerLine(const FrameSize &size, int plane) const override;
    int fullBytesForFrame(const FrameSize &size) const override;
    bool isStoredInBlocksOfPixels() const override;
    int pixelsPerBlock(int plane) const override;
};

// One interleaved plane of bytesPerPixel bytes per pixel (an exact fraction: several pixels
// may share a block of bytes), each line's stride rounded up to lineAlignment when that is
// not 0. The plane index is ignored.
class PackedPackingImpl : public PackingImpl
{
public:
    PackedPackingImpl(FrameFormat::PixelPacking id, const Rational &bytesPerPixel, int lineAlignment);

    Rational bytesPerPixel() const { return m_bytesPerPixel; }
    int lineAlignment() const { return m_lineAlignment; }

    int planeCount() const override;
    int bytesForPlane(const FrameSize &size, int plane) const override;
    int bytesPerLine(int width, int plane) const override;
    int fullBytesForPlane(const FrameSize &size, int plane) const override;
    int fullBytesPerLine(const FrameSize &size, int plane) const override;
    int fullBytesForFrame(const FrameSize &size) const override;
    bool isStoredInBlocksOfPixels() const override;
    int pixelsPerBlock(int plane) const override;

private:
    Rational m_bytesPerPixel;
    int m_lineAlignment;
};

// Three planes without line padding, each plane's width and height the frame's divided by
// its divisors.
class PlanarPackingImpl : public PackingImpl
{
public:
    PlanarPackingImpl(FrameFormat::PixelPacking id, const Rational &bytesPerSample,
        const QVector<int> &horizontalDivisors, const QVector<int> &verticalDivisors);

    Rational bytesPerSample() const { return m_bytesPerSample; }

    int planeCount() const override;
    int bytesForPlane(const FrameSize &size, int plane) const override;
    int bytesPerLine(int width, int plane) const override;
    int fullBytesForPlane(const FrameSize &size, int plane) const override;
    int fullBytesPerLine(const FrameSize &size, int plane) const override;
    int fullBytesForFrame(const FrameSize &size) const override;
    bool isStoredInBlocksOfPixels() const override;
    int pixelsPerBlock(int plane) const override;

private:
    Rational m_bytesPerSample;
    QVector<int> m_horizontalDivisors;
    QVector<int> m_verticalDivisors;
};

// A pixel packing's layout as a value of one pointer; copies share the layout. Decoders and
// readers size their buffers with it, so its byte counts are worked out in 64 bits: a count
// that does not fit in 32 bits (a size from a damaged file header) is 0 with a warning, like
// any other width the packing cannot express, and callers treat 0 as a packing they cannot
// handle.
class Packing
{
public:
    Packing();
    // Stops the program for a value without a layout (6, 26, 28, or outside 0 to 38).
    explicit Packing(FrameFormat::PixelPacking packing);

    FrameFormat::PixelPacking id() const { return m_impl->id(); }
    const PackingImpl *impl() const { return m_impl; }

    int planeCount() const { return m_impl->planeCount(); }
    int bytesForPlane(const FrameSize &size, int plane) const { return m_impl->bytesForPlane(size, plane); }
    int bytesPerLine(const FrameSize &size, int plane) const { return m_impl->bytesPerLine(size.width(), plane); }
    int bytesPerLine(int width, int plane) const { return m_impl->bytesPerLine(width, plane); }
    int fullBytesPerLine(const FrameSize &size, int plane) const { return m_impl->fullBytesPerLine(size, plane); }
    int fullBytesForPlane(const FrameSize &size, int plane) const { return m_impl->fullBytesForPlane(size, plane); }
    int fullBytesForFrame(const FrameSize &size) const { return m_impl->fullBytesForFrame(size); }
    bool isStoredInBlocksOfPixels() const { return m_impl->isStoredInBlocksOfPixels(); }
    int pixelsPerBlock(int plane) const { return m_impl->pixelsPerBlock(plane); }

private:
    const PackingImpl *m_impl;
};

// The planes of one frame as a decoder lays them out in its own buffer. Owned pictures use
// stride, planeOffset and frameSize of planes 0 to 2 and alignment; the other fields are
// the decoder's own.
struct PackingPlaneLayout
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 planeCount = 0;
    qint32 stride[4] = {0, 0, 0, 0};
    qint32 planeOffset[4] = {0, 0, 0, 0};
    qint32 frameSize = 0;
    qint32 planeHeight[4] = {0, 0, 0, 0};
    qint32 planeWidth[4] = {0, 0, 0, 0};
    // The byte boundary of the buffer's start; 0 for none.
    qint32 alignment = 0;
};

} // namespace Media
