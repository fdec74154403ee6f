// First start with the local file in the user's config folder.

#include "SettingsTestSupport.h"
#include "util/app/Build.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class TestStartupUserFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fileInTheUserConfigFolder();
    void foldersAndFileAreOwnerOnly();
    void organisationIsRestored();
    void versionAndBuildRecorded();
    void passwordStaysInTheUserFile();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MessageCapture> m_capture;
    QString m_file;
};

void TestStartupUserFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = std::make_unique<MessageCapture>(MessageCapture::PassOn);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    QCoreApplication::setApplicationName("zuredi-userfile");
    QCoreApplication::setOrganizationName("own-organisation");
    m_file = m_dir.filePath("config/velmorant/qorm/zuredi-userfile.conf");

    Settings::setResetOnVersionChange(true);
    QVERIFY(Settings::instance());
    // The start leaves its write to the store's thread: the file is looked at once it is done.
    Settings::instance()->flush();
}

void TestStartupUserFile::fileInTheUserConfigFolder()
{
    QCOMPARE(Settings::instance()->storeFile(Settings::LocalStore), m_file);
    QVERIFY(m_capture->contains(QStringLiteral("Using local settings: \"%1\"").arg(m_file)));
    QVERIFY(!m_capture->mentions("Using explicit path:"));
    // No lock file was there, so nothing is said of one.
    QVERIFY(!m_capture->mentions("Settings: removing empty lock file"));
}

void TestStartupUserFile::foldersAndFileAreOwnerOnly()
{
    QCOMPARE(modeOf(m_dir.filePath("config/velmorant")), 0700);
    QCOMPARE(modeOf(m_dir.filePath("config/velmorant/qorm")), 0700);
    QCOMPARE(modeOf(m_file), 0600);
}

void TestStartupUserFile::organisationIsRestored()
{
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("own-organisation"));
}

void TestStartupUserFile::versionAndBuildRecorded()
{
    const QString release = Build::releaseID().toString(Version::All);
    QVERIFY(m_capture->contains(QStringLiteral("version changed from -1.-1 to %1 - clearing settings.").arg(release)));
    QString error;
    const QVariantMap stored = readSettingsFileInChild(m_file, {"version", "build"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value("version"), QVariant(release));
    QCOMPARE(stored.value("build"), QVariant(Build::buildID()));
}

void TestStartupUserFile::passwordStaysInTheUserFile()
{
    Settings::instance()->setValue(Settings::Key("password"), "user secret");
    Settings::instance()->flush();
    QString error;
    const QVariantMap stored = readSettingsFileInChild(m_file, {"password"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value("password").toString(), QStringLiteral("#%@@dXNlciBzZWNyZXQ="));
    QCOMPARE(modeOf(m_file), 0600);
}

void TestStartupUserFile::cleanupTestCase()
{
    Settings::instance()->shutdown();
}

QTEST_GUILESS_MAIN(TestStartupUserFile)
#include "tst_startup_userfile.moc"
