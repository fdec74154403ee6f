/*
 * Stores a four-character code as four raw bytes and converts it to and from text, integers and
 * data streams. Each constructor fills all four bytes, with zeros after a short text, and the
 * comparisons and conversions rely on that. The named codes at the end are functions that build
 * their value on each call, so they hold no global state and can be used during static
 * initialisation.
 */
#include "media/core/FourCC.h"
#include "LibraryLogging.h"

#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QString>

#include <cstring>

namespace Media {

FourCC::FourCC()
    : m_bytes {0, 0, 0, 0}
{
}

FourCC::FourCC(const char *text)
    : FourCC()
{
    // A null pointer gives the null code. The length is capped at four, so longer text is cut and
    // shorter text keeps the zero padding.
    if (text)
        std::memcpy(m_bytes, text, qMin<size_t>(std::strlen(text), 4));
}

FourCC::FourCC(const QString &text)
    : FourCC()
{
    const QByteArray bytes = text.toLocal8Bit();
    // Bounded by both the character count and the converted byte count, so bytes.at(i) stays in
    // range whatever the local encoding yields.
    const int count = qMin(qMin(text.size(), 4), bytes.size());
    for (int i = 0; i < count && bytes.at(i) != 0; ++i)
        m_bytes[i] = bytes.at(i);
}

FourCC::FourCC(int value)
{
    // Shifting is done unsigned so that a negative value brings in no sign bits. For example,
    // 0x31637661 gives 0x61, 0x76, 0x63, 0x31, which is "avc1".
    const quint32 bits = quint32(value);
    for (int i = 0; i < 4; ++i)
        m_bytes[i] = char((bits >> (8 * i)) & 0xFF);
}

bool FourCC::operator==(const FourCC &other) const
{
    // The limit of four is needed because m_bytes has no terminator. Case counts: "JPEG" and
    // "jpeg" are different codes.
    return std::strncmp(m_bytes, other.m_bytes, 4) == 0;
}

bool FourCC::equalsOrEquivalentTo(const FourCC &other) const
{
    // Each pair is tested on its own and the relation does not chain: "fl32" matches both "f32l"
    // and "f32b", but those two do not match each other.
    return *this == other || match(*this, other, "dvc ", "dvpn") || match(*this, other, "in24", "s24b")
        || match(*this, other, "fl32", "f32l") || match(*this, other, "fl32", "f32b");
}

bool FourCC::match(const FourCC &a, const FourCC &b, const FourCC &c, const FourCC &d)
{
    // Tests both orders, so callers need not care which of the two codes came from which writer.
    return (c == a && d == b) || (d == a && c == b);
}

QString FourCC::toString() const
{
    if (isNull())
        return QString();
    // The explicit length keeps the padding, so a code of three characters still gives four, the
    // size that operator>> asks for.
    return QString::fromLatin1(m_bytes, 4);
}

quint32 FourCC::toLong() const
{
    quint32 value = 0;
    // The cast to quint8 comes first because char may be signed: a byte of 0xE9 would otherwise
    // widen with its upper bits set and spoil the bytes above it.
    for (int i = 0; i < 4; ++i)
        value |= quint32(quint8(m_bytes[i])) << (8 * i);
    return value;
}

QDataStream &operator<<(QDataStream &stream, const FourCC &code)
{
    // Written as a QString and not as four raw bytes, so the stream holds a length and UTF-16
    // text.
    stream << code.toString();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FourCC &code)
{
    QString text;
    stream >> text;
    // The written form is the bytes as Latin-1 text (toString): read back as Latin-1, a code with
    // bytes above 0x7F comes back unchanged, whatever the local 8-bit encoding.
    if (text.size() == 4)
        code = FourCC(text.toLatin1().constData());
    else
        qCWarning(lcLibrary) << "operator>>: failed to find a correctly sized fourcc code";
    // After text of any other length the target keeps its earlier value and the stream status is
    // not changed here, so the log line is the only sign.
    return stream;
}

QDebug operator<<(QDebug debug, const FourCC &code)
{
    debug << "fourcc:" << code.toString();
    return debug;
}

// clang-format off
FourCC FourCC::DV_25_NTSC_CONSUMER() { return FourCC("dvc "); }
// equalsOrEquivalentTo() treats this code and the consumer code "dvc " as the same encoding.
FourCC FourCC::DV_25_NTSC_PRO() { return FourCC("dvpn"); }
FourCC FourCC::DV_25_PAL_CONSUMER() { return FourCC("dvcp"); }
FourCC FourCC::DV_25_PAL_PRO() { return FourCC("dvpp"); }
FourCC FourCC::DV_50_NTSC() { return FourCC("dv5n"); }
FourCC FourCC::DV_50_PAL() { return FourCC("dv5p"); }
FourCC FourCC::DV_100_NTSC() { return FourCC("dvh6"); }
FourCC FourCC::DV_100_PAL() { return FourCC("dvh5"); }
FourCC FourCC::DV_100_1080P25() { return FourCC("dvh2"); }
FourCC FourCC::DV_100_1080P30() { return FourCC("dvh3"); }
FourCC FourCC::DV_100_720P25_720P50() { return FourCC("dvhq"); }
FourCC FourCC::DV_100_720P30_720P60() { return FourCC("dvhp"); }
// The last character stands for raster and rate and is shared with the other XDCAM families: 3 is
// 1080i50 here, in "hdv3", and in "xdv3" below.
FourCC FourCC::XDCAM_HD_SP_CBR_1080I50() { return FourCC("hdv3"); }
FourCC FourCC::XDCAM_HD_SP_CBR_1080I60() { return FourCC("hdv2"); }
FourCC FourCC::XDCAM_HD_SP_CBR_1080P23976() { return FourCC("hdv6"); }
FourCC FourCC::XDCAM_HD_SP_CBR_1080P25() { return FourCC("hdv7"); }
FourCC FourCC::XDCAM_HD_SP_CBR_1080P30() { return FourCC("hdv8"); }
FourCC FourCC::XDCAM_HD_SP_CBR_720P23976() { return FourCC("hdv4"); }
FourCC FourCC::XDCAM_HD_SP_CBR_720P25() { return FourCC("hdv5"); }
FourCC FourCC::XDCAM_HD_SP_CBR_720P30() { return FourCC("hdv1"); }
FourCC FourCC::XDCAM_HD_SP_CBR_720P50() { return FourCC("hdva"); }
FourCC FourCC::XDCAM_HD_SP_CBR_720P60() { return FourCC("hdv9"); }
// These share the prefix "xdv" with the EX codes further down. Only the last character tells the
// two families apart: 2, 3, 6, 7 and 8 are used here and not there.
FourCC FourCC::XDCAM_HD_HQ_VBR_1080I50() { return FourCC("xdv3"); }
FourCC FourCC::XDCAM_HD_HQ_VBR_1080I60() { return FourCC("xdv2"); }
FourCC FourCC::XDCAM_HD_HQ_VBR_1080P23976() { return FourCC("xdv6"); }
FourCC FourCC::XDCAM_HD_HQ_VBR_1080P25() { return FourCC("xdv7"); }
FourCC FourCC::XDCAM_HD_HQ_VBR_1080P30() { return FourCC("xdv8"); }
// The last characters are the same as in the EX list for the same raster and rate: 1080i50 is
// "xd5c" here and "xdvc" there.
FourCC FourCC::XDCAM_HD422_CBR_1080I50() { return FourCC("xd5c"); }
FourCC FourCC::XDCAM_HD422_CBR_1080I60() { return FourCC("xd5b"); }
FourCC FourCC::XDCAM_HD422_CBR_1080P23976() { return FourCC("xd5d"); }
FourCC FourCC::XDCAM_HD422_CBR_1080P25() { return FourCC("xd5e"); }
FourCC FourCC::XDCAM_HD422_CBR_1080P30() { return FourCC("xd5f"); }
FourCC FourCC::XDCAM_HD422_CBR_720P23976() { return FourCC("xd54"); }
FourCC FourCC::XDCAM_HD422_CBR_720P25() { return FourCC("xd55"); }
FourCC FourCC::XDCAM_HD422_CBR_720P30() { return FourCC("xd51"); }
FourCC FourCC::XDCAM_HD422_CBR_720P50() { return FourCC("xd5a"); }
FourCC FourCC::XDCAM_HD422_CBR_720P60() { return FourCC("xd59"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_1080I50() { return FourCC("xdvc"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_1080I60() { return FourCC("xdvb"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_1080P23976() { return FourCC("xdvd"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_1080P25() { return FourCC("xdve"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_1080P30() { return FourCC("xdvf"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_720P23976() { return FourCC("xdv4"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_720P25() { return FourCC("xdv5"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_720P30() { return FourCC("xdv1"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_720P50() { return FourCC("xdva"); }
FourCC FourCC::XDCAM_EX_HQ_VBR_720P60() { return FourCC("xdv9"); }
// The digit is the first digit of the bit rate and the last letter is p for PAL or n for NTSC.
FourCC FourCC::IMX_30_PAL() { return FourCC("mx3p"); }
FourCC FourCC::IMX_30_NTSC() { return FourCC("mx3n"); }
FourCC FourCC::IMX_40_PAL() { return FourCC("mx4p"); }
FourCC FourCC::IMX_40_NTSC() { return FourCC("mx4n"); }
FourCC FourCC::IMX_50_PAL() { return FourCC("mx5p"); }
FourCC FourCC::IMX_50_NTSC() { return FourCC("mx5n"); }
FourCC FourCC::QUICKTIME_UNCOMPRESSED() { return FourCC("2vuy"); }
FourCC FourCC::QUICKTIME_UNCOMPRESSED_10BIT() { return FourCC("v210"); }
FourCC FourCC::AJA_UNCOMPRESSED_RGB_10BIT() { return FourCC("R10k"); }
FourCC FourCC::YUY2() { return FourCC("yuy2"); }
FourCC FourCC::MATROX_UNCOMPRESSED_10BIT() { return FourCC("M102"); }
// The trailing space is part of the code; without it the fourth byte would be zero and the
// comparison would fail.
FourCC FourCC::RAW() { return FourCC("raw "); }
FourCC FourCC::PRORES_422_VANILLA() { return FourCC("apcn"); }
FourCC FourCC::PRORES_422_HQ() { return FourCC("apch"); }
FourCC FourCC::PRORES_422_LT() { return FourCC("apcs"); }
FourCC FourCC::PRORES_422_PROXY() { return FourCC("apco"); }
FourCC FourCC::PRORES_4444() { return FourCC("ap4h"); }
FourCC FourCC::PRORES_4444_XQ() { return FourCC("ap4x"); }
FourCC FourCC::AVC_GENERIC_H264() { return FourCC("avc1"); }
FourCC FourCC::XAVC() { return FourCC("aivx"); }
// "hvc1" and "hev1" are both HEVC, but equalsOrEquivalentTo() does not pair them, so code that
// accepts HEVC has to test both.
FourCC FourCC::HEVC_GENERIC_H265() { return FourCC("hvc1"); }
FourCC FourCC::HEV1_GENERIC_H265() { return FourCC("hev1"); }
// The third character is 5 for the 50 class and 1 for the 100 class; the fourth gives raster and
// rate in the same way for both, as in "ai55" and "ai15" for 1080i50.
FourCC FourCC::AVCI_50_720P24P30P60() { return FourCC("ai5p"); }
FourCC FourCC::AVCI_50_720P25P50() { return FourCC("ai5q"); }
FourCC FourCC::AVCI_50_1080I60() { return FourCC("ai56"); }
FourCC FourCC::AVCI_50_1080I50() { return FourCC("ai55"); }
FourCC FourCC::AVCI_50_1080P24P30P60() { return FourCC("ai53"); }
FourCC FourCC::AVCI_50_1080P25P50() { return FourCC("ai52"); }
FourCC FourCC::AVCI_100_720P24P30P60() { return FourCC("ai1p"); }
FourCC FourCC::AVCI_100_720P25P50() { return FourCC("ai1q"); }
FourCC FourCC::AVCI_100_1080I60() { return FourCC("ai16"); }
FourCC FourCC::AVCI_100_1080I50() { return FourCC("ai15"); }
FourCC FourCC::AVCI_100_1080P24P30P60() { return FourCC("ai13"); }
FourCC FourCC::AVCI_100_1080P25P50() { return FourCC("ai12"); }
FourCC FourCC::AVID_DNXHD() { return FourCC("AVdn"); }
FourCC FourCC::AVID_DNXHDx() { return FourCC("AVdx"); }
FourCC FourCC::DNXHR() { return FourCC("AVdh"); }
FourCC FourCC::AVID_DV() { return FourCC("AVdv"); }
FourCC FourCC::AVID_DV100() { return FourCC("AVd1"); }
FourCC FourCC::AVID_IMX() { return FourCC("AVmp"); }
FourCC FourCC::AVID_AVCI() { return FourCC("AVin"); }
FourCC FourCC::AVID_1TO1x() { return FourCC("AV1x"); }
FourCC FourCC::AVID_PACKED() { return FourCC("AVup"); }
FourCC FourCC::AVID_MPEG4_PART2_PROXY() { return FourCC("pxya"); }
FourCC FourCC::NEWTEK_SPEED_HQ0() { return FourCC("SHQ0"); }
FourCC FourCC::NEWTEK_SPEED_HQ1() { return FourCC("SHQ1"); }
FourCC FourCC::NEWTEK_SPEED_HQ2() { return FourCC("SHQ2"); }
FourCC FourCC::NEWTEK_SPEED_HQ3() { return FourCC("SHQ3"); }
FourCC FourCC::NEWTEK_SPEED_HQ4() { return FourCC("SHQ4"); }
FourCC FourCC::NEWTEK_SPEED_HQ5() { return FourCC("SHQ5"); }
FourCC FourCC::NEWTEK_SPEED_HQ7() { return FourCC("SHQ7"); }
FourCC FourCC::NEWTEK_SPEED_HQ9() { return FourCC("SHQ9"); }
FourCC FourCC::RLE() { return FourCC("rle "); }
FourCC FourCC::SVQ1() { return FourCC("SVQ1"); }
FourCC FourCC::SVQ3() { return FourCC("SVQ3"); }
FourCC FourCC::CFHD() { return FourCC("CFHD"); }
FourCC FourCC::MPEG2V() { return FourCC("mp2v"); }
FourCC FourCC::MPEG2V1() { return FourCC("m2v1"); }
FourCC FourCC::MPEG4() { return FourCC("mp4v"); }
FourCC FourCC::MJPEG_A() { return FourCC("mjpa"); }
FourCC FourCC::MJPEG_B() { return FourCC("mjpb"); }
FourCC FourCC::MJPG() { return FourCC("MJPG"); }
FourCC FourCC::JPEG() { return FourCC("JPEG"); }
FourCC FourCC::jpeg() { return FourCC("jpeg"); }
FourCC FourCC::DRED() { return FourCC("dred"); }
FourCC FourCC::LPCM() { return FourCC("lpcm"); }
// The little-endian code is the big-endian "twos" spelled backwards.
FourCC FourCC::PCM_16LE() { return FourCC("sowt"); }
FourCC FourCC::PCM_16BE() { return FourCC("twos"); }
// Also matches "s24b" in equalsOrEquivalentTo().
FourCC FourCC::PCM_24BE() { return FourCC("in24"); }
FourCC FourCC::PCM_32BE() { return FourCC("in32"); }
// Also matches "f32l" and "f32b" in equalsOrEquivalentTo(), so an equivalent code does not settle
// the byte order.
FourCC FourCC::PCM_32FLBE() { return FourCC("fl32"); }
FourCC FourCC::PCM_64FLBE() { return FourCC("fl64"); }
FourCC FourCC::MP3() { return FourCC(".mp3"); }
FourCC FourCC::MP4A() { return FourCC("mp4a"); }
FourCC FourCC::AC3() { return FourCC("ac-3"); }
FourCC FourCC::EC3() { return FourCC("ec-3"); }
// clang-format on

} // namespace Media
