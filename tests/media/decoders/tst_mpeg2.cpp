/*
 * Checks the MPEG-2 picture header parser in Media::Mpeg2 against streams encoded by the ffmpeg
 * tool and against short byte strings built by hand. Encoded streams are cut into access units by
 * libavcodec's parser, whose picture type and field order serve as the reference for the header
 * parsed from the same bytes. The tests create a MessageCapture before parsing, so they can
 * compare the parser's warnings as well as its results. Shortened units and hand-made pictures
 * cover missing and incomplete headers.
 */
#include "media/decoders/Mpeg2.h"

#include "MessageCapture.h"
#include "util/mem/BlockRef.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct AccessUnit
{
    QByteArray bytes;
    int pictType = 0; // libavcodec's: 1 I, 2 P, 3 B
    int fieldOrder = AV_FIELD_UNKNOWN;
};

// Makes a stream with the ffmpeg tool; empty on failure.
QByteArray makeStream(const QString &dir, const QStringList &codecArguments, const QString &format)
{
    // The name depends on the format alone, so rows with the same format write the same file, and
    // -y lets the later one replace it.
    const QString path = dir + "/stream." + format;
    QStringList arguments
        = {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=176x144:rate=25", "-frames:v", "30"};
    arguments << codecArguments << "-f" << format << path;
    QProcess ffmpeg;
    ffmpeg.start(ZUREDI_FFMPEG, arguments);
    // waitForFinished() is also false when the program could not be started, so that case ends
    // here too. The limit is 60 seconds.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// libavcodec's parser cuts the access units and tells each one's picture type and field order.
QList<AccessUnit> accessUnits(const QByteArray &stream, AVCodecID codec)
{
    QList<AccessUnit> units;
    AVCodecParserContext *parser = av_parser_init(codec);
    AVCodecContext *context = avcodec_alloc_context3(nullptr);
    const auto *data = reinterpret_cast<const uint8_t *>(stream.constData());
    int left = stream.size();
    bool flushed = false;
    // A call with no bytes left tells the parser that the stream has ended and makes it hand over
    // the unit it still holds. So flushed is taken from left before the subtraction: the round
    // that uses up the last bytes is followed by one more. An empty stream gets just that one call
    // and gives no units.
    while (!flushed) {
        uint8_t *out = nullptr;
        int outSize = 0;
        const int used
            = av_parser_parse2(parser, context, &out, &outSize, data, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        flushed = left == 0;
        data += used;
        left -= used;
        // outSize stays 0 while a unit is incomplete. The bytes are copied because out is not ours
        // to keep beyond the next call.
        if (outSize > 0)
            units << AccessUnit {
                QByteArray(reinterpret_cast<const char *>(out), outSize), parser->pict_type, parser->field_order};
    }
    avcodec_free_context(&context);
    av_parser_close(parser);
    return units;
}

Media::FrameType expectedType(int pictType)
{
    switch (pictType) {
    case 1:
        return Media::FrameTypeI;
    case 2:
        return Media::FrameTypeP;
    case 3:
        return Media::FrameTypeB;
    default:
        return Media::FrameTypeUnknown;
    }
}

// The copied bytes last only until this returns, so whatever callers ask of the header later must
// have been read during construction.
Media::Mpeg2 parse(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    const Mem::BlockRef block = Mem::BlockRef::unowned(copy.data(), copy.size());
    return Media::Mpeg2(block.constSection());
}

// The parser's own warnings; the bit reader below it reports running out of data its own way.
QStringList mpegWarnings(const MessageCapture &capture)
{
    return capture.warnings().filter(QRegularExpression("^Mpeg2"));
}

QByteArray startCode(int code)
{
    // The explicit length keeps the zero bytes; without it the literal would end at the first one.
    return QByteArray("\x00\x00\x01", 3) + char(code);
}

// A picture header of the given coding type, then extensions with the given identifiers;
// a picture coding extension (identifier 8) carries the progressive flag.
QByteArray handMade(int codingType, const QList<int> &extensions, bool progressive)
{
    // The filler byte 0x11 cannot form a start code, which needs two zero bytes.
    QByteArray bytes = startCode(0xB3) + QByteArray(8, '\x11') + startCode(0x00);
    bytes += char(0x00);
    // A 10-bit temporal reference comes first, so the coding type lies in bits 5 to 3 of the
    // second byte: type 3 gives 0x18.
    bytes += char((codingType & 7) << 3);
    bytes += QByteArray(2, '\0');
    for (int identifier : extensions) {
        bytes += startCode(0xB5);
        bytes += char(identifier << 4);
        bytes += QByteArray(2, '\0');
        bytes += char(0xFF); // the eight flags before progressive_frame
        // The flag differs from a neighbour in either case: with false, a reader one bit early
        // finds a 1, and with true, a reader one bit late finds a 0.
        bytes += char(progressive ? 0x80 : 0x00);
    }
    return bytes + startCode(0x01) + QByteArray(8, '\0');
}

} // namespace

class TestMpeg2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void encodedStreams_data();
    void encodedStreams();
    void truncatedAfterEachStartCode();
    void handMadePictures_data();
    void handMadePictures();

private:
    QTemporaryDir m_dir;
};

void TestMpeg2::initTestCase()
{
    // When this check fails, Qt Test runs none of the test functions, so the encoding tests can
    // rely on the directory.
    QVERIFY(m_dir.isValid());
}

void TestMpeg2::encodedStreams_data()
{
    QTest::addColumn<QStringList>("codecArguments");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("mpeg1");
    // Up to two B pictures between the others, over 30 frames, supply all three picture types that
    // encodedStreams() asks for at its end.
    QTest::newRow("progressive long GOP")
        << QStringList {"-c:v", "mpeg2video", "-g", "12", "-bf", "2"} << "mpeg2video" << false;
    QTest::newRow("interlaced long GOP") << QStringList {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-flags",
        "+ilme+ildct", "-top", "1"} << "mpeg2video"
                                         << false;
    QTest::newRow("mpeg-1") << QStringList {"-c:v", "mpeg1video", "-g", "12", "-bf", "2"} << "mpeg1video" << true;
}

void TestMpeg2::encodedStreams()
{
    QFETCH(QStringList, codecArguments);
    QFETCH(QString, format);
    QFETCH(bool, mpeg1);
    const QByteArray stream = makeStream(m_dir.path(), codecArguments, format);
    QVERIFY(!stream.isEmpty());
    const QList<AccessUnit> units = accessUnits(stream, mpeg1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
    QCOMPARE(units.size(), 30);

    QSet<int> typesSeen;
    for (int i = 0; i < units.size(); ++i) {
        // A new capture for each unit keeps the warnings of earlier pictures out of the
        // comparison.
        MessageCapture capture;
        const Media::Mpeg2 header = parse(units.at(i).bytes);
        const QByteArray where = QByteArray::number(i);
        QVERIFY2(header.frameType() == expectedType(units.at(i).pictType), where);
        typesSeen << header.frameType();
        // MPEG-1 has no picture coding extension, so the header is invalid, yet the frame type
        // checked above is still usable.
        if (mpeg1) {
            QVERIFY2(!header.isValid(), where);
            QCOMPARE(mpegWarnings(capture), QStringList {"Mpeg2: no picture coding extension found"});
        } else {
            QVERIFY2(header.isValid(), where);
            QCOMPARE(header.isProgressive(), units.at(i).fieldOrder == AV_FIELD_PROGRESSIVE);
            QVERIFY(mpegWarnings(capture).isEmpty());
        }
    }
    QCOMPARE(typesSeen, (QSet<int> {Media::FrameTypeI, Media::FrameTypeP, Media::FrameTypeB}));
}

void TestMpeg2::truncatedAfterEachStartCode()
{
    const QByteArray stream = makeStream(m_dir.path(), {"-c:v", "mpeg2video", "-g", "12", "-bf", "2"}, "mpeg2video");
    const QList<AccessUnit> units = accessUnits(stream, AV_CODEC_ID_MPEG2VIDEO);
    // This also stops the test when encoding failed, before first() is called on an empty list.
    QVERIFY(units.size() > 1);
    const QByteArray first = units.first().bytes; // sequence header, extension, GOP, I picture
    const int picture = first.indexOf(startCode(0x00));
    // The search starts at the picture because the sequence extension before it uses the same
    // start code.
    const int extension = first.indexOf(startCode(0xB5), picture);
    QVERIFY(picture > 0 && extension > picture);

    QList<int> cuts;
    // Each of these cuts keeps one start code whole with nothing behind it: a code at offset 0
    // gives a cut of 4 bytes.
    for (int at = first.indexOf(QByteArray("\x00\x00\x01", 3)); at >= 0;
         at = first.indexOf(QByteArray("\x00\x00\x01", 3), at + 1))
        cuts << at + 4;
    // Inside the picture coding extension: one byte short of progressive_frame, and just enough.
    cuts << extension + 8 << extension + 9;
    for (int cut : cuts) {
        MessageCapture capture;
        const Media::Mpeg2 header = parse(first.left(cut));
        const QByteArray where = "cut at " + QByteArray::number(cut);
        QString warning;
        // The branches run from the earliest missing part to the latest, so their order matters.
        // The progressive flag is the top bit of the fifth byte after the extension's four-byte
        // start code, at offset extension + 8, so extension + 9 bytes are the fewest that give a
        // valid header.
        if (cut < picture + 4)
            warning = "Mpeg2: no picture header found";
        else if (cut == picture + 4)
            warning = "Mpeg2: failed to parse picture header";
        else if (cut < extension + 9)
            warning = "Mpeg2: no picture coding extension found";
        QVERIFY2(header.isValid() == warning.isEmpty(), where);
        QVERIFY2(mpegWarnings(capture) == (warning.isEmpty() ? QStringList() : QStringList {warning}),
            where + " " + capture.warnings().join("|").toUtf8());
        QVERIFY2(header.frameType() == (cut > picture + 4 ? Media::FrameTypeI : Media::FrameTypeUnknown), where);
    }
}

void TestMpeg2::handMadePictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("frameType");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QStringList>("warnings");

    // Identifier 3 comes first, so the parser has to carry on to the second extension to find 8.
    QTest::newRow("quant matrix extension passed over")
        << handMade(3, {3, 8}, true) << true << int(Media::FrameTypeB) << true << QStringList();
    QTest::newRow("interlaced P") << handMade(2, {8}, false) << true << int(Media::FrameTypeP) << false
                                  << QStringList();
    // A coding type without a frame type of its own leaves the header valid: the type is 0 and a
    // warning names the code.
    QTest::newRow("D picture") << handMade(4, {8}, true) << true << 0 << true
                               << QStringList {"Mpeg2::frameType: unhandled coding type 4"};
    QTest::newRow("coding type 0") << handMade(0, {8}, false) << true << 0 << false
                                   << QStringList {"Mpeg2::frameType: unhandled coding type 0"};
    // These extensions have the progressive bit set at the same position, so the expected false
    // shows that the identifier decides whether it counts.
    QTest::newRow("only other extensions") << handMade(1, {2, 3}, true) << false << int(Media::FrameTypeI) << false
                                           << QStringList {"Mpeg2: no picture coding extension found"};
    QTest::newRow("empty") << QByteArray() << false << 0 << false << QStringList {"Mpeg2: no picture header found"};
}

void TestMpeg2::handMadePictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(int, frameType);
    QFETCH(bool, progressive);
    QFETCH(QStringList, warnings);
    MessageCapture capture;
    const Media::Mpeg2 header = parse(bytes);
    QCOMPARE(header.isValid(), valid);
    QCOMPARE(int(header.frameType()), frameType);
    QCOMPARE(header.isProgressive(), progressive);
    // Compared last, because some expected messages concern frameType(), which is called just once
    // above.
    QCOMPARE(mpegWarnings(capture), warnings);
}

QTEST_GUILESS_MAIN(TestMpeg2)
#include "tst_mpeg2.moc"
