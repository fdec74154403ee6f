#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

using TestAdmin::Call;
using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

// Fixed, so that table rows can spell out the paths and replies that hold it. The client must send
// it without the braces.
const QUuid testUuid(QStringLiteral("{0c4f8e7a-6d3b-4b1e-9f2a-1e2d3c4b5a69}"));

// The build number stands both in its own field and in the file name, so the two have to change
// together. For example, ("zuredi", "3.2.0", "linux") gives "Qormzuredi-3.2.0-17.tar.gz"; the
// platform does not show in the name.
QVariantMap package(const QString &product, const QString &version, const QString &platform)
{
    return {{"product", product}, {"version", version}, {"build", "17"}, {"platform", platform},
        {"filename", QStringLiteral("Qorm%1-%2-17.tar.gz").arg(product, version)}};
}

// A null vendor stands for a type that belongs to no vendor. An entry with supported set to false
// is listed only when all types are asked for.
QVariantMap typePair(const QString &type, const QVariant &vendor, const QString &name, bool supported)
{
    return {{"type", type}, {"vendor", vendor}, {"name", name}, {"supported", supported}};
}

// The type goes under "mount_type" here, while typePair() uses "type" for the same kind of value.
// The property list stays empty, as the tests compare only name, type and vendor.
QVariantMap credentialForm(const QString &name, const QString &type, const QVariant &vendor)
{
    return {{"name", name}, {"mount_type", type}, {"vendor", vendor}, {"user_creatable", true},
        {"properties", QVariantList {}}};
}

} // namespace

// The admin client's mount-test, client-package and storage-type requests against the admin
// stand-in.
class TestAdminStorage : public AdminTestFixture
{
    Q_OBJECT

protected:
    // mountTestLifecycle() needs space 8 to exist and space 9 to be missing, so take care when
    // adding spaces.
    void seed() override
    {
        m_service.addMediaSpace({{"mediaspace_id", 8}, {"uuid", QUuid::createUuid().toString()}, {"name", "Wasabi"}});
        // The order counts: storageTypes() expects the Wasabi pair at index 1 and Glacier at index
        // 2. Glacier is the one unsupported entry, which makes the supported list one shorter than
        // the full one.
        m_service.setStorageTypes({typePair("smb", QVariant(), "SMB", true),
            typePair("generic_s3", "wasabi", "Wasabi S3", true), typePair("glacier", QVariant(), "Glacier", false)});
        // Two forms share generic_s3 and differ in vendor, with the Wasabi one first. A lookup
        // that ignored the vendor would therefore return the wrong form for VendorNone. There is
        // no NFS form, and credentialForms() uses that for its 404.
        m_service.setCredentialForms(
            {credentialForm("SMB", "smb", QVariant()), credentialForm("Wasabi S3", "generic_s3", "wasabi"),
                credentialForm("Generic S3", "generic_s3", QVariant())});
    }

private slots:
    void requests_data();
    void requests();
    void mountTestLifecycle();
    void mountTestReplies_data();
    void mountTestReplies();
    void clientPackages_data();
    void clientPackages();
    void clientPackagesFromAHost();
    void clientPackagesFromAHostFailures_data();
    void clientPackagesFromAHostFailures();
    void clientPackagesFromAHostCheckCertificates();
    void storageTypes();
    void storageTypeReplies_data();
    void storageTypeReplies();
    void credentialForms();
    void credentialFormReplies_data();
    void credentialFormReplies();
};

// Each row pairs one client call with the full list of request lines it may cause. An empty list
// means the client has to turn the argument down before anything is sent.
void TestAdminStorage::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("mount test") << Call([](StandInClient &c) { return c.testThirdPartyMount(8, false); })
                                << QStringList {"POST /mount/test/8"};
    QTest::newRow("mount test as administrator")
        << Call([](StandInClient &c) { return c.testThirdPartyMount(8, true); })
        << QStringList {"POST /mount/test/8?admin=true"};
    // The overload that takes a space must end in the same request as the plain id, 8 in both
    // cases.
    QTest::newRow("mount test of a space") << Call([](StandInClient &c) {
        Qorm::MediaSpaceData space;
        space.setMediaSpaceID(8);
        return c.testThirdPartyMount(space, true);
    }) << QStringList {"POST /mount/test/8?admin=true"};
    QTest::newRow("mount test of id 0") << Call([](StandInClient &c) { return c.testThirdPartyMount(0, true); })
                                        << QStringList();
    QTest::newRow("mount test of a space without id")
        << Call([](StandInClient &c) { return c.testThirdPartyMount(Qorm::MediaSpaceData(), false); }) << QStringList();
    QTest::newRow("read a mount test") << Call([](StandInClient &c) {
        return c.getThirdPartyMountTest(testUuid).isPresent();
    }) << QStringList {"GET /mount/test/0c4f8e7a-6d3b-4b1e-9f2a-1e2d3c4b5a69"};
    QTest::newRow("read the null mount test")
        << Call([](StandInClient &c) { return c.getThirdPartyMountTest(QUuid()).isPresent(); }) << QStringList();
    QTest::newRow("delete a mount test") << Call([](StandInClient &c) { return c.deleteThirdPartyMountTest(testUuid); })
                                         << QStringList {"DELETE /mount/test/0c4f8e7a-6d3b-4b1e-9f2a-1e2d3c4b5a69"};
    // A null address means the client's own host. The clientPackagesFromAHost tests cover a call
    // that names another one.
    QTest::newRow("client packages") << Call([](StandInClient &c) {
        return c.clientPackages(QHostAddress()).isPresent();
    }) << QStringList {"GET /clients"};
    QTest::newRow("supported types") << Call([](StandInClient &c) { return c.supportedStorageTypes().size(); })
                                     << QStringList {"GET /mediaspaces/types"};
    QTest::newRow("all types") << Call([](StandInClient &c) { return c.allStorageTypes().size(); })
                               << QStringList {"GET /mediaspaces/types?all=true"};
    // The first flag adds all=true, as this row and the next show. With the second flag false,
    // names=true stays out of the query.
    QTest::newRow("types and vendors") << Call([](StandInClient &c) {
        return c.storageTypesAndVendors(false, false).size();
    }) << QStringList {"GET /mediaspaces/types?vendors=true"};
    QTest::newRow("types and vendors, all")
        << Call([](StandInClient &c) { return c.storageTypesAndVendors(true, false).size(); })
        << QStringList {"GET /mediaspaces/types?vendors=true&all=true"};
    // The comparison is on text, so the parameter order vendors, names, all is part of what is
    // checked.
    QTest::newRow("all types and vendors with names")
        << Call([](StandInClient &c) { return c.allStorageTypesAndVendors().size(); })
        << QStringList {"GET /mediaspaces/types?vendors=true&names=true&all=true"};
    // VendorNone leaves the vendor parameter out altogether instead of sending it empty.
    QTest::newRow("credential form") << Call([](StandInClient &c) {
        return c.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeSmb, Qorm::VendorNone).name;
    }) << QStringList {"GET /mediaspaces/credentials?type=smb"};
    QTest::newRow("credential form of a vendor") << Call([](StandInClient &c) {
        return c.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeGenericS3, Qorm::VendorWasabi).name;
    }) << QStringList {"GET /mediaspaces/credentials?type=generic_s3&vendor=wasabi"};
    QTest::newRow("every credential form")
        << Call([](StandInClient &c) { return c.allSupportedStorageTypeCredentialsPropertyDescription().size(); })
        << QStringList {"GET /mediaspaces/credentials"};
}

// Compares the whole list of recorded requests, so a second request, such as a retry, fails the
// row just as a wrong path does.
void TestAdminStorage::requests()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    call(client);
    QCOMPARE(TestAdmin::targets(m_service.server().requests()), sent);
    // Even the POST that starts a mount test carries no body: the space id is in the path and the
    // administrator flag in the query. The last request is looked at only in rows that expect one.
    if (!sent.isEmpty())
        QVERIFY(m_service.server().lastRequest().body.isEmpty());
    else
        QVERIFY(!client.didError()); // a refused argument records nothing
}

void TestAdminStorage::mountTestLifecycle()
{
    StandInClient client(m_service.port());
    const QUuid test = client.testThirdPartyMount(8, true);
    QVERIFY(!test.isNull());
    // Ties the returned UUID to the service's own record, which shows that the client handed on
    // the id that was issued for space 8.
    QCOMPARE(m_service.mountTestSpace(test), 8);
    Maybe<Transfer::ConnectTestResult> read = client.getThirdPartyMountTest(test);
    QVERIFY(read.isPresent());
    QVERIFY(!read.value().complete);
    // Plays the service finishing its work. "complete" and "success" are separate: this test is
    // finished and has failed, and the client must report both along with the error text and the
    // 1500 ms.
    m_service.setMountTestResult(test,
        {{"complete", true}, {"success", false}, {"mount_error", "no_route"}, {"mount_error_text", "No route to host"},
            {"mount_time_ms", 1500}});
    read = client.getThirdPartyMountTest(test);
    QVERIFY(read.value().complete);
    QVERIFY(!read.value().success);
    QCOMPARE(read.value().mountErrorText, QStringLiteral("No route to host"));
    QCOMPARE(read.value().mountTimeMs, 1500);
    QVERIFY(client.deleteThirdPartyMountTest(test));
    QCOMPARE(m_service.mountTestCount(), 0);
    // Deleting twice is an error, not a silent success: the first call removed the test, so the
    // second gets a 404 and returns false.
    QVERIFY(!client.deleteThirdPartyMountTest(test));
    QCOMPARE(client.getHttpStatusCode(), 404);
    // A missing test reads as absent, which differs from the present but unfinished result seen
    // above.
    QVERIFY(client.getThirdPartyMountTest(test).isAbsent());
    QVERIFY(client.didError());
    // A space the service does not have.
    QVERIFY(client.testThirdPartyMount(9, false).isNull());
    QVERIFY(client.didError());
}

// The client has to find a UUID in the reply to the POST. A null UUID in the second column goes
// with an error in the third.
void TestAdminStorage::mountTestReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<bool>("error");
    QTest::newRow("a UUID text") << Reply::json(R"("0c4f8e7a-6d3b-4b1e-9f2a-1e2d3c4b5a69")") << testUuid << false;
    QTest::newRow("with braces") << Reply::json(R"("{0c4f8e7a-6d3b-4b1e-9f2a-1e2d3c4b5a69}")") << testUuid << false;
    // A reply that names no test is an invalid one.
    QTest::newRow("no UUID") << Reply::json(R"("pending")") << QUuid() << true;
    // The right UUID inside an object does not count: the reply itself has to be a JSON text.
    QTest::newRow("an object") << Reply::json(R"({"id":"0c4f8e7a-6d3b-4b1e-9f2a-1e2d3c4b5a69"})") << QUuid() << true;
    // The body alone would be accepted, so it is the status 500 that makes this row fail.
    QTest::newRow("failed") << Reply::json(R"("0c4f8e7a-6d3b-4b1e-9f2a-1e2d3c4b5a69")", 500) << QUuid() << true;
}

// Only the POST reply changes from row to row. The GET route always answers an empty object, so
// the second half expects the same in every row, also after a failed POST.
void TestAdminStorage::mountTestReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QUuid, uuid);
    QFETCH(bool, error);
    m_service.server().route("POST", "/mount/test/*", reply);
    m_service.server().route("GET", "/mount/test/*", Reply::json("{}"));
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QCOMPARE(client.testThirdPartyMount(8, false), uuid);
    // didError() speaks for the latest call, so it is compared before the next request goes out.
    QCOMPARE(client.didError(), error);
    // An empty object is a present result of default fields.
    const Maybe<Transfer::ConnectTestResult> read = client.getThirdPartyMountTest(testUuid);
    QVERIFY(read.isPresent());
    QVERIFY(!read.value().complete);
    QCOMPARE(read.value().mountTimeMs, 0);
}

// The stored value is a QVariant and not a list, so that a row can make the service answer
// something that is no list.
void TestAdminStorage::clientPackages_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("answered"); // a list came back; any other reply is an invalid one
    QTest::newRow("two") << QVariant(
        QVariantList {package("zuredi", "3.2.0", "linux"), package("browse", "3.1.0", "windows")})
                         << QStringList {"Qormzuredi-3.2.0-17.tar.gz", "Qormbrowse-3.1.0-17.tar.gz"} << true;
    // An empty list is a proper answer: present, with no error. Only the absent result stands for
    // a reply that could not be used.
    QTest::newRow("none") << QVariant(QVariantList()) << QStringList() << true;
    // One bare package is not taken as a list of one, although its fields are complete.
    QTest::newRow("an object") << QVariant(package("zuredi", "3.2.0", "linux")) << QStringList() << false;
    // Elements that cannot be read keep their place as default packages: 3 and "x" give two
    // entries with empty file names, and the call still counts as answered.
    QTest::newRow("elements that are no objects")
        << QVariant(QVariantList {3, "x"}) << QStringList {QString(), QString()} << true;
}

void TestAdminStorage::clientPackages()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, files);
    QFETCH(bool, answered);
    m_service.setClientPackages(stored);
    StandInClient client(m_service.port());
    const Maybe<QList<Qorm::ClientPackage>> packages = client.clientPackages(QHostAddress());
    QCOMPARE(packages.isPresent(), answered);
    QCOMPARE(client.didError(), !answered);
    // An absent result holds no list to walk through, so these rows end here, once the error text
    // is checked.
    if (!answered) {
        QCOMPARE(client.getError(), QString("Invalid reply"));
        return;
    }
    QStringList read;
    for (const Qorm::ClientPackage &entry : packages.value())
        read.append(entry.fileName);
    QCOMPARE(read, files);
    QVERIFY(!client.didError());
    // The same client has just had a good answer, so this also shows that an earlier success does
    // not hide a later refusal. QtTest runs all rows on one test object, hence the switch back at
    // the end.
    m_service.setRefusing(true);
    QVERIFY(client.clientPackages(QHostAddress()).isAbsent());
    QVERIFY(client.didError());
    m_service.setRefusing(false);
}

// The address passed in replaces the client's own for this one request, while user and password
// still come from the client. The closing checks make sure that its address, gateway and retry
// settings are as they were before the call.
void TestAdminStorage::clientPackagesFromAHost()
{
    m_service.setClientPackages(QVariantList {package("zuredi", "3.2.0", "linux")});
    // The client's own host refuses (nothing listens on 127.0.0.2); the one asked directly answers.
    StandInClient client(QHostAddress(QStringLiteral("127.0.0.2")), m_service.port(), "grace", "hunter2");
    client.setRetryEnabled(true);
    client.setUseGateway(true);
    const Maybe<QList<Qorm::ClientPackage>> packages = client.clientPackages(QHostAddress(QHostAddress::LocalHost));
    QVERIFY(packages.isPresent());
    QCOMPARE(packages.value().size(), 1);
    QCOMPARE(packages.value().at(0).product, Qorm::AppZuredi);
    QVERIFY(!client.didError());
    // Exactly one request in the plain form arrives, although retry and gateway are both switched
    // on.
    QCOMPARE(TestAdmin::targets(m_service.server().requests()), QStringList {"GET /clients"});
    QCOMPARE(
        m_service.server().lastRequest().header("Authorization"), "Basic " + QByteArray("grace:hunter2").toBase64());
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(client.useGateway());
    QVERIFY(client.isRetryEnabled());
}

// Three ways for the directly asked host to fail. Only the one that never answers may be reported
// as a time-out.
void TestAdminStorage::clientPackagesFromAHostFailures_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("timedOut");
    // "[]" would pass as an empty package list, so the absent result has to come from the status.
    QTest::newRow("503 is not retried") << Reply::json("[]", 503) << false;
    QTest::newRow("no answer within the client's time-out") << Reply::stall() << true;
    // The body is a valid list until it is cut off; nothing of it may be returned as if it were
    // complete.
    QTest::newRow("cut mid-reply") << Reply::closeMidReply(
        JSON::VariantToJSON(QVariantList {package("zuredi", "1", "linux")}))
                                   << false;
}

// Retry is switched on, yet a request to a named host is tried once only. The failure has to show
// in the error text and in a logged warning, both naming the path.
void TestAdminStorage::clientPackagesFromAHostFailures()
{
    QFETCH(Reply, reply);
    QFETCH(bool, timedOut);
    m_service.server().route("GET", "/clients", reply);
    StandInClient client(
        QHostAddress(QStringLiteral("127.0.0.2")), m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    client.setRetryEnabled(true);
    // If the client did retry, this would keep it from waiting in between, and the request count
    // below would show the extra attempt.
    client.setSleeper([](int) {});
    client.setTimeout(1);
    MessageCapture capture;
    QVERIFY(client.clientPackages(QHostAddress(QHostAddress::LocalHost)).isAbsent());
    QVERIFY(client.didError());
    QCOMPARE(client.didTimeout(), timedOut);
    QVERIFY2(client.getError().startsWith("GET '/clients' failed."), qPrintable(client.getError()));
    QCOMPARE(m_service.server().requestCount(), 1);
    // Other warnings may be logged as well, so one line with the right beginning is enough.
    bool warned = false;
    for (const QString &line : capture.warnings())
        warned = warned || line.startsWith(QLatin1String("get: /clients failed"));
    QVERIFY2(warned, qPrintable(capture.warnings().join('\n')));
}

// The same client asks twice and only its SSL setting changes in between. The second call's
// success shows that the certificate, and not the host, user or data, stopped the first.
void TestAdminStorage::clientPackagesFromAHostCheckCertificates()
{
    m_service.setClientPackages(QVariantList {package("zuredi", "3.2.0", "linux")});
    // A user of its own: no connection that another test verified is at hand.
    m_service.addUser(3, "tls", "tls-pw");
    // Has to be paired with trustStandIn() at the end. The inner block destroys the client and the
    // message capture before trust is restored.
    distrustStandIn();
    {
        StandInClient client(QHostAddress(QStringLiteral("127.0.0.2")), m_service.port(), "tls", "tls-pw");
        MessageCapture quiet;
        QVERIFY(client.clientPackages(QHostAddress(QHostAddress::LocalHost)).isAbsent());
        QVERIFY(client.didError());
        QCOMPARE(m_service.server().requestCount(), 0); // the password never left
        client.setIgnoreSSLErrors(true);
        QVERIFY(client.clientPackages(QHostAddress(QHostAddress::LocalHost)).isPresent());
    }
    trustStandIn();
}

void TestAdminStorage::storageTypes()
{
    StandInClient client(m_service.port());
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(
        client.supportedStorageTypes(), (QList<Qorm::MediaSpaceType> {Qorm::SpaceTypeSmb, Qorm::SpaceTypeGenericS3}));
    QCOMPARE(client.allStorageTypes(),
        (QList<Qorm::MediaSpaceType> {Qorm::SpaceTypeSmb, Qorm::SpaceTypeGenericS3, Qorm::SpaceTypeGlacier}));
    const QList<Qorm::MediaSpaceTypeAndVendor> supported = client.storageTypesAndVendors(false, false);
    QCOMPARE(supported.size(), 2);
    QCOMPARE(supported.at(1).type, Qorm::SpaceTypeGenericS3);
    QCOMPARE(supported.at(1).vendor, Qorm::VendorWasabi);
    // This call does not ask for names, so the field stays empty even though the seeded entry has
    // one; allStorageTypesAndVendors() below does get it.
    QVERIFY(supported.at(1).name.isEmpty());
    const QList<Qorm::MediaSpaceTypeAndVendor> all = client.allStorageTypesAndVendors();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(1).name, QStringLiteral("Wasabi S3"));
    QCOMPARE(all.at(2).type, Qorm::SpaceTypeGlacier);
}

// The types are held as int because an element that cannot be read shows up as 0. "pairs" is the
// length of the type-and-vendor list read from the same reply.
void TestAdminStorage::storageTypeReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("error");
    // The unknown text becomes 0 in its own place, so NFS stays at index 2. Read as pairs, the
    // same three texts still give three entries.
    QTest::newRow("an unknown type") << Reply::json(R"(["smb","tape_robot","nfs"])")
                                     << QList<int> {Qorm::SpaceTypeSmb, 0, Qorm::SpaceTypeNfs} << 3 << false;
    // Asked for plain types, the client reads each object as 0, even the one that names smb. Asked
    // for pairs, it keeps both, including the one without a type.
    QTest::newRow("pairs") << Reply::json(R"([{"type":"smb"},{"vendor":"wasabi"}])") << QList<int> {0, 0} << 2 << false;
    QTest::newRow("no list") << Reply::json(R"({"type":"smb"})") << QList<int>() << 0 << true;
    QTest::newRow("failed") << Reply::json(R"(["smb"])", 500) << QList<int>() << 0 << true;
}

// One canned reply serves both calls. The route is given without a query and still answers
// requests that carry one.
void TestAdminStorage::storageTypeReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, types);
    QFETCH(int, pairs);
    QFETCH(bool, error);
    m_service.server().route("GET", "/mediaspaces/types", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QList<int> read;
    for (Qorm::MediaSpaceType type : client.storageTypes(true))
        read.append(type);
    QCOMPARE(read, types);
    QCOMPARE(client.didError(), error);
    // Every element of the list, whatever it read as.
    QCOMPARE(client.storageTypesAndVendors(true, true).size(), pairs);
}

// Looks up the same type twice with different vendors. VendorNone must find the form without a
// vendor, although the Wasabi form comes earlier in the seeded list.
void TestAdminStorage::credentialForms()
{
    StandInClient client(m_service.port());
    const Qorm::MediaSpaceConfigurationData wasabi
        = client.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeGenericS3, Qorm::VendorWasabi);
    QCOMPARE(wasabi.name, QStringLiteral("Wasabi S3"));
    QCOMPARE(wasabi.vendor, Qorm::VendorWasabi);
    const Qorm::MediaSpaceConfigurationData generic
        = client.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeGenericS3, Qorm::VendorNone);
    QCOMPARE(generic.name, QStringLiteral("Generic S3"));
    QCOMPARE(generic.vendor, Qorm::VendorNone);
    const QList<Qorm::MediaSpaceConfigurationData> all = client.allSupportedStorageTypeCredentialsPropertyDescription();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).type, Qorm::SpaceTypeSmb);
    MessageCapture quiet;
    // No form is seeded for NFS. The result is a plain record and not a Maybe, so a caller has to
    // ask isValid() to notice the 404.
    QVERIFY(!client.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeNfs, Qorm::VendorNone).isValid());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

// Each body is given to two calls that want different shapes, one object or a list, so at most one
// of them can succeed in a row.
void TestAdminStorage::credentialFormReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("forms");
    // Whether the one form and the list of forms were answered in their shape.
    QTest::addColumn<bool>("oneRead");
    QTest::addColumn<bool>("listRead");
    QTest::newRow("a list") << Reply::json(R"([{"name":"SMB","mount_type":"smb"}])") << QString() << 1 << false << true;
    QTest::newRow("a text") << Reply::json(R"("smb")") << QString() << 0 << false << false;
    QTest::newRow("an object") << Reply::json(R"({"name":"SMB","mount_type":"smb"})") << "SMB" << 0 << true << false;
}

// In the row "a list" the first call fails and the second succeeds, which also shows that the
// error of one call does not stick to the next.
void TestAdminStorage::credentialFormReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QString, name);
    QFETCH(int, forms);
    QFETCH(bool, oneRead);
    QFETCH(bool, listRead);
    m_service.server().route("GET", "/mediaspaces/credentials", reply);
    StandInClient client(m_service.port());
    QCOMPARE(client.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeSmb, Qorm::VendorNone).name, name);
    QCOMPARE(client.didError(), !oneRead);
    QCOMPARE(client.allSupportedStorageTypeCredentialsPropertyDescription().size(), forms);
    QCOMPARE(client.didError(), !listRead);
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestAdminStorage)
#include "tst_adminstorage.moc"
