/*
 * Tests the source record as a plain value: its defaults, its JSON and data stream forms, the
 * matching of a stored source against those on offer, sorting and debug text. Sample sources and
 * their expected bytes come from IngestGolden, while streamedBytes and readStreamed carry values
 * through a data stream. Tests fill a source, pass it through one of these forms, and compare the
 * result field by field or with operator==. Where a test has a table, the slot ending in _data
 * fills it and the slot of the same name runs once per row. No state is shared between tests, so
 * their order does not matter.
 */
#include "IngestGolden.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include "records/ingestserver/Source.h"

#include <QtTest>

using Ingest::Source;

namespace {

using IngestGolden::fullSource;
using IngestGolden::fullSourceBytes;
using IngestGolden::hd1080i25;
using IngestGolden::moduleId;
using IngestGolden::serverId;
using IngestGolden::shortestSourceBytes;

// Must differ from moduleId, so that a source carrying it can be matched by its plug-in and
// channel but not by the module id under test.
const QUuid otherModule(QStringLiteral("{b0b1b2b3-b4b5-b6b7-b8b9-babbbcbdbebf}"));

// Leaves the module id null, since the display name and sort tests depend only on names and
// channel. The defaulted null strings make displayName fall back to the plug-in and channel.
Source named(const QString &plugin, int channel, const QString &internal = QString(), const QString &user = QString())
{
    // The constructor takes the internal name before the channel, the reverse of this helper's own
    // parameters.
    Source source(QUuid(), plugin, internal, channel);
    source.setUserName(user);
    return source;
}

} // namespace

class TestIngestSource : public QObject
{
    Q_OBJECT

private slots:
    void defaultSource();
    void displayName_data();
    void displayName();
    void deviceControl();
    void jsonRoundTrip();
    void jsonProperties();
    void jsonReadsOnlyPresentKeys();
    void matching_data();
    void matching();
    void matchingMany();
    void sortOrder();
    void streamGolden();
    void streamKeepsWhatDoesNotTravel();
    void streamCutShortChangesNothing();
    void listCounts_data();
    void listCounts();
    void variant();
    void debugText();
};

// Pins which JSON keys a source writes even when nothing was set, and which it leaves out. A
// reader sees an omitted key as "keep what you have", so moving a key from one group to the other
// changes what fromJSON does with the result.
void TestIngestSource::defaultSource()
{
    const Source source;
    QVERIFY(!source.isValid());
    QVERIFY(source.displayName().isEmpty());
    for (Ingest::DeviceType type : {Ingest::DeviceTypeNone, Ingest::DeviceTypeVTR, Ingest::DeviceTypeVideoRouter})
        QVERIFY(!source.hasDeviceControl(type));
    // The default -1 stands for no router output, and router_output is then missing from the JSON
    // below. 0 could not serve as the default without hiding an output numbered 0.
    QCOMPARE(source.routerOutput(), -1);
    QCOMPARE(source.timecodeSource(), Ingest::TimecodeSourceVITC);
    QCOMPARE(source.audioSource(), Ingest::AudioSourceAIV);
    QVERIFY(source.currentTimecode().isNull());
    QVERIFY(source.properties().isAbsent());
    const QVariantMap json = source.toJSON().toMap();
    for (const char *key : {"router_output", "type", "type_display_name", "input_user_name", "properties", "streaming",
             "has_transport_control", "anc_data", "frame_sync_mode", "rs422_port"})
        QVERIFY2(!json.contains(key), key);
    // Null ids are not omitted: they are written out in full, in the form without braces.
    QCOMPARE(json.value("input_id").toString(), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    QCOMPARE(json.value("server_uuid").toString(), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    QCOMPARE(json.value("timecode_source").toString(), QStringLiteral("vitc"));
    QCOMPARE(json.value("audio_source").toString(), QStringLiteral("AIV"));
    QCOMPARE(json.value("input_index").toUInt(), 0u);
    QVERIFY(json.contains("frame_format") && json.contains("audio_info") && json.contains("input_name"));
}

// Sets out the order of preference: user name, then internal name, then plug-in and channel. Each
// row adds one name to the row before it, so the newly added one has to win.
void TestIngestSource::displayName_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("name");

    QTest::newRow("plug-in and channel") << named("decklink", 3) << "decklink 3";
    QTest::newRow("internal name") << named("decklink", 3, "SDI 4") << "SDI 4";
    QTest::newRow("user name first") << named("decklink", 3, "SDI 4", "Camera A") << "Camera A";
    // Without a plug-in the channel is not shown alone: the result is empty, not " 3" or "3".
    QTest::newRow("no plug-in, no name") << named("", 3) << "";
}

void TestIngestSource::displayName()
{
    QFETCH(Source, source);
    QFETCH(QString, name);
    QCOMPARE(source.displayName(), name);
}

// Device control is kept per device type, and the setter takes one type at a time.
void TestIngestSource::deviceControl()
{
    Source source;
    source.setHasDeviceControl(Ingest::DeviceTypeVideoRouter, true);
    QVERIFY(source.hasDeviceControl(Ingest::DeviceTypeVideoRouter));
    QVERIFY(!source.hasDeviceControl(Ingest::DeviceTypeVTR));
    // 3 is the VTR and video router bits together (1 | 2). A setter that simply OR-ed its argument
    // in would switch VTR control on here. The combined value is ignored instead, and asking for
    // the pair gives false although the router flag is set.
    source.setHasDeviceControl(Ingest::DeviceType(3), true);
    QVERIFY(!source.hasDeviceControl(Ingest::DeviceTypeVTR));
    QVERIFY(!source.hasDeviceControl(Ingest::DeviceType(3)));
    // The ignored call must not have disturbed the router flag set before it.
    QCOMPARE(source.toJSON().toMap().value("has_router_control"), QVariant(true));
}

// Writes a source with nearly everything set, checks the texts and numbers under their keys, then
// reads the map into a fresh source. Checking the map as well as the round trip catches a key or
// text that was changed in writer and reader alike.
void TestIngestSource::jsonRoundTrip()
{
    Source source = fullSource();
    source.setUserName(QStringLiteral("Camera A"));
    source.setSourceType(Ingest::SourceTypeSDI);
    source.setHasDeviceControl(Ingest::DeviceTypeVideoRouter, true);
    // The property names the port that fullSource already carries as its own RS-422 port, so the
    // two agree in the JSON below.
    Ingest::SourceProperty port = Ingest::SourceProperty::property(QStringLiteral("rs422-control"));
    port.setValue(QStringLiteral("port4"));
    source.setProperties({port});
    source.setCurrentTimecode(Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false)));
    Ingest::IngestStreamFormat stream;
    stream.setName(QStringLiteral("live"));
    Media::FrameFormat frames = hd1080i25();
    stream.setFrameFormat(frames);
    stream.setFrameSizeInBytes(4147200);
    // Needed for a usable stream format: without a video socket path hasVideoStream is false, the
    // format is not valid and its JSON holds the name alone.
    stream.setVideoSocketPath(QStringLiteral("/run/v"));
    source.setStreamFormat(stream);

    const QVariantMap json = source.toJSON().toMap();
    QCOMPARE(json.value("input_id").toString(), QStringLiteral("a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf"));
    QCOMPARE(json.value("input_index").toUInt(), 3u);
    QCOMPARE(json.value("provider").toString(), QStringLiteral("p"));
    QCOMPARE(json.value("type").toString(), QStringLiteral("sdi"));
    QCOMPARE(json.value("type_display_name").toString(), QStringLiteral("SDI"));
    QCOMPARE(json.value("input_user_name").toString(), QStringLiteral("Camera A"));
    QCOMPARE(json.value("has_transport_control"), QVariant(true));
    QCOMPARE(json.value("anc_data"), QVariant(true));
    QCOMPARE(json.value("timecode_source").toString(), QStringLiteral("rs422"));
    QCOMPARE(json.value("audio_source").toString(), QStringLiteral("AES/EBU"));
    QCOMPARE(json.value("frame_sync_mode").toString(), QStringLiteral("frame-sync-repeat"));
    QCOMPARE(json.value("rs422_port").toString(), QStringLiteral("port4"));
    // Negative outputs other than the default are real values and are written: -3 appears here,
    // whereas -1 is left out in defaultSource.
    QCOMPARE(json.value("router_output").toInt(), -3);
    QCOMPARE(json.value("server_uuid").toString(), QStringLiteral("01020304-0506-0708-090a-0b0c0d0e0f10"));
    QCOMPARE(json.value("streaming"), stream.toJSON());
    QCOMPARE(json.value("properties").toList().size(), 1);

    Source read;
    QVERIFY(read.fromJSON(json));
    // Everything comes back but what is never read: the stream format and the current timecode.
    QVERIFY(read.streamFormat() == Ingest::IngestStreamFormat());
    QVERIFY(read.currentTimecode().isNull());
    // With the two unread fields copied over by hand, one operator== can compare all that was
    // read.
    read.setStreamFormat(source.streamFormat());
    read.setCurrentTimecode(source.currentTimecode());
    QVERIFY(read == source);

    // Sources of 0 write none, so the reader keeps its own default.
    Source none;
    none.setTimecodeSource(Ingest::TimecodeSourceNone);
    none.setAudioSource(Ingest::AudioSourceNone);
    // A fresh source starts from VITC and AIV, so those are what it still holds after reading. A
    // source of "none" therefore does not survive a trip through JSON.
    Source again;
    again.fromJSON(none.toJSON());
    QCOMPARE(again.timecodeSource(), Ingest::TimecodeSourceVITC);
    QCOMPARE(again.audioSource(), Ingest::AudioSourceAIV);
}

// Properties have three states that must stay apart: absent, present but empty, and filled. Absent
// writes no key, while an empty list is written as an empty list.
void TestIngestSource::jsonProperties()
{
    Source source;
    source.fromJSON(QVariantMap {{"provider", "p"}});
    QVERIFY(source.properties().isAbsent());
    source.fromJSON(QVariantMap {{"properties", QVariantList()}});
    QVERIFY(source.properties().isPresent());
    QVERIFY(source.properties().value().isEmpty());
    QCOMPARE(source.toJSON().toMap().value("properties"), QVariant(QVariantList()));
    // A lone map in place of a list is read as a list of one property.
    source.fromJSON(QVariantMap {{"properties", QVariantMap {{"key", "audio-source"}, {"value", "AIV"}}}});
    QCOMPARE(source.properties().value().size(), 1);
    QCOMPARE(source.properties().value().at(0).value().value().toString(), QStringLiteral("AIV"));
}

// Reads a sparse map into a filled source to show which members a missing key resets and which it
// leaves alone. Code that reuses a source for several reads depends on this split.
void TestIngestSource::jsonReadsOnlyPresentKeys()
{
    Source source = fullSource();
    source.setSourceType(Ingest::SourceTypeFile);
    source.setUserName(QStringLiteral("kept?"));
    // Keys read always are overwritten, those read only when present keep their members.
    source.fromJSON(QVariantMap {{"provider", "q"}});
    QCOMPARE(source.pluginID(), QStringLiteral("q"));
    // Module id, user name and channel fall back to null, empty and 0, because their keys are
    // missing from the map.
    QVERIFY(source.moduleID().isNull());
    QVERIFY(source.userName().isEmpty());
    QCOMPARE(source.sourceChannel(), 0u);
    // From here to the device control check, members whose keys are missing keep what fullSource
    // and the setter gave them.
    QCOMPARE(source.sourceType(), Ingest::SourceTypeFile);
    QCOMPARE(source.rs422Port(), Ingest::Rs422Port4);
    QCOMPARE(source.routerOutput(), -3);
    QVERIFY(source.hasDeviceControl(Ingest::DeviceTypeVTR));
    // A missing frame format is not skipped: it gives the same result as parsing a null variant.
    QVERIFY(source.frameFormat() == Media::FrameFormat::fromJSON(QVariant()));
    MessageCapture capture;
    // A key that is present with an unknown text differs from a missing one: the member is set to
    // none, not kept. "NDI" is the text shown to users for a stream source, and the parser does
    // not accept it.
    source.fromJSON(QVariantMap {{"timecode_source", "house"}, {"type", "NDI"}});
    QCOMPARE(source.timecodeSource(), Ingest::TimecodeSourceNone);
    QCOMPARE(source.sourceType(), Ingest::SourceTypeNone);
    // The filter keeps only messages about the timecode, so warnings raised by other keys do not
    // affect the comparison.
    QCOMPARE(capture.warnings().filter(QStringLiteral("timecode")), QStringList {"unknown timecode source: \"house\""});
}

// The rows hold two rules in order: a valid source with the same module id wins, and failing that
// one with the same plug-in and channel, which must also be on the same server when sameServer is
// true.
void TestIngestSource::matching_data()
{
    QTest::addColumn<QList<Source>>("offered");
    QTest::addColumn<Source>("stored");
    QTest::addColumn<bool>("sameServer");
    QTest::addColumn<int>("match"); // index into offered, -1 for none

    const QUuid serverA(QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}"));
    const QUuid serverB(QStringLiteral("{bbbbbbbb-0000-0000-0000-000000000002}"));
    // Shares only the module id with the stored source. Plug-in, internal name and channel all
    // differ, so a match on it can come from the id alone.
    Source byModule(moduleId, QStringLiteral("other"), QStringLiteral("x"), 9);
    Source byPosition(otherModule, QStringLiteral("p"), QStringLiteral("in"), 3);
    byPosition.setServerID(serverB);
    Source stored(moduleId, QStringLiteral("p"), QStringLiteral("in"), 3);
    stored.setServerID(serverA);
    // Its module id is not on offer, which forces the match by position. It has no internal name
    // while byPosition has "in", so the internal name plays no part in that match.
    Source gone(QUuid(QStringLiteral("{cccccccc-0000-0000-0000-000000000003}")), QStringLiteral("p"), QString(), 3);
    gone.setServerID(serverA);

    // byPosition comes first in the list and also fits plug-in "p" and channel 3, yet index 1 is
    // expected. The id has to be tried on the whole list before any position is.
    QTest::newRow("by module id, whatever plug-in and channel")
        << QList<Source> {byPosition, byModule} << stored << false << 1;
    QTest::newRow("module gone: by plug-in and channel") << QList<Source> {byModule, byPosition} << gone << false << 1;
    // The candidate sits on serverB and the wanted source on serverA, so the pair accepted in the
    // row above is now turned down.
    QTest::newRow("by position needs the same server when asked")
        << QList<Source> {byModule, byPosition} << gone << true << -1;
    Source sameServer = byPosition;
    sameServer.setServerID(serverA);
    QTest::newRow("same server") << QList<Source> {byModule, sameServer} << gone << true << 1;
    QTest::newRow("empty list") << QList<Source>() << stored << false << -1;
    // Two null ids match, but an element without a plug-in does not count as found.
    Source nullModule(QUuid(), QString(), QString(), 0);
    // Compared with nullModule the ids are equal, but that source is not valid. The search goes on
    // to plug-in "p" and channel 3 and ends at index 1.
    Source nullStored(QUuid(), QStringLiteral("p"), QString(), 3);
    QTest::newRow("null ids: the position decides")
        << QList<Source> {nullModule, byPosition} << nullStored << false << 1;
}

void TestIngestSource::matching()
{
    QFETCH(QList<Source>, offered);
    QFETCH(Source, stored);
    QFETCH(bool, sameServer);
    QFETCH(int, match);
    const Source found = Source::matchingSource(offered, stored, sameServer);
    // A failed match is reported as a default source, so callers have to test isValid() on what
    // they get.
    if (match < 0) {
        QVERIFY(!found.isValid());
        QVERIFY(found == Source());
    } else {
        QVERIFY(found == offered.at(match));
    }
}

void TestIngestSource::matchingMany()
{
    Source a(moduleId, QStringLiteral("p"), QStringLiteral("A"), 1);
    Source b(otherModule, QStringLiteral("p"), QStringLiteral("B"), 2);
    Source missing(QUuid(QStringLiteral("{dddddddd-0000-0000-0000-000000000004}")), QStringLiteral("q"), QString(), 7);
    // In the order wanted, invalid matches left out, a double match twice.
    const QList<Source> matches = Source::matchingSources({a, b}, {b, missing, a, b}, false);
    QCOMPARE(matches.size(), 3);
    QVERIFY(matches.at(0) == b);
    QVERIFY(matches.at(1) == a);
    QVERIFY(matches.at(2) == b);
}

// Sorting goes by plug-in first and by channel as a number second. The sources have no names of
// their own, so displayName shows exactly these two keys.
void TestIngestSource::sortOrder()
{
    QList<Source> sources {named("b", 1), named("a", 10), named("a", 2), named("B", 5)};
    Ingest::sort(sources);
    QStringList order;
    for (const Source &source : sources)
        order << source.displayName();
    // "B" precedes "a" because case counts and capitals come first. A sort on the display text
    // would put "a 10" before "a 2".
    QCOMPARE(order, (QStringList {"B 5", "a 2", "a 10", "b 1"}));
}

// Compares with fixed bytes in both directions. Reading back only what was just written would miss
// a change made to the writer and the reader together.
void TestIngestSource::streamGolden()
{
    QCOMPARE(streamedBytes(fullSource()).toHex(), fullSourceBytes().toHex());
    Source source;
    QCOMPARE(readStreamed(fullSourceBytes(), source), QDataStream::Ok);
    QVERIFY(source == fullSource());
}

// Fills the members that the stream does not carry, then reads other bytes over them. The reader
// must assign only what it has read, not replace the whole source.
void TestIngestSource::streamKeepsWhatDoesNotTravel()
{
    Source source;
    source.setSourceType(Ingest::SourceTypeStream);
    // An empty but present list differs from the default absent one, so a reader that reset the
    // properties would be noticed below.
    source.setProperties({});
    source.setCurrentTimecode(Media::Timecode(1, 0, 0, 0, Media::FrameRate(25, 1, false)));
    Ingest::IngestStreamFormat stream;
    stream.setName(QStringLiteral("kept"));
    source.setStreamFormat(stream);
    QCOMPARE(readStreamed(fullSourceBytes(), source), QDataStream::Ok);
    QCOMPARE(source.sourceType(), Ingest::SourceTypeStream);
    QVERIFY(source.properties().isPresent());
    QCOMPARE(source.streamFormat().name(), QStringLiteral("kept"));
    QCOMPARE(source.currentTimecode().hours(), 1);
    // Shows that the read really took place, so the kept members are not just the mark of an
    // untouched source.
    QCOMPARE(source.pluginID(), QStringLiteral("p"));
}

// Reading is all or nothing: fields that arrived before the stream ran out must not end up in the
// target.
void TestIngestSource::streamCutShortChangesNothing()
{
    Source source = fullSource();
    source.setUserName(QStringLiteral("mine"));
    // 60 of the 106 bytes of the shortest source: enough to begin reading, too few to finish.
    QVERIFY(readStreamed(shortestSourceBytes().left(60), source) != QDataStream::Ok);
    QCOMPARE(source.userName(), QStringLiteral("mine"));
    QCOMPARE(source.moduleID(), moduleId);
}

// A list is a four-byte count followed by its sources. As no source takes fewer than 106 bytes, a
// count can be checked against the bytes that remain before anything is reserved.
void TestIngestSource::listCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");

    const QByteArray shortest = shortestSourceBytes();
    // The rows below rest on this size. If the stream form grows or shrinks, this fails first and
    // points at the cause.
    QCOMPARE(shortest.size(), 106);
    // 2 x 106 = 212 bytes follow the count, just what two sources need. A check that assumed even
    // one byte more per source would refuse this valid list.
    QTest::newRow("two of the shortest sources: exactly enough bytes")
        << QByteArray::fromHex("00000002") + shortest + shortest << true << 2;
    // Three sources need at least 3 x 106 = 318 bytes, and only 212 are there.
    QTest::newRow("three claimed, two there: refused before reading")
        << QByteArray::fromHex("00000003") + shortest + shortest << false << 0;
    QTest::newRow("a count of 2^32 - 1 reserves nothing") << QByteArray::fromHex("ffffffff") << false << 0;
    QTest::newRow("empty list") << QByteArray::fromHex("00000000") << true << 0;
    // 120 bytes are more than the minimum of 106, so the count alone looks plausible and the
    // failure comes while the source itself is read. The list must still end up empty.
    QTest::newRow("a source cut short") << QByteArray::fromHex("00000001") + fullSourceBytes().left(120) << false << 0;
}

void TestIngestSource::listCounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, count);
    // Starting with one element shows that the list is cleared: left untouched, it would have size
    // 1, which no row expects.
    QList<Source> sources {Source()};
    QCOMPARE(readStreamed(bytes, sources) == QDataStream::Ok, ok);
    QCOMPARE(sources.size(), count);
    // The only row that succeeds with a count above 0 holds the shortest sources, whose channel is
    // 7 and frame rate 25.
    if (ok && count) {
        QCOMPARE(sources.at(0).sourceChannel(), 7u);
        QCOMPARE(sources.at(0).frameFormat().frameRate(), Media::FrameRate(25, 1, false));
    }
}

// Inside a variant a type is streamed by its registered name and operators, so both the source and
// the list of sources have to be registered.
void TestIngestSource::variant()
{
    const QVariant value = QVariant::fromValue(fullSource());
    QCOMPARE(QMetaType::type("Ingest::Source"), value.userType());
    QVariant back;
    QCOMPARE(readStreamed(streamedBytes(value), back), QDataStream::Ok);
    QVERIFY(back.value<Source>() == fullSource());
    const QVariant list = QVariant::fromValue(QList<Source> {fullSource(), Source()});
    QCOMPARE(readStreamed(streamedBytes(list), back), QDataStream::Ok);
    QCOMPARE(back.value<QList<Source>>().size(), 2);
    // A stored list that claims more sources than it holds reads as nothing, without making room for them.
    const QByteArray claimed
        = streamedBytes(QVariant::fromValue(QList<Source>())).chopped(4) + QByteArray::fromHex("7fffffff");
    // Chopping four bytes off a stored empty list removes its count of 0 but keeps the type
    // information before it. The new count, 2147483647, thus reaches the list reader itself.
    QVERIFY(readStreamed(claimed, back) != QDataStream::Ok);
}

void TestIngestSource::debugText()
{
    MessageCapture capture;
    qDebug() << fullSource();
    // value(0) gives an empty text when nothing was captured, so the loop fails with a message and
    // no index runs out of range.
    const QString text = capture.texts(QtDebugMsg).value(0);
    int at = 0;
    // Each search starts behind the previous hit, so the labels must come in this order, while
    // other text may stand between them. If "Source:" is found at 0, the search for "p" starts at
    // 7.
    for (const char *label : {"Source:", "p", "in", "on", "3", "VtrControl:", "true",
             "Format:", "Audio:", "Audio Source:", "Channels:", "2", "Timecode:", "Timecode Source:", "FrameSync:",
             "Frame sync mode:", "Rs422Port:", "RS-422 port:", "RouterControl:", "false", "RouterOutput:", "-3"}) {
        const int found = text.indexOf(QLatin1String(label), at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("%1 in %2").arg(QLatin1String(label), text)));
        at = found + int(strlen(label));
    }
}

QTEST_GUILESS_MAIN(TestIngestSource)
#include "tst_ingestsource.moc"
