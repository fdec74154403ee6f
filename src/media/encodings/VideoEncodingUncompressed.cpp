/*
 * Builds the VideoEncoding values for uncompressed and lightly packed formats, together with the
 * QuickTime Animation (RLE) ones. Each entry is a static factory that returns a fresh value and
 * keeps no shared state, so call order does not matter. Rows without a fixed picture size go
 * through unsizedEncoding, the Avid rows with a fixed size go through avidUncompressed or
 * avidPacked, and the four 8-bit Avid SD rows call the constructor directly. Several rows share a
 * type, a FourCC or even a user name, so the id and the internal name are what tell entries apart.
 */
#include "media/encodings/VideoEncoding.h"

namespace Media {

namespace {
namespace Id = VideoEncodingId;
using FF = FrameFormat;
} // namespace

// Fills in what its rows have in common: the type, the UYVY 4:2:2 packing, an empty FourCC and no
// bit rate. A change here reaches all the rows that call it, but not the 8-bit SD rows, which
// repeat the type and packing themselves.
VideoEncoding VideoEncoding::avidUncompressed(VideoEncodingId::VideoEncodingId id, QString internalName,
    QString userName, FrameGeometry geometry, Dominance dominance, AspectRatio aspectRatio)
{
    // The empty braces stand in the bit rate position. The aspect ratio comes after it, so the
    // braces cannot be dropped without moving the aspect ratio into the wrong argument.
    return VideoEncoding(id, TypeAvidUncompressed, internalName, userName, geometry, FF::PackingUYVY422, dominance,
        FourCC(), {}, aspectRatio);
}

// Takes the same arguments as avidUncompressed and differs from it in the type alone, so two rows
// with equal size and dominance are still separate encodings.
VideoEncoding VideoEncoding::avidPacked(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    FrameGeometry geometry, Dominance dominance, AspectRatio aspectRatio)
{
    return VideoEncoding(
        id, TypeAvidPacked, internalName, userName, geometry, FF::PackingUYVY422, dominance, FourCC(), {}, aspectRatio);
}

// The entries, one per row; each group of rows starts with the arguments its helper takes.
// clang-format off

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::quicktimeUncompressedYUV() { return unsizedEncoding(Id::QuicktimeUncompressedYUV, TypeQuickTimeUncompressed, "quicktime uncompressed yuv", "Uncompressed YUV", FF::PackingYUV422, {}, FourCC::YUY2()); }
// The empty braces in this group are the dominance: these rows fix neither a field order nor a
// size. UYVY stores chroma before luma in each byte pair, the reverse of the YUY2 order in the row
// above, so swapping the two packings would exchange brightness and colour.
VideoEncoding VideoEncoding::quicktimeUncompressedUYVY() { return unsizedEncoding(Id::QuicktimeUncompressedUYVY, TypeQuickTimeUncompressed, "quicktime uncompressed", "Uncompressed UYVY", FF::PackingUYVY422, {}, FourCC::QUICKTIME_UNCOMPRESSED()); }
// Has a packing and a FourCC of its own, so neither may be taken over from the 8-bit UYVY row.
VideoEncoding VideoEncoding::quicktimeUncompressed10Bit() { return unsizedEncoding(Id::QuicktimeUncompressed10Bit, TypeQuickTimeUncompressed, "quicktime uncompressed 10 bit", "uncompressed 10-bit", FF::PackingUYVY10, {}, FourCC::QUICKTIME_UNCOMPRESSED_10BIT()); }
// Shares its FourCC, type and user name with the 32-bit row below. Reading the FourCC alone cannot
// choose between them; the packing can, with three bytes a pixel here and four there.
VideoEncoding VideoEncoding::quicktimeRaw24() { return unsizedEncoding(Id::QuicktimeRaw24, TypeQuickTimeUncompressed, "quicktime uncompressed 24", "Uncompressed", FF::PackingRGB, {}, FourCC::RAW()); }
// Alpha comes first in this packing. The RLE Millions+ row is also 32 bits a pixel but uses BGRA,
// so the two layouts cannot be exchanged.
VideoEncoding VideoEncoding::quicktimeRaw32() { return unsizedEncoding(Id::QuicktimeRaw32, TypeQuickTimeUncompressed, "quicktime uncompressed 32", "Uncompressed", FF::PackingARGB, {}, FourCC::RAW()); }
// All the RLE rows carry the same FourCC and type, so the depth has to come from elsewhere.
// AvCodecDecoder::rleBitsPerCodedSample has no case for this packing and takes the depth from the
// colour table instead.
VideoEncoding VideoEncoding::quicktimeRleBlackWhite() { return unsizedEncoding(Id::QuicktimeRleBlackWhite, TypeRLE, "quicktime animation black and white", "Animation (RLE) Black and White", FF::PackingMono, {}, FourCC::RLE()); }
// The gray and colour rows from here to 256 colours share one palette packing, which does not say
// how many bits a stored sample has. For AvCodecDecoder a colour table must supply that: a depth
// of 34 becomes 2 bits, which is 4 grays.
VideoEncoding VideoEncoding::quicktimeRle4Gray() { return unsizedEncoding(Id::QuicktimeRle4Gray, TypeRLE, "quicktime animation 4 gray", "Animation (RLE) 4 Gray", FF::PackingRGBPal8, {}, FourCC::RLE()); }
VideoEncoding VideoEncoding::quicktimeRle4Color() { return unsizedEncoding(Id::QuicktimeRle4Color, TypeRLE, "quicktime animation 4 color", "Animation (RLE) 4 Color", FF::PackingRGBPal8, {}, FourCC::RLE()); }
// A gray table of depth 36 comes out as 4 bits, enough for 16 entries.
VideoEncoding VideoEncoding::quicktimeRle16Gray() { return unsizedEncoding(Id::QuicktimeRle16Gray, TypeRLE, "quicktime animation 16 gray", "Animation (RLE) 16 Gray", FF::PackingRGBPal8, {}, FourCC::RLE()); }
VideoEncoding VideoEncoding::quicktimeRle16Color() { return unsizedEncoding(Id::QuicktimeRle16Color, TypeRLE, "quicktime animation 16 color", "Animation (RLE) 16 Color", FF::PackingRGBPal8, {}, FourCC::RLE()); }
// A gray table of depth 40 comes out as 8 bits, enough for 256 entries.
VideoEncoding VideoEncoding::quicktimeRle256Gray() { return unsizedEncoding(Id::QuicktimeRle256Gray, TypeRLE, "quicktime animation 256 gray", "Animation (RLE) 256 Gray", FF::PackingRGBPal8, {}, FourCC::RLE()); }
VideoEncoding VideoEncoding::quicktimeRle256Color() { return unsizedEncoding(Id::QuicktimeRle256Color, TypeRLE, "quicktime animation 256 color", "Animation (RLE) 256 Colors", FF::PackingRGBPal8, {}, FourCC::RLE()); }
// From here on the RLE rows need no palette: AvCodecDecoder turns this packing into 16 coded bits,
// although RGB555 uses only 15 of them for colour.
VideoEncoding VideoEncoding::quicktimeRleThousands() { return unsizedEncoding(Id::QuicktimeRleThousands, TypeRLE, "quicktime animation thousands", "Animation (RLE) Thousands", FF::PackingRGB555LE, {}, FourCC::RLE()); }
// Becomes 24 coded bits in AvCodecDecoder when there is no colour table.
VideoEncoding VideoEncoding::quicktimeRleMillions() { return unsizedEncoding(Id::QuicktimeRleMillions, TypeRLE, "quicktime animation millions", "Animation (RLE) Millions", FF::PackingRGB, {}, FourCC::RLE()); }
// The plus is the alpha channel: BGRA becomes 32 coded bits. Changing the packing to another
// 32-bit order would reach the default case there and leave the depth at 0.
VideoEncoding VideoEncoding::quicktimeRleMillionsPlus() { return unsizedEncoding(Id::QuicktimeRleMillionsPlus, TypeRLE, "quicktime animation millions plus", "Animation (RLE) Millions+", FF::PackingBGRA, {}, FourCC::RLE()); }
VideoEncoding VideoEncoding::ajaUncompressedRgb10Bit() { return unsizedEncoding(Id::AjaUncompressedRgb10Bit, TypeAjaUncompressed, "aja uncompressed rgb 10 bit", "AJA uncompressed RGB 10-bit", FF::PackingRGBAJA10, {}, FourCC::AJA_UNCOMPRESSED_RGB_10BIT()); }
// Same packing and FourCC as quicktimeUncompressedYUV; the type is what marks it as the Matrox
// variant.
VideoEncoding VideoEncoding::matroxUncompressed() { return unsizedEncoding(Id::MatroxUncompressed, TypeMatroxUncompressed, "matrox uncompressed", "YUV 422", FF::PackingYUV422, {}, FourCC::YUY2()); }
// Uses a Matrox packing, not the one of quicktimeUncompressed10Bit, so 10-bit data of the two
// kinds must not be treated as interchangeable.
VideoEncoding VideoEncoding::matroxUncompressed10Bit() { return unsizedEncoding(Id::MatroxUncompressed10Bit, TypeMatroxUncompressed, "matrox uncompressed 10 bit", "Matrox Uncompressed 10-bit", FF::PackingYUVMatrox422_10, {}, FourCC::MATROX_UNCOMPRESSED_10BIT()); }
VideoEncoding VideoEncoding::ndiUncompressedUyvy422() { return unsizedEncoding(Id::NdiUncompressedUyvy422, TypeNdiUncompressed, "ndi uncompressed", "UYVU 422", FF::PackingUYVY422, {}, FourCC::YUY2()); }
// From here to the end of the group the FourCC is empty, so these entries cannot be told apart by
// a container code. Three of them share TypeUncompressedYUV422 and three TypeUncompressedYUV444;
// within a type the packing gives depth and layout.
VideoEncoding VideoEncoding::uncompressedYUV422TwelveBit() { return unsizedEncoding(Id::UncompressedYUV422TwelveBit, TypeUncompressedYUV422, "uncompressed YUV 422 12 bit", "uncompressed YUV 422 12-bit", FF::PackingYUV422_12, {}, FourCC()); }
VideoEncoding VideoEncoding::uncompressedYUV444TwelveBit() { return unsizedEncoding(Id::UncompressedYUV444TwelveBit, TypeUncompressedYUV444, "uncompressed YUV 444 12 bit", "uncompressed YUV 444 12-bit", FF::PackingYUV444_12, {}, FourCC()); }
VideoEncoding VideoEncoding::uncompressedYUV422() { return unsizedEncoding(Id::UncompressedYUV422, TypeUncompressedYUV422, "uncompressed YUV 422", "uncompressed YUV 422", FF::PackingYUV422, {}, FourCC()); }
// Planar 4:2:0 halves the chroma in both directions: a 720x576 picture has one 720x576 luma plane
// and two 360x288 chroma planes.
VideoEncoding VideoEncoding::uncompressedYUV420Planar() { return unsizedEncoding(Id::UncompressedYUV420Planar, TypeUncompressedYUV420, "uncompressed YUV 420 planar", "uncompressed YUV 420 planar", FF::PackingYUV420P, {}, FourCC()); }
// Same type as the interleaved row uncompressedYUV422, but with three separate planes, so code
// that switches on the type must still look at the packing before it reads samples.
VideoEncoding VideoEncoding::uncompressedYUV422Planar() { return unsizedEncoding(Id::UncompressedYUV422Planar, TypeUncompressedYUV422, "uncompressed YUV 422 planar", "uncompressed YUV 422 planar", FF::PackingYUV422P, {}, FourCC()); }
VideoEncoding VideoEncoding::uncompressedYUV444Planar() { return unsizedEncoding(Id::UncompressedYUV444Planar, TypeUncompressedYUV444, "uncompressed YUV 444 planar", "uncompressed YUV 444 planar", FF::PackingYUV444P, {}, FourCC()); }
VideoEncoding VideoEncoding::uncompressedRGB16Planar() { return unsizedEncoding(Id::UncompressedRGB16Planar, TypeUncompressedRGB16, "uncompressed RGB 16 planar", "uncompressed RGB 16 planar", FF::PackingRGB16P, {}, FourCC()); }
// Shares its type with the 8-bit planar and the non-planar 12-bit rows, and only the packing
// separates the three.
VideoEncoding VideoEncoding::uncompressedYUV444TwelveBitPlanar() { return unsizedEncoding(Id::UncompressedYUV444TwelveBitPlanar, TypeUncompressedYUV444, "uncompressed YUV 444 12 bit planar", "uncompressed YUV 444 12-bit planar", FF::PackingYUV444P12, {}, FourCC()); }

// id, type, internal name, user name, geometry, packing, dominance, FourCC, Mbit/s[, aspect ratio]
VideoEncoding VideoEncoding::avidUncompressedPalSdInterlaced() { return VideoEncoding(Id::AvidUncompressedPalSdInterlaced, TypeAvidUncompressed, "avid uncompressed pal sd interlaced", "1:1 8bit PAL", FrameGeometry::plusTopPadding(FrameSize(720, 576), 16), FF::PackingUYVY422, FF::DominanceTopFieldFirst, FourCC(), BitRate::fromMbit(170), AspectRatio(AspectRatio::Display4_3)); }
// Same size, padding and rate as the interlaced row; the dominance marks it as progressive. The
// direct constructor call is needed to give a bit rate, which avidUncompressed leaves empty.
VideoEncoding VideoEncoding::avidUncompressedPalSdProgressive() { return VideoEncoding(Id::AvidUncompressedPalSdProgressive, TypeAvidUncompressed, "avid uncompressed pal sd progressive", "1:1p 8bit PAL progressive", FrameGeometry::plusTopPadding(FrameSize(720, 576), 16), FF::PackingUYVY422, FF::DominanceProgressive, FourCC(), BitRate::fromMbit(170), AspectRatio(AspectRatio::Display4_3)); }
// The size is the picture without its padding: 480 lines, with the top padding of 16 passed
// separately. The field order is the reverse of the PAL row.
VideoEncoding VideoEncoding::avidUncompressedNtscSdInterlaced() { return VideoEncoding(Id::AvidUncompressedNtscSdInterlaced, TypeAvidUncompressed, "avid uncompressed ntsc sd interlaced", "1:1 8bit NTSC", FrameGeometry::plusTopPadding(FrameSize(720, 480), 16), FF::PackingUYVY422, FF::DominanceBottomFieldFirst, FourCC(), BitRate::fromMbit(170), AspectRatio(AspectRatio::Display4_3)); }
VideoEncoding VideoEncoding::avidUncompressedNtscSdProgressive() { return VideoEncoding(Id::AvidUncompressedNtscSdProgressive, TypeAvidUncompressed, "avid uncompressed ntsc sd progressive", "1:1p 8bit NTSC progressive", FrameGeometry::plusTopPadding(FrameSize(720, 480), 16), FF::PackingUYVY422, FF::DominanceProgressive, FourCC(), BitRate::fromMbit(170), AspectRatio(AspectRatio::Display4_3)); }

// id, internal name, user name, geometry, dominance, aspect ratio
VideoEncoding VideoEncoding::avidUncompressed720p() { return avidUncompressed(Id::AvidUncompressed720p, "avid uncompressed 720p", "1:1 8bit 720p", FrameGeometry::simple(1280, 720), FF::DominanceProgressive, AspectRatio::Display16_9); }
// 1080i and 1080p have the same geometry, so dominance is the property that separates them and
// must not be left out.
VideoEncoding VideoEncoding::avidUncompressed1080i() { return avidUncompressed(Id::AvidUncompressed1080i, "avid uncompressed 1080i", "1:1 8bit 1080i", FrameGeometry::simple(1920, 1080), FF::DominanceTopFieldFirst, AspectRatio::Display16_9); }
VideoEncoding VideoEncoding::avidUncompressed1080p() { return avidUncompressed(Id::AvidUncompressed1080p, "avid uncompressed 1080p", "1:1 8bit 1080p", FrameGeometry::simple(1920, 1080), FF::DominanceProgressive, AspectRatio::Display16_9); }
// SD rows pair the top padding with a 4:3 display, while the HD rows use a plain geometry and
// 16:9. 720x576 is 5:4 when counted in pixels, so the display ratio has to be given and cannot be
// worked out from the size.
VideoEncoding VideoEncoding::avidUncompressed10BitPalSdInterlaced() { return avidUncompressed(Id::AvidUncompressed10BitPalSdInterlaced, "avid uncompressed 10-bit pal interlaced", "1:1 10bit PAL", FrameGeometry::plusTopPadding(FrameSize(720, 576), 16), FF::DominanceTopFieldFirst, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidUncompressed10BitPalSdProgressive() { return avidUncompressed(Id::AvidUncompressed10BitPalSdProgressive, "avid uncompressed 10-bit pal progressive", "1:1 10bit PAL progressive", FrameGeometry::plusTopPadding(FrameSize(720, 576), 16), FF::DominanceProgressive, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidUncompressed10BitNtscSdInterlaced() { return avidUncompressed(Id::AvidUncompressed10BitNtscSdInterlaced, "avid uncompressed 10-bit ntsc interlaced", "1:1 10bit NTSC", FrameGeometry::plusTopPadding(FrameSize(720, 480), 16), FF::DominanceTopFieldFirst, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidUncompressed10BitNtscSdProgressive() { return avidUncompressed(Id::AvidUncompressed10BitNtscSdProgressive, "avid uncompressed 10-bit ntsc progressive", "1:1 10bit NTSC progressive", FrameGeometry::plusTopPadding(FrameSize(720, 480), 16), FF::DominanceProgressive, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidUncompressed10Bit720p() { return avidUncompressed(Id::AvidUncompressed10Bit720p, "avid uncompressed 10-bit 720p", "1:1 10bit 720p", FrameGeometry::simple(1280, 720), FF::DominanceProgressive, AspectRatio::Display16_9); }
// For the HD sizes the display ratio agrees with the pixel count: 1920 / 1080 and 1280 / 720 are
// both 16:9.
VideoEncoding VideoEncoding::avidUncompressed10Bit1080i() { return avidUncompressed(Id::AvidUncompressed10Bit1080i, "avid uncompressed 10-bit 1080i", "1:1 10bit 1080i", FrameGeometry::simple(1920, 1080), FF::DominanceTopFieldFirst, AspectRatio::Display16_9); }
VideoEncoding VideoEncoding::avidUncompressed10Bit1080p() { return avidUncompressed(Id::AvidUncompressed10Bit1080p, "avid uncompressed 10-bit 1080p", "1:1 10bit 1080p", FrameGeometry::simple(1920, 1080), FF::DominanceProgressive, AspectRatio::Display16_9); }
// From here on the rows use avidPacked, so they carry TypeAvidPacked. Calling the other helper
// would still compile, since the signatures match, but would give the wrong type.
VideoEncoding VideoEncoding::avidPacked10BitPalSdInterlaced() { return avidPacked(Id::AvidPacked10BitPalSdInterlaced, "avid packed 10-bit pal interlaced", "Avid Packed Codec PAL", FrameGeometry::plusTopPadding(FrameSize(720, 576), 16), FF::DominanceTopFieldFirst, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidPacked10BitPalSdProgressive() { return avidPacked(Id::AvidPacked10BitPalSdProgressive, "avid packed 10-bit pal progressive", "Avid Packed Codec PAL progressive", FrameGeometry::plusTopPadding(FrameSize(720, 576), 16), FF::DominanceProgressive, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidPacked10BitNtscSdInterlaced() { return avidPacked(Id::AvidPacked10BitNtscSdInterlaced, "avid packed 10-bit ntsc interlaced", "Avid Packed Codec NTSC", FrameGeometry::plusTopPadding(FrameSize(720, 480), 16), FF::DominanceTopFieldFirst, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidPacked10BitNtscSdProgressive() { return avidPacked(Id::AvidPacked10BitNtscSdProgressive, "avid packed 10-bit ntsc progressive", "Avid Packed Codec NTSC progressive", FrameGeometry::plusTopPadding(FrameSize(720, 480), 16), FF::DominanceProgressive, AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::avidPacked10Bit720p() { return avidPacked(Id::AvidPacked10Bit720p, "avid packed 10-bit 720p", "Avid Packed Codec 720p", FrameGeometry::simple(1280, 720), FF::DominanceProgressive, AspectRatio::Display16_9); }
VideoEncoding VideoEncoding::avidPacked10Bit1080i() { return avidPacked(Id::AvidPacked10Bit1080i, "avid packed 10-bit 1080i", "Avid Packed Codec 1080i", FrameGeometry::simple(1920, 1080), FF::DominanceTopFieldFirst, AspectRatio::Display16_9); }
VideoEncoding VideoEncoding::avidPacked10Bit1080p() { return avidPacked(Id::AvidPacked10Bit1080p, "avid packed 10-bit 1080p", "Avid Packed Codec 1080p", FrameGeometry::simple(1920, 1080), FF::DominanceProgressive, AspectRatio::Display16_9); }
// clang-format on

} // namespace Media
