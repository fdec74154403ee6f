/*
 * Builds the fixed descriptions of the DV, DVCPRO, IMX, XDCAM and general MPEG-2 encodings. An
 * entry is a factory without arguments: it hands one row of constants to a helper or straight to
 * the constructor, the helper adds what its family shares, and a new VideoEncoding comes back by
 * value. No state is kept here between calls, so the factories need no set order. frameEncodedSize
 * calls the DV and IMX factories in its table again and compares the results with exactlyEquals,
 * so a row changed here also changes what that lookup compares against.
 */
#include "media/encodings/VideoEncoding.h"

namespace Media {

namespace {
namespace Id = VideoEncodingId;
using FF = FrameFormat;
} // namespace

// DV and DVCPRO: a simple geometry and one code at every frame rate.
VideoEncoding VideoEncoding::dvEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    int width, int height, PixelPacking packing, Dominance dominance, FourCC fourcc, BitRate bitRate,
    AspectRatio aspectRatio)
{
    // The one FourCC goes in as the general code, valid at whatever rate the material has. Bit
    // rate and aspect ratio are plain values in this signature, so an entry that leaves the bit
    // rate out, such as miscDvhdCodec, calls the constructor itself and passes {}.
    return VideoEncoding(id, TypeDV, internalName, userName, FrameGeometry::simple(width, height), packing, dominance,
        fourcc, bitRate, aspectRatio);
}

// IMX frames carry 32 lines of VBI above the picture.
VideoEncoding VideoEncoding::imxEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    const FrameSize &picture, FourCC fourcc, BitRate bitRate)
{
    // The padding is added to the geometry, not to the picture size passed in: a 720x576 picture
    // gives 576 + 32 = 608 stored lines. Packing, field order and the 4:3 shape are fixed here, so
    // they cannot differ between IMX entries.
    return VideoEncoding(id, TypeIMX, internalName, userName, FrameGeometry::plusTopPadding(picture, 32),
        FF::PackingYUV422P, FF::DominanceTopFieldFirst, fourcc, bitRate, AspectRatio(AspectRatio::Display4_3));
}

// Ties the IMX helper to the PAL picture. The FourCC still comes from the row, so a row that calls
// this helper has to bring a PAL code as well.
VideoEncoding VideoEncoding::palImxEncoding(
    VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, FourCC fourcc, BitRate bitRate)
{
    return imxEncoding(id, internalName, userName, FrameSize::palSD(), fourcc, bitRate);
}

// Takes the same path as palImxEncoding, with the NTSC picture. The size handed on must be the
// bare picture, because imxEncoding adds the padding and lines included here would be counted
// twice.
VideoEncoding VideoEncoding::ntscImxEncoding(
    VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, FourCC fourcc, BitRate bitRate)
{
    return imxEncoding(id, internalName, userName, FrameSize::ntscSD(), fourcc, bitRate);
}

// XDCAM codes depend on the frame rate; there is no general code.
VideoEncoding VideoEncoding::xdcamHdExMpeg2(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    int width, int height, PixelPacking packing, Dominance dominance, FourCC fourcc25, FourCC fourcc2997,
    Maybe<BitRate> bitRate, Maybe<AspectRatio> aspectRatio)
{
    // The constructor has one slot for a FourCC, and it gets an empty one because neither rate's
    // code may stand for the other. Bit rate and aspect ratio are Maybe values passed on as they
    // come, so {} in a row stays unset.
    VideoEncoding encoding(id, TypeXDCAM, internalName, userName, FrameGeometry::simple(width, height), packing,
        dominance, FourCC(), bitRate, aspectRatio);
    // Both members are assigned even when a row passes FourCC() twice, as the 720p rows do; such
    // an entry has no code at either rate. The two parameters share a type, so a swapped pair in a
    // row would still compile: the 25 fps code comes first.
    encoding.m_fourcc25 = fourcc25;
    encoding.m_fourcc2997 = fourcc2997;
    return encoding;
}

// The entries, one per row; each group of rows starts with the arguments its helper takes.
// clang-format off

// id, internal name, user name, width, height, packing, dominance, FourCC, Mbit/s, aspect ratio
VideoEncoding VideoEncoding::dv25Ntsc() { return dvEncoding(Id::Dv25Ntsc, "dv25 ntsc", "DVCPRO25 NTSC", 720, 480, FF::PackingYUV411P, FF::DominanceBottomFieldFirst, FourCC::DV_25_NTSC_PRO(), BitRate::fromMbit(25), AspectRatio::Display4_3); }
// The 50 Mbit/s is a nominal figure. The frame size table gives this entry 240000 bytes, and
// 240000 * 8 * 30000/1001 is about 57.5 Mbit/s, so do not derive the frame size from the rate.
VideoEncoding VideoEncoding::dv50Ntsc() { return dvEncoding(Id::Dv50Ntsc, "dv50 ntsc", "DVCPRO50 NTSC", 720, 480, FF::PackingYUV422P, FF::DominanceBottomFieldFirst, FourCC::DV_50_NTSC(), BitRate::fromMbit(50), AspectRatio::Display4_3); }
// The stored width is narrower than the display: 1080 lines at 16:9 are 1920 square pixels wide,
// so each of the 1280 stored pixels is shown 1.5 times as wide as it is high.
VideoEncoding VideoEncoding::dv100Ntsc1080i() { return dvEncoding(Id::Dv100Ntsc1080i, "dv100 ntsc 1080i", "DVCPRO100 1080i", 1280, 1080, FF::PackingYUV422P, FF::DominanceTopFieldFirst, FourCC::DV_100_NTSC(), BitRate::fromMbit(100), AspectRatio::Display16_9); }
// One FourCC serves both 30 and 60 fps, so the code alone does not tell the frame rate.
VideoEncoding VideoEncoding::dv100Ntsc720p() { return dvEncoding(Id::Dv100Ntsc720p, "dv100 ntsc 720p", "DVCPRO100 720p", 960, 720, FF::PackingYUV422P, FF::DominanceProgressive, FourCC::DV_100_720P30_720P60(), BitRate::fromMbit(100), AspectRatio::Display16_9); }
// Shares raster, packing and rate with dv100Ntsc1080i; the dominance and the FourCC set the
// progressive entry apart.
VideoEncoding VideoEncoding::dv100Ntsc1080p() { return dvEncoding(Id::Dv100Ntsc1080p, "dv100 ntsc 1080p", "DVCPRO100 1080p", 1280, 1080, FF::PackingYUV422P, FF::DominanceProgressive, FourCC::DV_100_1080P30(), BitRate::fromMbit(100), AspectRatio::Display16_9); }
// Differs from dv25PalPro in packing, 4:2:0 here against 4:1:1 there, and in FourCC. Size, field
// order and rate are the same, so those cannot tell the two apart.
VideoEncoding VideoEncoding::dv25PalConsumer() { return dvEncoding(Id::Dv25PalConsumer, "dv25 pal consumer", "DV25 4:2:0 PAL", 720, 576, FF::PackingYUV420P, FF::DominanceBottomFieldFirst, FourCC::DV_25_PAL_CONSUMER(), BitRate::fromMbit(25), AspectRatio::Display4_3); }
VideoEncoding VideoEncoding::dv25PalPro() { return dvEncoding(Id::Dv25PalPro, "dv25 pal pro", "DVCPRO25 PAL", 720, 576, FF::PackingYUV411P, FF::DominanceBottomFieldFirst, FourCC::DV_25_PAL_PRO(), BitRate::fromMbit(25), AspectRatio::Display4_3); }
// PAL frames are larger than NTSC ones at the same nominal rate because there are fewer of them
// each second: 288000 bytes at 25 fps against 240000 at 30000/1001, both close to 57.5 Mbit/s.
VideoEncoding VideoEncoding::dv50Pal() { return dvEncoding(Id::Dv50Pal, "dv50 pal", "DVCPRO50 PAL", 720, 576, FF::PackingYUV422P, FF::DominanceBottomFieldFirst, FourCC::DV_50_PAL(), BitRate::fromMbit(50), AspectRatio::Display4_3); }
// The user name is the same as for dv100Ntsc1080i, so it cannot serve as a key; the id and
// internal name differ. The stored width differs too, 1440 instead of 1280, which makes the pixel
// stretch 1920 / 1440 = 4:3.
VideoEncoding VideoEncoding::dv100Pal1080i() { return dvEncoding(Id::Dv100Pal1080i, "dv100 pal 1080i", "DVCPRO100 1080i", 1440, 1080, FF::PackingYUV422P, FF::DominanceTopFieldFirst, FourCC::DV_100_PAL(), BitRate::fromMbit(100), AspectRatio::Display16_9); }
// Same 960x720 raster as the NTSC entry, with 1280 / 960 = 4:3 as the pixel stretch. The FourCC is
// what separates the 25 and 50 fps family from the 30 and 60 fps one.
VideoEncoding VideoEncoding::dv100Pal720p() { return dvEncoding(Id::Dv100Pal720p, "dv100 pal 720p", "DVCPRO100 720p", 960, 720, FF::PackingYUV422P, FF::DominanceProgressive, FourCC::DV_100_720P25_720P50(), BitRate::fromMbit(100), AspectRatio::Display16_9); }
VideoEncoding VideoEncoding::dv100Pal1080p() { return dvEncoding(Id::Dv100Pal1080p, "dv100 pal 1080p", "DVCPRO100 1080p", 1440, 1080, FF::PackingYUV422P, FF::DominanceProgressive, FourCC::DV_100_1080P25(), BitRate::fromMbit(100), AspectRatio::Display16_9); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::miscDvCodec() { return unsizedEncoding(Id::MiscDvCodec, TypeDV, "misc dv", "DV", FF::PackingYUV420P, {}, FourCC()); }

// id, type, internal name, user name, geometry, packing, dominance, FourCC, Mbit/s[, aspect ratio]
VideoEncoding VideoEncoding::miscDv100Codec() { return VideoEncoding(Id::MiscDv100Codec, TypeDV, "misc dv 100", "DV100", FrameGeometry(), FF::PackingYUV420P, {}, FourCC(), {}, AspectRatio(AspectRatio::Display16_9)); }
// Uses the same FourCC, geometry, packing and dominance as dv100Ntsc720p, but leaves the bit rate
// unset. A search by FourCC alone therefore fits both entries.
VideoEncoding VideoEncoding::miscDvhdCodec() { return VideoEncoding(Id::MiscDvhdCodec, TypeDV, "dvcprohd 720p", "DVCPRO HD 720p", FrameGeometry::simple(960, 720), FF::PackingYUV422P, FF::DominanceProgressive, FourCC::DV_100_720P30_720P60(), {}, AspectRatio(AspectRatio::Display16_9)); }

// id, internal name, user name, FourCC, Mbit/s
VideoEncoding VideoEncoding::imx50Pal() { return palImxEncoding(Id::Imx50Pal, "imx50 pal", "IMX50 PAL", FourCC::IMX_50_PAL(), BitRate::fromMbit(50)); }
// Goes through the NTSC helper, so the picture differs from the PAL entry of the same rate along
// with the code.
VideoEncoding VideoEncoding::imx50Ntsc() { return ntscImxEncoding(Id::Imx50Ntsc, "imx50 ntsc", "IMX50 NTSC", FourCC::IMX_50_NTSC(), BitRate::fromMbit(50)); }
VideoEncoding VideoEncoding::imx40Pal() { return palImxEncoding(Id::Imx40Pal, "imx40 pal", "IMX40 PAL", FourCC::IMX_40_PAL(), BitRate::fromMbit(40)); }
// Here the nominal rate lies close to the real one: 167936 bytes per frame in the size table * 8 *
// 30000/1001 is about 40.3 Mbit/s.
VideoEncoding VideoEncoding::imx40Ntsc() { return ntscImxEncoding(Id::Imx40Ntsc, "imx40 ntsc", "IMX40 NTSC", FourCC::IMX_40_NTSC(), BitRate::fromMbit(40)); }
VideoEncoding VideoEncoding::imx30Pal() { return palImxEncoding(Id::Imx30Pal, "imx30 pal", "IMX30 PAL", FourCC::IMX_30_PAL(), BitRate::fromMbit(30)); }
VideoEncoding VideoEncoding::imx30Ntsc() { return ntscImxEncoding(Id::Imx30Ntsc, "imx30 ntsc", "IMX30 NTSC", FourCC::IMX_30_NTSC(), BitRate::fromMbit(30)); }

// id, internal name, user name, width, height, packing, dominance, FourCC at 25/1, FourCC at 30000/1001, Mbit/s, aspect ratio
VideoEncoding VideoEncoding::xdcamHdExSpCbr1080i() { return xdcamHdExMpeg2(Id::XdcamHdExSpCbr1080i, "xdcam-hd/ex sp 420 cbr 1080i", "XDCAM-HD/EX 25Mb 1080i", 1440, 1080, FF::PackingYUV420P, FF::DominanceTopFieldFirst, FourCC::XDCAM_HD_SP_CBR_1080I50(), FourCC::XDCAM_HD_SP_CBR_1080I60(), BitRate::fromMbit(25), AspectRatio(AspectRatio::Display16_9)); }
// The P30 code fills the 30000/1001 slot. In the interlaced rows the I50 and I60 codes count
// fields, two to a frame, so they belong to the same 25 and 30000/1001 slots.
VideoEncoding VideoEncoding::xdcamHdExSpCbr1080p() { return xdcamHdExMpeg2(Id::XdcamHdExSpCbr1080p, "xdcam-hd/ex sp 420 cbr 1080p", "XDCAM-HD/EX 25Mb 1080p", 1440, 1080, FF::PackingYUV420P, FF::DominanceProgressive, FourCC::XDCAM_HD_SP_CBR_1080P25(), FourCC::XDCAM_HD_SP_CBR_1080P30(), BitRate::fromMbit(25), AspectRatio(AspectRatio::Display16_9)); }
// No FourCC is given for either rate, so this entry cannot be told by its code and has to be
// recognised by its other properties.
VideoEncoding VideoEncoding::xdcamHdExSpCbr720p() { return xdcamHdExMpeg2(Id::XdcamHdExSpCbr720p, "xdcam-hd/ex sp 420 cbr 720p", "XDCAM-HD/EX 25Mb 720p", 1280, 720, FF::PackingYUV420P, FF::DominanceProgressive, FourCC(), FourCC(), BitRate::fromMbit(25), AspectRatio(AspectRatio::Display16_9)); }
// Same 1440x1080 raster as the 25 Mbit/s entry. The names mark it as variable bit rate, but the
// value stored is still the single figure 35.
VideoEncoding VideoEncoding::xdcamHdHqVbr1080i() { return xdcamHdExMpeg2(Id::XdcamHdHqVbr1080i, "xdcam-hd hq 420 vbr 1080i", "XDCAM-HD 35Mb 1080i", 1440, 1080, FF::PackingYUV420P, FF::DominanceTopFieldFirst, FourCC::XDCAM_HD_HQ_VBR_1080I50(), FourCC::XDCAM_HD_HQ_VBR_1080I60(), BitRate::fromMbit(35), AspectRatio(AspectRatio::Display16_9)); }
VideoEncoding VideoEncoding::xdcamHdHqVbr1080p() { return xdcamHdExMpeg2(Id::XdcamHdHqVbr1080p, "xdcam-hd hq 420 vbr 1080p", "XDCAM-HD 35Mb 1080p", 1440, 1080, FF::PackingYUV420P, FF::DominanceProgressive, FourCC::XDCAM_HD_HQ_VBR_1080P25(), FourCC::XDCAM_HD_HQ_VBR_1080P30(), BitRate::fromMbit(35), AspectRatio(AspectRatio::Display16_9)); }
// Full 1920 width with 4:2:2 packing, so pixels are square at 16:9, unlike the 1440 wide 4:2:0
// rows above.
VideoEncoding VideoEncoding::xdcamHd422Cbr1080i() { return xdcamHdExMpeg2(Id::XdcamHd422Cbr1080i, "xdcam-hd 422 cbr 1080i", "XDCAM-HD 50Mb 1080i", 1920, 1080, FF::PackingYUV422P, FF::DominanceTopFieldFirst, FourCC::XDCAM_HD422_CBR_1080I50(), FourCC::XDCAM_HD422_CBR_1080I60(), BitRate::fromMbit(50), AspectRatio(AspectRatio::Display16_9)); }
VideoEncoding VideoEncoding::xdcamHd422Cbr1080p() { return xdcamHdExMpeg2(Id::XdcamHd422Cbr1080p, "xdcam-hd 422 cbr 1080p", "XDCAM-HD 50Mb 1080p", 1920, 1080, FF::PackingYUV422P, FF::DominanceProgressive, FourCC::XDCAM_HD422_CBR_1080P25(), FourCC::XDCAM_HD422_CBR_1080P30(), BitRate::fromMbit(50), AspectRatio(AspectRatio::Display16_9)); }
VideoEncoding VideoEncoding::xdcamHd422Cbr720p() { return xdcamHdExMpeg2(Id::XdcamHd422Cbr720p, "xdcam-hd 422 cbr 720p", "XDCAM-HD 50Mb 720p", 1280, 720, FF::PackingYUV422P, FF::DominanceProgressive, FourCC(), FourCC(), BitRate::fromMbit(50), AspectRatio(AspectRatio::Display16_9)); }
// Has the rate, packing and field order of xdcamHdHqVbr1080i but a width of 1920 instead of 1440,
// so the width and the FourCCs are what separate the two.
VideoEncoding VideoEncoding::xdcamExHqVbr1080i() { return xdcamHdExMpeg2(Id::XdcamExHqVbr1080i, "xdcam-ex hq 420 vbr 1080i", "XDCAM-EX 35Mb 1080i", 1920, 1080, FF::PackingYUV420P, FF::DominanceTopFieldFirst, FourCC::XDCAM_EX_HQ_VBR_1080I50(), FourCC::XDCAM_EX_HQ_VBR_1080I60(), BitRate::fromMbit(35), AspectRatio(AspectRatio::Display16_9)); }
VideoEncoding VideoEncoding::xdcamExHqVbr1080p() { return xdcamHdExMpeg2(Id::XdcamExHqVbr1080p, "xdcam-ex hq 420 vbr 1080p", "XDCAM-EX 35Mb 1080p", 1920, 1080, FF::PackingYUV420P, FF::DominanceProgressive, FourCC::XDCAM_EX_HQ_VBR_1080P25(), FourCC::XDCAM_EX_HQ_VBR_1080P30(), BitRate::fromMbit(35), AspectRatio(AspectRatio::Display16_9)); }
VideoEncoding VideoEncoding::xdcamExHqVbr720p() { return xdcamHdExMpeg2(Id::XdcamExHqVbr720p, "xdcam-ex hq 420 vbr 720p", "XDCAM-EX 35Mb 720p", 1280, 720, FF::PackingYUV420P, FF::DominanceProgressive, FourCC(), FourCC(), BitRate::fromMbit(35), AspectRatio(AspectRatio::Display16_9)); }
// The helper also stamps this general MPEG-2 entry with TypeXDCAM, so code that tests the type
// treats both alike. The {} leaves the bit rate unset, as no single rate fits.
VideoEncoding VideoEncoding::mpeg2Generic420LongGopPalSd() { return xdcamHdExMpeg2(Id::Mpeg2Generic420LongGopPalSd, "mpeg2 generic 420 long-gop pal sd", "MPEG2 420 PAL", 720, 576, FF::PackingYUV420P, FF::DominanceTopFieldFirst, FourCC(), FourCC(), {}, AspectRatio(AspectRatio::Display4_3)); }
// NTSC is bottom field first while the PAL row is top field first. Copying a row from one standard
// to the other means changing the dominance as well as the height.
VideoEncoding VideoEncoding::mpeg2Generic420LongGopNtscSd() { return xdcamHdExMpeg2(Id::Mpeg2Generic420LongGopNtscSd, "mpeg2 generic 420 long-gop ntsc sd", "MPEG2 420 NTSC", 720, 480, FF::PackingYUV420P, FF::DominanceBottomFieldFirst, FourCC(), FourCC(), {}, AspectRatio(AspectRatio::Display4_3)); }
VideoEncoding VideoEncoding::mpeg2Generic422LongGopPalSd() { return xdcamHdExMpeg2(Id::Mpeg2Generic422LongGopPalSd, "mpeg2 generic 422 long-gop pal sd", "MPEG2 422 PAL", 720, 576, FF::PackingYUV422P, FF::DominanceTopFieldFirst, FourCC(), FourCC(), {}, AspectRatio(AspectRatio::Display4_3)); }
// Differs from the 4:2:0 NTSC entry in packing, id and names only, so the packing is the one
// picture property that separates them.
VideoEncoding VideoEncoding::mpeg2Generic422LongGopNtscSd() { return xdcamHdExMpeg2(Id::Mpeg2Generic422LongGopNtscSd, "mpeg2 generic 422 long-gop ntsc sd", "MPEG2 422 NTSC", 720, 480, FF::PackingYUV422P, FF::DominanceBottomFieldFirst, FourCC(), FourCC(), {}, AspectRatio(AspectRatio::Display4_3)); }
// The 100 Mbit/s I-frame entries carry no FourCC. Geometry, packing and dominance match
// xdcamHd422Cbr1080i, which leaves the bit rate as the difference besides the codes and names.
VideoEncoding VideoEncoding::mpeg2422ICbr1080i() { return xdcamHdExMpeg2(Id::Mpeg2422ICbr1080i, "mpeg2 422I cbr 1080i", "MPEG-2 I-frame 100Mb 1080i", 1920, 1080, FF::PackingYUV422P, FF::DominanceTopFieldFirst, FourCC(), FourCC(), BitRate::fromMbit(100), AspectRatio(AspectRatio::Display16_9)); }
VideoEncoding VideoEncoding::mpeg2422ICbr1080p() { return xdcamHdExMpeg2(Id::Mpeg2422ICbr1080p, "mpeg2 422I cbr 1080p", "MPEG-2 I-frame 100Mb 1080p", 1920, 1080, FF::PackingYUV422P, FF::DominanceProgressive, FourCC(), FourCC(), BitRate::fromMbit(100), AspectRatio(AspectRatio::Display16_9)); }
// Shares everything but id, names and bit rate with xdcamHd422Cbr720p, since neither has a FourCC:
// 100 Mbit/s here, 50 there.
VideoEncoding VideoEncoding::mpeg2422ICbr720p() { return xdcamHdExMpeg2(Id::Mpeg2422ICbr720p, "mpeg2 422I cbr 720p", "MPEG-2 I-frame 100Mb 720p", 1280, 720, FF::PackingYUV422P, FF::DominanceProgressive, FourCC(), FourCC(), BitRate::fromMbit(100), AspectRatio(AspectRatio::Display16_9)); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::miscMpeg2() { return unsizedEncoding(Id::MiscMpeg2, TypeXDCAM, "misc mpeg2", "MPEG2", FF::PackingYUV420P, {}, FourCC()); }
// clang-format on

} // namespace Media
