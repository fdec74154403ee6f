#include "MessageCapture.h"
#include "TestHttpServer.h"

#include "records/assets/LocationData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/users/UserAndGroupData.h"
#include "services/broadcast/BuildData.h"
#include "services/client/JSONClient.h"
#include "services/records/ServiceProperty.h"
#include "services/records/ServiceStatus.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using TestHttp::Reply;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// A client of the stand-in over plain HTTP.
class Client : public Qorm::JSONClient
{
public:
    explicit Client(quint16 port)
        : Qorm::JSONClient(Qorm::MetadataService, QHostAddress(QHostAddress::LocalHost), Credentials())
    {
        // The base constructor gets an address without a port, so the port and plain HTTP are set
        // here, before a request can be made.
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
    }
};

// One call; returns the line it was made on.
using Call = std::function<int(Client &, Util::JSONClientLastError &)>;
// The preprocessor gives the whole expansion the line of the macro's use, so the call inside expr
// and __LINE__ agree as long as a row stays on one line. The lambda captures nothing: expr can use
// just the two parameters and the default-built locals, which fill the arguments some methods ask
// for.
#define CALLED(expr)                                                                                                   \
    Call([](Client &client, Util::JSONClientLastError &scope) {                                                        \
        QByteArray reply;                                                                                              \
        Qorm::UserData user;                                                                                           \
        Qorm::UserGroupData group;                                                                                     \
        Qorm::MediaSpaceData space;                                                                                    \
        Qorm::LocationData location;                                                                                   \
        Qorm::ServiceProperty property;                                                                                \
        expr;                                                                                                          \
        return __LINE__;                                                                                               \
    })

} // namespace

// Lets Qt Test keep a Call in a data column and fetch it again; the macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

// The calls of the service client base on the GUI thread are named by the lines that made them.
class TestServiceClientGuiThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Settings are pointed into the temporary folder before the first client exists, so the
        // user's own configuration plays no part.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // The results of the calls are not checked, so one empty JSON object serves as the reply
        // to all of them.
        m_server.route("*", "*", Reply::json("{}"));
    }
    // Qt Test runs this before each data row too, which is what lets the test expect a count of
    // exactly one.
    void init()
    {
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
    }
    void cleanupTestCase() { GuiThreadCheck::setEnabled(false); }

    void callsNameTheirCaller_data()
    {
        QTest::addColumn<Call>("call");
        QTest::newRow("ping") << CALLED(client.ping(5));
        QTest::newRow("build") << CALLED(client.build());
        QTest::newRow("echo") << CALLED(client.echo());
        QTest::newRow("serviceStatus") << CALLED(client.serviceStatus());
        QTest::newRow("updateServiceSetting") << CALLED(client.updateServiceSetting("general", "key", 1));
        QTest::newRow("getServiceSetting") << CALLED(client.getServiceSetting("general", "key", 1));
        QTest::newRow("deleteServiceSetting") << CALLED(client.deleteServiceSetting("general", "key"));
        QTest::newRow("getServiceSettings") << CALLED(client.getServiceSettings());
        // Overloads of one name get rows of their own, since one could name its caller correctly
        // while another does not.
        QTest::newRow("updateServiceSetting property, reply") << CALLED(client.updateServiceSetting(property, reply));
        QTest::newRow("updateServiceSetting property") << CALLED(client.updateServiceSetting(property));
        QTest::newRow("getMediaSpace") << CALLED(client.getMediaSpace("/spaces/1", scope));
        QTest::newRow("getUserData") << CALLED(client.getUserData("/users/1", scope));
        QTest::newRow("postUser") << CALLED(client.postUser("/users", scope, user, 0));
        QTest::newRow("getUserList") << CALLED(client.getUserList("/users", scope));
        QTest::newRow("postMediaSpace") << CALLED(client.postMediaSpace("/spaces", scope, space, true));
        QTest::newRow("postLocation") << CALLED(client.postLocation("/locations", scope, location, true));
        QTest::newRow("putMediaSpace") << CALLED(client.putMediaSpace("put", "/spaces/1", scope, space, 0));
        QTest::newRow("postUserGroup") << CALLED(client.postUserGroup("/groups", scope, group, 0));
        QTest::newRow("getUserGroupData") << CALLED(client.getUserGroupData("/groups/1", scope));
        QTest::newRow("getSiteList") << CALLED(client.getSiteList("/sites", scope));
    }
    void callsNameTheirCaller()
    {
        QFETCH(Call, call);
        MessageCapture capture;
        Client client(m_server.port());
        // Declared after the client it points to, so it is destroyed first.
        Util::JSONClientLastError scope(&client);
        const int line = call(client, scope);
        const QStringList warnings = GuiThreadCheck::warnings();
        // Exactly one: a method that reported itself and also an inner call would fail here.
        QCOMPARE(warnings.size(), 1);
        // The calls are made inside lambdas, hence the function name operator().
        const QString caller
            = QStringLiteral(", called from operator() (tests/services/client/tst_jsonclient_guithread.cpp:%1)")
                  .arg(line);
        // Just the end is compared, so the wording before the caller is left open.
        QVERIFY2(warnings.at(0).endsWith(caller), qPrintable(warnings.at(0)));
        QCOMPARE(GuiThreadCheck::blockingCalls(), 1);
    }

private:
    QTemporaryDir m_home;
    TestHttp::Server m_server;
};

QTEST_MAIN(TestServiceClientGuiThread)
#include "tst_jsonclient_guithread.moc"
