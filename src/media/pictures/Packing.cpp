/*
 * Works out how many bytes the lines, planes and frames of a pixel packing take. One table, built
 * on first use, holds the layout objects; a Packing is just a pointer into it, so the objects must
 * stay in place and unchanged. Packed layouts multiply the width by a fraction of bytes per pixel
 * and may pad the line, while planar ones divide width and height per plane. Results are computed
 * in 64 bits and pass through toCount, which turns one that cannot be expressed into 0 with a
 * warning.
 */
#include "media/pictures/Packing.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Media {

namespace {

const char *const PackedWidthWarning = "PackedPackingImpl: doesn't work for this width";
const char *const PlanarWidthWarning = "PlanarPackingImpl: doesn't work for this width";

// A byte count worked out in 64 bits as a 32-bit count: one that is negative (a null size) or
// does not fit is 0, with the layout's warning.
int toCount(qint64 bytes, const char *warning)
{
    // Zero passes through without a warning, so an empty frame and a refused one both give 0; a
    // caller that must tell them apart has to look at the size as well. Code in this file passes
    // -1 on purpose to refuse a width, which lands in this branch.
    if (bytes < 0 || bytes > std::numeric_limits<qint32>::max()) {
        qCWarning(lcLibrary) << warning;
        return 0;
    }
    return int(bytes);
}

// Being noreturn, it lets the overrides of the null layout end without a return value.
[[noreturn]] void nullLayoutCalled(const char *operation)
{
    qFatal("NullPackingImpl::%s called", operation);
}

Rational bytes(int numerator, int denominator = 1)
{
    // The false keeps the fraction as written. 40/16 therefore keeps its denominator of 16 instead
    // of becoming 5/2.
    return Rational(numerator, denominator, false);
}

// Every layout, made in this order on first use and kept to the end of the process.
struct Layouts
{
    // The table further down stores the addresses of these members, so the struct is usable only
    // where it was built; layouts() hands out a reference for that reason.
    NullPackingImpl nullPackingImpl;
    PackedPackingImpl yuv411 {FrameFormat::PackingYUV411, bytes(5, 4), 0};
    PlanarPackingImpl yuv411p {FrameFormat::PackingYUV411P, bytes(1), {1, 4, 4}, {1, 1, 1}};
    PackedPackingImpl yuv420 {FrameFormat::PackingYUV420, bytes(5, 4), 0};
    PlanarPackingImpl yuv420p {FrameFormat::PackingYUV420P, bytes(1), {1, 2, 2}, {1, 2, 2}};
    PackedPackingImpl yuv422 {FrameFormat::PackingYUV422, bytes(2), 0};
    // 40 bytes per 16 pixels, kept unreduced: the block size is read from the denominator.
    PackedPackingImpl yuvMatrox422TenBit {FrameFormat::PackingYUVMatrox422_10, bytes(40, 16), 128};
    PlanarPackingImpl yuv422p {FrameFormat::PackingYUV422P, bytes(1), {1, 2, 2}, {1, 1, 1}};
    PlanarPackingImpl yuv422p10 {FrameFormat::PackingYUV422P10, bytes(2), {1, 2, 2}, {1, 1, 1}};
    PackedPackingImpl yuv444 {FrameFormat::PackingYUV444, bytes(3), 0};
    PlanarPackingImpl yuv444p {FrameFormat::PackingYUV444P, bytes(1), {1, 1, 1}, {1, 1, 1}};
    PlanarPackingImpl yuv444p10 {FrameFormat::PackingYUV444P10, bytes(2), {1, 1, 1}, {1, 1, 1}};
    PlanarPackingImpl yuv444p12 {FrameFormat::PackingYUV444P12, bytes(2), {1, 1, 1}, {1, 1, 1}};
    PackedPackingImpl rgb {FrameFormat::PackingRGB, bytes(3), 0};
    PackedPackingImpl rgb16 {FrameFormat::PackingRGB555LE, bytes(2), 0};
    PackedPackingImpl rgbpal8 {FrameFormat::PackingRGBPal8, bytes(1), 0};
    PackedPackingImpl rgba {FrameFormat::PackingRGBA, bytes(4), 0};
    PackedPackingImpl rgbStudio {FrameFormat::PackingRGBStudio, bytes(3), 0};
    PackedPackingImpl rgbaStudio {FrameFormat::PackingRGBAStudio, bytes(4), 0};
    PackedPackingImpl rgbAjaTenBit {FrameFormat::PackingRGBAJA10, bytes(4), 0};
    PackedPackingImpl argb {FrameFormat::PackingARGB, bytes(4), 0};
    PackedPackingImpl argb16 {FrameFormat::PackingARGB16, bytes(8), 0};
    PackedPackingImpl bgra {FrameFormat::PackingBGRA, bytes(4), 0};
    PackedPackingImpl uyvy422 {FrameFormat::PackingUYVY422, bytes(2), 0};
    // This fraction is reduced to 8/3, so its denominator no longer tells the block size and
    // pixelsPerBlock has to name it separately.
    PackedPackingImpl uyvy422TenBit {FrameFormat::PackingUYVY10, Rational(16, 6, true), 128};
    PackedPackingImpl mono {FrameFormat::PackingMono, bytes(1, 8), 0};
    PackedPackingImpl bgr {FrameFormat::PackingBGR, bytes(3), 0};
    PackedPackingImpl rgb16bit {FrameFormat::PackingRGB16, bytes(6), 0};
    PlanarPackingImpl rgb16bitp {FrameFormat::PackingRGB16P, bytes(2), {1, 1, 1}, {1, 1, 1}};
    PlanarPackingImpl rgb12bitp {FrameFormat::PackingRGB12P, bytes(2), {1, 1, 1}, {1, 1, 1}};
    PackedPackingImpl yuv422TwelveBit {FrameFormat::PackingYUV422_12, bytes(4), 0};
    PackedPackingImpl yuv444TenBit {FrameFormat::PackingYUV444_10, bytes(6), 0};
    PackedPackingImpl yuv444TwelveBit {FrameFormat::PackingYUV444_12, bytes(6), 0};
    PackedPackingImpl yuv4444FlThirtyTwo {FrameFormat::PackingYUV4444_FL32, bytes(16), 0};
    PackedPackingImpl rgb10_6 {FrameFormat::PackingUnnamed37, bytes(6), 0};
    PackedPackingImpl rgb12_4 {FrameFormat::PackingUnnamed38, bytes(6), 0};

    // Indexed by pixel-packing value; 6, 26 and 28 have no layout (null here, refused by
    // Packing).
    const PackingImpl *byPacking[39] = {&nullPackingImpl, &yuv411, &yuv411p, &yuv420, &yuv420p, &yuv422,
        &nullPackingImpl, &yuvMatrox422TenBit, &yuv422p, &yuv422p10, &yuv444, &yuv444p, &yuv444p10, &yuv444p12, &rgb,
        &rgb16, &rgba, &rgbStudio, &rgbaStudio, &uyvy422, &uyvy422TenBit, &rgbAjaTenBit, &argb, &bgra, &rgbpal8, &mono,
        &nullPackingImpl, &bgr, &nullPackingImpl, &argb16, &rgb16bit, &rgb16bitp, &rgb12bitp, &yuv422TwelveBit,
        &yuv444TwelveBit, &yuv444TenBit, &yuv4444FlThirtyTwo, &rgb10_6, &rgb12_4};
};

const Layouts &layouts()
{
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe. Calls made while other static objects are still being set up therefore find a
    // finished table.
    static const Layouts instance;
    return instance;
}

// The upper bound of 38 goes with the 39 entries of byPacking, so a new packing value needs both
// changed together. Value 0 passes the test and leads to the null layout.
bool hasLayout(int packing)
{
    return packing >= 0 && packing <= 38 && packing != FrameFormat::PackingYUV422_10
        && packing != FrameFormat::PackingBayer && packing != FrameFormat::PackingUnnamed28;
}

} // namespace

PackingImpl::PackingImpl(FrameFormat::PixelPacking id)
    : m_id(id)
{
}

PackingImpl::~PackingImpl() = default;

const PackingImpl *PackingImpl::forPacking(FrameFormat::PixelPacking packing)
{
    // An unknown value falls back to entry 0, the null layout, so the result is never a null
    // pointer. The Packing constructor is stricter and refuses such a value before it gets here.
    if (!hasLayout(packing))
        return layouts().byPacking[0];
    return layouts().byPacking[packing];
}

// These pointers are filled during static initialisation and read as null before that. Code that
// may run earlier, such as the constructor of a static object in another source file, should call
// forPacking instead.
const PackingImpl *const PackingImpl::nullPackingImpl = &layouts().nullPackingImpl;
const PackingImpl *const PackingImpl::yuv411 = &layouts().yuv411;
const PackingImpl *const PackingImpl::yuv411p = &layouts().yuv411p;
const PackingImpl *const PackingImpl::yuv420 = &layouts().yuv420;
const PackingImpl *const PackingImpl::yuv420p = &layouts().yuv420p;
const PackingImpl *const PackingImpl::yuv422 = &layouts().yuv422;
const PackingImpl *const PackingImpl::yuvMatrox422TenBit = &layouts().yuvMatrox422TenBit;
const PackingImpl *const PackingImpl::yuv422p = &layouts().yuv422p;
const PackingImpl *const PackingImpl::yuv422p10 = &layouts().yuv422p10;
const PackingImpl *const PackingImpl::yuv444 = &layouts().yuv444;
const PackingImpl *const PackingImpl::yuv444p = &layouts().yuv444p;
const PackingImpl *const PackingImpl::yuv444p10 = &layouts().yuv444p10;
const PackingImpl *const PackingImpl::yuv444p12 = &layouts().yuv444p12;
const PackingImpl *const PackingImpl::rgb = &layouts().rgb;
const PackingImpl *const PackingImpl::rgb16 = &layouts().rgb16;
const PackingImpl *const PackingImpl::rgbpal8 = &layouts().rgbpal8;
const PackingImpl *const PackingImpl::rgba = &layouts().rgba;
const PackingImpl *const PackingImpl::rgbStudio = &layouts().rgbStudio;
const PackingImpl *const PackingImpl::rgbaStudio = &layouts().rgbaStudio;
const PackingImpl *const PackingImpl::rgbAjaTenBit = &layouts().rgbAjaTenBit;
const PackingImpl *const PackingImpl::argb = &layouts().argb;
const PackingImpl *const PackingImpl::argb16 = &layouts().argb16;
const PackingImpl *const PackingImpl::bgra = &layouts().bgra;
const PackingImpl *const PackingImpl::uyvy422 = &layouts().uyvy422;
const PackingImpl *const PackingImpl::uyvy422TenBit = &layouts().uyvy422TenBit;
const PackingImpl *const PackingImpl::mono = &layouts().mono;
const PackingImpl *const PackingImpl::bgr = &layouts().bgr;
const PackingImpl *const PackingImpl::rgb16bit = &layouts().rgb16bit;
const PackingImpl *const PackingImpl::rgb16bitp = &layouts().rgb16bitp;
const PackingImpl *const PackingImpl::rgb12bitp = &layouts().rgb12bitp;
const PackingImpl *const PackingImpl::yuv422TwelveBit = &layouts().yuv422TwelveBit;
const PackingImpl *const PackingImpl::yuv444TenBit = &layouts().yuv444TenBit;
const PackingImpl *const PackingImpl::yuv444TwelveBit = &layouts().yuv444TwelveBit;
const PackingImpl *const PackingImpl::yuv4444FlThirtyTwo = &layouts().yuv4444FlThirtyTwo;
const PackingImpl *const PackingImpl::rgb10_6 = &layouts().rgb10_6;
const PackingImpl *const PackingImpl::rgb12_4 = &layouts().rgb12_4;

// Only id() can be asked without stopping the program, which is why a default-built Packing can
// still be held and compared by its id.
NullPackingImpl::NullPackingImpl()
    : PackingImpl(FrameFormat::PackingInvalid)
{
}

int NullPackingImpl::planeCount() const
{
    nullLayoutCalled("planeCount");
}

int NullPackingImpl::bytesForPlane(const FrameSize &, int) const
{
    nullLayoutCalled("bytesForPlane");
}

int NullPackingImpl::bytesPerLine(int, int) const
{
    nullLayoutCalled("bytesPerLine");
}

int NullPackingImpl::fullBytesForPlane(const FrameSize &, int) const
{
    nullLayoutCalled("fullBytesForPlane");
}

int NullPackingImpl::fullBytesPerLine(const FrameSize &, int) const
{
    nullLayoutCalled("fullBytesPerLine");
}

int NullPackingImpl::fullBytesForFrame(const FrameSize &) const
{
    nullLayoutCalled("fullBytesForFrame");
}

bool NullPackingImpl::isStoredInBlocksOfPixels() const
{
    nullLayoutCalled("isStoredInBlocksOfPixels");
}

int NullPackingImpl::pixelsPerBlock(int) const
{
    nullLayoutCalled("pixelsPerBlock");
}

PackedPackingImpl::PackedPackingImpl(FrameFormat::PixelPacking id, const Rational &bytesPerPixel, int lineAlignment)
    : PackingImpl(id)
    , m_bytesPerPixel(bytesPerPixel)
    , m_lineAlignment(lineAlignment)
{
}

int PackedPackingImpl::planeCount() const
{
    return 1;
}

// Gives the bytes that hold pixels, without stride padding; fullBytesPerLine gives the distance
// between lines. For "v210" at width 1280 the two are 3414 and 3456.
int PackedPackingImpl::bytesPerLine(int width, int) const
{
    if (width < 0)
        return toCount(-1, PackedWidthWarning);
    const qint64 numerator = qint64(width) * m_bytesPerPixel.numerator();
    const qint64 denominator = m_bytesPerPixel.denominator();
    if (numerator % denominator == 0)
        return toCount(numerator / denominator, PackedWidthWarning);
    // Without an alignment, a width that ends inside a byte is refused: at 1/8 byte per pixel, 12
    // pixels give 12 % 8 = 4 and the answer is 0, whereas 16 pixels give 2.
    if (m_lineAlignment == 0)
        return toCount(-1, PackedWidthWarning);
    // The smallest even count above the product.
    const qint64 above = numerator / denominator + 1;
    // At width 1280 and 8/3 bytes per pixel the product is 10240/3, or 3413 and a third; above is
    // 3414, already even, and stays. At width 205 and 40/16 the product is 512.5, above is 513 and
    // the result 514.
    return toCount(above + above % 2, PackedWidthWarning);
}

int PackedPackingImpl::fullBytesPerLine(const FrameSize &size, int plane) const
{
    // With no padding to add, the stride equals the valid bytes, including the 0 for a width the
    // packing refuses.
    if (m_lineAlignment == 0)
        return bytesPerLine(size.width(), plane);
    if (size.width() < 0)
        return toCount(-1, PackedWidthWarning);
    const qint64 numerator = qint64(size.width()) * m_bytesPerPixel.numerator();
    const qint64 denominator = m_bytesPerPixel.denominator();
    const qint64 whole = numerator / denominator;
    const qint64 rest = whole % m_lineAlignment;
    // Both tests are needed, since whole has lost its fraction. At width 205 and 40/16 the product
    // is 512.5: whole is 512, a multiple of 128, yet half a byte remains, so the line must grow to
    // 640.
    if (rest == 0 && numerator % denominator == 0)
        return toCount(whole, PackedWidthWarning);
    // For 3413 and an alignment of 128, rest is 85 and the stride 3413 + 128 - 85 = 3456, which is
    // 27 times 128.
    return toCount(whole + m_lineAlignment - rest, PackedWidthWarning);
}

int PackedPackingImpl::bytesForPlane(const FrameSize &size, int plane) const
{
    const int line = bytesPerLine(size.width(), plane);
    // A line of 0 has either been reported already or belongs to an empty width, so stopping here
    // avoids a second warning. The product is taken in 64 bits because two valid ints can overflow
    // 32; a negative height ends as 0 in toCount.
    return line == 0 ? 0 : toCount(qint64(line) * size.height(), PackedWidthWarning);
}

int PackedPackingImpl::fullBytesForPlane(const FrameSize &size, int plane) const
{
    const int line = fullBytesPerLine(size, plane);
    return line == 0 ? 0 : toCount(qint64(line) * size.height(), PackedWidthWarning);
}

int PackedPackingImpl::fullBytesForFrame(const FrameSize &size) const
{
    // The single plane is the whole frame, so stride padding is counted in.
    return fullBytesForPlane(size, 0);
}

bool PackedPackingImpl::isStoredInBlocksOfPixels() const
{
    // A denominator other than 1 means a single pixel does not fill a whole number of bytes. This
    // relies on whole sizes being given with denominator 1, not as a fraction such as 4/2.
    return m_bytesPerPixel.denominator() != 1;
}

int PackedPackingImpl::pixelsPerBlock(int) const
{
    // "v210" keeps 6 pixels in a block of 16 bytes; its bytes per pixel are stored reduced.
    if (id() == FrameFormat::PackingUYVY10)
        return 6;
    // The 16 of the unreduced 40/16 is the block size here.
    return id() == FrameFormat::PackingYUVMatrox422_10 ? m_bytesPerPixel.denominator() : 1;
}

PlanarPackingImpl::PlanarPackingImpl(FrameFormat::PixelPacking id, const Rational &bytesPerSample,
    const QVector<int> &horizontalDivisors, const QVector<int> &verticalDivisors)
    : PackingImpl(id)
    , m_bytesPerSample(bytesPerSample)
    , m_horizontalDivisors(horizontalDivisors)
    , m_verticalDivisors(verticalDivisors)
{
}

int PlanarPackingImpl::planeCount() const
{
    // The horizontal divisors set the number of planes, so the vertical list must have the same
    // length; bytesForPlane indexes it with the same plane number.
    return m_horizontalDivisors.size();
}

int PlanarPackingImpl::bytesPerLine(int width, int plane) const
{
    if (plane < 0 || plane >= m_horizontalDivisors.size())
        qFatal("PlanarPackingImpl: unexpected plane %d", plane);
    if (width < 0)
        return toCount(-1, PlanarWidthWarning);
    // The width is divided before the sample size is applied, so a line holds whole samples and a
    // remainder is dropped: in yuv420p, a width of 1921 gives 960 chroma bytes.
    const qint64 numerator = qint64(width / m_horizontalDivisors.at(plane)) * m_bytesPerSample.numerator();
    const qint64 denominator = m_bytesPerSample.denominator();
    if (numerator % denominator != 0)
        return toCount(-1, PlanarWidthWarning);
    return toCount(numerator / denominator, PlanarWidthWarning);
}

int PlanarPackingImpl::bytesForPlane(const FrameSize &size, int plane) const
{
    // This call must stay first: it stops the program on a bad plane index before that index is
    // used on the vertical divisors.
    const int line = bytesPerLine(size.width(), plane);
    // For 1920x1080 in yuv420p, plane 1 has 1080 / 2 = 540 lines of 960 bytes, 518400 in all.
    const qint64 lines = size.height() / m_verticalDivisors.at(plane);
    return line == 0 ? 0 : toCount(lines * line, PlanarWidthWarning);
}

int PlanarPackingImpl::fullBytesPerLine(const FrameSize &size, int plane) const
{
    // Planar lines carry no padding, so the full sizes are the plain ones.
    return bytesPerLine(size.width(), plane);
}

int PlanarPackingImpl::fullBytesForPlane(const FrameSize &size, int plane) const
{
    return bytesForPlane(size, plane);
}

int PlanarPackingImpl::fullBytesForFrame(const FrameSize &size) const
{
    // Planes that each fit in 32 bits may not fit together: three of 1000000000 bytes exceed the
    // limit, so the sum needs 64 bits until toCount has judged it.
    qint64 total = 0;
    for (int plane = 0; plane < planeCount(); ++plane)
        total += fullBytesForPlane(size, plane);
    return toCount(total, PlanarWidthWarning);
}

bool PlanarPackingImpl::isStoredInBlocksOfPixels() const
{
    return false;
}

int PlanarPackingImpl::pixelsPerBlock(int) const
{
    return 1;
}

Packing::Packing()
    : m_impl(PackingImpl::forPacking(FrameFormat::PackingInvalid))
{
}

Packing::Packing(FrameFormat::PixelPacking packing)
    : m_impl(nullptr)
{
    // forPacking would quietly answer with the null layout and fail only at the first question;
    // checking here stops the program where the wrong value came in.
    if (!hasLayout(packing))
        qFatal("PackingImpl: unknown PixelPacking");
    m_impl = PackingImpl::forPacking(packing);
}

} // namespace Media
