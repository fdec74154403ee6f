/*
 * Checks how the login, token, session and logout records turn into JSON and back, and what they
 * make of partial or malformed input. Most tests are pairs: a _data function fills a table of
 * rows, and Qt Test runs the slot of the same name once per row, where QFETCH takes the columns
 * out by name and type. Writing tests compare exact bytes, then read the value back into a second
 * record. Many reading tests preload the record with other values, which tells a field that is
 * overwritten from one that is left alone.
 */
#include "MessageCapture.h"

#include "services/admin/AdminLoginToken.h"
#include "services/admin/UserLoginRequest.h"
#include "services/admin/UserLoginResult.h"
#include "services/admin/UserLogoutRequest.h"
#include "util/json/JSON.h"

#include <QDebug>
#include <QTimeZone>
#include <QtTest>

using Qorm::AdminLoginToken;
using Qorm::UserLoginRequest;
using Qorm::UserLoginResult;
using Qorm::UserLoginSession;
using Qorm::UserLogoutRequest;

namespace {

// Lets rows state input as JSON text, so arrays, null and bare texts reach fromJSON in the form
// the parser gives them.
QVariant json(const QByteArray &text)
{
    return JSON::JSONToVariant(text);
}

// The result is compared byte for byte: the rows expect compact text with object keys in
// alphabetical order, so a new key has to be placed by that order.
QByteArray text(const QVariant &value)
{
    return JSON::VariantToJSON(value);
}

// The 250 milliseconds matter: expiries are written to the second, so a value that went through
// JSON comes back as 12:00:05.000. tokenJSON relies on this.
const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0, 5, 250), Qt::UTC);

} // namespace

// The login, token, session and logout records of the admin service and the table of login
// result names.
class TestLoginRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows by name, so a _data slot must carry exactly its test's name plus the
    // suffix. Otherwise the test runs without a table and its QFETCH fails.
    void resultNames_data();
    void resultNames();
    void unknownResultNameWarns();
    void resultJSON_data();
    void resultJSON();
    void resultReading_data();
    void resultReading();
    void tokenJSON();
    void tokenReading_data();
    void tokenReading();
    void tokenDebugFormHidesSecrets();
    void requestJSON_data();
    void requestJSON();
    void leases_data();
    void leases();
    void requestReading();
    void requestDebugFormHidesPassword();
    void sessionJSON_data();
    void sessionJSON();
    void logoutJSON_data();
    void logoutJSON();
    void logoutReading_data();
    void logoutReading();
};

void TestLoginRecords::resultNames_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // Plain numbers stand here instead of enumerators, so renumbering the enum fails the test. The
    // numbers have gaps (2 and 10), which unknownResultNameWarns covers.
    const QList<QPair<int, QString>> rows
        = {{1, "no_app_specified"}, {3, "already_logged_in"}, {4, "no_database"}, {5, "unknown_velmorant_user"},
            {6, "unknown_qorm_user"}, {7, "no_velmorant"}, {8, "bad_password"}, {9, "suspended"}, {11, "success"},
            {12, "not_logged_in"}, {13, "app_not_enabled_for_user"}, {14, "not_an_administrator"}};
    for (const auto &row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

// Sends each pair through the free function, the class's own function, the reverse lookup and the
// map, so that none of the four can drift from the others.
void TestLoginRecords::resultNames()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    const auto result = UserLoginResult::LoginResultEnum(value);
    QCOMPARE(Qorm::resultToInternalName(result), name);
    QCOMPARE(UserLoginResult::resultAsInternalName(result), name);
    QCOMPARE(int(Qorm::internalNameToResult(name)), value);
    QCOMPARE(Qorm::buildLoginResultEnumMap().value(result), name);
}

void TestLoginRecords::unknownResultNameWarns()
{
    // Equals the number of rows in resultNames_data. A new result needs a row there and a higher
    // count here.
    QCOMPARE(Qorm::buildLoginResultEnumMap().size(), 12);
    // Values below the table, in its gaps and past its end all share one name. The loop runs
    // before the capture starts, so only messages from the name lookups are compared below.
    for (int value : {0, 2, 10, 15, -1})
        QCOMPARE(Qorm::resultToInternalName(UserLoginResult::LoginResultEnum(value)), QStringLiteral("unknown"));
    MessageCapture capture;
    // The lookup is case-sensitive: "Success" is not "success" and yields 0, a number that no row
    // of the table uses.
    QCOMPARE(int(Qorm::internalNameToResult(QStringLiteral("Success"))), 0);
    QCOMPARE(int(Qorm::internalNameToResult(QString())), 0);
    // One warning per failed lookup, in call order. The second ends right after the colon and
    // space because the name was empty.
    QCOMPARE(capture.warnings(),
        QStringList(
            {"internalNameToMap: unknown LoginResultEnum: Success", "internalNameToMap: unknown LoginResultEnum: "}));
}

void TestLoginRecords::resultJSON_data()
{
    QTest::addColumn<UserLoginResult>("result");
    QTest::addColumn<QByteArray>("written");
    // Without a valid expiry the "expires" key is left out altogether, not written as empty.
    QTest::newRow("default") << UserLoginResult() << QByteArray(R"({"message":"","result":"unknown","success":false})");
    QTest::newRow("success with expiry, to the second")
        << UserLoginResult(UserLoginResult::Success, noon, QStringLiteral("hello"))
        << QByteArray(R"({"expires":"2026-03-02T12:00:05Z","message":"hello","result":"success","success":true})");
    // Zurich is one hour ahead of UTC on this date, before summer time starts, so 13:00 there is
    // written as 12:00:00Z.
    const QDateTime zurich(QDate(2026, 3, 2), QTime(13, 0), QTimeZone("Europe/Zurich"));
    QTest::newRow("expiry in another zone is written in UTC")
        << UserLoginResult(UserLoginResult::BadPassword, zurich, QString())
        << QByteArray(R"({"expires":"2026-03-02T12:00:00Z","message":"","result":"bad_password","success":false})");
}

void TestLoginRecords::resultJSON()
{
    QFETCH(UserLoginResult, result);
    QFETCH(QByteArray, written);
    QCOMPARE(text(result.toJSON()), written);
    UserLoginResult back;
    QVERIFY(back.fromJSON(result.toJSON()));
    QCOMPARE(back.result, result.result);
    QCOMPARE(back.message, result.message);
    QVERIFY(!back.expiry.isValid()); // "expires" is not read
    // Success is tied to the result alone: a bad_password record reads back as no success.
    QCOMPARE(back.isSuccess(), result.result == UserLoginResult::Success);
}

void TestLoginRecords::resultReading_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    // Read over a result of not_logged_in with the message "before".
    QTest::newRow("both") << QByteArray(R"({"result":"suspended","message":"m"})") << true << 9 << "m";
    // An object lacking "result" is still read: the return value is true, the message changes and
    // the result stays 12, the starting not_logged_in.
    QTest::newRow("only message keeps the result") << QByteArray(R"({"message":"m"})") << true << 12 << "m";
    // Input that is not an object is refused as a whole: false is returned and neither field is
    // touched. That holds even for a bare text that spells a result name.
    QTest::newRow("array") << QByteArray("[1]") << false << 12 << "before";
    QTest::newRow("null") << QByteArray("null") << false << 12 << "before";
    QTest::newRow("text") << QByteArray(R"("success")") << false << 12 << "before";
}

void TestLoginRecords::resultReading()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, read);
    QFETCH(int, result);
    QFETCH(QString, message);
    UserLoginResult record(UserLoginResult::NotLoggedIn, QStringLiteral("before"));
    QCOMPARE(record.fromJSON(json(reply)), read);
    QCOMPARE(int(record.result), result);
    QCOMPARE(record.message, message);
}

void TestLoginRecords::tokenJSON()
{
    AdminLoginToken token;
    QCOMPARE(
        text(token.toJSON()), QByteArray(R"({"pass":"","token":"00000000-0000-0000-0000-000000000000","user":""})"));
    QVERIFY(!token.isValid());
    token.user = QStringLiteral("ada");
    token.password = QStringLiteral("hunter2");
    // Braces are accepted on reading, while the written form below has none.
    token.token = QUuid(QStringLiteral("{6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e}"));
    token.expiry = noon;
    QVERIFY(token.isValid());
    QCOMPARE(text(token.toJSON()),
        QByteArray(
            R"({"expires":"2026-03-02T12:00:05Z","pass":"hunter2","token":"6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e","user":"ada"})"));
    AdminLoginToken back;
    QVERIFY(back.fromJSON(token.toJSON()));
    QCOMPARE(back.user, token.user);
    QCOMPARE(back.password, token.password);
    QCOMPARE(back.token, token.token);
    // Writing cut 12:00:05.250 to 12:00:05, so the value read back is 250 milliseconds earlier.
    QCOMPARE(back.expiry, noon.addMSecs(-250));
}

void TestLoginRecords::tokenReading_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    // The record starts with an expiry of noon. It survives when the reply has no "expires" key
    // and is lost when the key is there but does not parse.
    QTest::addColumn<bool>("expiryKept");
    QTest::newRow("whole") << QByteArray(R"({"user":"a","pass":"p","token":"{6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e}"})")
                           << true << true;
    QTest::newRow("token not a uuid") << QByteArray(R"({"user":"a","pass":"p","token":"abc"})") << false << true;
    QTest::newRow("no password") << QByteArray(R"({"user":"a","token":"6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e"})")
                                 << false << true;
    // This reply has no token either, so the false in "valid" does not come from the expiry alone.
    QTest::newRow("expiry that does not parse")
        << QByteArray(R"({"user":"a","pass":"p","expires":"soon"})") << false << false;
    // Unlike UserLoginResult, a token reads a non-object as if all keys were absent: fromJSON
    // returns true and the user is cleared.
    QTest::newRow("no object") << QByteArray("[]") << false << true;
}

void TestLoginRecords::tokenReading()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QFETCH(bool, expiryKept);
    AdminLoginToken token;
    token.user = QStringLiteral("old");
    token.expiry = noon;
    // The return value is true for every row, so a caller learns of an unusable reply from
    // isValid, not from here.
    QVERIFY(token.fromJSON(json(reply)));
    // The preset expiry is a fixed date, so the first row expects a valid token whatever day the
    // test runs.
    QCOMPARE(token.isValid(), valid);
    QCOMPARE(token.expiry.isValid(), expiryKept);
    QVERIFY(token.user != QLatin1String("old")); // always assigned
}

void TestLoginRecords::tokenDebugFormHidesSecrets()
{
    AdminLoginToken token;
    token.user = QStringLiteral("ada");
    token.password = QStringLiteral("hunter2");
    token.token = QUuid(QStringLiteral("6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e"));
    QString shown;
    // The temporary QDebug writes its text out when it is destroyed at the end of this statement,
    // so the string is complete on the next line.
    QDebug(&shown) << token;
    QVERIFY2(shown.contains(QLatin1String("ada")), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("hunter2")), qPrintable(shown));
    // Looking for the first group only catches the token with or without braces.
    QVERIFY2(!shown.contains(QLatin1String("6f1c2c53")), qPrintable(shown));
}

void TestLoginRecords::requestJSON_data()
{
    QTest::addColumn<UserLoginRequest>("request");
    QTest::addColumn<QByteArray>("written");
    // The application is the one key that is always written. Empty user and password, a null host
    // and an unset lease are left out.
    QTest::newRow("default") << UserLoginRequest() << QByteArray(R"({"app":"none"})");
    UserLoginRequest full;
    full.user = QStringLiteral("ada");
    full.password = QStringLiteral("pw");
    full.application = Qorm::AppZuredi;
    full.host = QHostAddress(QStringLiteral("10.0.0.7"));
    full.lease = 300;
    QTest::newRow("full") << full
                          << QByteArray(
                                 R"({"app":"zuredi","host":"10.0.0.7","lease":300,"password":"pw","user":"ada"})");
    UserLoginRequest noLease = full;
    noLease.lease = 0;
    noLease.host = QHostAddress();
    QTest::newRow("lease 0 and a null host are not written")
        << noLease << QByteArray(R"({"app":"zuredi","password":"pw","user":"ada"})");
}

void TestLoginRecords::requestJSON()
{
    QFETCH(UserLoginRequest, request);
    QFETCH(QByteArray, written);
    QCOMPARE(text(request.toJSON()), written);
    UserLoginRequest back;
    QVERIFY(back.fromJSON(request.toJSON()));
    UserLoginRequest expected = request;
    // A lease of 0 is not written, so the record read back keeps its default of -1. The expected
    // value is adjusted to match.
    if (expected.lease <= 0)
        expected.lease = -1;
    QCOMPARE(back, expected);
}

void TestLoginRecords::leases_data()
{
    QTest::addColumn<QVariant>("lease");
    // Here -1 means that no lease was read. A plain number counts seconds, "m" multiplies by 60
    // and "h" by 3600, so "5m" gives 300.
    QTest::addColumn<int>("seconds");
    QTest::newRow("90") << QVariant("90") << 90;
    QTest::newRow("number 90") << QVariant(90) << 90;
    QTest::newRow("5m") << QVariant("5m") << 300;
    QTest::newRow("1h") << QVariant("1h") << 3600;
    QTest::newRow("0") << QVariant("0") << -1;
    QTest::newRow("-5") << QVariant("-5") << -1;
    // The unit is case-sensitive, so a capital M is refused, not taken as minutes.
    QTest::newRow("10M") << QVariant("10M") << -1;
    QTest::newRow("1.5h") << QVariant("1.5h") << -1;
    QTest::newRow("empty") << QVariant("") << -1;
    QTest::newRow("m alone") << QVariant("m") << -1;
    // 999999 fits an int, but times 3600 it is 3,599,996,400, above the limit of 2,147,483,647.
    // The check has to cover the product, not just the digits. The next row is too large before
    // any multiplication.
    QTest::newRow("beyond int in hours") << QVariant("999999h") << -1;
    QTest::newRow("beyond int") << QVariant("99999999999") << -1;
    QTest::newRow("spaces") << QVariant(" 90") << -1;
}

void TestLoginRecords::leases()
{
    QFETCH(QVariant, lease);
    QFETCH(int, seconds);
    UserLoginRequest request;
    // The map is built directly, not parsed from text, so a row can pass the lease as a text or as
    // a number. The application is given because an absent one warns.
    QVERIFY(request.fromJSON(QVariantMap {{"lease", lease}, {"app", "zuredi"}}));
    QCOMPARE(request.lease, seconds);
    // A lease that does not read leaves the one there was.
    request.lease = 42;
    request.fromJSON(QVariantMap {{"lease", lease}, {"app", "zuredi"}});
    // For "5m" the 42 becomes 300; for "0" or "10M" it stays 42.
    QCOMPARE(request.lease, seconds < 0 ? 42 : seconds);
}

void TestLoginRecords::requestReading()
{
    UserLoginRequest request;
    request.user = QStringLiteral("old");
    request.host = QHostAddress(QStringLiteral("10.0.0.1"));
    MessageCapture capture;
    QVERIFY(request.fromJSON(json(R"({"password":"pw"})")));
    QCOMPARE(request.user, QString()); // always assigned
    QCOMPARE(request.password, QStringLiteral("pw"));
    QCOMPARE(request.application, Qorm::AppNone);
    QCOMPARE(request.host, QHostAddress(QStringLiteral("10.0.0.1"))); // read only when present
    // The missing application is looked up as an empty name, which warns once and gives AppNone.
    QCOMPARE(capture.warnings(), QStringList {"internalNameToMap: unknown App: \"\""});
    // A host that is present but unreadable replaces the old address with a null one, whereas an
    // absent host keeps it. The application's JSON name also differs from its enumerator's name.
    QVERIFY(request.fromJSON(json(R"({"app":"premiere_panel","host":"no address"})")));
    QCOMPARE(request.application, Qorm::AppPanel);
    QVERIFY(request.host.isNull());
    // A number, or a text the address parser would take for a shorthand, is no host either.
    for (const QByteArray &host : {QByteArray("5"), QByteArray(R"("5")"), QByteArray(R"("10.1")")}) {
        // Set again on every pass: after the previous pass the host is null, and a reader that
        // ignored the key would go unnoticed.
        request.host = QHostAddress(QStringLiteral("10.0.0.1"));
        QVERIFY(request.fromJSON(json(R"({"app":"zuredi","host":)" + host + "}")));
        QVERIFY2(request.host.isNull(), host.constData());
        // Sessions must follow the same host rule as requests, so both are checked with the same
        // inputs.
        UserLoginSession session(Qorm::AppStory, QHostAddress(QStringLiteral("10.1.1.1")));
        QVERIFY(session.fromJSON(json(R"({"app":"zuredi","host":)" + host + "}")));
        QVERIFY2(session.host.isNull(), host.constData());
    }
}

void TestLoginRecords::requestDebugFormHidesPassword()
{
    UserLoginRequest request;
    request.user = QStringLiteral("ada");
    request.password = QStringLiteral("hunter2");
    QString shown;
    QDebug(&shown) << request;
    QVERIFY2(shown.contains(QLatin1String("ada")) && !shown.contains(QLatin1String("hunter2")), qPrintable(shown));
}

void TestLoginRecords::sessionJSON_data()
{
    QTest::addColumn<UserLoginSession>("session");
    QTest::addColumn<QByteArray>("written");
    // A session always writes its host, as an empty text when null, while a request leaves the key
    // out.
    QTest::newRow("null host as empty text") << UserLoginSession() << QByteArray(R"({"app":"none","host":""})");
    QTest::newRow("v6 host") << UserLoginSession(Qorm::AppBrowse, QHostAddress(QStringLiteral("::1")))
                             << QByteArray(R"({"app":"browse","host":"::1"})");
}

void TestLoginRecords::sessionJSON()
{
    QFETCH(UserLoginSession, session);
    QFETCH(QByteArray, written);
    QCOMPARE(text(session.toJSON()), written);
    // Starts with another application and host, so a key that is not read shows up as a
    // difference. In the default row the empty text must clear 10.1.1.1.
    UserLoginSession back(Qorm::AppStory, QHostAddress(QStringLiteral("10.1.1.1")));
    QVERIFY(back.fromJSON(session.toJSON()));
    QCOMPARE(back, session);
}

void TestLoginRecords::logoutJSON_data()
{
    QTest::addColumn<UserLogoutRequest>("request");
    QTest::addColumn<QByteArray>("written");
    // Empty user name and reason are left out, but the session list is written even when it is
    // empty.
    QTest::newRow("nothing but sessions") << UserLogoutRequest() << QByteArray(R"({"sessions":[]})");
    UserLogoutRequest full;
    full.userName = QStringLiteral("ada");
    full.reason = QStringLiteral("maintenance");
    full.sessions = {UserLoginSession(Qorm::AppZuredi, QHostAddress(QStringLiteral("10.0.0.2"))),
        UserLoginSession(Qorm::AppBrowse, QHostAddress())};
    // Keys are sorted, but the sessions keep their order in the list. The two adjacent literals
    // join into one text.
    QTest::newRow("full") << full
                          << QByteArray(R"({"reason":"maintenance","sessions":[{"app":"zuredi","host":"10.0.0.2"},)"
                                        R"({"app":"browse","host":""}],"username":"ada"})");
}

void TestLoginRecords::logoutJSON()
{
    QFETCH(UserLogoutRequest, request);
    QFETCH(QByteArray, written);
    QCOMPARE(text(request.toJSON()), written);
    UserLogoutRequest back;
    // Reads from the expected text, so the JSON parser is part of this round trip.
    QVERIFY(back.fromJSON(json(written)));
    QCOMPARE(back, request);
}

void TestLoginRecords::logoutReading_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<UserLoginSession>>("sessions");
    QTest::newRow("one object is a list of one")
        << QByteArray(R"({"sessions":{"app":"zuredi","host":"10.0.0.2"}})")
        << QList<UserLoginSession> {UserLoginSession(Qorm::AppZuredi, QHostAddress(QStringLiteral("10.0.0.2")))};
    // An absent list and an empty one differ: the first gives one default session, the second
    // gives none.
    QTest::newRow("absent is one empty session")
        << QByteArray(R"({"username":"ada"})") << QList<UserLoginSession> {UserLoginSession()};
    QTest::newRow("empty array") << QByteArray(R"({"sessions":[]})") << QList<UserLoginSession>();
    // The 3 is not dropped but becomes a default session, so the list keeps its length and
    // positions. The second element has no host and gets a null one.
    QTest::newRow("elements kept whatever they hold")
        << QByteArray(R"({"sessions":[3,{"app":"browse"}]})")
        << QList<UserLoginSession> {UserLoginSession(), UserLoginSession(Qorm::AppBrowse, QHostAddress())};
}

void TestLoginRecords::logoutReading()
{
    QFETCH(QByteArray, value);
    QFETCH(QList<UserLoginSession>, sessions);
    UserLogoutRequest request;
    request.reason = QStringLiteral("old");
    // A session already present shows that reading replaces the list and does not append: the
    // "empty array" row must end with none.
    request.sessions = {UserLoginSession(Qorm::AppStory, QHostAddress())};
    MessageCapture quiet; // absent applications warn
    QVERIFY(request.fromJSON(json(value)));
    QCOMPARE(request.sessions, sessions);
    // No row has a "reason" key, so the old text must be cleared each time.
    QCOMPARE(request.reason, QString());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestLoginRecords)
#include "tst_loginrecords.moc"
