// The kit's sequence parameter set reader, on sets from libx264 against ffprobe's reading of their
// streams, and on sets written here bit by bit.
#include "media/codeckit/H264ParameterSets.h"

#include "MediaTools.h"
#include "MpegVideoBytes.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Media::CodecKit;

namespace {

// Checks readSequenceParameterSet from two sides. For real streams, libx264 encodes one frame, the
// first parameter set is cut out of the file, and the size, depth, chroma format, range and field
// coding derived from it must agree with ffprobe. For constructed sets, writeSet codes a Written
// description bit by bit through PayloadWriter, and the fields read back must equal the
// description. Units that are damaged or out of range must be refused with the caller's structure
// left alone. Only the libx264 test needs the two tools, whose paths are set at build time.
const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);
const QString ffprobe = QStringLiteral(ZUREDI_FFPROBE);

// The first sequence parameter set of an Annex B stream, its header byte first, without the
// zeros that may trail it.
QByteArray firstSequenceParameterSet(const QByteArray &stream)
{
    int at = 0;
    // A four-byte start code is found as well, since it ends in the same three bytes.
    while ((at = stream.indexOf(QByteArray("\x00\x00\x01", 3), at)) >= 0) {
        at += 3;
        // The low five bits of the header byte are the unit type: 0x67 gives 7, a sequence
        // parameter set, and 0x68 gives 8, a picture parameter set. Other types are passed over
        // and the search goes on from the header byte.
        if (at < stream.size() && (stream.at(at) & 0x1F) == 7) {
            const int end = stream.indexOf(QByteArray("\x00\x00", 2), at);
            return stream.mid(at, end < 0 ? -1 : end - at);
        }
    }
    return QByteArray();
}

// Bits of a payload with the H.264 codes.
class PayloadWriter : public MpegVideoBytes::BitWriter
{
public:
    void ue(quint32 value)
    {
        // Exp-Golomb code: value + 1 in binary, preceded by one zero fewer than it has digits. For
        // 4 the code is 5, binary 101, so bits is 2 and 00101 is written; for 0 it is the single
        // bit 1.
        const quint64 code = quint64(value) + 1;
        int bits = 0;
        while ((code >> bits) > 1)
            ++bits;
        put(0, bits);
        put(quint32(code), bits + 1);
    }
    // Signed values alternate around zero: 1 becomes 1, -1 becomes 2, 2 becomes 3, -3 becomes 6.
    void se(qint32 value) { ue(value > 0 ? quint32(2 * value - 1) : quint32(-2 * qint64(value))); }
    // The stop bit and the alignment, then the unit as a stream carries it: the header byte and
    // an emulation-prevention byte after every 00 00 that a byte of 3 or less follows.
    QByteArray unit(quint8 header)
    {
        // Adds to the payload itself, so a unit is taken once, after the last field.
        put(1, 1);
        const QByteArray payload = bytes();
        QByteArray unit(1, char(header));
        int zeros = 0;
        for (char byte : payload) {
            // 00 00 01 goes out as 00 00 03 01. The count restarts before the byte is added, so a
            // zero that follows the inserted 3 counts as the first of a new pair. The cast matters
            // where char is signed: bytes from 0x80 up would be negative and pass as small.
            if (zeros >= 2 && quint8(byte) <= 3) {
                unit += char(3);
                zeros = 0;
            }
            unit += byte;
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return unit;
    }
};

struct Written
{
    // The defaults describe a progressive 8-bit 4:2:0 picture of 20 by 15 macroblocks, 320x240. A
    // test row changes only the members it is about.
    int profile = 100;
    int chroma = 1;
    int lumaDepth = 8;
    int chromaDepth = 8;
    bool scaling = false;
    int pocType = 0;
    int widthMbs = 20;
    // Counts map units, which are one macroblock row high, or two when frameMbsOnly is false: 8
    // units then make 256 lines.
    int heightUnits = 15;
    bool frameMbsOnly = true;
    // Offsets in the units of the bitstream, not pixels. Either empty, which writes the cropping
    // flag as 0, or all four in this order.
    QList<int> crop; // left, right, top, bottom
    bool vui = false;
    bool fullRange = false;
    quint32 unitsInTick = 0;
    quint32 timeScale = 0;
    bool cutShort = false; // the unit ends inside the timing information
};

QByteArray writeSet(const Written &set)
{
    PayloadWriter w;
    w.put(quint32(set.profile), 8);
    w.put(0, 8); // constraint flags and reserved bits
    w.put(40, 8); // level_idc
    w.ue(0); // seq_parameter_set_id
    // Profile 66 carries none of these fields. A reader has to assume 4:2:0 and 8 bits for it,
    // which is what the defaults of Written hold and writtenSets expects.
    if (set.profile >= 100) {
        w.ue(quint32(set.chroma));
        // separate_colour_plane_flag, present in the stream for 4:4:4 only.
        if (set.chroma == 3)
            w.put(0, 1);
        w.ue(quint32(set.lumaDepth - 8));
        w.ue(quint32(set.chromaDepth - 8));
        w.put(0, 1); // qpprime_y_zero_transform_bypass_flag
        w.put(set.scaling ? 1 : 0, 1);
        if (set.scaling) {
            // Eight lists belong to the chroma formats below 4:4:4, and the row with scaling lists
            // uses 4:2:0. Only lists 0 and 6 are sent, one of each size: 16 entries and 64.
            for (int list = 0; list < 8; ++list) {
                w.put(list == 0 || list == 6 ? 1 : 0, 1);
                if (list == 0 || list == 6) {
                    // Each value is a difference from the one before, starting from 8, so the
                    // entries run 16, 19, 16, 19 and so on. None becomes 0, which would end the
                    // list early and make a reader take the remaining differences for later
                    // fields.
                    for (int j = 0; j < (list < 6 ? 16 : 64); ++j)
                        w.se(j == 0 ? 8 : (j % 2 ? 3 : -3));
                }
            }
        }
    }
    w.ue(0); // log2_max_frame_num_minus4
    w.ue(quint32(set.pocType));
    if (set.pocType == 0) {
        w.ue(2);
    } else if (set.pocType == 1) {
        // delta_pic_order_always_zero_flag, the two general offsets, the cycle length 3 and its
        // offsets -1, 0 and 1. A reader that miscounts the cycle misreads all that follows. Types
        // other than 0 and 1 add nothing here.
        w.put(0, 1);
        w.se(-1);
        w.se(2);
        w.ue(3);
        for (int i = 0; i < 3; ++i)
            w.se(i - 1);
    }
    w.ue(4); // max_num_ref_frames
    w.put(0, 1);
    w.ue(quint32(set.widthMbs - 1));
    w.ue(quint32(set.heightUnits - 1));
    w.put(set.frameMbsOnly ? 1 : 0, 1);
    // mb_adaptive_frame_field_flag exists only when field coding is allowed. It is sent as 1, so
    // that writtenSets can tell it from a field left at zero.
    if (!set.frameMbsOnly)
        w.put(1, 1);
    w.put(1, 1); // direct_8x8_inference_flag
    w.put(set.crop.isEmpty() ? 0 : 1, 1);
    for (int offset : set.crop)
        w.ue(quint32(offset));
    w.put(set.vui ? 1 : 0, 1);
    if (set.vui) {
        w.put(0, 1); // aspect_ratio_info_present_flag
        w.put(0, 1); // overscan_info_present_flag
        w.put(1, 1); // video_signal_type_present_flag
        w.put(5, 3);
        w.put(set.fullRange ? 1 : 0, 1);
        w.put(0, 1); // colour_description_present_flag
        w.put(0, 1); // chroma_loc_info_present_flag
        w.put(1, 1); // timing_info_present_flag
        // With a value of 1 this is 31 zero bits and a one. Wherever the field starts within a
        // byte, that run covers three whole zero bytes, so the finished unit must contain an
        // emulation-prevention byte.
        w.put(set.unitsInTick, 32);
        // Returns the bare payload behind its header: unit is not called, so there is neither a
        // stop bit nor an emulation-prevention byte.
        if (set.cutShort)
            return w.bytes().prepend(char(0x67));
        w.put(set.timeScale, 32);
        w.put(1, 1);
        w.put(0, 1); // nal_hrd_parameters_present_flag
        w.put(0, 1); // vcl_hrd_parameters_present_flag
        w.put(0, 1); // pic_struct_present_flag
        w.put(0, 1); // bitstream_restriction_flag
    }
    return w.unit(0x67);
}

} // namespace

// Lets QFETCH hand out a Written. The macro specialises a Qt template and so stands outside the
// unnamed namespace, whose types are still visible in this file.
Q_DECLARE_METATYPE(Written)

class TestH264ParameterSets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setsOfLibx264_data();
    void setsOfLibx264();
    void writtenSets_data();
    void writtenSets();
    void refusedUnits_data();
    void refusedUnits();

private:
    QTemporaryDir m_dir;
};

void TestH264ParameterSets::initTestCase()
{
    // A failure in initTestCase makes QtTest skip the tests that follow, so none of them writes to
    // a directory that was not created.
    QVERIFY(m_dir.isValid());
}

void TestH264ParameterSets::setsOfLibx264_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("size");
    const QStringList x264 {"-c:v", "libx264", "-preset", "ultrafast"};
    QTest::newRow("baseline") << x264 + QStringList {"-profile:v", "baseline"} << "176x144";
    // Neither side is a multiple of 16. The coded picture is 13 by 6 macroblocks, 208x96, and
    // cropping has to take off 8 columns and 6 lines.
    QTest::newRow("high, cropped") << x264 + QStringList {"-profile:v", "high", "-pix_fmt", "yuv420p"} << "200x90";
    QTest::newRow("high 10") << x264 + QStringList {"-pix_fmt", "yuv420p10le"} << "160x96";
    QTest::newRow("high 4:2:2 10-bit") << x264 + QStringList {"-pix_fmt", "yuv422p10le"} << "160x96";
    QTest::newRow("high 4:4:4") << x264 + QStringList {"-pix_fmt", "yuv444p"} << "160x96";
    QTest::newRow("interlaced") << x264 + QStringList {"-flags", "+ildct+ilme"} << "320x240";
    QTest::newRow("full range") << x264 + QStringList {"-color_range", "pc"} << "160x96";
    QTest::newRow("scaling matrices") << QStringList {"-c:v", "libx264", "-x264-params", "cqm=jvt"} << "160x96";
    QTest::newRow("AVC-Intra 100") << QStringList {"-c:v", "libx264", "-avcintra-class", "100", "-pix_fmt",
        "yuv422p10le"} << "1280x720";
}

void TestH264ParameterSets::setsOfLibx264()
{
    QFETCH(QStringList, options);
    QFETCH(QString, size);
    // The row's name becomes the file name, so each row has a stream of its own. One frame is
    // enough, as its parameter set comes ahead of it.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".h264");
    QVERIFY(TestMedia::makeMedia(ffmpeg, {QStringLiteral("testsrc2=size=%1:rate=25").arg(size)},
        QStringList {"-frames:v", "1"} + options + QStringList {"-f", "h264"}, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray unit = firstSequenceParameterSet(file.readAll());
    QVERIFY(!unit.isEmpty());
    h264_seq_par_set_s sps;
    QVERIFY(readSequenceParameterSet(reinterpret_cast<const uint8_t *>(unit.constData()), size_t(unit.size()), &sps));

    QByteArray probed;
    QVERIFY(TestMedia::runTool(ffprobe,
        {"-v", "error", "-select_streams", "v:0", "-show_entries",
            "stream=width,height,coded_height,pix_fmt,color_range,field_order,profile", "-of", "default=nw=1", path},
        &probed));
    QMap<QString, QString> fields;
    // ffprobe prints one key=value pair to a line. Lines without a key are dropped, and trimming
    // removes a carriage return at the end.
    for (const QByteArray &line : probed.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            fields.insert(QString::fromLatin1(line.left(equals)), QString::fromLatin1(line.mid(equals + 1)).trimmed());
    }

    const int frameMbsOnly = int(sps.frame_mbs_only_flag);
    int width = int(sps.pic_width_in_mbs_minus1 + 1) * 16;
    // The interlaced row has 240 lines, but field coding needs whole units of 32: 8 units make
    // 256, and cropping must remove the other 16.
    int height = int(sps.pic_height_in_map_units_minus1 + 1) * (2 - frameMbsOnly) * 16;
    if (sps.frame_cropping_flag) {
        // Cropping offsets count chroma samples, so one step is two luma columns for 4:2:0 and
        // 4:2:2. Vertically it is two lines for 4:2:0, doubled again when fields are allowed: in
        // the interlaced row 16 lines are 4 steps.
        const int unitX = sps.chroma_format_idc == 1 || sps.chroma_format_idc == 2 ? 2 : 1;
        const int unitY = (2 - frameMbsOnly) * (sps.chroma_format_idc == 1 ? 2 : 1);
        width -= unitX * int(sps.frame_crop_left_offset + sps.frame_crop_right_offset);
        height -= unitY * int(sps.frame_crop_top_offset + sps.frame_crop_bottom_offset);
    }
    QCOMPARE(QString::number(width), fields.value("width"));
    QCOMPARE(QString::number(height), fields.value("height"));
    const QString pixelFormat = fields.value("pix_fmt");
    const int depth = pixelFormat.contains("p10") ? 10 : 8;
    QCOMPARE(int(sps.bit_depth_luma_minus8) + 8, depth);
    QCOMPARE(int(sps.bit_depth_chroma_minus8) + 8, depth);
    // Names that match neither prefix count as 4:2:0. That includes yuvj420p, which ffprobe may
    // report for the full-range row.
    const int chroma = pixelFormat.startsWith("yuv444") ? 3 : pixelFormat.startsWith("yuv422") ? 2 : 1;
    QCOMPARE(int(sps.chroma_format_idc), chroma);
    QCOMPARE(sps.vui_parameters_present_flag && sps.video_full_range_flag, fields.value("color_range") == "pc");
    // A field order that is missing or unknown is taken as progressive.
    QCOMPARE(frameMbsOnly == 0,
        fields.value("field_order") != "progressive" && !fields.value("field_order").isEmpty()
            && fields.value("field_order") != "unknown");
}

void TestH264ParameterSets::writtenSets_data()
{
    QTest::addColumn<Written>("set");
    Written plain;
    QTest::newRow("high, 320x240") << plain;
    Written baseline;
    baseline.profile = 66;
    QTest::newRow("baseline") << baseline;
    Written scaled;
    scaled.scaling = true;
    QTest::newRow("scaling lists") << scaled;
    Written cycle;
    cycle.pocType = 1;
    QTest::newRow("picture order cycle") << cycle;
    Written cropped;
    // Four different values, so offsets read in the wrong order show.
    cropped.crop = {1, 2, 3, 4};
    QTest::newRow("cropped") << cropped;
    Written fields;
    fields.frameMbsOnly = false;
    fields.heightUnits = 8;
    QTest::newRow("field pairs") << fields;
    Written timing;
    timing.vui = true;
    timing.fullRange = true;
    timing.unitsInTick = 1;
    timing.timeScale = 50;
    QTest::newRow("timing with emulation prevention") << timing;
    Written cut = timing;
    cut.cutShort = true;
    QTest::newRow("VUI cut short") << cut;
    Written deep;
    deep.profile = 244;
    deep.chroma = 3;
    deep.lumaDepth = 12;
    deep.chromaDepth = 12;
    QTest::newRow("high 4:4:4 predictive, 12-bit") << deep;
    Written emptyCrop;
    // 200 steps of two columns would remove 400 of 320 columns. The set is still to be accepted,
    // but with its cropping dropped.
    emptyCrop.crop = {100, 100, 0, 0};
    QTest::newRow("cropping that leaves nothing") << emptyCrop;
}

void TestH264ParameterSets::writtenSets()
{
    QFETCH(Written, set);
    const QByteArray unit = writeSet(set);
    if (set.unitsInTick == 1 && !set.cutShort)
        QVERIFY(unit.contains(QByteArray("\x00\x00\x03", 3)));
    h264_seq_par_set_s sps;
    QVERIFY(readSequenceParameterSet(reinterpret_cast<const uint8_t *>(unit.constData()), size_t(unit.size()), &sps));
    QCOMPARE(int(sps.profile_idc), set.profile);
    QCOMPARE(int(sps.level_idc), 40);
    QCOMPARE(int(sps.chroma_format_idc), set.chroma);
    QCOMPARE(int(sps.bit_depth_luma_minus8) + 8, set.lumaDepth);
    QCOMPARE(int(sps.bit_depth_chroma_minus8) + 8, set.chromaDepth);
    QCOMPARE(int(sps.pic_order_cnt_type), set.pocType);
    QCOMPARE(int(sps.max_num_ref_frames), 4);
    QCOMPARE(int(sps.pic_width_in_mbs_minus1) + 1, set.widthMbs);
    QCOMPARE(int(sps.pic_height_in_map_units_minus1) + 1, set.heightUnits);
    QCOMPARE(sps.frame_mbs_only_flag == 1, set.frameMbsOnly);
    QCOMPARE(sps.mb_adaptive_frame_field_flag == 1, !set.frameMbsOnly);
    // Offsets of 100 or more mark the row whose cropping the reader must discard; the flag is then
    // expected to read 0.
    const bool cropKept = !set.crop.isEmpty() && set.crop.first() < 100;
    QCOMPARE(sps.frame_cropping_flag == 1, cropKept);
    if (cropKept) {
        QCOMPARE(QList<int>() << int(sps.frame_crop_left_offset) << int(sps.frame_crop_right_offset)
                              << int(sps.frame_crop_top_offset) << int(sps.frame_crop_bottom_offset),
            set.crop);
    }
    QCOMPARE(sps.vui_parameters_present_flag == 1, set.vui);
    QCOMPARE(sps.video_full_range_flag == 1, set.fullRange);
    // A cut VUI keeps what came before the cut.
    QCOMPARE(sps.timing_info_present_flag == 1, set.vui && !set.cutShort);
    // The tick was written in full before the cut, yet 0 is expected: timing information counts
    // only when it is complete. The range flag ahead of it survives.
    QCOMPARE(sps.num_units_in_tick, set.cutShort ? 0u : set.unitsInTick);
    QCOMPARE(sps.time_scale, set.cutShort ? 0u : set.timeScale);
}

void TestH264ParameterSets::refusedUnits_data()
{
    QTest::addColumn<QByteArray>("unit");
    const QByteArray good = writeSet(Written());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a picture parameter set") << QByteArray("\x68\xce\x38\x80", 4);
    QTest::newRow("header only") << good.left(1);
    // Header, profile, constraints and level fill four bytes; the other two end inside
    // max_num_ref_frames, right before the width.
    QTest::newRow("ends before the picture size") << good.left(6);
    Written chroma;
    chroma.chroma = 4;
    QTest::newRow("chroma format 4") << writeSet(chroma);
    Written depth;
    // A coded depth of 7 above 8 bits; the standard stops at 6, which is 14 bits.
    depth.lumaDepth = 15;
    QTest::newRow("15-bit luma") << writeSet(depth);
    Written poc;
    poc.pocType = 3;
    QTest::newRow("picture order type 3") << writeSet(poc);
    Written wide;
    wide.widthMbs = 5000;
    QTest::newRow("5000 macroblocks wide") << writeSet(wide);
    // The front is the same set that is valid by itself, so the length is the only reason to
    // refuse.
    QTest::newRow("longer than any set") << good + QByteArray(5000, '\x55');
}

void TestH264ParameterSets::refusedUnits()
{
    QFETCH(QByteArray, unit);
    h264_seq_par_set_s sps;
    // A value no stream can produce, since profile_idc has 8 bits. Finding it again after the call
    // shows that a refused unit did not overwrite this field.
    sps.profile_idc = 1234;
    QVERIFY(!readSequenceParameterSet(reinterpret_cast<const uint8_t *>(unit.constData()), size_t(unit.size()), &sps));
    QCOMPARE(sps.profile_idc, 1234u);
}

QTEST_GUILESS_MAIN(TestH264ParameterSets)
#include "tst_h264parametersets.moc"
