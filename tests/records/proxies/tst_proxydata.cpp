/*
 * Checks the settings of a proxy: defaults, validity rules, JSON, stream and debug forms, and the
 * static helpers that choose from a list of proxies. variant builds a plain medium-quality proxy,
 * custom one with its own codec and rates. Whether letter case matters in a name differs from
 * method to method, and several cases hold that fixed. Validity reaches into the helpers too,
 * since selectBest and filterByType pass over invalid proxies.
 */
#include "records/proxies/ProxyData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QDataStream>
#include <QTest>

using namespace Qorm;

// QTest columns and QFETCH need these types known to the meta-type system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Media::ProxyType)
Q_DECLARE_METATYPE(Media::DecimationFactor)

namespace {

// Quality and codec keep their defaults, medium and H.264, so a name and a type are enough for a
// valid result. Without a type it is invalid, which some lists below rely on.
ProxyData variant(const QString &name, Media::ProxyType type, Media::DecimationFactor size = Media::DecimationFull,
    const QString &key = QString())
{
    ProxyData proxy;
    proxy.setName(name);
    proxy.setType(type);
    proxy.setSize(size);
    proxy.setKey(key);
    return proxy;
}

// A valid proxy with the optional fields filled. It is also what proxydata-custom.json holds, so a
// changed value here needs a changed golden file.
ProxyData custom()
{
    ProxyData proxy = variant("HD", Media::ProxyTypeEditing, Media::DecimationQuarter, "hd_editing");
    proxy.setQuality(Media::QualityCustom);
    proxy.setVideoCodec(Media::VideoEncoding::proResProxy());
    proxy.setBitRate(5000000);
    proxy.setAudioBitRate(96000);
    proxy.setProfile("main");
    return proxy;
}

} // namespace

class TestProxyData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void validity_data();
    void validity();
    void bitRateText_data();
    void bitRateText();
    void sizesAndCodecs();
    void jsonForm();
    void jsonReading_data();
    void jsonReading();
    void jsonReadingMerges();
    void selectBest_data();
    void selectBest();
    void conform_data();
    void conform();
    void findByKey();
    void filterByType();
    void equality();
    void streamForm();
    void debugForm();
    void keyMap();
};

void TestProxyData::defaults()
{
    const ProxyData proxy;
    QCOMPARE(proxy.quality(), Media::QualityMedium);
    QCOMPARE(proxy.size(), Media::DecimationFull);
    QCOMPARE(proxy.type(), Media::ProxyTypeNone);
    QCOMPARE(proxy.videoCodec().internalName(), QString("h264"));
    QVERIFY(proxy.bitRate().isAbsent() && proxy.audioBitRate().isAbsent() && proxy.profile().isAbsent());
    QCOMPARE(proxy.wrapper(), MP4);
    QCOMPARE(variant("HD", Media::ProxyTypeEditing).wrapper(), QuickTime);
    QCOMPARE(variant("HD", Media::ProxyTypeAll).wrapper(), MP4);
    QCOMPARE(ProxyData::maximumVideoBitRate, quint64(16000000));
    QCOMPARE(ProxyData::supportedAACBitRates_kbps, (QList<int> {24, 32, 48, 64, 96, 128}));
}

void TestProxyData::validity_data()
{
    QTest::addColumn<ProxyData>("proxy");
    QTest::addColumn<QString>("reason"); // empty: valid

    // Name and type are both missing; the name is reported, so it is checked first.
    QTest::newRow("default") << ProxyData() << "Empty name";
    QTest::newRow("no type") << variant("HD", Media::ProxyTypeNone) << "Unknown type";
    QTest::newRow("medium without rates") << variant("HD", Media::ProxyTypeStreaming) << "";
    // One proxy is changed from row to row, and each row stores a copy of its state. The order
    // matters: a value set for one row stays for the next unless it is replaced.
    ProxyData p = custom();
    QTest::newRow("custom") << p << "";
    // Both limits are inclusive: 16000000 and 128000 pass, and one bit more for video fails in the
    // next row.
    p.setBitRate(16000000);
    p.setAudioBitRate(128000);
    QTest::newRow("custom at the limits") << p << "";
    p.setBitRate(16000001);
    QTest::newRow("video too high") << p << "Invalid video bit rate: 16000001 (0 < bitrate <= 16000000)";
    p.setBitRate(0);
    QTest::newRow("video missing") << p << "Missing video bit rate (bitrate_bps)";
    // 1 is the lowest video rate that passes, so the rows from here on fail for the audio rate
    // alone.
    p.setBitRate(1);
    p.setAudioBitRate(44100);
    QTest::newRow("odd audio") << p << "Unsupported audio bit rate: 44100 [24000,32000,48000,64000,96000,128000]";
    p.setAudioBitRate(0);
    QTest::newRow("audio missing") << p << "Missing audio bit rate (audio_bitrate_bps)";
    // 2^40 is a multiple of 2^32, so cut to 32 bits it would become 0 and be reported as missing.
    // The message shows that all 64 bits are kept.
    p.setAudioBitRate(quint64(1) << 40);
    QTest::newRow("huge audio") << p
                                << "Unsupported audio bit rate: 1099511627776 [24000,32000,48000,64000,96000,128000]";
}

void TestProxyData::validity()
{
    QFETCH(ProxyData, proxy);
    QFETCH(QString, reason);
    // A valid proxy must leave the caller's text alone; this marker text shows that it is not even
    // emptied.
    QString actual = QStringLiteral("untouched");
    QCOMPARE(proxy.isValid(actual), reason.isEmpty());
    QCOMPARE(proxy.isValid(), reason.isEmpty());
    QCOMPARE(actual, reason.isEmpty() ? QString("untouched") : reason);
}

void TestProxyData::bitRateText_data()
{
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("text");

    // Units change in steps of 1000, and trailing zeros are dropped: 1500000 gives 1.5 and 5000000
    // gives 5.
    QTest::newRow("5M") << quint64(5000000) << "5 Mbps";
    QTest::newRow("1.5M") << quint64(1500000) << "1.5 Mbps";
    QTest::newRow("128k") << quint64(128000) << "128 Kbps";
    QTest::newRow("96.5k") << quint64(96500) << "96.5 Kbps";
    // The unit is chosen before rounding: 999999 is below a million, so it is divided by 1000, and
    // 999.999 rounds to 1000 without moving up to Mbps.
    QTest::newRow("just under 1M") << quint64(999999) << "1000 Kbps";
    QTest::newRow("999") << quint64(999) << "999 B";
    QTest::newRow("2G") << quint64(2000000000) << "2 GiB";
}

void TestProxyData::bitRateText()
{
    QFETCH(quint64, value);
    QFETCH(QString, text);
    QCOMPARE(Qorm::bitRateText(value), text);
}

void TestProxyData::sizesAndCodecs()
{
    using D = QList<Media::DecimationFactor>;
    QCOMPARE(variant("SD", Media::ProxyTypeAll).sizes(), (D {Media::DecimationFull, Media::DecimationHalf}));
    QCOMPARE(variant("HD", Media::ProxyTypeAll).sizes(),
        (D {Media::DecimationFull, Media::DecimationHalf, Media::DecimationQuarter}));
    // Case counts here: "hd" is not taken for HD and gets five sizes instead of three.
    QCOMPARE(variant("hd", Media::ProxyTypeAll).sizes().size(), 5);
    QCOMPARE(variant("8k", Media::ProxyTypeAll).sizes().last(), Media::DecimationSixteenth);

    auto names = [](const QList<Media::VideoEncoding> &codecs) {
        QStringList list;
        for (const Media::VideoEncoding &codec : codecs)
            list << codec.userName();
        return list;
    };
    QCOMPARE(names(variant("HD", Media::ProxyTypeStreaming).codecs()), QStringList {"AVC H264"});
    QCOMPARE(names(variant("HD", Media::ProxyTypeNone).codecs()), (QStringList {"AVC H264", "ProRes 422 Proxy"}));
    QCOMPARE(names(variant("HD", Media::ProxyTypeAll).codecs()), (QStringList {"AVC H264", "ProRes 422 Proxy"}));
}

void TestProxyData::jsonForm()
{
    QCOMPARE_GOLDEN(custom().toJSON(), "records/proxies/golden/proxydata-custom.json");

    ProxyData withDefault = variant("Ultra HD", Media::ProxyTypeStreaming);
    withDefault.setBitRateDefault(2000000);
    QCOMPARE_GOLDEN(withDefault.toJSON(), "records/proxies/golden/proxydata-default-bitrate.json");
    // A default of 0 means none, so the key is left out and not written as 0.
    withDefault.setBitRateDefault(0);
    QVERIFY(!withDefault.toJSON().toMap().contains("bitrate"));

    // An empty profile is still a profile.
    ProxyData profiled;
    profiled.setProfile(QString());
    QCOMPARE(profiled.toJSON().toMap().value("profile"), QVariant(QString()));
}

void TestProxyData::jsonReading_data()
{
    // Types are given as numbers: 0 none, 1 streaming, 2 editing and 3 all.
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("bitRate");
    QTest::addColumn<quint64>("audioBitRate");

    QTest::newRow("custom rates") << QVariantMap {{"quality", "custom"}, {"bitrate_bps", 5000000},
        {"audio_bitrate_bps", 96000}}
                                  << 0 << quint64(5000000) << quint64(96000);
    // The same rates as above are dropped, because they are read for custom quality alone.
    QTest::newRow("high ignores rates") << QVariantMap {{"quality", "high"}, {"bitrate_bps", 5000000},
        {"audio_bitrate_bps", 96000}} << 0
                                        << quint64(0) << quint64(0);
    QTest::newRow("medium ignores rates") << QVariantMap {{"bitrate_bps", 5000000}} << 0 << quint64(0) << quint64(0);
    QTest::newRow("rate text") << QVariantMap {{"quality", "CUSTOM"}, {"bitrate_bps", "fast"}} << 0 << quint64(0)
                               << quint64(0);
    // -1 read as an unsigned 64-bit number has all its bits set, giving 18446744073709551615.
    // Reading does not apply the 16000000 limit; isValid does.
    QTest::newRow("negative rate widens") << QVariantMap {{"quality", "custom"}, {"bitrate_bps", -1}} << 0
                                          << quint64(0xFFFFFFFFFFFFFFFFull) << quint64(0);
    QTest::newRow("key gives editing") << QVariantMap {{"key", "hd_editing"}} << 2 << quint64(0) << quint64(0);
    // Both words occur in the key, and streaming wins.
    QTest::newRow("key gives streaming") << QVariantMap {{"key", "sd_streaming_editing"}} << 1 << quint64(0)
                                         << quint64(0);
    QTest::newRow("capital Streaming") << QVariantMap {{"key", "hd_Streaming"}} << 0 << quint64(0) << quint64(0);
    // An explicit type outranks the words in the key, and its value may be in capitals.
    QTest::newRow("type wins") << QVariantMap {{"key", "hd_editing"}, {"type", "ALL"}} << 3 << quint64(0) << quint64(0);
}

void TestProxyData::jsonReading()
{
    QFETCH(QVariantMap, json);
    QFETCH(int, type);
    QFETCH(quint64, bitRate);
    QFETCH(quint64, audioBitRate);

    ProxyData proxy;
    QVERIFY(proxy.fromJSON(json));
    QCOMPARE(int(proxy.type()), type);
    QCOMPARE(proxy.bitRate().valueOr(0), bitRate);
    QCOMPARE(proxy.audioBitRate().valueOr(0), audioBitRate);
}

void TestProxyData::jsonReadingMerges()
{
    ProxyData proxy;
    QVERIFY(proxy.fromJSON(GoldenJson::load("records/proxies/golden/proxydata-custom.json").toVariant()));
    QCOMPARE_GOLDEN(proxy.toJSON(), "records/proxies/golden/proxydata-custom.json");

    // Absent keys keep their fields, except the rates and the profile.
    MessageCapture capture;
    // The unknown size is reported and replaced by full, where a missing one would have kept
    // quarter. Rates and profile go because this JSON does not name them.
    QVERIFY(proxy.fromJSON(QVariantMap {{"size", "tiny"}}));
    QVERIFY(capture.mentions("tiny"));
    QCOMPARE(proxy.name(), QString("HD"));
    QCOMPARE(proxy.quality(), Media::QualityCustom);
    QCOMPARE(proxy.size(), Media::DecimationFull);
    QCOMPARE(proxy.videoCodec().internalName(), QString("prores proxy"));
    QVERIFY(proxy.bitRate().isAbsent() && proxy.audioBitRate().isAbsent() && proxy.profile().isAbsent());

    // An unknown codec leaves a null codec; the ProRes read before is not kept.
    QVERIFY(proxy.fromJSON(QVariantMap {{"codec", "no such codec"}}));
    QVERIFY(proxy.videoCodec().isNull());
    QVERIFY(proxy.fromJSON(QStringLiteral("no map")));
    QCOMPARE(proxy.type(), Media::ProxyTypeEditing);
}

void TestProxyData::selectBest_data()
{
    QTest::addColumn<QList<ProxyData>>("list");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    const ProxyData sd = variant("SD", Media::ProxyTypeStreaming, Media::DecimationFull, "sd");
    const ProxyData hd = variant("HD", Media::ProxyTypeStreaming, Media::DecimationFull, "hd");
    const ProxyData hd2 = variant("HD", Media::ProxyTypeStreaming, Media::DecimationFull, "hd2");
    const ProxyData badHd = variant("HD", Media::ProxyTypeNone, Media::DecimationFull, "bad");
    const ProxyData lowerHd = variant("hd", Media::ProxyTypeStreaming, Media::DecimationFull, "lower");
    QTest::newRow("hd frame") << QList<ProxyData> {sd, hd} << 1920 << "HD"
                              << "hd";
    QTest::newRow("invalid hd") << QList<ProxyData> {sd, badHd} << 1920 << "SD"
                                << "sd";
    // No proxy fits this width, so the choice steps down to a smaller one.
    QTest::newRow("uhd falls to hd") << QList<ProxyData> {sd, hd} << 3840 << "HD"
                                     << "hd";
    // Two proxies compete for HD, and the last in the list is taken.
    QTest::newRow("later wins") << QList<ProxyData> {hd, sd, hd2} << 1280 << "HD"
                                << "hd2";
    // Unlike in sizes(), "hd" counts as HD here.
    QTest::newRow("lower-case name fills slot") << QList<ProxyData> {sd, lowerHd} << 1280 << "hd"
                                                << "lower";
    // The choice does not step up: with nothing for 640 the result has an empty name and key.
    QTest::newRow("no sd") << QList<ProxyData> {hd} << 640 << ""
                           << "";
    QTest::newRow("8k") << QList<ProxyData> {hd, variant("8K", Media::ProxyTypeAll, Media::DecimationFull, "8")} << 8192
                        << "8K"
                        << "8";
}

void TestProxyData::selectBest()
{
    QFETCH(QList<ProxyData>, list);
    QFETCH(int, width);
    QFETCH(QString, name);
    QFETCH(QString, key);
    const ProxyData best = ProxyData::selectBest(list, Media::FrameSize(width, width / 2));
    QCOMPARE(best.name(), name);
    QCOMPARE(best.key(), key);
}

void TestProxyData::conform_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Media::DecimationFactor>("size");
    QTest::addColumn<Media::DecimationFactor>("expected");
    QTest::addColumn<QString>("message");

    // The frame's width sets the smallest size allowed: quarter for 1280, half for 720 and 640,
    // while 4096 keeps a sixteenth. All rows use the name HD, so the difference comes from the
    // frame.
    QTest::newRow("hd sixteenth") << 1280 << Media::DecimationSixteenth << Media::DecimationQuarter
                                  << "conformed HD proxy to quarter size";
    QTest::newRow("hd half") << 1920 << Media::DecimationHalf << Media::DecimationHalf << "";
    QTest::newRow("sd sixteenth") << 720 << Media::DecimationSixteenth << Media::DecimationHalf
                                  << "conformed HD proxy to half size";
    QTest::newRow("sd quarter") << 640 << Media::DecimationQuarter << Media::DecimationHalf
                                << "conformed HD proxy to half size";
    QTest::newRow("sd full") << 640 << Media::DecimationFull << Media::DecimationFull << "";
    QTest::newRow("4k") << 4096 << Media::DecimationSixteenth << Media::DecimationSixteenth << "";
}

void TestProxyData::conform()
{
    QFETCH(int, width);
    QFETCH(Media::DecimationFactor, size);
    QFETCH(Media::DecimationFactor, expected);
    QFETCH(QString, message);
    MessageCapture capture;
    const ProxyData result
        = ProxyData::conform(variant("HD", Media::ProxyTypeStreaming, size), Media::FrameSize(width, 576));
    QCOMPARE(result.size(), expected);
    QCOMPARE(capture.debugs().contains(message), !message.isEmpty());
}

void TestProxyData::findByKey()
{
    const ProxyData lower = variant("hd", Media::ProxyTypeStreaming, Media::DecimationFull, "a");
    const ProxyData editing = variant("HD", Media::ProxyTypeEditing, Media::DecimationFull, "b");
    const ProxyData first = variant("HD", Media::ProxyTypeStreaming, Media::DecimationFull, "c");
    const ProxyData second = variant("HD", Media::ProxyTypeStreaming, Media::DecimationFull, "d");
    const QList<ProxyData> list {lower, editing, first, second};
    // The key stands for a name and a type, here HD and streaming. "hd" fails on case, the editing
    // proxy on type, and of the two that fit the first is returned. The proxies' own keys, a to d,
    // play no part.
    QCOMPARE(ProxyData::findByKey(list, "hd_streaming").key(), QString("c"));
    QCOMPARE(ProxyData::findByKey(list, "hd_editing").key(), QString("b"));
    QVERIFY(!ProxyData::findByKey(list, "HD_STREAMING").isValid());
    QVERIFY(!ProxyData::findByKey(list, "sd_streaming").isValid());
}

void TestProxyData::filterByType()
{
    const QList<ProxyData> list {variant("HD", Media::ProxyTypeStreaming, Media::DecimationFull, "a"),
        variant("", Media::ProxyTypeStreaming, Media::DecimationFull, "invalid"),
        variant("SD", Media::ProxyTypeAll, Media::DecimationFull, "all"),
        variant("SD", Media::ProxyTypeStreaming, Media::DecimationFull, "b"),
        variant("SD", Media::ProxyTypeNone, Media::DecimationFull, "none")};
    auto keys = [](const QList<ProxyData> &proxies) {
        QStringList result;
        for (const ProxyData &proxy : proxies)
            result << proxy.key();
        return result;
    };
    // The type must be equal: the ProxyTypeAll proxy does not count as streaming. The nameless one
    // is left out as invalid.
    QCOMPARE(keys(ProxyData::filterByType(list, Media::ProxyTypeStreaming)), (QStringList {"a", "b"}));
    QCOMPARE(keys(ProxyData::filterByType(list, Media::ProxyTypeAll)), QStringList {"all"});
    QVERIFY(ProxyData::filterByType(list, Media::ProxyTypeNone).isEmpty());
}

void TestProxyData::equality()
{
    ProxyData a = custom();
    ProxyData b = custom();
    // Five differing fields leave the two equal: comparison takes in the name, with case, and the
    // bit rate, but not key, type, audio rate, profile or codec.
    b.setKey("other");
    b.setType(Media::ProxyTypeAll);
    b.setAudioBitRate(24000);
    b.setProfile("high");
    b.setVideoCodec(Media::VideoEncoding::h264());
    QVERIFY(a == b);
    b.setBitRate(4000000);
    QVERIFY(a != b);
    b = custom();
    b.setName("hd");
    QVERIFY(a != b);
    b = custom();
    b.setBitRate(0);
    QVERIFY(a != b);
}

void TestProxyData::streamForm()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << custom();
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // Spelled out value by value to hold the byte layout fixed: the name, two 32-bit numbers
        // and the video rate in 64 bits. Reordering or widening one would make bytes written
        // earlier unreadable.
        out << QString("HD") << qint32(3) << qint32(2) << qint64(5000000);
    }
    QCOMPARE(bytes, expected);

    ProxyData read;
    QDataStream in(bytes);
    in >> read;
    QVERIFY(read == custom());
    QCOMPARE(read.type(), Media::ProxyTypeNone);
    QCOMPARE(read.key(), QString());
    QVERIFY(read.audioBitRate().isAbsent());

    QByteArray none;
    {
        QDataStream out(&none, QIODevice::WriteOnly);
        // An absent video rate is written as eight zero bytes, so the layout keeps its length.
        out << variant("SD", Media::ProxyTypeAll);
    }
    QVERIFY(none.endsWith(QByteArray(8, '\0')));
}

void TestProxyData::debugForm()
{
    ProxyData proxy = custom();
    proxy.setBitRate(4500000);
    QString text;
    QDebug(&text) << proxy;
    // Rates have two fixed decimals here, unlike in bitRateText: 4500000 gives 4.50. The space at
    // the end belongs to the form.
    QCOMPARE(text,
        QString("ProxyData: Name: \"HD\" Size: \"quarter\" quality: \"custom\" Bitrate: \"4.50 MiB\" "
                "Audio Bitrate: \"96.00 KiB\" "));
}

void TestProxyData::keyMap()
{
    const auto keys = proxyDataKeyMap();
    QCOMPARE(keys.size(), 8);
    // The names keep their exact spelling, Ultra HD but 8k with a small k, which matters where
    // names are compared by case.
    QCOMPARE(keys.value("ultra_hd_editing"), qMakePair(QString("Ultra HD"), Media::ProxyTypeEditing));
    QCOMPARE(keys.value("8k_streaming"), qMakePair(QString("8k"), Media::ProxyTypeStreaming));
}

QTEST_GUILESS_MAIN(TestProxyData)
#include "tst_proxydata.moc"
