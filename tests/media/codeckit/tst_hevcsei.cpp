// The kit's reader of HEVC SEI units: units written here bit by bit, and the decoded-picture
// hashes libx265 puts into its streams against the MD5 of each plane ffmpeg decodes. Then the
// kit's HEVC decoder on libx265 streams against ffmpeg's frames, with the SEI messages it hands
// out for each picture.
#include "media/codeckit/HevcSei.h"

#include "media/codeckit/FrameLayout.h"
#include "media/codeckit/VideoDecoders.h"

#include "HevcSeiBytes.h"
#include "MediaTools.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace Media::CodecKit;

namespace {

// ZUREDI_FFMPEG has to be a string literal from the build, since QStringLiteral works on a literal
// at compile time and not on a pointer.
const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);

// Returns what the reader put in the list even when it reports failure, so an empty result alone
// does not tell a refused unit from one without messages. Pass ok where that matters.
std::vector<HevcSeiMessage> read(const QByteArray &unit, bool *ok = nullptr)
{
    std::vector<HevcSeiMessage> messages;
    const bool result
        = readHevcSeiUnit(reinterpret_cast<const uint8_t *>(unit.constData()), size_t(unit.size()), &messages);
    if (ok)
        *ok = result;
    return messages;
}

// Copies the bytes, so the result may outlive the message it came from.
QByteArray payloadOf(const HevcSeiMessage &message)
{
    return QByteArray(reinterpret_cast<const char *>(message.payload.data()), int(message.payload.size()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test of its own: it fills the rows for the slot with the same name before the suffix,
// so the two must be renamed together.
class TestHevcSei : public QObject
{
    Q_OBJECT

private slots:
    void messages();
    void emulationPrevention();
    void notAnSeiUnit_data();
    void notAnSeiUnit();
    void truncatedUnit();
    void timeCode_data();
    void timeCode();
    void truncatedTimeCode();
    void pictureHashesOfLibx265();
    void decoder_data();
    void decoder();
};

void TestHevcSei::messages()
{
    // Type and size above 254 need more than one byte in an SEI header: a run of 0xFF bytes, 255
    // each, then the rest. 300 is 255 + 45, so both the type and the size of this message are
    // written FF 2D, while types 5 and 136 take the single-byte path.
    const QByteArray big(300, '\x11');
    bool ok = false;
    const std::vector<HevcSeiMessage> messages = read(seiUnit({{5, "abc"}, {300, big}, {136, ""}}), &ok);
    QVERIFY(ok);
    QCOMPARE(int(messages.size()), 3);
    QCOMPARE(messages[0].payloadType, 5u);
    QCOMPARE(payloadOf(messages[0]), QByteArray("abc"));
    QCOMPARE(messages[1].payloadType, 300u);
    QCOMPARE(payloadOf(messages[1]), big);
    QCOMPARE(messages[2].payloadType, 136u);
    // A size of zero is a valid message: it has to appear in the list with an empty payload and
    // not be dropped.
    QVERIFY(messages[2].payload.empty());
    // A suffix unit reads the same.
    QCOMPARE(int(read(seiUnit({{132, "x"}}, 40), &ok).size()), 1);
    QVERIFY(ok);
}

void TestHevcSei::emulationPrevention()
{
    // The length is given because the payload holds zero bytes, at which a plain C string would
    // end. Two zeros followed by a byte of 3 or less may not stand in a unit, so a 03 goes between
    // them: 00 00 01 00 00 00 07 is written as 00 00 03 01 00 00 03 00 07.
    const QByteArray payload("\x00\x00\x01\x00\x00\x00\x07", 7);
    const QByteArray unit = seiUnit({{5, payload}});
    // Shows that the unit really carries the extra byte. Without this, a writer that left it out
    // and a reader that did not remove it would agree and the test would pass.
    QVERIFY(unit.contains(QByteArray("\x00\x00\x03\x01", 4)));
    const std::vector<HevcSeiMessage> messages = read(unit);
    QCOMPARE(int(messages.size()), 1);
    QCOMPARE(payloadOf(messages[0]), payload);
}

void TestHevcSei::notAnSeiUnit_data()
{
    QTest::addColumn<QByteArray>("unit");
    QByteArray slice = seiUnit({{5, "abc"}});
    // The unit type sits in bits 1 to 6 of the first header byte, so 1 << 1 makes it type 1, a
    // slice, while the rest of the unit stays a well-formed SEI body.
    slice[0] = char(1 << 1);
    QByteArray forbidden = seiUnit({{5, "abc"}});
    // Sets the top bit and leaves the type bits alone, so this bit is the one reason to refuse the
    // unit.
    forbidden[0] = char(forbidden[0] | 0x80);
    QTest::newRow("a slice") << slice;
    QTest::newRow("forbidden bit") << forbidden;
    // An HEVC unit header is two bytes long. This one names the prefix SEI type, 39, and ends
    // before the second byte.
    QTest::newRow("header only, cut") << QByteArray(1, char(39 << 1));
    QTest::newRow("empty") << QByteArray();
}

void TestHevcSei::notAnSeiUnit()
{
    QFETCH(QByteArray, unit);
    // Starts as true, so the check below passes only if the reader's false came through.
    bool ok = true;
    QVERIFY(read(unit, &ok).empty());
    QVERIFY(!ok);
}

void TestHevcSei::truncatedUnit()
{
    // The second message has a type and a size of two bytes each (260 is 255 + 5, FF 05), so the
    // cuts also fall between the bytes of a number, not just inside payloads.
    const QByteArray unit = seiUnit({{136, timeCodePayload(1, 2, 3, 4, false, true)}, {300, QByteArray(260, '\x22')}});
    const std::vector<HevcSeiMessage> whole = read(unit);
    QCOMPARE(int(whole.size()), 2);
    for (int size = 0; size < unit.size(); ++size) {
        // Just the bytes, so a read past them is a fault the sanitizer sees.
        const QByteArray cut = QByteArray(unit.constData(), size);
        // QByteArray keeps a zero after its data, which would hide a read one past the end, so the
        // bytes move to a vector of exactly this length. At size 0 the vector's data may be a null
        // pointer.
        std::vector<uint8_t> bytes(cut.begin(), cut.end());
        std::vector<HevcSeiMessage> messages;
        const bool ok = readHevcSeiUnit(bytes.data(), bytes.size(), &messages);
        // Whatever comes out of a cut unit has to be a leading part of the whole list, with
        // complete payloads: a message that was cut off must not be handed out shortened.
        QVERIFY(messages.size() <= whole.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            QCOMPARE(messages[i].payloadType, whole[i].payloadType);
            QVERIFY(messages[i].payload == whole[i].payload);
        }
        // Only a cut right after a whole message reads as a whole unit.
        if (ok)
            QVERIFY2(!messages.empty(), qPrintable(QString::number(size)));
    }
}

void TestHevcSei::timeCode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("expected"); // drop, hours, minutes, seconds, frames

    QTest::newRow("full") << timeCodePayload(10, 20, 30, 12, false, true) << QList<int> {0, 10, 20, 30, 12};
    QTest::newRow("drop frame") << timeCodePayload(1, 0, 59, 29, true, true) << QList<int> {1, 1, 0, 59, 29};
    // 400 frames do not fit in a byte, so this row also covers the high bit of the nine-bit frame
    // count.
    QTest::newRow("parts told one by one")
        << timeCodePayload(23, 59, 58, 400, false, false) << QList<int> {0, 23, 59, 58, 400};
    // Parts the time stamp does not tell are not known: -1.
    QTest::newRow("seconds only") << timeCodePayload(0, 0, 17, 3, false, false, 1) << QList<int> {0, -1, -1, 17, 3};
    // The last argument says how many of seconds, minutes and hours are written, counted from the
    // seconds: 1 leaves the seconds, 0 none of them. A zero is a valid time, which is why an
    // untold part is -1.
    QTest::newRow("frames only") << timeCodePayload(0, 0, 0, 9, false, false, 0) << QList<int> {0, -1, -1, -1, 9};
}

void TestHevcSei::timeCode()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, expected);
    HevcTimeCode timeCode;
    QVERIFY(
        readHevcTimeCode(reinterpret_cast<const uint8_t *>(payload.constData()), size_t(payload.size()), &timeCode));
    // The inner parentheses are needed: braces do not keep their commas from splitting the macro's
    // arguments.
    QCOMPARE((QList<int> {timeCode.dropFrame, timeCode.hours, timeCode.minutes, timeCode.seconds, timeCode.frames}),
        expected);
}

void TestHevcSei::truncatedTimeCode()
{
    const QByteArray payload = timeCodePayload(10, 20, 30, 12, false, true);
    HevcTimeCode timeCode;
    // The stamp ends inside the payload's fourth byte (2 + 1 + 19 + 17 bits).
    for (int size = 0; size < 5; ++size) {
        std::vector<uint8_t> bytes(payload.begin(), payload.begin() + size);
        // Four bytes are 32 bits, fewer than the stamp needs, so the expected value is false for
        // each size in this loop, 0 to 4. Five bytes, 40 bits, hold the whole stamp, which the
        // call after the loop checks.
        QCOMPARE(readHevcTimeCode(bytes.data(), bytes.size(), &timeCode), size >= 5);
    }
    QVERIFY(readHevcTimeCode(reinterpret_cast<const uint8_t *>(payload.constData()), 5, &timeCode));
    // No stamp in either slot.
    BitWriter none;
    // Two slots, written in two bits, then one zero flag for each. The payload is well formed but
    // tells no time, and the reader has to answer false for that too.
    none.put(2, 2);
    none.put(0, 2);
    const QByteArray empty = none.bytes();
    QVERIFY(!readHevcTimeCode(reinterpret_cast<const uint8_t *>(empty.constData()), size_t(empty.size()), &timeCode));
}

// Encodes three small pictures with MD5 hashes switched on (hash=1), has ffmpeg decode the same
// stream to raw planes, and compares the hashes found in the SEI units with those computed from
// the planes. The encoder is lossy, so the planes must come from the decoded stream and not from
// the source.
void TestHevcSei::pictureHashesOfLibx265()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stream = dir.filePath("hash.hevc");
    QVERIFY(TestMedia::runTool(ffmpeg,
        {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "3", "-pix_fmt", "yuv420p",
            "-c:v", "libx265", "-x265-params", "hash=1:log-level=error", stream}));
    QByteArray raw;
    QVERIFY(
        TestMedia::runTool(ffmpeg, {"-v", "error", "-i", stream, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, &raw));
    QFile file(stream);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The hashes of the suffix SEI units come in decoding order: compared as a set.
    QSet<QByteArray> hashes;
    // Searching for the three-byte start code finds the four-byte form as well. Its extra zero
    // then lies at the end of the previous unit and is removed below; a unit's own last byte
    // cannot be zero, so nothing else is lost.
    int at = bytes.indexOf(QByteArray("\x00\x00\x01", 3));
    while (at >= 0) {
        const int next = bytes.indexOf(QByteArray("\x00\x00\x01", 3), at + 3);
        // With start codes at 100 and 140 the unit is the 37 bytes from 103 on. The last unit has
        // no successor, and a length of -1 takes the rest of the file.
        QByteArray unit = bytes.mid(at + 3, next < 0 ? -1 : next - at - 3);
        while (unit.endsWith('\0'))
            unit.chop(1);
        // 40 is the suffix SEI type, the one that carries the picture hash. The size check skips
        // units with nothing after the two header bytes.
        if (unit.size() > 2 && ((uint8_t(unit[0]) >> 1) & 0x3F) == 40) {
            for (const HevcSeiMessage &message : read(unit)) {
                if (message.payloadType == HevcSeiDecodedPictureHash) {
                    // One byte for the kind of hash, then 16 bytes of MD5 for each of the three
                    // planes: 49.
                    QCOMPARE(int(message.payload.size()), 1 + 3 * 16);
                    QCOMPARE(int(message.payload[0]), 0); // MD5
                    hashes.insert(payloadOf(message).mid(1));
                }
            }
        }
        at = next;
    }
    // 64 x 48 is 3072 bytes of Y, and each quarter-size chroma plane adds 768: 4608 a frame. The
    // size check on the next line keeps the pointers in the loop below inside the buffer.
    const int frameBytes = 64 * 48 * 3 / 2;
    QCOMPARE(raw.size(), 3 * frameBytes);
    // Equal pictures would collapse to one entry in a set, so the comparison relies on the moving
    // test pattern making the three frames differ.
    QSet<QByteArray> expected;
    for (int frame = 0; frame < 3; ++frame) {
        const char *picture = raw.constData() + frame * frameBytes;
        expected.insert(QCryptographicHash::hash(QByteArray(picture, 64 * 48), QCryptographicHash::Md5)
            + QCryptographicHash::hash(QByteArray(picture + 64 * 48, 32 * 24), QCryptographicHash::Md5)
            + QCryptographicHash::hash(QByteArray(picture + 64 * 48 + 32 * 24, 32 * 24), QCryptographicHash::Md5));
    }
    QCOMPARE(hashes, expected);
}

void TestHevcSei::decoder_data()
{
    // fourcc is the layout the kit has to name as its native one, and ffmpegOutput makes ffmpeg
    // write its frames in that same layout. The sums cover whole frames, so where chroma is
    // widened, as from 4:2:0 to v210, the kit's result has to match ffmpeg's byte for byte.
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<QStringList>("ffmpegOutput");
    QTest::newRow("8-bit 4:2:0") << "yuv420p" << QByteArray("I420") << 8 << QStringList {"-pix_fmt", "yuv420p"};
    QTest::newRow("8-bit 4:2:2") << "yuv422p" << QByteArray("I422") << 8 << QStringList {"-pix_fmt", "yuv422p"};
    QTest::newRow("10-bit into v210") << "yuv420p10le" << QByteArray("v210") << 10
                                      << QStringList {"-pix_fmt", "yuv422p10le", "-c:v", "v210"};
    QTest::newRow("12-bit into W412") << "yuv420p12le" << QByteArray("W412") << 12
                                      << QStringList {"-pix_fmt", "yuv444p12le"};
}

void TestHevcSei::decoder()
{
    QFETCH(QString, pixelFormat);
    QFETCH(QByteArray, fourcc);
    QFETCH(int, bitDepth);
    QFETCH(QStringList, ffmpegOutput);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString made = dir.filePath("made.hevc");
    QVERIFY(TestMedia::runTool(ffmpeg,
        {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-frames:v", "5", "-pix_fmt", pixelFormat,
            "-c:v", "libx265", "-x265-params", "hash=1:bframes=2:log-level=error", made}));
    QFile file(made);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // A time code before the first picture's first slice.
    int at = 0;
    // Slice types lie below 32; parameter sets and SEI units start at 32. The walk stops with at
    // on the start code of the first slice, and if there is none, indexOf gives -1 and the check
    // below fails.
    while ((at = bytes.indexOf(QByteArray("\x00\x00\x01", 3), at)) >= 0 && ((uint8_t(bytes[at + 3]) >> 1) & 0x3F) >= 32)
        at += 3;
    QVERIFY(at > 0);
    bytes.insert(at, QByteArray("\x00\x00\x01", 3) + seiUnit({{136, timeCodePayload(1, 2, 3, 4, false, true)}}));
    const QString stream = dir.filePath("timed.hevc");
    QFile timed(stream);
    QVERIFY(timed.open(QIODevice::WriteOnly));
    timed.write(bytes);
    timed.close();
    QByteArray framemd5;
    QVERIFY(TestMedia::runTool(ffmpeg,
        QStringList {"-v", "error", "-i", stream} + ffmpegOutput + QStringList {"-f", "framemd5", "-"}, &framemd5));
    QStringList expected;
    // framemd5 writes a line per frame with the sum in its last comma-separated field, after
    // header lines that begin with #.
    for (const QByteArray &line : framemd5.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            expected << QString::fromLatin1(line.split(',').last().trimmed());
    }
    QCOMPARE(expected.size(), 5);

    bufstream *kit = createDecoderHEVC(nullptr, nullptr, nullptr);
    QVERIFY(kit);
    // Queries answer 0 for success, while the two parse state requests answer with flags, so the
    // callers read the result differently.
    const auto request = [kit](uint32_t id, void *info, uint32_t size) { return kit->auxInfo(kit, 0, id, info, size); };
    constexpr uint32_t ready = PIC_DECODED_FLAG | PIC_VALID_FLAG;
    QStringList sums;
    std::vector<uint8_t> memory;
    frame_tt frame;
    FrameLayout layout;
    bool timeCodeSeen = false;
    // Takes one finished picture: its messages first, then its samples. A failed QCOMPARE in here
    // returns from the lambda and not from the test, which is why both loops below ask
    // currentTestFailed().
    const auto fetch = [&]() {
        // The layout is known once the first picture is ready, so the buffer is set up then, and
        // the non-zero fourcc marks it as done. The planes point into memory, which must not be
        // resized afterwards; later pictures overwrite the same buffer.
        if (frame.fourcc == 0) {
            uint32_t native = 0;
            QCOMPARE(request(AuxNativeFourcc, &native, sizeof native), 0u);
            uint32_t wanted = 0;
            std::memcpy(&wanted, fourcc.constData(), sizeof wanted); // memory order
            QCOMPARE(native, wanted);
            hevc_seq_info_s *sequence = nullptr;
            QCOMPARE(request(AuxHevcSequenceInfo, &sequence, sizeof sequence), 0u);
            QCOMPARE(sequence->width, 96u);
            QCOMPARE(sequence->height, 64u);
            hevc_seq_par_set_s *sps = nullptr;
            QCOMPARE(request(AuxSequenceParameterSet, &sps, sizeof sps), 0u);
            QCOMPARE(int(sps->bit_depth_luma), bitDepth);
            QCOMPARE(int(sps->bit_depth_chroma), bitDepth);
            QCOMPARE(layoutFrame(native, 96, 64, &layout), LayoutOk);
            memory.assign(size_t(layout.size), 0);
            frame.width = 96;
            frame.height = 64;
            frame.fourcc = native;
            for (int i = 0; i < layout.planeCount; ++i) {
                frame.planes[i] = memory.data() + layout.offsets[i];
                frame.strides[i] = layout.strides[i];
            }
        }
        hevc_sei_messages_s *list = nullptr;
        QCOMPARE(request(AuxSeiMessages, &list, sizeof list), 0u);
        QByteArray hash;
        for (uint16_t i = 0; i < list->count; ++i) {
            const hevc_sei_message_s &message = list->messages[i];
            // The kit hands a time code out as a filled HevcTimeCode, not as the bits of the
            // message; the hash below arrives as its bytes. The 25 is the rate of the encoded
            // stream.
            if (message.payload_type == HevcSeiTimeCode) {
                QCOMPARE(message.payload_size, uint32_t(sizeof(HevcTimeCode)));
                const auto *timeCode = reinterpret_cast<const HevcTimeCode *>(message.payload);
                QCOMPARE((QList<int> {timeCode->hours, timeCode->minutes, timeCode->seconds, timeCode->frames,
                             int(timeCode->framesPerSecond)}),
                    (QList<int> {1, 2, 3, 4, 25}));
                // sums grows at the end of each fetch, so it is empty just for the first picture,
                // the one the time code was put in front of.
                QCOMPARE(sums.size(), 0);
                timeCodeSeen = true;
            } else if (message.payload_type == HevcSeiDecodedPictureHash) {
                hash = QByteArray(reinterpret_cast<const char *>(message.payload), int(message.payload_size));
            }
        }
        QCOMPARE(hash.size(), 1 + 3 * 16);
        QCOMPARE(request(AuxGetPicture, &frame, sizeof frame), 0u);
        // Y, then the picture's second plane, which the descriptor holds third.
        const int order[3] = {0, 2, 1};
        QCryptographicHash whole(QCryptographicHash::Md5);
        QByteArray planeHashes;
        // Bytes in use per line for 96 pixels: v210 packs 6 pixels in 16 bytes, which gives 256,
        // and W412 uses two bytes a sample, which gives 192. The 8-bit formats depend on the plane
        // and get -1 here.
        const int lineBytes = fourcc == "v210" ? 256 : fourcc == "W412" ? 192 : -1;
        for (int i = 0; i < layout.planeCount; ++i) {
            const int plane = layout.planeCount == 3 ? order[i] : i;
            const int length = lineBytes > 0 ? lineBytes : (plane == 0 ? 96 : fourcc == "I444" ? 96 : 48);
            QByteArray samples;
            // Copied line by line, because a stride may be longer than the samples and ffmpeg's
            // output has no such padding.
            for (int line = 0; line < layout.lines[plane]; ++line)
                samples.append(
                    reinterpret_cast<const char *>(frame.planes[plane]) + line * frame.strides[plane], length);
            whole.addData(samples);
            planeHashes += QCryptographicHash::hash(samples, QCryptographicHash::Md5);
        }
        // At 8 bits the picture's own hash covers the same bytes: the messages are this picture's.
        if (bitDepth == 8)
            QCOMPARE(planeHashes.toHex(), hash.mid(1).toHex());
        sums << QString::fromLatin1(whole.result().toHex());
    };
    // Pieces of 700 bytes cut units, headers and start codes at arbitrary places, so the decoder
    // has to carry its state from one call to the next. Each piece must be taken whole.
    for (int offset = 0; offset < bytes.size(); offset += 700) {
        QByteArray piece = bytes.mid(offset, 700);
        QCOMPARE(kit->copyBytes(kit, reinterpret_cast<uint8_t *>(piece.data()), uint32_t(piece.size())),
            uint32_t(piece.size()));
        if ((request(AuxCleanParseState, nullptr, 0) & ready) == ready)
            fetch();
        if (QTest::currentTestFailed())
            break;
    }
    // Calls without data drain the pictures still held back for reordering. The state is checked
    // after the call that returns 0 as well, so a picture that comes with it is not lost.
    for (uint32_t more = 1; more != 0 && !QTest::currentTestFailed();) {
        more = kit->copyBytes(kit, nullptr, 0);
        if ((request(AuxParseState, nullptr, 0) & ready) == ready)
            fetch();
    }
    kit->done(kit, 0);
    kit->free(kit);
    // The time code checks sit inside a branch and would be skipped in silence if the message did
    // not arrive.
    QVERIFY(timeCodeSeen);
    // Compared as ordered lists: with B-frames the decoding order differs from the display order,
    // and the kit has to give the pictures out in ffmpeg's order.
    QCOMPARE(sums, expected);
}

QTEST_GUILESS_MAIN(TestHevcSei)
#include "tst_hevcsei.moc"
