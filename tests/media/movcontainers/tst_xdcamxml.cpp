/*
 * Checks how MovXdcamExXml reads a start timecode and a frame rate from XDCAM metadata. Small XML
 * documents are built from strings: entry() makes a change entry, withTable() puts entries into a
 * timecode table and document() adds the root element. The data slots pair these documents, or
 * bare rate attributes, with the expected values and the warning. The test slots then parse them
 * under a MessageCapture, which has to exist before the parser does, as the constructor can
 * already warn.
 */
#include "media/movcontainers/MovXdcamExXml.h"

#include "MessageCapture.h"

#include <QtTest>

namespace {

// The root name fills both the opening and the closing tag, so another name still gives
// well-formed XML. The three texts are put in by one arg() call, which doesn't look for place
// markers inside the inserted text.
QByteArray document(const QString &table, const QString &changes, const QString &root = "NonRealTimeMeta")
{
    return QString("<?xml version=\"1.0\"?><%1 xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.1.30\">"
                   "<Duration value=\"250\"/>%2%3</%1>")
        .arg(root, table, changes)
        .toUtf8();
}

// The attributes are plain strings, so that rows can pass rates the parser doesn't handle.
QByteArray withTable(const QString &tcFps, const QString &halfStep, const QString &entries)
{
    return document(
        QString("<LtcChangeTable tcFps=\"%1\" halfStep=\"%2\">%3</LtcChangeTable>").arg(tcFps, halfStep, entries),
        QString());
}

// The value is four pairs of digits in the order frames, seconds, minutes, hours.
QString entry(const QString &frameCount, const QString &value)
{
    return QString("<LtcChange frameCount=\"%1\" value=\"%2\" status=\"increment\"/>").arg(frameCount, value);
}

} // namespace

class TestXdcamExXml : public QObject
{
    Q_OBJECT

private slots:
    void startTimecode_data();
    void startTimecode();
    void parseFps_data();
    void parseFps();
};

void TestXdcamExXml::startTimecode_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("valid");
    // hours, minutes, seconds, frames, rate numerator, denominator, drop-frame; a numerator of -1
    // for the null timecode.
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("warning");

    // 12 34 56 01 reads as 12 frames, 34 seconds, 56 minutes and 1 hour. The entry at frame 250
    // doesn't change the start.
    const QString first = entry("0", "12345601");
    QTest::newRow("25: the pairs are frames, seconds, minutes, hours")
        << withTable("25", "false", first + entry("250", "12345601")) << true << QList<int> {1, 56, 34, 12, 25, 1, 0}
        << "";
    // The tens digit of the frames also carries the drop-frame flag, worth 40: 52 - 40 = 12.
    QTest::newRow("30: a frames pair of 52 is 12 and drop-frame")
        << withTable("30", "false", entry("0", "52000010")) << true << QList<int> {10, 0, 0, 12, 30000, 1001, 1} << "";
    QTest::newRow("30: a frames pair of 12 is not drop-frame")
        << withTable("30", "false", entry("0", "12000010")) << true << QList<int> {10, 0, 0, 12, 30000, 1001, 0} << "";
    QTest::newRow("60: frames doubled") << withTable("30", "true", entry("0", "14000000")) << true
                                        << QList<int> {0, 0, 0, 28, 60000, 1001, 0} << "";
    // The flag is taken off before doubling: 54 - 40 = 14, then 14 * 2 = 28.
    QTest::newRow("60: drop-frame flag") << withTable("30", "true", entry("0", "54000000")) << true
                                         << QList<int> {0, 0, 0, 28, 60000, 1001, 1} << "";
    QTest::newRow("50: frames doubled") << withTable("25", "true", entry("0", "07010203")) << true
                                        << QList<int> {3, 2, 1, 14, 50, 1, 0} << "";
    // 29 frames at 24 are one second and 5 frames. The carry turns 59 seconds, 59 minutes and 23
    // hours into 0.
    QTest::newRow("24: frames carry through seconds, minutes and hours, which wrap")
        << withTable("24", "false", entry("0", "29595923")) << true << QList<int> {0, 0, 0, 5, 24000, 1001, 0} << "";
    // 63 - 40 = 23 hours.
    QTest::newRow("hours taken modulo 40")
        << withTable("25", "false", entry("0", "00000063")) << true << QList<int> {23, 0, 0, 0, 25, 1, 0} << "";
    // The flag is worth 80 in these pairs: 93 seconds become 13 and 85 minutes become 5.
    QTest::newRow("flag bits on minutes and seconds")
        << withTable("25", "false", entry("0", "01938501")) << true << QList<int> {1, 5, 13, 1, 25, 1, 0} << "";
    QTest::newRow("24 with half steps is not handled")
        << withTable("24", "true", first) << true << QList<int> {-1} << "MovXdcamExXml: unhandled fps \"24\" \"true\"";
    QTest::newRow("seven digits") << withTable("25", "false", entry("0", "1234560")) << true << QList<int> {-1}
                                  << "MovXdcamExXml: unexpected start time format \"1234560\"";
    QTest::newRow("a letter") << withTable("25", "false", entry("0", "1234560a")) << true << QList<int> {-1}
                              << "MovXdcamExXml: unexpected start time format \"1234560a\"";
    // The first entry in the document decides; the one at frame 0 behind it isn't searched for.
    QTest::newRow("the first entry not at frame 0")
        << withTable("25", "false", entry("1", "12345601") + entry("0", "12345601")) << true << QList<int> {-1}
        << "MovXdcamExXml: LtcChange entry doesn't have frame count 0";
    // The document itself is still valid here; just the timecode is null.
    QTest::newRow("no table") << document(QString(), QString()) << true << QList<int> {-1}
                              << "MovXdcamExXml: no LtcChangeTable";
    QTest::newRow("no entries") << withTable("25", "false", QString()) << true << QList<int> {-1}
                                << "MovXdcamExXml: no LtcChange entries";
    QTest::newRow("another root element")
        << document("<LtcChangeTable tcFps=\"25\" halfStep=\"false\">" + first + "</LtcChangeTable>", QString(),
               "NonRealTimeMetadata")
        << false << QList<int> {-1} << "";
    // The column holds only the start of the warning, as the rest depends on the XML parser.
    QTest::newRow("malformed") << QByteArray("<NonRealTimeMeta><LtcChangeTable>") << false << QList<int> {-1}
                               << "MovXdcamExXml:";
}

void TestXdcamExXml::startTimecode()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, valid);
    QFETCH(QList<int>, expected);
    QFETCH(QString, warning);

    MessageCapture capture;
    const Media::MovXdcamExXml parsed(xml);
    QCOMPARE(parsed.isValid(), valid);
    const Media::Timecode start = parsed.startTimecode();
    // Rows for the null timecode have a single number, so the other positions must not be read.
    if (expected.first() < 0) {
        QVERIFY(start.isNull());
    } else {
        QCOMPARE(start,
            Media::Timecode(expected.at(0), expected.at(1), expected.at(2), expected.at(3),
                Media::FrameRate(expected.at(4), expected.at(5), expected.at(6) != 0)));
        // Compared on its own, so the check doesn't depend on what the equality of timecodes
        // covers.
        QCOMPARE(start.frameRate().isDropFrame(), expected.at(6) != 0);
    }
    const QStringList warnings = capture.warnings();
    if (warning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
    }
}

void TestXdcamExXml::parseFps_data()
{
    // An fps of 0 marks a pair that must give an empty result and a warning.
    QTest::addColumn<QString>("tcFps");
    QTest::addColumn<QString>("halfStep");
    QTest::addColumn<int>("fps");

    QTest::newRow("24") << "24"
                        << "false" << 24;
    QTest::newRow("25") << "25"
                        << "false" << 25;
    QTest::newRow("30") << "30"
                        << "false" << 30;
    // Half steps double the rate: 25 becomes 50.
    QTest::newRow("50") << "25"
                        << "true" << 50;
    QTest::newRow("60") << "30"
                        << "true" << 60;
    QTest::newRow("24 half steps") << "24"
                                   << "true" << 0;
    QTest::newRow("29.97 as text") << "29.97"
                                   << "false" << 0;
    QTest::newRow("missing half step") << "25"
                                       << "" << 0;
    QTest::newRow("case counts") << "25"
                                 << "False" << 0;
}

void TestXdcamExXml::parseFps()
{
    QFETCH(QString, tcFps);
    QFETCH(QString, halfStep);
    QFETCH(int, fps);

    MessageCapture capture;
    // The braces keep this from being read as a function declaration. parseFps() works from its
    // arguments, so no document is needed.
    const Media::MovXdcamExXml parsed {QByteArray()};
    const Maybe<int> got = parsed.parseFps(tcFps, halfStep);
    QCOMPARE(got, fps ? Maybe<int>(fps) : Maybe<int>());
    // Checks both ways: the warning must be there for a refused pair and absent for an accepted
    // one. Looking for the exact text leaves room for a warning about the empty document.
    QCOMPARE(capture.warnings().contains(QString("MovXdcamExXml: unhandled fps \"%1\" \"%2\"").arg(tcFps, halfStep)),
        fps == 0);
}

QTEST_GUILESS_MAIN(TestXdcamExXml)
#include "tst_xdcamxml.moc"
