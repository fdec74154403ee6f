#include "records/ingestserver/ChannelData.h"
#include "records/ingestserver/ChannelGroupData.h"
#include "records/ingestserver/Codec.h"

#include <QtTest>

using Ingest::ChannelData;
using Ingest::ChannelGroupClipData;
using Ingest::ChannelGroupData;
using Ingest::Codec;

namespace {

const QUuid serverUuid("{6f1c2a4e-0b7d-4c33-9a51-2de0c1b8f001}");
const QUuid inputUuid("{0e9a5c12-7f44-4b2a-8d10-5a6b7c8d9e0f}");

ChannelData channel(int id)
{
    ChannelData data;
    data.setDatabaseID(id);
    data.setServerID(serverUuid);
    return data;
}

} // namespace

class TestChannelRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultChannel();
    void channelRoundTrip();
    void channelListsAreReplaced();
    void groupJson();
    void groupAppendsChannels();
    void groupColour();
    void groupClipValidity_data();
    void groupClipValidity();
    void groupClipJson();
    void codecJson_data();
    void codecJson();
    void codecEquality();
    void debugWritesNothing();
};

void TestChannelRecords::defaultChannel()
{
    ChannelData data;
    QVERIFY(!data.isValid());
    QCOMPARE(data.toJSON().toMap(),
        (QVariantMap {{"channel_id", -1}, {"server_uuid", "00000000-0000-0000-0000-000000000000"}}));
    QVERIFY(!channel(4).toJSON().toMap().isEmpty());
    QVERIFY(channel(4).isValid());
    ChannelData noServer;
    noServer.setDatabaseID(4);
    QVERIFY(!noServer.isValid());
}

void TestChannelRecords::channelRoundTrip()
{
    ChannelData data = channel(7);
    data.setChannelName(QStringLiteral("SDI 1"));
    data.setServerHostname(QStringLiteral("ingest-01"));
    data.setChannelGroups({3, 5});
    data.setInputs({inputUuid});
    data.setOutputs({QStringLiteral("hires"), QStringLiteral("proxy")});
    data.setColor(Qt::green); // a base member the ingest form does not carry
    const QVariantMap json = data.toJSON().toMap();
    QCOMPARE(json,
        (QVariantMap {{"channel_id", 7}, {"server_uuid", "6f1c2a4e-0b7d-4c33-9a51-2de0c1b8f001"},
            {"channel_name", "SDI 1"}, {"server_host_name", "ingest-01"}, {"groups", QVariantList {3, 5}},
            {"inputs", QVariantList {"0e9a5c12-7f44-4b2a-8d10-5a6b7c8d9e0f"}},
            {"outputs", QStringList {"hires", "proxy"}}}));
    ChannelData read;
    QVERIFY(read.fromJSON(json));
    QCOMPARE(read.databaseID(), 7);
    QCOMPARE(read.serverID(), serverUuid);
    QCOMPARE(read.channelName(), QStringLiteral("SDI 1"));
    QCOMPARE(read.serverHostname(), QStringLiteral("ingest-01"));
    QCOMPARE(read.channelGroups(), (QList<int> {3, 5}));
    QCOMPARE(read.inputs(), QList<QUuid> {inputUuid});
    QCOMPARE(read.outputs(), (QList<QString> {"hires", "proxy"}));
    QVERIFY(!read.color().isValid());
}

void TestChannelRecords::channelListsAreReplaced()
{
    ChannelData data = channel(2);
    data.setInputs({inputUuid});
    data.setOutputs({QStringLiteral("old")});
    data.setChannelName(QStringLiteral("old name"));
    data.fromJSON(QVariantMap {{"groups", QVariantList {3, 5}}, {"inputs", QVariantList {"not a uuid"}}});
    QCOMPARE(data.channelGroups(), (QList<int> {3, 5}));
    QCOMPARE(data.inputs(), QList<QUuid> {QUuid()});
    QVERIFY(data.outputs().isEmpty());
    QCOMPARE(data.databaseID(), 0);
    QVERIFY(data.serverID().isNull());
    QCOMPARE(data.channelName(), QString());
    data.fromJSON(QVariantMap {{"groups", QVariantList {3, 5}}});
    QVERIFY(data.inputs().isEmpty());
}

void TestChannelRecords::groupJson()
{
    ChannelGroupData group(
        QStringLiteral("Studio A"), QColor(QStringLiteral("#102030")), QStringLiteral("[CHANNEL]_[DATE]"));
    QCOMPARE(group.databaseID(), -1);
    QVERIFY(!group.isValid());
    QCOMPARE(group.toJSON().toMap(),
        (QVariantMap {{"label", "Studio A"}, {"color", "#102030"}, {"clip_name_template", "[CHANNEL]_[DATE]"}}));
    group.setDatabaseID(9);
    group.setChannelList({channel(1)});
    const QVariantMap json = group.toJSON().toMap();
    QCOMPARE(json.value("channel_group_id"), QVariant(9));
    QCOMPARE(json.value("channel_list").toList(), QVariantList {channel(1).toJSON()});
    QVERIFY(group.isValid());

    // Without an id the group reads 0, which is written back.
    ChannelGroupData read;
    read.fromJSON(QVariantMap {{"label", "B"}});
    QCOMPARE(read.databaseID(), 0);
    QCOMPARE(read.toJSON().toMap().value("channel_group_id"), QVariant(0));
}

void TestChannelRecords::groupAppendsChannels()
{
    ChannelGroupData group;
    group.setLabel(QStringLiteral("kept"));
    group.setChannelList({channel(1)});
    group.fromJSON(QVariantMap {{"channel_list", QVariantList {channel(2).toJSON(), channel(3).toJSON()}}});
    const QList<ChannelData> channels = group.channelList();
    QCOMPARE(channels.size(), 3);
    QCOMPARE(channels.at(0).databaseID(), 1);
    QCOMPARE(channels.at(2).databaseID(), 3);
    QCOMPARE(group.label(), QStringLiteral("kept"));
}

void TestChannelRecords::groupColour()
{
    ChannelGroupData group;
    QVERIFY(!group.toJSON().toMap().contains("color"));
    group.fromJSON(QVariantMap {{"color", "no such colour"}});
    QVERIFY(!group.color().isValid());
    QVERIFY(!group.toJSON().toMap().contains("color"));
    group.fromJSON(QVariantMap {{"color", "red"}});
    QCOMPARE(group.toJSON().toMap().value("color").toString(), QStringLiteral("#ff0000"));
}

void TestChannelRecords::groupClipValidity_data()
{
    QTest::addColumn<bool>("setId");
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("default id with name") << false << 0u << "A001" << true;
    QTest::newRow("id 0") << true << 0u << "A001" << false;
    QTest::newRow("no name") << true << 5u << "" << false;
    QTest::newRow("id and name") << true << 5u << "A001" << true;
}

void TestChannelRecords::groupClipValidity()
{
    QFETCH(bool, setId);
    QFETCH(uint, id);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    ChannelGroupClipData clip;
    if (setId)
        clip.setChannelID(id);
    clip.setClipName(name);
    QCOMPARE(clip.isValid(), valid);
}

void TestChannelRecords::groupClipJson()
{
    ChannelGroupClipData clip;
    QCOMPARE(clip.channelID(), 0xffffffffu);
    clip.setChannelID(12);
    clip.setClipName(QStringLiteral("A001_C003"));
    const QVariantMap json = clip.toJSON().toMap();
    QCOMPARE(json.value("channel_id").toUInt(), 12u);
    QCOMPARE(json.value("name").toString(), QStringLiteral("A001_C003"));
    ChannelGroupClipData read;
    read.fromJSON(json);
    QCOMPARE(read.channelID(), 12u);
    QCOMPARE(read.clipName(), QStringLiteral("A001_C003"));
    read.fromJSON(QVariantMap {});
    QCOMPARE(read.channelID(), 0u);
    QVERIFY(read.clipName().isEmpty());
}

void TestChannelRecords::codecJson_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("wrapper");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<int>("wrapperRead");
    QTest::newRow("default") << -1 << 0 << QString() << QVariantMap {{"wrapper", "Other"}} << 0;
    QTest::newRow("mxf reads as op-atom")
        << 4 << 9 << "XDCAM HD" << QVariantMap {{"codec_id", 4}, {"name", "XDCAM HD"}, {"wrapper", "MXF"}} << 2;
    QTest::newRow("op-atom") << -1 << 2 << "DNxHD" << QVariantMap {{"name", "DNxHD"}, {"wrapper", "MXF OpAtom"}} << 2;
}

void TestChannelRecords::codecJson()
{
    QFETCH(int, id);
    QFETCH(int, wrapper);
    QFETCH(QString, name);
    QFETCH(QVariantMap, json);
    QFETCH(int, wrapperRead);
    const Codec codec(id, Qorm::Wrapper(wrapper), name);
    QCOMPARE(codec.toJSON().toMap(), json);
    Codec read;
    QVERIFY(read.fromJSON(json));
    QCOMPARE(read.id(), id);
    QCOMPARE(read.name(), name);
    QCOMPARE(int(read.wrapper()), wrapperRead);
}

void TestChannelRecords::codecEquality()
{
    QVERIFY(!Codec().isValid());
    QVERIFY(!Codec(Qorm::Wrapper(2), QString()).isValid());
    QVERIFY(Codec(Qorm::Wrapper(2), QStringLiteral("DNxHD")).isValid());
    QVERIFY(Codec(1, Qorm::Wrapper(2), QStringLiteral("DNxHD")) != Codec(2, Qorm::Wrapper(2), QStringLiteral("DNxHD")));
    QVERIFY(Codec(1, Qorm::Wrapper(2), QStringLiteral("DNxHD")) == Codec(1, Qorm::Wrapper(2), QStringLiteral("DNxHD")));
    QVERIFY(Codec(1, Qorm::Wrapper(2), QStringLiteral("DNxHD")) != Codec(1, Qorm::Wrapper(2), QStringLiteral("dnxhd")));
    // A missing wrapper key reads as no wrapper.
    Codec codec(Qorm::Wrapper(2), QStringLiteral("DNxHD"));
    codec.fromJSON(QVariantMap {{"name", "x"}});
    QCOMPARE(int(codec.wrapper()), 0);
}

void TestChannelRecords::debugWritesNothing()
{
    QString text;
    QDebug(&text) << channel(3) << ChannelGroupData() << ChannelGroupClipData();
    QCOMPARE(text.trimmed(), QString());
}

QTEST_GUILESS_MAIN(TestChannelRecords)
#include "tst_channelrecords.moc"
