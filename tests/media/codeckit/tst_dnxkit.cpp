// The kit's DNx library on frames made by ffmpeg: the VC-3 header reader, the frame information,
// the decoders' records and their destinations.
#include "media/codeckit/DnxKit.h"
#include "media/codeckit/Vc3Header.h"

#include "MediaTools.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace Media::CodecKit;

namespace {

// ZUREDI_FFMPEG has to expand to a string literal, since QStringLiteral builds its data at compile
// time and takes no variable.
const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);

// The pointer looks straight into the array's own storage, so it is valid only while that array
// lives and is not changed. constData() does not detach, so a shared frame is not copied on the
// way.
const uint8_t *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

} // namespace

// Qt Test calls initTestCase before the other slots and a slot's _data function before the slot
// itself. The frames are therefore members filled once in initTestCase, and the rows in
// information_data can carry them. The library is likewise initialised there and finalised in
// cleanupTestCase, so the decoders in between are created and deleted while it is up.
class TestDnxKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void information_data();
    void information();
    void truncatedHeader();
    void notAVc3Frame();
    void decoderRecords_data();
    void decoderRecords();
    void otherCompressionId();
    void destinationTooSmall();
    void errorStrings_data();
    void errorStrings();

private:
    // Compressed frames, one picture each. The tests read them in place; notAVc3Frame, which
    // alters bytes, works on its own QByteArray, which detaches at the first write and leaves the
    // member intact.
    QByteArray m_hd1238;
    QByteArray m_hd1242;
    QByteArray m_hr444;
    QByteArray m_hrHqx;
    // Holds ffmpeg's output files and deletes them when the object goes. After initTestCase the
    // tests need only the bytes in memory.
    QTemporaryDir m_dir;
};

// A failed check here makes Qt Test skip the test functions, which is why they use the frames
// without asking whether they are empty.
void TestDnxKit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Returns a bool instead of checking inside: a QVERIFY that fails returns from the function it
    // stands in, so here it would leave only the lambda and the setup would go on without its
    // frame.
    auto make = [this](const QString &name, const QString &size, const QStringList &encoding, QByteArray *frame) {
        const QString path = m_dir.filePath(name);
        // One frame written as rawvideo has no container around it, so the file's bytes are the
        // compressed frame from its first header byte on. That is what the header reader expects
        // at offset 0.
        if (!TestMedia::runTool(ffmpeg,
                QStringList {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25",
                    "-frames:v", "1", "-c:v", "dnxhd"}
                    + encoding + QStringList {"-f", "rawvideo", path}))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        *frame = file.readAll();
        // An empty file counts as a failure too, because later tests index into the frames and
        // copy header bytes from them.
        return !frame->isEmpty();
    };
    QVERIFY(make("1238.dnx", "1920x1080", {"-b:v", "185M", "-pix_fmt", "yuv422p"}, &m_hd1238));
    // The interlaced DCT flag makes the encoder choose an interlaced compression id. This frame
    // supplies the two-field case in information_data and the foreign id in otherCompressionId.
    QVERIFY(make("1242.dnx", "1920x1080", {"-b:v", "120M", "-pix_fmt", "yuv422p", "-flags", "+ildct"}, &m_hd1242));
    QVERIFY(make("444.dnx", "320x180", {"-profile:v", "dnxhr_444", "-pix_fmt", "yuv444p10le"}, &m_hr444));
    QVERIFY(make("hqx.dnx", "320x180", {"-profile:v", "dnxhr_hqx", "-pix_fmt", "yuv422p10le"}, &m_hrHqx));
    QCOMPARE(DNX_Initialize(), 0);
}

void TestDnxKit::cleanupTestCase()
{
    DNX_Finalize();
}

// The fields column follows the scan: the 1080i row expects 2 fields but still the full height of
// 1080, so the reported height is the picture's, not one field's.
void TestDnxKit::information_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<uint>("compressionId");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<uint>("fields");
    QTest::addColumn<uint>("depth");
    QTest::addColumn<int>("is444");
    // Not a boolean in spite of the name: the one-field rows expect 2 and the two-field row
    // expects 1.
    QTest::addColumn<int>("progressive");

    QTest::newRow("DNxHD 1080p") << m_hd1238 << 1238u << QSize(1920, 1080) << 1u << 8u << 0 << 2;
    QTest::newRow("DNxHD 1080i") << m_hd1242 << 1242u << QSize(1920, 1080) << 2u << 8u << 0 << 1;
    QTest::newRow("DNxHR 444") << m_hr444 << 1270u << QSize(320, 180) << 1u << 10u << 1 << 2;
    QTest::newRow("DNxHR HQX") << m_hrHqx << 1271u << QSize(320, 180) << 1u << 10u << 0 << 2;
}

void TestDnxKit::information()
{
    QFETCH(QByteArray, frame);
    QFETCH(uint, compressionId);
    QFETCH(QSize, size);
    QFETCH(uint, fields);
    QFETCH(uint, depth);
    QFETCH(int, is444);
    QFETCH(int, progressive);
    // structSize keeps the value the type gives it. The library checks that field, as the record
    // with a size of 32 in notAVc3Frame shows.
    DNX_CompressedFrameInfo info;
    // -1 is no expected value in the rows, so an output the library forgets to write fails the
    // comparison below.
    int fourth = -1;
    int fifth = -1;
    QCOMPARE(DNX_GetInfoFromCompressedFrame(bytesOf(frame), uint32_t(frame.size()), &info, &fourth, &fifth), 0);
    QCOMPARE(info.compressionID, compressionId);
    QCOMPARE(QSize(int(info.width), int(info.height)), size);
    QCOMPARE(info.fieldCount, fields);
    QCOMPARE(info.bitDepth, depth);
    QCOMPARE(fourth, is444);
    QCOMPARE(fifth, progressive);
}

// Tries the lengths from 0 to one byte below Vc3HeaderBytes, which must be refused, and then
// exactly Vc3HeaderBytes, which must be read. Together they fix the limit from both sides.
void TestDnxKit::truncatedHeader()
{
    Vc3Header header;
    for (size_t size = 0; size < Vc3HeaderBytes; ++size) {
        // A copy of just the bytes, so a read past them is a fault the sanitizer sees.
        std::vector<uint8_t> cut(bytesOf(m_hd1238), bytesOf(m_hd1238) + size);
        // At size 0 the vector's data() may be null, so the reader has to look at the size before
        // it touches a byte. The message names the length that failed.
        QVERIFY2(!readVc3Header(cut.data(), size, &header), qPrintable(QString::number(size)));
        DNX_CompressedFrameInfo info;
        QCOMPARE(DNX_GetInfoFromCompressedFrame(cut.data(), uint32_t(size), &info, nullptr, nullptr),
            int(DNX_ERROR_NOT_VC3));
    }
    std::vector<uint8_t> whole(bytesOf(m_hd1238), bytesOf(m_hd1238) + Vc3HeaderBytes);
    QVERIFY(readVc3Header(whole.data(), whole.size(), &header));
    QCOMPARE(header.compressionId, 1238u);
}

void TestDnxKit::notAVc3Frame()
{
    Vc3Header header;
    QByteArray frame = m_hd1238;
    frame[4] = char(9); // no known header form
    QVERIFY(!readVc3Header(bytesOf(frame), size_t(frame.size()), &header));
    frame = m_hrHqx;
    // Setting the lowest bit makes the byte odd whatever it held before, and an odd number is
    // never a multiple of four.
    frame[3] = char(frame[3] | 1); // a DNxHR header size that is no multiple of four
    QVERIFY(!readVc3Header(bytesOf(frame), size_t(frame.size()), &header));
    DNX_CompressedFrameInfo wrongSize;
    // The frame passed with this record is a good one, so the record's size is what causes the
    // refusal, reported as an argument error and not as a bad frame.
    wrongSize.structSize = 32;
    QCOMPARE(DNX_GetInfoFromCompressedFrame(bytesOf(m_hd1238), uint32_t(m_hd1238.size()), &wrongSize, nullptr, nullptr),
        int(DNX_ERROR_ARGUMENTS));
}

// An empty QSize means that the test leaves width and height unset. The 1238 rows can do so
// because that id has a fixed picture size; 1272 has none, so the same omission is an error there.
void TestDnxKit::decoderRecords_data()
{
    QTest::addColumn<uint>("compressionId");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<uint>("output");
    QTest::addColumn<quint64>("uncompressedSize");
    QTest::addColumn<int>("result");

    QTest::newRow("DNxHD at the frames' size") << 1238u << QSize() << 1u << quint64(38) << 0;
    QTest::newRow("DNxHR with its size") << 1272u << QSize(320, 180) << 1u << quint64(38) << 0;
    QTest::newRow("DNxHR without a size") << 1272u << QSize() << 1u << quint64(38) << int(DNX_ERROR_UNSUPPORTED);
    QTest::newRow("RGB output") << 1270u << QSize(320, 180) << 64u << quint64(38) << 0;
    QTest::newRow("unknown output") << 1238u << QSize() << 7u << quint64(38) << int(DNX_ERROR_UNSUPPORTED);
    QTest::newRow("unknown compression id") << 1299u << QSize() << 1u << quint64(38) << int(DNX_ERROR_UNSUPPORTED);
    QTest::newRow("a record of the wrong size") << 1238u << QSize() << 1u << quint64(40) << int(DNX_ERROR_ARGUMENTS);
}

void TestDnxKit::decoderRecords()
{
    QFETCH(uint, compressionId);
    QFETCH(QSize, size);
    QFETCH(uint, output);
    QFETCH(quint64, uncompressedSize);
    QFETCH(int, result);
    DNX_CompressedParams compressed;
    compressed.compressionID = compressionId;
    // A default QSize is -1 by -1 and so not valid. Without this check the casts would turn -1
    // into 4294967295.
    if (size.isValid()) {
        compressed.width = uint32_t(size.width());
        compressed.height = uint32_t(size.height());
    }
    DNX_UncompressedParams uncompressed;
    uncompressed.outputFormat = output;
    uncompressed.structSize = uncompressedSize;
    DNX_OperationParams operation;
    // Starts as a non-null address that is no decoder, so a failing DNX_CreateDecoder passes the
    // test only if it sets the handle to null itself.
    DnxDecoderHandle *decoder = reinterpret_cast<DnxDecoderHandle *>(&operation);
    QCOMPARE(DNX_CreateDecoder(&compressed, &uncompressed, &operation, &decoder), result);
    // Covers both directions: a handle on success, null on failure. A failed comparison returns
    // here, so the false address above never reaches DNX_DeleteDecoder, while refused rows do pass
    // it null.
    QCOMPARE(decoder != nullptr, result == 0);
    DNX_DeleteDecoder(decoder);
}

// Creation succeeds since no frame is known yet; the mismatch between the decoder's 1243 and the
// frame's 1242 shows only when decoding. The destination has the full 1920 * 1080 * 2 bytes, so
// its size cannot be the reason for the error.
void TestDnxKit::otherCompressionId()
{
    DNX_CompressedParams compressed;
    compressed.compressionID = 1243;
    DNX_UncompressedParams uncompressed;
    DNX_OperationParams operation;
    DnxDecoderHandle *decoder = nullptr;
    QCOMPARE(DNX_CreateDecoder(&compressed, &uncompressed, &operation, &decoder), 0);
    std::vector<uint8_t> picture(1920 * 1080 * 2);
    QCOMPARE(DNX_DecodeFrame(
                 decoder, bytesOf(m_hd1242), picture.data(), uint32_t(m_hd1242.size()), uint32_t(picture.size())),
        int(DNX_ERROR_OTHER_COMPRESSION));
    DNX_DeleteDecoder(decoder);
}

void TestDnxKit::destinationTooSmall()
{
    // A DNxHD decoder takes the frames' size; a destination sized for a smaller picture (the
    // container's) is refused, not written past.
    DNX_CompressedParams compressed;
    compressed.compressionID = 1238;
    DNX_UncompressedParams uncompressed;
    DNX_OperationParams operation;
    DnxDecoderHandle *decoder = nullptr;
    QCOMPARE(DNX_CreateDecoder(&compressed, &uncompressed, &operation, &decoder), 0);
    // 1280 * 720 * 2 is 1843200 bytes, while the 1920x1080 frame needs 4147200 at two bytes a
    // pixel.
    std::vector<uint8_t> small(1280 * 720 * 2);
    QCOMPARE(
        DNX_DecodeFrame(decoder, bytesOf(m_hd1238), small.data(), uint32_t(m_hd1238.size()), uint32_t(small.size())),
        int(DNX_ERROR_BUFFER_TOO_SMALL));
    std::vector<uint8_t> exact(1920 * 1080 * 2);
    QCOMPARE(
        DNX_DecodeFrame(decoder, bytesOf(m_hd1238), exact.data(), uint32_t(m_hd1238.size()), uint32_t(exact.size())),
        0);
    // A frame cut short does not decode.
    QVERIFY(DNX_DecodeFrame(decoder, bytesOf(m_hd1238), exact.data(), 1000, uint32_t(exact.size())) != 0);
    // The handle variable is used again for the next decoder, so this one has to be released first
    // or it would leak.
    DNX_DeleteDecoder(decoder);

    // A DNxHR decoder made for a smaller size scales the frame into it.
    compressed.compressionID = 1271;
    // Half of the frame's 320x180 in both directions. The destination below holds exactly 160 * 90
    // * 2 = 28800 bytes, so the scaled picture must fit without any spare room.
    compressed.width = 160;
    compressed.height = 90;
    QCOMPARE(DNX_CreateDecoder(&compressed, &uncompressed, &operation, &decoder), 0);
    std::vector<uint8_t> scaled(160 * 90 * 2);
    QCOMPARE(
        DNX_DecodeFrame(decoder, bytesOf(m_hrHqx), scaled.data(), uint32_t(m_hrHqx.size()), uint32_t(scaled.size())),
        0);
    DNX_DeleteDecoder(decoder);
}

void TestDnxKit::errorStrings_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << int(DNX_ERROR_OTHER_COMPRESSION) << 100
                           << "the frame's compression id is not the decoder's";
    // Five bytes hold four characters and the closing zero, which leaves "the " with its trailing
    // space.
    QTest::newRow("cut to the buffer") << int(DNX_ERROR_DECODE) << 5 << "the ";
    QTest::newRow("room for the zero only") << int(DNX_ERROR_DECODE) << 1 << "";
    QTest::newRow("unknown code") << -1000 << 100 << "unknown error";
}

void TestDnxKit::errorStrings()
{
    QFETCH(int, code);
    QFETCH(int, bufferSize);
    QFETCH(QString, text);
    // Eight bytes more than the library is told about. With a bufferSize of 5, indices 0 to 4 may
    // be written and the 'x' at index 5 must survive, which the last check looks at.
    std::vector<char> buffer(size_t(bufferSize) + 8, 'x');
    const int length = DNX_GetErrorString(code, buffer.data(), size_t(bufferSize));
    QCOMPARE(QString::fromLatin1(buffer.data()), text);
    // A lower bound only, so for a cut text the returned length may be that of the whole message
    // or of the part copied.
    QVERIFY(length >= text.size());
    QCOMPARE(buffer[size_t(bufferSize)], 'x');
}

QTEST_GUILESS_MAIN(TestDnxKit)
#include "tst_dnxkit.moc"
