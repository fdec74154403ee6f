/*
 * Checks Reader, which reads numbers, bytes and patterns from a section, a range of a device. Many
 * tests use counting(), where a byte's value is its offset, so a value shows where it was read.
 * Two limits are kept apart: the end of the section and the end of the device, which a section may
 * reach past. The tests also fix what a failure leaves behind: integers that run out consume the
 * bytes before the end, while readBytes, skipBytes, seekInSection and readDouble64 leave the
 * position where it was. Message texts are compared word for word, so rewording one in Reader
 * breaks tests here.
 */
#include "MessageCapture.h"
#include "TestHelpers.h"

#include "util/binary/Reader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using Binary::Reader;

class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void integers_data();
    void integers();
    void integersAtTheEndOfTheSection_data();
    void integersAtTheEndOfTheSection();
    void shortDeviceReads_data();
    void shortDeviceReads();
    void doubles_data();
    void doubles();
    void readBytes();
    void readBytesBeyondTheDevice();
    void skipBytes();
    void seekInSection_data();
    void seekInSection();
    void subReader_data();
    void subReader();
    void remainderReader();
    void readersShareOneDevice();
    void bufferedFileActsUnbuffered_data();
    void bufferedFileActsUnbuffered();
    void copiesMoveIndependently();
    void expandBy();
    void find_data();
    void find();
    void readerWithoutDevice();
    void constructorRanges();
    void sections();
};

namespace {

const qint64 maxInt64 = std::numeric_limits<qint64>::max();

// Bytes 0, 1, 2 and so on. The longest array used here has 200, so no value repeats and a byte
// names its own offset.
QByteArray counting(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char(i));
    return bytes;
}

// Reads one value of the given width and signedness, its bits widened to 64.
Maybe<quint64> readValue(Reader &reader, int width, bool isSigned)
{
    // Going through qint64 copies the sign bit up: an 8-bit -1 becomes FFFFFFFFFFFFFFFF, where the
    // unsigned path turns the same byte FF into 255. An absent value stays absent, with no number
    // put in its place.
    const auto widen
        = [](auto maybe) { return maybe ? Maybe<quint64>(quint64(qint64(maybe.value()))) : Maybe<quint64>(); };
    const auto widenUnsigned
        = [](auto maybe) { return maybe ? Maybe<quint64>(quint64(maybe.value())) : Maybe<quint64>(); };
    switch (width) {
    case 1:
        return isSigned ? widen(reader.readInt8()) : widenUnsigned(reader.readUint8());
    case 2:
        return isSigned ? widen(reader.readInt16()) : widenUnsigned(reader.readUint16());
    case 4:
        return isSigned ? widen(reader.readInt32()) : widenUnsigned(reader.readUint32());
    // Width 8 lands here. The tables use just 1, 2, 4 and 8; another width would be read as 64
    // bits.
    default:
        return isSigned ? widen(reader.readInt64()) : widenUnsigned(reader.readUint64());
    }
}

// The text that readBytes and skipBytes log when the section is too short; at and end are offsets
// in the device, not in the section.
QString notEnough(const char *what, qint64 want, qint64 at, qint64 end)
{
    return QStringLiteral("%1 - not enough bytes in section want %2 at %3 end %4")
        .arg(QLatin1String(what))
        .arg(want)
        .arg(at)
        .arg(end);
}

} // namespace

void TestReader::integers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<quint64>("expected");

    const QByteArray bytes = QByteArray::fromHex("12345678 9abcdef0");
    const QByteArray high = QByteArray::fromHex("fffffffffffffffe");
    const int be = Reader::BigEndian;
    const int le = Reader::LittleEndian;
    QTest::newRow("u8") << bytes << be << 1 << false << quint64(0x12);
    QTest::newRow("u16 BE") << bytes << be << 2 << false << quint64(0x1234);
    QTest::newRow("u16 LE") << bytes << le << 2 << false << quint64(0x3412);
    QTest::newRow("u32 BE") << bytes << be << 4 << false << quint64(0x12345678);
    QTest::newRow("u32 LE") << bytes << le << 4 << false << quint64(0x78563412);
    QTest::newRow("u64 BE") << bytes << be << 8 << false << quint64(0x123456789abcdef0ULL);
    QTest::newRow("u64 LE") << bytes << le << 8 << false << quint64(0xf0debc9a78563412ULL);
    QTest::newRow("s8") << high << be << 1 << true << quint64(-1);
    QTest::newRow("u8 high") << high << be << 1 << false << quint64(0xff);
    QTest::newRow("s16 BE") << high << be << 2 << true << quint64(-1);
    QTest::newRow("u16 high") << high << be << 2 << false << quint64(0xffff);
    QTest::newRow("s32 LE") << QByteArray::fromHex("feffffff") << le << 4 << true << quint64(-2);
    QTest::newRow("s32 BE") << QByteArray::fromHex("fffffffe") << be << 4 << true << quint64(-2);
    QTest::newRow("u32 high") << high << be << 4 << false << quint64(0xffffffffULL);
    QTest::newRow("s64 BE") << high << be << 8 << true << quint64(-2);
    // Read little-endian, the last byte FE becomes the top one, so the result is not -2 but FE
    // followed by seven FF.
    QTest::newRow("s64 LE") << high << le << 8 << true << quint64(0xfeffffffffffffffULL);
}

void TestReader::integers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, order);
    QFETCH(int, width);
    QFETCH(bool, isSigned);
    QFETCH(quint64, expected);

    BufferDevice device(bytes);
    Reader reader(Reader::ByteOrder(order), &device.buffer);
    MessageCapture capture;
    const Maybe<quint64> value = readValue(reader, width, isSigned);
    QVERIFY(value.isPresent());
    QCOMPARE(value.value(), expected);
    QCOMPARE(reader.absolutePos(), qint64(width));
    QCOMPARE(capture.all(), QStringList());
}

void TestReader::integersAtTheEndOfTheSection_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("left");

    for (int order : {int(Reader::BigEndian), int(Reader::LittleEndian)}) {
        for (int width : {1, 2, 4, 8}) {
            // left runs from 0 to width - 1, the counts that are too few: 1 + 2 + 4 + 8 = 15 rows
            // for each byte order.
            for (int left = 0; left < width; ++left) {
                QTest::addRow("%s u%d with %d left", order == Reader::BigEndian ? "BE" : "LE", width * 8, left)
                    << order << width << left;
            }
        }
    }
}

// The bytes before the end are consumed; the failure is one warning and an absent value.
void TestReader::integersAtTheEndOfTheSection()
{
    QFETCH(int, order);
    QFETCH(int, width);
    QFETCH(int, left);

    // The device holds more: the section's end alone must stop the read.
    BufferDevice device(counting(32));
    // The section covers offsets 4 to 14, and seeking to 10 - left leaves left bytes in it. With
    // left 3 the reader stands at offset 11.
    Reader reader(Reader::ByteOrder(order), &device.buffer, 4, 10);
    QVERIFY(reader.seekInSection(10 - left));
    for (const bool isSigned : {false, true}) {
        // The unsigned pass has run to the end of the section, so the signed one needs the
        // position set again.
        QVERIFY(reader.seekInSection(10 - left));
        MessageCapture capture;
        const Maybe<quint64> value = readValue(reader, width, isSigned);
        QVERIFY(value.isAbsent());
        QCOMPARE(value.value(), quint64(0));
        QCOMPARE(capture.warnings(), QStringList {"Reader: at end of section"});
        QVERIFY(reader.atEnd());
        QCOMPARE(reader.absolutePos(), qint64(14));
    }
}

void TestReader::shortDeviceReads_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("deviceLeft");

    for (int width : {1, 2, 4, 8}) {
        for (int deviceLeft = 0; deviceLeft < width; ++deviceLeft)
            QTest::addRow("u%d with %d in the device", width * 8, deviceLeft) << width << deviceLeft;
    }
}

// A section that reaches past the device: the device's end stops the read.
void TestReader::shortDeviceReads()
{
    QFETCH(int, width);
    QFETCH(int, deviceLeft);

    BufferDevice device(counting(8));
    // The section claims 100 bytes and the device has 8, so the section's end is not what stops
    // the read. The warning differs from the one given there, which tells the two causes apart.
    Reader reader(Reader::BigEndian, &device.buffer, 0, 100);
    QVERIFY(reader.seekInSection(8 - deviceLeft));
    MessageCapture capture;
    QVERIFY(readValue(reader, width, false).isAbsent());
    QCOMPARE(capture.warnings(), QStringList {"Reader: failed to read byte"});
    // What the device gave stays consumed.
    QCOMPARE(reader.absolutePos(), qint64(8));
}

void TestReader::doubles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("expected");

    // 40E is sign 0 and exponent 1038 - 1023 = 15; the fraction 77 hex makes 1.46484375, and
    // 1.46484375 * 32768 = 48000.
    QTest::newRow("48000") << QByteArray::fromHex("40e7700000000000") << 48000.0;
    QTest::newRow("2^32") << QByteArray::fromHex("41f0000000000000") << 4294967296.0;
    QTest::newRow("-0.5") << QByteArray::fromHex("bfe0000000000000") << -0.5;
    QTest::newRow("zero") << QByteArray::fromHex("0000000000000000") << 0.0;
}

void TestReader::doubles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, expected);

    // The extra bytes show that exactly 8 are consumed; they also let the 7-byte section below
    // fail at its own end and not at the device's.
    BufferDevice device(bytes + "tail");
    Reader reader = Reader::bigEndian(&device.buffer);
    const Maybe<double> value = reader.readDouble64();
    QVERIFY(value.isPresent());
    QCOMPARE(value.value(), expected);
    QCOMPARE(reader.absolutePos(), qint64(8));

    Reader little = Reader::littleEndian(&device.buffer);
    MessageCapture capture;
    // Little-endian doubles are refused with a warning of their own, and the position stays 0.
    QVERIFY(little.readDouble64().isAbsent());
    QCOMPARE(capture.warnings(), QStringList {"readDouble64 not implemented for LittleEndian"});
    QCOMPARE(little.absolutePos(), qint64(0));

    // Fewer than 8 bytes left: absent, nothing consumed.
    Reader shortReader(Reader::BigEndian, &device.buffer, 0, 7);
    capture.clear();
    QVERIFY(shortReader.readDouble64().isAbsent());
    QCOMPARE(capture.warnings(), QStringList {notEnough("Reader::readBytes", 8, 0, 7)});
    QCOMPARE(shortReader.absolutePos(), qint64(0));
}

void TestReader::readBytes()
{
    BufferDevice device(counting(16));
    Reader reader(Reader::BigEndian, &device.buffer, 4, 8);
    QCOMPARE(reader.readBytes(4), QByteArray("\x04\x05\x06\x07", 4));
    QCOMPARE(reader.absolutePos(), qint64(8));

    MessageCapture capture;
    // 8 bytes are wanted and 4 are left, from 8 to 12. The read is all or nothing: it hands out no
    // part of them and, unlike an integer read, does not move.
    QVERIFY(reader.readBytes(8).isNull());
    QCOMPARE(capture.warnings(), QStringList {notEnough("Reader::readBytes", 8, 8, 12)});
    QCOMPARE(reader.absolutePos(), qint64(8));
    capture.clear();

    // A count that would overflow position + count is refused the same way.
    QVERIFY(reader.readBytes(maxInt64).isNull());
    QCOMPARE(capture.warnings(), QStringList {notEnough("Reader::readBytes", maxInt64, 8, 12)});
    capture.clear();

    QCOMPARE(reader.readBytes(4), QByteArray("\x08\x09\x0a\x0b", 4));
    QVERIFY(reader.atEnd());

    // Zero bytes succeed, even at the end: empty, not null.
    const QByteArray none = reader.readBytes(0);
    QVERIFY(!none.isNull());
    QVERIFY(none.isEmpty());

    QVERIFY(reader.readBytes(-1).isNull());
    // Since the last clear() one warning has come, from the negative count: the reads of 4 and of
    // 0 bytes gave none. Null marks a failure and empty a success, so a caller telling them apart
    // needs isNull().
    QCOMPARE(capture.warnings(), QStringList {"Reader::readBytes - negative count -1"});
    QCOMPARE(reader.absolutePos(), qint64(12));
}

void TestReader::readBytesBeyondTheDevice()
{
    BufferDevice device(counting(8));
    // The section is huge, but 2 + maxInt64 / 2 still fits 64 bits. Both counts below lie inside
    // it, so the 8-byte device is what stops them.
    Reader reader(Reader::BigEndian, &device.buffer, 2, maxInt64 / 2);
    MessageCapture capture;
    // A huge count from a damaged size field fails like a short read, without allocating for it.
    QVERIFY(reader.readBytes(qint64(1) << 40).isNull());
    QVERIFY(reader.readBytes(7).isNull());
    QCOMPARE(capture.warnings(),
        (QStringList {"Reader: failed to read 1099511627776 bytes", "Reader: failed to read 7 bytes"}));
    QCOMPARE(reader.absolutePos(), qint64(2));
    QCOMPARE(reader.readBytes(6), counting(8).mid(2));
}

void TestReader::skipBytes()
{
    BufferDevice device(counting(16));
    Reader reader(Reader::BigEndian, &device.buffer, 4, 8);
    QVERIFY(reader.skipBytes(3));
    QCOMPARE(reader.absolutePos(), qint64(7));
    QCOMPARE(reader.readUint8().value(), quint8(7));

    MessageCapture capture;
    // Position 8, end 12: 5 is one too many, maxInt64 would overflow when added to 8, and -1 would
    // step back. Each is refused with a message and the reader stays at 8.
    QVERIFY(!reader.skipBytes(5));
    QVERIFY(!reader.skipBytes(maxInt64));
    QVERIFY(!reader.skipBytes(-1));
    QCOMPARE(capture.warnings(),
        (QStringList {notEnough("Reader::skipBytes", 5, 8, 12), notEnough("Reader::skipBytes", maxInt64, 8, 12),
            "Reader::skipBytes - negative count -1"}));
    QCOMPARE(reader.absolutePos(), qint64(8));
    QVERIFY(reader.skipBytes(4));
    QVERIFY(reader.atEnd());
    QVERIFY(reader.skipBytes(0));
}

void TestReader::seekInSection_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("start") << qint64(0) << true << QStringList();
    QTest::newRow("inside") << qint64(3) << true << QStringList();
    // The end itself is a legal target: atEnd() is then true and there is nothing to read.
    QTest::newRow("end") << qint64(10) << true << QStringList();
    QTest::newRow("past the end") << qint64(11) << false
                                  << QStringList {"attempt to seek outside section (off the end)"};
    QTest::newRow("far past the end") << maxInt64 << false
                                      << QStringList {"attempt to seek outside section (off the end)"};
    QTest::newRow("negative") << qint64(-1) << false
                              << QStringList {"attempt to seek outside section (less than zero)"};
}

void TestReader::seekInSection()
{
    QFETCH(qint64, offset);
    QFETCH(bool, ok);
    QFETCH(QStringList, warnings);

    BufferDevice device(counting(32));
    Reader reader(Reader::BigEndian, &device.buffer, 20, 10);
    // Starting at 5 and not 0 lets the test tell a refused seek, which leaves 5, from one that
    // went to the start.
    QVERIFY(reader.skipBytes(5));
    MessageCapture capture;
    QCOMPARE(reader.seekInSection(offset), ok);
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(reader.posInSection(), ok ? offset : 5);
    QCOMPARE(reader.atEnd(), ok && offset == 10);
    // The byte check leaves out the end, where nothing can be read. Offset 3 of this section,
    // which starts at 20, gives byte 23.
    if (ok && offset < 10)
        QCOMPARE(reader.readUint8().value(), quint8(20 + offset));
}

void TestReader::subReader_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("expectedStart");
    QTest::addColumn<qint64>("expectedSize");
    QTest::addColumn<QStringList>("warnings");

    const QString before = QStringLiteral("Binary::Reader::createSubReader: start is before parent start %1 100");
    const QString after = QStringLiteral("Binary::Reader::createSubReader: start is after parent end %1 150");
    const QString endAfter = QStringLiteral("Binary::Reader::createSubReader: end is after parent end %1 150");
    QTest::newRow("inside") << qint64(110) << qint64(20) << qint64(110) << qint64(20) << QStringList();
    QTest::newRow("whole") << qint64(100) << qint64(50) << qint64(100) << qint64(50) << QStringList();
    QTest::newRow("empty at the end") << qint64(150) << qint64(0) << qint64(150) << qint64(0) << QStringList();
    // The start moves from 90 to 100 and the size stays 20, so the range shifts to 100..120 rather
    // than losing its first 10 bytes.
    QTest::newRow("start before") << qint64(90) << qint64(20) << qint64(100) << qint64(20)
                                  << QStringList {before.arg(90)};
    QTest::newRow("end after") << qint64(140) << qint64(20) << qint64(140) << qint64(10)
                               << QStringList {endAfter.arg(160)};
    // The start is clipped first and the end worked out from the result: the second message names
    // 150 + 5 = 155, not 205, and the size falls to 0.
    QTest::newRow("start after") << qint64(200) << qint64(5) << qint64(150) << qint64(0)
                                 << QStringList {after.arg(200), endAfter.arg(155)};
    QTest::newRow("start before, end after")
        << qint64(0) << qint64(500) << qint64(100) << qint64(50) << QStringList {before.arg(0), endAfter.arg(600)};
    // Hostile sizes: start + size overflows 64 bits, and must still be clipped.
    QTest::newRow("huge size") << qint64(120) << maxInt64 << qint64(120) << qint64(30)
                               << QStringList {endAfter.arg(maxInt64)};
    // The start is clipped before the size is added, which gives 100 + 10 and no message about the
    // end.
    QTest::newRow("most negative start") << std::numeric_limits<qint64>::min() << qint64(10) << qint64(100)
                                         << qint64(10) << QStringList {before.arg(std::numeric_limits<qint64>::min())};
    QTest::newRow("negative size") << qint64(120) << qint64(-5) << qint64(120) << qint64(0)
                                   << QStringList {"Binary::Reader::createSubReader: negative size -5"};
}

void TestReader::subReader()
{
    QFETCH(qint64, start);
    QFETCH(qint64, size);
    QFETCH(qint64, expectedStart);
    QFETCH(qint64, expectedSize);
    QFETCH(QStringList, warnings);

    BufferDevice device(counting(200));
    Reader parent(Reader::LittleEndian, &device.buffer, 100, 50);
    // The parent now stands at 107. The starts in the table are device offsets, so the parent's
    // position must play no part in where the sub-reader begins.
    QVERIFY(parent.skipBytes(7));
    MessageCapture capture;
    Reader sub = parent.subReader(start, size);
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(sub.section(), Binary::Section(expectedStart, expectedSize));
    QCOMPARE(sub.absolutePos(), expectedStart);
    QCOMPARE(sub.byteOrder(), Reader::LittleEndian);
    QCOMPARE(sub.device(), &device.buffer);
    // The parent has not moved.
    QCOMPARE(parent.absolutePos(), qint64(107));

    // The sub-reader cannot read past its range, even though the parent and device go on.
    capture.clear();
    QCOMPARE(sub.readBytes(expectedSize), counting(200).mid(int(expectedStart), int(expectedSize)));
    QVERIFY(sub.readUint8().isAbsent());
    QCOMPARE(capture.warnings(), QStringList {"Reader: at end of section"});
}

void TestReader::remainderReader()
{
    BufferDevice device(counting(20));
    Reader reader(Reader::BigEndian, &device.buffer, 2, 10);
    QVERIFY(reader.skipBytes(3));
    const Reader rest = reader.remainderReader();
    // From offset 2 + 3 = 5 to the section's end at 12 there are 7 bytes. absoluteSize() still
    // gives the length of the whole device.
    QCOMPARE(rest.section(), Binary::Section(5, 7));
    QCOMPARE(rest.absolutePos(), qint64(5));
    QCOMPARE(rest.posInSection(), qint64(0));
    QCOMPARE(rest.size(), qint64(7));
    QCOMPARE(rest.absoluteSize(), qint64(20));
}

// Each reader puts the shared device where it needs it before reading.
void TestReader::readersShareOneDevice()
{
    BufferDevice device(counting(64));
    Reader parent = Reader::bigEndian(&device.buffer);
    Reader first = parent.subReader(16, 16);
    Reader second = parent.subReader(40, 8);

    // The readers take turns, so the device has often been moved by another one. Each goes on from
    // its own offset: parent at 0, 2 and 4, first at 16, 20 and 22, second at 40 and 41.
    QCOMPARE(parent.readUint16().value(), quint16(0x0001));
    QCOMPARE(first.readUint32().value(), quint32(0x10111213));
    QCOMPARE(second.readUint8().value(), quint8(40));
    QCOMPARE(parent.readUint16().value(), quint16(0x0203));
    QCOMPARE(first.readBytes(2), QByteArray("\x14\x15", 2));
    // 7 bytes are left, from 41 to 48, so an 8-byte read is absent though the device goes on to
    // 64. The failure must not disturb the other two readers.
    QCOMPARE(second.readUint64().isAbsent(), true);
    QCOMPARE(first.readUint8().value(), quint8(0x16));
    QCOMPARE(parent.readUint32().value(), quint32(0x04050607));

    // Somebody else moving the device does not disturb a reader.
    QVERIFY(device.buffer.seek(50));
    QCOMPARE(parent.readUint8().value(), quint8(8));
    // The read has left the reader at 9, and maybeSeek() puts the device there for code that uses
    // it directly.
    QVERIFY(parent.maybeSeek());
    QCOMPARE(device.buffer.pos(), qint64(9));
}

void TestReader::bufferedFileActsUnbuffered_data()
{
    QTest::addColumn<bool>("text");
    QTest::newRow("binary") << false;
    QTest::newRow("text mode") << true;
}

// Readers take values from a buffered file's read-ahead directly. Whatever they and the file's
// other users do, each sees what it would see on an unbuffered file: the same values, and the
// file standing at the same position after every step, across the buffer's refills.
void TestReader::bufferedFileActsUnbuffered()
{
    QFETCH(bool, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("values.bin"));
    QByteArray bytes;
    // Fixed seeds give the same file and the same steps on every run, so a failing step can be
    // reproduced by its number.
    QRandomGenerator random(2024);
    // About one round in eight adds a CR LF pair. Text mode turns such a pair into one LF when
    // reading, so values taken raw from the read-ahead would differ there.
    while (bytes.size() < 40000)
        bytes += random.bounded(8) == 0 ? QByteArray("\r\n") : QByteArray(1, char(random.bounded(256)));
    {
        // The inner scope closes the file, which writes out its buffered bytes before the file is
        // read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    // Runs 8000 steps on a fresh QFile and notes for each step what it gave and where the file
    // then stood. The two runs differ in the buffering flag alone; NotOpen is zero and stands for
    // no extra flag.
    const auto transcript = [&](QIODevice::OpenMode buffering) {
        QStringList steps;
        QFile file(path);
        // If the file cannot be opened the list stays empty, and the check for 8000 steps below
        // catches it.
        if (!file.open(QIODevice::ReadOnly | buffering | (text ? QIODevice::Text : QIODevice::NotOpen)))
            return steps;
        Reader reader = Reader::bigEndian(&file);
        // inner covers 20000 to 32000 and little 100 to 30100 of the same file, so changing from
        // one reader to another makes the file jump.
        Reader inner = reader.subReader(20000, 12000);
        Reader little(Reader::LittleEndian, &file, 100, 30000);
        // Made anew in each call, so both runs draw the same choices. A number drawn in one run
        // and not in the other would put the later steps out of line.
        QRandomGenerator steps64(77);
        MessageCapture capture; // reads past a section's end warn
        for (int step = 0; step < 8000; ++step) {
            QString what;
            switch (steps64.bounded(10)) {
            case 0:
                what = QString::number(reader.readUint8().value());
                break;
            case 1:
                what = QString::number(reader.readUint16().value());
                break;
            case 2:
                what = QString::number(reader.readUint32().value());
                break;
            case 3:
                what = QString::number(reader.readUint64().value());
                break;
            case 4:
                what = QString::number(inner.readInt32().value());
                break;
            case 5:
                what = QString::number(little.readUint16().value());
                break;
            case 6:
                // Cases 6 to 8 use the file behind the readers' backs, by reading bytes, taking
                // one char or seeking, and the next reader has to find its own place again.
                what = QString::fromLatin1(file.read(steps64.bounded(1, 9)).toHex());
                break;
            case 7: {
                char c = 0;
                what = file.getChar(&c) ? QString::number(int(c)) : QStringLiteral("none");
                break;
            }
            case 8:
                what = file.seek(steps64.bounded(bytes.size())) ? QStringLiteral("seek") : QStringLiteral("no");
                break;
            default:
                what = reader.skipBytes(steps64.bounded(40)) ? QStringLiteral("skip") : QStringLiteral("end");
                break;
            }
            steps << what + QLatin1Char('@') + QString::number(file.pos());
        }
        return steps;
    };
    const QStringList buffered = transcript(QIODevice::NotOpen);
    const QStringList unbuffered = transcript(QIODevice::Unbuffered);
    QCOMPARE(buffered.size(), 8000);
    for (int i = 0; i < buffered.size(); ++i)
        QVERIFY2(buffered.at(i) == unbuffered.at(i),
            qPrintable(QStringLiteral("step %1: %2, unbuffered %3").arg(i).arg(buffered.at(i), unbuffered.at(i))));
}

void TestReader::copiesMoveIndependently()
{
    BufferDevice device(counting(8));
    Reader reader = Reader::bigEndian(&device.buffer);
    QVERIFY(reader.skipBytes(2));
    // The copy starts at 2, where the original stands, and from then on has its own position: it
    // ends at 4 while the original still reads byte 2.
    Reader copy = reader;
    QCOMPARE(copy.readUint16().value(), quint16(0x0203));
    QCOMPARE(reader.absolutePos(), qint64(2));
    QCOMPARE(reader.readUint8().value(), quint8(2));
    QCOMPARE(copy.absolutePos(), qint64(4));
}

void TestReader::expandBy()
{
    BufferDevice device(counting(16));
    Reader reader = Reader::bigEndian(&device.buffer).subReader(4, 4);
    // The range 4 to 8 grows by 8 and reaches 16, the end of the device, so one more byte is
    // already too many.
    QVERIFY(reader.expandBy(8));
    QCOMPARE(reader.section(), Binary::Section(4, 12));

    MessageCapture capture;
    // The refusals are a byte past the device, a sum that would overflow and a shrink. They are
    // logged as debug messages, not warnings, and leave the section as it was.
    QVERIFY(!reader.expandBy(1));
    QVERIFY(!reader.expandBy(maxInt64));
    QVERIFY(!reader.expandBy(-4));
    QCOMPARE(capture.debugs(),
        (QStringList {"Binary::Reader::can't expand by 1  - insufficient data",
            QStringLiteral("Binary::Reader::can't expand by %1  - insufficient data").arg(maxInt64),
            "Binary::Reader::can't expand by -4  - insufficient data"}));
    QCOMPARE(reader.section(), Binary::Section(4, 12));
    QVERIFY(reader.expandBy(0));
}

void TestReader::find_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("posAfter");

    const QByteArray data = QByteArray::fromHex("470000 01b3 0000 01");
    // The pattern stands at 1 and again at 5. The first one counts, so the position after it is 4
    // and not 8.
    QTest::newRow("start code") << data << QByteArray::fromHex("000001") << true << qint64(4);
    QTest::newRow("at the start") << data << QByteArray::fromHex("4700") << true << qint64(2);
    QTest::newRow("at the very end") << data << QByteArray::fromHex("b3000001") << true << qint64(8);
    QTest::newRow("whole section") << data << data << true << qint64(8);
    // A failed search does not go back: it leaves the reader at the end of the section.
    QTest::newRow("absent") << data << QByteArray::fromHex("0002") << false << qint64(8);
    QTest::newRow("longer than the section") << data << data + "x" << false << qint64(8);
    QTest::newRow("empty pattern") << data << QByteArray() << true << qint64(0);
    QTest::newRow("empty section") << QByteArray() << QByteArray("a") << false << qint64(0);
}

void TestReader::find()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, found);
    QFETCH(qint64, posAfter);

    // The device goes on past the section: the search must stop at the section's end.
    BufferDevice device(bytes + QByteArray::fromHex("000001000001"));
    Reader reader(Reader::BigEndian, &device.buffer, 0, bytes.size());
    MessageCapture capture;
    QCOMPARE(reader.find(pattern), found);
    QCOMPARE(reader.absolutePos(), posAfter);
    QCOMPARE(capture.all(), QStringList());
}

void TestReader::readerWithoutDevice()
{
    Reader reader;
    QVERIFY(reader.section().isNull());
    QCOMPARE(reader.absolutePos(), qint64(-1));
    QCOMPARE(reader.absoluteSize(), qint64(0));
    QVERIFY(reader.atEnd());

    MessageCapture capture;
    QVERIFY(reader.readUint8().isAbsent());
    QVERIFY(reader.readUint32().isAbsent());
    QVERIFY(reader.readBytes(1).isNull());
    QVERIFY(!reader.maybeSeek());
    // One warning for each of the three reads and one for maybeSeek().
    QCOMPARE(capture.warnings(), repeated(4, "Binary::Reader: no device"));
    QVERIFY(!reader.expandBy(1));

    const Reader nullDevice(Reader::BigEndian, nullptr);
    QVERIFY(nullDevice.section().isNull());
}

void TestReader::constructorRanges()
{
    BufferDevice device(counting(16));
    const Reader whole = Reader::littleEndian(&device.buffer);
    QCOMPARE(whole.section(), Binary::Section(0, 16));
    QCOMPARE(whole.byteOrder(), Reader::LittleEndian);

    const Reader range(Reader::BigEndian, &device.buffer, 3, 5);
    QCOMPARE(range.section(), Binary::Section(3, 5));
    QCOMPARE(range.absolutePos(), qint64(3));
    QCOMPARE(range.posInSection(), qint64(0));

    MessageCapture capture;
    // A negative start becomes 0 with the size kept, and a negative size becomes 0 with the start
    // kept. A range that would pass the 64-bit limit is cut so that it ends at maxInt64 - 1. Three
    // warnings come in all.
    QCOMPARE(Reader(Reader::BigEndian, &device.buffer, -3, 5).section(), Binary::Section(0, 5));
    QCOMPARE(Reader(Reader::BigEndian, &device.buffer, 3, -5).section(), Binary::Section(3, 0));
    QCOMPARE(Reader(Reader::BigEndian, &device.buffer, 10, maxInt64).section().end(), maxInt64 - 1);
    QCOMPARE(capture.warnings().size(), 3);
    QCOMPARE(capture.warnings().first(), QStringLiteral("Binary::Reader: invalid range -3 5"));
}

void TestReader::sections()
{
    QVERIFY(Binary::Section().isNull());
    QCOMPARE(Binary::Section().start(), qint64(-1));
    QCOMPARE(Binary::Section().size(), qint64(0));
    // Empty is not null: a null section starts at -1, while one of size 0 at offset 0 counts as a
    // real section.
    QVERIFY(!Binary::Section(0, 0).isNull());
    QCOMPARE(Binary::Section(100, 50).end(), qint64(150));
    // 10 + maxInt64 would overflow, so end() stops at maxInt64; the Reader constructor tested
    // above stops one lower.
    QCOMPARE(Binary::Section(10, maxInt64).end(), maxInt64);
    QCOMPARE(Binary::Section(10, 1000).intSize(), 1000);

    MessageCapture capture;
    QCOMPARE(Binary::Section(0, qint64(1) << 32).intSize(), 0);
    QCOMPARE(capture.warnings(), QStringList {"Binary::Section::intSize - out of range 4294967296"});

    QString text;
    // The QDebug temporary ends with this statement, so text is complete when the next line looks
    // at it. The trailing space is QDebug's own separator.
    QDebug(&text) << Binary::Section(255, 16);
    QCOMPARE(text, QStringLiteral("@ 0xff bytes 16 "));
}

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
