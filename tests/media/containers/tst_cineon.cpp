/*
 * Runs DPX and Cineon stills through Cineon::loadImage and checks pixels, encodings, timecodes and
 * warnings against values worked out separately. Hand-made stills start as a 2048-byte Header
 * filled by dpxHeader or cineonHeader, get packed pixel words appended, and go to loadBytes, which
 * writes them to one reused file and loads it. Stills from external tools are made with run and
 * read from their own paths. A refused file shows as a StillImageMetadata with a null picture. The
 * transfer table and the 4:2:2 unpacking are also called directly, so a wrong pixel can be traced
 * to its stage.
 */
#include "MessageCapture.h"
#include "media/containers/Cineon.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

// Stills are made at test time by ImageMagick's convert tool (big-endian DPX) and by the ffmpeg tool
// (DPX in either byte order); libavcodec's dpx decoder, through the ffmpeg tool, is the oracle for
// their pixels. Cineon is checked against hand-made files and the transfer table's anchors.
namespace {

// False covers a program that can't be started, one that runs longer than 60 seconds, a crash and
// a non-zero exit code. After a timeout the process is killed when the QProcess is destroyed.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An empty result can mean either an empty file or one that couldn't be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates, so nothing is left of a longer earlier file with the same name.
// The QFile destructor flushes and closes before the caller goes on to read the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The still's RGB samples as libavcodec decodes them into the file's own depth, red, green and blue
// of each pixel in turn; empty on failure.
QVector<int> decodedByLibavcodec(const QString &path, int bits, int width, int height)
{
    const QString raw = path + ".raw";
    // The output format has the same depth as the file, so no scaling blurs the comparison.
    // Ten-bit samples come out as separate planes of 16-bit words, the other two depths as
    // interleaved RGB.
    const QString format = bits == 8 ? "rgb24" : bits == 16 ? "rgb48le" : "gbrp10le";
    if (!run(ZUREDI_FFMPEG, {"-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", format, raw}))
        return {};
    const QByteArray bytes = readFile(raw);
    const int pixels = width * height;
    // Three bytes per pixel at 8 bits, otherwise three 16-bit samples in either layout. A 38x22
    // picture has 836 pixels, so 10 bits must give 5016 bytes. This check also catches a missing
    // output file and keeps the loops below inside the buffer.
    if (bytes.size() != pixels * (bits == 8 ? 3 : 6))
        return {};
    QVector<int> samples(pixels * 3);
    // The index counts 16-bit samples, not bytes.
    const auto le16 = [&](int index) { return int(qFromLittleEndian<quint16>(bytes.constData() + 2 * index)); };
    // Planar samples are gathered back into R, G, B order. With 836 pixels, the red sample of
    // pixel i is at index 2 * 836 + i, its green one at i and its blue one at 836 + i.
    for (int i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
            if (bits == 8)
                samples[3 * i + c] = quint8(bytes[3 * i + c]);
            else if (bits == 16)
                samples[3 * i + c] = le16(3 * i + c);
            else // planes G, B, R
                samples[3 * i + c] = le16((c == 0 ? 2 : c == 1 ? 0 : 1) * pixels + i);
        }
    }
    return samples;
}

// Writes big- or little-endian fields into a 2048-byte header.
struct Header
{
    // Starts zeroed, so a field that a test doesn't set reads as 0. The size has to stay 2048,
    // since the builders store that number as the start of the image data.
    QByteArray bytes = QByteArray(2048, 0);
    // Has to be set before any field is written: word converts at once, and a later change does
    // not convert the fields already stored.
    bool bigEndian = true;

    void word(int offset, quint32 value)
    {
        if (bigEndian)
            qToBigEndian(value, bytes.data() + offset);
        else
            qToLittleEndian(value, bytes.data() + offset);
    }
    void real(int offset, float value)
    {
        // The bits of the float are copied unchanged, then stored by word so that they follow the
        // header's byte order.
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        word(offset, bits);
    }
    void byte(int offset, quint8 value) { bytes[offset] = char(value); }
    // Packs a pixel word in the header's byte order, for appending after the header.
    QByteArray packWord(quint32 value) const
    {
        QByteArray b(4, 0);
        if (bigEndian)
            qToBigEndian(value, b.data());
        else
            qToLittleEndian(value, b.data());
        return b;
    }
};

// The magic number is what tells the reader the byte order. Sizes are cast to unsigned, so -1 is
// stored as 0xFFFFFFFF. The transfer byte at 801 stays 0 unless the caller sets it; 3 there
// selects the logarithmic table.
Header dpxHeader(int width, int height, int descriptor, int bits, bool bigEndian = true)
{
    Header h;
    h.bigEndian = bigEndian;
    h.bytes.replace(0, 4, bigEndian ? "SDPX" : "XPDS");
    h.word(4, 2048);
    h.word(772, quint32(width));
    h.word(776, quint32(height));
    h.byte(800, quint8(descriptor));
    h.byte(803, quint8(bits));
    return h;
}

// Writes big-endian fields, as Header does by default. For a little-endian file the caller has to
// switch the flag and write the word fields again, as paddingAndLineLength does. Orientation at
// 192 and interleaving at 680 stay 0.
Header cineonHeader(int width, int height, int packing)
{
    Header h;
    h.word(0, 0x802A5FD7);
    h.word(4, 2048);
    h.byte(198, 10);
    h.word(200, quint32(width));
    h.word(204, quint32(height));
    h.byte(681, quint8(packing));
    return h;
}

// Each value has to be at most 1023, or it runs into its neighbour. Shifts 22, 12, 2 leave the two
// lowest bits unused, while 20, 10, 0 leave the two highest. Red 685 alone with the first set
// gives 0xAB400000.
quint32 word10(int red, int green, int blue, int shiftRed, int shiftGreen, int shiftBlue)
{
    return quint32(red) << shiftRed | quint32(green) << shiftGreen | quint32(blue) << shiftBlue;
}

quint32 bgraAt(const Media::Picture &picture, int x, int y)
{
    quint32 value;
    // Rows are found by the plane's own bytes per line, which may be more than 4 times the width.
    // On a little-endian machine the bytes B, G, R, A load as 0xAARRGGBB, the layout that bgra
    // builds.
    std::memcpy(&value, picture.plane(0).mem().constUcharPtr() + y * picture.plane(0).fullBytesPerLine() + 4 * x, 4);
    return value;
}

quint32 bgra(int red, int green, int blue)
{
    // Alpha is fixed at 255, so comparisons also demand an opaque picture: bgra(255, 254, 0) is
    // 0xFFFFFE00.
    return 0xFF000000u | quint32(red) << 16 | quint32(green) << 8 | quint32(blue);
}

// The file name has a neutral extension, so the format has to be recognised from the content. A
// failed write returns the same empty metadata as a refused file.
StillImageMetadata loadBytes(QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("still.bin");
    if (!writeFile(path, bytes))
        return StillImageMetadata();
    return Cineon::loadImage(path);
}

} // namespace

class TestCineon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void dpxAgainstLibavcodec_data();
    void dpxAgainstLibavcodec();
    void byteOrdersGiveTheSamePicture_data();
    void byteOrdersGiveTheSamePicture();
    void transferTableAnchors_data();
    void transferTableAnchors();
    void cineonPackings_data();
    void cineonPackings();
    void unsupportedForms_data();
    void unsupportedForms();
    void paddingAndLineLength_data();
    void paddingAndLineLength();
    void yuv422TenBit();
    void yuvTriplesFromGroup();
    void startTimecode_data();
    void startTimecode();
    void implausibleSizesAreRefusedBeforeAllocating_data();
    void implausibleSizesAreRefusedBeforeAllocating();
    void truncatedFiles_data();
    void truncatedFiles();
    void decimationSteps();

private:
    // Holds still.bin, which each loadBytes call overwrites, next to the files made by the
    // external tools.
    QTemporaryDir m_dir;
};

// The bits column picks the reference format and the way pixels are compared; encoding is what the
// loader must report. Both tools and both byte orders appear, so agreement doesn't depend on the
// habits of a single writer.
void TestCineon::dpxAgainstLibavcodec_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("bits");
    QTest::addColumn<Media::VideoEncoding>("encoding");

    const QStringList ffmpegHead = {
        "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=38x22", "-frames:v", "1", "-c:v", "dpx", "-pix_fmt"};
    QTest::newRow("convert 8 bits") << "/usr/bin/convert" << QStringList {"rose:", "-depth", "8"} << 8
                                    << Media::VideoEncoding::dpxRgb8();
    QTest::newRow("convert 10 bits") << "/usr/bin/convert" << QStringList {"rose:", "-depth", "10"} << 10
                                     << Media::VideoEncoding::dpxRgb10();
    QTest::newRow("convert 16 bits") << "/usr/bin/convert" << QStringList {"rose:", "-depth", "16"} << 16
                                     << Media::VideoEncoding::dpxRgb16();
    QTest::newRow("ffmpeg 10 bits little-endian")
        << ZUREDI_FFMPEG << (ffmpegHead + QStringList {"gbrp10le"}) << 10 << Media::VideoEncoding::dpxRgb10();
    QTest::newRow("ffmpeg 10 bits big-endian")
        << ZUREDI_FFMPEG << (ffmpegHead + QStringList {"gbrp10be"}) << 10 << Media::VideoEncoding::dpxRgb10();
    QTest::newRow("ffmpeg 16 bits little-endian")
        << ZUREDI_FFMPEG << (ffmpegHead + QStringList {"rgb48le"}) << 16 << Media::VideoEncoding::dpxRgb16();
    QTest::newRow("ffmpeg 8 bits little-endian")
        << ZUREDI_FFMPEG << (ffmpegHead + QStringList {"rgb24"}) << 8 << Media::VideoEncoding::dpxRgb8();
}

void TestCineon::dpxAgainstLibavcodec()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, bits);
    QFETCH(Media::VideoEncoding, encoding);

    // Naming the file after the row keeps the rows from overwriting each other; spaces are
    // replaced to keep the name simple.
    const QString path = m_dir.filePath(QString("%1.dpx").arg(QTest::currentDataTag()).replace(' ', '_'));
    // The "dpx:" prefix makes convert write DPX; ffmpeg gets the plain path, since its codec is
    // already among the arguments.
    QVERIFY(run(program, arguments << (program.endsWith("convert") ? "dpx:" + path : path)));
    const QByteArray file = readFile(path);
    // The transfer is read from the file itself, because the tools may mark their output
    // differently. It is a single byte, so the file's byte order doesn't matter.
    const Cineon::CineonFileBase::PixelTransfer transfer
        = file.at(801) == 3 ? Cineon::CineonFileBase::Logarithmic : Cineon::CineonFileBase::Linear;
    const auto table = Cineon::CineonFileBase::transferTable(transfer);

    const StillImageMetadata still = Cineon::loadImage(path);
    QCOMPARE(still.fileType, Util::FileType::dpx());
    QCOMPARE(still.encoding.intId(), encoding.intId());
    const Media::Picture &picture = still.picture.picture();
    QCOMPARE(still.encoding.pixelPacking(), picture.pixelPacking());
    const int width = picture.fullSize().width();
    const int height = picture.fullSize().height();
    const QVector<int> reference = decodedByLibavcodec(path, bits, width, height);
    QVERIFY(!reference.isEmpty());
    const unsigned char *pixels = picture.plane(0).mem().constUcharPtr();
    const int stride = picture.plane(0).fullBytesPerLine();
    // Exact: every sample is libavcodec's, through the transfer table for 10 bits.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Reference samples are packed without line padding, whereas the picture's rows
                // are addressed through its stride.
                const int ref = reference[(y * width + x) * 3 + c];
                int ours = 0;
                int theirs = 0;
                if (bits == 8) {
                    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingRGB);
                    ours = pixels[y * stride + 3 * x + c];
                    theirs = ref;
                } else if (bits == 16) {
                    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingRGB16);
                    quint16 sample;
                    // The loader must deliver 16-bit samples in the machine's own byte order,
                    // whatever order the file used.
                    std::memcpy(&sample, pixels + y * stride + 6 * x + 2 * c, 2);
                    ours = sample;
                    theirs = ref;
                } else {
                    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingBGRA);
                    // In memory a BGRA pixel starts with blue, so red (c = 0) is at offset 2 and
                    // blue (c = 2) at offset 0.
                    ours = pixels[y * stride + 4 * x + 2 - c];
                    // The 10-bit reference goes through the same table that the loader should use,
                    // giving 8 bits. The table itself is therefore not tested here;
                    // transferTableAnchors does that.
                    theirs = table[ref];
                }
                if (ours != theirs)
                    QFAIL(qPrintable(QString("pixel %1,%2 component %3: %4, libavcodec %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(c)
                                         .arg(ours)
                                         .arg(theirs)));
            }
        }
    }
}

void TestCineon::byteOrdersGiveTheSamePicture_data()
{
    QTest::addColumn<QString>("bigEndianFormat");
    QTest::addColumn<QString>("littleEndianFormat");
    QTest::newRow("10 bits") << "gbrp10be"
                             << "gbrp10le";
    QTest::newRow("16 bits") << "rgb48be"
                             << "rgb48le";
}

void TestCineon::byteOrdersGiveTheSamePicture()
{
    QFETCH(QString, bigEndianFormat);
    QFETCH(QString, littleEndianFormat);
    QByteArray pictures[2];
    int index = 0;
    for (const QString &format : {bigEndianFormat, littleEndianFormat}) {
        const QString path = m_dir.filePath(format + ".dpx");
        QVERIFY(run(ZUREDI_FFMPEG,
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=40x20", "-frames:v", "1", "-c:v", "dpx",
                "-pix_fmt", format, path}));
        // Confirms that the tool really wrote both byte orders; otherwise two equal files would
        // pass without testing anything.
        QCOMPARE(readFile(path).left(4), QByteArray(index == 0 ? "SDPX" : "XPDS"));
        const StillImageMetadata still = Cineon::loadImage(path);
        QVERIFY(!still.picture.picture().isNull());
        const Mem::Section mem = still.picture.mem();
        // The constructor makes a deep copy, which is needed because the still is gone before the
        // two pictures are compared.
        pictures[index++] = QByteArray(mem.constCharPtr(), int(mem.size()));
    }
    QCOMPARE(pictures[0], pictures[1]);
}

// Codes are 10-bit, values 8-bit. On the logarithmic curve everything up to 95 is 0 and everything
// from 685 is 255. The linear row for 512 pins the rounding: 512 * 255 / 1023 is 127.6, which must
// become 128 and not 127.
void TestCineon::transferTableAnchors_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    const int log = Cineon::CineonFileBase::Logarithmic;
    const int linear = Cineon::CineonFileBase::Linear;
    QTest::newRow("log 0") << log << 0 << 0;
    QTest::newRow("log 94") << log << 94 << 0;
    QTest::newRow("log 95, reference black") << log << 95 << 0;
    QTest::newRow("log 96") << log << 96 << 0;
    QTest::newRow("log 684") << log << 684 << 254;
    QTest::newRow("log 685, reference white") << log << 685 << 255;
    QTest::newRow("log 1023") << log << 1023 << 255;
    QTest::newRow("linear 0") << linear << 0 << 0;
    QTest::newRow("linear 512") << linear << 512 << 128;
    QTest::newRow("linear 1023") << linear << 1023 << 255;
}

void TestCineon::transferTableAnchors()
{
    QFETCH(int, transfer);
    QFETCH(int, code);
    QFETCH(int, value);
    const auto table = Cineon::CineonFileBase::transferTable(Cineon::CineonFileBase::PixelTransfer(transfer));
    QCOMPARE(int(table[code]), value);
    // The anchors fix only a few points, so this checks that the curve between them never falls.
    for (int j = 1; j < 1024; ++j)
        QVERIFY(table[j] >= table[j - 1]);
}

// The two packings differ only in where the three 10-bit values sit in a word, so the same picture
// is expected from both.
void TestCineon::cineonPackings_data()
{
    QTest::addColumn<int>("packing");
    QTest::addColumn<QList<int>>("shifts");
    QTest::newRow("packing 5") << 5 << QList<int> {22, 12, 2};
    QTest::newRow("packing 6") << 6 << QList<int> {20, 10, 0};
}

void TestCineon::cineonPackings()
{
    QFETCH(int, packing);
    QFETCH(QList<int>, shifts);
    Header h = cineonHeader(3, 2, packing);
    // Code values whose logarithmic 8-bit values are known: below black, white, and in between.
    const int codes[6][3] = {{0, 95, 685}, {1023, 684, 96}, {685, 0, 0}, {0, 685, 0}, {0, 0, 685}, {684, 684, 684}};
    QByteArray file = h.bytes;
    // Six words in reading order fill two lines of three pixels. The second one, codes 1023, 684
    // and 96, must come out at x = 1, y = 0 as 255, 254 and 0.
    for (const auto &c : codes)
        file += h.packWord(word10(c[0], c[1], c[2], shifts[0], shifts[1], shifts[2]));
    MessageCapture capture;
    const StillImageMetadata still = loadBytes(m_dir, file);
    QCOMPARE(still.fileType, Util::FileType::cin());
    QCOMPARE(still.encoding.intId(), Media::VideoEncoding::cineon().intId());
    const Media::Picture &picture = still.picture.picture();
    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingBGRA);
    QCOMPARE(picture.fullSize(), Media::FrameSize(3, 2));
    QCOMPARE(bgraAt(picture, 0, 0), bgra(0, 0, 255));
    QCOMPARE(bgraAt(picture, 1, 0), bgra(255, 254, 0));
    QCOMPARE(bgraAt(picture, 2, 0), bgra(255, 0, 0));
    QCOMPARE(bgraAt(picture, 0, 1), bgra(0, 255, 0));
    QCOMPARE(bgraAt(picture, 1, 1), bgra(0, 0, 255));
    QCOMPARE(bgraAt(picture, 2, 1), bgra(254, 254, 254));
    QCOMPARE(capture.warnings(), QStringList());
}

// An empty warning means that the file must be refused silently. The 64 pixel bytes are more than
// these small pictures need, so a refusal comes from the header and not from missing data.
void TestCineon::unsupportedForms_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("warning");

    const QByteArray pixels(64, '\x40');
    QTest::newRow("cineon packing 4") << cineonHeader(2, 2, 4).bytes + pixels << QString();
    Header orientation = cineonHeader(2, 2, 5);
    orientation.byte(192, 2);
    QTest::newRow("cineon orientation 2") << orientation.bytes + pixels << QString();
    Header interleave = cineonHeader(2, 2, 5);
    interleave.byte(680, 1);
    QTest::newRow("cineon line interleaved") << interleave.bytes + pixels << QString();
    Header eightBit = cineonHeader(2, 2, 5);
    eightBit.byte(198, 8);
    QTest::newRow("cineon 8 bits") << eightBit.bytes + pixels << QString();
    QTest::newRow("cineon no width") << cineonHeader(0, 2, 5).bytes + pixels << QString();
    QTest::newRow("dpx 12 bits") << dpxHeader(2, 2, 50, 12).bytes + pixels << "No encoding for bit depth 12";
    QTest::newRow("dpx rgba") << dpxHeader(2, 2, 51, 10).bytes + pixels
                              << "DPXFile::load: is unsupported colour format";
    QTest::newRow("dpx 4:2:2 8 bits") << dpxHeader(6, 1, 100, 8).bytes + pixels
                                      << "DPXFile::loadYUV() bit-depth unsupported";
    Header seek = dpxHeader(2, 2, 50, 10);
    // The offset is 2147483632, and the 16 bytes of a 2x2 picture bring the end to 2147483648, one
    // more than a signed 32-bit integer can hold. The range check has to survive that sum.
    seek.word(4, 0x7FFFFFF0);
    QTest::newRow("dpx image data far past the end")
        << seek.bytes + pixels << "DPXFile::loadRGB: image data of 16 bytes at 2147483632 runs past the end";
    // Longer than a whole header, so it is the magic number and not the length that rules it out.
    QTest::newRow("neither magic") << QByteArray("GIF89a") + QByteArray(2048, 0) << QString();
}

void TestCineon::unsupportedForms()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, warning);
    MessageCapture capture;
    // A refused file must leave the type and the encoding null as well as the picture, so that
    // callers never see a half-filled result.
    const StillImageMetadata still = loadBytes(m_dir, file);
    QVERIFY(still.picture.picture().isNull());
    QVERIFY(still.fileType.isNull());
    QVERIFY(still.encoding.isNull());
    if (warning.isEmpty())
        QCOMPARE(capture.warnings(), QStringList());
    else
        QVERIFY2(capture.mentions(warning), qPrintable(capture.warnings().join('\n')));
}

// A line of two pixels takes 8 bytes, and lineBytes adds the padding that the loader should
// honour. Two bytes are honoured and give 10. The undefined marker and a padding of 4 are both
// ignored and leave 8.
void TestCineon::paddingAndLineLength_data()
{
    QTest::addColumn<quint32>("padding");
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<bool>("littleEndian");
    QTest::newRow("none") << quint32(0) << 8 << false;
    QTest::newRow("two bytes") << quint32(2) << 10 << false;
    QTest::newRow("two bytes, little-endian") << quint32(2) << 10 << true;
    QTest::newRow("undefined 0xFFFFFFFF ignored") << quint32(0xFFFFFFFF) << 8 << false;
    QTest::newRow("four bytes ignored") << quint32(4) << 8 << true;
}

void TestCineon::paddingAndLineLength()
{
    QFETCH(quint32, padding);
    QFETCH(int, lineBytes);
    QFETCH(bool, littleEndian);
    for (const bool dpx : {true, false}) {
        Header h = dpx ? dpxHeader(2, 2, 50, 10, !littleEndian) : cineonHeader(2, 2, 5);
        // cineonHeader has already stored its words big-endian, so each of them is written again
        // in the new order. The single-byte fields need no change.
        if (!dpx && littleEndian) {
            h.bigEndian = false;
            h.word(0, 0x802A5FD7);
            h.word(4, 2048);
            h.word(200, 2);
            h.word(204, 2);
        }
        h.word(dpx ? 812 : 684, padding);
        h.byte(801, 3); // DPX: logarithmic, as Cineon always is
        QByteArray file = h.bytes;
        for (int line = 0; line < 2; ++line) {
            file += h.packWord(word10(685, 0, 0, 22, 12, 2)) + h.packWord(word10(0, 685, 0, 22, 12, 2));
            // The padding is all ones, which would decode as white. If the loader got the line
            // length wrong, the second line would no longer start with red.
            file += QByteArray(lineBytes - 8, '\xFF');
        }
        // Both formats must give the same pixels here, since code 685 maps to 255 and code 0 to 0
        // on the logarithmic curve.
        const StillImageMetadata still = loadBytes(m_dir, file);
        const Media::Picture &picture = still.picture.picture();
        QVERIFY(!picture.isNull());
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(bgraAt(picture, 0, y), bgra(255, 0, 0));
            QCOMPARE(bgraAt(picture, 1, y), bgra(0, 255, 0));
        }
    }
}

void TestCineon::yuv422TenBit()
{
    // Six pixels: white and black, then a grey pair, then a saturated red pair.
    Header h = dpxHeader(6, 1, 100, 10, false);
    QByteArray file = h.bytes;
    const quint32 groupWords[4] = {word10(512, 1023, 512, 22, 12, 2), word10(0, 512, 512, 22, 12, 2),
        word10(0, 512, 512, 22, 12, 2), word10(0, 1023, 1023, 22, 12, 2)};
    // Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5; always big-endian words.
    for (quint32 w : groupWords) {
        // Written without packWord, which would follow this header's little-endian setting.
        QByteArray b(4, 0);
        qToBigEndian(w, b.data());
        file += b;
    }
    MessageCapture capture(MessageCapture::PassOn);
    const StillImageMetadata still = loadBytes(m_dir, file);
    QCOMPARE(still.encoding.intId(), Media::VideoEncoding::dpxYuv10().intId());
    const Media::Picture &picture = still.picture.picture();
    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingUnnamed37);
    QCOMPARE(picture.fullSize(), Media::FrameSize(6, 1));
    // The picture holds three 16-bit words per pixel in machine order, with no alpha.
    const quint16 *words = reinterpret_cast<const quint16 *>(picture.plane(0).mem().constUcharPtr());
    // Independent oracle: the single-precision matrix, truncated and clamped, 10 bits at the top.
    const int ys[6] = {1023, 0, 512, 512, 0, 1023};
    const int cbs[3] = {512, 512, 512};
    const int crs[3] = {512, 0, 1023};
    for (int x = 0; x < 6; ++x) {
        const float y = ys[x] / 1023.0f;
        const float cb = (cbs[x / 2] - 512) / 1023.0f;
        const float cr = (crs[x / 2] - 512) / 1023.0f;
        const float rgb[3]
            = {(y + 1.403f * cr) * 1023.0f, (y - 0.344f * cb - 0.714f * cr) * 1023.0f, (y + 1.77f * cb) * 1023.0f};
        for (int c = 0; c < 3; ++c) {
            // Pixel 5 has Y 1023 and Cr 1023. Red comes to about 1740 and is clamped to 1023,
            // while green is 1023 - 0.714 * 511, about 658.1, and is cut to 658. Shifted left by
            // 6, that is stored as 42112.
            const int expected = rgb[c] <= 0 ? 0 : rgb[c] >= 1023 ? 1023 : int(rgb[c]);
            QCOMPARE(int(words[3 * x + c]), expected << 6);
        }
    }
}

void TestCineon::yuvTriplesFromGroup()
{
    unsigned char group[16];
    // The values 1 to 12 are all different, so a component taken from the wrong slot shows up at
    // once.
    const quint32 words[4] = {word10(1, 2, 3, 22, 12, 2), word10(4, 5, 6, 22, 12, 2), word10(7, 8, 9, 22, 12, 2),
        word10(10, 11, 12, 22, 12, 2)};
    for (int i = 0; i < 4; ++i)
        qToBigEndian(words[i], group + 4 * i);
    const auto triples = Cineon::YUVTriplesFromYUYVBuffer(group);
    // Cb0=1 Y0=2 Cr0=3 Y1=4 Cb1=5 Y2=6 Cr1=7 Y3=8 Cb2=9 Y4=10 Cr2=11 Y5=12
    const int expected[6][3] = {{2, 1, 3}, {4, 1, 3}, {6, 5, 7}, {8, 5, 7}, {10, 9, 11}, {12, 9, 11}};
    // Each pair of pixels shares its chroma: triples 2 and 3 have luma 6 and 8 but both carry Cb 5
    // and Cr 7.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(int(triples[i].y), expected[i][0]);
        QCOMPARE(int(triples[i].cb), expected[i][1]);
        QCOMPARE(int(triples[i].cr), expected[i][2]);
    }
}

// The film rate comes first, and the television rate is used only when the film rate is 0. A
// negative film rate ends the search without a timecode. With a valid rate, an undefined time code
// word still gives a timecode, at frame 0; with no rate there is none at all.
void TestCineon::startTimecode_data()
{
    QTest::addColumn<float>("filmRate");
    QTest::addColumn<float>("televisionRate");
    QTest::addColumn<quint32>("smpte");
    QTest::addColumn<bool>("littleEndian");
    QTest::addColumn<Media::Timecode>("expected");

    const Media::FrameRate fps24 = Media::FrameRate::fromFps(24.0);
    const Media::FrameRate fps25 = Media::FrameRate::fromFps(25.0);
    QTest::newRow("film 24") << 24.0f << 0.0f << 0x01020304u << false << Media::Timecode::fromSMPTE(0x01020304, fps24);
    QTest::newRow("film 24, little-endian")
        << 24.0f << 0.0f << 0x01020304u << true << Media::Timecode::fromSMPTE(0x01020304, fps24);
    QTest::newRow("television 25 when film gives none")
        << 0.0f << 25.0f << 0x10000000u << false << Media::Timecode::fromSMPTE(0x10000000, fps25);
    QTest::newRow("film -1: television not tried") << -1.0f << 25.0f << 0x01020304u << false << Media::Timecode();
    QTest::newRow("undefined time code word")
        << 24.0f << 0.0f << 0xFFFFFFFFu << false << Media::Timecode::fromFrameCount(0, fps24);
    QTest::newRow("no rates") << 0.0f << 0.0f << 0x01020304u << false << Media::Timecode();
}

void TestCineon::startTimecode()
{
    QFETCH(float, filmRate);
    QFETCH(float, televisionRate);
    QFETCH(quint32, smpte);
    QFETCH(bool, littleEndian);
    QFETCH(Media::Timecode, expected);
    // Two 8-bit RGB pixels need 6 bytes, which is exactly what is appended below. The picture has
    // to load even in rows that expect no timecode.
    Header h = dpxHeader(2, 1, 50, 8, !littleEndian);
    h.real(1724, filmRate);
    h.real(1940, televisionRate);
    h.word(1920, smpte);
    const StillImageMetadata still = loadBytes(m_dir, h.bytes + QByteArray(6, '\x11'));
    QVERIFY(!still.picture.picture().isNull());
    // Nullness is compared first, so a timecode that appears where none is expected fails on its
    // own.
    QCOMPARE(still.startTimecode.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(still.startTimecode, expected);
}

// Two different checks are covered. Absurd dimensions are refused by size: 65536 square at 6 bytes
// per pixel would be about 25.8 GB. Dimensions that could be real are refused because the file is
// too short: 8192 square at 4 bytes per pixel needs 268435456 bytes, and 6000x4000 in 4:2:2 needs
// 64000000, as 16 bytes hold 6 pixels.
void TestCineon::implausibleSizesAreRefusedBeforeAllocating_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("warning");
    QTest::newRow("dpx 0xFFFFFFFF square") << dpxHeader(-1, -1, 50, 10).bytes << "DPXFile::load: a picture of";
    QTest::newRow("dpx 65536 square, 16 bits")
        << dpxHeader(65536, 65536, 50, 16).bytes << "DPXFile::load: a picture of";
    QTest::newRow("dpx 8192 square, data missing")
        << dpxHeader(8192, 8192, 50, 10).bytes << "runs past the end of the file";
    QTest::newRow("dpx 4:2:2, data missing") << dpxHeader(6000, 4000, 100, 10).bytes << "runs past the end of the file";
    QTest::newRow("cineon 0xFFFFFFFF square") << cineonHeader(-1, -1, 5).bytes << "CINFile::load: a picture of";
    QTest::newRow("cineon 8192 square, data missing")
        << cineonHeader(8192, 8192, 5).bytes << "runs past the end of the file";
}

void TestCineon::implausibleSizesAreRefusedBeforeAllocating()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, warning);
    MessageCapture capture;
    // The header is complete and some data follows it, so neither a short header nor an empty
    // image area can be the reason for refusal.
    const StillImageMetadata still = loadBytes(m_dir, header + QByteArray(1024, 0));
    QVERIFY(still.picture.picture().isNull());
    QVERIFY2(capture.mentions(warning), qPrintable(capture.warnings().join('\n')));
}

void TestCineon::truncatedFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("dpx") << "dpx";
    QTest::newRow("cineon") << "cineon";
}

void TestCineon::truncatedFiles()
{
    QFETCH(QString, format);
    QByteArray whole;
    QList<int> cuts;
    if (format == "dpx") {
        const QString path = m_dir.filePath("truncated.dpx");
        QVERIFY(run("/usr/bin/convert", {"rose:", "-depth", "10", "dpx:" + path}));
        whole = readFile(path);
        // Each header block's start and end, then inside the image data.
        cuts = {0, 3, 4, 768, 1408, 1664, 1920, 2047};
    } else {
        Header h = cineonHeader(16, 8, 5);
        whole = h.bytes;
        // Red rises by 8 per pixel up to 127 * 8 = 1016, which still fits in 10 bits.
        for (int i = 0; i < 16 * 8; ++i)
            whole += h.packWord(word10(i * 8, 685, 95, 22, 12, 2));
        cuts = {0, 3, 4, 192, 680, 712, 1024, 2047};
    }
    // Read as big-endian, which holds for both stills made above.
    const int imageStart = qFromBigEndian<quint32>(whole.constData() + 4);
    // These cuts leave no image data, one byte of it, half of it, and all but its last byte. Even
    // the last must be refused, as a partial picture is never returned.
    cuts << imageStart << imageStart + 1 << imageStart + (whole.size() - imageStart) / 2 << whole.size() - 1;

    MessageCapture capture;
    // The whole file has to load first; otherwise the refusals below would prove nothing.
    const StillImageMetadata full = loadBytes(m_dir, whole);
    QVERIFY(!full.picture.picture().isNull());
    for (int cut : cuts) {
        const StillImageMetadata still = loadBytes(m_dir, whole.left(cut));
        QVERIFY2(still.picture.picture().isNull(), qPrintable(QString("cut at %1").arg(cut)));
        QVERIFY(still.fileType.isNull());
    }
    // Bytes after the image data do not matter.
    QVERIFY(!loadBytes(m_dir, whole + QByteArray(100, 'x')).picture.picture().isNull());
}

// The step is 1, 2 or 4 here, and the results fit the smallest power of two that brings the size
// down to the requested one or below. A width of 2047 needs step 2 (1024 pixels), and 777 lines
// need step 4, as step 2 still gives 778. A request of 0 means no reduction.
void TestCineon::decimationSteps()
{
    QBuffer buffer;
    Header h = cineonHeader(2048, 1556, 5);
    // The buffer holds only the header, so the dimensions have to be set by load even though there
    // are no pixels to read.
    buffer.setData(h.bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Cineon::CINFile file(&buffer);
    file.load(Media::FrameSize(), nullptr);
    QCOMPARE(file.getWidth(), 2048);
    QCOMPARE(file.calcPixelStep(0), 1u);
    QCOMPARE(file.calcPixelStep(2048), 1u);
    QCOMPARE(file.calcPixelStep(2047), 2u);
    QCOMPARE(file.calcPixelStep(512), 4u);
    QCOMPARE(file.calcLineStep(1556), 1u);
    QCOMPARE(file.calcLineStep(778), 2u);
    QCOMPARE(file.calcLineStep(777), 4u);
}

QTEST_GUILESS_MAIN(TestCineon)
#include "tst_cineon.moc"
