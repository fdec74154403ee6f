/*
 * Reads small xmeml documents into FCPClipData, and from there into a ClipExport, and compares the
 * results with tables of expected values. Many cases build their document with clipXml() and
 * rateXml(), read it through onlyClip() and compare times as frame counts through framesOrNull().
 * The round trip starts from a filled FCPClipData instead, has NLE::FCP::xmemlClip() write it, and
 * reads the bytes back. The two nesting tests read the same clips once inside each other and once
 * side by side, and compare both the texts and the heap used. The version set in initTestCase()
 * holds for the run, so it has to come before the tests that write.
 */
#include "interchange/assetio/FCPClipImport.h"
#include "interchange/nle/NLE.h"
#include "interchange/nle/XmemlWriter.h"

#include "NestedXml.h"
#include "PeakHeap.h"

#include <QDomDocument>
#include <QtTest>

using namespace AssetIO;
using NLE::FCP::InterchangeFormat::FCPClipData;
using NLE::FCP::InterchangeFormat::FCPMarkerEntry;

namespace {

// The third argument is the drop-frame flag, the one isDropFrame() gives back. This is also the
// default rate of frame(), so a test at another rate has to pass its own.
const Media::FrameRate pal(25, 1, false);

// Lets expected times be written as plain frame counts. The count is tied to a rate, so a time
// read at 30000/1001 has to be compared with a frame() of that same rate and frame counting.
Media::Timecode frame(qint64 count, const Media::FrameRate &rate = pal)
{
    return Media::Timecode::fromFrameCount(count, rate);
}

// Both texts go in unchecked, which lets the tables pass "true" in lower case or a timebase of
// "thirty" to see how the reader takes them.
QByteArray rateXml(const QByteArray &timebase, const QByteArray &ntsc)
{
    return "<rate><ntsc>" + ntsc + "</ntsc><timebase>" + timebase + "</timebase></rate>";
}

// A clip as FCP 7 writes one: rate, then media down to the clip item, then the clip's markers.
QByteArray clipXml(
    const QByteArray &item, const QByteArray &rest = QByteArray(), const QByteArray &rate = rateXml("25", "FALSE"))
{
    // The order matters: the rate stands before the media because the reader needs it by the time
    // it meets the clip item's times, as the row "rate after media" shows. The line breaks and
    // spaces between the elements must not stop the descent to the clip item either, while real
    // text there does ("text first"). The markers in "rest" follow the media, so the master start
    // they count from is known by then.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmeml version=\"5\"><clip id=\"c\">\n  <name>Shot</name>\n  "
        + rate + "\n  <media>\n    <video>\n      <track>\n        <clipitem id=\"i\">" + item
        + "</clipitem>\n      </track>\n    </video>\n  </media>\n" + rest + "</clip></xmeml>";
}

// For documents that hold exactly one clip.
FCPClipData onlyClip(const QByteArray &bytes)
{
    const QList<FCPClipData> clips = FCP::clipDataFromXML(bytes);
    // With no clip, or more than one, the caller gets a default FCPClipData, so a wrong count
    // shows up as a failed comparison of values rather than as first() called on an empty list.
    return clips.size() == 1 ? clips.first() : FCPClipData();
}

// The caller owns the document, so the tree the element belongs to lives on while the element is
// being read.
QDomElement parsedElement(QDomDocument &document, const QByteArray &bytes)
{
    document.setContent(bytes);
    // A bare rate element is a whole document by itself, so the root is the rate. Bytes that do
    // not parse would give a null element here.
    return document.documentElement();
}

// The texts of the clips, for comparing two readings.
QVariantList textsOf(const QList<FCPClipData> &clips)
{
    // QList's << with another list appends its elements, so the result is flat: nine values for
    // each clip, 18 for two clips. Two readings are equal only if they have the same number of
    // clips in the same order.
    QVariantList list;
    for (const FCPClipData &clip : clips) {
        // Of the markers only the number is compared; their times, names and colours are left to
        // markers(), markerColours() and writerRoundTrip().
        list << QVariantList {clip.clipName, clip.description, clip.scene, clip.take, clip.logNote, clip.label2,
            clip.masterComment1, clip.commentA, clip.markers.size()};
    }
    return list;
}

// Gives the tables one number type for both cases. The value -1 is free to mean null because the
// expected times in the tables are counts from 0 up.
qint64 framesOrNull(const Media::Timecode &time)
{
    return time.isNull() ? -1 : time.totalFrames();
}

} // namespace

// QtTest runs the private slots in the order they are declared, initTestCase() before the others,
// and calls a slot ending in _data to fill the table for the slot of the same name. The two names
// have to stay in step: a test that fetches columns its _data slot does not add is stopped by
// QFETCH.
class TestFcpClipImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documents();
    void clipFields();
    void frameRates_data();
    void frameRates();
    void unhandledTimebase_data();
    void unhandledTimebase();
    void mediaTimes_data();
    void mediaTimes();
    void fileReferences_data();
    void fileReferences();
    void mediaPath_data();
    void mediaPath();
    void markers_data();
    void markers();
    void markerColours_data();
    void markerColours();
    void clipExport();
    void importMap();
    void writerRoundTrip_data();
    void writerRoundTrip();
    void nestedClips_data();
    void nestedClips();
    void nestedClipsInTheTree_data();
    void nestedClipsInTheTree();
};

// The setting is not undone between tests. writerRoundTrip() compares the colours of its markers,
// so it depends on this having run.
void TestFcpClipImport::initTestCase()
{
    // FCP 7 writes xmeml 5, whose markers carry colours.
    NLE::FCP::setPreferredVersion(7);
}

// A document without a clip and a document that breaks off both give an empty list; the second
// also warns. No half-read clip comes out of the one left open.
void TestFcpClipImport::documents()
{
    QVERIFY(FCP::clipDataFromXML(QByteArray("<xmeml version=\"5\"><sequence/></xmeml>")).isEmpty());
    // Has to stand before the call that warns. QtTest also fails the test if no message matching
    // the pattern arrives, so this checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile:"));
    QVERIFY(FCP::clipDataFromXML(QByteArray("<xmeml><clip>")).isEmpty());
    // Clips wherever they lie, in document order.
    const QList<FCPClipData> clips = FCP::clipDataFromXML(
        QByteArray("<xmeml><bin><children><clip><name>A</name></clip></children></bin><clip><name>B</name></clip>"
                   "</xmeml>"));
    // Clip A lies two levels down in a bin, B directly under the root. A comes first because its
    // element starts earlier in the document, not because of its depth.
    QCOMPARE(clips.size(), 2);
    QCOMPARE(clips.at(0).clipName, QStringLiteral("A"));
    QCOMPARE(clips.at(1).clipName, QStringLiteral("B"));
}

// The clip has no rate and no media, so the text fields are seen to be read without either of
// them.
void TestFcpClipImport::clipFields()
{
    const FCPClipData clip = onlyClip("<xmeml><clip><name>Old</name><ismasterclip>True</ismasterclip>"
                                      "<logginginfo><description>Desc</description><scene>S1</scene>"
                                      "<shottake>T2</shottake><lognote>Note</lognote><good>false</good>"
                                      "</logginginfo><labels><label>x</label><label2>Best</label2></labels>"
                                      "<comments><mastercomment1>M1</mastercomment1><mastercomment4>M4</mastercomment4>"
                                      "<clipcommenta>A</clipcommenta><clipcommentb>B</clipcommentb></comments>"
                                      "<Name>ignored</Name><name>New <b>bold</b></name></clip></xmeml>");
    // Later children overwrite earlier ones; the element text takes descendants' text too.
    QCOMPARE(clip.clipName, QStringLiteral("New bold"));
    // The document says "True" with a capital, so the reading of this flag does not hang on its
    // case.
    QVERIFY(clip.isMaster);
    QCOMPARE(clip.description, QStringLiteral("Desc"));
    QCOMPARE(clip.scene, QStringLiteral("S1"));
    QCOMPARE(clip.take, QStringLiteral("T2"));
    QCOMPARE(clip.logNote, QStringLiteral("Note"));
    // Two fields are needed because "good" set to false and no "good" element at all are different
    // answers. Here the element is there and says false; the bare clip below has none, and hasGood
    // stays false.
    QVERIFY(clip.hasGood);
    QVERIFY(!clip.good);
    QCOMPARE(clip.label2, QStringLiteral("Best"));
    QCOMPARE(clip.masterComment1, QStringLiteral("M1"));
    // Comments 1 and 4 are given and 2 is not: each text has to land in the field of its own
    // number, with the gap left empty.
    QVERIFY(clip.masterComment2.isEmpty());
    QCOMPARE(clip.masterComment4, QStringLiteral("M4"));
    QCOMPARE(clip.commentA, QStringLiteral("A"));
    QCOMPARE(clip.commentB, QStringLiteral("B"));
    // Without a rate element the rate stays null; no default such as 25 is filled in.
    QVERIFY(clip.frameFormat.frameRate().isNull());

    // An empty logginginfo element is present but says nothing, and must leave the fields as an
    // untouched FCPClipData has them.
    const FCPClipData bare = onlyClip("<xmeml><clip><logginginfo/></clip></xmeml>");
    QVERIFY(!bare.hasGood);
    QVERIFY(!bare.isMaster);
    QVERIFY(bare.masterStart.isNull());
    QVERIFY(bare.markers.isEmpty());
}

// Each row gives the ratio and the frame counting expected for one timebase, ntsc flag and display
// format. A timebase of 30 with ntsc TRUE means 30 * 1000 / 1001, written as 30000/1001.
void TestFcpClipImport::frameRates_data()
{
    QTest::addColumn<QByteArray>("rate");
    // A null value means that the document gets no timecode at all, so the counting has to come
    // from the ntsc flag.
    QTest::addColumn<QByteArray>("displayFormat");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<bool>("drop");

    // ntsc says 1000/1001; how frames are numbered comes from the timecode, else from ntsc.
    QTest::newRow("24 ntsc") << rateXml("24", "TRUE") << QByteArray() << 24000 << 1001 << false;
    QTest::newRow("24 whole") << rateXml("24", "FALSE") << QByteArray() << 24 << 1 << false;
    QTest::newRow("25") << rateXml("25", "FALSE") << QByteArray() << 25 << 1 << false;
    // 25 has no 1000/1001 form here: the ntsc flag is passed over and the rate stays 25/1, without
    // drop-frame counting.
    QTest::newRow("25 ntsc") << rateXml("25", "TRUE") << QByteArray() << 25 << 1 << false;
    // Nothing states the counting here, so ntsc TRUE at 30 gives drop-frame. At 24 the same flag
    // changes the ratio but not the counting, as the first row says.
    QTest::newRow("30 ntsc") << rateXml("30", "TRUE") << QByteArray() << 30000 << 1001 << true;
    QTest::newRow("30 ntsc lower case") << rateXml("30", "true") << QByteArray() << 30000 << 1001 << true;
    QTest::newRow("30 ntsc DF") << rateXml("30", "TRUE") << QByteArray("DF") << 30000 << 1001 << true;
    QTest::newRow("30 ntsc NDF") << rateXml("30", "TRUE") << QByteArray("NDF") << 30000 << 1001 << false;
    QTest::newRow("30 whole") << rateXml("30", "FALSE") << QByteArray() << 30 << 1 << false;
    // A display format of DF cannot turn a whole rate into a drop-frame one: 30/1 stays non-drop.
    QTest::newRow("30 whole DF") << rateXml("30", "FALSE") << QByteArray("DF") << 30 << 1 << false;
    QTest::newRow("50") << rateXml("50", "FALSE") << QByteArray() << 50 << 1 << false;
    QTest::newRow("60 ntsc") << rateXml("60", "TRUE") << QByteArray() << 60000 << 1001 << true;
    QTest::newRow("60 ntsc NDF") << rateXml("60", "TRUE") << QByteArray("NDF") << 60000 << 1001 << false;
    QTest::newRow("60 whole") << rateXml("60", "FALSE") << QByteArray() << 60 << 1 << false;
    // A missing ntsc element reads the same as FALSE.
    QTest::newRow("no ntsc") << QByteArray("<rate><timebase>30</timebase></rate>") << QByteArray() << 30 << 1 << false;
}

// Reads every rate twice: within a clip, where the timecode can have its say on the counting, and
// then as a lone element through FCP::frameRateFromElement().
void TestFcpClipImport::frameRates()
{
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, displayFormat);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(bool, drop);

    // With a display format the rate is written twice, once for the clip and once inside the
    // file's timecode, next to the format that belongs to it. Without one the clip item has only
    // its start and end.
    const QByteArray item = displayFormat.isNull() ? QByteArray("<start>0</start><end>10</end>")
                                                   : "<file id=\"f\"><duration>10</duration><timecode>" + rate
            + "<frame>0</frame><displayformat>" + displayFormat + "</displayformat></timecode></file>";
    const Media::FrameRate read = onlyClip(clipXml(item, QByteArray(), rate)).frameFormat.frameRate();
    QCOMPARE(read.numerator(), numerator);
    QCOMPARE(read.denominator(), denominator);
    QCOMPARE(read.isDropFrame(), drop);

    // The rate element alone, as a timecode holds it.
    QDomDocument document;
    // Only the ratio is compared this time. The display format stands beside the rate element, not
    // in it, so the element of "30 ntsc NDF" cannot tell that its frames are counted without
    // drops.
    const Media::FrameRate alone = FCP::frameRateFromElement(parsedElement(document, rate));
    QCOMPARE(alone.numerator(), numerator);
    QCOMPARE(alone.denominator(), denominator);
}

// The number in the warning is the timebase as read, so a missing one and one that is not a number
// both show as 0. The word after "drop:" follows the ntsc flag, even at 23, where there is no
// drop-frame counting to speak of.
void TestFcpClipImport::unhandledTimebase_data()
{
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QString>("warning");
    QTest::newRow("23 ntsc") << rateXml("23", "TRUE")
                             << QStringLiteral("FCP XML Import: unhandled framerate: 23 drop: true");
    QTest::newRow("23") << rateXml("23", "FALSE")
                        << QStringLiteral("FCP XML Import: unhandled framerate: 23 drop: false");
    QTest::newRow("no timebase") << QByteArray("<rate><ntsc>FALSE</ntsc></rate>")
                                 << QStringLiteral("FCP XML Import: unhandled framerate: 0 drop: false");
    QTest::newRow("not a number") << rateXml("thirty", "FALSE")
                                  << QStringLiteral("FCP XML Import: unhandled framerate: 0 drop: false");
}

// A rate that cannot be used costs the clip its times, but neither the clip nor its marker is
// dropped.
void TestFcpClipImport::unhandledTimebase()
{
    QFETCH(QByteArray, rate);
    QFETCH(QString, warning);
    // Registered before the read and good for one message. The test fails if the exact text does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    // With a null rate every time the media and markers give is null.
    const FCPClipData clip = onlyClip(clipXml("<start>0</start><end>10</end>",
        "<marker><in>1</in><out>-1</out><color><red>255</red></color></marker>", rate));
    QVERIFY(clip.frameFormat.frameRate().isNull());
    QVERIFY(clip.masterStart.isNull());
    QVERIFY(clip.masterEnd.isNull());
    // The marker is kept with a null in point. It is not thrown away for want of a time, so its
    // other fields could still be used.
    QCOMPARE(clip.markers.size(), 1);
    QVERIFY(clip.markers.first().in.isNull());
    // The null rate is carried into the export, which still holds a video essence; first() relies
    // on that.
    QCOMPARE(FCP::clipExportFromFCPClipData(clip, {}).clip.videoEssence().first().frameRate().isNull(), true);
}

// The rows build up the rules for the master range. The start is the clip item's unless the file's
// timecode gives a frame, and the length is the file's duration if there is one, else it runs to
// "end". The last frame is inclusive in FCPClipData and "end" is not, so start 10 and end 20 give
// 10 to 19.
void TestFcpClipImport::mediaTimes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("masterStart");
    QTest::addColumn<qint64>("masterEnd");
    // The subclip's range is counted inwards from the master range: its start offset is added to
    // the first frame, its end offset taken from the last. With a master of 100 to 199 and offsets
    // 5 and 3 that gives 105 and 196.
    QTest::addColumn<qint64>("subIn");
    QTest::addColumn<qint64>("subOut");
    QTest::addColumn<QString>("reel");

    // -1 stands for a null time.
    QTest::newRow("clip item only") << clipXml("<start>10</start><end>20</end>") << qint64(10) << qint64(19)
                                    << qint64(-1) << qint64(-1) << QString();
    // The file's duration wins over the clip item's end: 10 + 100 - 1 = 109, not 19.
    QTest::newRow("file duration") << clipXml("<start>10</start><end>20</end><file><duration>100</duration></file>")
                                   << qint64(10) << qint64(109) << qint64(-1) << qint64(-1) << QString();
    // The timecode's frame replaces the start as well: 500 + 100 - 1 = 599. The reel's name comes
    // from the same timecode.
    QTest::newRow("timecode") << clipXml(
        "<start>10</start><end>20</end><file><duration>100</duration><timecode><frame>500</frame>"
        "<reel><name>A001</name></reel></timecode></file>")
                              << qint64(500) << qint64(599) << qint64(-1) << qint64(-1) << QStringLiteral("A001");
    // Without "end" there is no last frame, rather than the last frame of the day.
    QTest::newRow("no end") << clipXml("<start>0</start>") << qint64(0) << qint64(-1) << qint64(-1) << qint64(-1)
                            << QString();
    // A later start changes nothing about a missing end: the first frame is known and the last one
    // stays null, not one before the start.
    QTest::newRow("no end, later start") << clipXml("<start>10</start>") << qint64(10) << qint64(-1) << qint64(-1)
                                         << qint64(-1) << QString();
    // An end of 0 is treated like a missing one. Taking 1 from it would otherwise give a last
    // frame before the first.
    QTest::newRow("end 0") << clipXml("<start>0</start><end>0</end>") << qint64(0) << qint64(-1) << qint64(-1)
                           << qint64(-1) << QString();
    // A file element without a duration does not hide the clip item's own end, so the last frame
    // is still 20 - 1 = 19.
    QTest::newRow("file without duration") << clipXml("<start>10</start><end>20</end><file><pathurl>x</pathurl></file>")
                                           << qint64(10) << qint64(19) << qint64(-1) << qint64(-1) << QString();
    QTest::newRow("file without duration or end") << clipXml("<start>0</start><file><pathurl>x</pathurl></file>")
                                                  << qint64(0) << qint64(-1) << qint64(-1) << qint64(-1) << QString();
    // "endoffset" counts the media's frames after the subclip's last one.
    QTest::newRow("subclip") << clipXml(
        "<subclipinfo><startoffset>5</startoffset><endoffset>3</endoffset></subclipinfo>"
        "<file><duration>100</duration><timecode><frame>100</frame></timecode></file>")
                             << qint64(100) << qint64(199) << qint64(105) << qint64(196) << QString();
    // Apple's Listing 3-8: offsets 14 and 39 round a subclip of 135 frames of media of 188.
    QTest::newRow("Apple's subclip") << clipXml(
        "<subclipinfo><startoffset>14</startoffset><endoffset>39</endoffset></subclipinfo>"
        "<file><duration>188</duration><timecode><frame>0</frame></timecode></file>")
                                     << qint64(0) << qint64(187) << qint64(14) << qint64(148) << QString();
    // Premiere Pro gives the same range as its soft offsets.
    QTest::newRow("Premiere Pro subclip")
        << clipXml("<pproSoftStartOffset>14</pproSoftStartOffset><pproSoftEndOffset>39</pproSoftEndOffset>"
                   "<file><duration>188</duration><timecode><frame>0</frame></timecode></file>")
        << qint64(0) << qint64(187) << qint64(14) << qint64(148) << QString();
    // The start offset needs only the master start, 100 + 5 = 105. The end offset is counted back
    // from the master end, and without that there is no sub-clip end either.
    QTest::newRow("subclip without end") << clipXml(
        "<start>100</start><subclipinfo><startoffset>5</startoffset><endoffset>3</endoffset>"
        "</subclipinfo>") << qint64(100) << qint64(-1)
                                         << qint64(105) << qint64(-1) << QString();
    // Texts that are not whole numbers read as 0; "20x" does not become 20. The row then ends up
    // the same as "end 0".
    QTest::newRow("not numbers") << clipXml("<start>ten</start><end>20x</end>") << qint64(0) << qint64(-1) << qint64(-1)
                                 << qint64(-1) << QString();
    // Only first children lead to the clip item: anything else ends the reading.
    QTest::newRow("comment first") << QByteArray(
        "<xmeml><clip><rate><timebase>25</timebase></rate><media><!-- c --><video><track><clipitem>"
        "<start>10</start><end>20</end></clipitem></track></video></media></clip></xmeml>")
                                   << qint64(-1) << qint64(-1) << qint64(-1) << qint64(-1) << QString();
    // Text before the track makes the video's first child something other than an element, so the
    // clip item is not reached and its start of 10 is not read.
    QTest::newRow("text first") << QByteArray(
        "<xmeml><clip><rate><timebase>25</timebase></rate><media><video>v<track><clipitem>"
        "<start>10</start></clipitem></track></video></media></clip></xmeml>")
                                << qint64(-1) << qint64(-1) << qint64(-1) << qint64(-1) << QString();
    // The descent has to cope with a level that has no child at all, and leaves the times null.
    QTest::newRow("empty track") << QByteArray(
        "<xmeml><clip><rate><timebase>25</timebase></rate><media><video><track/></video></media>"
        "</clip></xmeml>") << qint64(-1)
                                 << qint64(-1) << qint64(-1) << qint64(-1) << QString();
    // The clip item's times are turned into timecodes when the media is met. With the rate still
    // unknown at that point they stay null, and the rate that follows does not bring them back.
    QTest::newRow("rate after media") << QByteArray(
        "<xmeml><clip><media><video><track><clipitem><start>10</start><end>20</end></clipitem>"
        "</track></video></media><rate><timebase>25</timebase></rate></clip></xmeml>")
                                      << qint64(-1) << qint64(-1) << qint64(-1) << qint64(-1) << QString();
}

void TestFcpClipImport::mediaTimes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, masterStart);
    QFETCH(qint64, masterEnd);
    QFETCH(qint64, subIn);
    QFETCH(qint64, subOut);
    QFETCH(QString, reel);

    // Both kinds of rows, those built with clipXml() and those written out in full to break its
    // shape, hold one clip, as onlyClip() needs.
    const FCPClipData clip = onlyClip(bytes);
    QCOMPARE(framesOrNull(clip.masterStart), masterStart);
    QCOMPARE(framesOrNull(clip.masterEnd), masterEnd);
    QCOMPARE(framesOrNull(clip.subIn), subIn);
    QCOMPARE(framesOrNull(clip.subOut), subOut);
    QCOMPARE(clip.reel, reel);
}

// Both orders are needed: with the reference first, the file it names has not been met yet when
// the clip is read.
void TestFcpClipImport::fileReferences_data()
{
    QTest::addColumn<bool>("referenceFirst");
    QTest::newRow("full file first") << false;
    QTest::newRow("reference first") << true;
}

// A file element that carries only its id is the file of that id written in full elsewhere in
// the document: its path, times, reel and frame counting hold for every clip that names it.
void TestFcpClipImport::fileReferences()
{
    QFETCH(bool, referenceFirst);
    // The rate says ntsc TRUE, which alone would give drop-frame counting at 30. Only the NDF in
    // this file says otherwise, so a clip that holds just the reference shows by its rate whether
    // the display format reached it.
    const QByteArray full = "<file id=\"f1\"><pathurl>file://localhost/a.mov</pathurl><duration>100</duration>"
                            "<timecode>"
        + rateXml("30", "TRUE")
        + "<frame>107892</frame><displayformat>NDF</displayformat><reel><name>R</name></reel></timecode></file>";
    const QByteArray reference = "<file id=\"f1\"/>";
    // The clip item has no start or end of its own. Every time that is read has to come from the
    // file, whether it is written here or only named.
    const auto clip = [&](const char *name, const QByteArray &file) {
        return "<clip><name>" + QByteArray(name) + "</name>" + rateXml("30", "TRUE") + "<media><video><track><clipitem>"
            + file
            + "</clipitem></track></video></media>"
              "<marker><in>10</in><out>-1</out></marker></clip>";
    };
    // Only the file elements change places; the clips keep their names and order. The loop below
    // can then hold both to the same values.
    const QByteArray first = clip("One", referenceFirst ? reference : full);
    const QByteArray second = clip("Two", referenceFirst ? full : reference);
    const QList<FCPClipData> clips
        = FCP::clipDataFromXML("<?xml version=\"1.0\"?><xmeml version=\"5\"><project><name>P</name><children>" + first
            + second + "</children></project></xmeml>");
    QCOMPARE(clips.size(), 2);
    const Media::FrameRate ndf(30000, 1001, false);
    // The last frame is 107892 + 100 - 1 = 107991. The marker's in point of 10 is counted from the
    // file's timecode, so it gives 107902, which also shows that the markers of the referring clip
    // use the start it got from the other one.
    for (const FCPClipData &read : clips) {
        QCOMPARE(read.path, QStringLiteral("file://localhost/a.mov"));
        QCOMPARE(read.frameFormat.frameRate(), ndf);
        QCOMPARE(read.masterStart, frame(107892, ndf));
        QCOMPARE(read.masterEnd, frame(107991, ndf));
        QCOMPARE(read.reel, QStringLiteral("R"));
        QCOMPARE(read.markers.size(), 1);
        QCOMPARE(read.markers.first().in, frame(107902, ndf));
    }
}

void TestFcpClipImport::mediaPath_data()
{
    QTest::addColumn<QByteArray>("pathurl");
    QTest::addColumn<QString>("path");
    QTest::newRow("ascii") << QByteArray("file://localhost/Volumes/Media/Shot%201.mov")
                           << QStringLiteral("file://localhost/Volumes/Media/Shot 1.mov");
    // Escapes are UTF-8 bytes; letters the file holds as they are stay as they are.
    QTest::newRow("escaped utf-8") << QByteArray("file://localhost/Volumes/M%C3%A9dia/Sc%C3%A8ne%201.mov")
                                   << QString::fromUtf8("file://localhost/Volumes/M\xC3\xA9"
                                                        "dia/Sc\xC3\xA8ne 1.mov");
    QTest::newRow("raw non-latin") << QByteArray("file://localhost/\xE6\x98\xA0\xE5\x83\x8F.mov")
                                   << QString::fromUtf8("file://localhost/\xE6\x98\xA0\xE5\x83\x8F.mov");
    QTest::newRow("escaped percent") << QByteArray("file://localhost/100%25.mov")
                                     << QStringLiteral("file://localhost/100%.mov");
}

// The file has nothing but a path, so the path has to be read without a duration or a timecode.
void TestFcpClipImport::mediaPath()
{
    QFETCH(QByteArray, pathurl);
    QFETCH(QString, path);
    QCOMPARE(onlyClip(clipXml("<file><pathurl>" + pathurl + "</pathurl></file>")).path, path);
}

// Marker times in the file are offsets, those expected here are absolute. The start of the master
// is added: 100 + 12 = 112. For the sub-clip, which begins at frame 200, the sum is still 100 +
// 112 = 212 and not 312.
void TestFcpClipImport::markers_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<qint64>("in");
    // The expected out is the marker's last frame, one less than the file's out after the start is
    // added: 100 + 20 - 1 = 119. It is null wherever no more than one frame is marked, so "out" 13
    // after "in" 12 gives null and not 112.
    QTest::addColumn<qint64>("out");

    // The shade the palette uses for green, not pure green. It has to come out as Qt::green.
    const QByteArray green = "<color><alpha>0</alpha><red>48</red><green>191</green><blue>72</blue></color>";
    QTest::newRow("no out") << QByteArray("<start>100</start><end>200</end>")
                            << "<marker><name>n</name>" + green + "<in>12</in><out>-1</out></marker>" << qint64(112)
                            << qint64(-1);
    // xmeml's out is the first frame after the marker: frames 12 to 19, the entry's out 19.
    QTest::newRow("out") << QByteArray("<start>100</start><end>200</end>")
                         << "<marker><name>n</name>" + green + "<in>12</in><out>20</out></marker>" << qint64(112)
                         << qint64(119);
    QTest::newRow("out one frame after in")
        << QByteArray("<start>100</start><end>200</end>")
        << "<marker><name>n</name>" + green + "<in>12</in><out>13</out></marker>" << qint64(112) << qint64(-1);
    // An out point on the in point marks no range: a marker on one frame.
    QTest::newRow("out on in") << QByteArray("<start>100</start><end>200</end>")
                               << "<marker><name>n</name>" + green + "<in>12</in><out>12</out></marker>" << qint64(112)
                               << qint64(-1);
    // A missing out element means the same as an out of -1.
    QTest::newRow("no out element") << QByteArray("<start>100</start><end>200</end>")
                                    << "<marker><name>n</name>" + green + "<in>12</in></marker>" << qint64(112)
                                    << qint64(-1);
    // The writer counts a clip's markers from the master start, for sub-clips too.
    QTest::newRow("subclip") << QByteArray("<start>100</start><end>300</end><subclipinfo><startoffset>100"
                                           "</startoffset><endoffset>0</endoffset></subclipinfo>")
                             << "<marker><name>n</name>" + green + "<in>112</in><out>-1</out></marker>" << qint64(212)
                             << qint64(-1);
}

void TestFcpClipImport::markers()
{
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, marker);
    QFETCH(qint64, in);
    QFETCH(qint64, out);

    // An empty marker element is passed over.
    const FCPClipData clip = onlyClip(clipXml(item, "<marker/>" + marker));
    // Two marker elements went in and one comes out, so the empty one is left out of the list and
    // does not turn into an entry with null times.
    QCOMPARE(clip.markers.size(), 1);
    const FCPMarkerEntry &entry = clip.markers.first();
    QCOMPARE(framesOrNull(entry.in), in);
    QCOMPARE(framesOrNull(entry.out), out);
    QCOMPARE(entry.name, QStringLiteral("n"));
    QCOMPARE(entry.colour, QColor(Qt::green));
}

// Known shades are matched as whole colours and replaced by the named ones, so 0, 128, 255 comes
// out as Qt::blue, which is 0, 0, 255. An expected colour here is therefore often not the one in
// the file.
void TestFcpClipImport::markerColours_data()
{
    QTest::addColumn<QByteArray>("color");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("warning");

    // Takes plain ints, so a row can go past 255.
    const auto rgb = [](int red, int green, int blue) {
        return QStringLiteral("<color><alpha>0</alpha><red>%1</red><green>%2</green><blue>%3</blue></color>")
            .arg(red)
            .arg(green)
            .arg(blue)
            .toUtf8();
    };
    QTest::newRow("red") << rgb(255, 0, 0) << QColor(Qt::red) << QString();
    QTest::newRow("orange") << rgb(255, 127, 0) << QColor(QStringLiteral("orange")) << QString();
    QTest::newRow("yellow") << rgb(255, 255, 0) << QColor(Qt::yellow) << QString();
    QTest::newRow("green") << rgb(48, 191, 72) << QColor(Qt::green) << QString();
    QTest::newRow("cyan") << rgb(48, 191, 191) << QColor(Qt::cyan) << QString();
    QTest::newRow("blue") << rgb(0, 128, 255) << QColor(Qt::blue) << QString();
    QTest::newRow("purple") << rgb(127, 0, 255) << QColor(Qt::darkMagenta) << QString();
    QTest::newRow("magenta") << rgb(255, 0, 127) << QColor(Qt::magenta) << QString();
    // An unknown shade is kept as it is and warned about, so nothing is lost but the match with
    // the palette.
    QTest::newRow("other") << rgb(1, 2, 3) << QColor(1, 2, 3)
                           << QStringLiteral("convertToQormColor: unknown color: \"#010203\"");
    // A component of 300 makes no valid QColor, and the marker gets no colour. The warning still
    // shows "#000000" because that is the name an invalid QColor gives.
    QTest::newRow("out of range") << rgb(300, 0, 0) << QColor()
                                  << QStringLiteral("convertToQormColor: unknown color: \"#000000\"");
    // Without a colour element (xmeml 3 and 4 have none) the marker has no colour.
    QTest::newRow("none") << QByteArray() << QColor() << QString();
    // Premiere Pro's codes: its palette, green as 0, any other colour by its low three bytes.
    QTest::newRow("Premiere Pro green") << QByteArray("<pproColor>0</pproColor>") << QColor(Qt::green) << QString();
    // This code belongs to the palette, so it gives Qt::red and not the shade its bytes spell.
    QTest::newRow("Premiere Pro red") << QByteArray("<pproColor>4281740498</pproColor>") << QColor(Qt::red)
                                      << QString();
    // 4278387201 is 0xFF030201. Red is the lowest byte, then green, then blue, which gives 1, 2,
    // 3; the top byte is not used. No warning is expected here, unlike for the unknown shade in
    // the colour element.
    QTest::newRow("Premiere Pro other") << QByteArray("<pproColor>4278387201</pproColor>") << QColor(1, 2, 3)
                                        << QString();
}

void TestFcpClipImport::markerColours()
{
    QFETCH(QByteArray, color);
    QFETCH(QColor, colour);
    QFETCH(QString, warning);
    // Only rows with a warning may register one: QtTest fails a test whose expected message never
    // comes.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    const FCPClipData clip
        = onlyClip(clipXml("<start>0</start><end>10</end>", "<marker>" + color + "<in>1</in></marker>"));
    QCOMPARE(clip.markers.size(), 1);
    QCOMPARE(clip.markers.first().colour, colour);
    // For the rows without a colour this says outright that none was set, as opposed to black.
    QCOMPARE(clip.markers.first().colour.isValid(), colour.isValid());
}

// Pins which fields go into the ClipExport and which stay behind. The fields marked "not taken"
// are filled so that one of them turning up in the result would be noticed.
void TestFcpClipImport::clipExport()
{
    FCPClipData clip;
    clip.clipName = QStringLiteral("Shot");
    // Stays set to the end of the test, where the clip name is cleared; it must not step in as the
    // name.
    clip.fallbackName = QStringLiteral("Fallback");
    clip.scene = QStringLiteral("S");
    clip.take = QStringLiteral("T");
    clip.reel = QStringLiteral("A001");
    clip.description = QStringLiteral("Desc");
    clip.logNote = QStringLiteral("not taken");
    clip.masterComment1 = QStringLiteral("not taken");
    clip.path = QStringLiteral("/not/taken.mov");
    clip.frameFormat.setFrameRate(pal);
    // One marker without an out point and one with a range, to see that a null out stays null on
    // the way.
    clip.markers << FCPMarkerEntry {
        frame(10), Media::Timecode(), QColor(Qt::red), QStringLiteral("one"), QStringLiteral("c1")};
    clip.markers << FCPMarkerEntry {
        frame(20), frame(30), QColor(Qt::blue), QStringLiteral("two"), QStringLiteral("c2")};

    const ClipExport result = FCP::clipExportFromFCPClipData(clip, {});
    QCOMPARE(result.clip.metaData().clipName(), QStringLiteral("Shot"));
    QCOMPARE(result.clip.metaData().scene(), QStringLiteral("S"));
    QCOMPARE(result.clip.metaData().take(), QStringLiteral("T"));
    QCOMPARE(result.clip.capture().tape(), QStringLiteral("A001"));
    QCOMPARE(result.clip.assetData().comments(), QStringLiteral("Desc"));
    // Neither the log note nor the master comment ends up in the custom data when the second
    // argument is empty.
    QVERIFY(result.clip.assetData().customData().isEmpty());
    QCOMPARE(result.clip.videoEssence().size(), 1);
    QCOMPARE(result.clip.videoEssence().first().frameRate(), pal);
    // The video essence carries the rate, but not the path of the FCPClipData.
    QVERIFY(result.clip.videoEssence().first().fileLocationData().filePath().isEmpty());
    // The markers of an FCPClipData become log entries, in the same order; the export's own list
    // of markers stays empty.
    QVERIFY(result.markers.isEmpty());
    QCOMPARE(result.logEntries.size(), 2);
    QCOMPARE(result.logEntries.at(0).name(), QStringLiteral("one"));
    QCOMPARE(result.logEntries.at(0).comment(), QStringLiteral("c1"));
    QCOMPARE(result.logEntries.at(0).inTime(), frame(10));
    QVERIFY(result.logEntries.at(0).outTime().isNull());
    QCOMPARE(result.logEntries.at(0).color(), QColor(Qt::red));
    QCOMPARE(result.logEntries.at(1).name(), QStringLiteral("two"));
    QCOMPARE(result.logEntries.at(1).outTime(), frame(30));
    QCOMPARE(result.logEntries.at(1).color(), QColor(Qt::blue));

    // Without its own name the clip keeps an empty one.
    clip.clipName.clear();
    QVERIFY(FCP::clipExportFromFCPClipData(clip, {}).clip.metaData().clipName().isEmpty());
}

void TestFcpClipImport::importMap()
{
    const QMap<QString, QString> map = FCP::customFieldImportMap();
    // One name, scene and take, and six comments make nine. With the size fixed, the lookups below
    // cover the whole map, and an entry added to it has to be added here too.
    QCOMPARE(map.size(), 9);
    QCOMPARE(map.value(QStringLiteral("/xmeml/clip/name")), QStringLiteral("CLIPNAME"));
    QCOMPARE(map.value(QStringLiteral("/xmeml/clip/logginginfo/scene")), QStringLiteral("SCENE"));
    QCOMPARE(map.value(QStringLiteral("/xmeml/clip/logginginfo/shottake")), QStringLiteral("TAKE"));
    for (const char *comment :
        {"mastercomment1", "mastercomment2", "mastercomment3", "mastercomment4", "clipcommenta", "clipcommentb"})
        QCOMPARE(
            map.value(QStringLiteral("/xmeml/clip/comments/") + QLatin1String(comment)), QStringLiteral("COMMENTS"));
}

// Eleven rates in each of the two forms give 22 rows. The suffix keeps the row names apart, so
// that one of them can be run or found by name. 25 appears both as a master clip and as a
// sub-clip, so that difference is seen at one rate.
void TestFcpClipImport::writerRoundTrip_data()
{
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<bool>("master");
    QTest::addColumn<bool>("premiere");
    for (const bool premiere : {false, true}) {
        const char *form = premiere ? ", Premiere Pro" : "";
        QTest::addRow("23.98%s", form) << Media::FrameRate(24000, 1001, false) << false << premiere;
        QTest::addRow("24%s", form) << Media::FrameRate(24, 1, false) << true << premiere;
        QTest::addRow("25 master%s", form) << pal << true << premiere;
        QTest::addRow("25 subclip%s", form) << pal << false << premiere;
        QTest::addRow("29.97 DF%s", form) << Media::FrameRate(30000, 1001, true) << false << premiere;
        QTest::addRow("29.97 NDF%s", form) << Media::FrameRate(30000, 1001, false) << false << premiere;
        QTest::addRow("30%s", form) << Media::FrameRate(30, 1, false) << true << premiere;
        QTest::addRow("50%s", form) << Media::FrameRate(50, 1, false) << false << premiere;
        QTest::addRow("59.94 DF%s", form) << Media::FrameRate(60000, 1001, true) << true << premiere;
        QTest::addRow("59.94 NDF%s", form) << Media::FrameRate(60000, 1001, false) << false << premiere;
        QTest::addRow("60%s", form) << Media::FrameRate(60, 1, false) << false << premiere;
    }
}

// Writes a clip and reads it back, so the two sides are held to the same rules, such as the
// exclusive out of a marker and the end offset of a sub-clip. A change to one side alone shows
// here.
void TestFcpClipImport::writerRoundTrip()
{
    QFETCH(Media::FrameRate, rate);
    QFETCH(bool, master);
    QFETCH(bool, premiere);

    // Ten hours of frames at the whole rate: 900000 at 25, and 1080000 at 29.97, where the nearest
    // whole rate is 30. A start far from 0 shows up any offset that is not added, or added twice.
    const qint64 start = 10 * 3600 * qint64(rate.nearestWholeFps());
    FCPClipData clip;
    // The accented letters, the space and the "#" all have a meaning or no place in a URL, so they
    // must survive being escaped by the writer and read back.
    clip.path = QString::fromUtf8("/Volumes/M\xC3\xA9"
                                  "dia/Sc\xC3\xA8ne #1.mov");
    clip.clipName = QStringLiteral("Scene 1");
    clip.frameFormat.setFrameRate(rate);
    clip.masterStart = frame(start, rate);
    // The last frame counts, so the master has 100 frames.
    clip.masterEnd = frame(start + 99, rate);
    clip.isMaster = master;
    // The sub-clip has 50 frames with 25 left on either side: 99 - 74 = 25 is its end offset,
    // counted as in mediaTimes_data(). A master clip leaves both points null and must be read back
    // so.
    if (!master) {
        clip.subIn = frame(start + 25, rate);
        clip.subOut = frame(start + 74, rate);
    }
    clip.anamorphic = false;
    clip.description = QStringLiteral("Desc");
    clip.scene = QStringLiteral("12");
    clip.take = QStringLiteral("3");
    clip.logNote = QStringLiteral("Note");
    clip.hasGood = true;
    clip.good = true;
    clip.label2 = QStringLiteral("Best Take");
    // Comments 1 and 3 are set and 2 is not, so a shifted number would be seen.
    clip.masterComment1 = QStringLiteral("one");
    clip.masterComment3 = QStringLiteral("three");
    clip.commentB = QStringLiteral("b");
    clip.reel = QStringLiteral("A001");
    // A marker on a single frame: the null out has to come back as null, not as the in point.
    clip.markers << FCPMarkerEntry {
        frame(start + 30, rate), Media::Timecode(), QColor(Qt::red), QStringLiteral("Goal"), QStringLiteral("left")};
    // The range includes frame 60. As an out in xmeml is the first frame after the marker, the
    // file has to count one further, 61 from the start, for this one to come back.
    clip.markers << FCPMarkerEntry {frame(start + 40, rate), frame(start + 60, rate), QColor(QStringLiteral("orange")),
        QStringLiteral("Run"), QString()};
    // Sits on the master's first frame, an offset of 0, and has no name. In the Premiere Pro form
    // it is green, whose code is 0 as well, so neither zero may be taken for a missing value.
    clip.markers << FCPMarkerEntry {frame(start, rate), Media::Timecode(),
        premiere ? QColor(Qt::green) : QColor(Qt::darkMagenta), QString(), QStringLiteral("first frame")};
    clip.forPremiere = premiere;

    // The form is passed as an argument and also set in the clip through forPremiere; both follow
    // the row's flag and have to agree.
    const QByteArray document
        = NLE::FCP::xmemlClip(premiere ? NLE::FCP::XmemlForm::PremierePro : NLE::FCP::XmemlForm::FinalCut7, clip);
    const QList<FCPClipData> clips = FCP::clipDataFromXML(document);
    QCOMPARE(clips.size(), 1);
    const FCPClipData &read = clips.first();
    const Media::FrameRate readRate = read.frameFormat.frameRate();
    QCOMPARE(readRate.numerator(), rate.numerator());
    QCOMPARE(readRate.denominator(), rate.denominator());
    QCOMPARE(readRate.isDropFrame(), rate.isDropFrame());
    // The path does not come back as it went in: the escapes are undone, but the scheme and host
    // put in front of it stay.
    QCOMPARE(read.path, QStringLiteral("file://localhost") + clip.path);
    QCOMPARE(read.clipName, clip.clipName);
    QCOMPARE(read.isMaster, master);
    QCOMPARE(read.masterStart, clip.masterStart);
    QCOMPARE(read.masterEnd, clip.masterEnd);
    // Compares the written labels as well as the times, since with drop-frame counting one frame
    // number has a different label than without.
    QCOMPARE(read.masterStart.toString(Media::Timecode::FormatUniformSeparators),
        clip.masterStart.toString(Media::Timecode::FormatUniformSeparators));
    if (master) {
        QVERIFY(read.subIn.isNull());
        QVERIFY(read.subOut.isNull());
    } else {
        QCOMPARE(read.subIn, clip.subIn);
        QCOMPARE(read.subOut, clip.subOut);
    }
    QCOMPARE(read.start(), clip.start());
    QCOMPARE(read.end(), clip.end());
    QCOMPARE(read.description, clip.description);
    QCOMPARE(read.scene, clip.scene);
    QCOMPARE(read.take, clip.take);
    QCOMPARE(read.logNote, clip.logNote);
    QCOMPARE(read.hasGood, true);
    QCOMPARE(read.good, true);
    QCOMPARE(read.label2, clip.label2);
    QCOMPARE(read.masterComment1, clip.masterComment1);
    QVERIFY(read.masterComment2.isEmpty());
    QCOMPARE(read.masterComment3, clip.masterComment3);
    QCOMPARE(read.commentB, clip.commentB);
    QCOMPARE(read.reel, clip.reel);
    // Guards the loop below: QCOMPARE leaves the test when the sizes differ, so at(i) stays within
    // both lists.
    QCOMPARE(read.markers.size(), clip.markers.size());
    for (int i = 0; i < clip.markers.size(); ++i) {
        QCOMPARE(read.markers.at(i).in, clip.markers.at(i).in);
        // Whether there is an out point is compared first, so a marker that gained or lost its
        // range fails here, and the times are compared only where there is one.
        QCOMPARE(read.markers.at(i).out.isNull(), clip.markers.at(i).out.isNull());
        if (!clip.markers.at(i).out.isNull())
            QCOMPARE(read.markers.at(i).out, clip.markers.at(i).out);
        QCOMPARE(read.markers.at(i).colour, clip.markers.at(i).colour);
        QCOMPARE(read.markers.at(i).name, clip.markers.at(i).name);
        QCOMPARE(read.markers.at(i).comment, clip.markers.at(i).comment);
    }
}

void TestFcpClipImport::nestedClips_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("clips");
    // Long enough to outweigh the other costs of a clip. Eighty clips hold 32000 characters of it.
    // If each clip also kept the texts of the clips inside it, that would be 400 * (1 + 2 + ... +
    // 80) = 1296000.
    const QByteArray text(400, 't');
    const QList<QPair<QByteArray, QByteArray>> fields {
        {"<name>", "</name>"},
        {"<logginginfo><lognote>", "</lognote></logginginfo>"},
        {"<labels><label2>", "</label2></labels>"},
        {"<comments><clipcommenta>", "</clipcommenta></comments>"},
    };
    // Covers a field directly in the clip and fields one group further down, as the groups are
    // left and entered again around each inner clip.
    for (const auto &field : fields) {
        // The opening part stops inside the field, after its text, so the next clip starts within
        // the field of the one before. The closing part has to end the same elements in reverse.
        const QByteArray open = "<clip><rate><timebase>25</timebase></rate>" + field.first + "%1 " + text;
        const QByteArray close = field.second + "</clip>";
        QTest::addRow("clips 80 deep in the %s of clips", field.first.constData())
            << "<xmeml>" + NestedXml::nested(open, close, 80, {}) + "</xmeml>"
            << "<xmeml>" + NestedXml::sideBySide(open, close, 80, {}) + "</xmeml>" << 80;
    }
}

// Clips nested in the fields of clips read as the same clips side by side: the texts of each are
// its own, and what the reader keeps grows with the file, not with its depth.
void TestFcpClipImport::nestedClips()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, clips);
    // A first read sets up what every later one shares.
    QCOMPARE(FCP::clipDataFromXML(flat).size(), clips);
    QList<FCPClipData> flatRead;
    QList<FCPClipData> nestedRead;
    // The result is assigned to a list outside the measured call, so it is still there for the
    // comparison of the texts.
    const qint64 flatPeak = PeakHeap::of([&] { flatRead = FCP::clipDataFromXML(flat); });
    const qint64 nestedPeak = PeakHeap::of([&] { nestedRead = FCP::clipDataFromXML(nested); });
    // With a heap that is not measured both peaks would be 0, and the limit below would hold
    // without saying anything.
    QVERIFY2(flatPeak > 0, "the heap is not measured");
    // An element's text takes in that of its descendants, as clipFields() shows, but it must stop
    // at an inner clip: each of the 80 keeps its own text.
    QCOMPARE(textsOf(nestedRead), textsOf(flatRead));
    // The factor leaves room for what open clips cost while reading. Texts kept at every level
    // would come to about 40 times the flat file's.
    QVERIFY2(nestedPeak <= 4 * flatPeak,
        qPrintable(QString("%1 bytes at the peak, %2 for the flat file").arg(nestedPeak).arg(flatPeak)));
}

// In the nested form the items lie below each of the 250 clips. Work done again for every clip
// would pass 250 * 2000 = 500000 items in place of 2000.
void TestFcpClipImport::nestedClipsInTheTree_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("clips");
    // Clip items of the clip's track, each with a timecode that says how it counts its frames.
    const QList<QByteArray> items = NestedXml::records(2000, [](int i) {
        // The timecode stands in the clip item itself, so each of the 2000 items has a display
        // format that a search from any clip above it can find.
        return "<clipitem id='i" + QByteArray::number(i) + "'><start>" + QByteArray::number(i)
            + "</start><timecode><displayformat>NDF</displayformat></timecode></clipitem>";
    });
    const QList<QByteArray> media {"<media><video><track>" + items.join() + "</track></video></media>"};
    const QByteArray clip = "<clip id='c%1'><name>c%1</name>";
    QTest::newRow("clips 250 deep, 2000 clip items in the deepest")
        << "<xmeml version='5'>" + NestedXml::nested(clip, "</clip>", 250, media, true) + "</xmeml>"
        << "<xmeml version='5'>" + NestedXml::sideBySide(clip, "</clip>", 250, media, true) + "</xmeml>" << 250;
}

// The reader over the tree finds the first display format below every clip in one walk: what it
// makes while reading grows with the file, not with its depth.
void TestFcpClipImport::nestedClipsInTheTree()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, clips);
    // Parses first and measures only the reader, so the cost of building the tree stays out of the
    // numbers. It counts all that is allocated, not the peak, because lists made and freed again
    // for each clip would not show in a peak. If the bytes do not parse, the list comes back empty
    // and the traffic is left as it was.
    const auto read = [](const QByteArray &bytes, qint64 &traffic) {
        QDomDocument document;
        QList<FCPClipData> read;
        if (document.setContent(bytes))
            traffic = PeakHeap::allocatedBy([&] { read = FCP::clipDataFromXML(document); });
        return read;
    };
    qint64 flatTraffic = 0;
    qint64 nestedTraffic = 0;
    // A first read sets up what every later one shares.
    read(flat, flatTraffic);
    // Overwrites the number from the first read, which included the shared set-up.
    const QList<FCPClipData> flatRead = read(flat, flatTraffic);
    const QList<FCPClipData> nestedRead = read(nested, nestedTraffic);
    // Comes before constLast() below, which needs lists that are not empty. Together with the
    // equal texts it also fixes the number of nested clips, as each clip adds nine values.
    QCOMPARE(flatRead.size(), clips);
    QCOMPARE(textsOf(nestedRead), textsOf(flatRead));
    QCOMPARE(nestedRead.constLast().masterStart, flatRead.constLast().masterStart);
    QVERIFY2(flatTraffic > 0, "the heap is not measured");
    // The limit is relative to the flat file, so it does not depend on how much the platform
    // allocates for a clip.
    QVERIFY2(nestedTraffic <= 4 * flatTraffic,
        qPrintable(QString("%1 bytes allocated, %2 for the flat file").arg(nestedTraffic).arg(flatTraffic)));
}

// Needs no GUI application: QColor is used here as a plain value. The moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFcpClipImport)
#include "tst_fcpclipimport.moc"
