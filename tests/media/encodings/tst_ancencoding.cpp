/*
 * Checks the catalogue of ancillary data encodings: the properties of each entry, the lookups by
 * id and by internal name, equality, and the form an encoding takes in a QDataStream. The
 * catalogue test sends each entry through both lookups and the stream and expects the same value
 * back without a warning. A stream carries the internal name only, so reading is a lookup by name,
 * and a name outside the catalogue comes back as the null encoding. A captured message list
 * accompanies most lookups, because a miss by name warns while a miss by id is silent.
 */
#include "MessageCapture.h"
#include "media/encodings/AncEncoding.h"

#include <QDataStream>
#include <QtTest>

using Media::AncEncoding;

using AncFactory = AncEncoding (*)();
// Lets the data table store factory pointers, so the test calls the factory itself while its
// message capture is active.
Q_DECLARE_METATYPE(AncFactory)

namespace {

// The stream writes straight into the array, so the bytes are complete when they are returned. It
// keeps QDataStream's default settings, on which the byte layout in goldenBytes depends.
QByteArray write(const AncEncoding &encoding)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << encoding;
    return bytes;
}

AncEncoding read(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    AncEncoding encoding = AncEncoding::mxfData(); // must be replaced whatever happens
    stream >> encoding;
    return encoding;
}

} // namespace

class TestAncEncoding : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void nullEncoding();
    void lookups();
    void goldenBytes_data();
    void goldenBytes();
    void readingUnknownNames();
    void truncatedStream_data();
    void truncatedStream();
    void equality();
};

void TestAncEncoding::catalogue_data()
{
    QTest::addColumn<AncFactory>("factory");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<bool>("captions");
    // In these rows the debug text is the internal name, with the word width added where the
    // encoding carries captions: "qtCcCEA608 8-bit", but plain "rawVbi8bit".
    QTest::addColumn<QString>("debug");
    // clang-format off
    QTest::newRow("unknown") << &AncEncoding::unknown << 1 << 0 << "unknown" << "Unknown" << "Legacy unknown" << false << "unknown";
    QTest::newRow("rawVbi8bit") << &AncEncoding::rawVbi8bit << 2 << 8 << "rawVbi8bit" << "Raw VBI 8-bit" << "Raw VBI 8-bit" << false << "rawVbi8bit";
    QTest::newRow("rawVbi10bit") << &AncEncoding::rawVbi10bit << 3 << 10 << "rawVbi10bit" << "Raw VBI 10-bit" << "Raw VBI 10-bit" << false << "rawVbi10bit";
    QTest::newRow("rawAnc10bit") << &AncEncoding::rawAnc10bit << 4 << 10 << "rawAnc10bit" << "Raw anc 10-bit" << "Raw anc 10-bit" << false << "rawAnc10bit";
    QTest::newRow("qtClosedCaptions") << &AncEncoding::qtClosedCaptions << 100 << 8 << "qtClosedCaptions" << "QT closed captions" << "QuickTime closed captions" << true << "qtClosedCaptions 8-bit";
    QTest::newRow("qtCcCEA608") << &AncEncoding::qtCcCEA608 << 101 << 8 << "qtCcCEA608" << "QT CC CEA608" << "QuickTime CC CEA608" << true << "qtCcCEA608 8-bit";
    QTest::newRow("qtCcCEA708") << &AncEncoding::qtCcCEA708 << 102 << 8 << "qtCcCEA708" << "QT CC CEA708" << "QuickTime CC CEA708" << true << "qtCcCEA708 8-bit";
    QTest::newRow("matroxRaw10bit") << &AncEncoding::matroxRaw10bit << 200 << 10 << "matroxRaw10bit" << "Matrox raw 10-bit" << "Matrox raw 10-bit" << false << "matroxRaw10bit";
    QTest::newRow("matroxAnc16bit") << &AncEncoding::matroxAnc16bit << 201 << 16 << "matroxAnc16bit" << "Matrox ancillary" << "Matrox ancillary data format" << true << "matroxAnc16bit 16-bit";
    QTest::newRow("mxfData") << &AncEncoding::mxfData << 300 << 8 << "mxfData" << "MXF data" << "MXF generic data" << false << "mxfData";
    // clang-format on
}

void TestAncEncoding::catalogue()
{
    QFETCH(AncFactory, factory);
    QFETCH(int, id);
    QFETCH(int, bits);
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QFETCH(QString, longName);
    QFETCH(bool, captions);
    QFETCH(QString, debug);
    MessageCapture capture;

    const AncEncoding encoding = factory();
    QCOMPARE(encoding.intId(), id);
    QCOMPARE(encoding.bits(), bits);
    QCOMPARE(encoding.internalName(), name);
    QCOMPARE(encoding.shortName(), shortName);
    QCOMPARE(encoding.longName(), longName);
    QCOMPARE(encoding.hasClosedCaptions(), captions);
    QCOMPARE(encoding.debugString(), debug);
    QVERIFY(!encoding.isNull());
    // Only the unknown entry has 0 bits. It is therefore incomplete, yet not null, so the two
    // questions must be kept apart.
    QCOMPARE(encoding.isComplete(), bits != 0);

    QString debugText;
    // The QDebug object is a temporary and ends with this statement, so the text is complete on
    // the next line. QDebug puts the quotes around the string and the blank after it.
    QDebug(&debugText) << encoding;
    QCOMPARE(debugText, QStringLiteral("\"%1\" ").arg(debug));

    QCOMPARE(AncEncoding::fromIntId(id), encoding);
    QCOMPARE(AncEncoding::fromInternalName(name), encoding);
    // Equality covers the word width as well, so this shows that id and bits are recovered
    // although only the name was written.
    QCOMPARE(read(write(encoding)), encoding);
    QVERIFY(capture.warnings().isEmpty());
}

void TestAncEncoding::nullEncoding()
{
    const AncEncoding null;
    QVERIFY(null.isNull());
    QVERIFY(!null.isComplete());
    QCOMPARE(null.intId(), 0);
    QCOMPARE(null.bits(), 0);
    QCOMPARE(null.internalName(), QStringLiteral("null"));
    QCOMPARE(null.shortName(), QStringLiteral("?"));
    // The long name is a null string, while the short name is a visible "?".
    QVERIFY(null.longName().isNull());
    QCOMPARE(null.debugString(), QStringLiteral("null"));
    QVERIFY(!null.hasClosedCaptions());
}

void TestAncEncoding::lookups()
{
    MessageCapture capture;
    // Apart from 0 and -1 these lie in the gaps beside real ids, for instance 5 after 4, and 99
    // and 103 around 100 to 102. A lookup that took the nearest entry would fail here.
    for (int id : {0, 5, 99, 103, 202, 301, -1})
        QVERIFY(AncEncoding::fromIntId(id).isNull());
    QVERIFY(capture.warnings().isEmpty());

    QCOMPARE(AncEncoding::fromIntId(201).bits(), 16);
    QVERIFY(AncEncoding::fromIntId(201).hasClosedCaptions());
    QCOMPARE(AncEncoding::fromInternalName("mxfData").intId(), 300);

    QVERIFY(AncEncoding::fromInternalName("MXFDATA").isNull());
    // The null encoding calls itself "null", but it is no catalogue entry, so this name misses and
    // warns like any other.
    QVERIFY(AncEncoding::fromInternalName("null").isNull());
    QVERIFY(AncEncoding::fromInternalName("").isNull());
    QCOMPARE(capture.warnings(),
        QStringList({"AncEncoding::fromInternalName: can't find \"MXFDATA\"",
            "AncEncoding::fromInternalName: can't find \"null\"", "AncEncoding::fromInternalName: can't find \"\""}));
}

void TestAncEncoding::goldenBytes_data()
{
    QTest::addColumn<AncEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    // A QDataStream string: byte length, then UTF-16 big-endian.
    QTest::newRow("qtCcCEA708") << AncEncoding::qtCcCEA708()
                                << QByteArray::fromHex("00000014"
                                                       "0071007400430063004300450041003700300038");
    // Four characters make eight bytes, hence the length 8. The name is written out as text, not
    // as the special length that QDataStream uses for a null string.
    QTest::newRow("null") << AncEncoding() << QByteArray::fromHex("00000008006e0075006c006c");
    // Seven characters make 14 bytes, 0e in hex. Nothing follows the name, so a change to an
    // entry's id or width leaves stored data readable, while a change to its name does not.
    QTest::newRow("mxfData") << AncEncoding::mxfData()
                             << QByteArray::fromHex("0000000e"
                                                    "006d007800660044006100740061");
}

void TestAncEncoding::goldenBytes()
{
    QFETCH(AncEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QCOMPARE(write(encoding), bytes);
}

void TestAncEncoding::readingUnknownNames()
{
    MessageCapture capture;
    // A null encoding survives the round trip only because its name is not found, and that is why
    // a warning comes with it.
    const AncEncoding null = read(write(AncEncoding()));
    QVERIFY(null.isNull());
    QCOMPARE(null.internalName(), QStringLiteral("null"));
    QCOMPARE(capture.warnings(), QStringList({"AncEncoding::fromInternalName: can't find \"null\""}));
    // Empties the list so that the next comparison sees only the message of the second read.
    capture.clear();

    // The id 7 and the 8 bits are lost in writing, so the reader has nothing to rebuild the
    // encoding from and returns null.
    QVERIFY(read(write(AncEncoding(Media::AncEncodingId::AncEncodingId(7), 8, "homemade"))).isNull());
    QCOMPARE(capture.warnings(), QStringList({"AncEncoding::fromInternalName: can't find \"homemade\""}));
}

void TestAncEncoding::truncatedStream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Ten characters make 4 + 20 = 24 bytes. The rows cut this to 0, 3, 4 and 23, so the data ends
    // before, inside and right after the length, and inside the last character.
    const QByteArray whole = write(AncEncoding::qtCcCEA608());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("part of the length") << whole.left(3);
    QTest::newRow("length only") << whole.left(4);
    QTest::newRow("one byte short") << whole.left(whole.size() - 1);
}

void TestAncEncoding::truncatedStream()
{
    QFETCH(QByteArray, bytes);
    MessageCapture capture;
    // Uses its own stream instead of read(), because the status is needed afterwards.
    QDataStream stream(bytes);
    AncEncoding encoding = AncEncoding::mxfData();
    stream >> encoding;
    QVERIFY(encoding.isNull());
    QCOMPARE(stream.status(), QDataStream::ReadPastEnd);
    // Exactly one warning: an unreadable name is not looked up as well, which would add a "can't
    // find" message. Status 1 is the value of ReadPastEnd.
    QCOMPARE(capture.warnings(), QStringList({"AncEncoding: truncated or unreadable encoding in stream, status 1"}));
}

void TestAncEncoding::equality()
{
    QVERIFY(AncEncoding::rawVbi10bit() == AncEncoding::fromIntId(3));
    // Both are 10 bits wide, so only the id and the names tell them apart.
    QVERIFY(AncEncoding::rawVbi10bit() != AncEncoding::rawAnc10bit());
    QVERIFY(AncEncoding() == AncEncoding());
    // Same id, different word width.
    QVERIFY(AncEncoding::rawVbi10bit() != AncEncoding(Media::AncEncodingId::RawVbi10Bit, 8, "rawVbi10bit"));
}

QTEST_GUILESS_MAIN(TestAncEncoding)
#include "tst_ancencoding.moc"
