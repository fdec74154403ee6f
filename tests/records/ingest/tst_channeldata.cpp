#include "records/ingest/ChannelData.h"
#include "records/ingest/CodecData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QTest>

using namespace Qorm;

namespace {

const QUuid server("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}");

ChannelDataExtended fullChannel()
{
    ChannelDataExtended channel(
        ChannelData(4, 1, 9, QStringLiteral("Cam A"), QColor(255, 128, 0), QStringLiteral("Studio")));
    channel.setUsers({QStringLiteral("ann"), QStringLiteral("bob")});
    channel.setInheritedUsers({QStringLiteral("cy")});
    channel.setUserGroups({QStringLiteral("loggers")});
    channel.setSources({SourceData(2, QStringLiteral("In 1"), QStringLiteral("sdi"), true)});
    channel.setCodecs({CodecData(QStringLiteral("h264"), QStringLiteral("mov")),
        CodecData(QStringLiteral("dnxhd"), QStringLiteral("mxf"), false)});
    channel.setServerHostname(QStringLiteral("ingest1"));
    channel.setServerIp(QStringLiteral("10.0.0.5"));
    channel.setServerID(server);
    channel.setProxy(true);
    return channel;
}

QStringList codecNames(const QList<CodecData> &codecs)
{
    QStringList names;
    for (const CodecData &codec : codecs)
        names << codec.codec();
    return names;
}

} // namespace

class TestChannelData : public QObject
{
    Q_OBJECT

private slots:
    void codecForms();
    void codecReadFailures_data();
    void codecReadFailures();
    void codecReadsBack();
    void codecEqualityIgnoresEnabled();

    void defaultChannelForm();
    void readingAnEmptyMap();
    void labelIsChannelName();
    void extendedForms();
    void extendedReadsBack();
    void elementLists_data();
    void elementLists();
    void extendedCopiesBase();
    void channelUser();
};

void TestChannelData::codecForms()
{
    QCOMPARE_GOLDEN(CodecData(QStringLiteral("xdcamhd"), QStringLiteral("mxf"), false).toJSON(),
        "records/ingest/golden/codec-full.json");
    QCOMPARE_GOLDEN(CodecData().toJSON(), "records/ingest/golden/codec-new.json");
    QVERIFY(!CodecData().isValid());
    QVERIFY(CodecData(QLatin1String(""), QLatin1String("")).isValid());
    QVERIFY(!CodecData(QStringLiteral("a"), QStringLiteral("b")).toJSON().toMap().contains(QStringLiteral("enabled")));
}

void TestChannelData::codecReadFailures_data()
{
    QTest::addColumn<QVariant>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("codecAfter");
    QTest::newRow("null") << QVariant() << "untouched"
                          << "old";
    QTest::newRow("no codec") << QVariant(QVariantMap {{"container", "mxf"}}) << "missing codec parameter"
                              << "old";
    QTest::newRow("no container") << QVariant(QVariantMap {{"codec", "new"}}) << "Missing container parameter"
                                  << "new";
}

void TestChannelData::codecReadFailures()
{
    QFETCH(QVariant, json);
    QFETCH(QString, error);
    QFETCH(QString, codecAfter);
    CodecData codec(QStringLiteral("old"), QStringLiteral("mov"), true);
    QString text = QStringLiteral("untouched");
    QVERIFY(!codec.fromJSON(json, text));
    QCOMPARE(text, error);
    QCOMPARE(codec.codec(), codecAfter);
    QCOMPARE(codec.container(), QStringLiteral("mov"));
    QCOMPARE(codec.enabled(), Maybe<bool>(true));
}

void TestChannelData::codecReadsBack()
{
    CodecData codec;
    QString error;
    QVERIFY(codec.fromJSON(CodecData(QStringLiteral("h264"), QStringLiteral("mov"), false).toJSON(), error));
    QCOMPARE(codec.enabled(), Maybe<bool>(false));
    QVERIFY(error.isEmpty());
    // A missing flag leaves the one held.
    QVERIFY(codec.fromJSON(QVariantMap {{"codec", "a"}, {"container", "b"}}, error));
    QCOMPARE(codec.enabled(), Maybe<bool>(false));
}

void TestChannelData::codecEqualityIgnoresEnabled()
{
    QCOMPARE(CodecData(QStringLiteral("a"), QStringLiteral("b"), true),
        CodecData(QStringLiteral("a"), QStringLiteral("b"), false));
    QVERIFY(CodecData(QStringLiteral("a"), QStringLiteral("b")) != CodecData(QStringLiteral("a"), QStringLiteral("c")));
}

void TestChannelData::defaultChannelForm()
{
    QCOMPARE_GOLDEN(ChannelData().toJSON(), "records/ingest/golden/channel-new.json");
    ChannelData read;
    read.fromJSON(ChannelData().toJSON());
    QVERIFY(read.color().isValid());
    QCOMPARE(read.color(), QColor(Qt::black));
    QVERIFY(!ChannelData().isValid());
}

void TestChannelData::readingAnEmptyMap()
{
    ChannelData channel(4, 1, 9, QStringLiteral("Cam"), Qt::red, QStringLiteral("Custom"));
    QVERIFY(channel.fromJSON(QVariantMap()));
    QCOMPARE(channel.databaseID(), 0);
    QCOMPARE(channel.channel(), 1);
    QCOMPARE(channel.serverId(), 9);
    QCOMPARE(channel.label(), QStringLiteral("Cam"));
    QCOMPARE(channel.customName(), QStringLiteral("Custom"));
    QCOMPARE(channel.color(), QColor(Qt::red));

    channel.fromJSON(QVariantMap {{"color", "no colour"}});
    QVERIFY(!channel.color().isValid());
}

void TestChannelData::labelIsChannelName()
{
    ChannelData channel;
    channel.setLabel(QStringLiteral("A"));
    QCOMPARE(channel.channelName(), QStringLiteral("A"));
    channel.setChannelName(QStringLiteral("B"));
    QCOMPARE(channel.label(), QStringLiteral("B"));
}

void TestChannelData::extendedForms()
{
    QCOMPARE_GOLDEN(fullChannel().toJSON(), "records/ingest/golden/channel-extended-full.json");
    ChannelDataExtended bare;
    bare.setDatabaseID(4);
    QCOMPARE_GOLDEN(bare.toJSON(), "records/ingest/golden/channel-extended-bare.json");
}

void TestChannelData::extendedReadsBack()
{
    ChannelDataExtended read;
    QVERIFY(read.fromJSON(fullChannel().toJSON()));
    QCOMPARE(read.serverID(), server);
    QCOMPARE(read.serverHostname(), QStringLiteral("ingest1"));
    QCOMPARE(read.usergroups(), QStringList {QStringLiteral("loggers")});
    QCOMPARE(read.codecs().at(1).enabled(), Maybe<bool>(false));
    QCOMPARE_GOLDEN(read.toJSON(), "records/ingest/golden/channel-extended-full.json");

    // Keys that are absent reset the added fields.
    QVERIFY(read.fromJSON(QVariantMap {{"channel_id", 4}}));
    QVERIFY(read.codecs().isEmpty());
    QVERIFY(read.sources().isEmpty());
    QVERIFY(read.serverID().isNull());
    QVERIFY(!read.proxy());
}

void TestChannelData::elementLists_data()
{
    QTest::addColumn<QVariant>("codecs");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("warnings");
    const QVariantMap h264 {{"codec", "h264"}, {"container", "mov"}};
    const QVariantMap noCodec {{"container", "mxf"}};
    QTest::newRow("list") << QVariant(QVariantList {h264, h264}) << QStringList {"h264", "h264"} << 0;
    QTest::newRow("single map") << QVariant(h264) << QStringList {"h264"} << 0;
    QTest::newRow("element without codec") << QVariant(QVariantList {noCodec, h264}) << QStringList {"h264"} << 1;
    QTest::newRow("null") << QVariant::fromValue(nullptr) << QStringList() << 0;
}

void TestChannelData::elementLists()
{
    QFETCH(QVariant, codecs);
    QFETCH(QStringList, names);
    QFETCH(int, warnings);
    ChannelDataExtended channel;
    MessageCapture capture;
    // A bad element is left out; the channel itself still reads.
    QVERIFY(channel.fromJSON(QVariantMap {{"channel_id", 4}, {"codecs", codecs}}));
    QCOMPARE(codecNames(channel.codecs()), names);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestChannelData::extendedCopiesBase()
{
    ChannelData base(4, 1, 9, QStringLiteral("Cam"));
    base.setServerID(server);
    base.setServerHostname(QStringLiteral("host"));
    const ChannelDataExtended extended(base);
    QCOMPARE(extended.serverID(), server);
    QCOMPARE(extended.serverHostname(), QStringLiteral("host"));
    QCOMPARE(extended.label(), QStringLiteral("Cam"));
    QVERIFY(extended.isValid());
    QVERIFY(!extended.proxy());
}

void TestChannelData::channelUser()
{
    QCOMPARE(ChannelUser(QStringLiteral("ann")).toJSON().toMap(), (QVariantMap {{"name", "ann"}}));
    QCOMPARE(ChannelUser(QStringLiteral("ann"), false).toJSON().toMap(),
        (QVariantMap {{"name", "ann"}, {"enabled", false}}));
    ChannelUser user(QStringLiteral("ann"), true);
    QVERIFY(user.fromJSON(QVariantMap {{"name", QVariant::fromValue(nullptr)}}));
    QCOMPARE(user.name(), QStringLiteral("ann"));
    QCOMPARE(user.enabled(), Maybe<bool>(true));
    user.fromJSON(QVariantMap {{"name", "bob"}, {"enabled", false}});
    QCOMPARE(user.name(), QStringLiteral("bob"));
    QCOMPARE(user.enabled(), Maybe<bool>(false));
}

QTEST_GUILESS_MAIN(TestChannelData)
#include "tst_channeldata.moc"
