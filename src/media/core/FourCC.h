#pragma once

#include <QtGlobal>

class QDataStream;
class QDebug;
class QString;

namespace Media {

// A four-character code naming a video or audio encoding, as MOV and MP4 sample descriptions
// and the codec libraries use it: four bytes in text order, padded with zero bytes. A code
// whose first byte is zero is null.
class FourCC
{
public:
    FourCC();
    // The first four bytes of the text (fewer when it is shorter).
    FourCC(const char *text);
    // At most four characters of the local 8-bit form, up to a zero byte.
    explicit FourCC(const QString &text);
    // Little-endian: the lowest 8 bits are the first character (the inverse of toLong).
    explicit FourCC(int value);

    bool isNull() const { return m_bytes[0] == 0; }
    // Compared as text of at most four characters: bytes after a zero byte do not count.
    bool operator==(const FourCC &other) const;
    bool operator!=(const FourCC &other) const { return !(*this == other); }
    // Equal, or a pair that different writers use for the same encoding ("in24" and "s24b").
    bool equalsOrEquivalentTo(const FourCC &other) const;
    // True when c and d are a and b in either order.
    static bool match(const FourCC &a, const FourCC &b, const FourCC &c, const FourCC &d);

    // Four Latin-1 characters (padding zeros included); a null string for a null code.
    QString toString() const;
    // The integer form that codec libraries take: first character in the lowest 8 bits.
    quint32 toLong() const;
    // The four bytes, not zero-terminated.
    const char *constData() const { return m_bytes; }

    // DV
    static FourCC DV_25_NTSC_CONSUMER();
    static FourCC DV_25_NTSC_PRO();
    static FourCC DV_25_PAL_CONSUMER();
    static FourCC DV_25_PAL_PRO();
    static FourCC DV_50_NTSC();
    static FourCC DV_50_PAL();
    static FourCC DV_100_NTSC();
    static FourCC DV_100_PAL();
    static FourCC DV_100_1080P25();
    static FourCC DV_100_1080P30();
    static FourCC DV_100_720P25_720P50();
    static FourCC DV_100_720P30_720P60();

    // XDCAM HD, SP, constant bit rate
    static FourCC XDCAM_HD_SP_CBR_1080I50();
    static FourCC XDCAM_HD_SP_CBR_1080I60();
    static FourCC XDCAM_HD_SP_CBR_1080P23976();
    static FourCC XDCAM_HD_SP_CBR_1080P25();
    static FourCC XDCAM_HD_SP_CBR_1080P30();
    static FourCC XDCAM_HD_SP_CBR_720P23976();
    static FourCC XDCAM_HD_SP_CBR_720P25();
    static FourCC XDCAM_HD_SP_CBR_720P30();
    static FourCC XDCAM_HD_SP_CBR_720P50();
    static FourCC XDCAM_HD_SP_CBR_720P60();

    // XDCAM HD, HQ, variable bit rate
    static FourCC XDCAM_HD_HQ_VBR_1080I50();
    static FourCC XDCAM_HD_HQ_VBR_1080I60();
    static FourCC XDCAM_HD_HQ_VBR_1080P23976();
    static FourCC XDCAM_HD_HQ_VBR_1080P25();
    static FourCC XDCAM_HD_HQ_VBR_1080P30();

    // XDCAM HD422
    static FourCC XDCAM_HD422_CBR_1080I50();
    static FourCC XDCAM_HD422_CBR_1080I60();
    static FourCC XDCAM_HD422_CBR_1080P23976();
    static FourCC XDCAM_HD422_CBR_1080P25();
    static FourCC XDCAM_HD422_CBR_1080P30();
    static FourCC XDCAM_HD422_CBR_720P23976();
    static FourCC XDCAM_HD422_CBR_720P25();
    static FourCC XDCAM_HD422_CBR_720P30();
    static FourCC XDCAM_HD422_CBR_720P50();
    static FourCC XDCAM_HD422_CBR_720P60();

    // XDCAM EX
    static FourCC XDCAM_EX_HQ_VBR_1080I50();
    static FourCC XDCAM_EX_HQ_VBR_1080I60();
    static FourCC XDCAM_EX_HQ_VBR_1080P23976();
    static FourCC XDCAM_EX_HQ_VBR_1080P25();
    static FourCC XDCAM_EX_HQ_VBR_1080P30();
    static FourCC XDCAM_EX_HQ_VBR_720P23976();
    static FourCC XDCAM_EX_HQ_VBR_720P25();
    static FourCC XDCAM_EX_HQ_VBR_720P30();
    static FourCC XDCAM_EX_HQ_VBR_720P50();
    static FourCC XDCAM_EX_HQ_VBR_720P60();

    // IMX
    static FourCC IMX_30_PAL();
    static FourCC IMX_30_NTSC();
    static FourCC IMX_40_PAL();
    static FourCC IMX_40_NTSC();
    static FourCC IMX_50_PAL();
    static FourCC IMX_50_NTSC();

    // uncompressed
    static FourCC QUICKTIME_UNCOMPRESSED();
    static FourCC QUICKTIME_UNCOMPRESSED_10BIT();
    static FourCC AJA_UNCOMPRESSED_RGB_10BIT();
    static FourCC YUY2();
    static FourCC MATROX_UNCOMPRESSED_10BIT();
    static FourCC RAW();

    // ProRes
    static FourCC PRORES_422_VANILLA();
    static FourCC PRORES_422_HQ();
    static FourCC PRORES_422_LT();
    static FourCC PRORES_422_PROXY();
    static FourCC PRORES_4444();
    static FourCC PRORES_4444_XQ();

    // AVC, HEVC and AVC-Intra
    static FourCC AVC_GENERIC_H264();
    static FourCC XAVC();
    static FourCC HEVC_GENERIC_H265();
    static FourCC HEV1_GENERIC_H265();
    static FourCC AVCI_50_720P24P30P60();
    static FourCC AVCI_50_720P25P50();
    static FourCC AVCI_50_1080I60();
    static FourCC AVCI_50_1080I50();
    static FourCC AVCI_50_1080P24P30P60();
    static FourCC AVCI_50_1080P25P50();
    static FourCC AVCI_100_720P24P30P60();
    static FourCC AVCI_100_720P25P50();
    static FourCC AVCI_100_1080I60();
    static FourCC AVCI_100_1080I50();
    static FourCC AVCI_100_1080P24P30P60();
    static FourCC AVCI_100_1080P25P50();

    // Avid
    static FourCC AVID_DNXHD();
    static FourCC AVID_DNXHDx();
    static FourCC DNXHR();
    static FourCC AVID_DV();
    static FourCC AVID_DV100();
    static FourCC AVID_IMX();
    static FourCC AVID_AVCI();
    static FourCC AVID_1TO1x();
    static FourCC AVID_PACKED();
    static FourCC AVID_MPEG4_PART2_PROXY();

    // SpeedHQ
    static FourCC NEWTEK_SPEED_HQ0();
    static FourCC NEWTEK_SPEED_HQ1();
    static FourCC NEWTEK_SPEED_HQ2();
    static FourCC NEWTEK_SPEED_HQ3();
    static FourCC NEWTEK_SPEED_HQ4();
    static FourCC NEWTEK_SPEED_HQ5();
    static FourCC NEWTEK_SPEED_HQ7();
    static FourCC NEWTEK_SPEED_HQ9();

    // other video
    static FourCC RLE();
    static FourCC SVQ1();
    static FourCC SVQ3();
    static FourCC CFHD();
    static FourCC MPEG2V();
    static FourCC MPEG2V1();
    static FourCC MPEG4();
    static FourCC MJPEG_A();
    static FourCC MJPEG_B();
    static FourCC MJPG();
    static FourCC JPEG();
    static FourCC jpeg();
    static FourCC DRED();

    // audio
    static FourCC LPCM();
    static FourCC PCM_16LE();
    static FourCC PCM_16BE();
    static FourCC PCM_24BE();
    static FourCC PCM_32BE();
    static FourCC PCM_32FLBE();
    static FourCC PCM_64FLBE();
    static FourCC MP3();
    static FourCC MP4A();
    static FourCC AC3();
    static FourCC EC3();

private:
    char m_bytes[4];
};

QDataStream &operator<<(QDataStream &stream, const FourCC &code);
QDataStream &operator>>(QDataStream &stream, FourCC &code);
QDebug operator<<(QDebug debug, const FourCC &code);

} // namespace Media
