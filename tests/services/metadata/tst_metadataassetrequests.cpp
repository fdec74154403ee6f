#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/LocationData.h"
#include "util/json/VariantBody.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

// Qt Test keeps column values in the meta-type system, so a callable can be a column only once its
// type is declared. The macro has to stand at global scope, ahead of the first addColumn or QFETCH
// of this type.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)

namespace {

// The same id in two spellings: QUuid is built from the braced form, while the request paths
// expected below carry it without braces.
const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");

// Gives an asset that looks as if it had been read from the service: the setters mark the fields
// they touch, so the marks are cleared last. After that, only what a test sets itself counts as
// changed.
Qorm::AssetData storedAsset(int id)
{
    Qorm::AssetData asset;
    asset.setAssetID(id);
    asset.setComments(QStringLiteral("old"));
    asset.clearDirty();
    return asset;
}

} // namespace

// Media-space users, assets, asset events and associations against the stand-in.
class TestMetadataAssetRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests and init() before each data row; neither
    // runs as a test of its own.
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void existenceChecksReadNoBody_data();
    void existenceChecksReadNoBody();
    void mediaSpaceUsers_data();
    void mediaSpaceUsers();
    void idLists_data();
    void idLists();

    void assetFetch();
    void createAssetEx_data();
    void createAssetEx();
    void updateAssetData_data();
    void updateAssetData();
    void assetEvents_data();
    void assetEvents();
    void associationsKeepReplyMarks();

private:
    // Shared by all tests in the class, so whatever one row routes or stores has to be gone before
    // the next; init() sees to that.
    TestMetadataService m_service;
};

void TestMetadataAssetRequests::initTestCase()
{
    // When a check fails in initTestCase(), Qt Test runs none of the test functions, so a service
    // that can't start gives one failure instead of one per row.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataAssetRequests::init()
{
    // Without this, the catch-all route of requestTargets() could answer later tests, and
    // requestCount() would include requests of earlier rows.
    m_service.reset();
}

// Each row pairs one client call with the exact list of "METHOD /path?query" texts it must cause.
// QVariant is the common return type, so calls that return a record or a list of records hand back
// an id or a size instead.
void TestMetadataAssetRequests::requestTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent

    QTest::newRow("media space delete") << Call([](Client &c) { return c.deleteMediaSpace(4, false); })
                                        << QStringList {"DELETE /mediaspaces/4"};
    // The flag adds a query item only when true; the row above, with false, expects the bare path
    // and not from_database=false.
    QTest::newRow("media space delete from database") << Call([](Client &c) { return c.deleteMediaSpace(4, true); })
                                                      << QStringList {"DELETE /mediaspaces/4?from_database=true"};
    QTest::newRow("media space users") << Call([](Client &c) { return c.getMediaSpaceUsers(3); })
                                       << QStringList {"GET /mediaspaces/3/users"};
    QTest::newRow("link users") << Call([](Client &c) { return c.linkUsersToMediaSpace(3, {"ada"}); })
                                << QStringList {"PUT /mediaspaces/3/users/add"};
    QTest::newRow("unlink users") << Call([](Client &c) { return c.unlinkUsersFromMediaSpace(3, {"ada"}); })
                                  << QStringList {"PUT /mediaspaces/3/users/remove"};

    // An id or uuid that can't name an asset is stopped in the client. These rows expect an empty
    // request list, and requestTargets() then also requires that no error was set.
    QTest::newRow("asset 0 sends nothing") << Call([](Client &c) { return c.getAsset(0).assetID(); }) << QStringList();
    QTest::newRow("asset by null uuid sends nothing")
        << Call([](Client &c) { return c.getAsset(QUuid()).assetID(); }) << QStringList();
    QTest::newRow("asset by uuid") << Call([](Client &c) { return c.getAsset(someUuid).assetID(); })
                                   << QStringList {"GET /assets/" + someUuidText};
    // Both keys are given here and the id decides: uuid plus 5 gives /assets/5. The next row has
    // id 0 and a null uuid, so nothing is left to ask for and no request goes out.
    QTest::newRow("fetch prefers the id") << Call([](Client &c) {
        Qorm::AssetData asset;
        return c.getAssetHelper(someUuid, 5, asset, false);
    }) << QStringList {"GET /assets/5"};
    QTest::newRow("fetch by null uuid is false") << Call([](Client &c) {
        Qorm::AssetData asset;
        return c.getAssetHelper(QUuid(), 0, asset, false);
    }) << QStringList();
    // Existence checks have the same guard as fetches, for -1 as well as for a null uuid. A usable
    // key adds checkexists=true to the ordinary asset path.
    QTest::newRow("exists -1 sends nothing") << Call([](Client &c) { return c.doesAssetExist(-1); }) << QStringList();
    QTest::newRow("exists 7") << Call([](Client &c) { return c.doesAssetExist(7); })
                              << QStringList {"GET /assets/7?checkexists=true"};
    QTest::newRow("exists by uuid") << Call([](Client &c) { return c.doesAssetExist(someUuid); })
                                    << QStringList {"GET /assets/" + someUuidText + "?checkexists=true"};
    QTest::newRow("exists by null uuid sends nothing")
        << Call([](Client &c) { return c.doesAssetExist(QUuid()); }) << QStringList();
    QTest::newRow("asset with query") << Call([](Client &c) {
        QByteArray reply;
        return c.getAsset(7, QUrlQuery("a=1"), reply);
    }) << QStringList {"GET /assets/7?a=1"};
    // Reserved characters inside a value must arrive escaped: & as %26, = as %3D, the space as %20
    // and # as %23. Sent raw, the & would begin a second parameter and the # would cut off the
    // rest as a fragment.
    QTest::newRow("query values stay values") << Call([](Client &c) {
        QUrlQuery query;
        query.addQueryItem("name", "a&b=c #d");
        QByteArray reply;
        return c.getAsset(7, query, reply);
    }) << QStringList {"GET /assets/7?name=a%26b%3Dc%20%23d"};
    // An empty query must leave no trailing question mark on the path.
    QTest::newRow("asset without query") << Call([](Client &c) {
        QByteArray reply;
        return c.getAsset(7, QUrlQuery(), reply);
    }) << QStringList {"GET /assets/7"};
    // This asset has both id 5 and a uuid, and the update goes by the uuid. That is the reverse of
    // getAssetHelper() above, which prefers the id.
    QTest::newRow("asset update by uuid") << Call([](Client &c) {
        Qorm::AssetData asset = storedAsset(5);
        asset.setUuid(someUuid);
        return c.updateAsset(asset);
    }) << QStringList {"PUT /assets/" + someUuidText};
    QTest::newRow("asset delete") << Call([](Client &c) { return c.deleteAsset(storedAsset(5)); })
                                  << QStringList {"DELETE /assets/5"};
    // The id -1 stands for an asset that has not been stored yet; assets created in
    // createAssetEx() start with the same value.
    QTest::newRow("asset create") << Call([](Client &c) { return c.createAsset(storedAsset(-1)); })
                                  << QStringList {"POST /assets"};
    QTest::newRow("location create") << Call([](Client &c) { return c.createMediaSpaceLocation({}); })
                                     << QStringList {"POST /mediaspaces/locations"};

    QTest::newRow("event list") << Call([](Client &c) { return c.getAssetEvents(8).size(); })
                                << QStringList {"GET /assets/8/events"};
    QTest::newRow("association by uuid") << Call([](Client &c) { return c.getAssetAssociation(someUuid).id(); })
                                         << QStringList {"GET /assets/associations/" + someUuidText};
    // The members are asked for as bare ids, so the reply can be a list of numbers; idLists()
    // covers how such lists are read.
    QTest::newRow("association members") << Call([](Client &c) { return c.getAssetAssociationMemberIds(2).size(); })
                                         << QStringList {"GET /assets/associations/2?ids_only=true"};
    QTest::newRow("association delete") << Call([](Client &c) { return c.deleteAssetAssociation(2); })
                                        << QStringList {"DELETE /assets/associations/2"};
    QTest::newRow("association delete by uuid") << Call([](Client &c) { return c.deleteAssetAssociation(someUuid); })
                                                << QStringList {"DELETE /assets/associations/" + someUuidText};
    QTest::newRow("association to asset") << Call([](Client &c) { return c.addAssetAssociationToAsset(5, 2); })
                                          << QStringList {"PUT /assets/5/associations/2"};
    QTest::newRow("association from asset") << Call([](Client &c) { return c.deleteAssetAssociationFromAsset(5, 2); })
                                            << QStringList {"DELETE /assets/5/associations/2"};
    // This call and the one in the next row share a path. Only ids_only=true tells the service
    // whether to send ids or whole associations.
    QTest::newRow("associations of asset, ids")
        << Call([](Client &c) { return c.getAssetsAssociatedToAsset(5).size(); })
        << QStringList {"GET /assets/5/associations?ids_only=true"};
    QTest::newRow("associations of asset") << Call([](Client &c) { return c.getAssetsAssociationsFomAsset(5).size(); })
                                           << QStringList {"GET /assets/5/associations"};
}

void TestMetadataAssetRequests::requestTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    // One catch-all answers each method and path with an empty list. For calls that expect another
    // kind of reply this may count as an error, which is why the error state is looked at only
    // when nothing was sent.
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    // The returned value is dropped; the rows of this test are judged by their requests.
    call(client);
    // The whole list is compared, so an extra request fails the row just as a missing or misspelt
    // one does.
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    if (sent.isEmpty())
        QVERIFY(!client.didError());
}

// The status alone decides the answer, for both overloads: 200 means the asset exists whatever the
// body holds, 404 means it does not.
void TestMetadataAssetRequests::existenceChecksReadNoBody_data()
{
    QTest::addColumn<bool>("byUuid");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("exists");
    QTest::newRow("id, not JSON") << false << 200 << true;
    QTest::newRow("uuid, not JSON") << true << 200 << true;
    QTest::newRow("id, missing") << false << 404 << false;
    QTest::newRow("uuid, missing") << true << 404 << false;
}

void TestMetadataAssetRequests::existenceChecksReadNoBody()
{
    QFETCH(bool, byUuid);
    QFETCH(int, status);
    QFETCH(bool, exists);
    // The byte 0xff can't occur in UTF-8, so this body is neither valid JSON nor a record. Any
    // attempt to parse it would show up as an error in the 200 rows.
    m_service.server().route("GET", "/assets/*", Reply::text(status, "\xff not a record"));
    Client client(m_service.port());
    QCOMPARE(byUuid ? client.doesAssetExist(someUuid) : client.doesAssetExist(7), exists);
    QCOMPARE(m_service.server().lastRequest().query, QString("checkexists=true"));
    // A body that is no record is never read, so it sets no "Invalid reply".
    QCOMPARE(client.getError().contains("Invalid reply"), false);
    // A missing asset is reported twice: the call returns false and the client is also left in the
    // error state by the 404.
    QCOMPARE(client.didError(), !exists);
}

// The list must arrive in the order given, neither sorted nor dropped: zoe stays before ada, and
// an empty list is still sent, as [].
void TestMetadataAssetRequests::mediaSpaceUsers_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("in the given order") << QStringList {"zoe", "ada"} << QByteArray(R"(["zoe","ada"])");
    QTest::newRow("empty list") << QStringList() << QByteArray("[]");
}

void TestMetadataAssetRequests::mediaSpaceUsers()
{
    QFETCH(QStringList, users);
    QFETCH(QByteArray, body);
    m_service.server().route("PUT", "/mediaspaces/*", Reply::json("true"));
    // The bare 3 among the names checks that elements which are not text are converted: the result
    // holds "3" in its place rather than skipping it.
    m_service.server().route("GET", "/mediaspaces/3/users", Reply::json(R"(["ada",3,"zoe"])"));
    m_service.server().route("GET", "/mediaspaces/4/users", Reply::json("", 500));
    Client client(m_service.port());
    QVERIFY(client.linkUsersToMediaSpace(3, users));
    // Both sides are compared as parsed values, so spacing in the JSON text does not matter but
    // the order of the names does.
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()), JSON::JSONToVariant(body));
    QVERIFY(client.unlinkUsersFromMediaSpace(3, users));
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()), JSON::JSONToVariant(body));
    QCOMPARE(client.getMediaSpaceUsers(3), QStringList({"ada", "3", "zoe"}));
    // A failed GET gives the same empty list as a media space without users. Only didError() tells
    // the two apart, so callers have to ask it.
    QCOMPARE(client.getMediaSpaceUsers(4), QStringList());
    QVERIFY(client.didError());
}

// Each element is converted to int in its place. [3,"x",5] gives 3, 0, 5: the text turns into 0
// instead of vanishing, so a caller may meet ids of 0.
void TestMetadataAssetRequests::idLists_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("text is 0, none skipped") << QByteArray(R"([3,"x",5])") << 200 << QList<int> {3, 0, 5};
    QTest::newRow("number texts convert") << QByteArray(R"(["7",8.0])") << 200 << QList<int> {7, 8};
    QTest::newRow("not a list") << QByteArray(R"({"a":1})") << 200 << QList<int>();
    // The body is a good list, but the status is 500, so its 1 must not be returned.
    QTest::newRow("failed") << QByteArray("[1]") << 500 << QList<int>();
}

void TestMetadataAssetRequests::idLists()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QList<int>, ids);
    // The wildcard covers both calls below, whose paths are /assets/5/associations and
    // /assets/associations/2, so both readers meet the same reply.
    m_service.server().route("GET", "/assets/*", Reply::json(reply, status));
    Client client(m_service.port());
    QCOMPARE(client.getAssetsAssociatedToAsset(5), ids);
    QCOMPARE(client.getAssetAssociationMemberIds(2), ids);
}

void TestMetadataAssetRequests::assetFetch()
{
    m_service.put("assets", 5, {{"uuid", someUuidText}, {"comment", "hello"}, {"asset_type", 3}});
    Client client(m_service.port());
    const Qorm::AssetData byId = client.getAsset(5);
    // This content type asks for the record as a serialized QVariant rather than as JSON text.
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), QByteArray("application/x-qvariant"));
    QCOMPARE(byId.assetID(), 5);
    QCOMPARE(byId.comments(), QString("hello"));
    // Fields read from a reply must not count as the caller's changes, or the next update would
    // send the whole asset back.
    QVERIFY(!byId.isDirty());
    QCOMPARE(client.getAsset(someUuid).assetID(), 5);
    // Nothing is stored under 9. The failure arrives as an invalid asset, with the reason left in
    // the client's error state and status.
    QVERIFY(!client.getAsset(9).isValid());
    QVERIFY(client.didError());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

// createAssetEx() posts the asset, takes the id from the reply and reads the asset back. The last
// column shows how far it got: 2 requests when the id was accepted, 1 when the POST failed or its
// reply held no id above zero.
void TestMetadataAssetRequests::createAssetEx_data()
{
    QTest::addColumn<QByteArray>("postReply");
    QTest::addColumn<int>("postStatus");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("requests");
    QTest::newRow("read back") << QByteArray() << 200 << 200 << true << 1 << "stored" << 2;
    // An id has to be above zero. With the reply 0 the asset keeps its -1 and its comment "mine",
    // and no GET follows.
    QTest::newRow("reply 0 is no id") << QByteArray("0") << 200 << 200 << false << -1 << "mine" << 1;
    QTest::newRow("reply object is no id") << QByteArray(R"({"id":4})") << 200 << 200 << false << -1 << "mine" << 1;
    QTest::newRow("failed POST") << QByteArray() << 500 << 200 << false << -1 << "mine" << 1;
    // The asset exists on the service by now, so the call still returns true and hands over id 1.
    // The comment stays "mine" because nothing could be read back, and the error state tells the
    // caller so.
    QTest::newRow("failed read-back keeps the new id") << QByteArray() << 200 << 500 << true << 1 << "mine" << 2;
}

void TestMetadataAssetRequests::createAssetEx()
{
    QFETCH(QByteArray, postReply);
    QFETCH(int, postStatus);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, comment);
    QFETCH(int, requests);
    // A row with an empty reply and status 200 leaves the POST to the service itself, which gives
    // the first asset id 1. The status is tested too because the failed POST row also has an empty
    // reply.
    if (!postReply.isEmpty() || postStatus != 200)
        m_service.server().route("POST", "/assets", Reply::json(postReply, postStatus));
    // What the service stores differs from what was sent, so the read-back shows.
    const QVariantMap stored {{"asset_id", 1}, {"comment", "stored"}};
    // The read-back asks for a serialized QVariant, so the scripted reply has to be in that form
    // and carry the matching content type.
    m_service.server().route(
        "GET", "/assets/*", Reply::text(readStatus, Util::qvariantToByteArray(stored), Util::QVariantContentType));
    Client client(m_service.port());
    Qorm::AssetData asset;
    asset.setComments("mine");
    QCOMPARE(client.createAssetEx(asset), result);
    QCOMPARE(asset.assetID(), id);
    QCOMPARE(asset.comments(), comment);
    QCOMPARE(m_service.server().requestCount(), requests);
    // Two cases set an error: the creation was refused, or it worked and only the read-back
    // failed. In the second, result and error are both true.
    QCOMPARE(client.didError(), !result || readStatus != 200);
}

// updateAssetData() can need two requests: a POST that uploads a new picture, then a PUT with the
// remaining changed fields. The rows vary what is marked and how the upload ends, and check which
// requests go out and whether the thumbnail mark survives.
void TestMetadataAssetRequests::updateAssetData_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<bool>("newPicture");
    QTest::addColumn<QString>("thumbnailId"); // set (and so marked) without a picture
    QTest::addColumn<bool>("newComment");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("putKeys"); // the changed keys of the PUT
    QTest::addColumn<bool>("thumbnailMarked"); // afterwards

    // The id is checked before the upload, so even a new picture is not sent, and the mark stays.
    QTest::newRow("id 0 sends nothing") << 0 << true << QString() << true << 200 << false << QStringList()
                                        << QStringList() << true;
    // The upload already covers the one change, so an empty PUT is saved and the upload's outcome
    // is the result.
    QTest::newRow("picture only: no PUT") << 5 << true << QString() << false << 200 << true
                                          << QStringList {"POST /thumbnail/asset/5"} << QStringList() << false;
    QTest::newRow("picture and comment") << 5 << true << QString() << true << 200 << true
                                         << QStringList {"POST /thumbnail/asset/5", "PUT /assets/5"}
                                         << QStringList {"comment"} << false;
    // An id set by hand has no picture to upload, so it travels as an ordinary field, and the PUT
    // carries both thumbnail and thumbnail_path.
    QTest::newRow("marked id without picture goes in the PUT")
        << 5 << false << "abc.png" << false << 200 << true << QStringList {"PUT /assets/5"}
        << QStringList {"thumbnail", "thumbnail_path"} << false;
    // With nothing marked the PUT goes out all the same, without any changed key. Only a
    // successful upload that leaves nothing else to send suppresses it.
    QTest::newRow("nothing marked still sends")
        << 5 << false << QString() << false << 200 << true << QStringList {"PUT /assets/5"} << QStringList() << false;
    QTest::newRow("failed upload alone fails, mark kept")
        << 5 << true << QString() << false << 500 << false << QStringList {"POST /thumbnail/asset/5"} << QStringList()
        << true;
    // The comment is stored although the picture is not, and the PUT decides the result: true. The
    // caller learns of the lost picture from the mark that stays on the thumbnail, not from the
    // return value.
    QTest::newRow("failed upload: the rest goes, mark kept")
        << 5 << true << QString() << true << 500 << true << QStringList {"POST /thumbnail/asset/5", "PUT /assets/5"}
        << QStringList {"comment"} << true;
    // A 204 has no body and so no thumbnail id. It is treated like a failed upload: result false,
    // mark kept.
    QTest::newRow("upload without id: mark kept") << 5 << true << QString() << false << 204 << false
                                                  << QStringList {"POST /thumbnail/asset/5"} << QStringList() << true;
}

void TestMetadataAssetRequests::updateAssetData()
{
    QFETCH(int, assetId);
    QFETCH(bool, newPicture);
    QFETCH(QString, thumbnailId);
    QFETCH(bool, newComment);
    QFETCH(int, uploadStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, putKeys);
    QFETCH(bool, thumbnailMarked);
    m_service.put("assets", 5, {{"comment", "old"}});
    if (uploadStatus != 200)
        m_service.server().route("POST", "/thumbnail/*", Reply::json("", uploadStatus));
    Client client(m_service.port());
    Qorm::AssetData asset = storedAsset(assetId);
    // A known earlier id, cleared of its mark, lets the checks at the end tell an id that was
    // replaced from one that was left alone.
    asset.setThumbnailID("before.png");
    asset.clearDirty();
    if (newPicture)
        asset.setThumbnail(MetadataTest::picture());
    if (!thumbnailId.isEmpty())
        asset.setThumbnailID(thumbnailId);
    if (newComment)
        asset.setComments("new");
    QCOMPARE(client.updateAssetData(asset), result);
    const QList<TestHttp::Request> requests = m_service.server().requests();
    QCOMPARE(MetadataTest::targets(requests), sent);
    for (const TestHttp::Request &request : requests) {
        if (request.method != "PUT")
            continue;
        // Keys starting with asset_type and the asset_id are left out of the comparison, so the
        // rows list just the changed fields. QVariantMap is sorted by key, so the order is fixed,
        // with thumbnail ahead of thumbnail_path.
        QStringList keys;
        const QVariantMap body = MetadataTest::bodyOf(request).toMap();
        for (const QString &key : body.keys()) {
            if (!key.startsWith("asset_type") && key != "asset_id")
                keys.append(key);
        }
        QCOMPARE(keys, putKeys);
    }
    QCOMPARE(asset.isDirty(Qorm::AssetThumbnail), thumbnailMarked);
    if (assetId <= 0)
        QVERIFY(client.getError().contains("invalid asset id"));
    // No empty id is ever stored; a stored picture's id is.
    if (newPicture && uploadStatus == 200 && assetId > 0)
        QVERIFY(asset.thumbnailID().endsWith(".png") && asset.thumbnailID() != "before.png");
    else if (newPicture)
        QCOMPARE(asset.thumbnailID(), QString("before.png"));
    // A PUT that went through clears the marks of what it sent. Were the comment still marked, the
    // next update would send it again.
    if (result && !sent.isEmpty() && sent.last().startsWith("PUT"))
        QCOMPARE(asset.isDirty(Qorm::AssetComments), false);
}

// The two calls differ in address and in how they take the reply. createAssetEvent() posts to the
// event's own asset, 4, while addAssetEvent() posts to the asset passed in, 9.
void TestMetadataAssetRequests::assetEvents_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply"); // empty: the stored event
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("user");
    // The stored event in the reply has no comment. Creating replaces the whole event, so "mine"
    // becomes empty; adding reads over the event, so in the next row "mine" survives while the
    // user turns from "me" to "ada".
    QTest::newRow("create replaces the event") << false << 200 << QByteArray() << true << "/assets/4/events"
                                               << ""
                                               << "ada";
    QTest::newRow("add reads into the event") << true << 200 << QByteArray() << true << "/assets/9/events"
                                              << "mine"
                                              << "ada";
    QTest::newRow("create fails") << false << 500 << QByteArray() << false << "/assets/4/events"
                                  << "mine"
                                  << "me";
    QTest::newRow("add fails") << true << 500 << QByteArray() << false << "/assets/9/events"
                               << "mine"
                               << "me";
    // A 200 reply that is not the stored event leaves the caller's event as it was.
    QTest::newRow("create, reply is a page")
        << false << 200 << QByteArray("<html>busy</html>") << false << "/assets/4/events"
        << "mine"
        << "me";
    QTest::newRow("add, reply is an error object")
        << true << 200 << QByteArray(R"({"error":{"message":"no"}})") << false << "/assets/9/events"
        << "mine"
        << "me";
}

void TestMetadataAssetRequests::assetEvents()
{
    QFETCH(bool, add);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, result);
    QFETCH(QString, path);
    QFETCH(QString, comment);
    QFETCH(QString, user);
    // The default reply differs from the sent event in id, type and user, so each can be seen to
    // change. The type's text comes from the conversion function, so the test does not depend on
    // its spelling.
    if (reply.isEmpty())
        reply = R"({"event_id":31,"event_type":")" + Qorm::assetEventTypeToString(Qorm::AssetEventScan).toUtf8()
            + R"(","user":"ada"})";
    m_service.server().route("POST", "/assets/*", Reply::json(reply, status));
    Client client(m_service.port());
    Qorm::AssetEventData event(Qorm::AssetEventIngest, 4, "me", "name", "mine", QDateTime());
    QCOMPARE(add ? client.addAssetEvent(9, event) : client.createAssetEvent(event), result);
    QCOMPARE(m_service.server().lastRequest().path, path);
    // This looks at the recorded request, because by now the event itself may hold the reply's
    // values and no longer shows what was sent.
    QCOMPARE(
        MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("comment").toString(), QString("mine"));
    QCOMPARE(event.comments(), comment);
    QCOMPARE(event.user(), user);
    // An event that was not stored keeps -1, the id it had before the call.
    QCOMPARE(event.eventID(), result ? 31 : -1);
    QCOMPARE(event.eventType(), result ? Qorm::AssetEventScan : Qorm::AssetEventIngest);
    QCOMPARE(client.didError(), !result);
}

// Unlike a fetched asset, an association keeps the marks of the fields read from a reply. After a
// create, the next update therefore sends the uuid, name and members back; the marks go once that
// PUT succeeds.
void TestMetadataAssetRequests::associationsKeepReplyMarks()
{
    // The reply's name "set" differs from the "mine" that was sent, so the PUT further down shows
    // that the reply's value was taken over.
    m_service.server().route("POST", "/assets/associations",
        Reply::json(R"({"asset_collection_id":6,"asset_collection_uuid":")" + someUuidText.toUtf8()
            + R"(","name":"set","members":[{"asset_id":5}]})"));
    m_service.server().route("PUT", "/assets/associations/*", Reply::json("true"));
    m_service.server().route("GET", "/assets/5/associations",
        Reply::json(R"([{"asset_collection_id":6,"name":"set"},{"asset_collection_id":7}])"));
    Client client(m_service.port());
    client.enabledLogging(true);
    Qorm::AssetCollectionData association;
    association.setName("mine");
    QVERIFY(client.createAssetAssociation(association));
    QCOMPARE(association.id(), 6);
    QVERIFY(association.isDirty(Qorm::AssetCollectionUuid) && association.isDirty(Qorm::AssetCollectionName)
        && association.isDirty(Qorm::AssetCollectionMembers));

    // The capture starts after the create, so the count below sees the messages of the update
    // alone.
    MessageCapture capture;
    QVERIFY(client.updateAssetAssociation(association));
    QCOMPARE(capture.texts(QtDebugMsg).filter("API::updateAssetAssociation:").size(), 2);
    const QVariantMap body = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    // The association has a uuid as well by now, yet the update is addressed by id 6.
    QCOMPARE(m_service.server().lastRequest().path, QString("/assets/associations/6"));
    QCOMPARE(body.value("name").toString(), QString("set"));
    QVERIFY(body.contains("members") && body.contains("asset_collection_uuid"));
    QVERIFY(!association.isDirty());

    const QList<Qorm::AssetCollectionData> listed = client.getAssetsAssociationsFomAsset(5);
    QCOMPARE(listed.size(), 2);
    // Listed associations keep their marks too, so updating one straight after listing it would
    // send its name.
    QVERIFY(listed.first().isDirty(Qorm::AssetCollectionName));
    QCOMPARE(listed.last().id(), 7);
}

// The test class is declared in this .cpp, so the code moc makes for its Q_OBJECT has to be
// included here, after the class.
QTEST_MAIN(TestMetadataAssetRequests)
#include "tst_metadataassetrequests.moc"
