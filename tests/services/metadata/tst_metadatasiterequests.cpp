#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/base/SiteData.h"
#include "records/storage/EndPointData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

using Call = std::function<QVariant(Client &)>;

const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");
const QString zeroUuidText = QStringLiteral("00000000-0000-0000-0000-000000000000");

Qorm::SiteData site(int id, const QString &label)
{
    Qorm::SiteData result;
    result.setDatabaseId(id);
    if (id > 0)
        result.setUuid(someUuid);
    result.setName(QStringLiteral("site-") + label);
    result.setLabel(label);
    return result;
}

Qorm::EndPointData endPoint(int id)
{
    Qorm::EndPointData result;
    result.setDatabaseId(id);
    result.setLabel(QStringLiteral("Upload"));
    result.setType(Qorm::EndPointHttp);
    return result;
}

QVariantMap storedSite(const QString &name, const QString &label)
{
    return {{"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name}, {"label", label}};
}

} // namespace

// Sites and transfer end points against the stand-in.
class TestMetadataSiteRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void labels_data();
    void labels();
    void create_data();
    void create();
    void pingKeepsMarks();
    void siteByName_data();
    void siteByName();
    void storedRoundTrip();

private:
    TestMetadataService m_service;
};

void TestMetadataSiteRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataSiteRequests::init()
{
    m_service.reset();
    m_service.setIdKey("sites", "site_id");
    m_service.setIdKey("endpoints", "endpoint_id");
    m_service.setPostAnswersRecord("sites", true);
    m_service.setPostAnswersRecord("endpoints", true);
}

void TestMetadataSiteRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent

    QTest::newRow("create site") << Call([](Client &c) {
        Qorm::SiteData created = site(-1, "London");
        return c.createSite(created);
    }) << QStringList {"POST /sites"};
    QTest::newRow("update site") << Call([](Client &c) {
        Qorm::SiteData stored = site(3, "London");
        return c.updateSite(stored);
    }) << QStringList {"PUT /sites/3"};
    QTest::newRow("update site 0 sends nothing") << Call([](Client &c) {
        Qorm::SiteData unstored = site(0, "London");
        return c.updateSite(unstored);
    }) << QStringList();
    QTest::newRow("ping") << Call([](Client &c) { return c.pingSite(site(3, "London")); })
                          << QStringList {"PUT /sites/3/ping"};
    QTest::newRow("delete site record") << Call([](Client &c) { return c.deleteSite(site(3, "London")); })
                                        << QStringList {"DELETE /sites/3"};
    QTest::newRow("delete site id") << Call([](Client &c) { return c.deleteSite(4); })
                                    << QStringList {"DELETE /sites/4"};
    QTest::newRow("delete site uuid") << Call([](Client &c) { return c.deleteSite(someUuid); })
                                      << QStringList {"DELETE /sites/" + someUuidText};
    QTest::newRow("delete site null uuid sends nothing")
        << Call([](Client &c) { return c.deleteSite(QUuid()); }) << QStringList();
    QTest::newRow("site") << Call([](Client &c) { return c.getSite(3).isValid(); }) << QStringList {"GET /sites/3"};
    QTest::newRow("site 0 sends nothing") << Call([](Client &c) { return c.getSite(0).isValid(); }) << QStringList();
    QTest::newRow("site by uuid") << Call([](Client &c) { return c.getSite(someUuid).isValid(); })
                                  << QStringList {"GET /sites/" + someUuidText};
    QTest::newRow("site by null uuid sends nothing")
        << Call([](Client &c) { return c.getSite(QUuid()).isValid(); }) << QStringList();
    QTest::newRow("all sites") << Call([](Client &c) { return c.getAllSites().size(); }) << QStringList {"GET /sites"};
    QTest::newRow("site by name lists all")
        << Call([](Client &c) { return c.getSiteByName("a b&c=d#e").isValid(); }) << QStringList {"GET /sites"};
    QTest::newRow("local site") << Call([](Client &c) { return c.getLocalSite().isValid(); })
                                << QStringList {"GET /sites/local"};
    QTest::newRow("create end point") << Call([](Client &c) {
        Qorm::EndPointData created = endPoint(-1);
        return c.createEndPoint(created);
    }) << QStringList {"POST /endpoints"};
    QTest::newRow("update end point") << Call([](Client &c) {
        Qorm::EndPointData stored = endPoint(5);
        return c.updateEndPoint(stored);
    }) << QStringList {"PUT /endpoints/5"};
    QTest::newRow("delete end point record")
        << Call([](Client &c) { return c.deleteEndPoint(endPoint(5)); }) << QStringList {"DELETE /endpoints/5"};
    QTest::newRow("delete end point id") << Call([](Client &c) { return c.deleteEndPoint(6); })
                                         << QStringList {"DELETE /endpoints/6"};
    QTest::newRow("delete end point uuid") << Call([](Client &c) { return c.deleteEndPoint(someUuid); })
                                           << QStringList {"DELETE /endpoints/" + someUuidText};
    QTest::newRow("end point") << Call([](Client &c) { return c.getEndPoint(5).isValid(); })
                               << QStringList {"GET /endpoints/5"};
    QTest::newRow("end point -1 sends nothing")
        << Call([](Client &c) { return c.getEndPoint(-1).isValid(); }) << QStringList();
    QTest::newRow("end point by uuid") << Call([](Client &c) { return c.getEndPoint(someUuid).isValid(); })
                                       << QStringList {"GET /endpoints/" + someUuidText};
    QTest::newRow("all end points") << Call([](Client &c) { return c.getAllEndPoints().size(); })
                                    << QStringList {"GET /endpoints"};
}

void TestMetadataSiteRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
}

void TestMetadataSiteRequests::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("labels");
    const QString braced = someUuid.toString();
    QTest::newRow("create site") << Call([](Client &c) {
        Qorm::SiteData created = site(-1, "London");
        return c.createSite(created);
    }) << QStringList {"API::createSite:"};
    QTest::newRow("update site") << Call([](Client &c) {
        Qorm::SiteData stored = site(3, "London");
        return c.updateSite(stored);
    }) << QStringList {"API::updateSite:"};
    QTest::newRow("ping") << Call([](Client &c) { return c.pingSite(site(3, "London")); })
                          << QStringList {"API::pingSite:"};
    QTest::newRow("delete site") << Call([](Client &c) { return c.deleteSite(someUuid); })
                                 << QStringList {"API::deleteSite:"};
    QTest::newRow("site 0 still logs") << Call([](Client &c) { return c.getSite(0).isValid(); })
                                       << QStringList {"API::getSite:"};
    QTest::newRow("site by uuid, braced")
        << Call([](Client &c) { return c.getSite(someUuid).isValid(); }) << QStringList {"API:getSite: " + braced};
    QTest::newRow("all sites: none") << Call([](Client &c) { return c.getAllSites().size(); }) << QStringList();
    QTest::newRow("site by name: none") << Call([](Client &c) { return c.getSiteByName("x").isValid(); })
                                        << QStringList();
    QTest::newRow("local site") << Call([](Client &c) { return c.getLocalSite().isValid(); })
                                << QStringList {"API:getLocalSite:"};
    QTest::newRow("create end point") << Call([](Client &c) {
        Qorm::EndPointData created = endPoint(-1);
        return c.createEndPoint(created);
    }) << QStringList {"API::createEndPoint:"};
    QTest::newRow("update end point") << Call([](Client &c) {
        Qorm::EndPointData stored = endPoint(5);
        return c.updateEndPoint(stored);
    }) << QStringList {"API::updateEndPoint:"};
    QTest::newRow("delete end point") << Call([](Client &c) { return c.deleteEndPoint(5); })
                                      << QStringList {"API::deleteEndPoint:"};
    QTest::newRow("end point") << Call([](Client &c) { return c.getEndPoint(5).isValid(); })
                               << QStringList {"API::getEndPoint:"};
    QTest::newRow("end point by uuid, braced") << Call([](Client &c) { return c.getEndPoint(someUuid).isValid(); })
                                               << QStringList {"API:getEndPoint: " + braced};
    QTest::newRow("all end points: none")
        << Call([](Client &c) { return c.getAllEndPoints().size(); }) << QStringList();
}

// With logging on each request writes its label; with it off nothing.
void TestMetadataSiteRequests::labels()
{
    QFETCH(Call, call);
    QFETCH(QStringList, labels);
    Client client(m_service.port());
    QCOMPARE(MetadataTest::loggedLabels([&] { call(client); }), QStringList());
    client.enabledLogging(true);
    QCOMPARE(MetadataTest::loggedLabels([&] { call(client); }), labels);
}

void TestMetadataSiteRequests::create_data()
{
    QTest::addColumn<bool>("isEndPoint");
    QTest::addColumn<Reply>("reply"); // empty body: the stand-in's own
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("site stored, marks cleared") << false << Reply() << true << 1 << false;
    QTest::newRow("site reply without site_id")
        << false << Reply::json(R"({"uuid":")" + someUuidText.toUtf8() + R"(","label":"Other"})") << false << -1
        << true;
    QTest::newRow("site POST failed") << false << Reply::json("{}", 500) << false << -1 << true;
    QTest::newRow("end point stored, marks kept") << true << Reply() << true << 1 << true;
    QTest::newRow("end point reply without type: untouched")
        << true << Reply::json(R"({"endpoint_id":4,"uuid":")" + someUuidText.toUtf8() + R"("})") << false << -1 << true;
    QTest::newRow("end point POST failed") << true << Reply::json("{}", 500) << false << -1 << true;
}

void TestMetadataSiteRequests::create()
{
    QFETCH(bool, isEndPoint);
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(bool, dirty);
    if (!reply.body.isEmpty())
        m_service.server().route("POST", isEndPoint ? "/endpoints" : "/sites", reply);
    Client client(m_service.port());
    if (isEndPoint) {
        Qorm::EndPointData created = endPoint(-1);
        QCOMPARE(client.createEndPoint(created), result);
        QCOMPARE(created.databaseId(), id);
        QCOMPARE(created.isDirty(), dirty);
    } else {
        Qorm::SiteData created = site(-1, "London");
        QCOMPARE(client.createSite(created), result);
        QCOMPARE(created.databaseId(), id);
        QCOMPARE(created.isDirty(), dirty);
        if (reply.status != 200)
            QCOMPARE(created.label(), QString("London"));
    }
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("label").toString(),
        isEndPoint ? QString("Upload") : QString("London"));
}

// A ping sends the site's identity and changes, and changes nothing of the caller's.
void TestMetadataSiteRequests::pingKeepsMarks()
{
    m_service.put("sites", 3, storedSite("lon", "London"));
    Client client(m_service.port());
    Qorm::SiteData pinged = site(3, "London");
    pinged.clearDirty();
    pinged.setConnected(true);
    QVERIFY(client.pingSite(pinged));
    const QVariantMap sent = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QCOMPARE(sent.value("site_id").toInt(), 3);
    QCOMPARE(sent.value("uuid").toString(), someUuidText);
    QVERIFY(sent.contains("connected"));
    QVERIFY(!sent.contains("label"));
    QVERIFY(pinged.isDirty());

    m_service.server().route("PUT", "/sites/*", Reply::json("{}", 500));
    QVERIFY(!client.pingSite(pinged));
}

void TestMetadataSiteRequests::siteByName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name"); // of the site found; empty: none
    QTest::newRow("label, other case") << "london"
                                       << "lon-1";
    QTest::newRow("first of two that differ in case") << "LONDON"
                                                      << "lon-1";
    QTest::newRow("delimiters in the label") << "A b&c=d#e"
                                             << "odd";
    QTest::newRow("a name is no label") << "par" << QString();
    QTest::newRow("none") << "Berlin" << QString();
}

void TestMetadataSiteRequests::siteByName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    m_service.put("sites", 1, storedSite("par", "Paris"));
    m_service.put("sites", 2, storedSite("lon-1", "London"));
    m_service.put("sites", 3, storedSite("lon-2", "LONDON"));
    m_service.put("sites", 4, storedSite("odd", "a B&c=d#e"));
    Client client(m_service.port());
    const Qorm::SiteData found = client.getSiteByName(text);
    QCOMPARE(found.name(), name);
    QCOMPARE(found.isValid(), !name.isEmpty());
    QVERIFY(!found.isDirty());

    m_service.server().route("GET", "/sites", Reply::json("[]", 500));
    QVERIFY(!client.getSiteByName(text).isValid());
    QCOMPARE(client.getHttpStatusCode(), 500);
}

// What is created can be read by id, UUID and as the local site, listed and deleted again.
void TestMetadataSiteRequests::storedRoundTrip()
{
    Client client(m_service.port());
    Qorm::SiteData created = site(-1, "London");
    created.setIsLocal(true);
    QVERIFY(client.createSite(created));
    const QUuid uuid = created.uuid();
    QVERIFY(!uuid.isNull());
    m_service.server().route(
        "GET", "/sites/local", Reply::json(JSON::VariantToJSON(m_service.record("sites", created.databaseId()))));
    for (const Qorm::SiteData &read :
        {client.getSite(created.databaseId()), client.getSite(uuid), client.getLocalSite()}) {
        QCOMPARE(read.uuid(), uuid);
        QCOMPARE(read.label(), QString("London"));
        QVERIFY(read.isLocal());
        QVERIFY(!read.isDirty());
    }
    created.setLabel("Londres");
    QVERIFY(client.updateSite(created));
    QVERIFY(!created.isDirty());
    QCOMPARE(client.getAllSites().first().label(), QString("Londres"));
    QVERIFY(client.deleteSite(uuid));
    QVERIFY(client.getAllSites().isEmpty());
    QVERIFY(!client.getSite(uuid).isValid());
    QCOMPARE(client.getHttpStatusCode(), 404);

    Qorm::EndPointData point = endPoint(-1);
    QVERIFY(client.createEndPoint(point));
    QCOMPARE(client.getEndPoint(point.uuid()).type(), Qorm::EndPointHttp);
    QCOMPARE(client.getEndPoint(point.databaseId()).label(), QString("Upload"));
    QCOMPARE(client.getAllEndPoints().size(), 1);
    QVERIFY(client.deleteEndPoint(point));
    QVERIFY(client.getAllEndPoints().isEmpty());
}

QTEST_GUILESS_MAIN(TestMetadataSiteRequests)
#include "tst_metadatasiterequests.moc"
