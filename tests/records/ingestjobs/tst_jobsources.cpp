/*
 * Checks the input side of an ingest job: a channel holds sources, and a source holds a role, its
 * clips and the outputs to be made from it. The tests cover how setters and constructors choose
 * the role, which values stand for "none", which keys are written, and what a read resets or
 * keeps. JSON comes either from toJSON() of a fixture or from a literal that parsed() turns into a
 * QVariant. The three types do not reset alike on reading, which is what several tests pin down.
 */
#include "JobFixtures.h"
#include "MessageCapture.h"

#include "records/ingestjobs/JobChannelData.h"

#include <QtTest>

using namespace Ingest;
using JobFixtures::tc;

namespace {

// Text that is not valid JSON gives an invalid QVariant and no error, so a typing slip in a
// literal would make a test read an empty record without notice.
QVariant parsed(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).toVariant();
}

} // namespace

class TestJobSources : public QObject
{
    Q_OBJECT

private slots:
    void roles_data();
    void roles();
    void roleFlagsShareOneRole();
    void constructors();
    void clipListMakesFileIngest();
    void black();
    void blackWithNullDuration();
    void defaultSourceJson();
    void routerInputWritten_data();
    void routerInputWritten();
    void sourceRoundTrip();
    void sourceReadClearsButKeepsDeviceName();
    void sourceKeepsOrder();
    void unknownTimecodeSourceWarns();
    void sourceClipValidity_data();
    void sourceClipValidity();
    void sourceClipReadsOnlyPresentKeys();
    void channelPosition_data();
    void channelPosition();
    void channelReadDefaults();
    void channelRoundTrip();
    void channelValidityAndDebug();
    void wrongTypes_data();
    void wrongTypes();
};

void TestJobSources::roles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");

    QTest::newRow("not set") << 0 << "not_set" << 0;
    QTest::newRow("SDI ingest") << 1 << "sdi_ingest" << 1;
    QTest::newRow("file ingest") << 2 << "file_ingest" << 2;
    QTest::newRow("playout") << 3 << "playout" << 3;
    // A number outside the enum is written as "invalid". That text names no role, so it reads back
    // as 0, not set.
    QTest::newRow("out of range") << 9 << "invalid" << 0;
}

void TestJobSources::roles()
{
    QFETCH(int, role);
    QFETCH(QString, text);
    QFETCH(int, readBack);

    QCOMPARE(JobSourceData::roleToString(JobSourceData::SourceRole(role)), text);
    QCOMPARE(int(JobSourceData::roleFromString(text)), readBack);
    // Role texts are matched with their case: "PLAYOUT" is not recognised and gives 0.
    QCOMPARE(int(JobSourceData::roleFromString(text.toUpper())), 0);
}

// The three flags are views of one role, so setting one to true replaces whichever was set before.
void TestJobSources::roleFlagsShareOneRole()
{
    JobSourceData source;
    QVERIFY(!source.isValid());
    source.setSDIIngest(true);
    QVERIFY(source.isSDIIngest() && source.isValid());
    // Passing false resets the role even when another one is set: the source was an SDI ingest,
    // and setPlayout(false) leaves it with no role and no longer valid. Calling all three setters
    // in a row therefore works only if the true one comes last.
    source.setPlayout(false);
    QCOMPARE(int(source.role()), 0);
    QVERIFY(!source.isSDIIngest() && !source.isValid());
    source.setFileIngest(true);
    QVERIFY(source.isFileIngest() && !source.isPlayout());
    source.setPlayout(true);
    QVERIFY(source.isPlayout() && !source.isFileIngest());
}

void TestJobSources::constructors()
{
    // The constructor chosen decides the role: an input or a plain name makes an SDI ingest, while
    // a clip or a list of clips makes a file ingest.
    const JobSourceData live(JobFixtures::inputA, QStringLiteral("SDI 1"), TimecodeSourceVITC, 3);
    QVERIFY(live.isSDIIngest());
    QCOMPARE(live.sourceID(), JobFixtures::inputA);
    QCOMPARE(live.sourceTimecodeSource(), TimecodeSourceVITC);
    QCOMPARE(live.routerInput(), 3);

    const JobSourceData named(QStringLiteral("cam"));
    QVERIFY(named.isSDIIngest());
    // Router input -1 means none; 0 is a real input (see routerInputWritten_data()).
    QCOMPARE(named.routerInput(), -1);

    const JobSourceData one(JobFixtures::sourceClip());
    QVERIFY(one.isFileIngest());
    QCOMPARE(one.clips().size(), 1);
    // A single clip has no sequence start, whereas the list form below takes one along with its
    // clips.
    QVERIFY(one.sequenceStart().isNull());

    const JobSourceData sequence({JobFixtures::sourceClip(), JobSourceClipData(5)}, tc(1, 0, 0, 0));
    QVERIFY(sequence.isFileIngest());
    QCOMPARE(sequence.clips().size(), 2);
    QCOMPARE(sequence.sequenceStart(), tc(1, 0, 0, 0));
    QCOMPARE(sequence.databaseID, -1);
}

// Handing over a clip list turns a live source into a file ingest: the source id, name and
// timecode source are reset, since they describe the live input. The router input and the device
// name stay as they were.
void TestJobSources::clipListMakesFileIngest()
{
    JobSourceData source(JobFixtures::inputA, QStringLiteral("SDI 1"), TimecodeSourceLTC, 2);
    source.setDeviceName(QStringLiteral("deck"));
    source.setJobSourceClipDataList({JobSourceClipData(8)}, tc(2, 0, 0, 0));
    QVERIFY(source.isFileIngest());
    QVERIFY(source.sourceID().isNull());
    QVERIFY(source.sourceName().isEmpty());
    QCOMPARE(source.sourceTimecodeSource(), TimecodeSourceNone);
    QCOMPARE(source.clips().first().clipID(), 8);
    QCOMPARE(source.sequenceStart(), tc(2, 0, 0, 0));
    QCOMPARE(source.routerInput(), 2);
    QCOMPARE(source.deviceName(), QStringLiteral("deck"));
}

void TestJobSources::black()
{
    JobSourceData source(QStringLiteral("cam"));
    source.setBlack(true);
    QVERIFY(source.isBlack());
    QCOMPARE(source.sourceName(), QStringLiteral("BLACK"));
    // setBlack(true) picks the shortest length itself: 00:00:00:01 is one frame at the rate 25/1,
    // not one second.
    QCOMPARE(
        source.toJSON().toMap().value(QStringLiteral("black_duration")).toString(), QStringLiteral("00:00:00:01:25/1"));

    // Switching black off removes the duration but does not bring back the old name: the source
    // was "cam" and stays "BLACK". A caller who wants the former name has to keep it.
    source.setBlack(false);
    QVERIFY(!source.isBlack());
    QCOMPARE(source.sourceName(), QStringLiteral("BLACK"));
    QVERIFY(!source.toJSON().toMap().contains(QStringLiteral("black_duration")));

    // The setter also takes a duration. Ten seconds are written as 00:00:10:00:25/1, and reading
    // that key makes the new source black again.
    source.setBlack(tc(0, 0, 10, 0));
    JobSourceData read;
    read.fromJSON(source.toJSON());
    QVERIFY(read.isBlack());
    QCOMPARE(
        read.toJSON().toMap().value(QStringLiteral("black_duration")).toString(), QStringLiteral("00:00:10:00:25/1"));
}

// A null duration still means black, unlike setBlack(false). It is written as a text of dashes,
// and reading must keep the source black although the text holds no usable time; skipping the key
// for null timecodes would lose that state.
void TestJobSources::blackWithNullDuration()
{
    JobSourceData source;
    source.setBlack(Media::Timecode());
    QVERIFY(source.isBlack());
    const QString text = source.toJSON().toMap().value(QStringLiteral("black_duration")).toString();
    QCOMPARE(text, QStringLiteral("--:--:--:--:--"));
    JobSourceData read;
    read.fromJSON(source.toJSON());
    QVERIFY(read.isBlack());
    QCOMPARE(read.toJSON().toMap().value(QStringLiteral("black_duration")).toString(), text);
}

void TestJobSources::defaultSourceJson()
{
    // The role and the outputs are written even when unset or empty. The other fields, the clip
    // list among them, appear only once they hold something.
    const QVariantMap expected {
        {QStringLiteral("role"), QStringLiteral("not_set")}, {QStringLiteral("outputs"), QVariantList()}};
    QCOMPARE(JobSourceData().toJSON().toMap(), expected);
}

void TestJobSources::routerInputWritten_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<bool>("written");

    QTest::newRow("none") << -1 << false;
    // Input 0 must be written. A test for "greater than zero" would drop it, and it would come
    // back as -1.
    QTest::newRow("input 0") << 0 << true;
    QTest::newRow("input 12") << 12 << true;
}

void TestJobSources::routerInputWritten()
{
    QFETCH(int, input);
    QFETCH(bool, written);

    JobSourceData source;
    source.setRouterInput(input);
    const QVariantMap map = source.toJSON().toMap();
    QCOMPARE(map.contains(QStringLiteral("router_input")), written);
    JobSourceData read;
    read.fromJSON(map);
    // For -1 the key is missing, and the read has to turn that back into -1.
    QCOMPARE(read.routerInput(), input);
}

void TestJobSources::sourceRoundTrip()
{
    for (const JobChannelData &channel : JobFixtures::channels()) {
        for (const JobSourceData &source : channel.sources()) {
            JobSourceData read;
            QVERIFY(read.fromJSON(source.toJSON()));
            // Comparing the JSON covers every field that is written, without needing == on
            // sources.
            QCOMPARE(read.toJSON(), source.toJSON());
            // A failed QCOMPARE leaves the test function, so the loop below cannot index past the
            // end of the shorter list.
            QCOMPARE(read.outputs().size(), source.outputs().size());
            for (int i = 0; i < source.outputs().size(); ++i)
                QVERIFY(read.outputs().at(i) == source.outputs().at(i));
        }
    }
}

void TestJobSources::sourceReadClearsButKeepsDeviceName()
{
    // Every field is filled first so that the empty map has something to reset. Reading replaces
    // the source as a whole, its database id included, which goes from 6 to -1.
    JobSourceData source(JobFixtures::inputA, QStringLiteral("SDI 1"), TimecodeSourceLTC, 2);
    source.setDeviceName(QStringLiteral("deck"));
    source.setSequenceID(4);
    source.databaseID = 6;
    source.addOutput(JobFixtures::proxyOutput());
    source.setBlack(true);
    QVERIFY(source.fromJSON(QVariantMap()));
    QVERIFY(source.sourceID().isNull() && source.sourceName().isEmpty());
    QCOMPARE(source.routerInput(), -1);
    QCOMPARE(source.sequenceID(), -1);
    QCOMPARE(source.databaseID, -1);
    QVERIFY(source.outputs().isEmpty() && !source.isBlack());
    QCOMPARE(int(source.role()), 0);
    // The device name is the exception: it survives a read that resets the rest.
    QCOMPARE(source.deviceName(), QStringLiteral("deck"));
}

void TestJobSources::sourceKeepsOrder()
{
    JobSourceData read;
    // The ids and codecs are deliberately out of order. Clips 3, 1, 2 must stay that way, so id 2
    // is expected at index 2; sorting would put 3 there.
    read.fromJSON(parsed(R"({"role": "file_ingest",
        "source_clips": [{"clip_id": 3}, {"clip_id": 1}, {"clip_id": 2}],
        "outputs": [{"codec": "c"}, {"codec": "a"}, {"codec": "b"}]})"));
    QCOMPARE(read.clips().size(), 3);
    QCOMPARE(read.clips().at(0).clipID(), 3);
    QCOMPARE(read.clips().at(2).clipID(), 2);
    QCOMPARE(read.outputs().size(), 3);
    QCOMPARE(read.outputs().at(1).codec, QStringLiteral("a"));
}

void TestJobSources::unknownTimecodeSourceWarns()
{
    MessageCapture capture;
    JobSourceData read;
    read.fromJSON(parsed(R"({"timecode_source": "RS422"})"));
    // RS422 is known and must not warn. The count of 1 at the end covers both reads, so a warning
    // here would make it 2.
    QCOMPARE(read.sourceTimecodeSource(), TimecodeSourceRS422);
    read.fromJSON(parsed(R"({"timecode_source": "sundial"})"));
    // An unknown text falls back to no timecode source with a warning, and the read goes on.
    QCOMPARE(read.sourceTimecodeSource(), TimecodeSourceNone);
    QCOMPARE(capture.warnings().size(), 1);
}

// A clip is valid once it names its material by a positive id, by the server's files or by the
// client's files. The keys column also pins the JSON: a field that is not set writes no key.
void TestJobSources::sourceClipValidity_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("nothing") << -1 << QString() << QString() << QString() << false << QStringList();
    QTest::newRow("an id") << 4 << QString() << QString() << QString() << true << QStringList {"clip_id"};
    QTest::newRow("id 0 is none") << 0 << QString() << QString() << QString() << false << QStringList();
    QTest::newRow("the server's file") << -1 << "file:///a" << QString() << QString() << true << QStringList {"files"};
    QTest::newRow("the client's file") << -1 << QString() << "file:///b" << QString() << true
                                       << QStringList {"client_paths"};
    // A proxy is written but does not make the clip valid, because it does not give the clip
    // itself.
    QTest::newRow("a proxy only") << -1 << QString() << QString() << "file:///c" << false
                                  << QStringList {"client_proxy_paths"};
}

void TestJobSources::sourceClipValidity()
{
    QFETCH(int, id);
    QFETCH(QString, server);
    QFETCH(QString, client);
    QFETCH(QString, proxy);
    QFETCH(bool, valid);
    QFETCH(QStringList, keys);

    JobSourceClipData clip(id);
    // An empty column means the setter is not called at all, so the row tests an unset field and
    // not one set to an empty file.
    if (!server.isEmpty())
        clip.setClipFiles(JobFixtures::files(server));
    if (!client.isEmpty())
        clip.setOriginalClipClientLocations(JobFixtures::files(client));
    if (!proxy.isEmpty())
        clip.setOriginalClipProxyClientLocations(JobFixtures::files(proxy));
    QCOMPARE(clip.isValid(), valid);
    QCOMPARE(clip.toJSON().toMap().keys(), keys);
}

// Unlike a source, a clip resets nothing on reading: keys that are missing leave their fields
// alone. Reading into a used clip therefore merges the two.
void TestJobSources::sourceClipReadsOnlyPresentKeys()
{
    JobSourceClipData clip;
    clip.fromJSON(parsed(R"({"in": "00:00:01:00:25/1"})"));
    QCOMPARE(clip.clipID(), -1);
    QCOMPARE(clip.trimIn(), tc(0, 0, 1, 0));

    JobSourceClipData full = JobFixtures::sourceClip();
    full.fromJSON(parsed(R"({"clip_id": 9})"));
    // Only the id is replaced, by 9; the file and the trim-out at 09:00:02:00 are still those of
    // the fixture.
    QCOMPARE(full.clipID(), 9);
    QCOMPARE(full.clipFiles().primary(), QUrl(QStringLiteral("file:///media/a.mxf")));
    QCOMPARE(full.trimOut(), tc(9, 0, 2, 0));

    JobSourceClipData read;
    read.fromJSON(JobFixtures::sourceClip().toJSON());
    QCOMPARE(read.toJSON(), JobFixtures::sourceClip().toJSON());
    QCOMPARE(read.originalClipProxyClientLocations().primary(), QUrl(QStringLiteral("file:///Volumes/Proxies/a.mp4")));
}

// The position is written only for a channel without a database id. Channel 7 writes channel_id
// and leaves position 2 out; with id 0 or -1 the position is written and channel_id is not.
void TestJobSources::channelPosition_data()
{
    QTest::addColumn<int>("databaseId");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("written");

    QTest::newRow("known channel") << 7 << 2 << false;
    QTest::newRow("new channel") << -1 << 2 << true;
    QTest::newRow("database id 0") << 0 << 2 << true;
    // Position 0 is a valid place and has to be told apart from an absent position.
    QTest::newRow("position 0") << -1 << 0 << true;
    QTest::newRow("absent") << -1 << -1 << false;
}

void TestJobSources::channelPosition()
{
    QFETCH(int, databaseId);
    QFETCH(int, position);
    QFETCH(bool, written);

    JobChannelData channel;
    channel.setDatabaseID(databaseId);
    // The position is unsigned, so -1 in the table cannot be passed on; it stands for never
    // calling the setter.
    if (position >= 0)
        channel.setChannelPosition(unsigned(position));
    const QVariantMap map = channel.toJSON().toMap();
    QCOMPARE(map.contains(QStringLiteral("channel_position")), written);
    if (written)
        QCOMPARE(map.value(QStringLiteral("channel_position")).toInt(), position);
    QCOMPARE(map.contains(QStringLiteral("channel_id")), databaseId > 0);
}

// A channel mixes both ways of reading: the database id, server id and sources are reset by an
// empty map, while the custom name and the position keep their earlier values.
void TestJobSources::channelReadDefaults()
{
    QCOMPARE(JobChannelData().toJSON().toMap(), (QVariantMap {{QStringLiteral("sources"), QVariantList()}}));

    JobChannelData channel;
    channel.setCustomName(QStringLiteral("kept"));
    channel.setChannelPosition(3);
    channel.addSource(JobSourceData(QStringLiteral("x")));
    QVERIFY(channel.fromJSON(QVariantMap()));
    // A missing id reads as 0 here, where a source gives -1. Both count as "no id", and channel_id
    // is not written for either.
    QCOMPARE(channel.databaseID(), 0);
    QVERIFY(channel.serverID().isNull());
    QCOMPARE(channel.customName(), QStringLiteral("kept"));
    QCOMPARE(channel.channelPosition().value(), 3u);
    QVERIFY(channel.sources().isEmpty());
    QVERIFY(!channel.toJSON().toMap().contains(QStringLiteral("channel_id")));

    // A position of 0 in the JSON must replace the 3 kept from before and count as present.
    channel.fromJSON(parsed(R"({"channel_position": 0})"));
    QVERIFY(channel.channelPosition().isPresent());
    QCOMPARE(channel.channelPosition().value(), 0u);
}

void TestJobSources::channelRoundTrip()
{
    for (const JobChannelData &channel : JobFixtures::channels()) {
        JobChannelData read;
        QVERIFY(read.fromJSON(channel.toJSON()));
        QCOMPARE(read.toJSON(), channel.toJSON());
        // The JSON alone could not show a lost server id if toJSON() left it out on both sides, so
        // the field itself is compared too.
        QCOMPARE(read.serverID(), channel.serverID());
        QCOMPARE(read.sources().size(), channel.sources().size());
    }
}

void TestJobSources::channelValidityAndDebug()
{
    JobChannelData channel;
    QVERIFY(!channel.isValid());
    // A server id is enough to make a channel valid; neither a database id nor sources are needed.
    channel.setServerID(JobFixtures::serverA);
    QVERIFY(channel.isValid());

    MessageCapture capture;
    // QDebug sends its message when it is destroyed. Locals go in reverse order, so being declared
    // after the capture makes the message go out while the capture still exists.
    QDebug debug = qDebug();
    debug << channel;
}

void TestJobSources::wrongTypes_data()
{
    QTest::addColumn<QString>("json");

    QTest::newRow("not a map") << "\"text\"";
    QTest::newRow("sources not a list") << R"({"sources": {"role": "playout"}, "channel_id": "x"})";
    QTest::newRow("sources of numbers") << R"({"sources": [1, null, "a"]})";
    QTest::newRow("clips and outputs of the wrong type") << R"({"source_clips": "a", "outputs": 3, "role": 4})";
    QTest::newRow("clip files not maps") << R"({"source_clips": [{"files": 1, "client_paths": [2]}]})";
    // The position is stored unsigned, so a negative number is a wrong value here and not just an
    // unusual one.
    QTest::newRow("negative position") << R"({"channel_position": -5, "server_uuid": 12})";
    // The last text has each part out of range and a frame rate of 0/0, which would divide by zero
    // if it were used unchecked.
    QTest::newRow("bad timecodes") << R"({"black_duration": 5, "sequence_start_timecode": "99:99:99:99:0/0"})";
}

// The same value is given to a channel, a source and, where there are any, single clips. Each must
// accept it, return true and still be able to write itself; what it then contains is not checked.
void TestJobSources::wrongTypes()
{
    QFETCH(QString, json);

    MessageCapture capture;
    const QVariant value = parsed(json);
    JobChannelData channel;
    QVERIFY(channel.fromJSON(value));
    channel.toJSON();
    JobSourceData source;
    QVERIFY(source.fromJSON(value));
    source.toJSON();
    // Clips are also read on their own, outside a source. Just one row has a list under
    // source_clips, "clip files not maps"; elsewhere the conversions give an empty list and the
    // loop does nothing.
    for (const QVariant &element : value.toMap().value(QStringLiteral("source_clips")).toList()) {
        JobSourceClipData clip;
        QVERIFY(clip.fromJSON(element));
        clip.toJSON();
    }
}

// The exit code of this main() is non-zero when a test fails, which is what a test runner goes by.
QTEST_GUILESS_MAIN(TestJobSources)
#include "tst_jobsources.moc"
