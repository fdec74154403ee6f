/*
 * Builds the value objects for Avid's JFIF and H.264 proxy encodings, a fresh one on each call and
 * with no shared state. A JFIF row either goes through one of four standard-definition helpers,
 * which settle raster and field order, or passes its own geometry straight to jfifEncoding; both
 * paths end in the same constructor call. Proxy rows go through avidProxyEncoding instead. The
 * catalogue calls these functions through plain pointers when it fills its map, so each row takes
 * no arguments and must carry an id and internal name of its own.
 */
#include "media/encodings/VideoEncoding.h"

namespace Media {

namespace {
namespace Id = VideoEncodingId;
using FF = FrameFormat;
} // namespace

// Common end point of the JFIF rows. Type, RGB packing and a default FourCC are fixed here, so a
// change to any of them reaches every JFIF entry at once, while the caller decides geometry,
// dominance, rate and aspect ratio.
VideoEncoding VideoEncoding::jfifEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    FrameGeometry geometry, Dominance dominance, BitRate bitRate, AspectRatio aspectRatio)
{
    // The arguments are positional and the two names are both QString, so swapping them would
    // compile and silently break lookups by internal name.
    return VideoEncoding(
        id, TypeJfif, internalName, userName, geometry, FF::PackingRGB, dominance, FourCC(), bitRate, aspectRatio);
}

// SD JFIF frames carry 16 lines above the picture.
VideoEncoding VideoEncoding::jfifNtscInterlaced(
    VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate)
{
    // NTSC interlaced material is bottom field first, the reverse of the PAL helper below. Mixing
    // the two up would leave the size right but describe the fields in the wrong temporal order.
    return jfifEncoding(id, internalName, userName, FrameGeometry::plusTopPadding(FrameSize::ntscSD(), 16),
        FF::DominanceBottomFieldFirst, bitRate, AspectRatio::Display4_3);
}

VideoEncoding VideoEncoding::jfifPalInterlaced(
    VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate)
{
    // PAL differs from the NTSC helper in two arguments, the frame size and the top-field-first
    // order; padding and 4:3 display stay the same.
    return jfifEncoding(id, internalName, userName, FrameGeometry::plusTopPadding(FrameSize::palSD(), 16),
        FF::DominanceTopFieldFirst, bitRate, AspectRatio::Display4_3);
}

VideoEncoding VideoEncoding::jfifNtscProgressive(
    VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate)
{
    // Same padded raster as the interlaced NTSC helper, so dominance is what separates the two in
    // layout. Code that compares geometry alone cannot tell 3:1 interlaced from 3:1 progressive.
    return jfifEncoding(id, internalName, userName, FrameGeometry::plusTopPadding(FrameSize::ntscSD(), 16),
        FF::DominanceProgressive, bitRate, AspectRatio::Display4_3);
}

VideoEncoding VideoEncoding::jfifPalProgressive(
    VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate)
{
    // Rasters other than full PAL or NTSC SD do not fit these four helpers; such rows call
    // jfifEncoding directly with their own size and padding.
    return jfifEncoding(id, internalName, userName, FrameGeometry::plusTopPadding(FrameSize::palSD(), 16),
        FF::DominanceProgressive, bitRate, AspectRatio::Display4_3);
}

// Proxies are progressive whatever the name says; the rate in the name is not stored.
VideoEncoding VideoEncoding::avidProxyEncoding(VideoEncodingId::VideoEncodingId id, const QString &internalName,
    QString userName, const double &mbit, const FrameGeometry &geometry)
{
    // No aspect ratio is passed, so the constructor's default applies, whereas the JFIF rows state
    // 4:3 explicitly. The FourCC is left at its default as well, which means a proxy cannot be
    // recognised by it.
    return VideoEncoding(id, TypeAvidProxy, internalName, userName, geometry, FF::PackingYUV420,
        FF::DominanceProgressive, FourCC(), BitRate::fromMbit(mbit));
}

// The entries, one per row; each group of rows starts with the arguments its helper takes.
// clang-format off

// id, internal name, user name, Mbit/s (170 over the compression ratio)
VideoEncoding VideoEncoding::jfif2To1SepNtsc() { return jfifNtscInterlaced(Id::Jfif2To1SepNtsc, "2 to 1 ntsc interlaced", "2:1", BitRate::fromMbit(170.0 / 2)); }
// The PAL and NTSC rows of this group share a user name, here "2:1", so only the id and the
// internal name tell them apart.
VideoEncoding VideoEncoding::jfif2To1SepPal() { return jfifPalInterlaced(Id::Jfif2To1SepPal, "2 to 1 pal interlaced", "2:1", BitRate::fromMbit(170.0 / 2)); }
// The literal is 170.0 and not 170 because integer division would cut the rate: 170.0 / 3 gives
// about 56.67 Mbit/s, 170 / 3 would give 56.
VideoEncoding VideoEncoding::jfif3To1SepNtsc() { return jfifNtscInterlaced(Id::Jfif3To1SepNtsc, "3 to 1 ntsc interlaced", "3:1", BitRate::fromMbit(170.0 / 3)); }
VideoEncoding VideoEncoding::jfif3To1SepPal() { return jfifPalInterlaced(Id::Jfif3To1SepPal, "3 to 1 pal interlaced", "3:1", BitRate::fromMbit(170.0 / 3)); }
VideoEncoding VideoEncoding::jfif10To1SepNtsc() { return jfifNtscInterlaced(Id::Jfif10To1SepNtsc, "10 to 1 ntsc interlaced", "10:1", BitRate::fromMbit(170.0 / 10)); }
VideoEncoding VideoEncoding::jfif10To1SepPal() { return jfifPalInterlaced(Id::Jfif10To1SepPal, "10 to 1 pal interlaced", "10:1", BitRate::fromMbit(170.0 / 10)); }
VideoEncoding VideoEncoding::jfif20To1SepNtsc() { return jfifNtscInterlaced(Id::Jfif20To1SepNtsc, "20 to 1 ntsc interlaced", "20:1", BitRate::fromMbit(170.0 / 20)); }
// 170.0 / 20 gives 8.5 Mbit/s, the lowest rate among the interlaced rows.
VideoEncoding VideoEncoding::jfif20To1SepPal() { return jfifPalInterlaced(Id::Jfif20To1SepPal, "20 to 1 pal interlaced", "20:1", BitRate::fromMbit(170.0 / 20)); }

// id, internal name, user name, geometry, dominance, Mbit/s, aspect ratio
VideoEncoding VideoEncoding::jfif15To1Ntsc() { return jfifEncoding(Id::Jfif15To1Ntsc, "15 to 1 ntsc", "15:1s NTSC", FrameGeometry::plusTopPadding(FrameSize(352, 240), 8), FF::DominanceProgressive, BitRate::fromMbit(170.0 / 15), AspectRatio::Display4_3); }
// The 352-wide rows take 8 lines of top padding, half of what the SD helpers use, so they spell
// out their geometry. The rate is 170.0 / 15, about 11.33 Mbit/s.
VideoEncoding VideoEncoding::jfif15To1Pal() { return jfifEncoding(Id::Jfif15To1Pal, "15 to 1 pal", "15:1s PAL", FrameGeometry::plusTopPadding(FrameSize(352, 288), 8), FF::DominanceProgressive, BitRate::fromMbit(170.0 / 15), AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::jfif4To1Ntsc() { return jfifEncoding(Id::Jfif4To1Ntsc, "4 to 1 ntsc", "4:1s NTSC", FrameGeometry::plusTopPadding(FrameSize(352, 240), 8), FF::DominanceProgressive, BitRate::fromMbit(170.0 / 4), AspectRatio::Display4_3); }
// The ratio is taken from the same 170 as for full SD frames, although the raster is smaller:
// 170.0 / 4 gives 42.5 Mbit/s.
VideoEncoding VideoEncoding::jfif4To1Pal() { return jfifEncoding(Id::Jfif4To1Pal, "4 to 1 pal", "4:1s PAL", FrameGeometry::plusTopPadding(FrameSize(352, 288), 8), FF::DominanceProgressive, BitRate::fromMbit(170.0 / 4), AspectRatio::Display4_3); }

// id, internal name, user name, Mbit/s (170 over the compression ratio)
VideoEncoding VideoEncoding::jfif2To1Ntsc() { return jfifNtscProgressive(Id::Jfif2To1Ntsc, "2 to 1 ntsc", "2:1p NTSC", BitRate::fromMbit(170.0 / 2)); }
// Unlike the interlaced group, the user name here names the standard too, and the internal name
// has no "interlaced" at the end. The names are compared whole, so "2 to 1 pal" does not match "2
// to 1 pal interlaced".
VideoEncoding VideoEncoding::jfif2To1Pal() { return jfifPalProgressive(Id::Jfif2To1Pal, "2 to 1 pal", "2:1p PAL", BitRate::fromMbit(170.0 / 2)); }
VideoEncoding VideoEncoding::jfif28To1Ntsc() { return jfifNtscProgressive(Id::Jfif28To1Ntsc, "28 to 1 ntsc", "28:1p NTSC", BitRate::fromMbit(170.0 / 28)); }
VideoEncoding VideoEncoding::jfif28To1Pal() { return jfifPalProgressive(Id::Jfif28To1Pal, "28 to 1 pal", "28:1p PAL", BitRate::fromMbit(170.0 / 28)); }
VideoEncoding VideoEncoding::jfif35To1Ntsc() { return jfifNtscProgressive(Id::Jfif35To1Ntsc, "35 to 1 ntsc", "35:1p NTSC", BitRate::fromMbit(170.0 / 35)); }
// The highest ratio in the table gives the lowest JFIF rate, 170.0 / 35 or about 4.86 Mbit/s.
VideoEncoding VideoEncoding::jfif35To1Pal() { return jfifPalProgressive(Id::Jfif35To1Pal, "35 to 1 pal", "35:1p PAL", BitRate::fromMbit(170.0 / 35)); }
VideoEncoding VideoEncoding::jfif3To1Ntsc() { return jfifNtscProgressive(Id::Jfif3To1Ntsc, "3 to 1 ntsc", "3:1p NTSC", BitRate::fromMbit(170.0 / 3)); }
VideoEncoding VideoEncoding::jfif3To1Pal() { return jfifPalProgressive(Id::Jfif3To1Pal, "3 to 1 pal", "3:1p PAL", BitRate::fromMbit(170.0 / 3)); }
VideoEncoding VideoEncoding::jfif14To1Ntsc() { return jfifNtscProgressive(Id::Jfif14To1Ntsc, "14 to 1 ntsc", "14:1p NTSC", BitRate::fromMbit(170.0 / 14)); }
VideoEncoding VideoEncoding::jfif14To1Pal() { return jfifPalProgressive(Id::Jfif14To1Pal, "14 to 1 pal", "14:1p PAL", BitRate::fromMbit(170.0 / 14)); }

// id, internal name, user name, Mbit/s, geometry
VideoEncoding VideoEncoding::avidProxy800kbitPal() { return avidProxyEncoding(Id::AvidProxy800kbitPal, "ap_800_pal", "Avid H.264 Proxy 800Kb PAL MXF", 0.8, FrameGeometry::simple(352, 288)); }
// The rate is in Mbit/s while the names count kilobits, so 1500 becomes 1.5.
VideoEncoding VideoEncoding::avidProxy1500kbitPal() { return avidProxyEncoding(Id::AvidProxy1500kbitPal, "ap_1500_pal", "Avid H.264 Proxy 1500Kb PAL MXF", 1.5, FrameGeometry::simple(352, 288)); }
VideoEncoding VideoEncoding::avidProxy800kbitNtsc() { return avidProxyEncoding(Id::AvidProxy800kbitNtsc, "ap_800_ntsc", "Avid H.264 Proxy 800Kb NTSC MXF", 0.8, FrameGeometry::simple(352, 240)); }
VideoEncoding VideoEncoding::avidProxy1500kbitNtsc() { return avidProxyEncoding(Id::AvidProxy1500kbitNtsc, "ap_1500_ntsc", "Avid H.264 Proxy 1500Kb NTSC MXF", 1.5, FrameGeometry::simple(352, 240)); }
VideoEncoding VideoEncoding::avidProxy800kbit1080i5994() { return avidProxyEncoding(Id::AvidProxy800kbit1080i5994, "ap_800_1080i5994", "Avid H.264 Proxy 800Kb 1080i5994 MXF", 0.8, FrameGeometry::simple(480, 270)); }
// The integer 2 converts to a temporary double that lives until the call returns, so binding it to
// the helper's const reference is fine.
VideoEncoding VideoEncoding::avidProxy2000kbit1080i5994() { return avidProxyEncoding(Id::AvidProxy2000kbit1080i5994, "ap_2000_1080i5994", "Avid H.264 Proxy 2000Kb 1080i5994 MXF", 2, FrameGeometry::simple(480, 270)); }
VideoEncoding VideoEncoding::avidProxy800kbit1080i50() { return avidProxyEncoding(Id::AvidProxy800kbit1080i50, "ap_800_1080i50", "Avid H.264 Proxy 800Kb 1080i50 MXF", 0.8, FrameGeometry::simple(480, 270)); }
VideoEncoding VideoEncoding::avidProxy2000kbit1080i50() { return avidProxyEncoding(Id::AvidProxy2000kbit1080i50, "ap_2000_1080i50", "Avid H.264 Proxy 2000Kb 1080i50 MXF", 2, FrameGeometry::simple(480, 270)); }
// The raster is a quarter of 1280x720 in each direction: 1280 / 4 is 320 and 720 / 4 is 180.
VideoEncoding VideoEncoding::avidProxy800kbit720p50() { return avidProxyEncoding(Id::AvidProxy800kbit720p50, "ap_800_720p50", "Avid H.264 Proxy 800Kb 720p50 MXF", 0.8, FrameGeometry::simple(320, 180)); }
VideoEncoding VideoEncoding::avidProxy2000kbit720p50() { return avidProxyEncoding(Id::AvidProxy2000kbit720p50, "ap_2000_720p50", "Avid H.264 Proxy 2000Kb 720p50 MXF", 2, FrameGeometry::simple(320, 360)); }
VideoEncoding VideoEncoding::avidProxy800kbit720p5994() { return avidProxyEncoding(Id::AvidProxy800kbit720p5994, "ap_800_720p5994", "Avid H.264 Proxy 800Kb 720p5994 MXF", 0.8, FrameGeometry::simple(320, 180)); }
VideoEncoding VideoEncoding::avidProxy2000kbit720p5994() { return avidProxyEncoding(Id::AvidProxy2000kbit720p5994, "ap_2000_720p5994", "Avid H.264 Proxy 2000Kb 720p5994 MXF", 2, FrameGeometry::simple(320, 360)); }
VideoEncoding VideoEncoding::avidProxy800kbit1080p23976() { return avidProxyEncoding(Id::AvidProxy800kbit1080p23976, "ap_800_1080p23976", "Avid H.264 Proxy 800Kb 1080p23976 MXF", 0.8, FrameGeometry::simple(480, 270)); }
// The 800 kbit 1080p rows for 23976, 25 and 2997 have equal geometry and rate. Only id and names
// keep them distinct, so code that needs the frame rate has to get it from elsewhere.
VideoEncoding VideoEncoding::avidProxy800kbit1080p25() { return avidProxyEncoding(Id::AvidProxy800kbit1080p25, "ap_800_1080p25", "Avid H.264 Proxy 800Kb 1080p25 MXF", 0.8, FrameGeometry::simple(480, 270)); }
VideoEncoding VideoEncoding::avidProxy800kbit1080p2997() { return avidProxyEncoding(Id::AvidProxy800kbit1080p2997, "ap_800_1080p2997", "Avid H.264 Proxy 800Kb 1080p2997 MXF", 0.8, FrameGeometry::simple(480, 270)); }
VideoEncoding VideoEncoding::avidProxy800kbit720p23976() { return avidProxyEncoding(Id::AvidProxy800kbit720p23976, "ap_800_720p23976", "Avid H.264 Proxy 800Kb 720p23976 MXF", 0.8, FrameGeometry::simple(320, 180)); }
VideoEncoding VideoEncoding::avidProxy800kbit720p25() { return avidProxyEncoding(Id::AvidProxy800kbit720p25, "ap_800_720p25", "Avid H.264 Proxy 800Kb 720p25 MXF", 0.8, FrameGeometry::simple(320, 180)); }
// A new row becomes visible to lookups by id or name once its function is also listed in
// registeredFactories.
VideoEncoding VideoEncoding::avidProxy800kbit720p2997() { return avidProxyEncoding(Id::AvidProxy800kbit720p2997, "ap_800_720p2997", "Avid H.264 Proxy 800Kb 720p2997 MXF", 0.8, FrameGeometry::simple(320, 180)); }
// clang-format on

} // namespace Media
