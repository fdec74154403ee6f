/*
 * Checks how SingleSignOn reads its secrets files and how it picks its server, without a real
 * share or admin service. A temporary folder plays the share, and a settings pattern held in
 * memory maps a name such as "user" or "cookie" to a file in it. Lookups of the server go to a
 * local test service whose recorded requests show whether it was asked. Settings, command line,
 * current user and client maker are shared state, so initTestCase() sets up what lasts and init()
 * restores the rest before each row. The file tests put something at the path first, then start a
 * MessageCapture, then read, and compare both the result and the warnings.
 */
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
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));

// The reset comes first so that a -sso value of an earlier row does not carry over, and the
// options are registered again before parsing. The leading word takes the place of the program
// name.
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
        // Set before this test's first use of Settings::instance(), so the settings file lies in
        // the temporary folder.
        Settings::setConfFile(m_home.filePath(QStringLiteral("sso.conf")));
        QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("share")));
        Settings::instance()->setValue(
            Settings::Key("sso-options-mac"), m_home.filePath(QStringLiteral("share/%1")), Settings::MemoryStore);

        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        // Made after the start, from the certificates of the running service.
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.certificates());
        // Admin clients made from here on talk to the port of m_rest.
        Admin::Server::setAdminClientMaker(TestAdmin::standInClientMaker(m_rest.port()));
    }

    // The maker is static state that refers to the port of m_rest, so it is cleared before that
    // service goes away.
    void cleanupTestCase() { Admin::Server::setAdminClientMaker({}); }

    // Qt Test runs this before each data row too, so a row may change the pattern, the arguments
    // or the service details freely.
    void init()
    {
        m_rest.reset();
        TestAdmin::addUsers(m_rest);
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        parseArguments({});
        setPattern(m_home.filePath(QStringLiteral("share/%1")));
        // Removing a file that is not there merely returns false, so the results are not checked.
        QFile::remove(sharePath(QStringLiteral("user")));
        QFile::remove(sharePath(QStringLiteral("cookie")));
    }

    // Tells a null result from an empty one: a leading NUL gives "" that is not null, while a file
    // of no bytes gives null. The size limit is inclusive, so 10240 bytes are read and 10241 are
    // refused whole, not cut.
    void secretsFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("null");

        QTest::newRow("name") << QByteArray("grace") << "grace" << false;
        QTest::newRow("line end kept") << QByteArray("grace\n") << "grace\n" << false;
        // The length is given because the text holds a NUL: 5 + 1 + 8 = 14 bytes. Without it
        // QByteArray would stop at "grace" and the row would test nothing new.
        QTest::newRow("up to the NUL") << QByteArray("grace\0trailing", 14) << "grace" << false;
        QTest::newRow("NUL first") << QByteArray("\0grace", 6) << "" << false;
        // Five bytes that decode to four characters.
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
        // Needed besides the comparison above, because QString treats a null and an empty string
        // as equal.
        QCOMPARE(read.isNull(), null);
        // An empty file also reads as null, but without a warning.
        if (bytes.size() > 10240)
            QCOMPARE(capture.warnings(),
                QStringList {
                    QStringLiteral("secrets file %1 seems to be larger than expected").arg(sharePath("user"))});
        else
            QCOMPARE(capture.warnings(), QStringList());
        // The contents never reach a log line.
        if (!bytes.isEmpty())
            QVERIFY(!capture.mentions(QString::fromUtf8(bytes.left(5))) || bytes.startsWith('\0'));
    }

    // Whatever stands in the file's place that is not a regular file of the share itself: nothing
    // blocks, nothing is read, and the warning names the file.
    void refusedFiles_data()
    {
        // The kind selects the branch that builds the obstacle in refusedFiles(), and the reason
        // is the end of the expected warning. "missing" has no branch there: init() has already
        // removed the file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("fifo") << "fifo"
                              << "is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "is not a regular file";
        QTest::newRow("unreadable") << "unreadable"
                                    << "could not be opened";
        QTest::newRow("link to a private file") << "link to a private file"
                                                << "is a symbolic link";
        QTest::newRow("link to /proc/self/environ") << "link to /proc/self/environ"
                                                    << "is a symbolic link";
        QTest::newRow("dangling link") << "dangling link"
                                       << "is a symbolic link";
        QTest::newRow("link to a folder") << "link to a folder"
                                          << "is a symbolic link";
        QTest::newRow("link to a fifo") << "link to a fifo"
                                        << "is a symbolic link";
        QTest::newRow("sparse file of 1 GiB") << "sparse file of 1 GiB"
                                              << "seems to be larger than expected";
        // The kernel's files state no size; their text is never taken.
        QTest::newRow("/proc/self/environ") << "/proc/self/environ"
                                            << "does not hold the size it states";
        QTest::newRow("/proc/self/status") << "/proc/self/status"
                                           << "does not hold the size it states";
        QTest::newRow("name in the folder part") << "name in the folder part"
                                                 << "is not inside the configured folder";
        QTest::newRow("configured folder missing") << "configured folder missing"
                                                   << "does not exist";
    }

    // Here path is what the warning must name and name is what is asked for. They start out
    // matching the pattern share/%1, and a branch that changes the pattern must keep them in step.
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString privateFile = elsewhere.filePath(QStringLiteral("private"));
        writeFile(privateFile, "hunter2");
        QString path = sharePath(QStringLiteral("cookie"));
        QString name = QStringLiteral("cookie");
        const auto link = [&](const QString &target) {
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        };
        if (kind == QLatin1String("fifo")) {
            // Nobody writes to this fifo, so a plain blocking open for reading would hang the test
            // instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("unreadable")) {
            writeFile(path, "hunter2");
            // Leaves the owner without read permission. Root is not held back by that, hence the
            // skip; the file it leaves behind is removed by the next init().
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            if (::geteuid() == 0)
                QSKIP("root reads any file");
        } else if (kind == QLatin1String("link to a private file")) {
            link(privateFile);
        } else if (kind == QLatin1String("link to /proc/self/environ")) {
            link(QStringLiteral("/proc/self/environ"));
        } else if (kind == QLatin1String("dangling link")) {
            // The target is never created, yet the expected reason is the link itself and not a
            // missing file.
            link(elsewhere.filePath(QStringLiteral("gone")));
        } else if (kind == QLatin1String("link to a folder")) {
            link(elsewhere.path());
        } else if (kind == QLatin1String("link to a fifo")) {
            const QString fifo = elsewhere.filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            link(fifo);
        } else if (kind == QLatin1String("sparse file of 1 GiB")) {
            writeFile(path, "hunter2");
            // Grows the file to 1073741824 bytes without writing them. The password stays at its
            // start, so the log check below still has something to find.
            QVERIFY(QFile::resize(path, qint64(1) << 30));
        } else if (kind.startsWith(QLatin1String("/proc/"))) {
            // For "/proc/self/environ" the name becomes "environ", and the pattern turns it back
            // into the same path. Such files report size 0 but yield text, unlike the empty file
            // in secretsFiles(), which is accepted quietly.
            setPattern(QStringLiteral("/proc/self/%1"));
            name = QFileInfo(kind).fileName();
            path = kind;
        } else if (kind == QLatin1String("name in the folder part")) {
            // A folder of the share named like the file, holding a link out of it.
            setPattern(m_home.filePath(QStringLiteral("share/%1/secret")));
            // At this point path is still share/cookie, which becomes the folder; the link is then
            // share/cookie/secret.
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::symlink(QFile::encodeName(privateFile).constData(),
                         QFile::encodeName(path + QStringLiteral("/secret")).constData()),
                0);
            path += QStringLiteral("/secret");
        } else if (kind == QLatin1String("configured folder missing")) {
            setPattern(m_home.filePath(QStringLiteral("unmounted/%1")));
            path = m_home.filePath(QStringLiteral("unmounted/cookie"));
        }
        MessageCapture capture;
        const QString read = SingleSignOn::readSecretsFile(localhost, name);
        QVERIFY(read.isNull());
        // Exactly one warning, with the full path.
        QCOMPARE(capture.warnings(), QStringList {QStringLiteral("secrets file %1 %2").arg(path, reason)});
        QVERIFY(!capture.mentions(QStringLiteral("hunter2")));
        // Clears whatever the row built. The inner link goes first because rmdir() takes only an
        // empty folder, and the last call removes a file, fifo or link. init() alone would leave a
        // folder standing.
        const QString cookie = sharePath(QStringLiteral("cookie"));
        QFile::remove(cookie + QStringLiteral("/secret"));
        QDir().rmdir(cookie);
        QFile::remove(cookie);
    }

    // The password read for the login is the file's, never what a link points at.
    void passwordThroughLink()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString privateFile = elsewhere.filePath(QStringLiteral("private"));
        writeFile(privateFile, "hunter2");
        QCOMPARE(::symlink(QFile::encodeName(privateFile).constData(),
                     QFile::encodeName(sharePath(QStringLiteral("cookie"))).constData()),
            0);
        writeFile(sharePath(QStringLiteral("user")), "grace");
        MessageCapture capture;
        QCOMPARE(SingleSignOn::username(localhost), QStringLiteral("grace"));
        QVERIFY(SingleSignOn::password(localhost).isNull());
        // The single warning belongs to the cookie, since reading a regular user file gives none.
        QCOMPARE(capture.warnings().size(), 1);
    }

    void server_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariant>("details");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("asked");

        // The service's address differs from the one in the option, so the result shows which
        // source won.
        const QVariantMap sso {{QStringLiteral("address"), QStringLiteral("10.1.2.3")}, {QStringLiteral("port"), 1}};
        QTest::newRow("option") << QStringList {"-sso", "10.9.9.9"} << QVariant(sso) << "10.9.9.9" << false;
        // A value that is no address gives a null address and does not fall back to the service.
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
        // An invalid variant means the service is told of no such server.
        if (details.isValid())
            m_rest.setServiceDetails(QStringLiteral("sso"), details);
        MessageCapture quiet;
        // An empty expectation stands for a null address.
        QCOMPARE(SingleSignOn::server(localhost), server.isEmpty() ? QHostAddress() : QHostAddress(server));
        QCOMPARE(!m_rest.server().requests().isEmpty(), asked);
        if (asked)
            QVERIFY(m_rest.server().requests().first().path.contains(QLatin1String("sso")));
    }

private:
    // Returns void because the QVERIFY and QCOMPARE macros return without a value. The file is
    // closed when the function ends, so the bytes are there for the reader.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    static void setPattern(const QString &pattern)
    {
        Settings::instance()->setValue(Settings::Key("sso-options-mac"), pattern, Settings::MemoryStore);
    }
    // Must agree with the pattern share/%1 set in init().
    QString sharePath(const QString &name) const { return m_home.filePath(QStringLiteral("share/") + name); }

    // Members are destroyed in reverse order: the trust goes before the service it was made from,
    // and the folder goes last.
    QTemporaryDir m_home;
    TestAdminService m_rest;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSingleSignOn)
#include "tst_single_sign_on.moc"
