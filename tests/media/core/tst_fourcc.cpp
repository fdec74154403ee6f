#include "media/core/FourCC.h"

#include "MessageCapture.h"

#include <QDataStream>
#include <QSet>
#include <QtTest>

using Media::FourCC;

Q_DECLARE_METATYPE(Media::FourCC)

namespace {

QByteArray bytesOf(const FourCC &code)
{
    return QByteArray(code.constData(), 4);
}

} // namespace

class TestFourCC : public QObject
{
    Q_OBJECT

private slots:
    void constants_data();
    void constants();
    void constantsAreDistinct();
    void construction_data();
    void construction();
    void integerForm();
    void equality();
    void equivalence_data();
    void equivalence();
    void match();
    void dataStream();
    void debugForm();
};

void TestFourCC::constants_data()
{
    QTest::addColumn<FourCC>("code");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("DV_25_NTSC_CONSUMER") << FourCC::DV_25_NTSC_CONSUMER() << QByteArray("dvc ");
    QTest::newRow("DV_25_NTSC_PRO") << FourCC::DV_25_NTSC_PRO() << QByteArray("dvpn");
    QTest::newRow("DV_25_PAL_CONSUMER") << FourCC::DV_25_PAL_CONSUMER() << QByteArray("dvcp");
    QTest::newRow("DV_25_PAL_PRO") << FourCC::DV_25_PAL_PRO() << QByteArray("dvpp");
    QTest::newRow("DV_50_NTSC") << FourCC::DV_50_NTSC() << QByteArray("dv5n");
    QTest::newRow("DV_50_PAL") << FourCC::DV_50_PAL() << QByteArray("dv5p");
    QTest::newRow("DV_100_NTSC") << FourCC::DV_100_NTSC() << QByteArray("dvh6");
    QTest::newRow("DV_100_PAL") << FourCC::DV_100_PAL() << QByteArray("dvh5");
    QTest::newRow("DV_100_1080P25") << FourCC::DV_100_1080P25() << QByteArray("dvh2");
    QTest::newRow("DV_100_1080P30") << FourCC::DV_100_1080P30() << QByteArray("dvh3");
    QTest::newRow("DV_100_720P25_720P50") << FourCC::DV_100_720P25_720P50() << QByteArray("dvhq");
    QTest::newRow("DV_100_720P30_720P60") << FourCC::DV_100_720P30_720P60() << QByteArray("dvhp");
    QTest::newRow("XDCAM_HD_SP_CBR_1080I50") << FourCC::XDCAM_HD_SP_CBR_1080I50() << QByteArray("hdv3");
    QTest::newRow("XDCAM_HD_SP_CBR_1080I60") << FourCC::XDCAM_HD_SP_CBR_1080I60() << QByteArray("hdv2");
    QTest::newRow("XDCAM_HD_SP_CBR_1080P23976") << FourCC::XDCAM_HD_SP_CBR_1080P23976() << QByteArray("hdv6");
    QTest::newRow("XDCAM_HD_SP_CBR_1080P25") << FourCC::XDCAM_HD_SP_CBR_1080P25() << QByteArray("hdv7");
    QTest::newRow("XDCAM_HD_SP_CBR_1080P30") << FourCC::XDCAM_HD_SP_CBR_1080P30() << QByteArray("hdv8");
    QTest::newRow("XDCAM_HD_SP_CBR_720P23976") << FourCC::XDCAM_HD_SP_CBR_720P23976() << QByteArray("hdv4");
    QTest::newRow("XDCAM_HD_SP_CBR_720P25") << FourCC::XDCAM_HD_SP_CBR_720P25() << QByteArray("hdv5");
    QTest::newRow("XDCAM_HD_SP_CBR_720P30") << FourCC::XDCAM_HD_SP_CBR_720P30() << QByteArray("hdv1");
    QTest::newRow("XDCAM_HD_SP_CBR_720P50") << FourCC::XDCAM_HD_SP_CBR_720P50() << QByteArray("hdva");
    QTest::newRow("XDCAM_HD_SP_CBR_720P60") << FourCC::XDCAM_HD_SP_CBR_720P60() << QByteArray("hdv9");
    QTest::newRow("XDCAM_HD_HQ_VBR_1080I50") << FourCC::XDCAM_HD_HQ_VBR_1080I50() << QByteArray("xdv3");
    QTest::newRow("XDCAM_HD_HQ_VBR_1080I60") << FourCC::XDCAM_HD_HQ_VBR_1080I60() << QByteArray("xdv2");
    QTest::newRow("XDCAM_HD_HQ_VBR_1080P23976") << FourCC::XDCAM_HD_HQ_VBR_1080P23976() << QByteArray("xdv6");
    QTest::newRow("XDCAM_HD_HQ_VBR_1080P25") << FourCC::XDCAM_HD_HQ_VBR_1080P25() << QByteArray("xdv7");
    QTest::newRow("XDCAM_HD_HQ_VBR_1080P30") << FourCC::XDCAM_HD_HQ_VBR_1080P30() << QByteArray("xdv8");
    QTest::newRow("XDCAM_HD422_CBR_1080I50") << FourCC::XDCAM_HD422_CBR_1080I50() << QByteArray("xd5c");
    QTest::newRow("XDCAM_HD422_CBR_1080I60") << FourCC::XDCAM_HD422_CBR_1080I60() << QByteArray("xd5b");
    QTest::newRow("XDCAM_HD422_CBR_1080P23976") << FourCC::XDCAM_HD422_CBR_1080P23976() << QByteArray("xd5d");
    QTest::newRow("XDCAM_HD422_CBR_1080P25") << FourCC::XDCAM_HD422_CBR_1080P25() << QByteArray("xd5e");
    QTest::newRow("XDCAM_HD422_CBR_1080P30") << FourCC::XDCAM_HD422_CBR_1080P30() << QByteArray("xd5f");
    QTest::newRow("XDCAM_HD422_CBR_720P23976") << FourCC::XDCAM_HD422_CBR_720P23976() << QByteArray("xd54");
    QTest::newRow("XDCAM_HD422_CBR_720P25") << FourCC::XDCAM_HD422_CBR_720P25() << QByteArray("xd55");
    QTest::newRow("XDCAM_HD422_CBR_720P30") << FourCC::XDCAM_HD422_CBR_720P30() << QByteArray("xd51");
    QTest::newRow("XDCAM_HD422_CBR_720P50") << FourCC::XDCAM_HD422_CBR_720P50() << QByteArray("xd5a");
    QTest::newRow("XDCAM_HD422_CBR_720P60") << FourCC::XDCAM_HD422_CBR_720P60() << QByteArray("xd59");
    QTest::newRow("XDCAM_EX_HQ_VBR_1080I50") << FourCC::XDCAM_EX_HQ_VBR_1080I50() << QByteArray("xdvc");
    QTest::newRow("XDCAM_EX_HQ_VBR_1080I60") << FourCC::XDCAM_EX_HQ_VBR_1080I60() << QByteArray("xdvb");
    QTest::newRow("XDCAM_EX_HQ_VBR_1080P23976") << FourCC::XDCAM_EX_HQ_VBR_1080P23976() << QByteArray("xdvd");
    QTest::newRow("XDCAM_EX_HQ_VBR_1080P25") << FourCC::XDCAM_EX_HQ_VBR_1080P25() << QByteArray("xdve");
    QTest::newRow("XDCAM_EX_HQ_VBR_1080P30") << FourCC::XDCAM_EX_HQ_VBR_1080P30() << QByteArray("xdvf");
    QTest::newRow("XDCAM_EX_HQ_VBR_720P23976") << FourCC::XDCAM_EX_HQ_VBR_720P23976() << QByteArray("xdv4");
    QTest::newRow("XDCAM_EX_HQ_VBR_720P25") << FourCC::XDCAM_EX_HQ_VBR_720P25() << QByteArray("xdv5");
    QTest::newRow("XDCAM_EX_HQ_VBR_720P30") << FourCC::XDCAM_EX_HQ_VBR_720P30() << QByteArray("xdv1");
    QTest::newRow("XDCAM_EX_HQ_VBR_720P50") << FourCC::XDCAM_EX_HQ_VBR_720P50() << QByteArray("xdva");
    QTest::newRow("XDCAM_EX_HQ_VBR_720P60") << FourCC::XDCAM_EX_HQ_VBR_720P60() << QByteArray("xdv9");
    QTest::newRow("IMX_30_PAL") << FourCC::IMX_30_PAL() << QByteArray("mx3p");
    QTest::newRow("IMX_30_NTSC") << FourCC::IMX_30_NTSC() << QByteArray("mx3n");
    QTest::newRow("IMX_40_PAL") << FourCC::IMX_40_PAL() << QByteArray("mx4p");
    QTest::newRow("IMX_40_NTSC") << FourCC::IMX_40_NTSC() << QByteArray("mx4n");
    QTest::newRow("IMX_50_PAL") << FourCC::IMX_50_PAL() << QByteArray("mx5p");
    QTest::newRow("IMX_50_NTSC") << FourCC::IMX_50_NTSC() << QByteArray("mx5n");
    QTest::newRow("QUICKTIME_UNCOMPRESSED") << FourCC::QUICKTIME_UNCOMPRESSED() << QByteArray("2vuy");
    QTest::newRow("QUICKTIME_UNCOMPRESSED_10BIT") << FourCC::QUICKTIME_UNCOMPRESSED_10BIT() << QByteArray("v210");
    QTest::newRow("AJA_UNCOMPRESSED_RGB_10BIT") << FourCC::AJA_UNCOMPRESSED_RGB_10BIT() << QByteArray("R10k");
    QTest::newRow("YUY2") << FourCC::YUY2() << QByteArray("yuy2");
    QTest::newRow("MATROX_UNCOMPRESSED_10BIT") << FourCC::MATROX_UNCOMPRESSED_10BIT() << QByteArray("M102");
    QTest::newRow("RAW") << FourCC::RAW() << QByteArray("raw ");
    QTest::newRow("PRORES_422_VANILLA") << FourCC::PRORES_422_VANILLA() << QByteArray("apcn");
    QTest::newRow("PRORES_422_HQ") << FourCC::PRORES_422_HQ() << QByteArray("apch");
    QTest::newRow("PRORES_422_LT") << FourCC::PRORES_422_LT() << QByteArray("apcs");
    QTest::newRow("PRORES_422_PROXY") << FourCC::PRORES_422_PROXY() << QByteArray("apco");
    QTest::newRow("PRORES_4444") << FourCC::PRORES_4444() << QByteArray("ap4h");
    QTest::newRow("PRORES_4444_XQ") << FourCC::PRORES_4444_XQ() << QByteArray("ap4x");
    QTest::newRow("AVC_GENERIC_H264") << FourCC::AVC_GENERIC_H264() << QByteArray("avc1");
    QTest::newRow("XAVC") << FourCC::XAVC() << QByteArray("aivx");
    QTest::newRow("HEVC_GENERIC_H265") << FourCC::HEVC_GENERIC_H265() << QByteArray("hvc1");
    QTest::newRow("HEV1_GENERIC_H265") << FourCC::HEV1_GENERIC_H265() << QByteArray("hev1");
    QTest::newRow("AVCI_50_720P24P30P60") << FourCC::AVCI_50_720P24P30P60() << QByteArray("ai5p");
    QTest::newRow("AVCI_50_720P25P50") << FourCC::AVCI_50_720P25P50() << QByteArray("ai5q");
    QTest::newRow("AVCI_50_1080I60") << FourCC::AVCI_50_1080I60() << QByteArray("ai56");
    QTest::newRow("AVCI_50_1080I50") << FourCC::AVCI_50_1080I50() << QByteArray("ai55");
    QTest::newRow("AVCI_50_1080P24P30P60") << FourCC::AVCI_50_1080P24P30P60() << QByteArray("ai53");
    QTest::newRow("AVCI_50_1080P25P50") << FourCC::AVCI_50_1080P25P50() << QByteArray("ai52");
    QTest::newRow("AVCI_100_720P24P30P60") << FourCC::AVCI_100_720P24P30P60() << QByteArray("ai1p");
    QTest::newRow("AVCI_100_720P25P50") << FourCC::AVCI_100_720P25P50() << QByteArray("ai1q");
    QTest::newRow("AVCI_100_1080I60") << FourCC::AVCI_100_1080I60() << QByteArray("ai16");
    QTest::newRow("AVCI_100_1080I50") << FourCC::AVCI_100_1080I50() << QByteArray("ai15");
    QTest::newRow("AVCI_100_1080P24P30P60") << FourCC::AVCI_100_1080P24P30P60() << QByteArray("ai13");
    QTest::newRow("AVCI_100_1080P25P50") << FourCC::AVCI_100_1080P25P50() << QByteArray("ai12");
    QTest::newRow("AVID_DNXHD") << FourCC::AVID_DNXHD() << QByteArray("AVdn");
    QTest::newRow("AVID_DNXHDx") << FourCC::AVID_DNXHDx() << QByteArray("AVdx");
    QTest::newRow("DNXHR") << FourCC::DNXHR() << QByteArray("AVdh");
    QTest::newRow("AVID_DV") << FourCC::AVID_DV() << QByteArray("AVdv");
    QTest::newRow("AVID_DV100") << FourCC::AVID_DV100() << QByteArray("AVd1");
    QTest::newRow("AVID_IMX") << FourCC::AVID_IMX() << QByteArray("AVmp");
    QTest::newRow("AVID_AVCI") << FourCC::AVID_AVCI() << QByteArray("AVin");
    QTest::newRow("AVID_1TO1x") << FourCC::AVID_1TO1x() << QByteArray("AV1x");
    QTest::newRow("AVID_PACKED") << FourCC::AVID_PACKED() << QByteArray("AVup");
    QTest::newRow("AVID_MPEG4_PART2_PROXY") << FourCC::AVID_MPEG4_PART2_PROXY() << QByteArray("pxya");
    QTest::newRow("NEWTEK_SPEED_HQ0") << FourCC::NEWTEK_SPEED_HQ0() << QByteArray("SHQ0");
    QTest::newRow("NEWTEK_SPEED_HQ1") << FourCC::NEWTEK_SPEED_HQ1() << QByteArray("SHQ1");
    QTest::newRow("NEWTEK_SPEED_HQ2") << FourCC::NEWTEK_SPEED_HQ2() << QByteArray("SHQ2");
    QTest::newRow("NEWTEK_SPEED_HQ3") << FourCC::NEWTEK_SPEED_HQ3() << QByteArray("SHQ3");
    QTest::newRow("NEWTEK_SPEED_HQ4") << FourCC::NEWTEK_SPEED_HQ4() << QByteArray("SHQ4");
    QTest::newRow("NEWTEK_SPEED_HQ5") << FourCC::NEWTEK_SPEED_HQ5() << QByteArray("SHQ5");
    QTest::newRow("NEWTEK_SPEED_HQ7") << FourCC::NEWTEK_SPEED_HQ7() << QByteArray("SHQ7");
    QTest::newRow("NEWTEK_SPEED_HQ9") << FourCC::NEWTEK_SPEED_HQ9() << QByteArray("SHQ9");
    QTest::newRow("RLE") << FourCC::RLE() << QByteArray("rle ");
    QTest::newRow("SVQ1") << FourCC::SVQ1() << QByteArray("SVQ1");
    QTest::newRow("SVQ3") << FourCC::SVQ3() << QByteArray("SVQ3");
    QTest::newRow("CFHD") << FourCC::CFHD() << QByteArray("CFHD");
    QTest::newRow("MPEG2V") << FourCC::MPEG2V() << QByteArray("mp2v");
    QTest::newRow("MPEG2V1") << FourCC::MPEG2V1() << QByteArray("m2v1");
    QTest::newRow("MPEG4") << FourCC::MPEG4() << QByteArray("mp4v");
    QTest::newRow("MJPEG_A") << FourCC::MJPEG_A() << QByteArray("mjpa");
    QTest::newRow("MJPEG_B") << FourCC::MJPEG_B() << QByteArray("mjpb");
    QTest::newRow("MJPG") << FourCC::MJPG() << QByteArray("MJPG");
    QTest::newRow("JPEG") << FourCC::JPEG() << QByteArray("JPEG");
    QTest::newRow("jpeg") << FourCC::jpeg() << QByteArray("jpeg");
    QTest::newRow("DRED") << FourCC::DRED() << QByteArray("dred");
    QTest::newRow("LPCM") << FourCC::LPCM() << QByteArray("lpcm");
    QTest::newRow("PCM_16LE") << FourCC::PCM_16LE() << QByteArray("sowt");
    QTest::newRow("PCM_16BE") << FourCC::PCM_16BE() << QByteArray("twos");
    QTest::newRow("PCM_24BE") << FourCC::PCM_24BE() << QByteArray("in24");
    QTest::newRow("PCM_32BE") << FourCC::PCM_32BE() << QByteArray("in32");
    QTest::newRow("PCM_32FLBE") << FourCC::PCM_32FLBE() << QByteArray("fl32");
    QTest::newRow("PCM_64FLBE") << FourCC::PCM_64FLBE() << QByteArray("fl64");
    QTest::newRow("MP3") << FourCC::MP3() << QByteArray(".mp3");
    QTest::newRow("MP4A") << FourCC::MP4A() << QByteArray("mp4a");
    QTest::newRow("AC3") << FourCC::AC3() << QByteArray("ac-3");
    QTest::newRow("EC3") << FourCC::EC3() << QByteArray("ec-3");
}

void TestFourCC::constants()
{
    QFETCH(FourCC, code);
    QFETCH(QByteArray, text);
    QCOMPARE(bytesOf(code), text);
    QCOMPARE(code.toString(), QString::fromLatin1(text));
}

void TestFourCC::constantsAreDistinct()
{
    const FourCC all[] = {FourCC::DV_25_NTSC_CONSUMER(), FourCC::DV_25_NTSC_PRO(), FourCC::DV_25_PAL_CONSUMER(),
        FourCC::DV_25_PAL_PRO(), FourCC::DV_50_NTSC(), FourCC::DV_50_PAL(), FourCC::DV_100_NTSC(), FourCC::DV_100_PAL(),
        FourCC::DV_100_1080P25(), FourCC::DV_100_1080P30(), FourCC::DV_100_720P25_720P50(),
        FourCC::DV_100_720P30_720P60(), FourCC::XDCAM_HD_SP_CBR_1080I50(), FourCC::XDCAM_HD_SP_CBR_1080I60(),
        FourCC::XDCAM_HD_SP_CBR_1080P23976(), FourCC::XDCAM_HD_SP_CBR_1080P25(), FourCC::XDCAM_HD_SP_CBR_1080P30(),
        FourCC::XDCAM_HD_SP_CBR_720P23976(), FourCC::XDCAM_HD_SP_CBR_720P25(), FourCC::XDCAM_HD_SP_CBR_720P30(),
        FourCC::XDCAM_HD_SP_CBR_720P50(), FourCC::XDCAM_HD_SP_CBR_720P60(), FourCC::XDCAM_HD_HQ_VBR_1080I50(),
        FourCC::XDCAM_HD_HQ_VBR_1080I60(), FourCC::XDCAM_HD_HQ_VBR_1080P23976(), FourCC::XDCAM_HD_HQ_VBR_1080P25(),
        FourCC::XDCAM_HD_HQ_VBR_1080P30(), FourCC::XDCAM_HD422_CBR_1080I50(), FourCC::XDCAM_HD422_CBR_1080I60(),
        FourCC::XDCAM_HD422_CBR_1080P23976(), FourCC::XDCAM_HD422_CBR_1080P25(), FourCC::XDCAM_HD422_CBR_1080P30(),
        FourCC::XDCAM_HD422_CBR_720P23976(), FourCC::XDCAM_HD422_CBR_720P25(), FourCC::XDCAM_HD422_CBR_720P30(),
        FourCC::XDCAM_HD422_CBR_720P50(), FourCC::XDCAM_HD422_CBR_720P60(), FourCC::XDCAM_EX_HQ_VBR_1080I50(),
        FourCC::XDCAM_EX_HQ_VBR_1080I60(), FourCC::XDCAM_EX_HQ_VBR_1080P23976(), FourCC::XDCAM_EX_HQ_VBR_1080P25(),
        FourCC::XDCAM_EX_HQ_VBR_1080P30(), FourCC::XDCAM_EX_HQ_VBR_720P23976(), FourCC::XDCAM_EX_HQ_VBR_720P25(),
        FourCC::XDCAM_EX_HQ_VBR_720P30(), FourCC::XDCAM_EX_HQ_VBR_720P50(), FourCC::XDCAM_EX_HQ_VBR_720P60(),
        FourCC::IMX_30_PAL(), FourCC::IMX_30_NTSC(), FourCC::IMX_40_PAL(), FourCC::IMX_40_NTSC(), FourCC::IMX_50_PAL(),
        FourCC::IMX_50_NTSC(), FourCC::QUICKTIME_UNCOMPRESSED(), FourCC::QUICKTIME_UNCOMPRESSED_10BIT(),
        FourCC::AJA_UNCOMPRESSED_RGB_10BIT(), FourCC::YUY2(), FourCC::MATROX_UNCOMPRESSED_10BIT(), FourCC::RAW(),
        FourCC::PRORES_422_VANILLA(), FourCC::PRORES_422_HQ(), FourCC::PRORES_422_LT(), FourCC::PRORES_422_PROXY(),
        FourCC::PRORES_4444(), FourCC::PRORES_4444_XQ(), FourCC::AVC_GENERIC_H264(), FourCC::XAVC(),
        FourCC::HEVC_GENERIC_H265(), FourCC::HEV1_GENERIC_H265(), FourCC::AVCI_50_720P24P30P60(),
        FourCC::AVCI_50_720P25P50(), FourCC::AVCI_50_1080I60(), FourCC::AVCI_50_1080I50(),
        FourCC::AVCI_50_1080P24P30P60(), FourCC::AVCI_50_1080P25P50(), FourCC::AVCI_100_720P24P30P60(),
        FourCC::AVCI_100_720P25P50(), FourCC::AVCI_100_1080I60(), FourCC::AVCI_100_1080I50(),
        FourCC::AVCI_100_1080P24P30P60(), FourCC::AVCI_100_1080P25P50(), FourCC::AVID_DNXHD(), FourCC::AVID_DNXHDx(),
        FourCC::DNXHR(), FourCC::AVID_DV(), FourCC::AVID_DV100(), FourCC::AVID_IMX(), FourCC::AVID_AVCI(),
        FourCC::AVID_1TO1x(), FourCC::AVID_PACKED(), FourCC::AVID_MPEG4_PART2_PROXY(), FourCC::NEWTEK_SPEED_HQ0(),
        FourCC::NEWTEK_SPEED_HQ1(), FourCC::NEWTEK_SPEED_HQ2(), FourCC::NEWTEK_SPEED_HQ3(), FourCC::NEWTEK_SPEED_HQ4(),
        FourCC::NEWTEK_SPEED_HQ5(), FourCC::NEWTEK_SPEED_HQ7(), FourCC::NEWTEK_SPEED_HQ9(), FourCC::RLE(),
        FourCC::SVQ1(), FourCC::SVQ3(), FourCC::CFHD(), FourCC::MPEG2V(), FourCC::MPEG2V1(), FourCC::MPEG4(),
        FourCC::MJPEG_A(), FourCC::MJPEG_B(), FourCC::MJPG(), FourCC::JPEG(), FourCC::jpeg(), FourCC::DRED(),
        FourCC::LPCM(), FourCC::PCM_16LE(), FourCC::PCM_16BE(), FourCC::PCM_24BE(), FourCC::PCM_32BE(),
        FourCC::PCM_32FLBE(), FourCC::PCM_64FLBE(), FourCC::MP3(), FourCC::MP4A(), FourCC::AC3(), FourCC::EC3()};
    QSet<quint32> codes;
    for (const FourCC &code : all) {
        QVERIFY(!code.isNull());
        codes.insert(code.toLong());
    }
    QCOMPARE(codes.size(), int(sizeof(all) / sizeof(all[0])));
    QCOMPARE(codes.size(), 123);
}

void TestFourCC::construction_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray(4, '\0') << true << QString();
    QTest::newRow("two characters") << QByteArray("ab\0\0", 4) << false << QString::fromLatin1("ab\0\0", 4);
    QTest::newRow("four") << QByteArray("apch") << false << "apch";
    QTest::newRow("trailing space") << QByteArray("raw ") << false << "raw ";
}

void TestFourCC::construction()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, null);
    QFETCH(QString, text);

    const QByteArray zeroTerminated = QByteArray(bytes.constData()); // up to the first zero byte
    const FourCC fromText(zeroTerminated.constData());
    const FourCC fromString(QString::fromLatin1(zeroTerminated));
    for (const FourCC &code : {fromText, fromString}) {
        QCOMPARE(bytesOf(code), bytes);
        QCOMPARE(code.isNull(), null);
        QCOMPARE(code.toString(), text);
        QCOMPARE(code.toString().isNull(), null);
    }
}

void TestFourCC::integerForm()
{
    QCOMPARE(FourCC(0x68637061).toString(), QStringLiteral("apch"));
    QCOMPARE(FourCC::PRORES_422_HQ().toLong(), quint32(0x68637061));
    QCOMPARE(FourCC(int(FourCC::MP3().toLong())), FourCC::MP3());
    // A zero lowest byte makes a null code whatever the other bytes hold.
    QVERIFY(FourCC(0x68637000).isNull());
    QVERIFY(FourCC().isNull());
    QCOMPARE(FourCC().toLong(), quint32(0));
    // Longer texts keep their first four characters; a missing text gives the null code.
    QCOMPARE(FourCC("apch-extra"), FourCC::PRORES_422_HQ());
    QCOMPARE(FourCC(QStringLiteral("apch-extra")), FourCC::PRORES_422_HQ());
    QVERIFY(FourCC(static_cast<const char *>(nullptr)).isNull());
}

void TestFourCC::equality()
{
    // Bytes after a zero byte do not count.
    QCOMPARE(FourCC(0x7A006261), FourCC("ab"));
    QVERIFY(FourCC("ab") != FourCC("abc"));
    QVERIFY(FourCC::JPEG() != FourCC::jpeg());
    QCOMPARE(FourCC(), FourCC(0x7A7A7A00));
    FourCC copy;
    copy = FourCC::AVID_DNXHD();
    QCOMPARE(copy, FourCC("AVdn"));
}

void TestFourCC::equivalence_data()
{
    QTest::addColumn<FourCC>("a");
    QTest::addColumn<FourCC>("b");
    QTest::addColumn<bool>("equivalent");

    QTest::newRow("same") << FourCC("apch") << FourCC("apch") << true;
    QTest::newRow("DV NTSC") << FourCC("dvpn") << FourCC("dvc ") << true;
    QTest::newRow("DV NTSC reversed") << FourCC("dvc ") << FourCC("dvpn") << true;
    QTest::newRow("24-bit big-endian") << FourCC("s24b") << FourCC("in24") << true;
    QTest::newRow("float little-endian") << FourCC("f32l") << FourCC("fl32") << true;
    QTest::newRow("float big-endian") << FourCC("fl32") << FourCC("f32b") << true;
    QTest::newRow("not transitive") << FourCC("f32l") << FourCC("f32b") << false;
    QTest::newRow("twos and sowt") << FourCC("twos") << FourCC("sowt") << false;
    QTest::newRow("DV PAL") << FourCC("dvcp") << FourCC("dvpp") << false;
}

void TestFourCC::equivalence()
{
    QFETCH(FourCC, a);
    QFETCH(FourCC, b);
    QFETCH(bool, equivalent);
    QCOMPARE(a.equalsOrEquivalentTo(b), equivalent);
}

void TestFourCC::match()
{
    const FourCC a("in24");
    const FourCC b("s24b");
    QVERIFY(FourCC::match(a, b, a, b));
    QVERIFY(FourCC::match(a, b, b, a));
    QVERIFY(!FourCC::match(a, b, a, a));
    QVERIFY(FourCC::match(a, a, a, a));
}

void TestFourCC::dataStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << FourCC("ab") << FourCC::PRORES_422_HQ() << FourCC();
    }
    FourCC two;
    FourCC prores;
    FourCC kept("apch");
    MessageCapture capture;
    QDataStream in(bytes);
    in >> two >> prores;
    QCOMPARE(bytesOf(two), QByteArray("ab\0\0", 4));
    QCOMPARE(prores, FourCC::PRORES_422_HQ());
    QCOMPARE(capture.warnings(), QStringList());
    in >> kept;
    QCOMPARE(kept, FourCC("apch"));
    QCOMPARE(capture.warnings(), QStringList {"operator>>: failed to find a correctly sized fourcc code"});

    // Bytes above 0x7F (the copyright sign of QuickTime's user-data atoms) survive the stream.
    const QByteArray highCode = QByteArray::fromHex("a9646179"); // "\xA9day"
    QByteArray highBytes;
    {
        QDataStream out(&highBytes, QIODevice::WriteOnly);
        out << FourCC(highCode.constData());
    }
    FourCC highBack;
    QDataStream highIn(highBytes);
    highIn >> highBack;
    QCOMPARE(bytesOf(highBack), highCode);
}

void TestFourCC::debugForm()
{
    QString text;
    QDebug(&text) << FourCC::PRORES_4444();
    QCOMPARE(text, QStringLiteral("fourcc: \"ap4h\" "));
}

QTEST_GUILESS_MAIN(TestFourCC)
#include "tst_fourcc.moc"
