#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/assets/ClipData.h"
#include "records/projects/MobID.h"
#include "util/qorm/Wrapper.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

const QString mobA = QStringLiteral("060a2b340101010501010f4313-a10000-2eef3ba65614141e-528700b00901-b339");
const QString mobB = QStringLiteral("060a2b340101010501010f4313-a10000-0123456789abcdef-0123456789ab-cdef");

Qorm::Avid::MobID mob(const QString &text)
{
    Qorm::Avid::MobID id;
    id.fromString(text);
    return id;
}

} // namespace

// Clip image sequences, listings, clips by file or mob id and default folders against the stand-in.
class TestMetadataClipListingRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void imageSequenceNames_data();
    void imageSequenceNames();
    void defaultDirectoryReplies_data();
    void defaultDirectoryReplies();
    void defaultDirectoryQueryItems();
    void clipIdLists_data();
    void clipIdLists();
    void clipsByFileAndMobId();
    void mobIdReplies_data();
    void mobIdReplies();

private:
    TestMetadataService m_service;
};

void TestMetadataClipListingRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataClipListingRequests::init()
{
    m_service.reset();
}

void TestMetadataClipListingRequests::requestTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("labels"); // logged with logging on

    QTest::newRow("image sequence") << Call([](Client &c) { return c.appendClipImageSequenceFiles(7, 10, {"a"}); })
                                    << QStringList {"PUT /clips/7/image_sequence/?start=10"} << QString()
                                    << QStringList();
    QTest::newRow("clip of file 0 sends nothing")
        << Call([](Client &c) { return c.clipIdForAudioOrVideoEssenceFile(0).clipID(); }) << QStringList()
        << QString("clipIdForAudioOrVideoEssenceFile: invalid id 0") << QStringList();
    QTest::newRow("clip of a file") << Call([](Client &c) { return c.clipIdForAudioOrVideoEssenceFile(12).clipID(); })
                                    << QStringList {"GET /clips?file_id=12"} << QString() << QStringList();
    QTest::newRow("listing") << Call([](Client &c) { return c.getClips(5, 10).size(); })
                             << QStringList {"GET /clips?offset=5&limit=10"} << QString()
                             << QStringList {"API::getClips"};
    QTest::newRow("default folder") << Call([](Client &c) {
        return c.defaultDirectory(3, "edit1", "linux", Qorm::QuickTime);
    }) << QStringList {"GET /mediaspaces/3/defaultDir?hostname=edit1&os=linux&wrapper=QuickTime"}
                                    << QString("the metadata service answered with a list, not a folder")
                                    << QStringList {"API:defaultDirectory 3 edit1 linux 3"};
    QTest::newRow("default folder of space 0")
        << Call([](Client &c) { return c.defaultDirectory(0, "edit1", "linux", Qorm::QuickTime); }) << QStringList()
        << QString("invalid media space id") << QStringList {"API:defaultDirectory 0 edit1 linux 3"};
    QTest::newRow("default folder of space -2")
        << Call([](Client &c) { return c.defaultDirectory(-2, "edit1", "linux", Qorm::QuickTime); }) << QStringList()
        << QString("invalid media space id") << QStringList {"API:defaultDirectory -2 edit1 linux 3"};
    QTest::newRow("no mob ids") << Call([](Client &c) { return c.getClipsByMasterMobId({}).size(); })
                                << QStringList {"GET /clips?master_mob_ids="} << QString() << QStringList();
    QTest::newRow("mob ids joined, a null one empty") << Call([](Client &c) {
        return c.getClipsByMasterMobId({mob(mobA), {}, mob(mobB)}).size();
    }) << QStringList {"GET /clips?master_mob_ids=" + mobA + ",," + mobB}
                                                      << QString() << QStringList();
}

void TestMetadataClipListingRequests::requestTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);
    QFETCH(QStringList, labels);
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    client.enabledLogging(true);
    MessageCapture capture;
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    QCOMPARE(client.getError(), error);
    QCOMPARE(MetadataTest::labels(capture.debugs()), labels);
}

void TestMetadataClipListingRequests::imageSequenceNames_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("none") << QList<QByteArray>() << QByteArray("[]");
    QTest::newRow("in list order") << QList<QByteArray> {"f_0002.dpx", "f_0001.dpx"}
                                   << QByteArray(R"(["f_0002.dpx","f_0001.dpx"])");
    QTest::newRow("cut at a zero byte") << QList<QByteArray> {QByteArray("f_0001.dpx\0junk", 15), QByteArray("\0x", 2)}
                                        << QByteArray(R"(["f_0001.dpx",""])");
    QTest::newRow("utf-8 and quotes") << QList<QByteArray> {QString::fromUtf8("Bühne \"1\".tif").toUtf8()}
                                      << QString::fromUtf8(R"(["Bühne \"1\".tif"])").toUtf8();
}

void TestMetadataClipListingRequests::imageSequenceNames()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QByteArray, body);
    m_service.put("clips", 7, {{"image_sequence", QVariantList {"old_0001.dpx", "old_0002.dpx"}}});
    Client client(m_service.port());
    QVERIFY(client.appendClipImageSequenceFiles(7, 1, names));
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(MetadataTest::bodyOf(sent), JSON::JSONToVariant(body));
    QVariantList expected {"old_0001.dpx"};
    expected += JSON::JSONToVariant(body).toList();
    QCOMPARE(m_service.record("clips", 7).value("image_sequence").toList(), expected);
    QVERIFY(!client.appendClipImageSequenceFiles(8, 0, names));
}

void TestMetadataClipListingRequests::defaultDirectoryReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("folder");
    QTest::newRow("JSON text loses its quotes") << Reply::json(R"("/mnt/space/media")") << "/mnt/space/media";
    QTest::newRow("escaped quote: quote gone, backslash kept") << Reply::json(R"("/mnt/a\"b")") << R"(/mnt/a\b)";
    QTest::newRow("plain text") << Reply::text(200, "/mnt/plain") << "/mnt/plain";
    QTest::newRow("cut at a zero byte") << Reply::text(200, QByteArray("\"/mnt/x\"\0\"/y\"", 13)) << "/mnt/x";
    QTest::newRow("utf-8") << Reply::json(QString::fromUtf8(R"("/mnt/Bühne")").toUtf8())
                           << QString::fromUtf8("/mnt/Bühne");
    QTest::newRow("failed") << Reply::json(R"("/mnt/x")", 500) << QString();
}

void TestMetadataClipListingRequests::defaultDirectoryReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QString, folder);
    m_service.server().route("GET", "/mediaspaces/*", reply);
    Client client(m_service.port());
    QCOMPARE(client.defaultDirectory(4, "h", "linux", Qorm::MXFOpAtom), folder);
}

void TestMetadataClipListingRequests::defaultDirectoryQueryItems()
{
    m_service.put("mediaspaces", 4, {{"default_dir", "/mnt/space"}});
    Client client(m_service.port());
    const QString host = QStringLiteral("edit 1&os=mac#x");
    QCOMPARE(client.defaultDirectory(4, host, "linux", Qorm::MXFOp1a), QString("/mnt/space/MXF Op1a"));
    const QUrlQuery query = m_service.server().lastRequest().queryItems();
    QCOMPARE(query.queryItems().size(), 3);
    QCOMPARE(query.queryItemValue("hostname", QUrl::FullyDecoded), host);
    QCOMPARE(query.queryItemValue("os", QUrl::FullyDecoded), QString("linux"));
    QCOMPARE(query.queryItemValue("wrapper", QUrl::FullyDecoded), QString("MXF Op1a"));
    QCOMPARE(client.defaultDirectory(5, host, "linux", Qorm::MXFOp1a), QString());
    QVERIFY(client.didError());
}

void TestMetadataClipListingRequests::clipIdLists_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("in reply order") << Reply::json("[9, 3, 5]") << QList<int> {9, 3, 5};
    QTest::newRow("letters become 0") << Reply::json(R"([3, "ab", 5])") << QList<int> {3, 0, 5};
    QTest::newRow("object") << Reply::json(R"({"ids":[1]})") << QList<int>();
    QTest::newRow("not JSON") << Reply::json("[1,") << QList<int>();
    QTest::newRow("failed") << Reply::json("[1]", 500) << QList<int>();
}

void TestMetadataClipListingRequests::clipIdLists()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, ids);
    m_service.server().route("GET", "/clips", reply);
    Client client(m_service.port());
    QCOMPARE(client.getClips(0, 2), ids);
}

void TestMetadataClipListingRequests::clipsByFileAndMobId()
{
    m_service.put("clips", 3, {{"master_mob_id", mobA}, {"video", QVariantList {QVariantMap {{"file_id", 12}}}}});
    m_service.put("clips", 4, {{"master_mob_id", mobB}, {"audio", QVariantList {QVariantMap {{"file_id", 13}}}}});
    m_service.put("clips", 5, {{"master_mob_id", "other"}});
    Client client(m_service.port());

    QCOMPARE(client.getClips(1, 5), QList<int>({4, 5}));
    QCOMPARE(client.getClips(0, 2), QList<int>({3, 4}));

    const Qorm::ClipData byVideo = client.clipIdForAudioOrVideoEssenceFile(12);
    QCOMPARE(byVideo.clipID(), 3);
    QVERIFY(!byVideo.isDirty());
    QCOMPARE(client.clipIdForAudioOrVideoEssenceFile(13).clipID(), 4);
    QCOMPARE(client.clipIdForAudioOrVideoEssenceFile(14).clipID(), -1);
    QVERIFY(client.didError());

    QList<int> found;
    for (const Qorm::ClipData &clip : client.getClipsByMasterMobId({mob(mobB), mob(mobA)}))
        found.append(clip.clipID());
    QCOMPARE(found, QList<int>({3, 4}));
}

void TestMetadataClipListingRequests::mobIdReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("error");
    QTest::newRow("array") << Reply::json(R"([{"clip_id":4},{"clip_id":2}])") << QList<int> {4, 2} << QString();
    QTest::newRow("empty array") << Reply::json("[]") << QList<int>() << QString();
    QTest::newRow("single object") << Reply::json(R"({"clip_id":4})") << QList<int> {4} << QString();
    QTest::newRow("null: none") << Reply::json("null") << QList<int>() << QString("Invalid reply");
    QTest::newRow("number: none") << Reply::json("3") << QList<int>() << QString("Invalid reply");
    QTest::newRow("not JSON: none") << Reply::json("<html>") << QList<int>() << QString("Invalid reply");
    QTest::newRow("failed") << Reply::json("[]", 500) << QList<int>() << QString("*");
}

void TestMetadataClipListingRequests::mobIdReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, ids);
    QFETCH(QString, error);
    m_service.server().route("GET", "/clips", reply);
    Client client(m_service.port());
    QList<int> found;
    for (const Qorm::ClipData &clip : client.getClipsByMasterMobId({mob(mobA)}))
        found.append(clip.clipID());
    QCOMPARE(found, ids);
    // A failed request names its own reason.
    if (error == QLatin1String("*"))
        QVERIFY(client.didError());
    else
        QCOMPARE(client.getError(), error);
}

QTEST_GUILESS_MAIN(TestMetadataClipListingRequests)
#include "tst_metadatacliplistingrequests.moc"
