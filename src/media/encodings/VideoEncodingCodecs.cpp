/*
 * Describes the AVC, ProRes, CineForm, MPEG, JPEG, HEVC and other codec formats as VideoEncoding
 * values, built from constants. Each catalogue row is a static member without arguments that
 * passes its constants to one of four helpers, or straight to the constructor for a fixed size
 * with a FourCC, and the helper fills in what the family shares. cineFormEncoding is itself a
 * layer over unsizedEncoding. Rows keep nothing between calls: each call builds a new object, and
 * the order of calls does not matter. Tell entries apart by id, since both internal names and user
 * names repeat between rows.
 */
#include "media/encodings/VideoEncoding.h"

namespace Media {

namespace {
namespace Id = VideoEncodingId;
using FF = FrameFormat;
} // namespace

// For formats that come in many sizes and rates, so the entry fixes neither. Dominance is a Maybe:
// h264() passes {} to leave the field order open, while mpeg4() states progressive. A row with no
// code to offer, such as mpeg1(), passes an empty FourCC(). The DNxHR 444 rows use this helper
// too, so a change here reaches beyond this source file.
VideoEncoding VideoEncoding::unsizedEncoding(VideoEncodingId::VideoEncodingId id, Type type, QString internalName,
    QString userName, PixelPacking packing, Maybe<Dominance> dominance, FourCC fourcc)
{
    // The final {} is the bit rate. No aspect ratio is passed, so an unsized entry that needs one
    // has to call the constructor itself, as dnxhd() does.
    return VideoEncoding(id, type, internalName, userName, FrameGeometry(), packing, dominance, fourcc, {});
}

// For AVC rows with a fixed frame size and bit rate. Dominance is a plain value here, not a Maybe,
// so every caller has to decide between interlaced and progressive.
VideoEncoding VideoEncoding::avcEncoding(VideoEncodingId::VideoEncodingId id, Type type, QString internalName,
    QString userName, int width, int height, PixelPacking packing, Dominance dominance, BitRate bitRate)
{
    // The aspect ratio has to be stated because the stored size alone would mislead: 1440x1080 is
    // 4:3 if pixels are taken as square, and it is the 16:9 display ratio that widens it to the
    // shape of 1920x1080. The FourCC stays empty, so these entries cannot be told apart by it.
    return VideoEncoding(id, type, internalName, userName, FrameGeometry::simple(width, height), packing, dominance,
        FourCC(), bitRate, AspectRatio(AspectRatio::Display16_9));
}

// The FourCC comes before the packing here, the reverse of unsizedEncoding, which matters when a
// row is moved from one helper to the other.
VideoEncoding VideoEncoding::proResEncoding(
    VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, FourCC fourcc, PixelPacking packing)
{
    // Two empty arguments stand between packing and FourCC where the other helpers pass one, and
    // the call ends with a colour range. Positions carry the meaning, so count them before adding
    // or dropping a {}.
    return VideoEncoding(
        id, TypeProRes, internalName, userName, FrameGeometry(), packing, {}, {}, fourcc, {}, ColorRangeLegal);
}

// The user name is fixed here, so the variants look the same in any list that shows only user
// names; id, internal name and packing separate them.
VideoEncoding VideoEncoding::cineFormEncoding(
    VideoEncodingId::VideoEncodingId id, const QString &internalName, PixelPacking packing)
{
    // All variants carry the one CFHD code, so a FourCC read from a file can identify the family
    // but not the variant.
    return unsizedEncoding(id, TypeCineForm, internalName, "GoPro CineForm Codec", packing, {}, FourCC::CFHD());
}

// The entries, one per row; each group of rows starts with the arguments its helper takes.
// clang-format off

// id, type, internal name, user name, width, height, packing, dominance, Mbit/s
VideoEncoding VideoEncoding::avcIntra50Mbit1080i() { return avcEncoding(Id::AvcIntra50Mbit1080i, TypeAvcIntra, "avc50 1080i", "AVC-intra 50Mb 1080i", 1440, 1080, FF::PackingYUV420P, FF::DominanceTopFieldFirst, BitRate::fromMbit(50)); }
// Differs from the 1080i row in id, names and dominance; size, packing and rate are the same.
VideoEncoding VideoEncoding::avcIntra50Mbit1080p() { return avcEncoding(Id::AvcIntra50Mbit1080p, TypeAvcIntra, "avc50 1080p", "AVC-intra 50Mb 1080p", 1440, 1080, FF::PackingYUV420P, FF::DominanceProgressive, BitRate::fromMbit(50)); }
// The 720-line form of the narrow raster: 960 stored pixels times 4/3 gives the 1280 that 16:9
// needs at 720 lines.
VideoEncoding VideoEncoding::avcIntra50Mbit720p() { return avcEncoding(Id::AvcIntra50Mbit720p, TypeAvcIntra, "avc50 720p", "AVC-intra 50Mb 720p", 960, 720, FF::PackingYUV420P, FF::DominanceProgressive, BitRate::fromMbit(50)); }
// The 100 Mbit rows store the full width and 4:2:2 chroma, where the 50 Mbit rows store a narrower
// picture in 4:2:0.
VideoEncoding VideoEncoding::avcIntra100Mbit1080i() { return avcEncoding(Id::AvcIntra100Mbit1080i, TypeAvcIntra, "avc100 1080i", "AVC-intra 100Mb 1080i", 1920, 1080, FF::PackingYUV422P, FF::DominanceTopFieldFirst, BitRate::fromMbit(100)); }
VideoEncoding VideoEncoding::avcIntra100Mbit1080p() { return avcEncoding(Id::AvcIntra100Mbit1080p, TypeAvcIntra, "avc100 1080p", "AVC-intra 100Mb 1080p", 1920, 1080, FF::PackingYUV422P, FF::DominanceProgressive, BitRate::fromMbit(100)); }
// 1280x720 is already 16:9 with square pixels, so the aspect ratio added by avcEncoding changes
// nothing in the shape here.
VideoEncoding VideoEncoding::avcIntra100Mbit720p() { return avcEncoding(Id::AvcIntra100Mbit720p, TypeAvcIntra, "avc100 720p", "AVC-intra 100Mb 720p", 1280, 720, FF::PackingYUV422P, FF::DominanceProgressive, BitRate::fromMbit(100)); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::avcIntraHigh422Unconstrained() { return unsizedEncoding(Id::AvcIntraHigh422Unconstrained, TypeAvcIntra, "avc high", "AVC High 422 Intra", FF::PackingYUV422P, FF::DominanceProgressive, FourCC()); }

// id, type, internal name, user name, width, height, packing, dominance, Mbit/s
VideoEncoding VideoEncoding::avcLong50Mbit1080i() { return avcEncoding(Id::AvcLong50Mbit1080i, TypeXAVC, "xavclong50 1080i", "AVC High 422 Long 1080i", 1920, 1080, FF::PackingYUV422P, FF::DominanceTopFieldFirst, BitRate::fromMbit(50)); }
// The long rows carry TypeXAVC although their names say AVC, so code that selects by TypeAvcIntra
// does not pick them up.
VideoEncoding VideoEncoding::avcLong50Mbit1080p() { return avcEncoding(Id::AvcLong50Mbit1080p, TypeXAVC, "xavclong50 1080p", "AVC High 422 Long 1080p", 1920, 1080, FF::PackingYUV422P, FF::DominanceProgressive, BitRate::fromMbit(50)); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::avcLongHigh420Unconstrained() { return unsizedEncoding(Id::AvcLongHigh420Unconstrained, TypeXAVC, "avc long high", "AVC High 420 Long", FF::PackingYUV420P, FF::DominanceProgressive, FourCC()); }
// Back to TypeAvcIntra after the TypeXAVC rows. It matches avcIntraHigh422Unconstrained() except
// for id, names and the 4:4:4 packing.
VideoEncoding VideoEncoding::avcIntra444Unconstrained() { return unsizedEncoding(Id::AvcIntra444Unconstrained, TypeAvcIntra, "avc high 444", "AVC High 444 Intra", FF::PackingYUV444P, FF::DominanceProgressive, FourCC()); }

// id, internal name, user name, FourCC, packing
VideoEncoding VideoEncoding::proResHq() { return proResEncoding(Id::ProResHq, "prores hq", "ProRes 422 HQ", FourCC::PRORES_422_HQ(), FF::PackingYUV422P); }
// The four 422 grades share packing, type and colour range; what separates them is id, names and
// FourCC, so each needs its own code.
VideoEncoding VideoEncoding::proResLt() { return proResEncoding(Id::ProResLt, "prores lt", "ProRes 422 LT", FourCC::PRORES_422_LT(), FF::PackingYUV422P); }
VideoEncoding VideoEncoding::proResVanilla() { return proResEncoding(Id::ProResVanilla, "prores vanilla", "ProRes 422", FourCC::PRORES_422_VANILLA(), FF::PackingYUV422P); }
VideoEncoding VideoEncoding::proResProxy() { return proResEncoding(Id::ProResProxy, "prores proxy", "ProRes 422 Proxy", FourCC::PRORES_422_PROXY(), FF::PackingYUV422P); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::proRes4444() { return unsizedEncoding(Id::ProRes4444, TypeProRes, "prores 4444", "ProRes 4444", FF::PackingYUV444P, {}, FourCC::PRORES_4444()); }
// The 4444 rows go through unsizedEncoding and not proResEncoding, so they pass no
// ColorRangeLegal; a change to the ProRes helper leaves them untouched.
VideoEncoding VideoEncoding::proRes4444XQ() { return unsizedEncoding(Id::ProRes4444XQ, TypeProRes, "prores 4444 XQ", "ProRes 4444 XQ", FF::PackingYUV444P, {}, FourCC::PRORES_4444_XQ()); }

// id, internal name, packing
VideoEncoding VideoEncoding::cineForm() { return cineFormEncoding(Id::CineForm, "cineform", FF::PackingInvalid); }
// From here on each CineForm row names a concrete packing, whereas cineForm() carries
// PackingInvalid and so says nothing about the pixel layout.
VideoEncoding VideoEncoding::cineFormYuv422() { return cineFormEncoding(Id::CineFormYuv422, "cineform yuv422", FF::PackingYUV422); }
VideoEncoding VideoEncoding::cineFormRgb444() { return cineFormEncoding(Id::CineFormRgb444, "cineform rgb", FF::PackingRGB); }
VideoEncoding VideoEncoding::cineFormRgba444() { return cineFormEncoding(Id::CineFormRgba444, "cineform rgba", FF::PackingRGBA); }
VideoEncoding VideoEncoding::cineFormBayer() { return cineFormEncoding(Id::CineFormBayer, "cineform bayer", FF::PackingBayer); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::mpeg4() { return unsizedEncoding(Id::Mpeg4, TypeMpeg4, "mpeg4", "MPEG4", FF::PackingYUV422P, FF::DominanceProgressive, FourCC::MPEG4()); }
// The bit rate stays empty here; the H.264 defaults by quality and frame size are held in
// VideoEncodingCatalogue.
VideoEncoding VideoEncoding::h264() { return unsizedEncoding(Id::H264, TypeH264, "h264", "AVC H264", FF::PackingYUV422P, {}, FourCC::AVC_GENERIC_H264()); }
// Carries no usable detail beyond its type: packing is invalid, and size, dominance, FourCC and
// bit rate are empty. Callers must not derive a buffer layout from it.
VideoEncoding VideoEncoding::miscAvCodec() { return unsizedEncoding(Id::MiscAvCodec, TypeMiscAvCodec, "misc avcodec", "Unknown", FF::PackingInvalid, {}, FourCC()); }
VideoEncoding VideoEncoding::miscWmvCodec() { return unsizedEncoding(Id::MiscWmvCodec, TypeWMV, "misc wmv", "Windows Video", FF::PackingYUV420P, {}, FourCC()); }
VideoEncoding VideoEncoding::mjpg() { return unsizedEncoding(Id::Mjpg, TypeMjpg, "mjpg", "MJPG", FF::PackingYUV422P, FF::DominanceProgressive, FourCC::MJPG()); }
// Kept apart from mjpg() by type and FourCC; packing and dominance are equal.
VideoEncoding VideoEncoding::jpegVideo() { return unsizedEncoding(Id::JpegVideo, TypeJfif, "jpeg_video", "JPEG", FF::PackingYUV422P, FF::DominanceProgressive, FourCC::jpeg()); }
VideoEncoding VideoEncoding::mpeg1() { return unsizedEncoding(Id::Mpeg1, TypeMpeg1, "mpeg1", "MPEG1", FF::PackingYUV420P, {}, FourCC()); }
VideoEncoding VideoEncoding::miscSVQ3Codec() { return unsizedEncoding(Id::MiscSVQ3Codec, TypeSVQ3, "misc svq3", "Sorenson Video v3", FF::PackingYUV420P, {}, FourCC()); }
VideoEncoding VideoEncoding::hevc() { return unsizedEncoding(Id::Hevc, TypeHEVC, "hevc", "HEVC H265", FF::PackingYUV422P, {}, FourCC::HEVC_GENERIC_H265()); }

// id, type, internal name, user name, geometry, packing, dominance, FourCC, Mbit/s[, aspect ratio]
VideoEncoding VideoEncoding::sonympeg4Proxy25() { return VideoEncoding(Id::Sonympeg4Proxy25, TypeSonyMpeg4Proxy, "mpeg4", "MPEG4 Proxy PAL", FrameGeometry::simple(352, 288), FF::PackingYUV422P, FF::DominanceProgressive, FourCC::MPEG4(), {}); }
// The PAL and NTSC proxies differ in line count, 288 against 240, and share the internal name
// "mpeg4" with sonympeg4Proxy() and mpeg4(). A lookup by that name is therefore ambiguous.
VideoEncoding VideoEncoding::sonympeg4Proxy2997() { return VideoEncoding(Id::Sonympeg4Proxy2997, TypeSonyMpeg4Proxy, "mpeg4", "MPEG4 Proxy NTSC", FrameGeometry::simple(352, 240), FF::PackingYUV422P, FF::DominanceProgressive, FourCC::MPEG4(), {}); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::sonympeg4Proxy() { return unsizedEncoding(Id::Sonympeg4Proxy, TypeSonyMpeg4Proxy, "mpeg4", "MPEG4 Proxy", FF::PackingYUV422P, FF::DominanceProgressive, FourCC::MPEG4()); }
// Filed under TypeAvidUncompressed with a generic internal name, so only the id and user name show
// that it is the Sony entry.
VideoEncoding VideoEncoding::sonyRAWSQ() { return unsizedEncoding(Id::SonyRAWSQ, TypeAvidUncompressed, "uncompressed 16 bit", "Sony RAW SQ", FF::PackingRGB16, {}, FourCC()); }
VideoEncoding VideoEncoding::braw() { return unsizedEncoding(Id::Braw, TypeBlackmagicRaw, "braw", "BRaw", FF::PackingRGBA, FF::DominanceProgressive, FourCC()); }
// The SpeedHQ rows share one user name; the digit in the id, internal name and FourCC is what
// tells them apart.
VideoEncoding VideoEncoding::newtekSpeedHQ0() { return unsizedEncoding(Id::NewtekSpeedHQ0, TypeNewtekSpeedHQ, "newtek speedhq0", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ0()); }
VideoEncoding VideoEncoding::newtekSpeedHQ1() { return unsizedEncoding(Id::NewtekSpeedHQ1, TypeNewtekSpeedHQ, "newtek speedhq1", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ1()); }
VideoEncoding VideoEncoding::newtekSpeedHQ2() { return unsizedEncoding(Id::NewtekSpeedHQ2, TypeNewtekSpeedHQ, "newtek speedhq2", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ2()); }
VideoEncoding VideoEncoding::newtekSpeedHQ3() { return unsizedEncoding(Id::NewtekSpeedHQ3, TypeNewtekSpeedHQ, "newtek speedhq3", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ3()); }
VideoEncoding VideoEncoding::newtekSpeedHQ4() { return unsizedEncoding(Id::NewtekSpeedHQ4, TypeNewtekSpeedHQ, "newtek speedhq4", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ4()); }
VideoEncoding VideoEncoding::newtekSpeedHQ5() { return unsizedEncoding(Id::NewtekSpeedHQ5, TypeNewtekSpeedHQ, "newtek speedhq5", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ5()); }
// The digits are not consecutive: 5 is followed by 7 and then 9. Code that walks the variants
// cannot count upwards by one.
VideoEncoding VideoEncoding::newtekSpeedHQ7() { return unsizedEncoding(Id::NewtekSpeedHQ7, TypeNewtekSpeedHQ, "newtek speedhq7", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ7()); }
VideoEncoding VideoEncoding::newtekSpeedHQ9() { return unsizedEncoding(Id::NewtekSpeedHQ9, TypeNewtekSpeedHQ, "newtek speedhq9", "Newtek SpeedHQ", FF::PackingYUV420P, {}, FourCC::NEWTEK_SPEED_HQ9()); }
// clang-format on

} // namespace Media
