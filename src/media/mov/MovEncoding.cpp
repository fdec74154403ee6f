/*
 * Translates between the four-character codes of movie sample descriptions and video encodings, in
 * both directions, from one table. The table is built on first use and then shared, unchanged, by
 * both lookups. Each lookup scans it from top to bottom, collects the rows that fit and returns
 * the first, logging a warning when there are several. Row order is therefore part of the
 * behaviour: moving a row can change which encoding or code is chosen. A lookup that finds nothing
 * logs a warning and returns a default-constructed value.
 */
#include "media/mov/MovEncoding.h"

#include "LibraryLogging.h"

#include <QDebug>
#include <QList>

namespace Media {

namespace {

// Ids 0 and 1 are the plain versions of an ordinary sample description.
const int FirstResolutionId = 2;

// Builds the table in row order, which both lookups depend on. Some rows overlap on purpose of the
// lookup by code: AVID_DNXHD with size 917504, rate 24 and id 1235 fits both dnx175Xmbit1080p23976
// and the later dnx175Xmbit1080p24, and the earlier one is returned. The later row still gives the
// reverse lookup a code for its encoding. A new row that overlaps an existing one should be placed
// with both directions in mind.
std::vector<MovEncoding::Entry> makeEntries()
{
    // One line of the table below. It holds what differs from row to row; the unsafe flag is the
    // same for all of them and is added when the entries are made.
    struct Row
    {
        // Not a unique key: codes such as AVID_DNXHD or AVID_AVCI appear in many rows, and the
        // remaining fields tell those rows apart.
        FourCC fourcc;
        // The result of the lookup by code and the search key of the reverse lookup. The same
        // encoding may stand under several codes, as hevc() does.
        VideoEncoding encoding;
        // Compared for equality, not as a minimum. Only the RAW and RLE rows set it. In the RLE
        // rows a gray depth is the matching colour depth plus 32: 2 and 34, 4 and 36, 8 and 40.
        int bitsPerSample;
        // Only the AVID_DNXHD rows set it. It narrows the choice even when the caller has no
        // usable resolution id: at rate 24, size 606208 leaves just dnx115mbit1080p23976, while
        // 917504 still leaves several rows.
        int frameSize;
        // The rate as a whole number, compared with the caller's nearest whole rate. Fractional
        // rates are entered rounded, so the 23976 rows hold 24 and the 2997 rows hold 30.
        int wholeFps;
        // Tells apart variants that share a code, such as the AVID_IMX rows with 160, 161 and 162.
        // The lookup by code ignores it when the caller's id is below FirstResolutionId.
        int resolutionId;
    };
    // Code, encoding, depth, frame size, whole rate and resolution id (-1 for any), in the
    // order the lookups scan.
    const Row rows[] = {
        {FourCC::DV_100_PAL(), VideoEncoding::dv100Pal1080i(), -1, -1, -1, -1},
        {FourCC::DV_100_1080P25(), VideoEncoding::dv100Pal1080p(), -1, -1, -1, -1},
        {FourCC::DV_50_PAL(), VideoEncoding::dv50Pal(), -1, -1, -1, -1},
        {FourCC::DV_25_PAL_PRO(), VideoEncoding::dv25PalPro(), -1, -1, -1, -1},
        {FourCC::DV_25_PAL_CONSUMER(), VideoEncoding::dv25PalConsumer(), -1, -1, -1, -1},
        {FourCC::DV_100_NTSC(), VideoEncoding::dv100Ntsc1080i(), -1, -1, -1, -1},
        {FourCC::DV_100_1080P30(), VideoEncoding::dv100Ntsc1080p(), -1, -1, -1, -1},
        {FourCC::DV_50_NTSC(), VideoEncoding::dv50Ntsc(), -1, -1, -1, -1},
        {FourCC::DV_25_NTSC_PRO(), VideoEncoding::dv25Ntsc(), -1, -1, -1, -1},
        {FourCC::DV_25_NTSC_CONSUMER(), VideoEncoding::dv25Ntsc(), -1, -1, -1, -1},
        {FourCC::DV_100_720P25_720P50(), VideoEncoding::dv100Pal720p(), -1, -1, -1, -1},
        {FourCC::DV_100_720P30_720P60(), VideoEncoding::dv100Ntsc720p(), -1, -1, 24, -1},
        {FourCC::DV_100_720P30_720P60(), VideoEncoding::dv100Ntsc720p(), -1, -1, -1, -1},
        {FourCC::IMX_30_PAL(), VideoEncoding::imx30Pal(), -1, -1, -1, -1},
        {FourCC::IMX_30_NTSC(), VideoEncoding::imx30Ntsc(), -1, -1, -1, -1},
        {FourCC::IMX_40_PAL(), VideoEncoding::imx40Pal(), -1, -1, -1, -1},
        {FourCC::IMX_40_NTSC(), VideoEncoding::imx40Ntsc(), -1, -1, -1, -1},
        {FourCC::IMX_50_PAL(), VideoEncoding::imx50Pal(), -1, -1, -1, -1},
        {FourCC::IMX_50_NTSC(), VideoEncoding::imx50Ntsc(), -1, -1, -1, -1},
        {FourCC::AVID_IMX(), VideoEncoding::imx30Pal(), -1, -1, 25, 162},
        {FourCC::AVID_IMX(), VideoEncoding::imx30Ntsc(), -1, -1, 30, 162},
        {FourCC::AVID_IMX(), VideoEncoding::imx40Pal(), -1, -1, 25, 161},
        {FourCC::AVID_IMX(), VideoEncoding::imx40Ntsc(), -1, -1, 30, 161},
        {FourCC::AVID_IMX(), VideoEncoding::imx50Pal(), -1, -1, 25, 160},
        {FourCC::AVID_IMX(), VideoEncoding::imx50Ntsc(), -1, -1, 30, 160},
        {FourCC::AVCI_50_720P24P30P60(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 24, -1},
        {FourCC::AVCI_50_720P24P30P60(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 30, -1},
        {FourCC::AVCI_50_720P24P30P60(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 60, -1},
        {FourCC::AVCI_50_720P25P50(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 25, -1},
        {FourCC::AVCI_50_720P25P50(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 50, -1},
        {FourCC::AVCI_50_1080I60(), VideoEncoding::avcIntra50Mbit1080i(), -1, -1, 30, -1},
        {FourCC::AVCI_50_1080I50(), VideoEncoding::avcIntra50Mbit1080i(), -1, -1, 25, -1},
        {FourCC::AVCI_50_1080P24P30P60(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 24, -1},
        {FourCC::AVCI_50_1080P24P30P60(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 30, -1},
        {FourCC::AVCI_50_1080P24P30P60(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 60, -1},
        {FourCC::AVCI_50_1080P25P50(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 25, -1},
        {FourCC::AVCI_50_1080P25P50(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 50, -1},
        {FourCC::AVCI_100_720P24P30P60(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 24, -1},
        {FourCC::AVCI_100_720P24P30P60(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 30, -1},
        {FourCC::AVCI_100_720P24P30P60(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 60, -1},
        {FourCC::AVCI_100_720P25P50(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 25, -1},
        {FourCC::AVCI_100_720P25P50(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 50, -1},
        {FourCC::AVCI_100_1080I60(), VideoEncoding::avcIntra100Mbit1080i(), -1, -1, 30, -1},
        {FourCC::AVCI_100_1080I50(), VideoEncoding::avcIntra100Mbit1080i(), -1, -1, 25, -1},
        {FourCC::AVCI_100_1080P24P30P60(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 24, -1},
        {FourCC::AVCI_100_1080P24P30P60(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 30, -1},
        {FourCC::AVCI_100_1080P24P30P60(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 60, -1},
        {FourCC::AVCI_100_1080P25P50(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 25, -1},
        {FourCC::AVCI_100_1080P25P50(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 50, -1},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 24, 3403},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 30, 3401},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 60, 3404},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 25, 3402},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit720p(), -1, -1, 50, 3400},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit1080i(), -1, -1, 30, 3405},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit1080i(), -1, -1, 25, 3406},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 24, 3409},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 30, 3408},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra50Mbit1080p(), -1, -1, 25, 3407},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 24, 3412},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 30, 3411},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 60, 3414},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 25, 3412},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit720p(), -1, -1, 50, 3410},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit1080i(), -1, -1, 30, 3415},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit1080i(), -1, -1, 25, 3416},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 24, 3419},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 30, 3418},
        {FourCC::AVID_AVCI(), VideoEncoding::avcIntra100Mbit1080p(), -1, -1, 25, 3417},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressedPalSdInterlaced(), -1, -1, 25, 170},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressedNtscSdInterlaced(), -1, -1, 30, 170},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressedPalSdProgressive(), -1, -1, 25, 171},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressedNtscSdProgressive(), -1, -1, 24, 171},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed720p(), -1, -1, 24, 2127},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed720p(), -1, -1, 25, 2127},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed720p(), -1, -1, 30, 2127},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed720p(), -1, -1, 50, 2127},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed720p(), -1, -1, 60, 2127},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed1080i(), -1, -1, 25, 2125},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed1080i(), -1, -1, 30, 2125},
        {FourCC::AVID_1TO1x(), VideoEncoding::avidUncompressed1080p(), -1, -1, 25, 2126},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10BitPalSdInterlaced(), -1, -1, -1, 2022},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10BitNtscSdInterlaced(), -1, -1, 30, 2021},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10BitPalSdProgressive(), -1, -1, -1, 2024},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10BitNtscSdProgressive(), -1, -1, 24, 2023},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit720p(), -1, -1, 24, 2004},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit720p(), -1, -1, 25, 2004},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit720p(), -1, -1, 30, 2004},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit720p(), -1, -1, 50, 2004},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit720p(), -1, -1, 60, 2004},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit1080i(), -1, -1, 25, 2000},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit1080i(), -1, -1, 30, 2000},
        {FourCC::AVID_PACKED(), VideoEncoding::avidPacked10Bit1080p(), -1, -1, 25, 2003},
        {FourCC::QUICKTIME_UNCOMPRESSED(), VideoEncoding::quicktimeUncompressedUYVY(), -1, -1, -1, -1},
        {FourCC::YUY2(), VideoEncoding::quicktimeUncompressedYUV(), -1, -1, -1, -1},
        {FourCC::RAW(), VideoEncoding::quicktimeRaw24(), 24, -1, -1, -1},
        {FourCC::RAW(), VideoEncoding::quicktimeRaw32(), 32, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRleBlackWhite(), 1, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRle4Gray(), 34, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRle4Color(), 2, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRle16Gray(), 36, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRle16Color(), 4, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRle256Gray(), 40, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRle256Color(), 8, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRleThousands(), 16, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRleMillions(), 24, -1, -1, -1},
        {FourCC::RLE(), VideoEncoding::quicktimeRleMillionsPlus(), 32, -1, -1, -1},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx185mbit1080i50(), -1, 917504, 25, 1243},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx185Xmbit1080i50(), -1, 917504, 25, 1241},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx120mbit1080i50(), -1, 606208, 25, 1242},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220mbit1080i60(), -1, 917504, 30, 1243},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220Xmbit1080i60(), -1, 917504, 30, 1241},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx145mbit1080i60(), -1, 606208, 30, 1242},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx175mbit1080p23976(), -1, 917504, 24, 1238},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx175Xmbit1080p23976(), -1, 917504, 24, 1235},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx115mbit1080p23976(), -1, 606208, 24, 1237},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx36mbit1080p23976(), -1, 188416, 24, 1253},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx185mbit1080p25(), -1, 917504, 25, 1238},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx185Xmbit1080p25(), -1, 917504, 25, 1235},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx120mbit1080p25(), -1, 606208, 25, 1237},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx36mbit1080p25(), -1, 188416, 25, 1253},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx85mbitTr1080p25(), -1, 417792, 25, 1259},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx440mbit1080p60(), -1, 917504, 60, 1238},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx440Xmbit1080p60(), -1, 917504, 60, 1235},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx290mbit1080p60(), -1, 606208, 60, 1237},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220mbit1080p30(), -1, 917504, 30, 1238},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220Xmbit1080p30(), -1, 917504, 30, 1235},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx145mbit1080p30(), -1, 606208, 30, 1237},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx45mbit1080p30(), -1, 188416, 30, 1253},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx100mbitTr1080p30(), -1, 417792, 30, 1259},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx90mbit720p23976(), -1, 458752, 24, 1251},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx90Xmbit720p23976(), -1, 458752, 24, 1250},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx60mbit720p23976(), -1, 303104, 24, 1252},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx90mbit720p25(), -1, 458752, 25, 1251},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx90Xmbit720p25(), -1, 458752, 25, 1250},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx60mbit720p25(), -1, 303104, 25, 1252},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx110mbit720p30(), -1, 458752, 30, 1251},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx110Xmbit720p30(), -1, 458752, 30, 1250},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx75mbit720p30(), -1, 303104, 30, 1252},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx240mbit1080p50(), -1, 606208, 50, 1237},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx175mbit720p50(), -1, 458752, 50, 1251},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx175Xmbit720p50(), -1, 458752, 50, 1250},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx165mbitTr1080p50(), -1, 417792, 50, 1259},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx115mbit720p50(), -1, 303104, 50, 1252},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx75mbit1080p50(), -1, 188416, 50, 1253},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220mbit720p60(), -1, 458752, 60, 1251},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220Xmbit720p60(), -1, 458752, 60, 1250},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx145mbit720p60(), -1, 303104, 60, 1252},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx90mbit1080p60(), -1, 188416, 60, 1253},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx175Xmbit1080p24(), -1, 917504, 24, 1235},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220Xmbit1080p2997(), -1, 917504, 30, 1235},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx110Xmbit720p2997(), -1, 458752, 30, 1250},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx220Xmbit720p5994(), -1, 458752, 60, 1250},
        {FourCC::AVID_DNXHD(), VideoEncoding::dnx145mbit1080i60(), -1, 606208, 60, 1242},
        {FourCC::AVID_DV(), VideoEncoding::miscDvCodec(), -1, -1, -1, -1},
        {FourCC::AVID_DV100(), VideoEncoding::miscDv100Codec(), -1, -1, -1, -1},
        {FourCC::QUICKTIME_UNCOMPRESSED_10BIT(), VideoEncoding::quicktimeUncompressed10Bit(), -1, -1, -1, -1},
        {FourCC::AJA_UNCOMPRESSED_RGB_10BIT(), VideoEncoding::ajaUncompressedRgb10Bit(), -1, -1, -1, -1},
        {FourCC::XDCAM_HD_SP_CBR_1080I50(), VideoEncoding::xdcamHdExSpCbr1080i(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD_SP_CBR_1080I60(), VideoEncoding::xdcamHdExSpCbr1080i(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD_SP_CBR_1080P23976(), VideoEncoding::xdcamHdExSpCbr1080p(), -1, -1, 24, -1},
        {FourCC::XDCAM_HD_SP_CBR_1080P25(), VideoEncoding::xdcamHdExSpCbr1080p(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD_SP_CBR_1080P30(), VideoEncoding::xdcamHdExSpCbr1080p(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD_SP_CBR_720P23976(), VideoEncoding::xdcamHdExSpCbr720p(), -1, -1, 24, -1},
        {FourCC::XDCAM_HD_SP_CBR_720P25(), VideoEncoding::xdcamHdExSpCbr720p(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD_SP_CBR_720P30(), VideoEncoding::xdcamHdExSpCbr720p(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD_SP_CBR_720P50(), VideoEncoding::xdcamHdExSpCbr720p(), -1, -1, 50, -1},
        {FourCC::XDCAM_HD_SP_CBR_720P60(), VideoEncoding::xdcamHdExSpCbr720p(), -1, -1, 60, -1},
        {FourCC::XDCAM_HD_HQ_VBR_1080I50(), VideoEncoding::xdcamHdHqVbr1080i(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD_HQ_VBR_1080I60(), VideoEncoding::xdcamHdHqVbr1080i(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD_HQ_VBR_1080P23976(), VideoEncoding::xdcamHdHqVbr1080p(), -1, -1, 24, -1},
        {FourCC::XDCAM_HD_HQ_VBR_1080P25(), VideoEncoding::xdcamHdHqVbr1080p(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD_HQ_VBR_1080P30(), VideoEncoding::xdcamHdHqVbr1080p(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD422_CBR_1080I50(), VideoEncoding::xdcamHd422Cbr1080i(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD422_CBR_1080I60(), VideoEncoding::xdcamHd422Cbr1080i(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD422_CBR_1080P23976(), VideoEncoding::xdcamHd422Cbr1080p(), -1, -1, 24, -1},
        {FourCC::XDCAM_HD422_CBR_1080P25(), VideoEncoding::xdcamHd422Cbr1080p(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD422_CBR_1080P30(), VideoEncoding::xdcamHd422Cbr1080p(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD422_CBR_1080P30(), VideoEncoding::xdcamHd422Cbr1080p(), -1, -1, 50, -1},
        {FourCC::XDCAM_HD422_CBR_720P23976(), VideoEncoding::xdcamHd422Cbr720p(), -1, -1, 24, -1},
        {FourCC::XDCAM_HD422_CBR_720P25(), VideoEncoding::xdcamHd422Cbr720p(), -1, -1, 25, -1},
        {FourCC::XDCAM_HD422_CBR_720P25(), VideoEncoding::xdcamHd422Cbr720p(), -1, -1, 50, -1},
        {FourCC::XDCAM_HD422_CBR_720P30(), VideoEncoding::xdcamHd422Cbr720p(), -1, -1, 30, -1},
        {FourCC::XDCAM_HD422_CBR_720P50(), VideoEncoding::xdcamHd422Cbr720p(), -1, -1, 50, -1},
        {FourCC::XDCAM_HD422_CBR_720P60(), VideoEncoding::xdcamHd422Cbr720p(), -1, -1, 60, -1},
        {FourCC::XDCAM_EX_HQ_VBR_1080I50(), VideoEncoding::xdcamExHqVbr1080i(), -1, -1, 25, -1},
        {FourCC::XDCAM_EX_HQ_VBR_1080I60(), VideoEncoding::xdcamExHqVbr1080i(), -1, -1, 30, -1},
        {FourCC::XDCAM_EX_HQ_VBR_1080P23976(), VideoEncoding::xdcamExHqVbr1080p(), -1, -1, 24, -1},
        {FourCC::XDCAM_EX_HQ_VBR_1080P25(), VideoEncoding::xdcamExHqVbr1080p(), -1, -1, 25, -1},
        {FourCC::XDCAM_EX_HQ_VBR_1080P30(), VideoEncoding::xdcamExHqVbr1080p(), -1, -1, 30, -1},
        {FourCC::XDCAM_EX_HQ_VBR_720P23976(), VideoEncoding::xdcamExHqVbr720p(), -1, -1, 24, -1},
        {FourCC::XDCAM_EX_HQ_VBR_720P25(), VideoEncoding::xdcamExHqVbr720p(), -1, -1, 25, -1},
        {FourCC::XDCAM_EX_HQ_VBR_720P30(), VideoEncoding::xdcamExHqVbr720p(), -1, -1, 30, -1},
        {FourCC::XDCAM_EX_HQ_VBR_720P50(), VideoEncoding::xdcamExHqVbr720p(), -1, -1, 50, -1},
        {FourCC::XDCAM_EX_HQ_VBR_720P50(), VideoEncoding::xdcamExHqVbr720p(), -1, -1, 25, -1},
        {FourCC::XDCAM_EX_HQ_VBR_720P60(), VideoEncoding::xdcamExHqVbr720p(), -1, -1, 60, -1},
        {FourCC::PRORES_422_HQ(), VideoEncoding::proResHq(), -1, -1, -1, -1},
        {FourCC::PRORES_422_LT(), VideoEncoding::proResLt(), -1, -1, -1, -1},
        {FourCC::PRORES_422_VANILLA(), VideoEncoding::proResVanilla(), -1, -1, -1, -1},
        {FourCC::PRORES_422_PROXY(), VideoEncoding::proResProxy(), -1, -1, -1, -1},
        {FourCC::PRORES_4444(), VideoEncoding::proRes4444(), -1, -1, -1, -1},
        {FourCC::PRORES_4444_XQ(), VideoEncoding::proRes4444XQ(), -1, -1, -1, -1},
        {FourCC::AVC_GENERIC_H264(), VideoEncoding::h264(), -1, -1, -1, -1},
        {FourCC::HEVC_GENERIC_H265(), VideoEncoding::hevc(), -1, -1, -1, -1},
        {FourCC::HEV1_GENERIC_H265(), VideoEncoding::hevc(), -1, -1, -1, -1},
        {FourCC::XAVC(), VideoEncoding::avcLongHigh420Unconstrained(), -1, -1, -1, -1},
        {FourCC::SVQ3(), VideoEncoding::miscSVQ3Codec(), -1, -1, -1, -1},
        {FourCC::CFHD(), VideoEncoding::cineForm(), -1, -1, -1, -1},
        {FourCC::MPEG2V(), VideoEncoding::miscMpeg2(), -1, -1, -1, -1},
        {FourCC::MPEG2V1(), VideoEncoding::miscMpeg2(), -1, -1, -1, -1},
        {FourCC::jpeg(), VideoEncoding::jpegVideo(), -1, -1, -1, -1},
        {FourCC::JPEG(), VideoEncoding::jpegVideo(), -1, -1, -1, -1},
        {FourCC::DNXHR(), VideoEncoding::dnxhrHqx_10(), -1, -1, -1, 1271},
        {FourCC::DNXHR(), VideoEncoding::dnxhrHqx_12(), -1, -1, -1, 1271},
        {FourCC::DNXHR(), VideoEncoding::dnxhrHq(), -1, -1, -1, 1272},
        {FourCC::DNXHR(), VideoEncoding::dnxhrSq(), -1, -1, -1, 1273},
        {FourCC::DNXHR(), VideoEncoding::dnxhrLb(), -1, -1, -1, 1274},
        {FourCC::DNXHR(), VideoEncoding::dnxhr444_10(), -1, -1, -1, 1270},
        {FourCC::DNXHR(), VideoEncoding::dnxhr444_12(), -1, -1, -1, 1270},
        {FourCC::NEWTEK_SPEED_HQ0(), VideoEncoding::newtekSpeedHQ0(), -1, -1, -1, -1},
        {FourCC::NEWTEK_SPEED_HQ1(), VideoEncoding::newtekSpeedHQ1(), -1, -1, -1, -1},
        {FourCC::NEWTEK_SPEED_HQ2(), VideoEncoding::newtekSpeedHQ2(), -1, -1, -1, -1},
        {FourCC::NEWTEK_SPEED_HQ3(), VideoEncoding::newtekSpeedHQ3(), -1, -1, -1, -1},
        {FourCC::NEWTEK_SPEED_HQ4(), VideoEncoding::newtekSpeedHQ4(), -1, -1, -1, -1},
        {FourCC::NEWTEK_SPEED_HQ5(), VideoEncoding::newtekSpeedHQ5(), -1, -1, -1, -1},
        {FourCC::NEWTEK_SPEED_HQ7(), VideoEncoding::newtekSpeedHQ7(), -1, -1, -1, -1},
        {FourCC::NEWTEK_SPEED_HQ9(), VideoEncoding::newtekSpeedHQ9(), -1, -1, -1, -1},
    };
    std::vector<MovEncoding::Entry> entries;
    // The element count comes from the array's size, so it follows the rows as they are added or
    // removed. Reserving it up front means that the loop does not reallocate.
    entries.reserve(sizeof(rows) / sizeof(rows[0]));
    // The values are given by position and must stay in the order of Entry's members. The literal
    // false is the unsafe flag, which is thus clear for each of these rows.
    for (const Row &row : rows)
        entries.push_back(
            {row.fourcc, row.encoding, false, row.bitsPerSample, row.frameSize, row.wholeFps, row.resolutionId});
    return entries;
}

} // namespace

// Hands out the one shared table by reference. It has static storage duration, so the reference
// stays usable after the call, and being const it cannot be changed through it.
const std::vector<MovEncoding::Entry> &MovEncoding::entries()
{
    // Initialised when control first gets here, and only once even if several threads arrive
    // together. Nothing writes to it afterwards, so lookups can read it without a lock.
    static const std::vector<Entry> table = makeEntries();
    return table;
}

// Finds the encoding for a sample description. A row fits when its code is equal and each of its
// other criteria is either -1 or equal to the caller's value. The -1 wildcard works on the row's
// side only: a caller that passes -1 as the depth for RLE fits none of its rows, since they all
// name a depth. The resolution id is the exception, as values below FirstResolutionId switch that
// criterion off. For example AVID_IMX at 25 with id 161 gives imx40Pal, and at 30 with the same id
// imx40Ntsc.
VideoEncoding MovEncoding::find(const FourCC &fourcc, int bitsPerSample, int frameSize, const FrameRate &frameRate,
    int resolutionId, bool allowUnsafe)
{
    // Collects all fitting rows instead of stopping at the first, so that an ambiguous description
    // can be logged together with its candidates.
    QList<VideoEncoding> matches;
    for (const Entry &entry : entries()) {
        if (!(entry.fourcc == fourcc))
            continue;
        // Tested before the other criteria, so the warning can appear for a row that the depth,
        // size or rate would have ruled out anyway. A row skipped here does not count as a match,
        // and if no other row fits, the lookup ends as unhandled.
        if (entry.unsafe && !allowUnsafe) {
            qCWarning(lcLibrary) << "Media::MovEncoding: won't allow unsafe codec for" << fourcc;
            continue;
        }
        // A RAW description of depth 32 passes the quicktimeRaw32 row and fails the quicktimeRaw24
        // one; a row with -1 accepts whatever depth the caller gives.
        if (entry.bitsPerSample != -1 && entry.bitsPerSample != bitsPerSample)
            continue;
        // An exact comparison: a size that is off by a single unit rules the row out.
        if (entry.frameSize != -1 && entry.frameSize != frameSize)
            continue;
        // Working with the whole rate lets one row serve the fractional and the exact rate alike,
        // which is why the 23976 and 24 variants of an encoding cannot be told apart here.
        if (entry.wholeFps != -1 && entry.wholeFps != frameRate.nearestWholeFps())
            continue;
        // With an id of 0 or 1 a row's own id is not compared, so every row of the code that
        // passed the tests above stays in. With 1273, DNXHR is narrowed to dnxhrSq alone.
        if (resolutionId >= FirstResolutionId && entry.resolutionId != -1 && entry.resolutionId != resolutionId)
            continue;
        // Appending keeps the table's order, which makes the first element the preferred match.
        // Equal encodings are not merged: DV_100_720P30_720P60 at rate 24 fits both of its rows
        // and adds dv100Ntsc720p twice.
        matches.append(entry.encoding);
    }
    // Also reached for a code that is in the table when its other criteria fail, for instance RAW
    // with a depth of 16. The check has to come before first() below, which must not be called on
    // an empty list. Callers recognise the failure by the default-constructed encoding.
    if (matches.isEmpty()) {
        qCWarning(lcLibrary) << "Media::MovEncoding: unhandled fourcc" << fourcc;
        return VideoEncoding();
    }
    // Ambiguity is logged but is not a failure. DNXHR with id 0 fits all seven of its rows and
    // yields dnxhrHqx_10, the first of them; with id 1271 the 10 and 12 variants remain and the
    // result is the same.
    if (matches.size() > 1)
        qCWarning(lcLibrary) << "Media::MovEncoding: multiple matches for fourcc" << fourcc << "\n" << matches;
    return matches.first();
}

// Finds the code to use for an encoding at a given rate. Only the encoding and the whole rate are
// compared; the depth, frame size, resolution id and unsafe flag of a row play no part. The code
// alone therefore need not lead back to the same encoding: dnx185mbit1080i50 and dnx120mbit1080i50
// both give AVID_DNXHD at 25, and the lookup by code needs the size or the resolution id to
// separate them.
FourCC MovEncoding::find(const VideoEncoding &encoding, const FrameRate &frameRate)
{
    qCDebug(lcLibrary) << "MediaMovEncoding::find:" << encoding << frameRate;
    QList<FourCC> matches;
    for (const Entry &entry : entries()) {
        // Encodings are compared with equalsWithoutSize rather than for full equality. The rate
        // then picks among codes that exist per rate: of the three rows for xdcamHdExSpCbr1080p,
        // 25 accepts XDCAM_HD_SP_CBR_1080P25 and turns down the ones for 24 and 30.
        if (entry.encoding.equalsWithoutSize(encoding)
            && (entry.wholeFps == -1 || entry.wholeFps == frameRate.nearestWholeFps()))
            matches.append(entry.fourcc);
    }
    // A known encoding ends here too when its rows all name other rates. No row names 48, for
    // example, so at that rate only rows with -1 can fit. The caller gets a default-constructed
    // FourCC.
    if (matches.isEmpty()) {
        qCWarning(lcLibrary) << "Media::MovEncoding: unhandled encoding" << encoding;
        return FourCC();
    }
    // Expected for encodings stored under more than one code: hevc() fits HEVC_GENERIC_H265 and
    // HEV1_GENERIC_H265, and jpegVideo() fits jpeg and JPEG.
    if (matches.size() > 1)
        qCWarning(lcLibrary) << "Media::MovEncoding: multiple matches for encoding" << encoding << "\n" << matches;
    // The row nearest the top wins, so HEVC_GENERIC_H265 is preferred to HEV1_GENERIC_H265 and,
    // for imx30Pal at 25, IMX_30_PAL to AVID_IMX. Reordering such rows changes the code that
    // callers receive.
    return matches.first();
}

} // namespace Media
