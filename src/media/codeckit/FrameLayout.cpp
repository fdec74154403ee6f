/*
 * Works out where the planes of a picture lie in one contiguous buffer, given its FourCC and size.
 * A constant table holds one row per FourCC, and layoutFrame looks the row up, checks the size
 * against its chroma layout and alignment, then asks shapeOf for the memory shape and turns that
 * into strides, offsets, line counts and a total size. The row says what sizes are allowed while
 * the shape says how many bytes they take, so the two must agree for each FourCC. There is no
 * mutable shared state, and calls may come in any order.
 */
#include "media/codeckit/FrameLayout.h"

#include <climits>
#include <iterator>

namespace Media {
namespace CodecKit {

namespace {

// layoutFrame reads only the chroma and widthAlignment columns; bytes come from shapeOf, not from
// bitsPerPixel. A new row therefore also needs a shape there, or it lays out as
// LayoutNoPictureForm. Codes compare by exact bytes, which is why YUYV and YuYv have separate
// rows, and the leading space of " Y10" is part of the code.
constexpr FourccDescription rows[] = {
    {makeFourcc("AYUV"), FamilyYuv, 8, Chroma444, 32, 1, "AYUV 4:4:4 packed"},
    {makeFourcc("VUYA"), FamilyYuv, 8, Chroma444, 32, 1, "VUYA 4:4:4 packed"},
    {makeFourcc("YUY2"), FamilyYuv, 8, Chroma422, 16, 2, "YUY2 4:2:2 packed"},
    {makeFourcc("YUYV"), FamilyYuv, 8, Chroma422, 16, 2, "YUYV 4:2:2 packed"},
    {makeFourcc("YuYv"), FamilyYuv, 8, Chroma422, 16, 2, "YuYv 4:2:2 packed"},
    {makeFourcc("UYVY"), FamilyYuv, 8, Chroma422, 16, 2, "UYVY 4:2:2 packed"},
    {makeFourcc("UyVy"), FamilyYuv, 8, Chroma422, 16, 2, "UyVy 4:2:2 packed"},
    {makeFourcc("YVYU"), FamilyYuv, 8, Chroma422, 16, 2, "YVYU 4:2:2 packed"},
    {makeFourcc("VYUY"), FamilyYuv, 8, Chroma422, 16, 2, "VYUY 4:2:2 packed"},
    {makeFourcc("Y41P"), FamilyYuv, 8, Chroma411, 12, 8, "Y41P 4:1:1 packed"},
    {makeFourcc("Y411"), FamilyYuv, 8, Chroma411Packed, 12, 4, "Y411 4:1:1 packed"},
    {makeFourcc("Y211"), FamilyYuv, 8, Chroma422, 8, 4, "Y211 2:1:1 packed"},
    {makeFourcc("CLJR"), FamilyYuv, 8, Chroma411, 8, 4, "CLJR 4:1:1 packed"},
    {makeFourcc("YVU9"), FamilyYuv, 8, Chroma410Quarter, 9, 4, "YVU9 4:1:0 planar"},
    {makeFourcc("YUV9"), FamilyYuv, 8, Chroma410Quarter, 9, 4, "YUV9 4:1:0 planar"},
    {makeFourcc("YV12"), FamilyYuv, 8, Chroma420, 12, 2, "YV12 4:2:0 planar"},
    {makeFourcc("IYUV"), FamilyYuv, 8, Chroma420, 12, 2, "IYUV 4:2:0 planar"},
    {makeFourcc("I420"), FamilyYuv, 8, Chroma420, 12, 2, "I420 4:2:0 planar"},
    {makeFourcc("YV16"), FamilyYuv, 8, Chroma422, 16, 2, "YV16 4:2:2 planar"},
    {makeFourcc("I422"), FamilyYuv, 8, Chroma422, 16, 2, "I422 4:2:2 planar"},
    {makeFourcc("YV24"), FamilyYuv, 8, Chroma444, 24, 1, "YV24 4:4:4 planar"},
    {makeFourcc("NV24"), FamilyYuv, 8, Chroma444, 24, 1, "NV24 4:4:4 two planes"},
    {makeFourcc("I444"), FamilyYuv, 8, Chroma444, 24, 1, "I444 4:4:4 planar"},
    {makeFourcc("B32F"), FamilyRgb, 32, Chroma444, 128, 1, "B32F float BGRA"},
    {makeFourcc("Y32F"), FamilyYuv, 32, Chroma444, 128, 1, "Y32F float AYUV"},
    {makeFourcc("NV12"), FamilyYuv, 8, Chroma420, 12, 2, "NV12 4:2:0 two planes"},
    {makeFourcc("NV21"), FamilyYuv, 8, Chroma420, 12, 2, "NV21 4:2:0 two planes"},
    {makeFourcc("IMC1"), FamilyYuv, 8, Chroma420, 12, 2, "IMC1 4:2:0 planar"},
    {makeFourcc("IMC2"), FamilyYuv, 8, Chroma420, 12, 2, "IMC2 4:2:0 planar"},
    {makeFourcc("IMC3"), FamilyYuv, 8, Chroma420, 12, 2, "IMC3 4:2:0 planar"},
    {makeFourcc("IMC4"), FamilyYuv, 8, Chroma420, 12, 2, "IMC4 4:2:0 planar"},
    {makeFourcc("v210"), FamilyYuv, 10, Chroma422, 20, 6, "v210 4:2:2 10-bit packed"},
    {makeFourcc("v216"), FamilyYuv, 16, Chroma422, 32, 2, "v216 4:2:2 16-bit packed"},
    {makeFourcc("Y210"), FamilyYuv, 10, Chroma422, 32, 2, "Y210 4:2:2 10-bit packed"},
    {makeFourcc("Y216"), FamilyYuv, 16, Chroma422, 32, 2, "Y216 4:2:2 16-bit packed"},
    {makeFourcc("Y410"), FamilyYuv, 10, Chroma444, 32, 1, "Y410 4:4:4 10-bit packed"},
    {makeFourcc("Y416"), FamilyYuv, 16, Chroma444, 64, 1, "Y416 4:4:4 16-bit packed"},
    {makeFourcc("010P"), FamilyYuv, 10, Chroma420, 24, 2, "010P 4:2:0 10-bit two planes"},
    {makeFourcc("P010"), FamilyYuv, 10, Chroma420, 24, 2, "P010 4:2:0 10-bit two planes"},
    {makeFourcc("P016"), FamilyYuv, 16, Chroma420, 24, 2, "P016 4:2:0 16-bit two planes"},
    {makeFourcc("210P"), FamilyYuv, 10, Chroma422, 32, 2, "210P 4:2:2 10-bit two planes"},
    {makeFourcc("P210"), FamilyYuv, 10, Chroma422, 32, 2, "P210 4:2:2 10-bit two planes"},
    {makeFourcc("P216"), FamilyYuv, 16, Chroma422, 32, 2, "P216 4:2:2 16-bit two planes"},
    {makeFourcc("W009"), FamilyYuv, 9, Chroma420, 24, 2, "W009 4:2:0 9-bit planar"},
    {makeFourcc("W010"), FamilyYuv, 10, Chroma420, 24, 2, "W010 4:2:0 10-bit planar"},
    {makeFourcc("W011"), FamilyYuv, 11, Chroma420, 24, 2, "W011 4:2:0 11-bit planar"},
    {makeFourcc("W012"), FamilyYuv, 12, Chroma420, 24, 2, "W012 4:2:0 12-bit planar"},
    {makeFourcc("W013"), FamilyYuv, 13, Chroma420, 24, 2, "W013 4:2:0 13-bit planar"},
    {makeFourcc("W014"), FamilyYuv, 14, Chroma420, 24, 2, "W014 4:2:0 14-bit planar"},
    {makeFourcc("W015"), FamilyYuv, 15, Chroma420, 24, 2, "W015 4:2:0 15-bit planar"},
    {makeFourcc("W016"), FamilyYuv, 16, Chroma420, 24, 2, "W016 4:2:0 16-bit planar"},
    {makeFourcc("W209"), FamilyYuv, 9, Chroma422, 32, 2, "W209 4:2:2 9-bit planar"},
    {makeFourcc("W210"), FamilyYuv, 10, Chroma422, 32, 2, "W210 4:2:2 10-bit planar"},
    {makeFourcc("W211"), FamilyYuv, 11, Chroma422, 32, 2, "W211 4:2:2 11-bit planar"},
    {makeFourcc("W212"), FamilyYuv, 12, Chroma422, 32, 2, "W212 4:2:2 12-bit planar"},
    {makeFourcc("W213"), FamilyYuv, 13, Chroma422, 32, 2, "W213 4:2:2 13-bit planar"},
    {makeFourcc("W214"), FamilyYuv, 14, Chroma422, 32, 2, "W214 4:2:2 14-bit planar"},
    {makeFourcc("W215"), FamilyYuv, 15, Chroma422, 32, 2, "W215 4:2:2 15-bit planar"},
    {makeFourcc("W216"), FamilyYuv, 16, Chroma422, 32, 2, "W216 4:2:2 16-bit planar"},
    {makeFourcc("W409"), FamilyYuv, 9, Chroma444, 48, 1, "W409 4:4:4 9-bit planar"},
    {makeFourcc("W410"), FamilyYuv, 10, Chroma444, 48, 1, "W410 4:4:4 10-bit planar"},
    {makeFourcc("W411"), FamilyYuv, 11, Chroma444, 48, 1, "W411 4:4:4 11-bit planar"},
    {makeFourcc("W412"), FamilyYuv, 12, Chroma444, 48, 1, "W412 4:4:4 12-bit planar"},
    {makeFourcc("W413"), FamilyYuv, 13, Chroma444, 48, 1, "W413 4:4:4 13-bit planar"},
    {makeFourcc("W414"), FamilyYuv, 14, Chroma444, 48, 1, "W414 4:4:4 14-bit planar"},
    {makeFourcc("W415"), FamilyYuv, 15, Chroma444, 48, 1, "W415 4:4:4 15-bit planar"},
    {makeFourcc("W416"), FamilyYuv, 16, Chroma444, 48, 1, "W416 4:4:4 16-bit planar"},
    {makeFourcc("X009"), FamilyYuv, 9, Chroma420, 24, 2, "X009 4:2:0 9-bit planar, high bits"},
    {makeFourcc("X010"), FamilyYuv, 10, Chroma420, 24, 2, "X010 4:2:0 10-bit planar, high bits"},
    {makeFourcc("X011"), FamilyYuv, 11, Chroma420, 24, 2, "X011 4:2:0 11-bit planar, high bits"},
    {makeFourcc("X012"), FamilyYuv, 12, Chroma420, 24, 2, "X012 4:2:0 12-bit planar, high bits"},
    {makeFourcc("X013"), FamilyYuv, 13, Chroma420, 24, 2, "X013 4:2:0 13-bit planar, high bits"},
    {makeFourcc("X014"), FamilyYuv, 14, Chroma420, 24, 2, "X014 4:2:0 14-bit planar, high bits"},
    {makeFourcc("X015"), FamilyYuv, 15, Chroma420, 24, 2, "X015 4:2:0 15-bit planar, high bits"},
    {makeFourcc("X016"), FamilyYuv, 16, Chroma420, 24, 2, "X016 4:2:0 16-bit planar, high bits"},
    {makeFourcc("X209"), FamilyYuv, 9, Chroma422, 32, 2, "X209 4:2:2 9-bit planar, high bits"},
    {makeFourcc("X210"), FamilyYuv, 10, Chroma422, 32, 2, "X210 4:2:2 10-bit planar, high bits"},
    {makeFourcc("X211"), FamilyYuv, 11, Chroma422, 32, 2, "X211 4:2:2 11-bit planar, high bits"},
    {makeFourcc("X212"), FamilyYuv, 12, Chroma422, 32, 2, "X212 4:2:2 12-bit planar, high bits"},
    {makeFourcc("X213"), FamilyYuv, 13, Chroma422, 32, 2, "X213 4:2:2 13-bit planar, high bits"},
    {makeFourcc("X214"), FamilyYuv, 14, Chroma422, 32, 2, "X214 4:2:2 14-bit planar, high bits"},
    {makeFourcc("X215"), FamilyYuv, 15, Chroma422, 32, 2, "X215 4:2:2 15-bit planar, high bits"},
    {makeFourcc("X216"), FamilyYuv, 16, Chroma422, 32, 2, "X216 4:2:2 16-bit planar, high bits"},
    {makeFourcc("X409"), FamilyYuv, 9, Chroma444, 48, 1, "X409 4:4:4 9-bit planar, high bits"},
    {makeFourcc("X410"), FamilyYuv, 10, Chroma444, 48, 1, "X410 4:4:4 10-bit planar, high bits"},
    {makeFourcc("X411"), FamilyYuv, 11, Chroma444, 48, 1, "X411 4:4:4 11-bit planar, high bits"},
    {makeFourcc("X412"), FamilyYuv, 12, Chroma444, 48, 1, "X412 4:4:4 12-bit planar, high bits"},
    {makeFourcc("X413"), FamilyYuv, 13, Chroma444, 48, 1, "X413 4:4:4 13-bit planar, high bits"},
    {makeFourcc("X414"), FamilyYuv, 14, Chroma444, 48, 1, "X414 4:4:4 14-bit planar, high bits"},
    {makeFourcc("X415"), FamilyYuv, 15, Chroma444, 48, 1, "X415 4:4:4 15-bit planar, high bits"},
    {makeFourcc("X416"), FamilyYuv, 16, Chroma444, 48, 1, "X416 4:4:4 16-bit planar, high bits"},
    {makeFourcc("GRAY"), FamilyYuv, 8, ChromaGrey, 8, 1, "GRAY 8-bit grey"},
    {makeFourcc(" Y09"), FamilyYuv, 9, ChromaGrey, 16, 1, "Y09 9-bit grey"},
    {makeFourcc(" Y10"), FamilyYuv, 10, ChromaGrey, 16, 1, "Y10 10-bit grey"},
    {makeFourcc(" Y11"), FamilyYuv, 11, ChromaGrey, 16, 1, "Y11 11-bit grey"},
    {makeFourcc(" Y12"), FamilyYuv, 12, ChromaGrey, 16, 1, "Y12 12-bit grey"},
    {makeFourcc(" Y13"), FamilyYuv, 13, ChromaGrey, 16, 1, "Y13 13-bit grey"},
    {makeFourcc(" Y14"), FamilyYuv, 14, ChromaGrey, 16, 1, "Y14 14-bit grey"},
    {makeFourcc(" Y15"), FamilyYuv, 15, ChromaGrey, 16, 1, "Y15 15-bit grey"},
    {makeFourcc(" Y16"), FamilyYuv, 16, ChromaGrey, 16, 1, "Y16 16-bit grey"},
    {makeFourcc("410P"), FamilyYuv, 8, Chroma410, 10, 4, "410P 4:1:0 planar"},
    {makeFourcc("411P"), FamilyYuv, 8, Chroma411, 12, 4, "411P 4:1:1 planar"},
    {makeFourcc("211P"), FamilyYuv, 8, Chroma422, 8, 4, "211P 2:1:1 planar"},
    {makeFourcc("Y4AP"), FamilyYuv, 16, Chroma444, 64, 1, "Y4AP 4:4:4 16-bit four planes"},
    {makeFourcc("ARGB"), FamilyRgb, 8, Chroma444, 32, 1, "ARGB"},
    {makeFourcc("argb"), FamilyRgb, 8, Chroma444, 32, 1, "argb"},
    {makeFourcc("BGRA"), FamilyRgb, 8, Chroma444, 32, 1, "BGRA"},
    {makeFourcc("RGBA"), FamilyRgb, 8, Chroma444, 32, 1, "RGBA"},
    {makeFourcc("BGR4"), FamilyRgb, 8, Chroma444, 32, 1, "BGR4"},
    {makeFourcc("BGR3"), FamilyRgb, 8, Chroma444, 24, 1, "BGR3"},
    {makeFourcc("R565"), FamilyRgb, 5, Chroma444, 16, 1, "R565"},
    {makeFourcc("R555"), FamilyRgb, 5, Chroma444, 16, 1, "R555"},
    {makeFourcc("RGB3"), FamilyRgb, 8, Chroma444, 24, 1, "RGB3"},
    {makeFourcc("R24C"), FamilyRgb, 8, Chroma444, 24, 1, "R24C"},
    {makeFourcc("R32C"), FamilyRgb, 8, Chroma444, 32, 1, "R32C"},
    {makeFourcc("b64a"), FamilyRgb, 16, Chroma444, 64, 1, "b64a 16-bit ARGB"},
    {makeFourcc("A64L"), FamilyRgb, 16, Chroma444, 64, 1, "A64L 16-bit ABGR"},
    {makeFourcc("R24P"), FamilyRgb, 8, Chroma444, 24, 1, "R24P 8-bit planar RGB"},
    {makeFourcc("R27P"), FamilyRgb, 9, Chroma444, 48, 1, "R27P 9-bit planar RGB"},
    {makeFourcc("R30P"), FamilyRgb, 10, Chroma444, 48, 1, "R30P 10-bit planar RGB"},
    {makeFourcc("R33P"), FamilyRgb, 11, Chroma444, 48, 1, "R33P 11-bit planar RGB"},
    {makeFourcc("R36P"), FamilyRgb, 12, Chroma444, 48, 1, "R36P 12-bit planar RGB"},
    {makeFourcc("R39P"), FamilyRgb, 13, Chroma444, 48, 1, "R39P 13-bit planar RGB"},
    {makeFourcc("R42P"), FamilyRgb, 14, Chroma444, 48, 1, "R42P 14-bit planar RGB"},
    {makeFourcc("R45P"), FamilyRgb, 15, Chroma444, 48, 1, "R45P 15-bit planar RGB"},
    {makeFourcc("R48P"), FamilyRgb, 16, Chroma444, 48, 1, "R48P 16-bit planar RGB"},
    {makeFourcc("AR10"), FamilyRgb, 10, Chroma444, 32, 1, "AR10 10-bit ARGB"},
    {makeFourcc("AB10"), FamilyRgb, 10, Chroma444, 32, 1, "AB10 10-bit ABGR"},
    {makeFourcc("R10D"), FamilyRgb, 10, Chroma444, 32, 1, "R10D 10-bit DPX RGB"},
    {makeFourcc("XYZ3"), FamilyXyz, 8, Chroma444, 24, 1, "XYZ3 8-bit XYZ"},
    {makeFourcc("XYZC"), FamilyXyz, 12, Chroma444, 48, 1, "XYZC 12-bit XYZ"},
    {makeFourcc("XP08"), FamilyXyz, 8, Chroma444, 24, 1, "XP08 8-bit planar XYZ"},
    {makeFourcc("XP09"), FamilyXyz, 9, Chroma444, 48, 1, "XP09 9-bit planar XYZ"},
    {makeFourcc("XP10"), FamilyXyz, 10, Chroma444, 48, 1, "XP10 10-bit planar XYZ"},
    {makeFourcc("XP11"), FamilyXyz, 11, Chroma444, 48, 1, "XP11 11-bit planar XYZ"},
    {makeFourcc("XP12"), FamilyXyz, 12, Chroma444, 48, 1, "XP12 12-bit planar XYZ"},
    {makeFourcc("XP13"), FamilyXyz, 13, Chroma444, 48, 1, "XP13 13-bit planar XYZ"},
    {makeFourcc("XP14"), FamilyXyz, 14, Chroma444, 48, 1, "XP14 14-bit planar XYZ"},
    {makeFourcc("XP15"), FamilyXyz, 15, Chroma444, 48, 1, "XP15 15-bit planar XYZ"},
    {makeFourcc("XP16"), FamilyXyz, 16, Chroma444, 48, 1, "XP16 16-bit planar XYZ"},
};

// Adding or removing a row stops the build until this count is changed too, so the table can't
// shrink or grow unnoticed.
static_assert(std::size(rows) == 140, "one row per FourCC the kit lays out");

// How a FourCC's planes are shaped; strides are fractions of the width in bytes.
enum ShapeKind { ShapePacked, ShapePacked411, ShapeV210, ShapePlanar, ShapeImcSideBySide, ShapeImcAligned, ShapeNone };

// The link between shapeOf, which picks one, and layoutFrame, which switches on its kind. The
// fractions matter for ShapePacked and ShapePlanar; the other kinds have their arithmetic in
// layoutFrame itself.
struct Shape
{
    // A shape nobody filled in is refused by layoutFrame rather than laid out with the 1:1
    // fractions below.
    ShapeKind kind = ShapeNone;
    // Packed: bytes per pixel. Planar: luma stride as lumaNumerator / lumaDenominator of the
    // width, chroma stride likewise, chroma lines as the height over chromaLineDivisor.
    int lumaNumerator = 1;
    // Stays 1 for packed shapes, whose stride is a whole number of bytes per pixel.
    int lumaDenominator = 1;
    // Applies to both the second and the third plane, which have equal size in every planar shape.
    // For planar RGB and XYZ these are colour components, not chroma.
    int chromaNumerator = 1;
    int chromaDenominator = 1;
    // layoutFrame divides the height by this without rounding, so its height checks must already
    // have ruled out a remainder.
    int chromaLineDivisor = 1;
};

// One plane whose stride is the width times bytesPerPixel, with no padding at the end of a line.
Shape packed(int bytesPerPixel)
{
    Shape shape;
    shape.kind = ShapePacked;
    shape.lumaNumerator = bytesPerPixel;
    return shape;
}

// Three planes, one after another. The fractions already include the sample size: 16-bit 4:2:0 is
// (2, 1, 1, 1, 2), a luma line of 2 bytes per pixel and chroma lines of half as many samples, so 1
// byte per pixel of width.
Shape planar(int lumaNumerator, int lumaDenominator, int chromaNumerator, int chromaDenominator, int lineDivisor)
{
    Shape shape;
    shape.kind = ShapePlanar;
    shape.lumaNumerator = lumaNumerator;
    shape.lumaDenominator = lumaDenominator;
    shape.chromaNumerator = chromaNumerator;
    shape.chromaDenominator = chromaDenominator;
    shape.chromaLineDivisor = lineDivisor;
    return shape;
}

// For the shapes whose strides don't come from the fractions, which keep their defaults.
Shape kind(ShapeKind shapeKind)
{
    Shape shape;
    shape.kind = shapeKind;
    return shape;
}

// The array of 3 is two characters and the terminator. makeFourcc puts the first character in the
// low byte, so the prefix sits in the two lowest bytes.
bool startsWith(uint32_t fourcc, const char (&prefix)[3])
{
    return char(fourcc & 0xFF) == prefix[0] && char((fourcc >> 8) & 0xFF) == prefix[1];
}

// Exact codes are matched first and prefixes after, and the order matters: R24P and XP08 hold one
// byte per sample but would also match the prefix tests for two-byte samples further down. Codes
// that match nothing, such as NV12 or P010, end as ShapeNone.
Shape shapeOf(const FourccDescription &row)
{
    const uint32_t code = row.fourcc;
    switch (code) {
    case makeFourcc("YUY2"):
    case makeFourcc("YUYV"):
    case makeFourcc("YuYv"):
    case makeFourcc("UYVY"):
    case makeFourcc("UyVy"):
    case makeFourcc("YVYU"):
    case makeFourcc("VYUY"):
    case makeFourcc("R555"):
    case makeFourcc("R565"):
        return packed(2);
    case makeFourcc("RGB3"):
    case makeFourcc("BGR3"):
    case makeFourcc("R24C"):
    case makeFourcc("XYZ3"):
        return packed(3);
    case makeFourcc("AYUV"):
    case makeFourcc("VUYA"):
    case makeFourcc("ARGB"):
    case makeFourcc("argb"):
    case makeFourcc("BGRA"):
    case makeFourcc("RGBA"):
    case makeFourcc("BGR4"):
    case makeFourcc("R32C"):
    case makeFourcc("Y210"):
    case makeFourcc("Y216"):
    case makeFourcc("v216"):
    case makeFourcc("Y410"):
    case makeFourcc("AR10"):
    case makeFourcc("AB10"):
    case makeFourcc("R10D"):
        return packed(4);
    case makeFourcc("XYZC"):
        return packed(6);
    case makeFourcc("Y416"):
    case makeFourcc("b64a"):
    case makeFourcc("A64L"):
        return packed(8);
    case makeFourcc("B32F"):
    case makeFourcc("Y32F"):
        return packed(16);
    // One byte per pixel on average. CLJR and Y211 have a width alignment of 4 in their rows, so a
    // line is a whole number of 4-byte groups.
    case makeFourcc("GRAY"):
    case makeFourcc("CLJR"):
    case makeFourcc("Y211"):
        return packed(1);
    // 12 bits per pixel is no whole number of bytes, so layoutFrame counts 12 bytes per 8 pixels
    // instead.
    case makeFourcc("Y41P"):
    case makeFourcc("Y411"):
        return kind(ShapePacked411);
    case makeFourcc("v210"):
        return kind(ShapeV210);
    case makeFourcc("I444"):
    case makeFourcc("YV24"):
    case makeFourcc("R24P"):
    case makeFourcc("XP08"):
        return planar(1, 1, 1, 1, 1);
    // The layout doesn't tell which chroma plane comes first, so YV12 and I420 get the same
    // numbers; telling Cb from Cr is left to whoever uses the offsets.
    case makeFourcc("YV12"):
    case makeFourcc("IYUV"):
    case makeFourcc("I420"):
        return planar(1, 1, 1, 2, 2);
    case makeFourcc("YV16"):
    case makeFourcc("I422"):
        return planar(1, 1, 1, 2, 1);
    // Chroma is a quarter in both directions: 1 + 2/16 bytes per pixel, the 9 bits of the table.
    // 410P below divides the lines by 2 only, which gives 1 + 2/8 bytes, or 10 bits.
    case makeFourcc("YVU9"):
    case makeFourcc("YUV9"):
        return planar(1, 1, 1, 4, 4);
    case makeFourcc("410P"):
        return planar(1, 1, 1, 4, 2);
    case makeFourcc("411P"):
        return planar(1, 1, 1, 4, 1);
    case makeFourcc("211P"):
        return planar(1, 2, 1, 4, 1);
    case makeFourcc("IMC2"):
    case makeFourcc("IMC4"):
        return kind(ShapeImcSideBySide);
    case makeFourcc("IMC1"):
    case makeFourcc("IMC3"):
        return kind(ShapeImcAligned);
    default:
        break;
    }
    // The grey formats of 9 to 16 bits, each sample in two bytes whatever its depth.
    if (startsWith(code, " Y"))
        return packed(2);
    // Three 16-bit planes: W/X families by their chroma, planar RGB and XYZ of 9 bits and more.
    if (startsWith(code, "W0") || startsWith(code, "X0"))
        return planar(2, 1, 1, 1, 2);
    // 4:2:2 has half-width chroma like 4:2:0 but keeps all its lines, so only the line divisor
    // differs from the case above.
    if (startsWith(code, "W2") || startsWith(code, "X2"))
        return planar(2, 1, 1, 1, 1);
    // Full-size second and third planes. R27P to R48P share only their first and last characters,
    // so those two are compared; R24P was already taken by the switch.
    if (startsWith(code, "W4") || startsWith(code, "X4") || startsWith(code, "XP")
        || (char(code & 0xFF) == 'R' && char(code >> 24) == 'P'))
        return planar(2, 1, 2, 1, 1);
    // The two-plane codes and Y4AP arrive here: they are in the table, but have no layout.
    return kind(ShapeNone);
}

// Expects a value of zero or more and a positive multiple; an exact multiple is returned
// unchanged. 3413 to a multiple of 128: 3540 / 128 is 27, times 128 is 3456.
int64_t roundUp(int64_t value, int64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

// The rows are constants of the program, so the pointer stays valid and must not be freed. A null
// count is allowed and just isn't filled.
const FourccDescription *fourccDescriptions(size_t *count)
{
    if (count)
        *count = std::size(rows);
    return rows;
}

// A linear search in which the first match wins, so a second row with the same code would never be
// found. The pointer goes into the constant table and stays valid.
const FourccDescription *fourccDescription(uint32_t fourcc)
{
    for (const FourccDescription &row : rows) {
        if (row.fourcc == fourcc)
            return &row;
    }
    return nullptr;
}

// The checks run in a fixed order and the first failure is the one reported: NV12 at 1920 x 1080
// gives LayoutNoPictureForm, but at 1921 x 1080 LayoutBadWidth. A null layout is allowed, which
// makes the call a plain check of whether the size can be laid out.
FrameLayoutResult layoutFrame(uint32_t fourcc, int64_t width, int64_t height, FrameLayout *layout)
{
    const FourccDescription *row = fourccDescription(fourcc);
    if (!row)
        return LayoutUnknownFourcc;
    // The widest pixel takes 16 bytes, so this width limit keeps every stride within an int and
    // the casts below lossless. It also keeps stride times height within 64 bits. The total is
    // checked after the switch: B32F at 16384 x 8192 passes here but needs 2^31 bytes and is
    // refused there.
    if (width <= 0 || height <= 0 || width > INT_MAX / 16 || height > INT_MAX)
        return LayoutBadSize;
    // These have half as many chroma lines as luma lines, and an odd height would lose the last
    // one in the integer division.
    if ((row->chroma == Chroma420 || row->chroma == Chroma410) && height % 2 != 0)
        return LayoutBadHeight;
    // With a line divisor of 4, a height of 1082 that suits YV12 is refused for YVU9, since 1082 /
    // 4 leaves 2.
    if (row->chroma == Chroma410Quarter && height % 4 != 0)
        return LayoutBadHeight;
    // The table gives v210 groups of 6 pixels, but any even width is taken, because its stride is
    // rounded up to cover a partly filled group. Otherwise 1280, which leaves 2 when divided by 6,
    // would be refused.
    const int alignment = fourcc == makeFourcc("v210") ? 2 : row->widthAlignment;
    if (width % alignment != 0)
        return LayoutBadWidth;

    // Everything is built in a local that starts zeroed and is copied out only at the end, so a
    // failure leaves the caller's layout untouched. The first plane's offset is never set below
    // because it is 0 for every shape.
    const Shape shape = shapeOf(*row);
    FrameLayout result;
    const int64_t w = width;
    const int64_t h = height;
    switch (shape.kind) {
    case ShapeNone:
        return LayoutNoPictureForm;
    case ShapePacked:
    case ShapePacked411:
    case ShapeV210: {
        // Right for ShapePacked only; the other two kinds replace it. 4:1:1 rounds up to groups of
        // 8 pixels, so a Y411 line of 12 pixels takes 24 bytes. v210 takes 128 bytes per 48
        // pixels: 1280 gives 3413, rounded up to 3456. The fraction dropped before rounding does
        // no harm, as an even width past a multiple of 48 adds at least 5 bytes.
        int64_t stride = shape.lumaNumerator * w;
        if (shape.kind == ShapePacked411)
            stride = (w + 7) / 8 * 12;
        else if (shape.kind == ShapeV210)
            stride = roundUp(w * 128 / 48, 128);
        result.planeCount = 1;
        result.strides[0] = int(stride);
        result.lines[0] = int(h);
        result.size = stride * h;
        break;
    }
    case ShapePlanar: {
        // Multiplied before dividing, since a fraction such as 1 / 2 would be 0 as an integer. The
        // width check has made the division exact.
        const int64_t lumaStride = w * shape.lumaNumerator / shape.lumaDenominator;
        const int64_t chromaStride = w * shape.chromaNumerator / shape.chromaDenominator;
        const int64_t chromaLines = h / shape.chromaLineDivisor;
        result.planeCount = 3;
        result.strides[0] = int(lumaStride);
        result.strides[1] = result.strides[2] = int(chromaStride);
        result.lines[0] = int(h);
        result.lines[1] = result.lines[2] = int(chromaLines);
        // The planes follow each other without gaps. W010 at 1920 x 1080 has strides of 3840 and
        // 1920 and 540 chroma lines, so the offsets are 4147200 and 5184000 and the size is
        // 6220800, the 24 bits per pixel of the table.
        result.offsets[1] = lumaStride * h;
        result.offsets[2] = result.offsets[1] + chromaStride * chromaLines;
        result.size = result.offsets[2] + chromaStride * chromaLines;
        break;
    }
    case ShapeImcSideBySide:
        // The two chroma planes side by side in the rows after the luma; the second one's view
        // of whole strides reaches half a line past them, so the buffer holds that too.
        result.planeCount = 3;
        // All three strides are the full width, though a chroma line uses only half of it:
        // stepping by a whole stride skips the other plane's half.
        result.strides[0] = result.strides[1] = result.strides[2] = int(w);
        result.lines[0] = int(h);
        result.lines[1] = result.lines[2] = int(h / 2);
        result.offsets[1] = w * h;
        result.offsets[2] = w * h + w / 2;
        // At 640 x 480 the chroma planes start at 307200 and 307520, and the size is 307200 +
        // 153600 + 320 = 461120, exactly where the second plane's 240 strides end.
        result.size = w * h + w * (h / 2) + w / 2;
        break;
    case ShapeImcAligned: {
        // Each chroma plane starts on a line that is a multiple of 16.
        const int64_t first = roundUp(h, 16);
        const int64_t second = roundUp(first + h / 2, 16);
        result.planeCount = 3;
        result.strides[0] = result.strides[1] = result.strides[2] = int(w);
        result.lines[0] = int(h);
        result.lines[1] = result.lines[2] = int(h / 2);
        result.offsets[1] = w * first;
        result.offsets[2] = w * second;
        // The last plane isn't padded to 16 lines: 1920 x 1080 takes 1632 + 540 = 2172 lines of
        // 1920 bytes, 4170240 in all.
        result.size = w * (second + h / 2);
        break;
    }
    }
    // The frame's buffer is an int-sized block with room to align its start.
    if (result.size <= 0 || result.size > INT_MAX - 16)
        return LayoutBadSize;
    if (layout)
        *layout = result;
    return LayoutOk;
}

} // namespace CodecKit
} // namespace Media
