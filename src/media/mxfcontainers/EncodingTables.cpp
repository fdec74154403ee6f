/*
 * Builds five ordered tables, one for each of the whole frame rates 24, 25, 30, 50 and 60, that
 * lead from a picture coding label to a catalogue encoding. The rate has to be known first,
 * because the same label stands for different encodings in different tables. A builder appends
 * rows in call order, and that order is part of the data: where rows share a label, an earlier one
 * without conditions hides the later ones. Each table closes with a row holding the null encoding.
 * All five are built together on first use and then shared read-only.
 */
#include "media/mxfcontainers/EncodingTables.h"

#include "media/mxf/EncodingKeys.h"

#include <initializer_list>

namespace Media {

namespace {

using K = Mxf::EncodingKeys;
using V = VideoEncoding;

// What a row asks of the file besides its label.
struct Conditions
{
    // An absent depth asks nothing of the file. The member order matters, since the helpers below
    // fill this struct by position.
    Maybe<int> depth;
    bool dominance = false;
    bool byteCount = false;
    int avidResolutionId = 0;
};

const Conditions none;
// Asks only that the file's scan agree with the encoding, for labels shared by interlaced and
// progressive material.
const Conditions dominance {Maybe<int>(), true, false, 0};

Conditions depth(int bits)
{
    return {bits, false, false, 0};
}

// The DNxHD flavours under a generic label: told apart by depth, scan and frame size in bytes.
Conditions dnxhd(int bits, int avidResolutionId = 0)
{
    // By position: depth, dominance, byte count, resolution id. dnxhd(8, 1259) asks for 8 bits,
    // matching scan, matching packet size and id 1259; dnxhd(8) leaves the id at 0, which asks for
    // none.
    return {bits, true, true, avidResolutionId};
}

// Collects the rows of one table in the order of the calls. The add methods return the builder so
// that calls can be chained, and finish has to come last because it writes the end row.
class TableBuilder
{
public:
    TableBuilder &add(const Mxf::Key &key, const VideoEncoding &encoding, const Conditions &conditions = none)
    {
        EncodingTableRow row;
        row.key = key;
        row.encoding = encoding;
        row.avidResolutionId = conditions.avidResolutionId;
        row.componentDepth = conditions.depth;
        row.checkDominance = conditions.dominance;
        row.checkByteCount = conditions.byteCount;
        m_rows.append(row);
        return *this;
    }

    // One row per encoding, all under the label and the conditions.
    TableBuilder &add(
        const Mxf::Key &key, std::initializer_list<VideoEncoding> encodings, const Conditions &conditions = none)
    {
        // The list order becomes the row order, so it also sets which encoding is tried first.
        // Three encodings under one label give three rows with identical conditions.
        for (const VideoEncoding &encoding : encodings)
            add(key, encoding, conditions);
        return *this;
    }

    // The 8-bit Avid uncompressed encodings: their files carry no coding label.
    TableBuilder &unlabelled(std::initializer_list<VideoEncoding> encodings)
    {
        // These rows carry the null key, as the end row does, so a table's end can be recognised
        // only by its null encoding, not by its key.
        return add(Mxf::Key(), encodings, dominance);
    }

    // Under the two generic labels with the conditions, then under its own label alone.
    TableBuilder &vc3Triple(const VideoEncoding &encoding, const Conditions &conditions, const Mxf::Key &own)
    {
        // Adds three rows in all: this one, then the two from vc3Pair. The conditions are needed
        // here because many encodings share the generic label.
        add(K::SMPTE_VC3(), encoding, conditions);
        return vc3Pair(encoding, conditions, own);
    }

    // Under the Avid DNxHD label with the conditions, then under its own label alone.
    TableBuilder &vc3Pair(const VideoEncoding &encoding, const Conditions &conditions, const Mxf::Key &own)
    {
        add(K::avid_DNxHD(), encoding, conditions);
        // No conditions here, so the first encoding given an own label takes it for the whole
        // table. In build24, SMPTE_VC3_1080P_1235 answers with dnx175Xmbit1080p23976, which is
        // added before the other encodings under that label.
        return add(own, encoding);
    }

    // The XDCAM HD and MPEG-2 4:2:2 I-frame rows of the 25 and 30 frame tables, told apart by
    // size and scan.
    TableBuilder &xdcamHdAndIFrame()
    {
        // One label covers an interlaced and a progressive encoding, so the scan check is what
        // picks between them.
        add(K::xdcamHd420Cbr(), {V::xdcamHdExSpCbr1080i(), V::xdcamHdExSpCbr720p()}, dominance);
        add(K::xdcamHd420Vbr(),
            {V::xdcamHdHqVbr1080i(), V::xdcamHdHqVbr1080p(), V::xdcamExHqVbr1080i(), V::xdcamExHqVbr1080p(),
                V::xdcamExHqVbr720p()},
            dominance);
        add(K::xdcamHd422(), {V::xdcamHd422Cbr1080i(), V::xdcamHd422Cbr1080p(), V::xdcamHd422Cbr720p()}, dominance);
        return add(K::mpeg2422IFrame(), {V::mpeg2422ICbr1080i(), V::mpeg2422ICbr1080p()}, dominance);
    }

    // The last rows of every table, with the Sony MPEG-4 proxy of the 25 and 30 frame tables.
    TableBuilder &commonTail(const VideoEncoding &sonyProxy)
    {
        // Adds 32 rows, or 33 with a proxy: 4 here, 21 for DNxHR from seven calls of three rows,
        // and 7 after the proxy.
        add(K::avcIntraHigh422generic(), V::avcIntraHigh422Unconstrained());
        add(K::avcLongHigh420generic(), V::avcLongHigh420Unconstrained());
        add(K::avcIntra444generic(), V::avcIntra444Unconstrained());
        add(K::avidH264Proxy(), V::h264());
        dnxhr(K::avid_DNxHR_Lb(), K::avid_DNxHR_Lb_2(), K::avid_DNxHR_Lb_3(), V::dnxhrLb(), depth(8));
        dnxhr(K::avid_DNxHR_Sq(), K::avid_DNxHR_Sq_2(), K::avid_DNxHR_Sq_3(), V::dnxhrSq(), depth(8));
        dnxhr(K::avid_DNxHR_Hq(), K::avid_DNxHR_Hq_2(), K::avid_DNxHR_Hq_3(), V::dnxhrHq(), depth(8));
        // Both HQX depths share the same three labels, so the depth condition decides. A 12-bit
        // file fails these three rows and fits the next three; a file that states no depth fits
        // none of the six.
        dnxhr(K::avid_DNxHR_Hqx(), K::avid_DNxHR_Hqx_2(), K::avid_DNxHR_Hqx_3(), V::dnxhrHqx_10(), depth(10));
        dnxhr(K::avid_DNxHR_Hqx(), K::avid_DNxHR_Hqx_2(), K::avid_DNxHR_Hqx_3(), V::dnxhrHqx_12(), depth(12));
        // The 4:4:4 rows ask no depth, so the 12-bit ones are never reached.
        dnxhr(K::avid_DNxHR_444(), K::avid_DNxHR_444_2(), K::avid_DNxHR_444_3(), V::dnxhr444_10(), none);
        dnxhr(K::avid_DNxHR_444(), K::avid_DNxHR_444_2(), K::avid_DNxHR_444_3(), V::dnxhr444_12(), none);
        // A null encoding means that the rate has no proxy. Adding it as a row would end the table
        // right here and hide the ARRIRAW, JPEG 2000 and ProRes rows that follow.
        if (!sonyProxy.isNull())
            add(K::avidH263Proxy(), sonyProxy);
        add(K::arriraw(), V::arriraw());
        // Two labels lead to the same encoding, so each needs a row of its own.
        add(K::jpeg2000_A(), V::jpeg2000());
        add(K::avid_JPEG2000(), V::jpeg2000());
        add(K::avidProres(), V::proResVanilla());
        add(K::avidProresHQ(), V::proResHq());
        add(K::avidProresProxy(), V::proResProxy());
        return add(K::avidProresLT(), V::proResLt());
    }

    // The end row.
    EncodingTable finish()
    {
        // Readers stop at the null encoding, so a row added after this one would lie beyond the
        // table's end.
        add(Mxf::Key(), VideoEncoding());
        return m_rows;
    }

private:
    // The three forms of a DNxHR label, which differ in the version byte only.
    void dnxhr(const Mxf::Key &plain, const Mxf::Key &second, const Mxf::Key &third, const VideoEncoding &encoding,
        const Conditions &conditions)
    {
        // The conditions are repeated on all three rows, so a file is judged alike whichever form
        // of the label it carries.
        add(plain, encoding, conditions);
        add(second, encoding, conditions);
        add(third, encoding, conditions);
    }

    // Append-only: rows are neither sorted nor merged, which keeps the priority given by the
    // calls.
    EncodingTable m_rows;
};

// The table for 24 frames, which also serves 23.976 material. Its uncompressed rows are
// progressive only, unlike those of the 25 and 30 frame tables.
EncodingTable build24()
{
    TableBuilder t;
    t.unlabelled({V::avidUncompressedNtscSdProgressive(), V::avidUncompressed1080p(), V::avidUncompressed720p()});
    t.add(K::avidUncompressed10BitSd(), V::avidUncompressed10BitNtscSdProgressive(), dominance);
    t.add(K::avidUncompressed10BitHd(), {V::avidUncompressed10Bit1080p(), V::avidUncompressed10Bit720p()}, dominance);
    t.add(K::avidDV100_NTSC_720p_p2(), V::dv100Ntsc720p());
    // No dominance check on the XDCAM HD rows at this rate.
    t.add(K::xdcamHd420Cbr(), {V::xdcamHdExSpCbr1080p(), V::xdcamHdExSpCbr720p()});
    t.add(K::xdcamHd420Vbr(), {V::xdcamHdHqVbr1080p(), V::xdcamExHqVbr1080p(), V::xdcamExHqVbr720p()});
    t.add(K::xdcamHd422(), {V::xdcamHd422Cbr1080p(), V::xdcamHd422Cbr720p()});
    // Under the generic labels, this encoding and dnx115mbit1080p23976 both ask for 8 bits and
    // progressive scan, so only the byte count separates them. The 10-bit encoding between them is
    // already ruled out by its depth.
    t.vc3Triple(V::dnx175mbit1080p23976(), dnxhd(8), K::SMPTE_VC3_1080P_1238());
    t.vc3Triple(V::dnx175Xmbit1080p23976(), dnxhd(10), K::SMPTE_VC3_1080P_1235());
    t.vc3Triple(V::dnx115mbit1080p23976(), dnxhd(8), K::SMPTE_VC3_1080P_1237());
    t.vc3Triple(V::dnx36mbit1080p23976(), dnxhd(8), K::SMPTE_VC3_1080P_1253());
    t.vc3Triple(V::dnx80mbitTr1080p23976(), dnxhd(8), K::SMPTE_VC3_TR_1080P_1259());
    t.vc3Triple(V::dnx90mbit720p23976(), dnxhd(8), K::SMPTE_VC3_720P_1251());
    t.vc3Triple(V::dnx90Xmbit720p23976(), dnxhd(10), K::SMPTE_VC3_720P_1250());
    t.vc3Triple(V::dnx60mbit720p23976(), dnxhd(8), K::SMPTE_VC3_720P_1252());
    // These four encodings reuse the own labels of the 10-bit rows above. Under the generic labels
    // they ask for the same depth, and the byte count has to tell them apart.
    t.vc3Triple(V::dnx175Xmbit1080p24(), dnxhd(10), K::SMPTE_VC3_1080P_1235());
    t.vc3Triple(V::dnx220Xmbit1080p2997(), dnxhd(10), K::SMPTE_VC3_1080P_1235());
    t.vc3Triple(V::dnx110Xmbit720p2997(), dnxhd(10), K::SMPTE_VC3_720P_1250());
    t.vc3Triple(V::dnx220Xmbit720p5994(), dnxhd(10), K::SMPTE_VC3_720P_1250());
    // Only the own label is listed, so a generic label does not lead here. The table decides the
    // flavour: this label gives dnx40 at 24 frames, dnx45 at 25, dnx50 at 30, dnx85 at 50 and
    // dnx100 at 60.
    t.add(K::SMPTE_VC3_720P_1258(), V::dnx40mbitTr720p23976());
    // The AVC-Intra labels name their rates: this group returns in the 30 and 60 frame tables,
    // while 25 and 50 frames have labels of their own.
    t.add(K::avcIntra50Mbit720p24p30p60(), V::avcIntra50Mbit720p());
    t.add(K::avcIntra100Mbit720p24p30p60(), V::avcIntra100Mbit720p());
    t.add(K::avcIntra50Mbit1080p24p30(), V::avcIntra50Mbit1080p());
    t.add(K::avcIntra100Mbit1080p24p30p60(), V::avcIntra100Mbit1080p());
    t.add(K::avcLong50Mbit1080(), V::avcLong50Mbit1080p());
    t.commonTail(VideoEncoding());
    return t.finish();
}

// The table for 25 frames. It holds both interlaced and progressive encodings, so labels that
// cover both scans carry the dominance check.
EncodingTable build25()
{
    TableBuilder t;
    t.unlabelled({V::avidUncompressedPalSdInterlaced(), V::avidUncompressedPalSdProgressive(),
        V::avidUncompressed1080i(), V::avidUncompressed1080p(), V::avidUncompressed720p()});
    t.add(K::avidUncompressed10BitSd(),
        {V::avidUncompressed10BitPalSdInterlaced(), V::avidUncompressed10BitPalSdProgressive()}, dominance);
    t.add(K::avidUncompressed10BitHd(),
        {V::avidUncompressed10Bit1080i(), V::avidUncompressed10Bit1080p(), V::avidUncompressed10Bit720p()}, dominance);
    // The first two labels give the professional DV25 encoding and the XDCAM label gives the
    // consumer one. The 30 frame table makes no such split: its three labels all give dv25Ntsc.
    t.add(K::avidDV25_PAL_IEC(), V::dv25PalPro());
    t.add(K::avidDV25_PAL(), V::dv25PalPro());
    t.add(K::xdcamDvPal(), V::dv25PalConsumer());
    t.add(K::avidDV50_PAL(), V::dv50Pal());
    t.add(K::genericDV(), V::miscDvCodec());
    // The SMPTE 322 label of 625/50 is DV-based 50 Mbit/s, despite its name.
    t.add(K::avidDV25_PAL_SMPTE_322(), V::dv50Pal());
    t.add(K::avidDV100_PAL_1080i(), V::dv100Pal1080i());
    t.add(K::avidDV100_PAL_Qorm(), V::dv100Pal1080i());
    t.add(K::avidDV100_PAL_1080p(), V::dv100Pal1080p());
    // Adds 12 rows here: 2, 5, 3 and 2 under the four labels.
    t.xdcamHdAndIFrame();
    // The label does not tell the television standard. Being in this table makes it PAL, and
    // build30 gives the same two labels their NTSC encodings.
    t.add(K::mpeg2Generic420LongGop(), V::mpeg2Generic420LongGopPalSd());
    t.add(K::mpeg2Generic422LongGop(), V::mpeg2Generic422LongGopPalSd());
    // Each JPEG ratio has separate labels for the two standards, so the label settles the encoding
    // and no condition is needed.
    t.add(K::avid2_1p(), V::jfif2To1SepPal());
    t.add(K::avid2_1px(), V::jfif2To1Pal());
    t.add(K::avid10_1p(), V::jfif10To1SepPal());
    t.add(K::avid20_1p(), V::jfif20To1SepPal());
    t.add(K::avid28_1p(), V::jfif28To1Pal());
    t.add(K::avid35_1p(), V::jfif35To1Pal());
    t.add(K::avid3_1pp(), V::jfif3To1Pal());
    t.add(K::avid3_1p(), V::jfif3To1SepPal());
    t.add(K::avid14_1p(), V::jfif14To1Pal());
    t.add(K::avid15_1p(), V::jfif15To1Pal());
    t.add(K::avid4_1p(), V::jfif4To1Pal());
    // Under the generic labels, scan keeps this apart from the 8-bit progressive rows below, and
    // the byte count keeps it apart from dnx120mbit1080i50, which has the same depth and scan.
    t.vc3Triple(V::dnx185mbit1080i50(), dnxhd(8), K::SMPTE_VC3_1080I_1243());
    t.vc3Triple(V::dnx185Xmbit1080i50(), dnxhd(10), K::SMPTE_VC3_1080I_1241());
    // Never reached: the row before it has the same label and no conditions.
    t.add(K::SMPTE_VC3_1080I_1241(), V::dnx185Xmbit1080i50(), {10, false, true, 0});
    t.vc3Triple(V::dnx120mbit1080i50(), dnxhd(8), K::SMPTE_VC3_1080I_1242());
    t.vc3Triple(V::dnx185mbit1080p25(), dnxhd(8), K::SMPTE_VC3_1080P_1238());
    t.vc3Triple(V::dnx185Xmbit1080p25(), dnxhd(10), K::SMPTE_VC3_1080P_1235());
    t.vc3Triple(V::dnx120mbit1080p25(), dnxhd(8), K::SMPTE_VC3_1080P_1237());
    t.vc3Triple(V::dnx36mbit1080p25(), dnxhd(8), K::SMPTE_VC3_1080P_1253());
    // A pair, not a triple: no row is added under the generic SMPTE label, so that label cannot
    // lead to this thin-raster encoding.
    t.vc3Pair(V::dnx85mbitTr1080p25(), dnxhd(8), K::SMPTE_VC3_1080P_1259());
    t.vc3Triple(V::dnx90mbit720p25(), dnxhd(8), K::SMPTE_VC3_720P_1251());
    t.vc3Triple(V::dnx90Xmbit720p25(), dnxhd(10), K::SMPTE_VC3_720P_1250());
    t.vc3Triple(V::dnx60mbit720p25(), dnxhd(8), K::SMPTE_VC3_720P_1252());
    t.add(K::SMPTE_VC3_720P_1258(), V::dnx45mbitTr720p25());
    t.add(K::avid_IMX50p(), V::imx50Pal());
    t.add(K::avid_IMX40p(), V::imx40Pal());
    t.add(K::avid_IMX30p(), V::imx30Pal());
    t.add(K::avcIntra50Mbit720p25p50(), V::avcIntra50Mbit720p());
    t.add(K::avcIntra100Mbit720p25p50(), V::avcIntra100Mbit720p());
    t.add(K::avcIntra50Mbit1080p25(), V::avcIntra50Mbit1080p());
    t.add(K::avcIntra100Mbit1080p25p50(), V::avcIntra100Mbit1080p());
    // Interlaced AVC-Intra has labels separate from the progressive ones above, so these rows need
    // no dominance check.
    t.add(K::avcIntra50Mbit1080i50(), V::avcIntra50Mbit1080i());
    t.add(K::avcIntra100Mbit1080i50(), V::avcIntra100Mbit1080i());
    t.add(K::avcLong50Mbit1080(), V::avcLong50Mbit1080i());
    // Passing an encoding adds the proxy row under the avidH263Proxy label; the 30 frame table
    // passes its own.
    t.commonTail(V::sonympeg4Proxy25());
    return t.finish();
}

// The table for 30 frames, laid out like build25 with NTSC encodings in place of PAL ones. A
// change to a row common to both rates usually has to be made in both functions, except for the
// rows that come from the shared helpers.
EncodingTable build30()
{
    TableBuilder t;
    t.unlabelled({V::avidUncompressedNtscSdInterlaced(), V::avidUncompressedNtscSdProgressive(),
        V::avidUncompressed1080i(), V::avidUncompressed1080p(), V::avidUncompressed720p()});
    t.add(K::avidUncompressed10BitSd(),
        {V::avidUncompressed10BitNtscSdInterlaced(), V::avidUncompressed10BitNtscSdProgressive()}, dominance);
    t.add(K::avidUncompressed10BitHd(),
        {V::avidUncompressed10Bit1080i(), V::avidUncompressed10Bit1080p(), V::avidUncompressed10Bit720p()}, dominance);
    t.add(K::avidDV25_NTSC_IEC(), V::dv25Ntsc());
    t.add(K::avidDV25_NTSC(), V::dv25Ntsc());
    t.add(K::xdcamDvNtsc(), V::dv25Ntsc());
    t.add(K::avidDV50_NTSC(), V::dv50Ntsc());
    t.add(K::genericDV(), V::miscDvCodec());
    // The SMPTE 322 label of 525/60 is DV-based 50 Mbit/s, despite its name.
    t.add(K::avidDV25_NTSC_SMPTE_322(), V::dv50Ntsc());
    t.add(K::avidDV100_NTSC_720p_p2(), V::dv100Ntsc720p());
    t.add(K::avidDV100_NTSC_1080i(), V::dv100Ntsc1080i());
    t.add(K::avidDV100_NTSC_Qorm(), V::dv100Ntsc1080i());
    t.xdcamHdAndIFrame();
    t.add(K::mpeg2Generic420LongGop(), V::mpeg2Generic420LongGopNtscSd());
    t.add(K::mpeg2Generic422LongGop(), V::mpeg2Generic422LongGopNtscSd());
    t.add(K::avid2_1n(), V::jfif2To1SepNtsc());
    t.add(K::avid2_1nx(), V::jfif2To1Ntsc());
    t.add(K::avid10_1n(), V::jfif10To1SepNtsc());
    t.add(K::avid20_1n(), V::jfif20To1SepNtsc());
    t.add(K::avid28_1n(), V::jfif28To1Ntsc());
    t.add(K::avid35_1n(), V::jfif35To1Ntsc());
    t.add(K::avid3_1np(), V::jfif3To1Ntsc());
    t.add(K::avid3_1n(), V::jfif3To1SepNtsc());
    t.add(K::avid14_1(), V::jfif14To1Ntsc());
    t.add(K::avid15_1n(), V::jfif15To1Ntsc());
    t.add(K::avid4_1n(), V::jfif4To1Ntsc());
    // The same own label gives dnx185mbit1080i50 in the 25 frame table, so choosing the wrong
    // table would name the wrong encoding without any failure.
    t.vc3Triple(V::dnx220mbit1080i60(), dnxhd(8), K::SMPTE_VC3_1080I_1243());
    t.vc3Triple(V::dnx220Xmbit1080i60(), dnxhd(10), K::SMPTE_VC3_1080I_1241());
    t.vc3Triple(V::dnx145mbit1080i60(), dnxhd(8), K::SMPTE_VC3_1080I_1242());
    t.vc3Triple(V::dnx220mbit1080p30(), dnxhd(8), K::SMPTE_VC3_1080P_1238());
    t.vc3Triple(V::dnx220Xmbit1080p30(), dnxhd(10), K::SMPTE_VC3_1080P_1235());
    t.vc3Triple(V::dnx145mbit1080p30(), dnxhd(8), K::SMPTE_VC3_1080P_1237());
    t.vc3Triple(V::dnx45mbit1080p30(), dnxhd(8), K::SMPTE_VC3_1080P_1253());
    t.vc3Pair(V::dnx100mbitTr1080p30(), dnxhd(8), K::SMPTE_VC3_1080P_1259());
    t.vc3Triple(V::dnx110mbit720p30(), dnxhd(8), K::SMPTE_VC3_720P_1251());
    t.vc3Triple(V::dnx110Xmbit720p30(), dnxhd(10), K::SMPTE_VC3_720P_1250());
    t.vc3Triple(V::dnx75mbit720p30(), dnxhd(8), K::SMPTE_VC3_720P_1252());
    t.add(K::SMPTE_VC3_720P_1258(), V::dnx50mbitTr720p30());
    t.add(K::avid_IMX50n(), V::imx50Ntsc());
    t.add(K::avid_IMX40n(), V::imx40Ntsc());
    t.add(K::avid_IMX30n(), V::imx30Ntsc());
    t.add(K::avcIntra50Mbit720p24p30p60(), V::avcIntra50Mbit720p());
    t.add(K::avcIntra100Mbit720p24p30p60(), V::avcIntra100Mbit720p());
    t.add(K::avcIntra50Mbit1080p24p30(), V::avcIntra50Mbit1080p());
    t.add(K::avcIntra100Mbit1080p24p30p60(), V::avcIntra100Mbit1080p());
    t.add(K::avcIntra50Mbit1080i60(), V::avcIntra50Mbit1080i());
    t.add(K::avcIntra100Mbit1080i60(), V::avcIntra100Mbit1080i());
    t.add(K::avcLong50Mbit1080(), V::avcLong50Mbit1080p());
    t.commonTail(V::sonympeg4Proxy2997());
    return t.finish();
}

// The table for 50 frames, with progressive encodings only. The XDCAM HD and MPEG-2 labels have
// one encoding each at this rate, so their rows are written out without a dominance check instead
// of coming from xdcamHdAndIFrame.
EncodingTable build50()
{
    TableBuilder t;
    t.unlabelled({V::avidUncompressed720p()});
    t.add(K::avidUncompressed10BitHd(), V::avidUncompressed10Bit720p(), dominance);
    t.add(K::avidDV100_PAL_720p(), V::dv100Pal720p());
    t.add(K::avidDV100_PAL_720p_p2(), V::dv100Pal720p());
    t.add(K::xdcamHd420Cbr(), V::xdcamHdExSpCbr720p());
    t.add(K::xdcamHd420Vbr(), V::xdcamExHqVbr720p());
    t.add(K::xdcamHd422(), V::xdcamHd422Cbr720p());
    t.add(K::mpeg2422IFrame(), V::mpeg2422ICbr720p());
    t.vc3Triple(V::dnx240mbit1080p50(), dnxhd(8), K::SMPTE_VC3_1080P_1237());
    t.vc3Triple(V::dnx175mbit720p50(), dnxhd(8), K::SMPTE_VC3_720P_1251());
    t.vc3Triple(V::dnx175Xmbit720p50(), dnxhd(10), K::SMPTE_VC3_720P_1250());
    t.vc3Triple(V::dnx115mbit720p50(), dnxhd(8), K::SMPTE_VC3_720P_1252());
    t.vc3Triple(V::dnx75mbit1080p50(), dnxhd(8), K::SMPTE_VC3_1080P_1253());
    // The thin-raster flavour has one generic row, tied to its Avid resolution id.
    t.vc3Pair(V::dnx165mbitTr1080p50(), dnxhd(8, 1259), K::SMPTE_VC3_1080P_1259());
    t.add(K::SMPTE_VC3_720P_1258(), V::dnx85mbitTr720p50());
    t.add(K::avcIntra50Mbit720p25p50(), V::avcIntra50Mbit720p());
    t.add(K::avcIntra100Mbit720p25p50(), V::avcIntra100Mbit720p());
    t.add(K::avcIntra100Mbit1080p25p50(), V::avcIntra100Mbit1080p());
    t.add(K::avcLong50Mbit1080(), V::avcLong50Mbit1080p());
    t.commonTail(VideoEncoding());
    return t.finish();
}

// The table for 60 frames, built on the pattern of build50: progressive encodings only, and no
// proxy in the tail.
EncodingTable build60()
{
    TableBuilder t;
    t.unlabelled({V::avidUncompressed720p()});
    t.add(K::avidUncompressed10BitHd(), V::avidUncompressed10Bit720p(), dominance);
    t.add(K::avidDV100_NTSC_720p(), V::dv100Ntsc720p());
    t.add(K::avidDV100_NTSC_720p_p2(), V::dv100Ntsc720p());
    t.add(K::xdcamHd420Cbr(), V::xdcamHdExSpCbr720p());
    t.add(K::xdcamHd420Vbr(), V::xdcamExHqVbr720p());
    t.add(K::xdcamHd422(), V::xdcamHd422Cbr720p());
    t.add(K::mpeg2422IFrame(), V::mpeg2422ICbr720p());
    t.vc3Triple(V::dnx220mbit720p60(), dnxhd(8), K::SMPTE_VC3_720P_1251());
    t.vc3Triple(V::dnx220Xmbit720p60(), dnxhd(10), K::SMPTE_VC3_720P_1250());
    t.vc3Triple(V::dnx145mbit720p60(), dnxhd(8), K::SMPTE_VC3_720P_1252());
    t.vc3Triple(V::dnx290mbit1080p60(), dnxhd(8), K::SMPTE_VC3_1080P_1237());
    t.vc3Triple(V::dnx440mbit1080p60(), dnxhd(8), K::SMPTE_VC3_1080P_1238());
    t.vc3Triple(V::dnx440Xmbit1080p60(), dnxhd(10), K::SMPTE_VC3_1080P_1235());
    t.vc3Triple(V::dnx90mbit1080p60(), dnxhd(8), K::SMPTE_VC3_1080P_1253());
    // As at 50 frames, the Avid label row asks for id 1259 besides depth, scan and byte count.
    t.vc3Pair(V::dnx200mbitTr1080p60(), dnxhd(8, 1259), K::SMPTE_VC3_TR_1080P_1259());
    t.add(K::SMPTE_VC3_720P_1258(), V::dnx100mbitTr720p60());
    t.add(K::avcIntra50Mbit720p24p30p60(), V::avcIntra50Mbit720p());
    t.add(K::avcIntra100Mbit720p24p30p60(), V::avcIntra100Mbit720p());
    t.add(K::avcIntra100Mbit1080p24p30p60(), V::avcIntra100Mbit1080p());
    t.add(K::avcLong50Mbit1080(), V::avcLong50Mbit1080p());
    t.commonTail(VideoEncoding());
    return t.finish();
}

} // namespace

// The five results have the same type, so swapping two calls would still compile and would hand
// out the wrong table for a rate.
EncodingTables EncodingTables::build()
{
    // Members are set in declaration order, so the tables fill as 24, 25, 30, 50, 60.
    return EncodingTables {build24(), build25(), build30(), build50(), build60()};
}

const EncodingTables &EncodingTables::instance()
{
    // The first call builds all five tables, and C++ makes concurrent first calls wait for it.
    // Later calls return the same object.
    static const EncodingTables tables = build();
    return tables;
}

// The pointer refers into the shared static object, so it stays valid between calls and must not
// be deleted. Fractional rates have to be rounded by the caller: 23.976 must come in as 24, since
// 23 finds no table.
const EncodingTable *EncodingTables::forWholeFps(int framesPerSecond)
{
    const EncodingTables &tables = instance();
    switch (framesPerSecond) {
    case 24:
        return &tables.table24;
    case 25:
        return &tables.table25;
    case 30:
        return &tables.table30;
    case 50:
        return &tables.table50;
    case 60:
        return &tables.table60;
    default:
        // Callers must test for null, which means that no table exists for the rate.
        return nullptr;
    }
}

} // namespace Media
