#include "TestHelpers.h"

#include "records/ingestserver/CaptureDescription.h"
#include "records/ingestserver/PreviewDescription.h"
#include "util/json/JSON.h"

#include <QtTest>

namespace {

const QString serverText = QStringLiteral("0badc0de-0000-4000-8000-000000000042");
const QString jobText = QStringLiteral("0badc0de-0000-4000-8000-000000000043");
const QString nullUuidText = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

Media::Timecode at25(int hours, int minutes, int seconds, int frames)
{
    return Media::Timecode(hours, minutes, seconds, frames, Media::FrameRate(25, 1, false));
}

CaptureDescription match()
{
    CaptureDescription description;
    description.sourceNames = QStringList {"SDI 1", "SDI 2"};
    description.serverId = QUuid(serverText);
    description.channel = 3;
    description.jobId = QUuid(jobText);
    description.captureId = 17;
    description.clipName = "Match <b>1</b>";
    description.start = at25(10, 0, 0, 12);
    return description;
}

template<typename T>
QByteArray written(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(QHostAddress)

// The descriptions of running captures and of their live previews, as ingest servers send them
// and queued signals and settings carry them.
class TestCaptureDescriptions : public QObject
{
    Q_OBJECT

private slots:
    void captureFromJSON_data();
    void captureFromJSON();
    void captureToJSON();
    void captureRoundTrips();
    void captureStreamForm();
    void hugeCountsAreNotTrusted();
    void previewFromJSON_data();
    void previewFromJSON();
    void previewToJSONAndStream();
    void variantsCarryBoth();
};

void TestCaptureDescriptions::captureFromJSON_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QUuid>("server");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QUuid>("job");
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<Media::Timecode>("start");

    QTest::newRow("empty map: absent numbers read 0")
        << QByteArray("{}") << QStringList() << QUuid() << 0 << QUuid() << 0 << QString() << Media::Timecode();
    QTest::newRow("every key") << QString(R"({"source_names":["A","B"],"server_id":"{%1}","channel":2,
        "job_id":"{%2}","capture_id":9,"clipname":"Goal","start":"10:00:00:12:25/1"})")
                                      .arg(serverText, jobText)
                                      .toUtf8()
                               << QStringList {"A", "B"} << QUuid(serverText) << 2 << QUuid(jobText) << 9 << "Goal"
                               << at25(10, 0, 0, 12);
    QTest::newRow("ids without braces")
        << QString(R"({"server_id":"%1","job_id":"%2"})").arg(serverText, jobText).toUtf8() << QStringList()
        << QUuid(serverText) << 0 << QUuid(jobText) << 0 << QString() << Media::Timecode();
    QTest::newRow("ids that are no uuid")
        << QByteArray(R"({"server_id":"abc","job_id":7,"channel":-1})") << QStringList() << QUuid() << -1 << QUuid()
        << 0 << QString() << Media::Timecode();
    QTest::newRow("a missing start") << QByteArray(R"({"start":"--:--:--:--:--"})") << QStringList() << QUuid() << 0
                                     << QUuid() << 0 << QString() << Media::Timecode();
    QTest::newRow("a start at another rate")
        << QByteArray(R"({"start":"01:02:03:04:30000/1001 nd"})") << QStringList() << QUuid() << 0 << QUuid() << 0
        << QString() << Media::Timecode(1, 2, 3, 4, Media::FrameRate(30000, 1001, false));
    QTest::newRow("a start that is no timecode") << QByteArray(R"({"start":"soon"})") << QStringList() << QUuid() << 0
                                                 << QUuid() << 0 << QString() << Media::Timecode();
    QTest::newRow("not a map") << QByteArray("[1,2]") << QStringList() << QUuid() << 0 << QUuid() << 0 << QString()
                               << Media::Timecode();
}

void TestCaptureDescriptions::captureFromJSON()
{
    QFETCH(QByteArray, json);
    const CaptureDescription read = CaptureDescription::fromJSON(JSON::JSONToVariant(json));
    QTEST(read.sourceNames, "sources");
    QTEST(read.serverId, "server");
    QTEST(int(read.channel), "channel");
    QTEST(read.jobId, "job");
    QTEST(int(read.captureId), "capture");
    QTEST(read.clipName, "clip");
    QTEST(read.start, "start");
    QCOMPARE(read.isValid(), !read.serverId.isNull() && !read.jobId.isNull());
}

void TestCaptureDescriptions::captureToJSON()
{
    const QVariantMap empty = CaptureDescription().toJSON().toMap();
    QCOMPARE(empty,
        QVariantMap({{"source_names", QStringList()}, {"server_id", nullUuidText}, {"channel", -1},
            {"job_id", nullUuidText}, {"capture_id", -1}, {"clipname", QString()}, {"start", "--:--:--:--:--"}}));
    QVERIFY(!CaptureDescription().isValid());

    const QVariantMap full = match().toJSON().toMap();
    QCOMPARE(full.value("server_id").toString(), "{" + serverText + "}");
    QCOMPARE(full.value("start").toString(), "10:00:00:12:25/1");
    QCOMPARE(full.value("source_names").toStringList(), QStringList({"SDI 1", "SDI 2"}));
    const QByteArray text = JSON::VariantToJSON(CaptureDescription().toJSON());
    QVERIFY2(text.contains(R"("source_names":[])"), text);
}

void TestCaptureDescriptions::captureRoundTrips()
{
    const CaptureDescription sent = match();
    QVERIFY(sent.isValid());
    QCOMPARE(CaptureDescription::fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(sent.toJSON()))), sent);

    QDataStream in(written(sent));
    CaptureDescription read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, sent);

    CaptureDescription other = sent;
    other.sourceNames.last() = "SDI 3";
    QVERIFY(other != sent);
}

// The fields in their order, each in Qt's own form.
void TestCaptureDescriptions::captureStreamForm()
{
    const CaptureDescription sent = match();
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << sent.sourceNames << sent.serverId << qint32(3) << sent.jobId << qint32(17) << sent.clipName << qint32(10)
            << qint32(0) << qint32(0) << qint32(12) << qint32(25) << qint32(1) << false;
    }
    QCOMPARE(written(sent), expected);

    // A short stream fails.
    QDataStream in(expected.left(expected.size() - 3));
    CaptureDescription read;
    in >> read;
    QVERIFY(in.status() != QDataStream::Ok);
}

// Counts come from outside: a list claiming four thousand million entries in a few bytes fails
// without room being made for them.
void TestCaptureDescriptions::hugeCountsAreNotTrusted()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << quint32(0xfffffff0) << QString("one") << QString("two");
    }
    {
        QDataStream in(bytes);
        CaptureDescription read;
        in >> read;
        QVERIFY(in.status() != QDataStream::Ok);
        QVERIFY(read.sourceNames.isEmpty());
    }
    {
        QDataStream in(bytes);
        CaptureDescriptionList read;
        in >> read;
        QVERIFY(in.status() != QDataStream::Ok);
        QVERIFY(read.isEmpty());
    }
    // A true count reads the list.
    const CaptureDescriptionList two {match(), CaptureDescription()};
    QDataStream in(written(two));
    CaptureDescriptionList read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, two);
}

void TestCaptureDescriptions::previewFromJSON_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QHostAddress>("host");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("audio");

    QTest::newRow("all three") << QByteArray(R"({"server":"10.0.0.7","video_port":7000,"audio_port":7001})")
                               << QHostAddress("10.0.0.7") << 7000 << 7001;
    QTest::newRow("server only: ports 0")
        << QByteArray(R"({"server":"10.0.0.7"})") << QHostAddress("10.0.0.7") << 0 << 0;
    QTest::newRow("low 16 bits of a port")
        << QByteArray(R"({"server":"::1","video_port":70000,"audio_port":-1})") << QHostAddress("::1") << 4464 << 65535;
    QTest::newRow("a host name is no address")
        << QByteArray(R"({"server":"ingest.local","video_port":1,"audio_port":2})") << QHostAddress() << 1 << 2;
    QTest::newRow("empty map") << QByteArray("{}") << QHostAddress() << 0 << 0;
}

void TestCaptureDescriptions::previewFromJSON()
{
    QFETCH(QByteArray, json);
    QFETCH(QHostAddress, host);
    QFETCH(int, video);
    QFETCH(int, audio);
    const PreviewDescription read = PreviewDescription::fromJSON(JSON::JSONToVariant(json));
    QCOMPARE(read.host, host);
    QCOMPARE(int(read.videoPort), video);
    QCOMPARE(int(read.audioPort), audio);
    QCOMPARE(read.isValid(), !host.isNull() && video != 0 && audio != 0);
}

void TestCaptureDescriptions::previewToJSONAndStream()
{
    const PreviewDescription empty;
    QVERIFY(empty.host.isNull());
    QCOMPARE(int(empty.videoPort), 65535);
    QCOMPARE(int(empty.audioPort), 65535);
    QVERIFY(!empty.isValid());
    QCOMPARE(
        empty.toJSON().toMap(), QVariantMap({{"server", QString()}, {"video_port", 65535}, {"audio_port", 65535}}));

    const PreviewDescription sent(QHostAddress("192.168.4.20"), 9000, 9001);
    QVERIFY(sent.isValid());
    QCOMPARE(
        sent.toJSON().toMap(), QVariantMap({{"server", "192.168.4.20"}, {"video_port", 9000}, {"audio_port", 9001}}));
    QCOMPARE(PreviewDescription::fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(sent.toJSON()))), sent);

    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << sent.host << quint16(9000) << quint16(9001);
    }
    QCOMPARE(written(sent), expected);
    QDataStream in(expected);
    PreviewDescription read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, sent);
}

// Registered with their stream forms, so that settings and queued signals carry them.
void TestCaptureDescriptions::variantsCarryBoth()
{
    QVERIFY(QMetaType::type("CaptureDescription") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("CaptureDescriptionList") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("PreviewDescription") != QMetaType::UnknownType);

    const QVariant capture = streamedVariant(QVariant::fromValue(match()));
    QCOMPARE(capture.value<CaptureDescription>(), match());
    const CaptureDescriptionList list {match()};
    QCOMPARE(streamedVariant(QVariant::fromValue(list)).value<CaptureDescriptionList>(), list);
    const PreviewDescription preview(QHostAddress("::1"), 1, 2);
    QCOMPARE(streamedVariant(QVariant::fromValue(preview)).value<PreviewDescription>(), preview);
}

QTEST_GUILESS_MAIN(TestCaptureDescriptions)
#include "tst_capturedescriptions.moc"
