/*
 * Describes the DNxHD and DNxHR formats as VideoEncoding values and maps a DNxHR compression id to
 * its entry. A sized DNxHD row passes its constants to the helper for its raster and scan, which
 * picks the frame size and dominance and hands over to dnxEncoding, where the object is built and
 * its byte count set. DNxHR entries fix no size and no bit rate; most go through dnxhrEncoding,
 * the 444 pair through unsizedEncoding. Nothing is kept between calls, so each call yields a new
 * value and the calls can come in any order.
 */
#include "media/encodings/VideoEncoding.h"

namespace Media {

namespace {
namespace Id = VideoEncodingId;
using FF = FrameFormat;
} // namespace

// Common end of the three raster helpers. The byte count is the size of one compressed frame, and
// together with the frame rate it accounts for the nominal bit rate: 917504 bytes x 8 x 25 frames
// is about 183.5 Mbit/s, listed as 185. The two are passed separately and not checked against each
// other, so a new row needs both right.
VideoEncoding VideoEncoding::dnxEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    FourCC fourcc, BitRate bitRate, int byteCount, const FrameGeometry &geometry, Dominance dominance,
    PixelPacking packing, Type type)
{
    // 16:9 is stated for every raster that comes through here, because a thin raster has a 4:3
    // pixel count and would otherwise be shown too narrow.
    VideoEncoding encoding(id, type, internalName, userName, geometry, packing, dominance, fourcc, bitRate,
        AspectRatio(AspectRatio::Display16_9));
    // The byte count is not among the constructor arguments, so it is set afterwards. An entry
    // built without this step, such as dnxhd(), does not get a frame size in bytes from here.
    encoding.m_byteCount.set(byteCount);
    return encoding;
}

// Thin raster: 1440 (1080 lines) or 960 (720 lines) pixels shown as 16:9.
VideoEncoding VideoEncoding::dnx1080i(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    FourCC fourcc, BitRate bitRate, int byteCount, bool thinRaster, PixelPacking packing, Type type)
{
    // Interlaced means top field first in this family. The geometry is the whole frame of 1080
    // lines, not one field of 540, and the byte count likewise covers both fields.
    return dnxEncoding(id, internalName, userName, fourcc, bitRate, byteCount,
        FrameGeometry::simple(thinRaster ? 1440 : 1920, 1080), FF::DominanceTopFieldFirst, packing, type);
}

// The progressive twin of dnx1080i, with the same widths. Picking the wrong one of the two still
// compiles, since the parameter lists are identical, and shows up only as a wrong dominance.
VideoEncoding VideoEncoding::dnx1080p(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    FourCC fourcc, BitRate bitRate, int byteCount, bool thinRaster, PixelPacking packing, Type type)
{
    // thinRaster alone decides the width; the "TR" in a row's names has no effect on it, so flag
    // and names have to be kept in step by hand.
    return dnxEncoding(id, internalName, userName, fourcc, bitRate, byteCount,
        FrameGeometry::simple(thinRaster ? 1440 : 1920, 1080), FF::DominanceProgressive, packing, type);
}

// There is no interlaced counterpart for 720 lines, so the dominance is fixed to progressive.
VideoEncoding VideoEncoding::dnx720p(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    FourCC fourcc, BitRate bitRate, int byteCount, bool thinRaster, PixelPacking packing, Type type)
{
    // 960 x 4/3 = 1280, so both widths describe the same 16:9 picture.
    return dnxEncoding(id, internalName, userName, fourcc, bitRate, byteCount,
        FrameGeometry::simple(thinRaster ? 960 : 1280, 720), FF::DominanceProgressive, packing, type);
}

// For DNxHR, which is independent of resolution: the rows pass an empty geometry. The type is
// fixed to TypeDNxHR, and the parameter order differs from dnxEncoding, with the byte count last.
VideoEncoding VideoEncoding::dnxhrEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
    FrameGeometry geometry, PixelPacking packing, Dominance dominance, int byteCount)
{
    // FourCC and bit rate are left empty, and no aspect ratio is given, unlike in dnxEncoding.
    // With no FourCC here, the compression id is what dnxhrForCompressionId uses to find an entry.
    VideoEncoding encoding(id, TypeDNxHR, internalName, userName, geometry, packing, dominance, FourCC(), {});
    // Runs for 0 as well, which the rows pass because a frame's size depends on the resolution.
    // The 444 entries skip this helper and keep whatever the constructor leaves in the field.
    encoding.m_byteCount.set(byteCount);
    return encoding;
}

// The entries, one per row; each group of rows starts with the arguments its helper takes.
// clang-format off

// id, type, internal name, user name, geometry, packing, dominance, FourCC, Mbit/s[, aspect ratio]
VideoEncoding VideoEncoding::dnxhd() { return VideoEncoding(Id::Dnxhd, TypeDNxHD, "dnxhd", "DNxHD", FrameGeometry(), FF::PackingYUV422P, {}, FourCC::AVID_DNXHD(), {}, AspectRatio(AspectRatio::Display16_9)); }

// id, internal name, user name, FourCC, Mbit/s, bytes per frame, thin raster, packing, type
VideoEncoding VideoEncoding::dnx185mbit1080i50() { return dnx1080i(Id::Dnx185mbit1080i50, "dnx 185mbit 1080i50", "DNxHD 185 1080i", FourCC::AVID_DNXHD(), BitRate::fromMbit(185), 917504, false, FF::PackingYUV422P, TypeDNxHD); }
// The lower grade at the same raster and rate: 606208 bytes x 8 x 25 is about 121 Mbit/s. The 50
// in 1080i50 counts fields, so there are 25 frames a second.
VideoEncoding VideoEncoding::dnx120mbit1080i50() { return dnx1080i(Id::Dnx120mbit1080i50, "dnx 120mbit 1080i50", "DNxHD 120 1080i", FourCC::AVID_DNXHD(), BitRate::fromMbit(120), 606208, false, FF::PackingYUV422P, TypeDNxHD); }
// Same 917504 bytes as the 185 Mbit row for 1080i50; the higher figure comes from the frame rate
// alone, 917504 x 8 x 29.97 being about 220 Mbit/s.
VideoEncoding VideoEncoding::dnx220mbit1080i60() { return dnx1080i(Id::Dnx220mbit1080i60, "dnx 220mbit 1080i60", "DNxHD 220 1080i", FourCC::AVID_DNXHD(), BitRate::fromMbit(220), 917504, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx145mbit1080i60() { return dnx1080i(Id::Dnx145mbit1080i60, "dnx 145mbit 1080i60", "DNxHD 145 1080i", FourCC::AVID_DNXHD(), BitRate::fromMbit(145), 606208, false, FF::PackingYUV422P, TypeDNxHD); }
// The frame rate appears only in the id and the internal name and is not passed as a value, so it
// cannot be read back from the other arguments.
VideoEncoding VideoEncoding::dnx175mbit1080p23976() { return dnx1080p(Id::Dnx175mbit1080p23976, "dnx 175mbit 1080p23976", "DNxHD 175 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(175), 917504, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx115mbit1080p23976() { return dnx1080p(Id::Dnx115mbit1080p23976, "dnx 115mbit 1080p23976", "DNxHD 115 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(115), 606208, false, FF::PackingYUV422P, TypeDNxHD); }
// The lowest 1080-line grade at full width: 188416 bytes x 8 x 23.976 is about 36 Mbit/s.
VideoEncoding VideoEncoding::dnx36mbit1080p23976() { return dnx1080p(Id::Dnx36mbit1080p23976, "dnx 36mbit 1080p23976", "DNxHD 36 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(36), 188416, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx185mbit1080p25() { return dnx1080p(Id::Dnx185mbit1080p25, "dnx 185mbit 1080p25", "DNxHD 185 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(185), 917504, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx120mbit1080p25() { return dnx1080p(Id::Dnx120mbit1080p25, "dnx 120mbit 1080p25", "DNxHD 120 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(120), 606208, false, FF::PackingYUV422P, TypeDNxHD); }
// Shares the user name "DNxHD 36 1080p", the rate and the byte count with the 23.976 row. Only id
// and internal name differ, so a user name does not identify one entry.
VideoEncoding VideoEncoding::dnx36mbit1080p25() { return dnx1080p(Id::Dnx36mbit1080p25, "dnx 36mbit 1080p25", "DNxHD 36 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(36), 188416, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx220mbit1080p30() { return dnx1080p(Id::Dnx220mbit1080p30, "dnx 220mbit 1080p30", "DNxHD 220 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(220), 917504, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx145mbit1080p30() { return dnx1080p(Id::Dnx145mbit1080p30, "dnx 145mbit 1080p30", "DNxHD 145 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(145), 606208, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx45mbit1080p30() { return dnx1080p(Id::Dnx45mbit1080p30, "dnx 45mbit 1080p30", "DNxHD 45 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(45), 188416, false, FF::PackingYUV422P, TypeDNxHD); }
// At 720 lines the higher grade takes 458752 bytes, exactly half of the 917504 used at 1080 lines.
VideoEncoding VideoEncoding::dnx90mbit720p23976() { return dnx720p(Id::Dnx90mbit720p23976, "dnx 90mbit 720p23976", "DNxHD 90 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(90), 458752, false, FF::PackingYUV422P, TypeDNxHD); }
// 303104 is exactly half of 606208, the matching grade at 1080 lines.
VideoEncoding VideoEncoding::dnx60mbit720p23976() { return dnx720p(Id::Dnx60mbit720p23976, "dnx 60mbit 720p23976", "DNxHD 60 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(60), 303104, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx90mbit720p25() { return dnx720p(Id::Dnx90mbit720p25, "dnx 90mbit 720p25", "DNxHD 90 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(90), 458752, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx60mbit720p25() { return dnx720p(Id::Dnx60mbit720p25, "dnx 60mbit 720p25", "DNxHD 60 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(60), 303104, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx110mbit720p30() { return dnx720p(Id::Dnx110mbit720p30, "dnx 110mbit 720p30", "DNxHD 110 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(110), 458752, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx75mbit720p30() { return dnx720p(Id::Dnx75mbit720p30, "dnx 75mbit 720p30", "DNxHD 75 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(75), 303104, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx175mbit720p50() { return dnx720p(Id::Dnx175mbit720p50, "dnx 175mbit 720p50", "DNxHD 175 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(175), 458752, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx115mbit720p50() { return dnx720p(Id::Dnx115mbit720p50, "dnx 115mbit 720p50", "DNxHD 115 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(115), 303104, false, FF::PackingYUV422P, TypeDNxHD); }
// Twice the frames at half the bytes: 720p60 ends at the same 220 Mbit/s as 1080p30.
VideoEncoding VideoEncoding::dnx220mbit720p60() { return dnx720p(Id::Dnx220mbit720p60, "dnx 220mbit 720p60", "DNxHD 220 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(220), 458752, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx145mbit720p60() { return dnx720p(Id::Dnx145mbit720p60, "dnx 145mbit 720p60", "DNxHD 145 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(145), 303104, false, FF::PackingYUV422P, TypeDNxHD); }
// Keeps the 606208 bytes of the 120 Mbit 1080p25 row; doubling the frame rate doubles the bit rate
// to 240.
VideoEncoding VideoEncoding::dnx240mbit1080p50() { return dnx1080p(Id::Dnx240mbit1080p50, "dnx 240mbit 1080p50", "DNxHD 240 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(240), 606208, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx75mbit1080p50() { return dnx1080p(Id::Dnx75mbit1080p50, "dnx 75mbit 1080p50", "DNxHD 75 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(75), 188416, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx90mbit1080p60() { return dnx1080p(Id::Dnx90mbit1080p60, "dnx 90mbit 1080p60", "DNxHD 90 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(90), 188416, false, FF::PackingYUV422P, TypeDNxHD); }
// The X rows are the 10-bit forms. Three values change together, FourCC, packing and type, while
// rate and byte count stay those of the row without X. Byte count or bit rate therefore cannot
// tell 8-bit from 10-bit.
VideoEncoding VideoEncoding::dnx185Xmbit1080i50() { return dnx1080i(Id::Dnx185Xmbit1080i50, "dnx 185Xmbit 1080i50", "DNxHD 185X 10-bit 1080i", FourCC::AVID_DNXHDx(), BitRate::fromMbit(185), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx220Xmbit1080i60() { return dnx1080i(Id::Dnx220Xmbit1080i60, "dnx 220Xmbit 1080i60", "DNxHD 220X 10-bit 1080i", FourCC::AVID_DNXHDx(), BitRate::fromMbit(220), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx175Xmbit1080p23976() { return dnx1080p(Id::Dnx175Xmbit1080p23976, "dnx 175Xmbit 1080p23976", "DNxHD 175X 10-bit 1080p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(175), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx185Xmbit1080p25() { return dnx1080p(Id::Dnx185Xmbit1080p25, "dnx 185Xmbit 1080p25", "DNxHD 185X 10-bit 1080p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(185), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx220Xmbit1080p30() { return dnx1080p(Id::Dnx220Xmbit1080p30, "dnx 220Xmbit 1080p30", "DNxHD 220X 10-bit 1080p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(220), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx90Xmbit720p23976() { return dnx720p(Id::Dnx90Xmbit720p23976, "dnx 90Xmbit 720p23976", "DNxHD 90X 10-bit 720p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(90), 458752, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx90Xmbit720p25() { return dnx720p(Id::Dnx90Xmbit720p25, "dnx 90Xmbit 720p25", "DNxHD 90X 10-bit 720p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(90), 458752, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx110Xmbit720p30() { return dnx720p(Id::Dnx110Xmbit720p30, "dnx 110Xmbit 720p30", "DNxHD 110X 10-bit 720p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(110), 458752, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx175Xmbit720p50() { return dnx720p(Id::Dnx175Xmbit720p50, "dnx 175Xmbit 720p50", "DNxHD 175X 10-bit 720p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(175), 458752, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx220Xmbit720p60() { return dnx720p(Id::Dnx220Xmbit720p60, "dnx 220Xmbit 720p60", "DNxHD 220X 10-bit 720p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(220), 458752, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx440mbit1080p60() { return dnx1080p(Id::Dnx440mbit1080p60, "dnx 440mbit 1080p60", "DNxHD 440 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(440), 917504, false, FF::PackingYUV422P, TypeDNxHD); }
// The 10-bit partner of the row above, with the same 440 Mbit/s and 917504 bytes.
VideoEncoding VideoEncoding::dnx440Xmbit1080p60() { return dnx1080p(Id::Dnx440Xmbit1080p60, "dnx 440Xmbit 1080p60", "DNxHD 440X 10-bit 1080p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(440), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
// First of the thin raster rows: true selects 1440x1080, and the smaller picture takes 417792
// bytes a frame. At 25 frames that is about 83.6 Mbit/s, listed as 85.
VideoEncoding VideoEncoding::dnx85mbitTr1080p25() { return dnx1080p(Id::Dnx85mbitTr1080p25, "dnx 85mbit tr 1080p25", "DNxHD 85 TR 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(85), 417792, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx100mbitTr1080p30() { return dnx1080p(Id::Dnx100mbitTr1080p30, "dnx 100mbit tr 1080p30", "DNxHD 100 TR 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(100), 417792, true, FF::PackingYUV422P, TypeDNxHD); }
// A full raster row between the thin ones, so its flag is false; 606208 bytes x 8 x 59.94 is about
// 291 Mbit/s.
VideoEncoding VideoEncoding::dnx290mbit1080p60() { return dnx1080p(Id::Dnx290mbit1080p60, "dnx 290mbit 1080p60", "DNxHD 290 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(290), 606208, false, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx165mbitTr1080p50() { return dnx1080p(Id::Dnx165mbitTr1080p50, "dnx 165mbit tr 1080p50", "DNxHD 165 TR 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(165), 417792, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx200mbitTr1080p60() { return dnx1080p(Id::Dnx200mbitTr1080p60, "dnx 200mbit tr 1080p60", "DNxHD 200 TR 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(200), 417792, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx80mbitTr1080p23976() { return dnx1080p(Id::Dnx80mbitTr1080p23976, "dnx 80mbit tr 1080p23976", "DNxHD 80 TR 1080p", FourCC::AVID_DNXHD(), BitRate::fromMbit(80), 417792, true, FF::PackingYUV422P, TypeDNxHD); }
// From here on the internal names of the thin rows leave out "tr", while the user names keep "TR".
// Searching internal names for "tr" finds only the progressive 1080-line ones.
VideoEncoding VideoEncoding::dnx85mbitTr1080i50() { return dnx1080i(Id::Dnx85mbitTr1080i50, "dnx 85mbit 1080i50", "DNxHD 85 TR 1080i", FourCC::AVID_DNXHD(), BitRate::fromMbit(85), 417792, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx100mbitTr1080i60() { return dnx1080i(Id::Dnx100mbitTr1080i60, "dnx 100mbit 1080i60", "DNxHD 100 TR 1080i", FourCC::AVID_DNXHD(), BitRate::fromMbit(100), 417792, true, FF::PackingYUV422P, TypeDNxHD); }
// Thin 720-line rows store 960x720 at 212992 bytes a frame, about 102 Mbit/s at 59.94 frames and
// listed as 100.
VideoEncoding VideoEncoding::dnx100mbitTr720p60() { return dnx720p(Id::Dnx100mbitTr720p60, "dnx 100mbit 720p60", "DNxHD 100 TR 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(100), 212992, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx85mbitTr720p50() { return dnx720p(Id::Dnx85mbitTr720p50, "dnx 85mbit 720p50", "DNxHD 85 TR 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(85), 212992, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx50mbitTr720p30() { return dnx720p(Id::Dnx50mbitTr720p30, "dnx 50mbit 720p30", "DNxHD 50 TR 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(50), 212992, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx45mbitTr720p25() { return dnx720p(Id::Dnx45mbitTr720p25, "dnx 45mbit 720p25", "DNxHD 45 TR 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(45), 212992, true, FF::PackingYUV422P, TypeDNxHD); }
VideoEncoding VideoEncoding::dnx40mbitTr720p23976() { return dnx720p(Id::Dnx40mbitTr720p23976, "dnx 40mbit 720p23976", "DNxHD 40 TR 720p", FourCC::AVID_DNXHD(), BitRate::fromMbit(40), 212992, true, FF::PackingYUV422P, TypeDNxHD); }
// This row and the three after it repeat the 10-bit entries for a neighbouring frame rate, here 24
// beside 23976. User name, rate and byte count are equal, so the id or internal name has to be
// compared. A change to one of a pair normally belongs in the other.
VideoEncoding VideoEncoding::dnx175Xmbit1080p24() { return dnx1080p(Id::Dnx175Xmbit1080p24, "dnx 175Xmbit 1080p24", "DNxHD 175X 10-bit 1080p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(175), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx220Xmbit1080p2997() { return dnx1080p(Id::Dnx220Xmbit1080p2997, "dnx 220Xmbit 1080p2997", "DNxHD 220X 10-bit 1080p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(220), 917504, false, FF::PackingUYVY10, TypeDNxHDx); }
VideoEncoding VideoEncoding::dnx110Xmbit720p2997() { return dnx720p(Id::Dnx110Xmbit720p2997, "dnx 110Xmbit 720p2997", "DNxHD 110X 10-bit 720p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(110), 458752, false, FF::PackingUYVY10, TypeDNxHDx); }
// Partner of dnx220Xmbit720p60(), again with only id and internal name differing.
VideoEncoding VideoEncoding::dnx220Xmbit720p5994() { return dnx720p(Id::Dnx220Xmbit720p5994, "dnx 220Xmbit 720p5994", "DNxHD 220X 10-bit 720p", FourCC::AVID_DNXHDx(), BitRate::fromMbit(220), 458752, false, FF::PackingUYVY10, TypeDNxHDx); }

// id, internal name, user name, geometry, packing, dominance, bytes per frame
VideoEncoding VideoEncoding::dnxhrLb() { return dnxhrEncoding(Id::DnxhrLb, "dnxhr lb", "DNxHR LB", FrameGeometry(), FF::PackingYUV422P, FF::DominanceProgressive, 0); }
// LB, SQ and HQ are alike in packing, dominance and the 0 byte count, so nothing but id and names
// records the grade.
VideoEncoding VideoEncoding::dnxhrSq() { return dnxhrEncoding(Id::DnxhrSq, "dnxhr sq", "DNxHR SQ", FrameGeometry(), FF::PackingYUV422P, FF::DominanceProgressive, 0); }
VideoEncoding VideoEncoding::dnxhrHq() { return dnxhrEncoding(Id::DnxhrHq, "dnxhr hq", "DNxHR HQ", FrameGeometry(), FF::PackingYUV422P, FF::DominanceProgressive, 0); }
// HQX has one entry per bit depth because the packing depends on it: PackingUYVY10 here,
// PackingYUV422_12 in the 12-bit entry.
VideoEncoding VideoEncoding::dnxhrHqx_10() { return dnxhrEncoding(Id::DnxhrHqx_10, "dnxhr hqx 10bit", "DNxHR HQX 10bit", FrameGeometry(), FF::PackingUYVY10, FF::DominanceProgressive, 0); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::dnxhr444_10() { return unsizedEncoding(Id::Dnxhr444_10, TypeDNxHR, "dnxhr 444 10bit", "DNxHR 444 10bit", FF::PackingUnnamed37, FF::DominanceProgressive, FourCC()); }

// id, internal name, user name, geometry, packing, dominance, bytes per frame
VideoEncoding VideoEncoding::dnxhrHqx_12() { return dnxhrEncoding(Id::DnxhrHqx_12, "dnxhr hqx 12bit", "DNxHR HQX 12bit", FrameGeometry(), FF::PackingYUV422_12, FF::DominanceProgressive, 0); }

// id, type, internal name, user name, packing, dominance, FourCC
VideoEncoding VideoEncoding::dnxhr444_12() { return unsizedEncoding(Id::Dnxhr444_12, TypeDNxHR, "dnxhr 444 12bit", "DNxHR 444 12bit", FF::PackingUnnamed38, FF::DominanceProgressive, FourCC()); }

// Turns a compression id and a bit depth into the matching DNxHR entry. The depth matters only for
// 1270 and 1271, which each stand for two entries: (1271, 12) gives dnxhrHqx_12(), (1271, 10)
// gives dnxhrHqx_10(), and (1271, 8) gives a default VideoEncoding. No error is raised for an
// unmatched pair, so the caller has to recognise the default value.
VideoEncoding VideoEncoding::dnxhrForCompressionId(int compressionId, int bitDepth)
{
    // The accepted depths are exactly 10 and 12; 0, 8 or 16 count as not deep.
    const bool deep = bitDepth == 10 || bitDepth == 12;
    switch (compressionId) {
    case 1270:
        // Testing deep first is what lets the last branch mean 10. Without it a depth of 8 would
        // fall through to dnxhr444_10().
        return !deep ? VideoEncoding() : bitDepth == 12 ? dnxhr444_12() : dnxhr444_10();
    case 1271:
        // Same choice as for 1270, between the two HQX entries.
        return !deep ? VideoEncoding() : bitDepth == 12 ? dnxhrHqx_12() : dnxhrHqx_10();
    case 1272:
        // From here down bitDepth is ignored, so (1272, 8) and (1272, 10) both give dnxhrHq().
        return dnxhrHq();
    case 1273:
        return dnxhrSq();
    case 1274:
        return dnxhrLb();
    default:
        // Reached for any other id, whatever the depth; DNxHD entries are not looked up here.
        return VideoEncoding();
    }
}
// clang-format on

} // namespace Media
