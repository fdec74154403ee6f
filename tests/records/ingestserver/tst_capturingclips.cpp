#include "MessageCapture.h"

#include "records/ingestserver/ServerCapturingClips.h"
#include "util/json/JSON.h"

#include <QtTest>

namespace {

const QString serverText = QStringLiteral("0badc0de-0000-4000-8000-000000000042");

// "id:hasIndex:proxyHasIndex" per clip, for compact comparisons.
QStringList described(const QList<CapturingClip> &clips)
{
    QStringList texts;
    for (const CapturingClip &clip : clips)
        texts.append(QStringLiteral("%1:%2:%3").arg(clip.clipId).arg(clip.hasIndex).arg(clip.proxyHasIndex));
    return texts;
}

} // namespace

// The clips a server is capturing, as the bus delivers them and the metadata service receives them.
class TestCapturingClips : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void writing();
    void roundTrip();
};

void TestCapturingClips::reading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("transcode");
    QTest::addColumn<QStringList>("clips"); // afterwards; the record held "1:1:1" with transcode on before

    const QString id = serverText;
    QTest::newRow("clip maps") << QString(R"({"server_id":"%1","is_transcode_service":false,
        "clips":[{"clip_id":3,"has_index":true},{"clip_id":5,"proxy_has_index":true}]})")
                                      .arg(id)
                                      .toUtf8()
                               << true << false << QStringList {"3:1:0", "5:0:1"};
    QTest::newRow("ids only") << QString(R"({"server_id":"%1","clip_ids":[3,5]})").arg(id).toUtf8() << true << false
                              << QStringList {"3:0:0", "5:0:0"};
    QTest::newRow("both: the maps win") << QString(
        R"({"server_id":"%1","is_transcode_service":true,"clips":[{"clip_id":8}],"clip_ids":[3,5]})")
                                               .arg(id)
                                               .toUtf8()
                                        << true << true << QStringList {"8:0:0"};
    QTest::newRow("neither: no clips") << QString(R"({"server_id":"{%1}"})").arg(id).toUtf8() << true << false
                                       << QStringList();
    QTest::newRow("clip without id reads 0") << QString(R"({"server_id":"%1","clips":[{}, 7]})").arg(id).toUtf8()
                                             << true << false << QStringList {"0:0:0", "0:0:0"};
    QTest::newRow("duplicates kept") << QString(R"({"server_id":"%1","clip_ids":[4,4]})").arg(id).toUtf8() << true
                                     << false << QStringList {"4:0:0", "4:0:0"};
    QTest::newRow("server id not a uuid")
        << QByteArray(R"({"server_id":"abc","clip_ids":[3]})") << false << true << QStringList {"1:1:1"};
    QTest::newRow("server id missing") << QByteArray(R"({"clip_ids":[3]})") << false << true << QStringList {"1:1:1"};
    QTest::newRow("null uuid") << QByteArray(R"({"server_id":"00000000-0000-0000-0000-000000000000"})") << false << true
                               << QStringList {"1:1:1"};
    QTest::newRow("not a map") << QByteArray("[1,2]") << false << true << QStringList {"1:1:1"};
}

void TestCapturingClips::reading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(bool, transcode);
    QFETCH(QStringList, clips);
    ServerCapturingClips record;
    record.isTranscodeService = true;
    record.clips = {CapturingClip(1, true, true)};
    MessageCapture capture;
    QCOMPARE(record.fromJSON(JSON::JSONToVariant(json)), ok);
    QCOMPARE(record.isTranscodeService, transcode);
    QCOMPARE(described(record.clips), clips);
    QCOMPARE(record.serverId, ok ? QUuid(serverText) : QUuid());
    QCOMPARE(capture.warnings().size(), ok ? 0 : 1);
    if (!ok)
        QVERIFY(capture.warnings().first().startsWith("invalid uuid:"));
    if (QTest::currentDataTag() == QByteArray("server id not a uuid"))
        QVERIFY(capture.warnings().first().contains("abc"));
}

void TestCapturingClips::writing()
{
    ServerCapturingClips empty;
    empty.serverId = QUuid(serverText);
    QCOMPARE(empty.toJSON().toMap(),
        QVariantMap({{"server_id", serverText}, {"is_transcode_service", false}, {"clips", QVariantList()},
            {"clip_ids", QVariantList()}}));

    ServerCapturingClips two = empty;
    two.isTranscodeService = true;
    two.clips = {CapturingClip(9, true, false), CapturingClip(2, false, true)};
    const QVariantMap json = two.toJSON().toMap();
    QCOMPARE(json.value("clip_ids").toList(), QVariantList({9, 2}));
    QCOMPARE(json.value("clips").toList().first().toMap(),
        QVariantMap({{"clip_id", 9}, {"has_index", true}, {"proxy_has_index", false}}));
    QCOMPARE(two.clipIDs(), QList<int>({9, 2}));
}

void TestCapturingClips::roundTrip()
{
    ServerCapturingClips sent;
    sent.serverId = QUuid::createUuid();
    sent.isTranscodeService = true;
    sent.clips = {CapturingClip(9, true, false), CapturingClip(2, false, true)};
    ServerCapturingClips read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(sent.toJSON()))));
    QCOMPARE(read.serverId, sent.serverId);
    QCOMPARE(read.isTranscodeService, true);
    QCOMPARE(described(read.clips), described(sent.clips));
}

QTEST_GUILESS_MAIN(TestCapturingClips)
#include "tst_capturingclips.moc"
