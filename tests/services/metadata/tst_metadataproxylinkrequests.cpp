/*
 * Checks how the metadata client's proxy link and location calls behave on the wire, against a
 * local test service that logs the requests it receives and answers with fixed replies or from its
 * own records. A data function fills a table; the test function of the same name fetches one row,
 * prepares the service, runs a client on the service's port and compares results and requests. The
 * service object is shared by the tests and reset before each row, so a row can count on an empty
 * store and an empty request log.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/proxies/ProxyLinkData.h"
#include "services/metadata/ClipReplyReaders.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

// Builds a link whose type and width are fixed at editing and 960, values that linksRoundTrip
// reads back to see that they survive storing.
Qorm::ProxyLinkData link(int clipId, const QString &space, const QString &file)
{
    Qorm::ProxyLinkData link;
    link.clipId = clipId;
    link.mediaSpaceName = space;
    link.proxyFileName = file;
    link.proxyType = Media::ProxyTypeEditing;
    link.proxyWidth = 960;
    return link;
}

// Reduces links to their file names in list order, so one comparison covers count, order and
// content.
QStringList files(const QList<Qorm::ProxyLinkData> &links)
{
    QStringList names;
    for (const Qorm::ProxyLinkData &link : links)
        names.append(link.proxyFileName);
    return names;
}

} // namespace

// Proxy links and locations of clips against the stand-in.
class TestMetadataProxyLinkRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void mediaSpaceNameStaysOneItem_data();
    void mediaSpaceNameStaysOneItem();
    void linkReplies_data();
    void linkReplies();
    void createLeavesLinkAlone_data();
    void createLeavesLinkAlone();
    void linksRoundTrip();

private:
    TestMetadataService m_service;
};

void TestMetadataProxyLinkRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// Qt Test runs this before each data row. mediaSpaceNameStaysOneItem stores links on clip 7 and
// leaves other.mov behind, so without the reset the next row would find extra links.
void TestMetadataProxyLinkRequests::init()
{
    m_service.reset();
}

void TestMetadataProxyLinkRequests::requestTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("labels"); // with logging on

    QTest::newRow("locations") << Call([](Client &c) { return c.getClipProxyLinkData(7).size(); })
                               << "GET /clips/7/locations" << QStringList();
    QTest::newRow("create, the link's own clip id") << Call([](Client &c) {
        Qorm::ProxyLinkData l = link(7, "A", "p.mov");
        return c.createClipProxyLink(l);
    }) << "POST /clips/7/proxy_links" << QStringList {"API::createClipProxyLink:"};
    // An empty target stands for no request at all. The label is still expected, so logging must
    // not depend on the request being sent.
    QTest::newRow("create, clip id 0 refused") << Call([](Client &c) {
        Qorm::ProxyLinkData l = link(0, "A", "p.mov");
        return c.createClipProxyLink(l);
    }) << QString() << QStringList {"API::createClipProxyLink:"};
    QTest::newRow("all links") << Call([](Client &c) { return c.getClipProxyLinks(7).size(); })
                               << "GET /clips/7/proxy_links" << QStringList();
    QTest::newRow("links on a space") << Call([](Client &c) { return c.getClipProxyLinks(7, "Edit bay").size(); })
                                      << "GET /clips/7/proxy_links?media_space_name=Edit%20bay" << QStringList();
    QTest::newRow("delete all") << Call([](Client &c) { return c.deleteClipProxyLinks(7); })
                                << "DELETE /clips/7/proxy_links" << QStringList();
    QTest::newRow("delete on a space") << Call([](Client &c) { return c.deleteClipProxyLinks(7, "Edit bay"); })
                                       << "DELETE /clips/7/proxy_links?media_space_name=Edit%20bay" << QStringList();
}

void TestMetadataProxyLinkRequests::requestTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QString, target);
    QFETCH(QStringList, labels);
    // One route answers any method and path, so the request log and the labels alone decide the
    // row; the result of the call is ignored.
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    client.enabledLogging(true);
    MessageCapture capture;
    call(client);
    // Compares the whole request log: a second request fails the row as surely as a wrong target.
    QCOMPARE(
        MetadataTest::targets(m_service.server().requests()), target.isEmpty() ? QStringList() : QStringList {target});
    QCOMPARE(MetadataTest::labels(capture.debugs()), labels);
}

void TestMetadataProxyLinkRequests::mediaSpaceNameStaysOneItem_data()
{
    QTest::addColumn<QString>("space");
    // Sent raw, this ampersand would end the value at "Edit " and start a second query item; a raw
    // hash, as in the next row, would cut the query off after "Bay ".
    QTest::newRow("ampersand") << "Edit & grade";
    QTest::newRow("hash") << "Bay #2";
    QTest::newRow("equals") << "a=b";
    QTest::newRow("space and plus") << "Edit + bay";
    QTest::newRow("query of its own") << "x?media_space_name=y";
    QTest::newRow("non-ascii") << QString::fromUtf8("Bühne");
}

void TestMetadataProxyLinkRequests::mediaSpaceNameStaysOneItem()
{
    QFETCH(QString, space);
    Client client(m_service.port());
    Qorm::ProxyLinkData wanted = link(7, space, "wanted.mov");
    // The neighbouring space name begins with the wanted one, so matching by prefix or dropping
    // the filter would return other.mov as well.
    Qorm::ProxyLinkData other = link(7, space + "x", "other.mov");
    QVERIFY(client.createClipProxyLink(wanted));
    QVERIFY(client.createClipProxyLink(other));

    QCOMPARE(files(client.getClipProxyLinks(7, space)), QStringList {"wanted.mov"});
    QCOMPARE(m_service.server().lastRequest().queryItems().queryItems().size(), 1);
    QCOMPARE(
        m_service.server().lastRequest().queryItems().queryItemValue("media_space_name", QUrl::FullyDecoded), space);

    // The delete request is inspected before the next read, which would replace it as the last
    // request.
    QVERIFY(client.deleteClipProxyLinks(7, space));
    QCOMPARE(m_service.server().lastRequest().queryItems().queryItems().size(), 1);
    QCOMPARE(
        m_service.server().lastRequest().queryItems().queryItemValue("media_space_name", QUrl::FullyDecoded), space);
    QCOMPARE(files(client.getClipProxyLinks(7)), QStringList {"other.mov"});
}

void TestMetadataProxyLinkRequests::linkReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("links"); // the proxy file names read
    QTest::addColumn<QList<int>>("locations"); // the clip ids of the location records read

    QTest::newRow("one object: a list of one")
        << Reply::json(R"({"clip_id":7,"proxy_filename":"a.mov"})") << QStringList {"a.mov"} << QList<int> {7};
    QTest::newRow("three in array order") << Reply::json(
        R"([{"clip_id":3,"proxy_filename":"c"},{"clip_id":1,"proxy_filename":"a"},{"clip_id":2,"proxy_filename":"b"}])")
                                          << QStringList {"c", "a", "b"} << QList<int> {3, 1, 2};
    QTest::newRow("empty array") << Reply::json("[]") << QStringList() << QList<int>();
    QTest::newRow("not JSON: none") << Reply::json("<html>oops</html>") << QStringList() << QList<int>();
    QTest::newRow("empty body: none") << Reply::json("") << QStringList() << QList<int>();
    QTest::newRow("null: none") << Reply::json("null") << QStringList() << QList<int>();
    // A bare number still becomes one record, with an empty file name and clip id 0, whereas null
    // gives none.
    QTest::newRow("number: one default") << Reply::json("3") << QStringList {""} << QList<int> {0};
    // The body alone would give one record; the status 500 makes it none.
    QTest::newRow("failed") << Reply::json(R"([{"proxy_filename":"a"}])", 500) << QStringList() << QList<int>();
}

void TestMetadataProxyLinkRequests::linkReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, locations);
    // One wildcard route serves the same body to the plain, the filtered and the locations
    // request.
    m_service.server().route("GET", "/clips/*", reply);
    Client client(m_service.port());
    QCOMPARE(files(client.getClipProxyLinks(7)), links);
    QCOMPARE(files(client.getClipProxyLinks(7, "A")), links);
    QList<int> clipIds;
    for (const Qorm::ClipProxyLinkData &location : client.getClipProxyLinkData(7))
        clipIds.append(location.clipId);
    QCOMPARE(clipIds, locations);
}

void TestMetadataProxyLinkRequests::createLeavesLinkAlone_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("result");
    QTest::newRow("stored, the service's id") << Reply::json("42") << true;
    // The clip id 9 in the reply differs from the link's 7, so copying the reply into the caller's
    // link would show.
    QTest::newRow("stored, a record") << Reply::json(R"({"clip_id":9,"proxy_file_id":4})") << true;
    QTest::newRow("failed") << Reply::json("no", 500) << false;
}

void TestMetadataProxyLinkRequests::createLeavesLinkAlone()
{
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    m_service.server().route("POST", "/clips/*", reply);
    Client client(m_service.port());
    Qorm::ProxyLinkData created = link(7, "A", "p.mov");
    const QVariant before = created.toJSON();
    QCOMPARE(client.createClipProxyLink(created), result);
    QCOMPARE(created.toJSON(), before);
    // The sent body has been through JSON text, so the snapshot takes the same trip and both sides
    // hold the value types a parser gives.
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()), JSON::JSONToVariant(JSON::VariantToJSON(before)));
}

void TestMetadataProxyLinkRequests::linksRoundTrip()
{
    m_service.put("clips", 7, {{"clipname", "Interview"}});
    Client client(m_service.port());
    for (Qorm::ProxyLinkData l : {link(7, "A", "a.mov"), link(7, "B & C", "b.mov"), link(8, "A", "other.mov")})
        QVERIFY(client.createClipProxyLink(l));

    const QList<Qorm::ProxyLinkData> all = client.getClipProxyLinks(7);
    QCOMPARE(files(all), QStringList({"a.mov", "b.mov"}));
    QCOMPARE(all.first().proxyType, Media::ProxyTypeEditing);
    QCOMPARE(all.first().proxyWidth, 960);
    QCOMPARE(all.last().mediaSpaceName, QString("B & C"));

    // Locations are grouped by clip: two links on clip 7 give one record holding both files.
    const QList<Qorm::ClipProxyLinkData> locations = client.getClipProxyLinkData(7);
    QCOMPARE(locations.size(), 1);
    QCOMPARE(locations.first().clipName, QString("Interview"));
    QCOMPARE(files(locations.first().proxyLocations), QStringList({"a.mov", "b.mov"}));
    QVERIFY(client.getClipProxyLinkData(9).isEmpty());

    QVERIFY(client.deleteClipProxyLinks(7, "B & C"));
    QCOMPARE(files(client.getClipProxyLinks(7)), QStringList {"a.mov"});
    QVERIFY(client.deleteClipProxyLinks(7));
    QVERIFY(client.getClipProxyLinks(7).isEmpty());
    // Clip 8 has a link on space A just as clip 7 had, so its survival shows that deleting goes by
    // clip id.
    QCOMPARE(files(client.getClipProxyLinks(8)), QStringList {"other.mov"});
}

// Runs without a GUI application. The moc include below is required because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestMetadataProxyLinkRequests)
#include "tst_metadataproxylinkrequests.moc"
