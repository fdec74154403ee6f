/*
 * Calls a metadata client against a local HTTP service and checks both sides of the exchange: the
 * method, path, query or body that was sent, and the value, record marks or error state the client
 * is left with. Most tests are table-driven: a `_data` function lists rows, and its partner
 * scripts a reply with `route()` or stores a record with `put()`, makes the call, then inspects
 * the recorded requests. The service object is shared by the whole class, started once and reset
 * before each row. Replies therefore have to be set up inside the test body, before the client
 * call that needs them.
 */
#include "HostilePictures.h"
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "media/streams/ProxyQuality.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/ingest/SubClipData.h"
#include "util/json/VariantBody.h"

#include <QBuffer>
#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

// Test data columns are stored by meta type, so a std::function used as a column has to be
// declared as one. The macro specialises a Qt template and so must stand at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)

namespace {

// One value in two forms: the object is passed to the client, the text is what request paths are
// expected to hold. The text has no braces, while QUuid::toString() adds them by default, so a
// path built with the default form would not match.
const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");

// Encodes a blue picture straight into memory: the QBuffer writes into `bytes`, which is then
// served as a reply body. The colour matters, as clipThumbnail() looks for it in the decoded
// image.
QByteArray encoded(const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    MetadataTest::picture(Qt::blue).save(&buffer, format);
    return bytes;
}

// Builds the query expected from a delete with DeleteOptions. Each of the eight names is written
// with an explicit true or false, in this fixed order, because targets are compared as whole
// strings. With "proxy,nearline" the result starts "metadata=false&proxy=true&online=false" and
// ends "nearline=true&aaf=false". An empty argument splits into one empty string, which equals
// none of the names, so all eight come out false.
QString allOptions(const QString &trueOnes)
{
    QStringList items;
    for (const char *item : {"metadata", "proxy", "online", "keb_disk", "keb_tape", "archive", "nearline", "aaf"})
        items.append(QString("%1=%2").arg(item, trueOnes.split(',').contains(item) ? "true" : "false"));
    return items.join('&');
}

} // namespace

// Captures, chunk groups, clips and clip metadata against the stand-in.
class TestMetadataClipRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void clipsListedFetchedOneByOne_data();
    void clipsListedFetchedOneByOne();
    void clipByAssetUuid_data();
    void clipByAssetUuid();
    void captureGroups_data();
    void captureGroups();
    void itemDeleteErrors_data();
    void itemDeleteErrors();
    void clipThumbnail_data();
    void clipThumbnail();
    void proxyDetails_data();
    void proxyDetails();
    void createCapture_data();
    void createCapture();
    void createClipMetaData_data();
    void createClipMetaData();
    void clipMetaDataReadAndUpdate();

private:
    // Shared by all tests of the class; its port is handed to each Client, and its server keeps
    // the requests that the tests compare.
    TestMetadataService m_service;
};

// A failed QVERIFY here makes QTest skip the test functions, so none of them runs against a
// service that did not start.
void TestMetadataClipRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// QTest calls this before each data row as well as before each plain test. Checks on the complete
// request list, on the request count and on the first request depend on it, as does a row that
// needs a path without the previous row's scripted reply.
void TestMetadataClipRequests::init()
{
    m_service.reset();
}

// Each row pairs one client call with the complete list of requests it may cause. The lambdas
// return QVariant so that calls yielding ids, sizes and bools fit in one column; requestTargets()
// drops the value, so these rows say nothing about results.
void TestMetadataClipRequests::requestTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent

    QTest::newRow("capture") << Call([](Client &c) { return c.getCapture(4).captureID(); })
                             << QStringList {"GET /captures/4"};
    QTest::newRow("capture by uuid") << Call([](Client &c) { return c.getCapture(someUuid).captureID(); })
                                     << QStringList {"GET /captures/" + someUuidText};
    QTest::newRow("chunk groups") << Call([](Client &c) { return c.getChunkGroups(3).size(); })
                                  << QStringList {"GET /captures/3/groups"};
    QTest::newRow("chunk group clips") << Call([](Client &c) { return c.getChunkGroupClips(3, 4).size(); })
                                       << QStringList {"GET /captures/3/groups/4"};
    QTest::newRow("capture create") << Call([](Client &c) {
        // createCapture() writes the reply into its argument, so it needs a named object here, not
        // a temporary.
        Qorm::CaptureData capture;
        return c.createCapture(capture, false);
    }) << QStringList {"POST /captures"};
    QTest::newRow("capture only") << Call([](Client &c) {
        Qorm::CaptureData capture;
        return c.createCapture(capture, true);
    }) << QStringList {"POST /captures?createcaptureonly=true"};
    // Both identifiers are set to show which one wins: the path carries the recording id and not
    // the number 8. Deleting by record, further down, goes by the capture id.
    QTest::newRow("capture update by recording id") << Call([](Client &c) {
        Qorm::CaptureData capture;
        capture.setCaptureID(8);
        capture.setRecordingID(someUuid);
        return c.updateCaptureData(capture);
    }) << QStringList {"PUT /captures/" + someUuidText};
    QTest::newRow("capture delete") << Call([](Client &c) { return c.deleteCapture(8); })
                                    << QStringList {"DELETE /captures/8"};
    QTest::newRow("capture delete by uuid") << Call([](Client &c) { return c.deleteCapture(someUuid); })
                                            << QStringList {"DELETE /captures/" + someUuidText};
    QTest::newRow("capture delete by record") << Call([](Client &c) {
        Qorm::CaptureData capture;
        capture.setCaptureID(9);
        return c.deleteCapture(capture);
    }) << QStringList {"DELETE /captures/9"};

    // Ids of zero or below must be stopped in the client. Without that check a request such as
    // "GET /clips/0" would show up in the recorded list and fail the row.
    QTest::newRow("clip 0 sends nothing") << Call([](Client &c) { return c.getClip(0).clipID(); }) << QStringList();
    QTest::newRow("clip -5 sends nothing") << Call([](Client &c) { return c.getClip(-5).clipID(); }) << QStringList();
    QTest::newRow("clip by null asset uuid sends nothing")
        << Call([](Client &c) { return c.getClip(QUuid()).clipID(); }) << QStringList();
    QTest::newRow("clip exists") << Call([](Client &c) { return c.doesClipExist(7); })
                                 << QStringList {"GET /clips/7?checkexists=true"};
    QTest::newRow("clip exists by asset uuid") << Call([](Client &c) { return c.doesClipExist(someUuid); })
                                               << QStringList {"GET /assets/" + someUuidText + "?checkexists=true"};
    QTest::newRow("proxy type 0 has an empty value")
        << Call([](Client &c) { return c.doesClipProxyExist(7, Media::ProxyType(0)); })
        << QStringList {"GET /clips/7?checkproxytypeexists="};
    QTest::newRow("streaming proxy") << Call([](Client &c) {
        return c.doesClipProxyExist(7, Media::ProxyTypeStreaming);
    }) << QStringList {"GET /clips/7?checkproxytypeexists=streaming"};
    QTest::newRow("timeline thumbnails of 0 send nothing")
        << Call([](Client &c) { return c.getClipTimelineThumbnails(0).size(); }) << QStringList();
    QTest::newRow("timeline thumbnails") << Call([](Client &c) { return c.getClipTimelineThumbnails(7).size(); })
                                         << QStringList {"GET /clips/7/timeline_thumbnails"};
    QTest::newRow("clip create") << Call([](Client &c) { return c.createClip(Qorm::ClipData()); })
                                 << QStringList {"POST /clips"};
    QTest::newRow("subclip") << Call([](Client &c) { return c.createVirtualSubClip(7, Qorm::SubClipData()); })
                             << QStringList {"POST /clips/7/subclip"};
    QTest::newRow("parent link") << Call([](Client &c) { return c.createClipToParentClipLink(7, 2); })
                                 << QStringList {"POST /clips/7/parent_clip/2"};
    QTest::newRow("parent link change") << Call([](Client &c) { return c.updateClipToParentClipLink(7, 3); })
                                        << QStringList {"PUT /clips/7/parent_clip/3"};
    QTest::newRow("parent link delete") << Call([](Client &c) { return c.deleteClipToParentClipLink(7); })
                                        << QStringList {"DELETE /clips/7/parent_clip"};
    // With a bool, the delete adds either no query at all or just "all=true". The rows with
    // DeleteOptions below take another form, which spells out each flag.
    QTest::newRow("clip delete") << Call([](Client &c) { return c.deleteClip(7, false); })
                                 << QStringList {"DELETE /clips/7"};
    QTest::newRow("clip delete all by uuid") << Call([](Client &c) { return c.deleteClip(someUuid, true); })
                                             << QStringList {"DELETE /clips/" + someUuidText + "?all=true"};
    QTest::newRow("clip record delete all") << Call([](Client &c) {
        Qorm::ClipData clip;
        clip.setClipID(6);
        return c.deleteClip(clip, true);
    }) << QStringList {"DELETE /clips/6?all=true"};
    // An options value with no flag set still sends the full query, every name with "=false"; it
    // is not shortened to a bare "DELETE /clips/7".
    QTest::newRow("no options: all eight false")
        << Call([](Client &c) { return c.deleteClip(7, Metadata::DeleteOptions()); })
        << QStringList {"DELETE /clips/7?" + allOptions("")};
    // Expected query: metadata=true, then proxy, online, keb_disk, keb_tape, archive and nearline
    // as false, then aaf=true.
    QTest::newRow("metadata and aaf") << Call([](Client &c) {
        return c.deleteClip(7, Metadata::DeleteOptions(Metadata::DeleteMetadata | Metadata::DeleteAaf));
    }) << QStringList {"DELETE /clips/7?" + allOptions("metadata,aaf")};
    QTest::newRow("record with options") << Call([](Client &c) {
        Qorm::ClipData clip;
        clip.setClipID(6);
        return c.deleteClip(clip, Metadata::DeleteOptions(Metadata::DeleteProxy | Metadata::DeleteNearline));
    }) << QStringList {"DELETE /clips/6?" + allOptions("proxy,nearline")};
    // Deleting a proxy does not use the eight-flag query: it names just two, and metadata=false
    // goes out explicitly.
    QTest::newRow("proxy delete") << Call([](Client &c) { return c.deleteClipProxy(7); })
                                  << QStringList {"DELETE /clips/7?proxy=true&metadata=false"};

    QTest::newRow("metadata 0 sends nothing")
        << Call([](Client &c) { return c.getClipMetaData(0).metaDataID(); }) << QStringList();
    // This row and the delete row below set the same id and UUID on the record, so the difference
    // lies in the call: an update addresses the UUID, a delete the number 4.
    QTest::newRow("metadata update by uuid") << Call([](Client &c) {
        Qorm::ClipMetaData metaData;
        metaData.setMetaDataID(4);
        metaData.setUuid(someUuid);
        return c.updateClipMetaData(metaData);
    }) << QStringList {"PUT /metadata/" + someUuidText};
    QTest::newRow("metadata delete by id") << Call([](Client &c) {
        Qorm::ClipMetaData metaData;
        metaData.setMetaDataID(4);
        metaData.setUuid(someUuid);
        return c.deleteClipMetaData(metaData);
    }) << QStringList {"DELETE /metadata/4"};
}

// Runs one call and compares everything the server recorded, in order. An extra request fails a
// row just as a missing one does, which is how the rows with an empty list prove that nothing was
// sent.
void TestMetadataClipRequests::requestTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    // Answers any method and path with an empty JSON list. The calls that read a list of clip ids
    // thus find none and send no follow-up GET for single clips, which leaves one request per row.
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
}

// The flag picks the client method, and the path has to agree with the ids written into the test
// body: capture 3 and, for the group, chunk group 4.
void TestMetadataClipRequests::clipsListedFetchedOneByOne_data()
{
    QTest::addColumn<bool>("chunkGroup");
    QTest::addColumn<QString>("listPath");
    QTest::newRow("capture") << false << "/captures/3/clips";
    QTest::newRow("chunk group") << true << "/captures/3/groups/4";
}

// The list reply holds bare ids, and the client then reads each clip with a request of its own.
// One unreadable clip does not spoil the list: it is left out and the others are returned.
void TestMetadataClipRequests::clipsListedFetchedOneByOne()
{
    QFETCH(bool, chunkGroup);
    QFETCH(QString, listPath);
    m_service.put("clips", 12, {{"name", "twelve"}});
    // Three ids, two reads, one clip: 12 is stored and returned, 0 is skipped without a request,
    // and 15 is requested but has no record, so it is dropped.
    m_service.server().route("GET", listPath, Reply::json("[12, 0, 15]"));
    Client client(m_service.port());
    const QList<Qorm::ClipData> clips = chunkGroup ? client.getChunkGroupClips(3, 4) : client.getCaptureClips(3);
    QCOMPARE(clips.size(), 1);
    QCOMPARE(clips.first().clipID(), 12);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()),
        QStringList({"GET " + listPath, "GET /clips/12", "GET /clips/15"}));
    // The clip reads ask for the data stream; the last one (15, missing) leaves its error.
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), QByteArray("application/x-qvariant"));
    QCOMPARE(client.getHttpStatusCode(), 404);

    // The same path is given a new reply twice: first a 500, then a JSON object where a list is
    // expected. Both must give an empty list, even though the object names clip 12, which exists.
    m_service.server().route("GET", listPath, Reply::json("", 500));
    QVERIFY((chunkGroup ? client.getChunkGroupClips(3, 4) : client.getCaptureClips(3)).isEmpty());
    m_service.server().route("GET", listPath, Reply::json(R"({"clips":[12]})"));
    QVERIFY((chunkGroup ? client.getChunkGroupClips(3, 4) : client.getCaptureClips(3)).isEmpty());
}

// Asset type 3 leads on to the clip read; type 4 stops after the asset lookup, though its
// asset_type_id of 12 would match a stored clip. Type 0 is this table's sign for storing no asset
// at all. The -1 is the id of the empty clip returned in those cases.
void TestMetadataClipRequests::clipByAssetUuid_data()
{
    QTest::addColumn<int>("assetType");
    QTest::addColumn<int>("clipId");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("clip asset") << 3 << 12 << QStringList {"GET /assets/" + someUuidText, "GET /clips/12"};
    QTest::newRow("image asset") << 4 << -1 << QStringList {"GET /assets/" + someUuidText};
    QTest::newRow("no such asset") << 0 << -1 << QStringList {"GET /assets/" + someUuidText};
}

// Finding a clip by asset UUID takes two steps: the asset is read by UUID, then its asset_type_id
// is used as the clip id. The asset's own id is 5 and the clip's is 12, so mixing up the two would
// show in the second request.
void TestMetadataClipRequests::clipByAssetUuid()
{
    QFETCH(int, assetType);
    QFETCH(int, clipId);
    QFETCH(QStringList, sent);
    m_service.put("clips", 12, {{"name", "twelve"}});
    if (assetType > 0)
        m_service.put("assets", 5, {{"uuid", someUuidText}, {"asset_type", assetType}, {"asset_type_id", 12}});
    Client client(m_service.port());
    QCOMPARE(client.getClip(someUuid).clipID(), clipId);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
}

// The groups may arrive as a list or as one bare map, and a bare map counts as a list of one. A
// failed status gives an empty list.
void TestMetadataClipRequests::captureGroups_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one map") << QByteArray(R"({"capture_id":3,"tape":"A"})") << 200 << QList<int> {3};
    QTest::newRow("empty list") << QByteArray("[]") << 200 << QList<int>();
    QTest::newRow("list") << QByteArray(R"([{"capture_id":3},{"capture_id":4}])") << 200 << QList<int> {3, 4};
    QTest::newRow("failed") << QByteArray("[]") << 500 << QList<int>();
}

void TestMetadataClipRequests::captureGroups()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QList<int>, ids);
    m_service.server().route("GET", "/captures/3/groups", Reply::json(reply, status));
    Client client(m_service.port());
    const QList<Qorm::CaptureData> groups = client.getCaptureGroups(3);
    QList<int> read;
    for (const Qorm::CaptureData &group : groups)
        read.append(group.captureID());
    QCOMPARE(read, ids);
    // Read unmarked: only what is changed later is sent.
    for (const Qorm::CaptureData &group : groups)
        QVERIFY(!group.isDirty());
}

// A delete can be answered with 200 and still have failed, as the reply holds one entry per item
// and an item may carry an "error" text. One such text is enough to turn the result to false.
void TestMetadataClipRequests::itemDeleteErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    // The texts are joined with nothing between them: "one " plus "three" gives "one three" only
    // because the first ends in a space. Item 2 has no error and adds nothing.
    QTest::newRow("first and third fail")
        << QByteArray(R"({"1":{"error":"one "},"2":{},"3":{"error":"three"}})") << 200 << false << "one three";
    // The reply names b before a, yet the expected text is "AB": the entries are taken in sorted
    // key order.
    QTest::newRow("key order, not reply order")
        << QByteArray(R"({"b":{"error":"B"},"a":{"error":"A"}})") << 200 << false << "AB";
    QTest::newRow("no errors") << QByteArray(R"({"1":{"deleted":true}})") << 200 << true << QString();
    QTest::newRow("failed DELETE") << QByteArray("{}") << 500 << false << QString();
    // An empty body with 204 counts as success, so a missing JSON reply must not be treated as an
    // error here.
    QTest::newRow("no content") << QByteArray() << 204 << true << QString();
}

// Three kinds of delete are held to the same error handling. They share one client, so the second
// and third call also show that the error text starts afresh: it must be "one three" again, not
// the earlier text with more added.
void TestMetadataClipRequests::itemDeleteErrors()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(QString, error);
    m_service.server().route("DELETE", "/clips/*", Reply::json(reply, status));
    Client client(m_service.port());
    const std::function<bool()> deletes[] = {[&] { return client.deleteClip(7, Metadata::DeleteOptions()); },
        [&] { return client.deleteClip(someUuid, false); }, [&] { return client.deleteClipProxy(7); }};
    for (const auto &remove : deletes) {
        QCOMPARE(remove(), result);
        QCOMPARE(client.didError(), !result);
        // An empty expected text means "not compared", not "no error text": the 500 row expects an
        // error but leaves its wording open.
        if (!error.isEmpty())
            QCOMPARE(client.getError(), error);
    }
}

// The test labels every reply image/png, so the JPEG row passes only if the picture is recognised
// in spite of its label.
void TestMetadataClipRequests::clipThumbnail_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("png") << encoded("PNG") << 200 << true;
    QTest::newRow("jpeg, second try") << encoded("JPG") << 200 << true;
    QTest::newRow("no picture") << QByteArray("not a picture") << 200 << false;
    // The declared size alone would need 23000 x 23000 x 4 = 2,116,000,000 bytes at four bytes per
    // pixel, from a file of very few bytes. The client has to answer with a null image.
    QTest::newRow("tiny file declaring 23000 x 23000")
        << HostilePictures::jpegDeclaring(QSize(23000, 23000)) << 200 << false;
    QTest::newRow("failed") << encoded("PNG") << 500 << false;
}

void TestMetadataClipRequests::clipThumbnail()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, decoded);
    m_service.server().route("GET", "/clips/7/thumbnail", Reply::text(status, reply, "image/png"));
    Client client(m_service.port());
    MessageCapture capture;
    const QImage image = client.getClipThumbnail(7, 25);
    QCOMPARE(m_service.server().lastRequest().query, QString("frame=25"));
    QCOMPARE(image.isNull(), !decoded);
    // JPEG is lossy, so the blue need not come back as exactly 255; the check accepts 248 to 255.
    if (decoded)
        QVERIFY(qAbs(image.pixelColor(1, 1).blue() - 255) < 8);
}

// The failed row does contain the key, so an invalid result there shows that the status is taken
// into account and not just the body.
void TestMetadataClipRequests::proxyDetails_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("details");
    QTest::newRow("map") << QByteArray(R"({"proxy_details":{"streaming":true}})") << 200
                         << QVariant(QVariantMap {{"streaming", true}});
    QTest::newRow("missing key") << QByteArray(R"({"other":1})") << 200 << QVariant();
    QTest::newRow("failed") << QByteArray(R"({"proxy_details":1})") << 500 << QVariant();
}

void TestMetadataClipRequests::proxyDetails()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QVariant, details);
    m_service.server().route("GET", "/clips/7", Reply::json(reply, status));
    Client client(m_service.port());
    QCOMPARE(client.getClipProxyDetails(7), details);
    QCOMPARE(m_service.server().lastRequest().query, QString("proxy_details=true"));
}

// The failed row gets the same reply body as the good one, capture 21 with tape "B". The capture
// must nevertheless keep tape "A" and its unset id of -1.
void TestMetadataClipRequests::createCapture_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("tape");
    QTest::newRow("reply read in") << 200 << true << 21 << "B";
    QTest::newRow("failed") << 500 << false << -1 << "A";
}

void TestMetadataClipRequests::createCapture()
{
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, tape);
    m_service.server().route("POST", "/captures", Reply::json(R"({"capture_id":21,"tape":"B"})", status));
    Client client(m_service.port());
    Qorm::CaptureData capture;
    capture.setTape("A");
    // Clearing the marks first means that a mark found on the tape afterwards can only come from
    // the call. It also shows that creating sends unmarked fields, as the body must still hold
    // tape "A".
    capture.clearDirty();
    QCOMPARE(client.createCapture(capture, true), result);
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("tape").toString(), QString("A"));
    QCOMPARE(capture.captureID(), id);
    QCOMPARE(capture.tape(), tape);
    // Values read in from a create reply are marked as changed, unlike the groups in
    // captureGroups(), which arrive unmarked.
    QCOMPARE(capture.isDirty(Qorm::CaptureTape), result);
}

// Creating takes two requests: a POST that returns the new id and a GET that reads the record
// back. A reply of 0 or -1 is refused as an id, so the GET is not sent and the count stays at 1.
// If the GET fails, the create still succeeds: the id is set, but the scene stays "mine".
void TestMetadataClipRequests::createClipMetaData_data()
{
    QTest::addColumn<QByteArray>("postReply");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("requests");
    QTest::newRow("read back") << QByteArray() << 200 << true << 1 << "stored" << 2;
    QTest::newRow("reply 0 is no id") << QByteArray("0") << 200 << false << -1 << "mine" << 1;
    QTest::newRow("reply -1") << QByteArray("-1") << 200 << false << -1 << "mine" << 1;
    QTest::newRow("failed read-back keeps the new id") << QByteArray() << 500 << true << 1 << "mine" << 2;
}

void TestMetadataClipRequests::createClipMetaData()
{
    QFETCH(QByteArray, postReply);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, scene);
    QFETCH(int, requests);
    // An empty `postReply` leaves the POST to the service's own handling, which is expected to
    // hand out id 1 after the reset.
    if (!postReply.isEmpty())
        m_service.server().route("POST", "/metadata/", Reply::json(postReply));
    m_service.server().route("GET", "/metadata/*",
        Reply::json(
            R"({"metadata_id":1,"metadata_uuid":")" + someUuidText.toUtf8() + R"(","scene":"stored"})", readStatus));
    Client client(m_service.port());
    Qorm::ClipMetaData metaData;
    metaData.setScene("mine");
    QCOMPARE(client.createClipMetaData(metaData), result);
    QCOMPARE(m_service.server().requests().first().path, QString("/metadata/"));
    QCOMPARE(metaData.metaDataID(), id);
    QCOMPARE(metaData.scene(), scene);
    QCOMPARE(m_service.server().requestCount(), requests);
    // The return value and didError() can disagree: after a failed read-back the call returns true
    // while the error of the GET remains. A caller that looks at didError() alone would take a
    // created record for a failed one.
    QCOMPARE(client.didError(), !result || readStatus != 200);
    if (result && readStatus == 200)
        QVERIFY(!metaData.isDirty());
}

// Follows one record through read, change, update and second read. The update is addressed by
// UUID, so the stored record needs its metadata_uuid for the PUT to find it.
void TestMetadataClipRequests::clipMetaDataReadAndUpdate()
{
    m_service.put("metadata", 4, {{"metadata_uuid", someUuidText}, {"scene", "one"}});
    Client client(m_service.port());
    Qorm::ClipMetaData metaData = client.getClipMetaData(4);
    // Metadata is read without a Content-Type header, whereas the clip reads send
    // "application/x-qvariant".
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), QByteArray());
    QCOMPARE(metaData.scene(), QString("one"));
    QVERIFY(!metaData.isDirty());
    metaData.setScene("two");
    QVERIFY(client.updateClipMetaData(metaData));
    // A successful update clears the marks, so the change to "two" would not count as pending
    // again.
    QVERIFY(!metaData.isDirty());
    QCOMPARE(m_service.record("metadata", 4).value("scene").toString(), QString("two"));
    QCOMPARE(client.getClipMetaData(4).scene(), QString("two"));
    // A missing record: the empty record and the GET's error, no "Invalid reply".
    QVERIFY(!client.getClipMetaData(5).isValid());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestMetadataClipRequests)
#include "tst_metadatacliprequests.moc"
