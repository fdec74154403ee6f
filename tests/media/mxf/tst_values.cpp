/*
 * Builds small MXF files in memory and checks what the parser, local sets, primer and UMID type
 * make of them, both the value returned and the exact warnings logged. A data function gives rows
 * of raw bytes with the expected result; its test wraps the bytes in a set entry, starts a message
 * capture, calls one accessor and compares. Many rows forge lengths, counts or offsets, so the
 * tests also pin down which bad input gives a partial value, which gives an empty one, and which
 * of these stay silent. Warning texts are compared literally, so rewording a message in the parser
 * breaks rows here.
 */
#include "media/mxf/File.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/Parser.h"
#include "media/mxf/Primer.h"
#include "media/mxf/UMID.h"
#include "media/mxf/Utf16Strings.h"

#include "MessageCapture.h"
#include "MxfTestSupport.h"
#include "TestHelpers.h"

#include <QtTest>

using Mxf::DeviceSection;

// Lets a DeviceSection travel in a QVariant, which the test data column and QFETCH of the section
// rows depend on.
Q_DECLARE_METATYPE(Mxf::DeviceSection)
using Mxf::LocalSet;
using Mxf::TwoByteTag;
using Mxf::UMID;
using namespace MxfTest;

namespace {

// The tag integer() asks for, so a test that uses integer() has to store its value under this one.
const TwoByteTag tag = 0x1234;

// A file of one local set with the given value, and the set parsed from it.
struct SetFile
{
    // The two constructors differ only in the type of the second argument. A plain int is passed
    // to klv as lengthBytes; a long long is the length the set claims to have. Callers that want
    // the second meaning must write the LL suffix, as in 30LL, or they silently get this one.
    explicit SetFile(const QByteArray &value, int lengthBytes = 4)
        : mxf(klv(setKey, value, lengthBytes))
        , set(mxf.file.firstKeyValue().valueAsLocalSet())
    {
    }
    // A file that ends after the bytes given, whatever the set's length says.
    SetFile(const QByteArray &value, long long length)
        : mxf(setKey + ber(quint64(length), 4) + value)
        , set(mxf.file.firstKeyValue().valueAsLocalSet())
    {
    }
    // Must stay declared before set: members are initialised in declaration order, and set is
    // parsed out of mxf.file.
    MemoryFile mxf;
    LocalSet set;
};

// Where each tag of a set lies, counted from the start of the set's value.
QList<QList<long long>> layout(const LocalSet &set, long long valueStart)
{
    // One triple of tag, offset and length per entry, in the order tags() gives. That order is
    // ascending by tag and not by position in the file, so expected layouts have to be written
    // sorted.
    QList<QList<long long>> entries;
    for (const TwoByteTag &t : set.tags())
        entries << QList<long long> {t.value(), set.section(t).start() - valueStart, set.section(t).length()};
    return entries;
}

// The integer an accessor gives, or -999 when it answers absent.
qint64 integer(const LocalSet &set, const QString &accessor)
{
    // Generic because the accessors return Maybe of different integer types. Widening to qint64
    // keeps a uint32 of 4294967295 apart from an int32 of -1, and -999 is expected by no row, so
    // an absent value cannot pass for a real one.
    const auto value = [](const auto &maybe) { return maybe.isPresent() ? qint64(maybe.value()) : -999; };
    if (accessor == QLatin1String("bool"))
        return value(set.valueAsBool(tag));
    if (accessor == QLatin1String("int8"))
        return value(set.valueAsInt8(tag));
    if (accessor == QLatin1String("uint8"))
        return value(set.valueAsUInt8(tag));
    if (accessor == QLatin1String("int16"))
        return value(set.valueAsInt16(tag));
    if (accessor == QLatin1String("uint16"))
        return value(set.valueAsUInt16(tag));
    if (accessor == QLatin1String("int32"))
        return value(set.valueAsInt32(tag));
    if (accessor == QLatin1String("uint32"))
        return value(set.valueAsUInt32(tag));
    if (accessor == QLatin1String("int64"))
        return value(set.valueAsInt64(tag));
    // Aborts the run, so a misspelt accessor name in a data row cannot go unnoticed; no return
    // value is needed after it.
    qFatal("no accessor %s", qPrintable(accessor));
}

// Position table index, slice and element delta of each entry, with a blank between entries. An
// empty list gives an empty text, which is how rows expect "no entries".
QString deltaText(const QList<Mxf::DeltaEntry> &entries)
{
    QStringList texts;
    for (const Mxf::DeltaEntry &e : entries)
        texts << QStringLiteral("%1/%2/%3").arg(e.posTableIndex()).arg(e.slice()).arg(e.elementDelta());
    return texts.join(QLatin1Char(' '));
}

// Four fixed fields per entry, then "+" and the offset for each further slice. The plus sign is a
// separator, so an offset of -16 shows as "+-16".
QString indexText(const QVector<Mxf::IndexEntry> &entries)
{
    QStringList texts;
    for (const Mxf::IndexEntry &e : entries) {
        QString text = QStringLiteral("%1/%2/%3/%4")
                           .arg(e.temporalOffset())
                           .arg(e.keyFrameOffset())
                           .arg(e.flags())
                           .arg(e.streamOffset());
        // Slices count from 1 here: slice 0 has no stored offset, so a list of one offset is read
        // with sliceOffset(1).
        for (int slice = 1; slice <= e.sliceOffsets().size(); ++slice)
            text += QStringLiteral("+%1").arg(e.sliceOffset(slice));
        texts << text;
    }
    return texts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. Renaming one of a pair separates
// the test from its rows.
class TestMxfValues : public QObject
{
    Q_OBJECT

private slots:
    void localSets_data();
    void localSets();
    void readFailureGivesTheEmptySet();
    void absentTagsAndTheSetWithoutParser();
    void integers_data();
    void integers();
    void valuesCutByTheEndOfTheFile();
    void keysUuidsAndUmids();
    void timestamps_data();
    void timestamps();
    void strings_data();
    void strings();
    void contentsOfSectionAllocatesOnlyWhatTheDeviceHolds_data();
    void contentsOfSectionAllocatesOnlyWhatTheDeviceHolds();
    void int32Arrays_data();
    void int32Arrays();
    void uuidArrays_data();
    void uuidArrays();
    void deltaEntryArrays_data();
    void deltaEntryArrays();
    void indexEntryArrays_data();
    void indexEntryArrays();
    void singleEntries();
    void adjustForDoubledEntries();
    void primer_data();
    void primer();
    void umidTexts();
    void tags();
};

// Offsets count from the start of the set's value, and each entry has a header of four bytes, two
// of tag and two of length. An entry that promises more than the set has left is cut: 10 bytes
// promised with 3 present gives length 3 and a warning about 7.
void TestMxfValues::localSets_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<QList<long long>>>("entries");
    QTest::addColumn<QStringList>("warnings");
    using Layout = QList<QList<long long>>;
    // The first value lies at 4 to 19, the second header at 20 to 23, so the second value starts
    // at 24. The lower tag is listed first although it is stored last.
    QTest::newRow("two entries") << entry(0x3C0A, QByteArray(16, 'u')) + entry(0x1234, "ab")
                                 << Layout {{0x1234, 24, 2}, {0x3C0A, 4, 16}} << QStringList();
    // "first" fills bytes 4 to 8 and the next header 9 to 12, so the surviving value is the one at
    // 13 with length 7.
    QTest::newRow("3C0A twice: the second wins")
        << entry(0x3C0A, "first") + entry(0x3C0A, "second!") << Layout {{0x3C0A, 13, 7}}
        << QStringList {"Mxf::LocalSet: replacing value for tag \"0x3c0a\""};
    // A length of FFFF means "up to the end of the set" and not 65535 bytes, so no overrun is
    // reported.
    QTest::newRow("FFFF on the last entry takes the rest")
        << entry(0x0001, "a") + entry(0x0002, "rest of it", 0xFFFF) << Layout {{1, 4, 1}, {2, 9, 10}} << QStringList();
    // The 10 bytes taken are the 4 header bytes of the second entry and the 6 of "hidden"; tag 2
    // is therefore not found at all.
    QTest::newRow("FFFF on an earlier entry hides those behind it")
        << entry(0x0001, "", 0xFFFF) + entry(0x0002, "hidden") << Layout {{1, 4, 10}} << QStringList();
    QTest::newRow("empty set") << QByteArray() << Layout() << QStringList();
    // A tag with no bytes is still listed, unlike one that is missing from the set.
    QTest::newRow("empty value") << entry(0x0005, "") << Layout {{5, 4, 0}} << QStringList();
    // An entry never reaches into the bytes behind its set.
    QTest::newRow("entry longer than the rest of the set")
        << entry(0x0001, "a") + entry(0x0002, "abc", 10) << Layout {{1, 4, 1}, {2, 9, 3}}
        << QStringList {"Mxf::Parser::parseLocalSet: value of tag \"0x0002\" runs 7 bytes past the end of its set"};
    // Two bytes cannot hold a four-byte entry header. The entries before them are kept.
    QTest::newRow("bytes after the last entry")
        << entry(0x0001, "a") + hex("0002") << Layout {{1, 4, 1}}
        << QStringList {"Mxf::Parser::parseLocalSet: 2 bytes after the last entry"};
}

void TestMxfValues::localSets()
{
    QFETCH(QByteArray, value);
    QFETCH(QList<QList<long long>>, entries);
    QFETCH(QStringList, warnings);
    // The set is followed by another item whose bytes no entry may take.
    MemoryFile mxf(klv(setKey, value, 4) + klv(anyKey, QByteArray(20, 'n')));
    // Starts before the set is parsed, since the warnings under test come from valueAsLocalSet()
    // itself.
    MessageCapture capture;
    const LocalSet set = mxf.file.firstKeyValue().valueAsLocalSet();
    // A set that parsed keeps a pointer to the file's parser and reads its values through it
    // later, so the file must outlive the set.
    QCOMPARE(set.parser(), &mxf.parser());
    // The value starts at byte 21: 16 bytes of key, one leading length byte and four length bytes.
    QCOMPARE(layout(set, 21), entries);
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfValues::readFailureGivesTheEmptySet()
{
    // The set says 30 bytes; the file ends inside its second entry header.
    SetFile cut(entry(0x0001, "abcd") + hex("00"), 30LL);
    // Nine bytes are there: a whole entry of eight and one byte of the next header. The complete
    // first entry is dropped as well, so a set is either read to its end or has neither parser nor
    // tags.
    QVERIFY(cut.set.parser() == nullptr);
    QVERIFY(cut.set.tags().isEmpty());
    QVERIFY(cut.set.valueAsInt32(0x0001).isAbsent());
}

void TestMxfValues::absentTagsAndTheSetWithoutParser()
{
    SetFile file(entry(0x0001, "abcd"));
    const TwoByteTag missing = 0x0002;
    MessageCapture capture;
    // Every kind of accessor has its own way to say "not there": an absent Maybe, a null key, uuid
    // or string, an invalid UMID or time, or an empty list. None of them warns, as the final check
    // shows, so callers can probe for optional tags.
    QVERIFY(file.set.valueAsBool(missing).isAbsent());
    QVERIFY(file.set.valueAsInt64(missing).isAbsent());
    QVERIFY(file.set.valueAsKey(missing).isNull());
    QVERIFY(file.set.valueAsUuid(missing).isNull());
    QVERIFY(!file.set.valueAsUMID(missing).isValid());
    // Null and not merely empty: a tag that is present with an empty text gives a string that is
    // not null.
    QVERIFY(file.set.valueAsStringUtf16(missing).isNull());
    QVERIFY(!file.set.valueAsTimestamp(missing).isValid());
    QVERIFY(file.set.valueData(missing).isEmpty());
    QVERIFY(file.set.valueAsInt32Array(missing).isEmpty());
    QVERIFY(file.set.valueAsUuidArray(missing).isEmpty());
    QVERIFY(file.set.valueAsDeltaEntryArray(missing).isEmpty());
    QVERIFY(file.set.valueAsIndexEntryArray(missing, 1).isEmpty());
    // A default-constructed set has no parser to read through, so its accessors must answer before
    // they need one.
    QVERIFY(LocalSet().valueAsInt32(0x0001).isAbsent());
    QVERIFY(LocalSet().valueData(0x0001).isEmpty());
    QCOMPARE(capture.warnings(), QStringList());
}

// Values are big-endian and aligned to their low end. Short ones are filled with zeros on the
// left, long ones lose their leading bytes and log a warning.
void TestMxfValues::integers_data()
{
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QStringList>("warnings");
    const QStringList none;
    // Two bytes fill only the low half of the 32 bits, so there is no sign extension: 0xFFFE is
    // 65534 here but -2 when read as int16.
    QTest::newRow("int32 of FF FE") << "int32" << hex("fffe") << qint64(65534) << none;
    // The last four bytes count, 00 00 00 2A, which is 42; the first four would have given 0.
    QTest::newRow("int32 of six bytes") << "int32" << hex("00000000002a") << qint64(42)
                                        << QStringList {"int32FromSection - longer than 4 bytes"};
    // An entry without bytes is present with the value 0. Only a missing tag is absent.
    QTest::newRow("int32, zero length") << "int32" << QByteArray() << qint64(0) << none;
    QTest::newRow("int32 of FFFFFFFF") << "int32" << hex("ffffffff") << qint64(-1) << none;
    QTest::newRow("uint32 of FFFFFFFF") << "uint32" << hex("ffffffff") << qint64(4294967295) << none;
    QTest::newRow("int16 of 80") << "int16" << hex("80") << qint64(128) << none;
    QTest::newRow("int16 of FF FE") << "int16" << hex("fffe") << qint64(-2) << none;
    QTest::newRow("uint16 of FF FE") << "uint16" << hex("fffe") << qint64(65534) << none;
    QTest::newRow("uint16 of three bytes")
        << "uint16" << hex("010203") << qint64(0x0203) << QStringList {"uint16FromSection - longer than 2 bytes"};
    QTest::newRow("int8 of 01 FF") << "int8" << hex("01ff") << qint64(-1)
                                   << QStringList {"int8FromSection - longer than 1 byte"};
    // The expected text says int8 for the uint8 and bool accessors too, so a change to that
    // message affects all three.
    QTest::newRow("uint8 of 01 FF") << "uint8" << hex("01ff") << qint64(255)
                                    << QStringList {"int8FromSection - longer than 1 byte"};
    // Decided by the last byte, 01; the leading 00 is dropped.
    QTest::newRow("bool of 00 01") << "bool" << hex("0001") << qint64(1)
                                   << QStringList {"int8FromSection - longer than 1 byte"};
    QTest::newRow("bool of 00") << "bool" << hex("00") << qint64(0) << none;
    // The highest and the lowest bit are set, so losing either end of the 64 bits changes the
    // result.
    QTest::newRow("int64") << "int64" << hex("8000000000000001") << std::numeric_limits<qint64>::min() + 1 << none;
    QTest::newRow("int64 of nine bytes") << "int64" << hex("ff0000000000000102") << qint64(0x0102)
                                         << QStringList {"int64FromSection - longer than 8 bytes"};
}

void TestMxfValues::integers()
{
    QFETCH(QString, accessor);
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QFETCH(QStringList, warnings);
    // The second entry lies directly behind the value. A reader that always took four bytes would
    // run into its header and turn FF FE into FF FE 00 09.
    SetFile file(entry(tag.value(), value) + entry(0x0009, "after"));
    MessageCapture capture;
    QCOMPARE(integer(file.set, accessor), expected);
    QCOMPARE(capture.warnings(), warnings);
    // One read per value.
    QVERIFY(file.mxf.device.largestRead() <= 16384);
}

void TestMxfValues::valuesCutByTheEndOfTheFile()
{
    // The entry promises four bytes; the file ends after two: the leading bytes are kept.
    SetFile integer(entry(tag.value(), hex("0102"), 4), 8LL);
    MessageCapture capture;
    // The two bytes that exist stay at the high end and the missing two count as zero, each with
    // its own warning. This differs from a short entry in a complete file, where 01 02 would give
    // 0x0102.
    QCOMPARE(integer.set.valueAsInt32(tag), Maybe<qint32>(0x01020000));
    QCOMPARE(capture.warnings(), repeated(2, QStringLiteral("failed to read char")));
    // An array of 100 elements whose file ends after its header reads nothing.
    SetFile elements(entry(tag.value(), array(100, 4, QByteArray()), 408), 412LL);
    // The value is 8 bytes of array header and 100 times 4 bytes, 408 in all, and the entry header
    // makes it 412. Only the header is in the file.
    QCOMPARE(elements.set.valueAsInt32Array(tag), QList<qint32>());
    QCOMPARE(elements.set.valueData(tag), QByteArray());
    // Skips the two warnings of the integer above. A single message for 400 bytes shows that the
    // elements are fetched as one block, not one by one; the 408 comes from valueData(), which
    // wants the whole value.
    QCOMPARE(capture.warnings().mid(2), (QStringList {"failed to read 400 bytes", "failed to read 408 bytes"}));
    QVERIFY(elements.mxf.device.largestRead() <= 16384);
}

void TestMxfValues::keysUuidsAndUmids()
{
    // All sixteen bytes differ, so any swapped pair would show in the text.
    const QByteArray uuid = hex("00112233445566778899aabbccddeeff");
    const QByteArray umid = hex("060a2b340101010501010d2013000000000102030405060708090a0b0c0d0e0f");
    SetFile file(entry(0x0001, Mxf::Key::primer().toByteArray()) + entry(0x0002, QByteArray(15, 'k'))
        + entry(0x0003, uuid) + entry(0x0004, uuid + "x") + entry(0x0005, umid) + entry(0x0006, umid.left(31)));
    MessageCapture capture;
    QCOMPARE(file.set.valueAsKey(0x0001), Mxf::Key::primer());
    // A key of the wrong size becomes null without a message, whereas a uuid or umid of the wrong
    // size also warns.
    QVERIFY(file.set.valueAsKey(0x0002).isNull());
    QCOMPARE(capture.warnings(), QStringList());
    // RFC 4122 order, as stored: no byte is swapped.
    QCOMPARE(file.set.valueAsUuid(0x0003).toString(QUuid::WithoutBraces),
        QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
    QVERIFY(file.set.valueAsUuid(0x0004).isNull());
    QCOMPARE(file.set.valueAsUMID(0x0005).data(), umid);
    QVERIFY(file.set.valueAsUMID(0x0005).isValid());
    QVERIFY(!file.set.valueAsUMID(0x0006).isValid());
    QCOMPARE(capture.warnings(),
        (QStringList {"Mxf::Parser: unexpected size of uuid value", "Mxf::Parser: unexpected size of umid value"}));
}

void TestMxfValues::timestamps_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QStringList>("warnings");
    // 07E6 is 2022, then 0C, 1F, 17, 3B, 3B give 12, 31, 23, 59, 59. The last byte counts units of
    // 4 ms: F9 is 249, and 249 times 4 is 996.
    QTest::newRow("last of 2022") << hex("07e60c1f173b3bf9")
                                  << QDateTime(QDate(2022, 12, 31), QTime(23, 59, 59, 996), Qt::UTC) << QStringList();
    // Eight zero bytes have the right size but no valid month or day, so the time is invalid and
    // nothing is logged. Only a wrong size causes a warning.
    QTest::newRow("never set") << QByteArray(8, '\0') << QDateTime() << QStringList();
    QTest::newRow("seven bytes") << hex("07e60c1f173b3b") << QDateTime()
                                 << QStringList {"Mxf::Parser: unexpected size of timestamp value"};
    QTest::newRow("month 13") << hex("07e60d0100000000") << QDateTime() << QStringList();
    QTest::newRow("hour 24") << hex("07e6010118000000") << QDateTime() << QStringList();
}

void TestMxfValues::timestamps()
{
    QFETCH(QByteArray, value);
    QFETCH(QDateTime, time);
    QFETCH(QStringList, warnings);
    SetFile file(entry(tag.value(), value));
    MessageCapture capture;
    const QDateTime read = file.set.valueAsTimestamp(tag);
    QCOMPARE(read.isValid(), time.isValid());
    // An invalid time has nothing further to compare, so those rows check validity and warnings
    // only.
    if (time.isValid()) {
        QCOMPARE(read, time);
        // QDateTime compares instants, so a local time for the same moment would be equal as well.
        // The time spec needs a check of its own.
        QCOMPARE(read.timeSpec(), Qt::UTC);
    }
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfValues::strings_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("warnings");
    // Without a header the bytes are taken as big-endian. The 0 after "AB" ends the text and the
    // 0043 behind it is ignored.
    QTest::newRow("big-endian, ends at the first 0")
        << hex("0041004200000043") << QStringLiteral("AB") << QStringList();
    QTest::newRow("little-endian header")
        << Mxf::stringHeaderLE() + hex("41004200") << QStringLiteral("AB") << QStringList();
    QTest::newRow("big-endian header") << Mxf::stringHeaderBE() + hex("0041") << QStringLiteral("A") << QStringList();
    // An odd number of bytes gives an empty text in either byte order, but only the little-endian
    // case logs it.
    QTest::newRow("three bytes") << hex("004100") << QString() << QStringList();
    // Parity is judged after the header is taken off: 17 and 3 bytes make an even 20, yet the text
    // has an odd length.
    QTest::newRow("little-endian, odd") << Mxf::stringHeaderLE() + hex("410042") << QString()
                                        << QStringList {"Mxf::Parser: odd number of bytes in UTF16 string"};
    // The four bytes are one character outside the basic plane and must stay two UTF-16 units in
    // order.
    QTest::newRow("surrogate pair kept") << hex("d83dde00") << QString::fromUtf8("\xf0\x9f\x98\x80") << QStringList();
    QTest::newRow("the header alone") << Mxf::stringHeaderBE() << QString() << QStringList();
    QTest::newRow("empty") << QByteArray() << QString() << QStringList();
}

void TestMxfValues::strings()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QFETCH(QStringList, warnings);
    SetFile file(entry(tag.value(), value));
    MessageCapture capture;
    const QString read = file.set.valueAsStringUtf16(tag);
    QCOMPARE(read, text);
    // QString treats a null and an empty string as equal, so the comparison above cannot tell them
    // apart.
    QVERIFY(!read.isNull());
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(Mxf::stringHeaderSize(), 17);
    QCOMPARE(Mxf::stringHeaderLE().size(), 17);
    // One byte short of a header must be answered with no, not matched on the part that is there.
    QVERIFY(!Mxf::looksLikeAStringHeaderForBigEndian(Mxf::stringHeaderBE().left(16)));
}

// A forged length or offset reads nothing and allocates nothing.
void TestMxfValues::contentsOfSectionAllocatesOnlyWhatTheDeviceHolds_data()
{
    QTest::addColumn<DeviceSection>("section");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("inside") << DeviceSection(2, 3) << QByteArray("cde") << QStringList();
    // 6 and 4 make 10, exactly the size of the device, so the end itself is still allowed.
    QTest::newRow("up to the end") << DeviceSection(6, 4) << QByteArray("ghij") << QStringList();
    QTest::newRow("empty") << DeviceSection(3, 0) << QByteArray() << QStringList();
    // All or nothing: the four bytes that do exist are not returned, unlike the integers, which
    // keep their leading bytes.
    QTest::newRow("one byte past the end")
        << DeviceSection(6, 5) << QByteArray() << QStringList {"failed to read 5 bytes"};
    QTest::newRow("2 GiB") << DeviceSection(0, 0x7FFFFFFF) << QByteArray()
                           << QStringList {"failed to read 2147483647 bytes"};
    // Too large for 32 bits; the full number in the message shows that the length was not cut down
    // on the way.
    QTest::newRow("1 TiB") << DeviceSection(0, 1LL << 40) << QByteArray()
                           << QStringList {"failed to read 1099511627776 bytes"};
    QTest::newRow("negative length") << DeviceSection(0, -5) << QByteArray() << QStringList {"failed to read -5 bytes"};
    // Fails at the seek, before any length is looked at, hence the different message. A
    // default-constructed section ends the same way.
    QTest::newRow("start past the end") << DeviceSection(11, 1) << QByteArray() << QStringList {"failed to seek"};
    QTest::newRow("null section") << DeviceSection() << QByteArray() << QStringList {"failed to seek"};
}

void TestMxfValues::contentsOfSectionAllocatesOnlyWhatTheDeviceHolds()
{
    QFETCH(DeviceSection, section);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, warnings);
    MemoryFile mxf("abcdefghij");
    MessageCapture capture;
    QCOMPARE(mxf.parser().contentsOfSection(section), bytes);
    QCOMPARE(mxf.file.data(section.start(), section.length()), bytes);
    // The parser and the file are asked for the same section in turn, so each expected warning
    // appears twice.
    QCOMPARE(capture.warnings(), warnings + warnings);
    // The device holds 10 bytes, so a forged length must be refused before it is passed on as a
    // read size.
    QVERIFY(mxf.device.largestRead() <= 10);
}

// An array starts with a count and an element length of four bytes each. The numbers in a
// count/size message are the count, the element length and the bytes left after these eight.
void TestMxfValues::int32Arrays_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<qint32>>("list");
    QTest::addColumn<QStringList>("warnings");
    const QByteArray two = hex("00000001ffffffff");
    QTest::newRow("two") << array(2, 4, two) << QList<qint32> {1, -1} << QStringList();
    QTest::newRow("none") << array(0, 4, QByteArray()) << QList<qint32>() << QStringList();
    // Three elements need 12 bytes and 8 are there. The result is empty; the two that would fit
    // are not returned.
    QTest::newRow("count 3 in 16 bytes") << array(3, 4, two) << QList<qint32>()
                                         << QStringList {"parseInt32Array: bad entry count/size 3 4 8"};
    // Too much space is tolerated: the counted element is returned and the rest only reported.
    QTest::newRow("count 1 in 16 bytes") << array(1, 4, two) << QList<qint32> {1}
                                         << QStringList {"parseInt32Array: excess space past entries 1 4 8"};
    QTest::newRow("element length 2") << array(2, 2, two) << QList<qint32>()
                                      << QStringList {"parseInt32Array: bad entry size 2 4"};
    // Refused by the size check, which wants exactly 4, before the count is used.
    QTest::newRow("element length 0") << array(2, 0, two) << QList<qint32>()
                                      << QStringList {"parseInt32Array: bad entry size 0 4"};
    QTest::newRow("seven bytes") << hex("00000001000000") << QList<qint32>()
                                 << QStringList {"parseInt32Array: section too small"};
    QTest::newRow("count 2^31 (not negative)") << array(0x80000000u, 4, two) << QList<qint32>()
                                               << QStringList {"parseInt32Array: bad entry count/size 2147483648 4 8"};
    // 2^30 times 4 is 2^32, which would be 0 in 32 bits and seem to fit into 8 bytes. The product
    // has to be formed in a wider type.
    QTest::newRow("count 2^30: 2^32 bytes, no wrap") << array(
        0x40000000u, 4, two) << QList<qint32>() << QStringList {"parseInt32Array: bad entry count/size 1073741824 4 8"};
}

void TestMxfValues::int32Arrays()
{
    QFETCH(QByteArray, value);
    QFETCH(QList<qint32>, list);
    QFETCH(QStringList, warnings);
    SetFile file(entry(tag.value(), value));
    MessageCapture capture;
    QCOMPARE(file.set.valueAsInt32Array(tag), list);
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfValues::uuidArrays_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("warnings");
    const QByteArray a = hex("00112233445566778899aabbccddeeff");
    const QByteArray b = hex("ffeeddccbbaa99887766554433221100");
    QTest::newRow("two") << array(2, 16, a + b)
                         << QStringList {"00112233-4455-6677-8899-aabbccddeeff", "ffeeddcc-bbaa-9988-7766-554433221100"}
                         << QStringList();
    // 2 times 15 matches the space, so the array itself is accepted; each element then fails as a
    // uuid and yields a null one, with one warning apiece.
    QTest::newRow("element length 15: null uuids, the count kept")
        << array(2, 15, a.left(15) + b.left(15))
        << QStringList {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"}
        << QStringList {"Mxf::Parser: unexpected size of uuid value", "Mxf::Parser: unexpected size of uuid value"};
    QTest::newRow("count 2147483647 of 16 bytes") << array(
        0x7FFFFFFF, 16, a) << QStringList() << QStringList {"parseUuidArray: bad entry count/size 2147483647 16 16"};
    // Elements of no bytes fit any count: refused, not one null uuid per counted element.
    QTest::newRow("element length 0, count 2^32 - 1") << array(0xFFFFFFFFu, 0,
        QByteArray()) << QStringList() << QStringList {"parseUuidArray: bad entry count/size 4294967295 0 0"};
    // 5 times 0 is 0 and fits into 16 bytes, so comparing the product with the space is not enough
    // to catch this.
    QTest::newRow("element length 0, count 5 with space")
        << array(5, 0, a) << QStringList() << QStringList {"parseUuidArray: bad entry count/size 5 0 16"};
    // With nothing counted, an element length of 0 is harmless: an empty array and no warning.
    QTest::newRow("element length 0, count 0") << array(0, 0, QByteArray()) << QStringList() << QStringList();
}

void TestMxfValues::uuidArrays()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, list);
    QFETCH(QStringList, warnings);
    SetFile file(entry(tag.value(), value));
    MessageCapture capture;
    QStringList texts;
    for (const QUuid &uuid : file.set.valueAsUuidArray(tag))
        texts << uuid.toString(QUuid::WithoutBraces);
    QCOMPARE(texts, list);
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfValues::deltaEntryArrays_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("warnings");
    // FF is read as signed, -1, but 80 as unsigned, 128; the four bytes left give 16.
    QTest::newRow("one") << array(1, 6, hex("ff8000000010")) << "-1/128/16" << QStringList();
    // An element may be longer than the six bytes used. The reader steps by the stated length and
    // ignores the rest, so the second element starts at byte 7 and its 99 has no effect.
    QTest::newRow("two of seven bytes") << array(2, 7,
        hex("00000000000000"
            "01020000020099")) << "0/0/0 1/2/512"
                                        << QStringList();
    // Five bytes are too few for an entry, so the list is empty, but the count fits the space and
    // nothing is logged.
    QTest::newRow("element length 5") << array(1, 5, hex("ff80000000")) << "" << QStringList();
    QTest::newRow("element length 0, count 3")
        << array(3, 0, QByteArray()) << "" << QStringList {"parseDeltaEntryArray: bad entry count/size 3 0 0"};
    QTest::newRow("too small") << hex("000001") << "" << QStringList {"parseDeltaEntryArray: section too small"};
}

void TestMxfValues::deltaEntryArrays()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, entries);
    QFETCH(QStringList, warnings);
    SetFile file(entry(tag.value(), value));
    MessageCapture capture;
    QCOMPARE(deltaText(file.set.valueAsDeltaEntryArray(tag)), entries);
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfValues::indexEntryArrays_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("sliceCount");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("warnings");
    const QByteArray fifteen = hex("02fec0000000000000100000000020"
                                   "ff0022000000000000200000000030");
    // An entry needs 11 bytes: one each for temporal offset, key frame offset and flags, and eight
    // for the stream offset. With one slice the last four bytes are ignored.
    QTest::newRow("slice count 1") << array(2, 15, fifteen) << 1 << "2/-2/192/4096 -1/0/34/8192" << QStringList();
    // Each slice after the first takes four more bytes, so two slices need exactly 15.
    QTest::newRow("slice count 2 of 15-byte elements")
        << array(2, 15, fifteen) << 2 << "2/-2/192/4096+32 -1/0/34/8192+48" << QStringList();
    // Three slices need 11 and 8, that is 19 bytes, more than an element has. No entries result,
    // and no warning either.
    QTest::newRow("slice count 3 of 15-byte elements") << array(2, 15, fifteen) << 3 << "" << QStringList();
    QTest::newRow("negative slice offset")
        << array(1, 15, hex("0000000000000000001000fffffff0")) << 2 << "0/0/0/4096+-16" << QStringList();
    QTest::newRow("count past the space")
        << array(3, 15, fifteen) << 1 << "" << QStringList {"parseIndexEntryArray: bad entry count/size 3 15 30"};
}

void TestMxfValues::indexEntryArrays()
{
    QFETCH(QByteArray, value);
    QFETCH(int, sliceCount);
    QFETCH(QString, entries);
    QFETCH(QStringList, warnings);
    SetFile file(entry(tag.value(), value));
    MessageCapture capture;
    QCOMPARE(indexText(file.set.valueAsIndexEntryArray(tag, sliceCount)), entries);
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfValues::singleEntries()
{
    // The delta entry takes bytes 0 to 5 and the index entry bytes 6 to 20, with no array header
    // before them.
    MemoryFile mxf(hex("ff8000000010"
                       "02fec0000000000000100000000020"));
    bool ok = false;
    const Mxf::DeltaEntry delta = mxf.parser().parseDeltaEntry(DeviceSection(0, 6), ok);
    QVERIFY(ok);
    QCOMPARE(deltaText({delta}), QStringLiteral("-1/128/16"));
    // ok is still true from the call before, so this also shows that a failure writes false to it.
    mxf.parser().parseDeltaEntry(DeviceSection(0, 5), ok);
    QVERIFY(!ok);
    const Mxf::IndexEntry index = mxf.parser().parseIndexEntry(2, DeviceSection(6, 15), ok);
    QVERIFY(ok);
    QCOMPARE(indexText({index}), QStringLiteral("2/-2/192/4096+32"));
    // Slice 0 and a slice beyond the stored ones both answer 0, so a caller cannot tell from the
    // value that a slice does not exist.
    QCOMPARE(index.sliceOffset(0), 0);
    QCOMPARE(index.sliceOffset(2), 0);
    mxf.parser().parseIndexEntry(3, DeviceSection(6, 15), ok);
    QVERIFY(!ok);
}

void TestMxfValues::adjustForDoubledEntries()
{
    Mxf::IndexEntry even(4, -2, 0, 10, {});
    even.adjustForDoubledEntries();
    QCOMPARE(even.temporalOffset(), 2);
    QCOMPARE(even.keyFrameOffset(), -1);
    Mxf::IndexEntry odd(3, -2, 0, 10, {});
    MessageCapture capture;
    odd.adjustForDoubledEntries();
    // 3 cannot be halved, so the key frame offset stays at -2 although it could be. Both offsets
    // change together or not at all.
    QCOMPARE(odd.temporalOffset(), 3);
    QCOMPARE(odd.keyFrameOffset(), -2);
    QCOMPARE(capture.warnings(), QStringList {"IndexEntry::adjustForDoubledEntries: not multiple of 2"});
}

// A primer value is a count, an item length and then items of 18 bytes, two of tag and sixteen of
// key.
void TestMxfValues::primer_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QStringList>("warnings");
    const QByteArray a = Mxf::Key::avidResolutionId().toByteArray();
    const QByteArray b = Mxf::Key::aafFrameSampleSize().toByteArray();
    const QByteArray c = Mxf::Key::aafImageSize().toByteArray();
    // The tags of a, b and c; 0 for a label the primer does not list.
    QTest::newRow("two") << be32(2) + be32(18) + hex("8001") + a + hex("8002") + b << QList<int> {0x8001, 0x8002, 0}
                         << QStringList();
    QTest::newRow("a label twice: the later tag")
        << be32(2) + be32(18) + hex("8001") + a + hex("8003") + a << QList<int> {0x8003, 0, 0} << QStringList();
    // Any item length other than 18 rejects the whole primer, even where the first 18 bytes would
    // make a usable item.
    QTest::newRow("item length 20") << be32(1) + be32(20) + hex("8001") + a + hex("0000") << QList<int> {0, 0, 0}
                                    << QStringList {"Primer::fromData: bad entry size: 20"};
    QTest::newRow("count 0") << be32(0) + be32(18) + hex("8001") + a << QList<int> {0, 0, 0} << QStringList();
    // The count is taken as signed, so FFFFFFFF is -1 and no item is read. It is not reported as
    // too large.
    QTest::newRow("negative count") << be32(0xFFFFFFFFu) + be32(18) + hex("8001") + a << QList<int> {0, 0, 0}
                                    << QStringList();
    // Behind the eight header bytes lie 18 and 12 bytes, and 30 divided by 18 leaves room for one
    // whole item. The cut second item is dropped.
    QTest::newRow("count past the value: the whole items only")
        << be32(1000000) + be32(18) + hex("8001") + a + hex("8002") + b.left(10) << QList<int> {0x8001, 0, 0}
        << QStringList {"Primer::fromData: item count 1000000 but room for 1"};
    // The value ends before the item length, which then counts as 0 and fails the size check.
    QTest::newRow("value of four bytes") << be32(1) << QList<int> {0, 0, 0}
                                         << QStringList {"Primer::fromData: bad entry size: 0"};
    Q_UNUSED(c);
}

void TestMxfValues::primer()
{
    QFETCH(QByteArray, value);
    QFETCH(QList<int>, tags);
    QFETCH(QStringList, warnings);
    MemoryFile mxf(klv(Mxf::Key::primer().toByteArray(), value));
    MessageCapture capture;
    const Mxf::Primer primer = Mxf::Primer::fromData(mxf.file.firstKeyValue());
    QList<int> found;
    // The order has to match the expected tags in the rows. A key the primer does not know gives
    // tag 0.
    for (const Mxf::Key &key : {Mxf::Key::avidResolutionId(), Mxf::Key::aafFrameSampleSize(), Mxf::Key::aafImageSize()})
        found << primer.fromKey(key).value();
    QCOMPARE(found, tags);
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfValues::umidTexts()
{
    QByteArray bytes;
    // Bytes E0 to FF all have the high bit set, so hex conversion that went through a signed char
    // would be noticed.
    for (int i = 0; i < 32; ++i)
        bytes.append(char(0xE0 + i));
    const UMID umid(bytes);
    const QString text = umid.bytesAsHexString();
    // 64 digits and 4 dashes. The dashes split the text into groups of 26, 6, 16, 12 and 4 digits,
    // that is 13, 3, 8, 6 and 2 bytes.
    QCOMPARE(text.size(), 68);
    QCOMPARE(text.indexOf(QLatin1Char('-')), 26);
    QCOMPARE(text.at(33), QLatin1Char('-'));
    QCOMPARE(text.at(50), QLatin1Char('-'));
    QCOMPARE(text.at(63), QLatin1Char('-'));
    QCOMPARE(text.count(QLatin1Char('-')), 4);
    QCOMPARE(UMID::fromHexString(text), umid);
    // 60 digits are only 30 bytes, and a UMID is valid with exactly 32.
    QVERIFY(!UMID::fromHexString(QString(60, QLatin1Char('a'))).isValid());
    QCOMPARE(UMID().bytesAsHexString(), QString());
    // The second half, bytes 16 to 31, in stored order. A UMID of the wrong size has no such half
    // and gives a null uuid.
    QCOMPARE(umid.lowBytesAsUuid(), QUuid::fromRfc4122(bytes.mid(16)));
    QVERIFY(UMID(bytes.left(31)).lowBytesAsUuid().isNull());
    QVERIFY(UMID::uuidFromByteArray(bytes.left(15)).isNull());
    // A UMID that is a prefix of another sorts before it, and the reverse check below keeps the
    // order strict.
    QVERIFY(UMID(bytes.left(31)) < umid);
    QVERIFY(!(umid < UMID(bytes.left(31))));
    QVERIFY(UMID(bytes.left(31)) != umid);
    // An invalid UMID still prints the bytes it has. The debug stream adds quotes and a blank, the
    // text stream further down does not.
    QCOMPARE(debugText(UMID(hex("00ff"))), QStringLiteral("\"00ff\" "));
    QString plain;
    QTextStream stream(&plain);
    stream << UMID(hex("00ff"));
    stream.flush();
    QCOMPARE(plain, QStringLiteral("00ff"));
}

void TestMxfValues::tags()
{
    // The high byte comes first.
    QCOMPARE(TwoByteTag(0x3C, 0x0A), TwoByteTag(0x3C0A));
    QVERIFY(TwoByteTag(0x3C0A) < TwoByteTag(0x3C0B));
    // Lower case and padded to four digits; the parser's warnings show tags in the same form.
    QCOMPARE(TwoByteTag(0x3C0A).toString(), QStringLiteral("0x3c0a"));
    QCOMPARE(TwoByteTag().value(), quint16(0));
    QCOMPARE(TwoByteTag::instanceUid(), TwoByteTag(0x3C0A));
    // Both names stand for one tag, so a set cannot hold the two as separate entries.
    QCOMPARE(TwoByteTag::descriptorComponentWidth(), TwoByteTag::descriptorComponentDepth());
    QCOMPARE(TwoByteTag::descriptorStartInEssence().value(), quint16(0xFFF3));
    QCOMPARE(debugText(TwoByteTag(0x0005)), QStringLiteral("\"0x0005\" "));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMxfValues)
#include "tst_values.moc"
