/*
 * Describes the R3D entries and the still image and raw frame formats, one factory for each. Rows
 * supply an id and names, the image rows a type too, and two helpers add the shared properties
 * before passing them to unsizedEncoding. No row gives a frame size, so a fresh entry names a
 * format and not yet a concrete picture.
 */
#include "media/encodings/VideoEncoding.h"

namespace Media {

namespace {
namespace Id = VideoEncodingId;
using FF = FrameFormat;
} // namespace

VideoEncoding VideoEncoding::r3dEncoding(
    VideoEncodingId::VideoEncodingId id, const QString &internalName, QString userName)
{
    // All R3D entries get the same type, RGB packing, progressive dominance and FourCC. The
    // compression ratio is therefore carried by the id and names alone and cannot be read back
    // from the FourCC.
    return unsizedEncoding(
        id, TypeR3D, internalName, userName, FF::PackingRGB, FF::DominanceProgressive, FourCC::DRED());
}

// The reader sets size and packing once it has looked at the image.
VideoEncoding VideoEncoding::imageEncoding(
    Type type, VideoEncodingId::VideoEncodingId id, const QString &internalName, QString userName)
{
    // PackingInvalid marks the packing as not yet known, so code must not use it to work out a
    // buffer layout before it has been replaced. The FourCC is empty, which leaves the type and id
    // to identify the format.
    return unsizedEncoding(id, type, internalName, userName, FF::PackingInvalid, FF::DominanceProgressive, FourCC());
}

// The entries, one per row; each group of rows starts with the arguments its helper takes.
// clang-format off

// id, internal name, user name
VideoEncoding VideoEncoding::r3d() { return r3dEncoding(Id::R3d, "r3d", "Red R3d"); }
// The ratios run from 3 to 18 without a gap. A new one needs its own id, since the id and names
// are all that sets these rows apart.
VideoEncoding VideoEncoding::r3d3to1() { return r3dEncoding(Id::R3d3to1, "r3d3to1", "Red 3:1 R3d"); }
VideoEncoding VideoEncoding::r3d4to1() { return r3dEncoding(Id::R3d4to1, "r3d4to1", "Red 4:1 R3d"); }
VideoEncoding VideoEncoding::r3d5to1() { return r3dEncoding(Id::R3d5to1, "r3d5to1", "Red 5:1 R3d"); }
VideoEncoding VideoEncoding::r3d6to1() { return r3dEncoding(Id::R3d6to1, "r3d6to1", "Red 6:1 R3d"); }
VideoEncoding VideoEncoding::r3d7to1() { return r3dEncoding(Id::R3d7to1, "r3d7to1", "Red 7:1 R3d"); }
VideoEncoding VideoEncoding::r3d8to1() { return r3dEncoding(Id::R3d8to1, "r3d8to1", "Red 8:1 R3d"); }
VideoEncoding VideoEncoding::r3d9to1() { return r3dEncoding(Id::R3d9to1, "r3d9to1", "Red 9:1 R3d"); }
VideoEncoding VideoEncoding::r3d10to1() { return r3dEncoding(Id::R3d10to1, "r3d10to1", "Red 10:1 R3d"); }
VideoEncoding VideoEncoding::r3d11to1() { return r3dEncoding(Id::R3d11to1, "r3d11to1", "Red 11:1 R3d"); }
VideoEncoding VideoEncoding::r3d12to1() { return r3dEncoding(Id::R3d12to1, "r3d12to1", "Red 12:1 R3d"); }
VideoEncoding VideoEncoding::r3d13to1() { return r3dEncoding(Id::R3d13to1, "r3d13to1", "Red 13:1 R3d"); }
VideoEncoding VideoEncoding::r3d14to1() { return r3dEncoding(Id::R3d14to1, "r3d14to1", "Red 14:1 R3d"); }
VideoEncoding VideoEncoding::r3d15to1() { return r3dEncoding(Id::R3d15to1, "r3d15to1", "Red 15:1 R3d"); }
VideoEncoding VideoEncoding::r3d16to1() { return r3dEncoding(Id::R3d16to1, "r3d16to1", "Red 16:1 R3d"); }
VideoEncoding VideoEncoding::r3d17to1() { return r3dEncoding(Id::R3d17to1, "r3d17to1", "Red 17:1 R3d"); }
// The highest ratio listed. The plain r3d entry serves where no ratio is stated.
VideoEncoding VideoEncoding::r3d18to1() { return r3dEncoding(Id::R3d18to1, "r3d18to1", "Red 18:1 R3d"); }

// type, id, internal name, user name
VideoEncoding VideoEncoding::cineon() { return imageEncoding(VideoEncoding::TypeCineon, Id::Cineon, "cineon", "Cineon"); }
// The DPX rows share TypeDPX; bit depth and colour model appear only in the id and names, so a
// test of the type alone treats all four as one.
VideoEncoding VideoEncoding::dpxRgb8() { return imageEncoding(VideoEncoding::TypeDPX, Id::DpxRgb8, "dpx_rgb_8", "DPX 8-bit RGB"); }
VideoEncoding VideoEncoding::dpxRgb10() { return imageEncoding(VideoEncoding::TypeDPX, Id::DpxRgb10, "dpx_rgb_10", "DPX 10-bit RGB"); }
VideoEncoding VideoEncoding::dpxRgb16() { return imageEncoding(VideoEncoding::TypeDPX, Id::DpxRgb16, "dpx_rgb_16", "DPX 16-bit RGB"); }
// Although the names say YUV, the packing starts out invalid here as in the RGB rows, so do not
// take the colour model from a fresh entry's packing.
VideoEncoding VideoEncoding::dpxYuv10() { return imageEncoding(VideoEncoding::TypeDPX, Id::DpxYuv10, "dpx_yuv_10", "DPX 10-bit YUV"); }
VideoEncoding VideoEncoding::dng() { return imageEncoding(VideoEncoding::TypeDNG, Id::Dng, "dng", "DNG"); }
VideoEncoding VideoEncoding::png() { return imageEncoding(VideoEncoding::TypePNG, Id::Png, "png", "PNG"); }
VideoEncoding VideoEncoding::bmp() { return imageEncoding(VideoEncoding::TypeBMP, Id::Bmp, "bmp", "BMP"); }
VideoEncoding VideoEncoding::jpeg() { return imageEncoding(VideoEncoding::TypeJPEG, Id::Jpeg, "jpeg", "JPEG"); }
VideoEncoding VideoEncoding::tiff() { return imageEncoding(VideoEncoding::TypeTIFF, Id::Tiff, "tiff", "TIFF"); }
VideoEncoding VideoEncoding::targa() { return imageEncoding(VideoEncoding::TypeTarga, Id::Targa, "targa", "TARGA"); }
VideoEncoding VideoEncoding::jpeg2000() { return imageEncoding(VideoEncoding::TypeJPEG2000, Id::Jpeg2000, "jpeg2000", "JPEG 2000"); }
// The shape is only part of the id and names. The helper takes no aspect ratio, so none is passed
// on for this row or the other ArriRaw ones.
VideoEncoding VideoEncoding::arri4to3() { return imageEncoding(VideoEncoding::TypeArriRaw, Id::Arri4to3, "arri_raw_43", "ArriRaw (4:3)"); }
VideoEncoding VideoEncoding::arri16to9() { return imageEncoding(VideoEncoding::TypeArriRaw, Id::Arri16to9, "arri_raw_169", "ArriRaw (16:9)"); }
VideoEncoding VideoEncoding::arriOpenGate() { return imageEncoding(VideoEncoding::TypeArriRaw, Id::ArriOpenGate, "arri_raw_open", "ArriRaw (OpenGate)"); }
// The general ArriRaw entry, with the same type as the three shaped ones. Code that needs a
// certain shape must compare ids, not types.
VideoEncoding VideoEncoding::arriraw() { return imageEncoding(VideoEncoding::TypeArriRaw, Id::Arriraw, "arri_raw", "ArriRaw"); }
VideoEncoding VideoEncoding::exr() { return imageEncoding(VideoEncoding::TypeOpenEXR, Id::Exr, "exr", "OpenEXR"); }
// clang-format on

} // namespace Media
