/*
 * Gives the reader a fixed vocabulary of coding labels as static functions that each hand back a
 * Key by value, plus a free function listing names for them. The class declares no state and needs
 * no call order: a caller asks for a label and compares it with the one found in a file. Labels
 * that differ only in the version byte are one label when an encoding is looked up, but two when a
 * name is, so such variants have to stay separate functions here.
 */
#pragma once

#include "media/mxf/Key.h"

#include <QList>

namespace Mxf {

// The picture essence coding labels that the program maps to video encodings. A file's label
// is compared with these without its version byte (Key::matchesWithoutVersion); the names,
// in contrast, belong to the exact labels.
class EncodingKeys
{
public:
    // The class only scopes the names: a label is reached as EncodingKeys::genericDV(), which
    // needs no object.
    EncodingKeys() = delete;

    // Avid JFIF (Motion-JPEG) compression ratios.
    static Key avid20_1n();
    static Key avid20_1p();
    static Key avid10_1n();
    static Key avid10_1p();
    static Key avid3_1n();
    static Key avid3_1p();
    static Key avid2_1n();
    static Key avid2_1p();
    static Key avid15_1n();
    static Key avid15_1p();
    static Key avid4_1n();
    static Key avid4_1p();
    static Key avid35_1n();
    static Key avid35_1p();
    static Key avid28_1n();
    static Key avid28_1p();
    static Key avid14_1();
    static Key avid14_1p();
    // These two names differ from avid3_1n and avid3_1p by a single added letter. All four have
    // the same signature, so the compiler accepts one in place of another and a mix-up shows only
    // as a wrong match.
    static Key avid3_1np();
    static Key avid3_1pp();
    static Key avid2_1nx();
    static Key avid2_1px();

    // DV and DV-based compression.
    static Key genericDV();
    static Key xdcamDvNtsc();
    static Key xdcamDvPal();
    static Key avidDV25_NTSC_IEC();
    static Key avidDV25_PAL_IEC();
    static Key avidDV25_NTSC_SMPTE_322();
    static Key avidDV25_PAL_SMPTE_322();
    static Key avidDV100_NTSC_Qorm();
    static Key avidDV100_PAL_Qorm();
    static Key avidDV100_NTSC_720p_p2();
    static Key avidDV100_PAL_720p_p2();
    static Key avidDV100_PAL_1080p();
    // The names without a suffix are labels of their own, not shorthands for the _IEC or
    // _SMPTE_322 functions above. Code that handles this kind of DV has to consider each variant.
    static Key avidDV25_NTSC();
    static Key avidDV25_PAL();
    static Key avidDV50_NTSC();
    static Key avidDV50_PAL();
    static Key avidDV100_NTSC_1080i();
    static Key avidDV100_PAL_1080i();
    static Key avidDV100_NTSC_720p();
    static Key avidDV100_PAL_720p();

    // VC-3, by compression id.
    static Key SMPTE_VC3_1080P_1235();
    static Key SMPTE_VC3();
    static Key SMPTE_VC3_1080P_1237();
    static Key SMPTE_VC3_1080P_1238();
    static Key SMPTE_VC3_1080I_1241();
    static Key SMPTE_VC3_1080I_1242();
    static Key SMPTE_VC3_1080I_1243();
    static Key SMPTE_VC3_1080I_1244();
    static Key SMPTE_VC3_720P_1250();
    static Key SMPTE_VC3_720P_1251();
    static Key SMPTE_VC3_720P_1252();
    static Key SMPTE_VC3_1080P_1253();
    static Key SMPTE_VC3_720P_1258();
    static Key SMPTE_VC3_1080P_1259();
    static Key SMPTE_VC3_1080I_1260();
    // A second function whose name carries 1259, beside SMPTE_VC3_1080P_1259. The compression id
    // alone therefore does not pick out one function of this group.
    static Key SMPTE_VC3_TR_1080P_1259();

    // DNxHR profiles, each in three versions (0A, 0D, 01).
    static Key avid_DNxHR_444();
    static Key avid_DNxHR_444_2();
    static Key avid_DNxHR_444_3();
    static Key avid_DNxHR_Hqx();
    static Key avid_DNxHR_Hqx_2();
    static Key avid_DNxHR_Hqx_3();
    static Key avid_DNxHR_Hq();
    static Key avid_DNxHR_Hq_2();
    static Key avid_DNxHR_Hq_3();
    static Key avid_DNxHR_Sq();
    static Key avid_DNxHR_Sq_2();
    static Key avid_DNxHR_Sq_3();
    static Key avid_DNxHR_Lb();
    static Key avid_DNxHR_Lb_2();
    static Key avid_DNxHR_Lb_3();

    // MPEG-2, IMX, H.263 and AVC.
    static Key avid_IMX50p();
    static Key avid_IMX50n();
    static Key avid_IMX40p();
    static Key avid_IMX40n();
    static Key avid_IMX30p();
    static Key avid_IMX30n();
    static Key mpeg2Generic420LongGop();
    static Key mpeg2Generic422LongGop();
    static Key xdcamHd420Vbr();
    static Key mpeg2422IFrame();
    static Key xdcamHd422();
    static Key xdcamHd420Cbr();
    static Key avidH263Proxy();
    static Key avcIntra50Mbit1080i60();
    static Key avcIntra50Mbit1080i50();
    static Key avcIntra50Mbit1080p24p30();
    static Key avcIntra50Mbit1080p25();
    static Key avcIntra50Mbit720p24p30p60();
    static Key avcIntra50Mbit720p25p50();
    static Key avcIntra100Mbit1080i60();
    static Key avcIntra100Mbit1080i50();
    // The rate groups are not parallel between the two bit rates: at 1080p this name takes in 60
    // as well, while its 50 Mbit counterpart stops at 24 and 30. Do not derive one set from the
    // other by swapping the bit rate.
    static Key avcIntra100Mbit1080p24p30p60();
    static Key avcIntra100Mbit1080p25p50();
    static Key avcIntra100Mbit720p24p30p60();
    static Key avcIntra100Mbit720p25p50();
    static Key avcIntraHigh422generic();
    static Key avcIntra444generic();
    static Key avcLong50Mbit1080();
    static Key avcLongHigh420generic();

    // JPEG 2000.
    static Key avid_JPEG2000();
    static Key jpeg2000_A();

    // Private labels.
    static Key avid_DNxHD();
    static Key avidH264Proxy();
    static Key avidUncompressed10BitSd();
    static Key avidUncompressed10BitHd();
    static Key avidProresProxy();
    static Key avidProresLT();
    static Key avidProres();
    static Key avidProresHQ();
    static Key sony_RAWSQ();
    static Key arriraw();
};

// The display names of the coding labels, for the key-name registry.
QList<KeyName> essenceCodingNames();

} // namespace Mxf
