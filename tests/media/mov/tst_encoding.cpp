// The MOV encoding table: the encoding of a sample description's code, depth, frame size,
// whole rate and resolution id, and the code of an encoding at a rate, as one table of cases.
#include "media/mov/MovEncoding.h"

#include "MessageCapture.h"

#include <QtTest>

using Media::FourCC;
using Media::FrameRate;
using Media::MovEncoding;
using Media::VideoEncoding;

namespace {

const FrameRate Rate23976(24000, 1001, false);
const FrameRate Rate25(25, 1, false);
const FrameRate Rate2997(30000, 1001, false);
const FrameRate Rate30(30, 1, false);
const FrameRate Rate50(50, 1, false);

// The warnings' first words: what each one says, without the encodings it lists.
QStringList openings(const QStringList &warnings)
{
    QStringList out;
    for (const QString &warning : warnings)
        out << warning.section('\n', 0, 0).section(" fourcc:", 0, 0).section(" \"", 0, 0);
    return out;
}

const QString Multiple("Media::MovEncoding: multiple matches for fourcc");
const QString MultipleEncoding("Media::MovEncoding: multiple matches for encoding");
const QString UnhandledCode("Media::MovEncoding: unhandled fourcc");
const QString UnhandledEncoding("Media::MovEncoding: unhandled encoding");

} // namespace

class TestEncoding : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void lookups_data();
    void lookups();
};

void TestEncoding::table()
{
    const std::vector<MovEncoding::Entry> &entries = MovEncoding::entries();
    QCOMPARE(int(entries.size()), 227);
    for (const MovEncoding::Entry &entry : entries) {
        QVERIFY(!entry.unsafe);
        QVERIFY(!entry.encoding.isNull());
        QVERIFY(!entry.fourcc.isNull());
    }
    QCOMPARE(entries.front().fourcc.toString(), QString("dvh5"));
    QCOMPARE(entries.at(62).resolutionId, 3412);
    QCOMPARE(entries.at(62).wholeFps, 25);
    QVERIFY(entries.at(149).encoding.equalsWithoutSize(VideoEncoding::dnx175Xmbit1080p24()));
    QCOMPARE(entries.back().fourcc.toString(), QString("SHQ9"));
}

void TestEncoding::lookups_data()
{
    // A row is a forward lookup (code, depth, frame size, rate, resolution id) and the
    // encoding found, then the reverse lookup of that encoding (or of the one given) at the
    // same rate and the code found.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("resolutionId");
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("reverseCode");
    QTest::addColumn<QStringList>("reverseWarnings");

    const VideoEncoding none;
    QTest::newRow("dvhp at 23.976") << "dvhp" << 24 << 0 << Rate23976 << 0 << VideoEncoding::dv100Ntsc720p()
                                    << QStringList {Multiple} << "dvhp" << QStringList {MultipleEncoding};
    QTest::newRow("dvhp at 29.97") << "dvhp" << 24 << 0 << Rate2997 << 0 << VideoEncoding::dv100Ntsc720p()
                                   << QStringList() << "dvhp" << QStringList();
    QTest::newRow("AVdn 1235 at 29.97") << "AVdn" << 24 << 917504 << Rate2997 << 1235
                                        << VideoEncoding::dnx220Xmbit1080p30() << QStringList {Multiple} << "AVdn"
                                        << QStringList();
    QTest::newRow("AVdn without id at 25")
        << "AVdn" << 24 << 917504 << Rate25 << 0 << VideoEncoding::dnx185mbit1080i50() << QStringList {Multiple}
        << "AVdn" << QStringList();
    QTest::newRow("AVdn of another size") << "AVdn" << 24 << 917503 << Rate25 << 1235 << none
                                          << QStringList {UnhandledCode} << "" << QStringList {UnhandledEncoding};
    QTest::newRow("AVdh 1271") << "AVdh" << 24 << 0 << Rate25 << 1271 << VideoEncoding::dnxhrHqx_10()
                               << QStringList {Multiple} << "AVdh" << QStringList();
    QTest::newRow("AVdh 1270") << "AVdh" << 24 << 0 << Rate25 << 1270 << VideoEncoding::dnxhr444_10()
                               << QStringList {Multiple} << "AVdh" << QStringList();
    QTest::newRow("AVdh 1274") << "AVdh" << 24 << 0 << Rate25 << 1274 << VideoEncoding::dnxhrLb() << QStringList()
                               << "AVdh" << QStringList();
    QTest::newRow("AVdh version 1") << "AVdh" << 24 << 0 << Rate25 << 1 << VideoEncoding::dnxhrHqx_10()
                                    << QStringList {Multiple} << "AVdh" << QStringList();
    QTest::newRow("AVdh unknown id") << "AVdh" << 24 << 0 << Rate25 << 1279 << none << QStringList {UnhandledCode} << ""
                                     << QStringList {UnhandledEncoding};
    QTest::newRow("AVin 3412 at 25") << "AVin" << 24 << 0 << Rate25 << 3412 << VideoEncoding::avcIntra100Mbit720p()
                                     << QStringList() << "ai1q" << QStringList {MultipleEncoding};
    QTest::newRow("ai5q at 25") << "ai5q" << 24 << 0 << Rate25 << 0 << VideoEncoding::avcIntra50Mbit720p()
                                << QStringList() << "ai5q" << QStringList {MultipleEncoding};
    QTest::newRow("ai5q at 30") << "ai5q" << 24 << 0 << Rate30 << 0 << none << QStringList {UnhandledCode} << ""
                                << QStringList {UnhandledEncoding};
    QTest::newRow("hdv3 at 25") << "hdv3" << 24 << 0 << Rate25 << 0 << VideoEncoding::xdcamHdExSpCbr1080i()
                                << QStringList() << "hdv3" << QStringList();
    QTest::newRow("hdv3 at 50") << "hdv3" << 24 << 0 << Rate50 << 0 << none << QStringList {UnhandledCode} << ""
                                << QStringList {UnhandledEncoding};
    QTest::newRow("hdv3 at no rate") << "hdv3" << 24 << 0 << FrameRate() << 0 << none << QStringList {UnhandledCode}
                                     << "" << QStringList {UnhandledEncoding};
    QTest::newRow("xd5f at 30") << "xd5f" << 24 << 0 << Rate30 << 0 << VideoEncoding::xdcamHd422Cbr1080p()
                                << QStringList() << "xd5f" << QStringList();
    QTest::newRow("xd5f at 50") << "xd5f" << 24 << 0 << Rate50 << 0 << VideoEncoding::xdcamHd422Cbr1080p()
                                << QStringList() << "xd5f" << QStringList();
    QTest::newRow("xd55 at 50") << "xd55" << 24 << 0 << Rate50 << 0 << VideoEncoding::xdcamHd422Cbr720p()
                                << QStringList() << "xd55" << QStringList {MultipleEncoding};
    QTest::newRow("xdva at 25") << "xdva" << 24 << 0 << Rate25 << 0 << VideoEncoding::xdcamExHqVbr720p()
                                << QStringList() << "xdv5" << QStringList {MultipleEncoding};
    QTest::newRow("xd5c at 23.976") << "xd5c" << 24 << 0 << Rate23976 << 0 << none << QStringList {UnhandledCode} << ""
                                    << QStringList {UnhandledEncoding};
    QTest::newRow("apch at any rate") << "apch" << 24 << 0 << FrameRate() << 0 << VideoEncoding::proResHq()
                                      << QStringList() << "apch" << QStringList();
    QTest::newRow("raw 24") << "raw " << 24 << 0 << Rate25 << 0 << VideoEncoding::quicktimeRaw24() << QStringList()
                            << "raw " << QStringList();
    QTest::newRow("raw 32") << "raw " << 32 << 0 << Rate25 << 0 << VideoEncoding::quicktimeRaw32() << QStringList()
                            << "raw " << QStringList();
    QTest::newRow("raw 16") << "raw " << 16 << 0 << Rate25 << 0 << none << QStringList {UnhandledCode} << ""
                            << QStringList {UnhandledEncoding};
    QTest::newRow("rle 34") << "rle " << 34 << 0 << Rate25 << 0 << VideoEncoding::quicktimeRle4Gray() << QStringList()
                            << "rle " << QStringList();
    QTest::newRow("AVmp 161 at 30") << "AVmp" << 24 << 0 << Rate30 << 161 << VideoEncoding::imx40Ntsc() << QStringList()
                                    << "mx4n" << QStringList {MultipleEncoding};
    QTest::newRow("hvc1") << "hvc1" << 24 << 0 << Rate25 << 0 << VideoEncoding::hevc() << QStringList() << "hvc1"
                          << QStringList {MultipleEncoding};
    QTest::newRow("unknown code") << "AVdx" << 24 << 0 << Rate25 << 0 << none << QStringList {UnhandledCode} << ""
                                  << QStringList {UnhandledEncoding};
}

void TestEncoding::lookups()
{
    QFETCH(QString, code);
    QFETCH(int, depth);
    QFETCH(int, frameSize);
    QFETCH(FrameRate, rate);
    QFETCH(int, resolutionId);
    QFETCH(VideoEncoding, encoding);
    QFETCH(QStringList, warnings);
    QFETCH(QString, reverseCode);
    QFETCH(QStringList, reverseWarnings);

    MessageCapture capture;
    const QByteArray latin = code.toLatin1();
    const VideoEncoding found
        = MovEncoding::find(FourCC(latin.constData()), depth, frameSize, rate, resolutionId, false);
    QCOMPARE(found.intId(), encoding.intId());
    QCOMPARE(openings(capture.warnings()), warnings);

    capture.clear();
    const FourCC back = MovEncoding::find(encoding, rate);
    QCOMPARE(back.isNull() ? QString() : back.toString(), reverseCode);
    QCOMPARE(openings(capture.warnings()), reverseWarnings);
    QCOMPARE(capture.debugs().size(), 1);
    QVERIFY(capture.debugs().at(0).startsWith("MediaMovEncoding::find:"));
}

QTEST_GUILESS_MAIN(TestEncoding)
#include "tst_encoding.moc"
