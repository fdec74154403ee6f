// The admin client's readers against a stand-in that answers 200 with a body of the wrong shape:
// none of them may take it for an empty or default answer without saying so.
#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "services/records/ServiceDetails.h"
#include "util/json/JSON.h"

#include <QtTest>

#include <functional>
#include <utility>

using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

// Whether the call's result is the empty or default one, as its caller sees it.
using Empty = std::function<bool(StandInClient &)>;

// One id serves the backup job, configuration job, mount point and mount test rows. Their routes
// end in a wildcard, so no check here depends on its value.
const QUuid job(QStringLiteral("{5f0c7c1e-2a4b-4d6e-9f10-3b2a1c0d4e5f}"));

// The shapes a reader takes.
enum Takes { TakesList = 1, TakesObject = 2, TakesText = 4, TakesBoolean = 8 };

} // namespace

// Qt Test stores table cells by metatype. Registering the std::function under this name lets
// addColumn and QFETCH carry a call from the table into the test.
Q_DECLARE_METATYPE(Empty)

class TestAdminReplyShapes : public AdminTestFixture
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its table by name and runs the test once for each row, so a test
    // and its _data slot have to be renamed together.
    void wrongShapesAreInvalidReplies_data();
    void wrongShapesAreInvalidReplies();
    void addressesAreAddressTexts_data();
    void addressesAreAddressTexts();
};

// Crosses each reader with the bodies it must refuse, so a new reader needs one entry and no
// hand-written rows. A reader of lists alone gets six rows: number, null, HTML, text, object and
// true. One that takes lists and objects gets five.
void TestAdminReplyShapes::wrongShapesAreInvalidReplies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Empty>("call");
    QTest::addColumn<Reply>("reply");

    // Filled by position in the braces below, so a change to the order of the fields has to be
    // made in the entries too.
    struct Reader
    {
        const char *name;
        QString path;
        // An int and not a Takes, because joining enumerators with | gives an int. A shape left
        // out here becomes a body that the reader is expected to refuse.
        int takes;
        Empty call;
    };
    // Most calls turn the result into true when it is empty, null, invalid or false, which is what
    // a refused reply has to look like to the caller. The flags state what a reader accepts, so
    // widening a reader means adding its flag here, or its new shape is still tested as wrong.
    const QList<Reader> readers {
        {"ingest channels", "/channels*", TakesList, [](StandInClient &c) { return c.ingestChannels().isEmpty(); }},
        {"free ingest channels", "/channels*", TakesList,
            [](StandInClient &c) { return c.freeIngestChannels(QUuid()).isEmpty(); }},
        {"features", "/features", TakesList, [](StandInClient &c) { return c.optionalFeatures().isEmpty(); }},
        {"password check", "/check_password", TakesBoolean,
            [](StandInClient &c) { return !c.checkPassword("ada", "secret").first; }},
        {"extended password check", "/check_password_extended", TakesObject,
            [](StandInClient &c) { return !c.checkPasswordExtended("ada", "secret").first; }},
        {"token", "/tokens", TakesObject, [](StandInClient &c) { return !c.userToken().isValid(); }},
        {"backup job made", "/configuration/database/backup/job", TakesText,
            [](StandInClient &c) { return c.createDatabaseBackupJob().isNull(); }},
        {"backup job", "/configuration/database/backup/job/*", TakesObject,
            [](StandInClient &c) { return !c.getDatabaseBackupJob(job).isValid(); }},
        {"configuration job", "/configuration/setup/*", TakesObject,
            [](StandInClient &c) { return !c.getConfigurationJob(job).isValid(); }},
        {"notifications", "/notifications", TakesList | TakesObject,
            [](StandInClient &c) { return c.getNotifications().isEmpty(); }},
        {"backup configuration", "/configuration/database/backup", TakesObject,
            [](StandInClient &c) {
                // The returned configuration is not examined, so this row rests on the request
                // having been sent and on the error text.
                c.getDatabaseBackupConfiguration();
                return true;
            }},
        {"mount point", "/mountpoints/*", TakesObject,
            [](StandInClient &c) { return !c.getUserMountPoint(job).isValid(); }},
        {"mount points", "/mountpoints", TakesList, [](StandInClient &c) { return c.getUserMountPoints().isEmpty(); }},
        {"servers", "/mountpoints/servers", TakesList | TakesObject,
            [](StandInClient &c) { return c.getAllServers().isEmpty(); }},
        {"service details", "/service-details/*", TakesObject,
            [](StandInClient &c) { return !c.serviceDetails(Qorm::MetadataService).isValid(); }},
        {"all service details", "/service-details", TakesList | TakesObject,
            [](StandInClient &c) { return c.serviceDetails(true).isEmpty(); }},
        {"service details list", "/service-details/*", TakesList | TakesObject,
            [](StandInClient &c) { return c.serviceDetailsList(Qorm::MetadataService).isEmpty(); }},
        {"cluster secret", "/cluster/secret", TakesObject,
            [](StandInClient &c) { return !c.getClusterSecret().isValid(); }},
        {"channels", "/channels*", TakesList | TakesObject,
            [](StandInClient &c) { return c.getChannels(-1, false, false).isEmpty(); }},
        {"channel sources", "/channels/3/*", TakesList,
            [](StandInClient &c) { return c.getChannelSources(3, false).isEmpty(); }},
        {"channel codecs", "/channels/3/*", TakesList,
            [](StandInClient &c) { return c.getChannelCodecs(3, true).isEmpty(); }},
        {"channel proxies", "/channels/3/*", TakesBoolean,
            [](StandInClient &c) { return !c.getChannelProxies(3, false); }},
        {"channel users", "/channels/3/*", TakesList | TakesText,
            [](StandInClient &c) { return c.getChannelUsers(3, false).isEmpty(); }},
        {"group names", "/groups*", TakesList | TakesText,
            [](StandInClient &c) { return c.getAllUserGroupNames(QString()).isEmpty(); }},
        {"groups", "/groups*", TakesList, [](StandInClient &c) { return c.allUserGroups(QString()).isEmpty(); }},
        {"media spaces of a codec", "/mediaspaces*", TakesList,
            [](StandInClient &c) {
                // Needed as the output argument. Only the returned bool is judged, not what the
                // list holds afterwards.
                QList<Qorm::MediaSpaceData> spaces;
                return !c.getMediaSpacesForCodec(Qorm::CodecData(), spaces);
            }},
        {"channel use", "/channels/usage*", TakesList | TakesObject,
            [](StandInClient &c) { return c.getChannelUsage(-1, {}).isEmpty(); }},
        {"media space ids", "/mediaspaces*", TakesList,
            [](StandInClient &c) { return c.getUserMediaSpacesIDs().isEmpty(); }},
        {"media space users by id", "/mediaspaces/5/users*", TakesList,
            [](StandInClient &c) { return c.getAdminMediaSpacesUsers(5).isEmpty(); }},
        {"media space user policies", "/mediaspaces/5/users*", TakesList,
            [](StandInClient &c) { return c.getAdminMediaSpacesUserPolicies(5, false).isEmpty(); }},
        {"members of a media space", "/mediaspaces/5/users*", TakesList,
            [](StandInClient &c) { return c.getMediaSpaceUsers(5).isEmpty(); }},
        {"media spaces", "/mediaspaces*", TakesList, [](StandInClient &c) { return c.getUserMediaSpaces().isEmpty(); }},
        {"proxy formats", "/proxies/configuration*", TakesList | TakesObject,
            [](StandInClient &c) { return c.getProxyConfigurations(Media::ProxyType()).isEmpty(); }},
        {"proxy management", "/proxies/configuration/management", TakesObject,
            [](StandInClient &c) {
                // As with the backup configuration, the result is dropped and the error text
                // decides the row.
                c.getProxyManagementConfig();
                return true;
            }},
        {"proxy of a channel", "/proxies/configuration*", TakesBoolean,
            [](StandInClient &c) { return !c.isProxyEnabledForChannel(3); }},
        {"mount test started", "/mount/test/*", TakesText,
            [](StandInClient &c) { return c.testThirdPartyMount(5, false).isNull(); }},
        {"mount test", "/mount/test/*", TakesObject,
            [](StandInClient &c) { return !c.getThirdPartyMountTest(job).isPresent(); }},
        {"client packages", "/clients", TakesList,
            [](StandInClient &c) { return !c.clientPackages(QHostAddress()).isPresent(); }},
        {"storage types", "/mediaspaces/types*", TakesList,
            [](StandInClient &c) { return c.supportedStorageTypes().isEmpty(); }},
        {"storage types and vendors", "/mediaspaces/types*", TakesList,
            [](StandInClient &c) { return c.allStorageTypesAndVendors().isEmpty(); }},
        {"credentials form", "/mediaspaces/credentials*", TakesObject,
            [](StandInClient &c) {
                // The description is dropped here too. The space type and vendor merely complete
                // the call, since the route answers any query the same way.
                c.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeSmb, Qorm::VendorNone);
                return true;
            }},
        {"credentials forms", "/mediaspaces/credentials*", TakesList,
            [](StandInClient &c) { return c.allSupportedStorageTypeCredentialsPropertyDescription().isEmpty(); }},
    };
    for (const Reader &reader : readers) {
        // Every shape the reader does not take, and bodies that are no JSON value of any shape.
        using Body = std::pair<const char *, QByteArray>;
        // These three go to every reader, whatever its flags. The null is the subtle one:
        // converted carelessly it turns into an empty list or map, which looks like a genuine
        // empty answer.
        QList<Body> bodies {
            {"a number", "5"}, {"null", "null"}, {"HTML", "<html><body>Service Unavailable</body></html>"}};
        // This condition and the next exclude each other. Readers of both lists and texts, such as
        // channel users and group names, meet neither, so "five" is not tried on them.
        if (!(reader.takes & TakesText))
            bodies.append(Body("a text", R"("five")"));
        // A reader of text alone expects an id, so even the right JSON type has to be refused when
        // it does not parse as a UUID.
        if (reader.takes & TakesText && !(reader.takes & TakesList))
            bodies.append(Body("a text that is no UUID", R"("five")"));
        // The array has an element on purpose: an empty result then cannot be a correct reading of
        // an empty array.
        if (!(reader.takes & TakesList))
            bodies.append(Body("an array", R"([{"name":"a"}])"));
        if (!(reader.takes & TakesObject))
            bodies.append(Body("an object", R"({"name":"a"})"));
        if (!(reader.takes & TakesBoolean))
            bodies.append(Body("true", "true"));
        // The row name joins reader and body, as in "features: null", so a failure tells which
        // pair broke.
        for (const auto &body : bodies)
            QTest::addRow("%s: %s", reader.name, body.first) << reader.path << reader.call << Reply::json(body.second);
    }
}

// An empty result alone proves little, since a correct reader may return one too. The row passes
// only if the result is empty, a request went out and the error names the reply as invalid.
void TestAdminReplyShapes::wrongShapesAreInvalidReplies()
{
    QFETCH(QString, path);
    QFETCH(Empty, call);
    QFETCH(Reply, reply);
    // The method is a wildcard because the table does not record which one a reader uses. The
    // route has to be in place before the call is made.
    m_service.server().route("*", path, reply);
    StandInClient client(m_service.port());
    MessageCapture capture;
    // This runs the reader, so it has to come before the checks on the request list and the error.
    QVERIFY(call(client));
    // Guards against a reader that gives up on its arguments before asking: its result would be
    // empty as well, without the reply having been read.
    QVERIFY2(!m_service.server().requests().isEmpty(), "the reader sent no request");
    QCOMPARE(client.getError(), QString("Invalid reply"));
}

// An address is a text of a whole address: a number, or a text the address parser would read as
// a shorthand, is none, and details that hold one are no details.
void TestAdminReplyShapes::addressesAreAddressTexts_data()
{
    // A QVariant, so that a row can put a number or a list where the text belongs and have it
    // reach the JSON with that type.
    QTest::addColumn<QVariant>("address");
    QTest::addColumn<QString>("read"); // empty: refused

    QTest::newRow("dotted quad") << QVariant("10.0.0.5") << "10.0.0.5";
    QTest::newRow("IPv6") << QVariant("fe80::1") << "fe80::1";
    // The one row with an empty expectation that is not a refusal: an empty text means no address,
    // and the other details are kept.
    QTest::newRow("empty text") << QVariant("") << "";
    QTest::newRow("a number") << QVariant(5) << QString();
    QTest::newRow("a number as text") << QVariant("5") << QString();
    QTest::newRow("two parts") << QVariant("10.1") << QString();
    // In the same tradition a leading zero marks an octal part, which would make 010 into 8.
    QTest::newRow("leading zero") << QVariant("010.0.0.1") << QString();
    QTest::newRow("part above 255") << QVariant("256.0.0.1") << QString();
    QTest::newRow("hexadecimal part") << QVariant("0x7f.0.0.1") << QString();
    QTest::newRow("five parts") << QVariant("1.2.3.4.5") << QString();
    // The element is a good address by itself. It is refused because the value is a list and not a
    // text.
    QTest::newRow("a list") << QVariant(QVariantList {"10.0.0.5"}) << QString();
}

void TestAdminReplyShapes::addressesAreAddressTexts()
{
    QFETCH(QVariant, address);
    QFETCH(QString, read);
    // Port and user name are good in every row, so a refusal can come from the address alone.
    const QVariantMap body {{"address", address}, {"port", 12000}, {"username", "svc"}};
    m_service.server().route("GET", "/service-details/*", Reply::json(JSON::VariantToJSON(body)));
    StandInClient client(m_service.port());
    MessageCapture capture;
    const ServiceDetails details = client.serviceDetails(Qorm::MetadataService);
    // Both refused rows and the empty text row expect an empty string, so the type of the input
    // tells them apart. For the number 5 the type is not a string and refused is true. For "" it
    // is an empty string and refused is false.
    const bool refused = read.isEmpty() && !(address.userType() == QMetaType::QString && address.toString().isEmpty());
    if (refused) {
        QVERIFY(details.address.isNull());
        // The body did hold port 12000, so a zero shows that the whole record was dropped and not
        // just its address.
        QCOMPARE(details.port, quint16(0));
        QCOMPARE(client.getError(), QString("Invalid reply"));
        return;
    }
    QCOMPARE(client.getError(), QString());
    QCOMPARE(details.port, quint16(12000));
    // A null address is compared as an empty string, which is what the empty text row expects.
    QCOMPARE(details.address.isNull() ? QString() : details.address.toString(), read);
}

// Creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAdminReplyShapes)
#include "tst_adminreplyshapes.moc"
