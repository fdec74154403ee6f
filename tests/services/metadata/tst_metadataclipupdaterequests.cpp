/*
 * Checks the PUT requests that change clips: proxy names and details, the end timecode, a whole
 * clip and the status of capturing clips. Each test makes a client call against a local HTTP
 * service, takes the last recorded request and compares its target and parsed body with the
 * expected ones. The proxy test also looks at the stored clip, which is why clip 7 is put back
 * after each reset. A last group answers every PUT with 500 and checks that the failure is
 * reported and that a clip keeps its change marks.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "media/core/Timecode.h"
#include "media/streams/FileDataResult.h"
#include "records/assets/ClipData.h"
#include "records/ingestserver/ServerCapturingClips.h"
#include "records/proxies/ProxyRequest.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

// Needed for the `call` columns, since test data is stored by meta type. The calls here return
// bool, as success is part of what is checked.
Q_DECLARE_METATYPE(std::function<bool(Client &)>)

namespace {

// Serves as the site of a proxy and as the id of a server. Request bodies are expected to carry it
// as text without the braces.
const QUuid siteUuid("{0badc0de-0000-4000-8000-000000000042}");

// A single default audio track is enough for the result to count as valid and be sent. A
// default-constructed FileDataResult, by contrast, is left out of the body.
Media::FileDataResult probed()
{
    Media::FileDataResult result;
    result.audioTracks << Media::AudioStreamInfo();
    return result;
}

Proxy::Request proxyRequest(int clipId, const QString &name, Media::ProxyType type)
{
    Qorm::ProxyData variant;
    variant.setType(type);
    return Proxy::Request(clipId, name, variant);
}

// The expected details come from the same toJSON() the result itself offers, so the tests check
// that the strict layout is used and where it is placed, not the individual fields in it.
QVariantMap details()
{
    return probed().toJSON(Media::FileDataResult::LayoutStrict);
}

} // namespace

// Clip proxies, end timecodes, whole clips and capturing clips against the stand-in.
class TestMetadataClipUpdateRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void proxyBodies_data();
    void proxyBodies();
    void endTimecode();
    void wholeClip_data();
    void wholeClip();
    void capturingClips();
    void failedPuts_data();
    void failedPuts();

private:
    TestMetadataService m_service;
};

void TestMetadataClipUpdateRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// The reset comes first, as clip 7 has to be present when a test starts: proxyBodies() compares
// the stored record after the PUT.
void TestMetadataClipUpdateRequests::init()
{
    m_service.reset();
    m_service.put(QStringLiteral("clips"), 7, {{"clipname", "Interview"}});
}

// Each row gives the exact body, so a member that does not apply must be absent, not sent empty or
// null. Lambdas that use `file` capture it by copy because they run after this function has
// returned and its local is gone.
void TestMetadataClipUpdateRequests::proxyBodies_data()
{
    using Call = std::function<bool(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("body");

    const QString file = QStringLiteral("proxy.mp4");
    // The 3 passed next to clip id 7 appears in neither the path nor the body.
    QTest::newRow("name only") << Call([=](Client &c) { return c.updateClipProxy(7, 3, file); }) << "/clips/7"
                               << QVariantMap {{"proxy_filename", file}};
    // With neither a name nor a valid probe result there is nothing to change, yet the PUT is
    // still sent, with "{}" as its body, and the call succeeds.
    QTest::newRow("nothing applies: empty object")
        << Call([](Client &c) { return c.updateClipProxy(7, 3, QString(), Media::FileDataResult()); }) << "/clips/7"
        << QVariantMap();
    QTest::newRow("name and details") << Call([=](Client &c) { return c.updateClipProxy(7, 3, file, probed()); })
                                      << "/clips/7"
                                      << QVariantMap {{"proxy_filename", file}, {"proxy_details", details()}};
    QTest::newRow("invalid probe result left out")
        << Call([=](Client &c) { return c.updateClipProxy(7, 3, file, Media::FileDataResult()); }) << "/clips/7"
        << QVariantMap {{"proxy_filename", file}};
    QTest::newRow("details only") << Call([](Client &c) { return c.updateClipProxyDetails(7, probed()); }) << "/clips/7"
                                  << QVariantMap {{"proxy_details", details()}};
    QTest::newRow("details form without details")
        << Call([](Client &c) { return c.updateClipProxyDetails(7, Media::FileDataResult()); }) << "/clips/7"
        << QVariantMap();
    QTest::newRow("request, every member") << Call([=](Client &c) {
        return c.updateClipProxy(proxyRequest(7, file, Media::ProxyTypeEditing), probed(), siteUuid);
    }) << "/clips/7"
                                           << QVariantMap {{"proxy_filename", file}, {"proxy_type", "editing"},
                                                  {"proxy_details", details()},
                                                  {"site_uuid", "0badc0de-0000-4000-8000-000000000042"}};
    // A null site UUID and an invalid probe result each drop their member, which leaves two of the
    // four possible ones.
    QTest::newRow("request, streaming, no site") << Call([=](Client &c) {
        return c.updateClipProxy(proxyRequest(7, file, Media::ProxyTypeStreaming), Media::FileDataResult(), QUuid());
    }) << "/clips/7" << QVariantMap {{"proxy_filename", file}, {"proxy_type", "streaming"}};
    QTest::newRow("request, all") << Call([](Client &c) {
        return c.updateClipProxy(proxyRequest(7, QString(), Media::ProxyTypeAll), Media::FileDataResult(), QUuid());
    }) << "/clips/7" << QVariantMap {{"proxy_type", "all"}};
    QTest::newRow("request, type none left out") << Call([](Client &c) {
        return c.updateClipProxy(proxyRequest(7, QString(), Media::ProxyTypeNone), Media::FileDataResult(), siteUuid);
    }) << "/clips/7" << QVariantMap {{"site_uuid", "0badc0de-0000-4000-8000-000000000042"}};
    // The value 9 has no name to send, so proxy_type is dropped just as for ProxyTypeNone, and the
    // body ends up empty.
    QTest::newRow("request, unknown type value left out") << Call([](Client &c) {
        return c.updateClipProxy(proxyRequest(7, QString(), Media::ProxyType(9)), Media::FileDataResult(), QUuid());
    }) << "/clips/7" << QVariantMap();
}

void TestMetadataClipUpdateRequests::proxyBodies()
{
    using Call = std::function<bool(Client &)>;
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QVariantMap, body);
    Client client(m_service.port());
    QVERIFY(call(client));
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(MetadataTest::targets({sent}), QStringList {"PUT " + path});
    QCOMPARE(MetadataTest::bodyOf(sent).toMap(), body);
    // A missing or unparsable body could also turn into an empty map, so the raw bytes are
    // compared to make sure a real JSON object was sent.
    if (body.isEmpty())
        QCOMPARE(sent.body.trimmed(), QByteArray("{}"));
    // Looks up each sent member in the stored clip. With an empty body the loop has nothing to do.
    for (auto it = body.cbegin(); it != body.cend(); ++it)
        QCOMPARE(m_service.record("clips", 7).value(it.key()), it.value());
}

// The frame rate travels with the time: 10 h, 0 min, 59 s, frame 24 at 25/1 becomes
// "10:00:59:24:25/1". The key check makes sure that no other clip field goes along.
void TestMetadataClipUpdateRequests::endTimecode()
{
    Client client(m_service.port());
    QVERIFY(client.updateClipEndTimecode(7, Media::Timecode(10, 0, 59, 24, Media::FrameRate(25, 1, false))));
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(MetadataTest::targets({sent}), QStringList {"PUT /clips/7"});
    const QVariantMap body = MetadataTest::bodyOf(sent).toMap();
    QCOMPARE(body.keys(), QStringList {"timecode_end"});
    QCOMPARE(body.value("timecode_end").toString(), QString("10:00:59:24:25/1"));
}

void TestMetadataClipUpdateRequests::wholeClip_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QString>("target");
    QTest::newRow("sync") << true << "PUT /clips/7?sync=true";
    QTest::newRow("no sync") << false << "PUT /clips/7";
}

// updateClip() has to send the complete clip even when only some fields are marked as changed. The
// test first shows that the two forms differ, then compares the sent body with the full form,
// toJSON(0).
void TestMetadataClipUpdateRequests::wholeClip()
{
    QFETCH(bool, sync);
    QFETCH(QString, target);
    Client client(m_service.port());
    // Logging is switched on because the test also expects exactly one debug label from the call.
    // The capture is created just before the update, so output from the setup above is not
    // counted.
    client.enabledLogging(true);
    Qorm::ClipData clip;
    clip.setClipID(7);
    clip.setAafFile(QStringLiteral("interview.aaf"));
    clip.setChildClips({8, 9});
    clip.markDirty(1);
    // The changed-fields form would leave the clip's timecodes out.
    QVERIFY(!clip.toJSON(1).toMap().value("metadata").toMap().contains("timecode_start"));
    MessageCapture capture;
    QVERIFY(client.updateClip(clip, sync));
    QCOMPARE(MetadataTest::labels(capture.debugs()), QStringList {"API::updateClip:"});
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(MetadataTest::targets({sent}), QStringList {target});
    // Every field, not only the marked one.
    QCOMPARE(MetadataTest::bodyOf(sent), JSON::JSONToVariant(JSON::VariantToJSON(clip.toJSON(0))));
    QVERIFY(MetadataTest::bodyOf(sent).toMap().value("metadata").toMap().contains("timecode_start"));
    QCOMPARE(MetadataTest::bodyOf(sent).toMap().value("aaf_filename").toString(), QString("interview.aaf"));
    // Success clears the marks; failedPuts() checks the opposite case.
    QVERIFY(!clip.isDirty());
}

// Both clips end up in clip_ids although their flags are opposite, so the id list does not depend
// on the flags. Of the "clips" list only the length is checked.
void TestMetadataClipUpdateRequests::capturingClips()
{
    Client client(m_service.port());
    client.enabledLogging(true);
    ServerCapturingClips clips;
    clips.serverId = siteUuid;
    clips.isTranscodeService = true;
    clips.clips = {CapturingClip(7, true, false), CapturingClip(8, false, true)};
    MessageCapture capture;
    QVERIFY(client.updateCapturingClips(clips));
    QCOMPARE(MetadataTest::labels(capture.debugs()), QStringList {"API::updateCapturingClip:"});
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(MetadataTest::targets({sent}), QStringList {"PUT /clips/status"});
    const QVariantMap body = MetadataTest::bodyOf(sent).toMap();
    QCOMPARE(body.value("server_id").toString(), QString("0badc0de-0000-4000-8000-000000000042"));
    QCOMPARE(body.value("is_transcode_service").toBool(), true);
    QCOMPARE(body.value("clip_ids").toList(), QVariantList({7, 8}));
    QCOMPARE(body.value("clips").toList().size(), 2);
}

// Ids other than 7 are fine here, because the test's route answers any PUT before a stored clip
// could matter. A default timecode and an empty set of capturing clips still cause a request.
void TestMetadataClipUpdateRequests::failedPuts_data()
{
    using Call = std::function<bool(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("target");

    QTest::newRow("proxy") << Call([](Client &c) { return c.updateClipProxy(3, 0, "p.mp4"); }) << "PUT /clips/3";
    QTest::newRow("details") << Call([](Client &c) { return c.updateClipProxyDetails(4, probed()); }) << "PUT /clips/4";
    QTest::newRow("request") << Call([](Client &c) {
        return c.updateClipProxy(proxyRequest(9, "p", Media::ProxyTypeAll), probed(), QUuid());
    }) << "PUT /clips/9";
    QTest::newRow("end timecode") << Call([](Client &c) { return c.updateClipEndTimecode(9, Media::Timecode()); })
                                  << "PUT /clips/9";
    QTest::newRow("capturing") << Call([](Client &c) { return c.updateCapturingClips(ServerCapturingClips()); })
                               << "PUT /clips/status";
}

void TestMetadataClipUpdateRequests::failedPuts()
{
    using Call = std::function<bool(Client &)>;
    QFETCH(Call, call);
    QFETCH(QString, target);
    // The wildcard makes every PUT fail, including the whole-clip update at the end of the test.
    m_service.server().route("PUT", "/*", Reply::json("no", 500));
    Client client(m_service.port());
    QVERIFY(!call(client));
    // Exactly one target is expected, so a failed PUT must not be repeated. This has to be checked
    // before updateClip() below adds a request of its own.
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), QStringList {target});
    QVERIFY(client.didError());

    // A failed whole-clip update keeps the clip's marks.
    Qorm::ClipData clip;
    clip.setClipID(7);
    clip.markDirty(1);
    QVERIFY(!client.updateClip(clip, true));
    // Had the marks been cleared on failure, the clip would look saved and the change would be
    // lost to a later update of marked fields.
    QVERIFY(clip.isDirty(1));
}

// Runs with a QCoreApplication, as no test here handles images or other GUI types.
QTEST_GUILESS_MAIN(TestMetadataClipUpdateRequests)
#include "tst_metadataclipupdaterequests.moc"
