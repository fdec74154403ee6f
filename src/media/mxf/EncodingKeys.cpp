/*
 * Gives each supported coding label a function that returns its Key, and pairs most of those keys
 * with a display name. The MXF_CODING macro writes each function body, so a label is one line made
 * of a function name and twelve bytes. The Key is a function-local static: it is built on the
 * first call, which C++ makes thread-safe, and it can be used during the start-up of other
 * translation units without depending on their initialization order. essenceCodingNames() calls
 * these functions to fill its table, so the bytes of a label are written in one place only.
 */
#include "media/mxf/EncodingKeys.h"

namespace Mxf {

// Each label is the SMPTE prefix and its last 12 bytes.
#define MXF_CODING(name, twelve)                                                                                       \
    Key EncodingKeys::name()                                                                                           \
    {                                                                                                                  \
        static const Key key = Key::fromTwelveChars(twelve);                                                           \
        return key;                                                                                                    \
    }

// Each literal must spell exactly twelve bytes, and the function must also be declared in
// EncodingKeys, since the macro only defines it. Zero bytes are part of a label: genericDV ends in
// three, so strlen would count 9 bytes there instead of 12. A hex escape takes in every hex digit
// that follows it, so each byte is written as its own escape and not mixed with plain characters.
// Some labels differ in a single byte: avid_DNxHR_444, avid_DNxHR_444_2 and avid_DNxHR_444_3
// differ only in the fourth, and each has its own function.
MXF_CODING(avid20_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x01")
MXF_CODING(avid20_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x02")
MXF_CODING(avid10_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x03")
MXF_CODING(avid10_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x04")
MXF_CODING(avid3_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x05")
MXF_CODING(avid3_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x06")
MXF_CODING(avid2_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x07")
MXF_CODING(avid2_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x01\x08")
MXF_CODING(avid15_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x02\x01")
MXF_CODING(avid15_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x02\x02")
MXF_CODING(avid4_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x02\x03")
MXF_CODING(avid4_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x02\x04")
MXF_CODING(avid35_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x01")
MXF_CODING(avid35_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x02")
MXF_CODING(avid28_1n, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x03")
MXF_CODING(avid28_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x04")
MXF_CODING(avid14_1, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x07")
MXF_CODING(avid14_1p, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x08")
MXF_CODING(avid3_1np, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x0b")
MXF_CODING(avid3_1pp, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x0c")
MXF_CODING(avid2_1nx, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x0d")
MXF_CODING(avid2_1px, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x01\x03\x0e")
MXF_CODING(genericDV, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x00\x00\x00")
MXF_CODING(xdcamDvNtsc, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x01\x01\x00")
MXF_CODING(xdcamDvPal, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x01\x02\x00")
MXF_CODING(avidDV25_NTSC_IEC, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x01\x00")
MXF_CODING(avidDV25_PAL_IEC, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x02\x00")
MXF_CODING(avidDV25_NTSC_SMPTE_322, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x03\x00")
MXF_CODING(avidDV25_PAL_SMPTE_322, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x04\x00")
MXF_CODING(avidDV100_NTSC_Qorm, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x05\x00")
MXF_CODING(avidDV100_PAL_Qorm, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x06\x00")
MXF_CODING(avidDV100_NTSC_720p_p2, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x07\x00")
MXF_CODING(avidDV100_PAL_720p_p2, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x08\x00")
MXF_CODING(avidDV100_PAL_1080p, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x10\x00")
MXF_CODING(avidDV25_NTSC, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x40\x00")
MXF_CODING(avidDV25_PAL, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x41\x00")
MXF_CODING(avidDV50_NTSC, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x50\x00")
MXF_CODING(avidDV50_PAL, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x51\x00")
MXF_CODING(avidDV100_NTSC_1080i, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x60\x00")
MXF_CODING(avidDV100_PAL_1080i, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x61\x00")
MXF_CODING(avidDV100_NTSC_720p, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x62\x00")
MXF_CODING(avidDV100_PAL_720p, "\x04\x01\x01\x01\x04\x01\x02\x02\x02\x02\x63\x00")
MXF_CODING(SMPTE_VC3_1080P_1235, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x01\x00\x00")
MXF_CODING(SMPTE_VC3, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x02\x00\x00")
MXF_CODING(SMPTE_VC3_1080P_1237, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x03\x00\x00")
MXF_CODING(SMPTE_VC3_1080P_1238, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x04\x00\x00")
MXF_CODING(SMPTE_VC3_1080I_1241, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x07\x00\x00")
MXF_CODING(SMPTE_VC3_1080I_1242, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x08\x00\x00")
MXF_CODING(SMPTE_VC3_1080I_1243, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x09\x00\x00")
MXF_CODING(SMPTE_VC3_1080I_1244, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x0a\x00\x00")
MXF_CODING(SMPTE_VC3_720P_1250, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x10\x00\x00")
MXF_CODING(SMPTE_VC3_720P_1251, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x11\x00\x00")
MXF_CODING(SMPTE_VC3_720P_1252, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x12\x00\x00")
MXF_CODING(SMPTE_VC3_1080P_1253, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x13\x00\x00")
MXF_CODING(SMPTE_VC3_720P_1258, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x18\x00\x00")
MXF_CODING(SMPTE_VC3_1080P_1259, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x19\x00\x00")
MXF_CODING(SMPTE_VC3_1080I_1260, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x1a\x00\x00")
MXF_CODING(SMPTE_VC3_TR_1080P_1259, "\x04\x01\x01\x0d\x04\x01\x02\x02\x71\x19\x00\x00")
MXF_CODING(avid_DNxHR_444, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x24\x00\x00")
MXF_CODING(avid_DNxHR_444_2, "\x04\x01\x01\x0d\x04\x01\x02\x02\x71\x24\x00\x00")
MXF_CODING(avid_DNxHR_444_3, "\x04\x01\x01\x01\x04\x01\x02\x02\x71\x24\x00\x00")
MXF_CODING(avid_DNxHR_Hqx, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x25\x00\x00")
MXF_CODING(avid_DNxHR_Hqx_2, "\x04\x01\x01\x0d\x04\x01\x02\x02\x71\x25\x00\x00")
MXF_CODING(avid_DNxHR_Hqx_3, "\x04\x01\x01\x01\x04\x01\x02\x02\x71\x25\x00\x00")
MXF_CODING(avid_DNxHR_Hq, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x26\x00\x00")
MXF_CODING(avid_DNxHR_Hq_2, "\x04\x01\x01\x0d\x04\x01\x02\x02\x71\x26\x00\x00")
MXF_CODING(avid_DNxHR_Hq_3, "\x04\x01\x01\x01\x04\x01\x02\x02\x71\x26\x00\x00")
MXF_CODING(avid_DNxHR_Sq, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x27\x00\x00")
MXF_CODING(avid_DNxHR_Sq_2, "\x04\x01\x01\x0d\x04\x01\x02\x02\x71\x27\x00\x00")
MXF_CODING(avid_DNxHR_Sq_3, "\x04\x01\x01\x01\x04\x01\x02\x02\x71\x27\x00\x00")
MXF_CODING(avid_DNxHR_Lb, "\x04\x01\x01\x0a\x04\x01\x02\x02\x71\x28\x00\x00")
MXF_CODING(avid_DNxHR_Lb_2, "\x04\x01\x01\x0d\x04\x01\x02\x02\x71\x28\x00\x00")
MXF_CODING(avid_DNxHR_Lb_3, "\x04\x01\x01\x01\x04\x01\x02\x02\x71\x28\x00\x00")
MXF_CODING(avid_IMX50p, "\x04\x01\x01\x01\x04\x01\x02\x02\x01\x02\x01\x01")
MXF_CODING(avid_IMX50n, "\x04\x01\x01\x01\x04\x01\x02\x02\x01\x02\x01\x02")
MXF_CODING(avid_IMX40p, "\x04\x01\x01\x01\x04\x01\x02\x02\x01\x02\x01\x03")
MXF_CODING(avid_IMX40n, "\x04\x01\x01\x01\x04\x01\x02\x02\x01\x02\x01\x04")
MXF_CODING(avid_IMX30p, "\x04\x01\x01\x01\x04\x01\x02\x02\x01\x02\x01\x05")
MXF_CODING(avid_IMX30n, "\x04\x01\x01\x01\x04\x01\x02\x02\x01\x02\x01\x06")
MXF_CODING(mpeg2Generic420LongGop, "\x04\x01\x01\x03\x04\x01\x02\x02\x01\x01\x11\x00")
MXF_CODING(mpeg2Generic422LongGop, "\x04\x01\x01\x03\x04\x01\x02\x02\x01\x02\x03\x00")
MXF_CODING(xdcamHd420Vbr, "\x04\x01\x01\x03\x04\x01\x02\x02\x01\x03\x03\x00")
MXF_CODING(mpeg2422IFrame, "\x04\x01\x01\x03\x04\x01\x02\x02\x01\x04\x02\x00")
MXF_CODING(xdcamHd422, "\x04\x01\x01\x03\x04\x01\x02\x02\x01\x04\x03\x00")
MXF_CODING(xdcamHd420Cbr, "\x04\x01\x01\x08\x04\x01\x02\x02\x01\x05\x03\x00")
MXF_CODING(avidH263Proxy, "\x04\x01\x01\x03\x04\x01\x02\x02\x01\x20\x02\x04")
MXF_CODING(avcIntra50Mbit1080i60, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x21\x01")
MXF_CODING(avcIntra50Mbit1080i50, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x21\x02")
MXF_CODING(avcIntra50Mbit1080p24p30, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x21\x03")
MXF_CODING(avcIntra50Mbit1080p25, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x21\x04")
MXF_CODING(avcIntra50Mbit720p24p30p60, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x21\x08")
MXF_CODING(avcIntra50Mbit720p25p50, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x21\x09")
MXF_CODING(avcIntra100Mbit1080i60, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x31\x01")
MXF_CODING(avcIntra100Mbit1080i50, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x31\x02")
MXF_CODING(avcIntra100Mbit1080p24p30p60, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x31\x03")
MXF_CODING(avcIntra100Mbit1080p25p50, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x31\x04")
MXF_CODING(avcIntra100Mbit720p24p30p60, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x31\x08")
MXF_CODING(avcIntra100Mbit720p25p50, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x31\x09")
MXF_CODING(avcIntraHigh422generic, "\x04\x01\x01\x0a\x04\x01\x02\x02\x01\x32\x30\x01")
MXF_CODING(avcIntra444generic, "\x04\x01\x01\x0d\x04\x01\x02\x02\x01\x32\x50\x01")
MXF_CODING(avcLong50Mbit1080, "\x04\x01\x01\x0d\x04\x01\x02\x02\x01\x31\x60\x01")
MXF_CODING(avcLongHigh420generic, "\x04\x01\x01\x0d\x04\x01\x02\x02\x01\x31\x40\x01")
MXF_CODING(avid_JPEG2000, "\x04\x01\x01\x0a\x04\x01\x02\x02\x03\x01\x01\x7f")
MXF_CODING(jpeg2000_A, "\x04\x01\x01\x0a\x04\x01\x02\x02\x03\x01\x01\x02")
MXF_CODING(avid_DNxHD, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x04\x01\x00")
MXF_CODING(avidH264Proxy, "\x04\x01\x01\x03\x0e\x04\x02\x01\x02\x03\x01\x02")
MXF_CODING(avidUncompressed10BitSd, "\x04\x01\x01\x01\x0e\x04\x03\x01\x01\x03\x01\x00")
MXF_CODING(avidUncompressed10BitHd, "\x04\x01\x01\x01\x0e\x04\x03\x01\x01\x03\x02\x00")
MXF_CODING(avidProresProxy, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x11\x01\x00")
MXF_CODING(avidProresLT, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x11\x02\x00")
MXF_CODING(avidProres, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x11\x03\x00")
MXF_CODING(avidProresHQ, "\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x11\x04\x00")
MXF_CODING(sony_RAWSQ, "\x04\x01\x01\x06\x0e\x06\x04\x01\x02\x04\x02\x01")
MXF_CODING(arriraw, "\x04\x01\x01\x0d\x0f\x01\x02\x02\x01\x01\x01\x00")

// Three labels have no name: they show as "[unknown]".
QList<KeyName> essenceCodingNames()
{
    // The list is built anew on each call, so a caller with many lookups does better to keep the
    // result. The labels without a row are SMPTE_VC3_TR_1080P_1259, mpeg2422IFrame and
    // avcLongHigh420generic. A label added above needs its own row here to get a name, and the
    // compiler does not notice when the row is left out. Names are not unique: three keys share
    // "DNxHR 444" and two share "JPEG 2000", so a name cannot be turned back into one key.
    return {
        {EncodingKeys::avid20_1n(), QStringLiteral("JFIF 20:1 NTSC")},
        {EncodingKeys::avid20_1p(), QStringLiteral("JFIF 20:1 PAL")},
        {EncodingKeys::avid10_1n(), QStringLiteral("JFIF 10:1 NTSC")},
        {EncodingKeys::avid10_1p(), QStringLiteral("JFIF 10:1 PAL")},
        {EncodingKeys::avid3_1n(), QStringLiteral("JFIF 3:1 NTSC")},
        {EncodingKeys::avid3_1p(), QStringLiteral("JFIF 3:1 PAL")},
        {EncodingKeys::avid2_1n(), QStringLiteral("JFIF 2:1 NTSC")},
        {EncodingKeys::avid2_1p(), QStringLiteral("JFIF 2:1 PAL")},
        {EncodingKeys::avid15_1n(), QStringLiteral("JFIF 15:1 NTSC")},
        {EncodingKeys::avid15_1p(), QStringLiteral("JFIF 15:1 PAL")},
        {EncodingKeys::avid4_1n(), QStringLiteral("JFIF 4:1 NTSC")},
        {EncodingKeys::avid4_1p(), QStringLiteral("JFIF 4:1 PAL")},
        {EncodingKeys::avid35_1n(), QStringLiteral("JFIF 35:1 NTSC")},
        {EncodingKeys::avid35_1p(), QStringLiteral("JFIF 35:1 PAL")},
        {EncodingKeys::avid28_1n(), QStringLiteral("JFIF 28:1 NTSC")},
        {EncodingKeys::avid28_1p(), QStringLiteral("JFIF 28:1 PAL")},
        {EncodingKeys::avid14_1(), QStringLiteral("JFIF 14:1")},
        {EncodingKeys::avid14_1p(), QStringLiteral("JFIF 14:1p")},
        {EncodingKeys::avid3_1np(), QStringLiteral("JFIF 3:1p NTSC")},
        {EncodingKeys::avid3_1pp(), QStringLiteral("JFIF 3:1p PAL")},
        {EncodingKeys::avid2_1nx(), QStringLiteral("another JFIF 2:1 NTSC")},
        {EncodingKeys::avid2_1px(), QStringLiteral("another JFIF 2:1 PAL")},
        {EncodingKeys::genericDV(), QStringLiteral("Generic DV")},
        {EncodingKeys::xdcamDvNtsc(), QStringLiteral("XDCam DV25 NTSC")},
        {EncodingKeys::xdcamDvPal(), QStringLiteral("XDCam DV25 PAL")},
        {EncodingKeys::avidDV25_NTSC_IEC(), QStringLiteral("DV25 NTSC (IEC)")},
        {EncodingKeys::avidDV25_PAL_IEC(), QStringLiteral("DV25 PAL (IEC)")},
        {EncodingKeys::avidDV25_NTSC_SMPTE_322(), QStringLiteral("DV25 NTSC (SMPTE 322)")},
        {EncodingKeys::avidDV25_PAL_SMPTE_322(), QStringLiteral("DV25 PAL (SMPTE 322)")},
        {EncodingKeys::avidDV100_NTSC_Qorm(), QStringLiteral("DV100 NTSC Qorm")},
        {EncodingKeys::avidDV100_PAL_Qorm(), QStringLiteral("DV100 PAL Qorm")},
        {EncodingKeys::avidDV100_NTSC_720p_p2(), QStringLiteral("DV100 NTSC (720p) P2")},
        {EncodingKeys::avidDV100_PAL_720p_p2(), QStringLiteral("DV100 PAL (720p) P2")},
        {EncodingKeys::avidDV100_PAL_1080p(), QStringLiteral("DV100 PAL (1080p)")},
        {EncodingKeys::avidDV25_NTSC(), QStringLiteral("DV25 NTSC")},
        {EncodingKeys::avidDV25_PAL(), QStringLiteral("DV25 PAL")},
        {EncodingKeys::avidDV50_NTSC(), QStringLiteral("DV50 NTSC")},
        {EncodingKeys::avidDV50_PAL(), QStringLiteral("DV50 PAL")},
        {EncodingKeys::avidDV100_NTSC_1080i(), QStringLiteral("DV100 NTSC (1080i)")},
        {EncodingKeys::avidDV100_PAL_1080i(), QStringLiteral("DV100 PAL (1080i)")},
        {EncodingKeys::avidDV100_NTSC_720p(), QStringLiteral("DV100 NTSC (720p)")},
        {EncodingKeys::avidDV100_PAL_720p(), QStringLiteral("DV100 PAL (720p)")},
        {EncodingKeys::SMPTE_VC3_1080P_1235(), QStringLiteral("VC3 1080P 1235")},
        {EncodingKeys::SMPTE_VC3(), QStringLiteral("VC3")},
        {EncodingKeys::SMPTE_VC3_1080P_1237(), QStringLiteral("VC3 1080P 1237")},
        {EncodingKeys::SMPTE_VC3_1080P_1238(), QStringLiteral("VC3 1080P 1238")},
        {EncodingKeys::SMPTE_VC3_1080I_1241(), QStringLiteral("VC3 1080I 1241")},
        {EncodingKeys::SMPTE_VC3_1080I_1242(), QStringLiteral("VC3 1080I 1242")},
        {EncodingKeys::SMPTE_VC3_1080I_1243(), QStringLiteral("VC3 1080I 1243")},
        {EncodingKeys::SMPTE_VC3_1080I_1244(), QStringLiteral("VC3 1080I 1244")},
        {EncodingKeys::SMPTE_VC3_720P_1250(), QStringLiteral("VC3 720P 1250")},
        {EncodingKeys::SMPTE_VC3_720P_1251(), QStringLiteral("VC3 720P 1251")},
        {EncodingKeys::SMPTE_VC3_720P_1252(), QStringLiteral(" VC3 720P 1252")},
        {EncodingKeys::SMPTE_VC3_1080P_1253(), QStringLiteral("VC3 1080P 1253")},
        {EncodingKeys::SMPTE_VC3_720P_1258(), QStringLiteral("VC3 720P 1258")},
        {EncodingKeys::SMPTE_VC3_1080P_1259(), QStringLiteral("VC3 1080P 1259")},
        {EncodingKeys::SMPTE_VC3_1080I_1260(), QStringLiteral("VC3 1080I 1260")},
        {EncodingKeys::avid_DNxHR_444(), QStringLiteral("DNxHR 444")},
        {EncodingKeys::avid_DNxHR_444_2(), QStringLiteral("DNxHR 444")},
        {EncodingKeys::avid_DNxHR_444_3(), QStringLiteral("DNxHR 444")},
        {EncodingKeys::avid_DNxHR_Hqx(), QStringLiteral("DNxHR HQX")},
        {EncodingKeys::avid_DNxHR_Hqx_2(), QStringLiteral("DNxHR HQX")},
        {EncodingKeys::avid_DNxHR_Hqx_3(), QStringLiteral("DNxHR HQX")},
        {EncodingKeys::avid_DNxHR_Hq(), QStringLiteral("DNxHR HQ")},
        {EncodingKeys::avid_DNxHR_Hq_2(), QStringLiteral("DNxHR HQ")},
        {EncodingKeys::avid_DNxHR_Hq_3(), QStringLiteral("DNxHR HQ")},
        {EncodingKeys::avid_DNxHR_Sq(), QStringLiteral("DNxHR SQ")},
        {EncodingKeys::avid_DNxHR_Sq_2(), QStringLiteral("DNxHR SQ")},
        {EncodingKeys::avid_DNxHR_Sq_3(), QStringLiteral("DNxHR SQ")},
        {EncodingKeys::avid_DNxHR_Lb(), QStringLiteral("DNxHR LB")},
        {EncodingKeys::avid_DNxHR_Lb_2(), QStringLiteral("DNxHR LB")},
        {EncodingKeys::avid_DNxHR_Lb_3(), QStringLiteral("DNxHR LB")},
        {EncodingKeys::avid_IMX50p(), QStringLiteral("IMX50 PAL")},
        {EncodingKeys::avid_IMX50n(), QStringLiteral("IMX50 NTSC")},
        {EncodingKeys::avid_IMX40p(), QStringLiteral("IMX40 PAL")},
        {EncodingKeys::avid_IMX40n(), QStringLiteral("IMX40 NTSC")},
        {EncodingKeys::avid_IMX30p(), QStringLiteral("IMX30 PAL")},
        {EncodingKeys::avid_IMX30n(), QStringLiteral("IMX30 NTSC")},
        {EncodingKeys::mpeg2Generic420LongGop(), QStringLiteral("MPEG-2 generic 420 long gop")},
        {EncodingKeys::mpeg2Generic422LongGop(), QStringLiteral("MPEG-2 generic 422 long gop")},
        {EncodingKeys::xdcamHd420Vbr(), QStringLiteral("XDCam-HD 420 VBR")},
        {EncodingKeys::xdcamHd422(), QStringLiteral("XDCam-HD 422")},
        {EncodingKeys::xdcamHd420Cbr(), QStringLiteral("XDCam-HD 420 CBR")},
        {EncodingKeys::avidH263Proxy(), QStringLiteral("Avid H263 proxy")},
        {EncodingKeys::avcIntra50Mbit1080i60(), QStringLiteral("AVC-intra 50Mbit 1080i60")},
        {EncodingKeys::avcIntra50Mbit1080i50(), QStringLiteral("AVC-intra 50Mbit 1080i50")},
        {EncodingKeys::avcIntra50Mbit1080p24p30(), QStringLiteral("AVC-intra 50Mbit 1080p23976/p2997")},
        {EncodingKeys::avcIntra50Mbit1080p25(), QStringLiteral("AVC-intra 50Mbit 1080p25")},
        {EncodingKeys::avcIntra50Mbit720p24p30p60(), QStringLiteral("AVC-intra 50Mbit 720p23976/p2997/p5994")},
        {EncodingKeys::avcIntra50Mbit720p25p50(), QStringLiteral("AVC-intra 50Mbit 720p25/p50")},
        {EncodingKeys::avcIntra100Mbit1080i60(), QStringLiteral("AVC-intra 100Mbit 1080i60")},
        {EncodingKeys::avcIntra100Mbit1080i50(), QStringLiteral("AVC-intra 100Mbit 1080i50")},
        {EncodingKeys::avcIntra100Mbit1080p24p30p60(), QStringLiteral("AVC-intra 100Mbit 1080p23976/p2997/p60")},
        {EncodingKeys::avcIntra100Mbit1080p25p50(), QStringLiteral("AVC-intra 100Mbit 1080p25/p50")},
        {EncodingKeys::avcIntra100Mbit720p24p30p60(), QStringLiteral("AVC-intra 100Mbit 720p23976/p2997/p5994")},
        {EncodingKeys::avcIntra100Mbit720p25p50(), QStringLiteral("AVC-intra 100Mbit 720p25/p50")},
        {EncodingKeys::avcIntraHigh422generic(), QStringLiteral("AVC-intra High 422 Unconstrained")},
        {EncodingKeys::avcIntra444generic(), QStringLiteral("AVC-intra High 444 Unconstrained")},
        {EncodingKeys::avcLong50Mbit1080(), QStringLiteral("XAVC-L 50Mbit 1080")},
        {EncodingKeys::avid_JPEG2000(), QStringLiteral("JPEG 2000")},
        {EncodingKeys::jpeg2000_A(), QStringLiteral("JPEG 2000")},
        {EncodingKeys::avid_DNxHD(), QStringLiteral("DNxHD")},
        {EncodingKeys::avidH264Proxy(), QStringLiteral("Avid H264 proxy")},
        {EncodingKeys::avidUncompressed10BitSd(), QStringLiteral("Avid uncompressed 10-bit SD")},
        {EncodingKeys::avidUncompressed10BitHd(), QStringLiteral("Avid uncompressed 10-bit HD")},
        {EncodingKeys::avidProresProxy(), QStringLiteral("Avid Prores Proxy")},
        {EncodingKeys::avidProresLT(), QStringLiteral("Avid Prores LT")},
        {EncodingKeys::avidProres(), QStringLiteral("Avid Prores")},
        {EncodingKeys::avidProresHQ(), QStringLiteral("Avid Prores HQ")},
        {EncodingKeys::sony_RAWSQ(), QStringLiteral("Sony RAW SQ")},
        {EncodingKeys::arriraw(), QStringLiteral("ARRIRAW")},
    };
}

} // namespace Mxf
