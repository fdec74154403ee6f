// The picture utilities as decoders and players drive them, with fuzzed packings, sizes and
// windows and fuzzed pixels: window copies, conversions into the destinations each form takes,
// scaling, decimation and cropping (also through one cached converter for two pictures), and the
// codec kit's colour converter between its packings and colour ranges, through the picture
// converter and directly. No form may touch memory outside the planes the packings lay out.
#include "PictureFuzzing.h"
#include "media/codeckit/ColorConverter.h"
#include "media/kernels/KernelPath.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/utils/MainConceptPictureConverter.h"
#include "media/pictures/utils/PictureConverter.h"
#include "media/pictures/utils/PictureUtils.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>

using namespace Media;
using PictureFuzzing::fuzzedGeometry;
using P = FrameFormat;

namespace {

// The packings with a layout.
const P::PixelPacking anyPackings[] = {P::PackingYUV411, P::PackingYUV411P, P::PackingYUV420, P::PackingYUV420P,
    P::PackingYUV422, P::PackingYUVMatrox422_10, P::PackingYUV422P, P::PackingYUV422P10, P::PackingYUV444,
    P::PackingYUV444P, P::PackingYUV444P10, P::PackingYUV444P12, P::PackingRGB, P::PackingRGB555LE, P::PackingRGBA,
    P::PackingRGBStudio, P::PackingRGBAStudio, P::PackingUYVY422, P::PackingUYVY10, P::PackingRGBAJA10, P::PackingARGB,
    P::PackingBGRA, P::PackingRGBPal8, P::PackingMono, P::PackingBGR, P::PackingARGB16, P::PackingRGB16,
    P::PackingRGB16P, P::PackingRGB12P, P::PackingYUV422_12, P::PackingYUV444_12, P::PackingYUV444_10,
    P::PackingUnnamed37, P::PackingUnnamed38};

// What convert and convertDisplay take into "yuv444p".
const P::PixelPacking to444pSources[] = {P::PackingRGB, P::PackingBGR, P::PackingRGB555LE, P::PackingMono,
    P::PackingBGRA, P::PackingYUV422, P::PackingUYVY422, P::PackingUYVY10, P::PackingYUVMatrox422_10,
    P::PackingRGBAJA10, P::PackingRGB16, P::PackingYUV422_12, P::PackingYUV444_12, P::PackingUnnamed37,
    P::PackingUnnamed38, P::PackingYUV411P, P::PackingYUV420P, P::PackingYUV422P, P::PackingYUV422P10,
    P::PackingYUV444P10, P::PackingRGBPal8, P::PackingRGBA, P::PackingARGB, P::PackingARGB16, P::PackingYUV444P12,
    P::PackingRGB16P, P::PackingRGB12P, P::PackingYUV444P};

// The sources scaling takes, and the destinations players and decoders ask for.
const P::PixelPacking scaleSources[] = {P::PackingYUV444P, P::PackingRGB12P, P::PackingRGB16P, P::PackingARGB16,
    P::PackingYUV444P12, P::PackingUYVY422, P::PackingYUV422P, P::PackingYUV444P10, P::PackingYUVMatrox422_10,
    P::PackingUYVY10, P::PackingYUV422_12, P::PackingYUV444_12};
// Cropping draws its destinations from this table as well, so an entry added here is also handed
// to cropAndConvert.
const P::PixelPacking scaleDestinations[] = {P::PackingYUV420P, P::PackingYUV422P, P::PackingYUV444P,
    P::PackingYUV444P10, P::PackingYUV444P12, P::PackingRGB, P::PackingRGBStudio, P::PackingUYVY422, P::PackingUYVY10,
    P::PackingYUV422, P::PackingARGB16, P::PackingRGB16P, P::PackingRGB12P, P::PackingYUVMatrox422_10,
    P::PackingYUV422_12, P::PackingYUV444_12, P::PackingUnnamed37, P::PackingUnnamed38, P::PackingRGBA};

// The sources cropping takes.
const P::PixelPacking cropSources[] = {P::PackingYUV444P, P::PackingYUV422P, P::PackingYUV444P10, P::PackingYUV444P12,
    P::PackingYUVMatrox422_10, P::PackingUYVY10};

// The packings of the kit's colour converter.
const P::PixelPacking kitPackings[]
    = {P::PackingUYVY422, P::PackingYUV422, P::PackingUYVY10, P::PackingYUV420P, P::PackingYUV444P, P::PackingYUV444P10,
        P::PackingYUV444P12, P::PackingYUV422P, P::PackingRGB, P::PackingRGB16P, P::PackingRGB12P, P::PackingARGB16};

// Only source pictures draw from this table. Destinations made by blank are progressive, so
// field-based sources meet progressive destinations.
const P::Dominance dominances[]
    = {P::DominanceProgressive, P::DominanceUndefined, P::DominanceTopFieldFirst, P::DominanceBottomFieldFirst};

const VideoEncoding::ColorRange ranges[]
    = {VideoEncoding::ColorRangeUnspecified, VideoEncoding::ColorRangeFull, VideoEncoding::ColorRangeLegal};

// The table can be empty and has at most 16 entries, so a pixel byte from the input can be larger
// than the last index.
ColorTable fuzzedPalette(FuzzedDataProvider &input)
{
    QVector<ColorTable::Entry> entries;
    const int count = input.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < count; ++i)
        entries << ColorTable::Entry::fromRgb(
            input.ConsumeIntegral<uint8_t>(), input.ConsumeIntegral<uint8_t>(), input.ConsumeIntegral<uint8_t>());
    return ColorTable(8, 0, 0, entries);
}

// A picture with its pixels from the input (zeros once it runs out).
OwnedPicture picture(FuzzedDataProvider &input, P::PixelPacking packing, const FrameGeometry &geometry)
{
    // Only this packing spends input on a palette. The others get a default table, and their next
    // draw is the dominance.
    const ColorTable palette = packing == P::PackingRGBPal8 ? fuzzedPalette(input) : ColorTable();
    OwnedPicture owned(packing, input.PickValueInArray(dominances), P::PhysicalDominanceUndefined, geometry, palette);
    PictureFuzzing::fillPicture(input, owned, input.ConsumeIntegralInRange<size_t>(0, 4096));
    return owned;
}

// Makes a destination whose bytes are all defined, even where a conversion writes only part of the
// frame. It has no palette, also when copies asks for PackingRGBPal8.
OwnedPicture blank(P::PixelPacking packing, const FrameGeometry &geometry)
{
    OwnedPicture owned(packing, P::DominanceProgressive, P::PhysicalDominanceUndefined, geometry, ColorTable());
    const Mem::Section memory = owned.mem();
    // memset must not get a null pointer, even for zero bytes, and a negative size would turn into
    // a huge one in the cast to size_t.
    if (!memory.isNull() && memory.size() > 0)
        memset(memory.ucharPtr(), 0, size_t(memory.size()));
    return owned;
}

// Every form asks this before it hands a picture on, because a fuzzed geometry is not sure to give
// a picture with memory behind it.
bool usable(const OwnedPicture &owned)
{
    return !owned.picture().isNull() && !owned.mem().isNull();
}

void copies(FuzzedDataProvider &input)
{
    const P::PixelPacking packing = input.PickValueInArray(anyPackings);
    const OwnedPicture source = picture(input, packing, fuzzedGeometry(input, 64, 32));
    // Both pictures share one packing, but their geometries are drawn separately. The copy forms
    // therefore meet destinations that are smaller, larger or windowed differently than the
    // source.
    OwnedPicture destination = blank(packing, fuzzedGeometry(input, 64, 32));
    if (!usable(source) || !usable(destination))
        return;
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:
        PictureUtils::copy(destination.picture(), source.picture());
        break;
    case 1:
        PictureUtils::copySimple(destination.picture(), source.picture());
        break;
    case 2:
        // Both numbers can be negative, and both can exceed the 32 given to fuzzedGeometry, so
        // copyPartial has to limit them itself.
        PictureUtils::copyPartial(destination.picture(), source.picture(), input.ConsumeIntegralInRange(-1, 40),
            input.ConsumeIntegralInRange(-1, 40));
        break;
    case 3:
        PictureUtils::copyOneField(destination.picture(), source.picture(), input.ConsumeBool());
        break;
    default:
        PictureUtils::convertDisplay(destination.picture(), source.picture());
        break;
    }
}

void interlaced(FuzzedDataProvider &input)
{
    const P::PixelPacking packing = input.PickValueInArray({P::PackingRGBA, P::PackingBGRA, P::PackingYUV444P});
    const FrameGeometry field = fuzzedGeometry(input, 64, 16);
    const OwnedPicture first = picture(input, packing, field);
    const OwnedPicture second = picture(input, packing, field);
    // The two fields share one geometry, and the destination has their full width and twice their
    // full height: two fields of 64 x 16 need a frame of 64 x 32.
    OwnedPicture destination
        = blank(packing, FrameGeometry::simple(FrameSize(field.fullSize().width(), 2 * field.fullSize().height())));
    if (usable(first) && usable(second) && usable(destination))
        PictureUtils::interlace(destination.picture(), first.picture(), second.picture());
}

void conversions(FuzzedDataProvider &input)
{
    const bool display = input.ConsumeBool();
    const P::PixelPacking packing = input.PickValueInArray(to444pSources);
    const OwnedPicture source = picture(input, packing, fuzzedGeometry(input, 64, 32));
    // This test has to come before the destination is made, since the destination's size is read
    // from the source picture.
    if (!usable(source))
        return;
    // The destination has the size of what is converted: the window, or the whole frame.
    const FrameSize size = display ? source.picture().displaySize() : source.picture().fullSize();
    P::PixelPacking to = P::PackingYUV444P;
    // Only convert has other targets than "yuv444p", and only for three packings. PackingUYVY10
    // and PackingYUV422P10 may also go to PackingYUV444P10, and PackingYUVMatrox422_10 to
    // PackingUYVY10. The extra flag is drawn for these alone. A new pair belongs here only if
    // convert takes it.
    if (!display) {
        if (packing == P::PackingUYVY10 || packing == P::PackingYUV422P10)
            to = input.ConsumeBool() ? P::PackingYUV444P10 : to;
        else if (packing == P::PackingYUVMatrox422_10)
            to = input.ConsumeBool() ? P::PackingUYVY10 : to;
    }
    OwnedPicture destination = blank(to, FrameGeometry::simple(size));
    if (!usable(destination))
        return;
    if (display)
        PictureUtils::convertDisplay(destination.picture(), source.picture());
    else
        PictureUtils::convert(destination.picture(), source.picture());
}

void scaled(FuzzedDataProvider &input)
{
    const P::PixelPacking packing = input.PickValueInArray(scaleSources);
    const FrameGeometry from = fuzzedGeometry(input, 96, 48);
    const OwnedPicture source = picture(input, packing, from);
    // Packing and geometry are drawn without regard to the source, so one call may have to enlarge
    // in one direction, shrink in the other and change the packing as well.
    OwnedPicture destination = blank(input.PickValueInArray(scaleDestinations), fuzzedGeometry(input, 96, 48));
    if (!usable(source) || !usable(destination))
        return;
    CachedConverter cached;
    cached.scaleAndConvert(destination.picture(), source.picture());
    // The same converter again, for a second picture of the same geometry.
    const OwnedPicture next = picture(input, packing, from);
    // The second picture keeps the packing and geometry but has its own pixels and a newly drawn
    // dominance. Whatever the converter kept from the first call must still fit. The result
    // overwrites the first one in the same destination.
    if (usable(next))
        cached.scaleAndConvert(destination.picture(), next.picture());
}

void decimated(FuzzedDataProvider &input)
{
    const OwnedPicture source = picture(input, P::PackingYUV444P, fuzzedGeometry(input, 128, 64));
    if (!usable(source))
        return;
    const unsigned int decimation = input.ConsumeIntegralInRange(0u, 3u);
    const FrameSize display = source.picture().displaySize();
    // Each step of decimation halves the size, and the last bit is cleared to keep both sides
    // even. A window of 101 x 50 with decimation 1 gives 50 x 25, then 50 x 24. A width of 10 with
    // decimation 3 gives 1, then 0; such an empty size is not used, and a fuzzed geometry takes
    // its place.
    const FrameSize decimated((display.width() >> decimation) & ~1, (display.height() >> decimation) & ~1);
    // The destination a player makes for the decimation, or one of any other size.
    const FrameGeometry to
        = input.ConsumeBool() && !decimated.isNull() && decimated.width() > 0 && decimated.height() > 0
        ? FrameGeometry::simple(decimated)
        : fuzzedGeometry(input, 64, 32);
    OwnedPicture destination
        = blank(input.PickValueInArray({P::PackingYUV444P, P::PackingYUV422P, P::PackingYUV420P, P::PackingRGB}), to);
    if (!usable(destination))
        return;
    CachedConverter cached;
    // The decimation is passed separately from the destination's size, and the two need not agree:
    // when to came from fuzzedGeometry, the converter has to cope with a destination that is too
    // small or too large for it.
    cached.decimateAndConvert(destination.picture(), source.picture(), decimation);
}

void cropped(FuzzedDataProvider &input)
{
    const P::PixelPacking packing = input.PickValueInArray(cropSources);
    const OwnedPicture source = picture(input, packing, fuzzedGeometry(input, 96, 48));
    // The destination's geometry does not depend on the source's, so it can be larger than what
    // there is to crop from, in one direction or in both.
    OwnedPicture destination = blank(input.PickValueInArray(scaleDestinations), fuzzedGeometry(input, 96, 48));
    if (!usable(source) || !usable(destination))
        return;
    CachedConverter cached;
    cached.cropAndConvert(destination.picture(), source.picture());
}

void kitConverter(FuzzedDataProvider &input)
{
    const P::PixelPacking from = input.PickValueInArray(kitPackings);
    const P::PixelPacking to = input.PickValueInArray(kitPackings);
    const OwnedPicture source = picture(input, from, fuzzedGeometry(input, 96, 48));
    OwnedPicture destination = blank(to, fuzzedGeometry(input, 96, 48));
    if (!usable(source) || !usable(destination))
        return;
    // The two ranges are drawn independently, so equal, opposite and unspecified pairs all come
    // up, also between two pictures of the same packing.
    const VideoEncoding::ColorRange sourceRange = input.PickValueInArray(ranges);
    const VideoEncoding::ColorRange destinationRange = input.PickValueInArray(ranges);
    if (input.ConsumeBool()) {
        // The converter is built for the sizes of the two windows, not of the full frames. Where
        // each window starts is given later, as the displayTop arguments of convert.
        MainConceptPictureConverter converter(source.picture().displaySize(), from, sourceRange,
            destination.picture().displaySize(), to, destinationRange);
        converter.setFastMode(input.ConsumeBool());
        // A pair of packings or sizes may be refused here, and convert is called only after
        // initialize has succeeded. The fast mode is set before that.
        if (converter.initialize())
            converter.convert(source.picture(), destination.picture(), source.picture().geometry().displayTop(),
                destination.picture().geometry().displayTop());
        return;
    }
    // The kit directly, over the windows the picture converter describes.
    CodecKit::FrameDescription in;
    CodecKit::FrameDescription out;
    // The source is described first, and if that fails the destination is not tried. A packing or
    // picture that cannot be described ends the run here, before the kit sees a half-filled
    // description.
    if (!MainConceptPictureConverter::initFrame(&in, MainConceptPictureConverter::getFormat(from), source.picture())
        || !MainConceptPictureConverter::initFrame(
            &out, MainConceptPictureConverter::getFormat(to), destination.picture()))
        return;
    // initFrame is given only a format and a picture, so the ranges have to be filled in
    // separately, before transform reads them.
    in.colorRange = sourceRange;
    out.colorRange = destinationRange;
    // Drawn apart from the dominance of the source picture, so the description may call a picture
    // progressive that was made as interlaced, and the other way round.
    in.progressive = input.ConsumeBool();
    const std::unique_ptr<CodecKit::ColorConverter> kit = CodecKit::ColorConverter::create();
    if (kit)
        kit->transform(out, in, input.ConsumeBool());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each draw depends on the ones before it. Adding, removing or moving a draw changes what
    // saved inputs do, here and in the functions called below.
    FuzzedDataProvider input(data, size);
    // Lives until the function returns, so the whole run of the chosen form is covered by one
    // kernel path. It is drawn before the form, which lets every form meet every path. An empty
    // input gives the first choices: Scalar and copies.
    const ScopedKernelPath path(input.PickValueInArray({KernelPath::Scalar, KernelPath::Sse2, KernelPath::Avx2}));
    switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0:
        copies(input);
        break;
    case 1:
        interlaced(input);
        break;
    case 2:
        conversions(input);
        break;
    case 3:
        scaled(input);
        break;
    case 4:
        decimated(input);
        break;
    case 5:
        cropped(input);
        break;
    default:
        kitConverter(input);
        break;
    }
    return 0;
}
