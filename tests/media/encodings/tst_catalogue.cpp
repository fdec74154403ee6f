/*
 * Compares the video encoding catalogue with a table of expected rows, one for each factory. Each
 * row is followed through its factory, the lookup by id and a data stream, and the row's
 * registered flag decides whether the last two find it or give a null encoding. Further tests
 * cover the list of all entries, its order and its null entry, the lookup by internal name, the
 * sorted name lists, and the conversion between types and their names. Negative, zero or NaN
 * values in a row stand for a property that must be absent.
 */
#include "ExpectedEncodings.h"
#include "MessageCapture.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"

#include <QDataStream>
#include <QSet>
#include <QtTest>

#include <cmath>

using Media::AspectRatio;
using Media::FrameFormat;
using Media::FrameGeometry;
using Media::FrameRate;
using Media::FrameSize;
using Media::VideoEncoding;

namespace {

// A negative first value marks a row without geometry, which must equal a default-constructed one.
// Otherwise the first two values are the size and the other four are passed on in order.
FrameGeometry expectedGeometry(const ExpectedEncoding &row)
{
    if (row.geometry[0] < 0)
        return FrameGeometry();
    return FrameGeometry(FrameSize(row.geometry[0], row.geometry[1]), row.geometry[2], row.geometry[3], row.geometry[4],
        row.geometry[5]);
}

// Writes and reads with the same default stream settings. The result starts as a null encoding, so
// a read that changed nothing would look like an unknown one.
VideoEncoding throughStream(const VideoEncoding &encoding)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << encoding;
    QDataStream in(bytes);
    VideoEncoding back;
    in >> back;
    return back;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyFactory_data();
    void everyFactory();
    void catalogueHoldsTheRegisteredFactories();
    void lookupsHandOutCopies();
    void fromIntIdMissesSilently();
    void fromInternalName_data();
    void fromInternalName();
    void internalNameLists();
    void typeNames_data();
    void typeNames();
    void stringToType();
    void typeList();
};

// The column holds the index of the row, so the row type needs no metatype. The tag joins id and
// name, such as "100 dv25 ntsc", so a failing row can be found and run alone.
void TestCatalogue::everyFactory_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(expectedEncodings)); ++i) {
        const ExpectedEncoding &row = expectedEncodings[i];
        QTest::addRow("%d %s", row.id, row.internalName) << i;
    }
}

void TestCatalogue::everyFactory()
{
    QFETCH(int, index);
    const ExpectedEncoding &row = expectedEncodings[index];
    MessageCapture capture;

    VideoEncoding encoding = row.factory();
    QCOMPARE(encoding.intId(), row.id);
    QCOMPARE(int(encoding.type()), row.type);
    QCOMPARE(encoding.internalName(), QString::fromUtf8(row.internalName));
    QCOMPARE(encoding.userName(), QString::fromUtf8(row.userName));
    QCOMPARE(encoding.geometry(), expectedGeometry(row));
    QCOMPARE(int(encoding.pixelPacking()), row.packing);
    // Complete needs both a geometry and a pixel packing; a row with only one of them must answer
    // false.
    QCOMPARE(encoding.isComplete(), row.geometry[0] >= 0 && row.packing != 0);
    if (row.dominance < 0)
        QVERIFY(encoding.dominance().isAbsent());
    else
        QCOMPARE(encoding.dominance(), Maybe<FrameFormat::Dominance>(FrameFormat::Dominance(row.dominance)));
    QVERIFY(encoding.physicalDominance().isAbsent());
    QVERIFY(encoding.orientation().isAbsent());

    // The code may depend on the frame rate. 24 and 50 share the general one, while 25 and
    // 30000/1001 have their own columns. For 30000/1001 the third argument must make no
    // difference.
    QCOMPARE(encoding.fourcc(FrameRate(24, 1, false)).toString(), QString::fromLatin1(row.fourcc));
    QCOMPARE(encoding.fourcc(FrameRate(50, 1, false)).toString(), QString::fromLatin1(row.fourcc));
    QCOMPARE(encoding.fourcc(FrameRate(25, 1, false)).toString(), QString::fromLatin1(row.fourcc25));
    QCOMPARE(encoding.fourcc(FrameRate(30000, 1001, true)).toString(), QString::fromLatin1(row.fourcc2997));
    QCOMPARE(encoding.fourcc(FrameRate(30000, 1001, false)).toString(), QString::fromLatin1(row.fourcc2997));

    // NaN marks an absent bit rate. It compares unequal even to itself, so it has to be recognised
    // with isnan.
    if (std::isnan(row.mbit)) {
        QVERIFY(encoding.bitRate().isAbsent());
    } else {
        QVERIFY(encoding.bitRate().isPresent());
        // Exact: the values are full-precision doubles.
        QVERIFY(encoding.bitRate().value().asDoubleMbit() == row.mbit);
    }
    if (row.byteCount < 0)
        QVERIFY(encoding.byteCount().isAbsent());
    else
        QCOMPARE(encoding.byteCount(), Maybe<int>(row.byteCount));
    if (row.aspect[0] == 0)
        QVERIFY(encoding.displayAspectRatio().isAbsent());
    else
        QCOMPARE(encoding.displayAspectRatio(),
            Maybe<AspectRatio>(AspectRatio(row.aspect[0], row.aspect[1], AspectRatio::Display)));
    QCOMPARE(int(encoding.colorRange()), row.colorRange);

    // Each call is a new value.
    encoding.setUserName("changed");
    encoding.setGeometry(FrameGeometry::simple(2, 2), true);
    // The factory is called again after the first value was changed; a shared object would now
    // show "changed" and the 2x2 geometry.
    QCOMPARE(row.factory().userName(), QString::fromUtf8(row.userName));
    QCOMPARE(row.factory().geometry(), expectedGeometry(row));

    // The catalogue holds exactly the registered factories' values.
    const VideoEncoding entry = VideoEncoding::fromIntId(row.id);
    if (row.registered) {
        QCOMPARE(entry.intId(), row.id);
        QCOMPARE(entry.internalName(), QString::fromUtf8(row.internalName));
        QCOMPARE(entry.userName(), QString::fromUtf8(row.userName));
        QCOMPARE(entry.geometry(), expectedGeometry(row));
        QCOMPARE(int(entry.pixelPacking()), row.packing);
    } else {
        QVERIFY(entry.isNull());
        QCOMPARE(entry.intId(), 0);
    }
    // Must come before the stream step, which does warn for a row that is not registered. Up to
    // this point neither the factory nor the lookup may have logged anything.
    QVERIFY(capture.warnings().isEmpty());

    // Through a data stream: the registered entry comes back, anything else is unknown.
    const VideoEncoding back = throughStream(row.factory());
    if (row.registered) {
        QCOMPARE(back.intId(), row.id);
        QCOMPARE(back.geometry(), expectedGeometry(row));
        QCOMPARE(int(back.pixelPacking()), row.packing);
        QVERIFY(capture.warnings().isEmpty());
    } else {
        QVERIFY(back.isNull());
        QCOMPARE(capture.warnings(), QStringList({"unknown encoding from stream"}));
    }
}

void TestCatalogue::catalogueHoldsTheRegisteredFactories()
{
    // Starts with 0 for the null entry, which is part of the catalogue but is added here without
    // looking at the table. The 255 are thus 254 registered factories and the null entry, with no
    // id used twice.
    QSet<int> registered = {0};
    for (const ExpectedEncoding &row : expectedEncodings) {
        if (row.registered)
            registered.insert(row.id);
    }
    QCOMPARE(registered.size(), 255);

    const QList<VideoEncoding> all = VideoEncoding::getAllVideoEncoding();
    QCOMPARE(all.size(), 255);
    QVERIFY(all.first().isNull());
    QCOMPARE(all.first().intId(), 0);
    QSet<int> ids;
    // Starts below 0 so that the null entry passes. The strict rise shows both that the list is
    // sorted by id and that it has no duplicates.
    int previous = -1;
    for (const VideoEncoding &encoding : all) {
        QVERIFY(encoding.intId() > previous);
        previous = encoding.intId();
        ids.insert(encoding.intId());
    }
    // Equal sets rule out a missing entry that is balanced by an extra one, which the two sizes
    // alone would not show.
    QCOMPARE(ids, registered);
}

void TestCatalogue::lookupsHandOutCopies()
{
    VideoEncoding mine = VideoEncoding::fromIntId(100);
    mine.setGeometry(FrameGeometry::simple(16, 16), true);
    mine.setUserName("mine");
    // Looks the entry up again, once by id and once by name, so the changes to the copy must be
    // visible through neither way.
    QCOMPARE(VideoEncoding::fromIntId(100).geometry(), FrameGeometry::simple(720, 480));
    QCOMPARE(VideoEncoding::fromInternalName("dv25 ntsc").userName(), QStringLiteral("DVCPRO25 NTSC"));
}

void TestCatalogue::fromIntIdMissesSilently()
{
    MessageCapture capture;
    // 0 is the null entry itself and so is null without being a miss; -1 and 100000 lie outside
    // the range of the catalogue.
    for (int id : {0, 151, 927, 2424, 2425, 2750, 2751, 2800, 2902, 2966, -1, 100000})
        QVERIFY2(VideoEncoding::fromIntId(id).isNull(), qPrintable(QString::number(id)));
    QVERIFY(capture.warnings().isEmpty());
}

void TestCatalogue::fromInternalName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    // An empty text means that no warning may appear.
    QTest::addColumn<QString>("warning");
    const QString cantFind = QStringLiteral("Encoding::fromInternalName: can't find \"%1\"");
    QTest::newRow("dv25 ntsc") << "dv25 ntsc" << 100 << "";
    QTest::newRow("prores 4444 XQ") << "prores 4444 XQ" << 1205 << "";
    QTest::newRow("sony raw") << "uncompressed 16 bit" << 2700 << "";
    QTest::newRow("dnx thin raster") << "dnx 85mbit 1080i50" << 948 << "";
    // Unlike an unknown name this is a real hit, because the null entry's internal name is empty.
    // It therefore gives no warning.
    QTest::newRow("empty name is the null entry") << "" << 0 << "";
    QTest::newRow("null name is the null entry") << QString() << 0 << "";
    // Two entries share this name. The lookup picks neither of them but returns the null entry,
    // with a message different from that of a miss.
    QTest::newRow("two entries") << "mpeg4" << 0 << "Encoding::fromInternalName: multiple entries for \"mpeg4\"";
    QTest::newRow("user name") << "DVCPRO25 NTSC" << 0 << cantFind.arg("DVCPRO25 NTSC");
    QTest::newRow("letter case") << "DV25 NTSC" << 0 << cantFind.arg("DV25 NTSC");
    QTest::newRow("trailing blank") << "dv25 ntsc " << 0 << cantFind.arg("dv25 ntsc ");
    // The name belongs to a factory, but the lookup searches the catalogue only.
    QTest::newRow("not registered") << "misc dv 100" << 0 << cantFind.arg("misc dv 100");
    QTest::newRow("not registered either") << "ndi uncompressed" << 0 << cantFind.arg("ndi uncompressed");
}

void TestCatalogue::fromInternalName()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, warning);
    MessageCapture capture;
    const VideoEncoding encoding = VideoEncoding::fromInternalName(name);
    QCOMPARE(encoding.intId(), id);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList({warning}));
}

void TestCatalogue::internalNameLists()
{
    const QStringList names = VideoEncoding::getAllVideoEncodingInternalNames();
    QCOMPARE(names.size(), 255);
    QCOMPARE(names.first(), QString());
    // The shared name is listed twice, so the list has one line per entry and is no set of names.
    // For that reason the order check below allows equal neighbours.
    QCOMPARE(names.count("mpeg4"), 2);
    for (int i = 1; i < names.size(); ++i)
        QVERIFY(names.at(i - 1) <= names.at(i));
    // Upper case sorts before lower case.
    QVERIFY(names.indexOf("dnx 185Xmbit 1080i50") < names.indexOf("dnx 185mbit 1080i50"));
    QVERIFY(names.indexOf("uncompressed 16 bit") >= 0);

    // The pairs are sorted by internal name and then by display name. The second part decides
    // between the two "mpeg4" entries, putting "MPEG4" before "MPEG4 Proxy".
    const QList<QPair<QString, QString>> pairs = VideoEncoding::getAllVideoEncodingInternalNamesAndDisplayNames();
    QCOMPARE(pairs.size(), 255);
    QCOMPARE(pairs.first(), qMakePair(QString(), QString()));
    const int mpeg4 = pairs.indexOf(qMakePair(QStringLiteral("mpeg4"), QStringLiteral("MPEG4")));
    QVERIFY(mpeg4 > 0);
    QCOMPARE(pairs.at(mpeg4 + 1), qMakePair(QStringLiteral("mpeg4"), QStringLiteral("MPEG4 Proxy")));
    // QPair is compared with its less-than operator only: no pair may be smaller than the one
    // before it.
    for (int i = 1; i < pairs.size(); ++i)
        QVERIFY(!(pairs.at(i) < pairs.at(i - 1)));
}

void TestCatalogue::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The position in the list is the numeric type, so the empty texts must stay to keep later
    // ones in place: DNxHD is 12 only because 7 and 8 are held open. The last one, 51, tests the
    // number after the last named type.
    const QStringList texts = {"Null", "Unknown", "Avid Uncompressed", "Avid Packed Codec", "Avid 1:1x",
        "QuickTime Uncompressed", "AJA Uncompressed", "", "", "JFIF", "DV", "IMX", "DNxHD", "Mpeg1", "XDCAM",
        "AVC-Intra", "XAVC", "ProRes", "Mpeg4", "H.264", "RLE", "WMV", "", "", "Mjpg", "SVQ3", "MiscAvCodec",
        "GoPro CineForm Codec", "R3D", "Avid Proxy", "DNxHR", "Cineon", "Digital Picture Exchange (DPX)",
        "Digital Negative (DNG)", "OpenEXR", "ArriRaw", "BMP", "PNG", "JPEG", "JPEG 2000", "TIFF", "Targa", "", "", "",
        "DNxHDx", "Blackmagic RAW", "HEVC", "", "Uncompressed RGB16", "Newtek SpeedHQ", ""};
    for (int type = 0; type < texts.size(); ++type)
        QTest::addRow("%d", type) << type << texts.at(type);
    QTest::newRow("negative") << -1 << "";
}

void TestCatalogue::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    const QString name = VideoEncoding::typeToString(VideoEncoding::Type(type));
    QCOMPARE(name, text);
    // A number without a name gives a null string, not merely an empty one.
    QCOMPARE(name.isNull(), text.isEmpty());
    // Only named types can be turned back; the nameless ones have no text to start from.
    if (!text.isEmpty())
        QCOMPARE(int(VideoEncoding::stringToType(text)), type);
}

void TestCatalogue::stringToType()
{
    QCOMPARE(VideoEncoding::stringToType("DNxHD"), VideoEncoding::TypeDNxHD);
    // The comparison is exact in letter case, and a miss gives TypeNull. That is also the answer
    // for the real name "Null", so a caller cannot tell the two apart from the result.
    QCOMPARE(VideoEncoding::stringToType("dnxhd"), VideoEncoding::TypeNull);
    QCOMPARE(VideoEncoding::stringToType("Null"), VideoEncoding::TypeNull);
    QCOMPARE(VideoEncoding::stringToType(""), VideoEncoding::TypeNull);
    QCOMPARE(VideoEncoding::stringToType("TARGA"), VideoEncoding::TypeNull);
    // An encoding can have a type without a name, so code that shows the text must expect an empty
    // one.
    QCOMPARE(VideoEncoding::typeToString(VideoEncoding::sonympeg4Proxy().type()), QString());
    QCOMPARE(VideoEncoding::typeToString(VideoEncoding::sonyRAWSQ().type()), QStringLiteral("Avid Uncompressed"));
}

void TestCatalogue::typeList()
{
    const QStringList types = VideoEncoding::getAllVideoEncodingTypes();
    // The 52 places in typeNames_data less the 9 empty ones: nameless types are left out of the
    // list.
    QCOMPARE(types.size(), 43);
    // Sorted by character code, with capitals before small letters: "AJA" and "AVC" come before
    // "Arri" because J and V are smaller than r.
    QCOMPARE(types.mid(0, 3), QStringList({"AJA Uncompressed", "AVC-Intra", "ArriRaw"}));
    QCOMPARE(types.mid(40), QStringList({"WMV", "XAVC", "XDCAM"}));
    QVERIFY(types.contains("Null"));
    QVERIFY(types.contains("Unknown"));
    // The set is as large as the list, so no name is given twice.
    QCOMPARE(QSet<QString>(types.begin(), types.end()).size(), 43);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
