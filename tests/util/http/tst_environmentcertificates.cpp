// Certificates named by the environment: a TLS server with one of them is trusted, verification
// stays on for others, and a file that cannot be used is reported and changes nothing.
#include "TestHttpServer.h"

#include "util/http/EnvironmentCertificates.h"
#include "util/http/SyncHttp.h"

#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the slots in declaration order. The last one adds a certificate to the process-wide
// default TLS configuration and does not remove it, so a test placed after it would start with
// that certificate trusted.
class TestEnvironmentCertificates : public QObject
{
    Q_OBJECT

private slots:
    void unusableFiles_data();
    void unusableFiles();
    void namedCertificateIsTrusted();

private:
    QTemporaryDir m_dir;
};

void TestEnvironmentCertificates::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("warning");
    QTest::newRow("no file") << QByteArray() << "cannot read";
    QTest::newRow("no certificate") << QByteArray("not a certificate\n") << "no certificate in";
}

void TestEnvironmentCertificates::unusableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    // The row's tag doubles as the file name, so each row has its own path. For "no file" nothing
    // is written and the path does not exist.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        // The file object ends with this block, which closes it and flushes the content before the
        // path is read below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
    qputenv(Http::TrustedCertificatesVariable, path.toUtf8());
    const QString said = Http::trustCertificatesFromEnvironment();
    QVERIFY2(said.contains(warning) && said.contains(path), qPrintable(said));
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
    qunsetenv(Http::TrustedCertificatesVariable);
    // With the variable unset, the call has nothing to report and returns an empty string.
    QCOMPARE(Http::trustCertificatesFromEnvironment(), QString());
}

void TestEnvironmentCertificates::namedCertificateIsTrusted()
{
    TestHttp::Server server;
    QVERIFY2(server.startTls(), qPrintable(server.errorString()));
    server.route("GET", "/a", TestHttp::Reply::text(200, "secure"));
    QByteArray out;
    {
        // This has to run before the certificate is added below, while the default configuration
        // does not yet hold it. The expected warning is also a check: Qt Test fails the test if it
        // never appears.
        SyncHttp untrusted(server.host(), Http::HTTPS, server.port());
        untrusted.setTimeout(30000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ssl errors"));
        QVERIFY(!untrusted.syncGet("/a", out));
    }

    const QString path = m_dir.filePath(QStringLiteral("trusted.pem"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(server.certificates().first().toPem());
    // Unlike a file in an inner block, this one lives to the end of the function, so it is closed
    // by hand to get the PEM text onto disk before it is read.
    file.close();
    qputenv(Http::TrustedCertificatesVariable, path.toUtf8());
    QCOMPARE(Http::trustCertificatesFromEnvironment(), QString());
    // Twice adds it once.
    QCOMPARE(Http::trustCertificatesFromEnvironment(), QString());
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().count(server.certificates().first()), 1);
    qunsetenv(Http::TrustedCertificatesVariable);

    SyncHttp client(server.host(), Http::HTTPS, server.port());
    QVERIFY2(client.syncGet("/a", out), qPrintable(client.errorString()));
    QCOMPARE(out, QByteArray("secure"));
}

QTEST_GUILESS_MAIN(TestEnvironmentCertificates)
#include "tst_environmentcertificates.moc"
