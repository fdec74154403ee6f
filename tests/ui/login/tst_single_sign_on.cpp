#include "ui/login/SingleSignOn.h"

#include "AdminTestClient.h"
#include "MessageCapture.h"
#include "TestAdminService.h"
#include "TestHttpServer.h"
#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "ui/sessions/AdminServer.h"
#include "util/app/CommandLineParser.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));

void parseArguments(const QStringList &arguments)
{
    CommandLineParser::resetForTesting();
    SingleSignOn::registerOptions();
    CommandLineParser::instance()->parse(QStringList {QStringLiteral("zuredi")} + arguments);
}

} // namespace

class TestSingleSignOn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("sso.conf")));
        QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("share")));
        Settings::instance()->setValue(
            Settings::Key("sso-options-mac"), m_home.filePath(QStringLiteral("share/%1")), Settings::MemoryStore);

        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.certificates());
        Admin::Server::setAdminClientMaker(TestAdmin::standInClientMaker(m_rest.port()));
    }

    void cleanupTestCase() { Admin::Server::setAdminClientMaker({}); }

    void init()
    {
        m_rest.reset();
        TestAdmin::addUsers(m_rest);
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        parseArguments({});
        QFile::remove(sharePath(QStringLiteral("user")));
        QFile::remove(sharePath(QStringLiteral("cookie")));
    }

    void secretsFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("null");

        QTest::newRow("name") << QByteArray("grace") << "grace" << false;
        QTest::newRow("line end kept") << QByteArray("grace\n") << "grace\n" << false;
        QTest::newRow("up to the NUL") << QByteArray("grace\0trailing", 14) << "grace" << false;
        QTest::newRow("NUL first") << QByteArray("\0grace", 6) << "" << false;
        QTest::newRow("UTF-8") << QByteArray("J\xc3\xb6rg") << QString::fromUtf8("J\xc3\xb6rg") << false;
        QTest::newRow("10240 bytes") << QByteArray(10240, 'a') << QString(10240, QLatin1Char('a')) << false;
        QTest::newRow("10241 bytes") << QByteArray(10241, 'a') << "" << true;
        QTest::newRow("empty") << QByteArray() << "" << true;
    }

    void secretsFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, null);
        QFile file(sharePath(QStringLiteral("user")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        MessageCapture capture;
        const QString read = SingleSignOn::username(localhost);
        QCOMPARE(read, text);
        QCOMPARE(read.isNull(), null);
        if (bytes.size() > 10240)
            QCOMPARE(capture.warnings(), QStringList {QStringLiteral("secrets file seems to be larger than expected")});
        else
            QCOMPARE(capture.warnings(), QStringList());
        // The contents never reach a log line.
        if (!bytes.isEmpty())
            QVERIFY(!capture.mentions(QString::fromUtf8(bytes.left(5))) || bytes.startsWith('\0'));
    }

    // A FIFO, a folder or a missing file in the file's place: nothing blocks and nothing is read.
    void notRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing") << "missing"
                                 << "secrets file does not exist";
        QTest::newRow("fifo") << "fifo"
                              << "secrets file could not be opened";
        QTest::newRow("folder") << "folder"
                                << "secrets file could not be opened";
        QTest::newRow("unreadable") << "unreadable"
                                    << "secrets file could not be opened";
    }

    void notRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, warning);
        const QString path = sharePath(QStringLiteral("cookie"));
        QDir().rmdir(path);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("unreadable")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("hunter2");
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
            if (::geteuid() == 0)
                QSKIP("root reads any file");
        }
        MessageCapture capture;
        const QString read = SingleSignOn::password(localhost);
        QVERIFY(read.isNull());
        QCOMPARE(capture.warnings(), QStringList {warning});
        QVERIFY(!capture.mentions(path));
        QVERIFY(!capture.mentions(QStringLiteral("hunter2")));
        QDir().rmdir(path);
        QFile::remove(path);
    }

    void server_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariant>("details");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("asked");

        const QVariantMap sso {{QStringLiteral("address"), QStringLiteral("10.1.2.3")}, {QStringLiteral("port"), 1}};
        QTest::newRow("option") << QStringList {"-sso", "10.9.9.9"} << QVariant(sso) << "10.9.9.9" << false;
        QTest::newRow("option that is no address")
            << QStringList {"-sso", "sso.example"} << QVariant(sso) << "" << false;
        // The parser takes no empty value: the option stays unset, and the admin service is asked.
        QTest::newRow("option without a value") << QStringList {"-sso"} << QVariant(sso) << "10.1.2.3" << true;
        QTest::newRow("admin service names it") << QStringList() << QVariant(sso) << "10.1.2.3" << true;
        QTest::newRow("admin service knows none") << QStringList() << QVariant() << "" << true;
    }

    void server()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariant, details);
        QFETCH(QString, server);
        QFETCH(bool, asked);
        parseArguments(arguments);
        if (details.isValid())
            m_rest.setServiceDetails(QStringLiteral("sso"), details);
        MessageCapture quiet;
        QCOMPARE(SingleSignOn::server(localhost), server.isEmpty() ? QHostAddress() : QHostAddress(server));
        QCOMPARE(!m_rest.server().requests().isEmpty(), asked);
        if (asked)
            QVERIFY(m_rest.server().requests().first().path.contains(QLatin1String("sso")));
    }

private:
    QString sharePath(const QString &name) const { return m_home.filePath(QStringLiteral("share/") + name); }

    QTemporaryDir m_home;
    TestAdminService m_rest;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

QTEST_GUILESS_MAIN(TestSingleSignOn)
#include "tst_single_sign_on.moc"
