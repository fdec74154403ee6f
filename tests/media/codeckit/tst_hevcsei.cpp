// The kit's reader of HEVC SEI units: units written here bit by bit, and the decoded-picture
// hashes libx265 puts into its streams against the MD5 of each plane ffmpeg decodes.
#include "media/codeckit/HevcSei.h"

#include "MediaTools.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace Media::CodecKit;

namespace {

const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);

class BitWriter
{
public:
    void write(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            m_current = uint8_t(m_current << 1 | ((value >> i) & 1));
            if (++m_count == 8) {
                m_bytes.append(char(m_current));
                m_current = 0;
                m_count = 0;
            }
        }
    }
    QByteArray bytes()
    {
        while (m_count != 0)
            write(0, 1);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    uint8_t m_current = 0;
    int m_count = 0;
};

// A time-code payload with one clock time stamp, full or with each part told.
QByteArray timeCodePayload(int hours, int minutes, int seconds, int frames, bool drop, bool full)
{
    BitWriter bits;
    bits.write(2, 2); // two slots
    bits.write(0, 1); // the first holds none
    bits.write(1, 1);
    bits.write(0, 1);
    bits.write(4, 5);
    bits.write(full ? 1 : 0, 1);
    bits.write(0, 1);
    bits.write(drop ? 1 : 0, 1);
    bits.write(uint32_t(frames), 9);
    if (full) {
        bits.write(uint32_t(seconds), 6);
        bits.write(uint32_t(minutes), 6);
        bits.write(uint32_t(hours), 5);
    } else {
        bits.write(1, 1);
        bits.write(uint32_t(seconds), 6);
        bits.write(1, 1);
        bits.write(uint32_t(minutes), 6);
        bits.write(1, 1);
        bits.write(uint32_t(hours), 5);
    }
    bits.write(0, 5); // no time offset
    return bits.bytes();
}

// A prefix SEI unit of the messages, with emulation prevention bytes where the bytes need them.
QByteArray seiUnit(const QList<QPair<int, QByteArray>> &messages, int unitType = 39)
{
    QByteArray rbsp;
    for (const auto &message : messages) {
        int type = message.first;
        for (; type >= 255; type -= 255)
            rbsp += char(0xFF);
        rbsp += char(type);
        int size = message.second.size();
        for (; size >= 255; size -= 255)
            rbsp += char(0xFF);
        rbsp += char(size);
        rbsp += message.second;
    }
    rbsp += char(0x80);
    QByteArray unit;
    unit += char(unitType << 1);
    unit += char(1);
    int zeros = 0;
    for (char byte : rbsp) {
        if (zeros >= 2 && uint8_t(byte) <= 3) {
            unit += char(3);
            zeros = 0;
        }
        unit += byte;
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return unit;
}

std::vector<HevcSeiMessage> read(const QByteArray &unit, bool *ok = nullptr)
{
    std::vector<HevcSeiMessage> messages;
    const bool result
        = readHevcSeiUnit(reinterpret_cast<const uint8_t *>(unit.constData()), size_t(unit.size()), &messages);
    if (ok)
        *ok = result;
    return messages;
}

QByteArray payloadOf(const HevcSeiMessage &message)
{
    return QByteArray(reinterpret_cast<const char *>(message.payload.data()), int(message.payload.size()));
}

} // namespace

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
};

void TestHevcSei::messages()
{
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
    QVERIFY(messages[2].payload.empty());
    // A suffix unit reads the same.
    QCOMPARE(int(read(seiUnit({{132, "x"}}, 40), &ok).size()), 1);
    QVERIFY(ok);
}

void TestHevcSei::emulationPrevention()
{
    const QByteArray payload("\x00\x00\x01\x00\x00\x00\x07", 7);
    const QByteArray unit = seiUnit({{5, payload}});
    QVERIFY(unit.contains(QByteArray("\x00\x00\x03\x01", 4)));
    const std::vector<HevcSeiMessage> messages = read(unit);
    QCOMPARE(int(messages.size()), 1);
    QCOMPARE(payloadOf(messages[0]), payload);
}

void TestHevcSei::notAnSeiUnit_data()
{
    QTest::addColumn<QByteArray>("unit");
    QByteArray slice = seiUnit({{5, "abc"}});
    slice[0] = char(1 << 1);
    QByteArray forbidden = seiUnit({{5, "abc"}});
    forbidden[0] = char(forbidden[0] | 0x80);
    QTest::newRow("a slice") << slice;
    QTest::newRow("forbidden bit") << forbidden;
    QTest::newRow("header only, cut") << QByteArray(1, char(39 << 1));
    QTest::newRow("empty") << QByteArray();
}

void TestHevcSei::notAnSeiUnit()
{
    QFETCH(QByteArray, unit);
    bool ok = true;
    QVERIFY(read(unit, &ok).empty());
    QVERIFY(!ok);
}

void TestHevcSei::truncatedUnit()
{
    const QByteArray unit = seiUnit({{136, timeCodePayload(1, 2, 3, 4, false, true)}, {300, QByteArray(260, '\x22')}});
    const std::vector<HevcSeiMessage> whole = read(unit);
    QCOMPARE(int(whole.size()), 2);
    for (int size = 0; size < unit.size(); ++size) {
        // Just the bytes, so a read past them is a fault the sanitizer sees.
        const QByteArray cut = QByteArray(unit.constData(), size);
        std::vector<uint8_t> bytes(cut.begin(), cut.end());
        std::vector<HevcSeiMessage> messages;
        const bool ok = readHevcSeiUnit(bytes.data(), bytes.size(), &messages);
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
    QTest::newRow("parts told one by one")
        << timeCodePayload(23, 59, 58, 400, false, false) << QList<int> {0, 23, 59, 58, 400};
}

void TestHevcSei::timeCode()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, expected);
    HevcTimeCode timeCode;
    QVERIFY(
        readHevcTimeCode(reinterpret_cast<const uint8_t *>(payload.constData()), size_t(payload.size()), &timeCode));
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
        QCOMPARE(readHevcTimeCode(bytes.data(), bytes.size(), &timeCode), size >= 5);
    }
    QVERIFY(readHevcTimeCode(reinterpret_cast<const uint8_t *>(payload.constData()), 5, &timeCode));
    // No stamp in either slot.
    BitWriter none;
    none.write(2, 2);
    none.write(0, 2);
    const QByteArray empty = none.bytes();
    QVERIFY(!readHevcTimeCode(reinterpret_cast<const uint8_t *>(empty.constData()), size_t(empty.size()), &timeCode));
}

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
    int at = bytes.indexOf(QByteArray("\x00\x00\x01", 3));
    while (at >= 0) {
        const int next = bytes.indexOf(QByteArray("\x00\x00\x01", 3), at + 3);
        QByteArray unit = bytes.mid(at + 3, next < 0 ? -1 : next - at - 3);
        while (unit.endsWith('\0'))
            unit.chop(1);
        if (unit.size() > 2 && ((uint8_t(unit[0]) >> 1) & 0x3F) == 40) {
            for (const HevcSeiMessage &message : read(unit)) {
                if (message.payloadType == HevcSeiDecodedPictureHash) {
                    QCOMPARE(int(message.payload.size()), 1 + 3 * 16);
                    QCOMPARE(int(message.payload[0]), 0); // MD5
                    hashes.insert(payloadOf(message).mid(1));
                }
            }
        }
        at = next;
    }
    const int frameBytes = 64 * 48 * 3 / 2;
    QCOMPARE(raw.size(), 3 * frameBytes);
    QSet<QByteArray> expected;
    for (int frame = 0; frame < 3; ++frame) {
        const char *picture = raw.constData() + frame * frameBytes;
        expected.insert(QCryptographicHash::hash(QByteArray(picture, 64 * 48), QCryptographicHash::Md5)
            + QCryptographicHash::hash(QByteArray(picture + 64 * 48, 32 * 24), QCryptographicHash::Md5)
            + QCryptographicHash::hash(QByteArray(picture + 64 * 48 + 32 * 24, 32 * 24), QCryptographicHash::Md5));
    }
    QCOMPARE(hashes, expected);
}

QTEST_GUILESS_MAIN(TestHevcSei)
#include "tst_hevcsei.moc"
