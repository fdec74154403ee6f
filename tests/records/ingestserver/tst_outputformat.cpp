/*
 * Tests what an ingest output format accepts, reports and writes: which source frame rates suit
 * it, how many audio channels it allows, which frame format it yields, and how it is found again
 * or filtered in a list. Small helpers build the video, audio and rewrap formats that the tests
 * combine. JSON and QDataStream conversions are checked through compareMembers(), since equality
 * looks at the plug-in and format ids alone. The JSON form does not preserve the plain MXF
 * wrapper, while the binary form does.
 */
#include "IngestGolden.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include "records/ingestserver/OutputFormat.h"

#include <QLoggingCategory>
#include <QtTest>

using Ingest::OutputFormat;
using Media::FrameRate;
using Media::VideoEncoding;

namespace {

const FrameRate rate25(25, 1, false);
const FrameRate rate2997(30000, 1001, false);

// The trailing defaults let a test name only what it varies. The default name has no colon, so it
// does not trigger the lower audio channel limit, and the matching test relies on its exact text.
OutputFormat video(const QString &formatID, const VideoEncoding &encoding, const FrameRate &rate = rate25,
    Qorm::Wrapper wrapper = Qorm::MXF, const QString &name = QStringLiteral("XDCAM HD 422"), bool visible = true)
{
    // After the rate come five flags in the order proxy, user visible, ZDW, rewrap pseudo format,
    // can rewrap to; swapping two of them still compiles.
    return OutputFormat(
        QStringLiteral("mxf"), formatID, name, encoding, rate, false, visible, true, false, false, wrapper);
}

OutputFormat wav()
{
    return IngestGolden::wavFormat();
}

OutputFormat rewrap()
{
    return OutputFormat(QStringLiteral("mxf"), QStringLiteral("rewrap"), QStringLiteral("Rewrap"), VideoEncoding(),
        FrameRate(), false, true, false, true, false, Qorm::MXF);
}

Media::FrameFormat sourceAt(const FrameRate &rate)
{
    Media::FrameFormat format;
    format.setSize(Media::FrameSize(1920, 1080));
    format.setFrameRate(rate);
    return format;
}

QStringList ids(const QList<OutputFormat> &formats)
{
    QStringList result;
    for (const OutputFormat &format : formats)
        result << format.formatID();
    return result;
}

// Every member, where operator== compares the two ids alone.
void compareMembers(const OutputFormat &a, const OutputFormat &b)
{
    // A failing QCOMPARE returns from this helper only; the calling test is marked as failed but
    // carries on after the call.
    QCOMPARE(a.pluginID(), b.pluginID());
    QCOMPARE(a.formatID(), b.formatID());
    QCOMPARE(a.username(), b.username());
    QCOMPARE(a.encoding().intId(), b.encoding().intId());
    QCOMPARE(a.audioEncoding().internalName(), b.audioEncoding().internalName());
    QCOMPARE(a.rate(), b.rate());
    QCOMPARE(a.proxy(), b.proxy());
    QCOMPARE(a.userVisible(), b.userVisible());
    QCOMPARE(a.supportsZDW(), b.supportsZDW());
    QCOMPARE(a.isRewrapPseudoFormat(), b.isRewrapPseudoFormat());
    QCOMPARE(a.canRewrapTo(), b.canRewrapTo());
    QCOMPARE(a.wrapper(), b.wrapper());
}

} // namespace

// Several tests read into an object that already holds other values, so a member that the reader
// leaves untouched shows up as a difference.
class TestOutputFormat : public QObject
{
    Q_OBJECT

private slots:
    void defaultFormat();
    void suitability_data();
    void suitability();
    void audioChannels_data();
    void audioChannels();
    void frameFormats();
    void matching();
    void filters();
    void json();
    void jsonDefaults();
    void wrapperNames_data();
    void wrapperNames();
    void streamGolden();
    void streamRoundTrip();
    void invisibleDebugLine();
    void variant();
};

void TestOutputFormat::defaultFormat()
{
    const OutputFormat format;
    QVERIFY(!format.isValid());
    QVERIFY(format.userVisible());
    QVERIFY(!format.isAudioOnly());
    // The null rate of a default format accepts any source rate, so isSuitable() is true although
    // isValid() is false; a caller that needs a real format has to check both.
    QVERIFY(format.isSuitable(sourceAt(rate2997)));
    QCOMPARE(format.maxAudioChannels(), 24);
    QCOMPARE(format.rate(), FrameRate());
    QVERIFY(format.encoding().isNull());
    QCOMPARE(format.wrapper(), Qorm::Other);
    QCOMPARE(format.audioEncoding().internalName(), Media::AudioEncoding::unknown().internalName());
    // Equality is by the two ids.
    OutputFormat other(QString(), QString(), QStringLiteral("named"), VideoEncoding::imx50Pal(), rate25, true, false,
        true, true, true, Qorm::QuickTime);
    QVERIFY(format == other);
    QVERIFY(video("a", VideoEncoding()) != video("b", VideoEncoding()));
}

void TestOutputFormat::suitability_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<FrameRate>("sourceRate");
    QTest::addColumn<bool>("suitable");

    QTest::newRow("same rate") << video("a", VideoEncoding::xdcamHd422Cbr1080i()) << rate25 << true;
    QTest::newRow("other rate") << video("a", VideoEncoding::xdcamHd422Cbr1080i()) << rate2997 << false;
    // Both rates are 30000/1001; the drop-frame flag alone makes the source unsuitable.
    QTest::newRow("drop frame differs") << video("a", VideoEncoding::xdcamHd422Cbr1080i(), FrameRate(30000, 1001, true))
                                        << rate2997 << false;
    QTest::newRow("any rate") << video("a", VideoEncoding::xdcamHd422Cbr1080i(), FrameRate()) << rate2997 << true;
    QTest::newRow("audio only, any rate") << wav() << rate2997 << true;
    // The null rate would accept the source, so the false at the end, the visible flag, is what
    // decides here.
    QTest::newRow("invisible: nothing") << video("a", VideoEncoding::xdcamHd422Cbr1080i(), FrameRate(), Qorm::MXF, "x",
        false) << rate25 << false;
    // The audio constructor takes no rate, and its second flag is visibility. Being audio does not
    // exempt a hidden format.
    QTest::newRow("invisible audio: nothing") << OutputFormat(
        "wav", "x", "x", Media::AudioEncoding::pcm16LittleEndian(), false, false, false, false, false, Qorm::WAV)
                                              << rate25 << false;
}

void TestOutputFormat::suitability()
{
    QFETCH(OutputFormat, format);
    QFETCH(FrameRate, sourceRate);
    QFETCH(bool, suitable);
    QCOMPARE(format.isSuitable(sourceAt(sourceRate)), suitable);
}

void TestOutputFormat::audioChannels_data()
{
    QTest::addColumn<int>("wrapper");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");

    // A digit on both sides of a colon counts as a sampling such as 4:2:2. Together with an MXF or
    // OP-Atom wrapper it limits the format to 8 channels; otherwise the limit is 24.
    QTest::newRow("MXF with a sampling") << int(Qorm::MXF) << "XDCAM HD 4:2:2 50" << 8;
    QTest::newRow("OP-Atom with a sampling") << int(Qorm::MXFOpAtom) << "DNxHD 10:2 x" << 8;
    QTest::newRow("MXF without") << int(Qorm::MXF) << "DNxHD 120" << 24;
    QTest::newRow("QuickTime with a sampling") << int(Qorm::QuickTime) << "ProRes 4:2:2" << 24;
    QTest::newRow("Op1a is not in the rule") << int(Qorm::MXFOp1a) << "XDCAM 4:2:2" << 24;
    // The pattern is not tied to whole numbers: in 123:4 the part 3:4 is enough.
    QTest::newRow("three digits before the colon still match") << int(Qorm::MXF) << "x 123:4" << 8;
    QTest::newRow("a colon alone") << int(Qorm::MXF) << "a:b" << 24;
}

void TestOutputFormat::audioChannels()
{
    QFETCH(int, wrapper);
    QFETCH(QString, name);
    QFETCH(int, channels);
    QCOMPARE(video("a", VideoEncoding(), rate25, Qorm::Wrapper(wrapper), name).maxAudioChannels(), channels);
}

void TestOutputFormat::frameFormats()
{
    const VideoEncoding xdcam = VideoEncoding::xdcamHd422Cbr1080i();
    const Media::FrameFormat normal = video("a", xdcam).frameFormat();
    // The frame format takes the display size of the encoding, whereas the JSON width and height
    // come from the full size of its geometry.
    QCOMPARE(normal.size(), xdcam.displaySize());
    QCOMPARE(normal.pixelPacking(), xdcam.pixelPacking());
    QVERIFY(normal.isInterlaced());
    QCOMPARE(normal.frameRate(), rate25);

    const Media::FrameFormat audio = wav().frameFormat();
    QVERIFY(audio.size().isNull());
    QCOMPARE(audio.dominance(), Media::FrameFormat::DominanceUndefined);

    const OutputFormat pseudo = rewrap();
    const Media::FrameFormat rewrapped = pseudo.frameFormat();
    QCOMPARE(rewrapped.width(), 0);
    QCOMPARE(rewrapped.height(), 0);
    QVERIFY(rewrapped.size().isNull());
    QCOMPARE(rewrapped.pixelPacking(), Media::FrameFormat::PackingInvalid);
    QCOMPARE(rewrapped.dominance(), Media::FrameFormat::DominanceUndefined);
    QCOMPARE(rewrapped.frameRate(), FrameRate());
}

void TestOutputFormat::matching()
{
    // Shares plug-in, name and wrapper with the stored format and comes first in the list, so it
    // would win if names were looked at before ids.
    const OutputFormat earlierSameName(QStringLiteral("mxf"), QStringLiteral("old"), QStringLiteral("XDCAM HD 422"),
        VideoEncoding(), rate25, false, true, false, false, false, Qorm::MXF);
    const OutputFormat sameIds = video("x1", VideoEncoding::xdcamHd422Cbr1080i(), rate25, Qorm::MXF, "renamed");
    const OutputFormat stored = video("x1", VideoEncoding());
    const QList<OutputFormat> offered {earlierSameName, sameIds};
    // The whole list is searched by id first, which finds x1 under its new name.
    QCOMPARE(OutputFormat::matchingFormat(offered, stored).username(), QStringLiteral("renamed"));
    // The format id changed on the server: found by plug-in, name and wrapper.
    QCOMPARE(OutputFormat::matchingFormat(offered, video("x9", VideoEncoding())).formatID(), QStringLiteral("old"));
    // The fallback needs all three to agree: another wrapper here, or another letter case in the
    // name below, gives an invalid format.
    QVERIFY(!OutputFormat::matchingFormat(offered, video("x9", VideoEncoding(), rate25, Qorm::QuickTime)).isValid());
    QVERIFY(!OutputFormat::matchingFormat(offered, video("x9", VideoEncoding(), rate25, Qorm::MXF, "xdcam hd 422"))
                 .isValid());
    QVERIFY(!OutputFormat::matchingFormat({}, stored).isValid());
}

void TestOutputFormat::filters()
{
    const QList<OutputFormat> formats {video("576i", VideoEncoding::imx50Pal()),
        video("720p", VideoEncoding::xdcamHd422Cbr720p()), video("1080i", VideoEncoding::xdcamHd422Cbr1080i()), wav(),
        rewrap()};
    // The limit itself is kept in both directions: at 720 this filter drops only 576i and the next
    // only 1080i. Entries without a picture height pass both.
    QCOMPARE(
        ids(OutputFormat::filterOutCodecsLessThan(formats, 720)), (QStringList {"720p", "1080i", "pcm24", "rewrap"}));
    QCOMPARE(
        ids(OutputFormat::filterOutCodecsGreaterThan(formats, 720)), (QStringList {"576i", "720p", "pcm24", "rewrap"}));
    QCOMPARE(
        ids(OutputFormat::filterOutProgressiveCodecs(formats)), (QStringList {"576i", "1080i", "pcm24", "rewrap"}));
    QCOMPARE(ids(OutputFormat::filterOutInterlacedCodecs(formats)), (QStringList {"720p", "pcm24", "rewrap"}));
    QCOMPARE(ids(OutputFormat::filterOutRewrapCodecs(formats)), (QStringList {"576i", "720p", "1080i", "pcm24"}));
    QCOMPARE(formats.size(), 5);
}

void TestOutputFormat::json()
{
    const VideoEncoding xdcam = VideoEncoding::xdcamHd422Cbr1080i();
    // The five flags alternate, so two neighbours mixed up by the writer or the reader would show.
    // Op1a survives JSON, while plain MXF would read back as OP-Atom and fail the member
    // comparison.
    const OutputFormat format(QStringLiteral("mxf"), QStringLiteral("x1"), QStringLiteral("XDCAM HD 422"), xdcam,
        rate25, true, false, true, false, true, Qorm::MXFOp1a);
    const QVariantMap map = format.toJSON().toMap();
    QCOMPARE(map.value("plugin_id").toString(), QStringLiteral("mxf"));
    QCOMPARE(map.value("format_id").toString(), QStringLiteral("x1"));
    QCOMPARE(map.value("display_name").toString(), QStringLiteral("XDCAM HD 422"));
    QCOMPARE(map.value("video_encoding").toInt(), xdcam.intId());
    QCOMPARE(map.value("video_encoding_name").toString(), xdcam.internalName());
    QCOMPARE(map.value("video_encoding_type").toString(), VideoEncoding::typeToString(xdcam.type()));
    QCOMPARE(map.value("width").toInt(), xdcam.geometry().fullSize().width());
    QCOMPARE(map.value("height").toInt(), xdcam.geometry().fullSize().height());
    QCOMPARE(map.value("dominance").toString(), Media::FrameFormat::dominanceAsString(xdcam.dominance().value()));
    QCOMPARE(map.value("audio_encoding").toString(), Media::AudioEncoding::unknown().internalName());
    QCOMPARE(map.value("rate").toString(), QStringLiteral("25/1"));
    QCOMPARE(map.value("proxy"), QVariant(true));
    QCOMPARE(map.value("user_visible"), QVariant(false));
    QCOMPARE(map.value("zdw"), QVariant(true));
    QCOMPARE(map.value("is_rewrap_pseudo_format"), QVariant(false));
    QCOMPARE(map.value("can_rewrap_to"), QVariant(true));
    QCOMPARE(map.value("wrapper").toString(), QStringLiteral("MXF Op1a"));

    OutputFormat read;
    QVERIFY(read.fromJSON(map));
    compareMembers(read, format);

    // Audio formats describe no encoding and a visible format has no "user_visible".
    const QVariantMap audio = wav().toJSON().toMap();
    for (const char *key : {"video_encoding_type", "width", "height", "dominance", "user_visible"})
        QVERIFY2(!audio.contains(key), key);
    QCOMPARE(audio.value("audio_encoding").toString(), QStringLiteral("pcm24le"));
    // The same object still holds the hidden video format, so visibility must return to true
    // although this map has no key for it.
    QVERIFY(read.fromJSON(audio));
    compareMembers(read, wav());
}

void TestOutputFormat::jsonDefaults()
{
    // Starts with an encoding, a format id and ZDW set, so the checks below show a reset and not
    // just untouched defaults.
    OutputFormat read = video("x", VideoEncoding::imx50Pal());
    QVERIFY(read.fromJSON(QVariantMap {{"plugin_id", "p"}}));
    QVERIFY(read.userVisible());
    QVERIFY(read.encoding().isNull());
    QVERIFY(!read.supportsZDW());
    QVERIFY(read.formatID().isEmpty());
    QCOMPARE(read.wrapper(), Qorm::Other);
}

void TestOutputFormat::wrapperNames_data()
{
    QTest::addColumn<int>("wrapper");
    QTest::addColumn<int>("readBack");

    // The text of wrapper 9 is the one the server means OP-Atom by.
    QTest::newRow("MXF reads back as OP-Atom") << int(Qorm::MXF) << int(Qorm::MXFOpAtom);
    for (Qorm::Wrapper wrapper : {Qorm::MXFOpAtom, Qorm::QuickTime, Qorm::MXFOp1a, Qorm::WAV, Qorm::MP4, Qorm::Other})
        QTest::addRow("%s", qPrintable(Qorm::wrapperToName(wrapper))) << int(wrapper) << int(wrapper);
}

void TestOutputFormat::wrapperNames()
{
    QFETCH(int, wrapper);
    QFETCH(int, readBack);
    OutputFormat read;
    // The wrapper is written as its name and looked up by that name again. MXF goes in and OP-Atom
    // comes out, so a second pass through JSON changes nothing more.
    read.fromJSON(video("x", VideoEncoding(), rate25, Qorm::Wrapper(wrapper)).toJSON());
    QCOMPARE(int(read.wrapper()), readBack);
}

void TestOutputFormat::streamGolden()
{
    const QByteArray expected = IngestGolden::wavFormatBytes();
    // Fixes the byte layout itself; the round trip below would still pass if writer and reader
    // changed together.
    QCOMPARE(streamedBytes(wav()).toHex(), expected.toHex());
    OutputFormat read;
    QCOMPARE(readStreamed(expected, read), QDataStream::Ok);
    compareMembers(read, wav());
}

void TestOutputFormat::streamRoundTrip()
{
    // The video and rewrap formats carry the plain MXF wrapper, which the binary form returns
    // unchanged, unlike JSON.
    for (const OutputFormat &format :
        {video("1080i", VideoEncoding::xdcamHd422Cbr1080i()), wav(), rewrap(), OutputFormat()}) {
        OutputFormat read = video("other", VideoEncoding::imx50Pal());
        QCOMPARE(readStreamed(streamedBytes(format), read), QDataStream::Ok);
        compareMembers(read, format);
    }
    // A stream cut short leaves the format as it was.
    OutputFormat kept = wav();
    // The read fails after the stream has already yielded some bytes, so the reader may assign to
    // its target only once all the members have been read.
    QVERIFY(readStreamed(streamedBytes(video("1080i", VideoEncoding::xdcamHd422Cbr1080i())).left(30), kept)
        != QDataStream::Ok);
    compareMembers(kept, wav());
}

void TestOutputFormat::invisibleDebugLine()
{
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.records.ingestserver.debug=true"));
    MessageCapture capture;
    OutputFormat read;
    readStreamed(streamedBytes(video("x", VideoEncoding(), rate25, Qorm::MXF, "Hidden", false)), read);
    readStreamed(streamedBytes(wav()), read);
    // Put back before the comparison, which leaves the function at once if it fails.
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(capture.texts(QtDebugMsg), QStringList {"invisible: \"Hidden\""});
}

void TestOutputFormat::variant()
{
    QCOMPARE(QMetaType::type("Ingest::OutputFormat"), qMetaTypeId<OutputFormat>());
    QVariant back;
    QCOMPARE(readStreamed(streamedBytes(QVariant::fromValue(wav())), back), QDataStream::Ok);
    // Compared by member, because == would accept a format that brought back only its two ids.
    compareMembers(back.value<OutputFormat>(), wav());
}

QTEST_GUILESS_MAIN(TestOutputFormat)
#include "tst_outputformat.moc"
