// A start of the same release with another build, with an empty lock file left behind.

#include "SettingsTestSupport.h"
#include "util/app/Build.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStartupBuild : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyLockFileRemoved();
    void buildChangeKeepsSettings();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MessageCapture> m_capture;
    QString m_file;
    QString m_lock;
};

void TestStartupBuild::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = std::make_unique<MessageCapture>(MessageCapture::PassOn);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    QCoreApplication::setApplicationName("zuredi-build");
    m_file = m_dir.filePath("config/velmorant/qorm/zuredi-build.conf");
    m_lock = m_file + ".lock";
    const QString release = Build::releaseID().toString(Version::All);
    QVERIFY(writeTextFile(m_file, "[General]\nversion=" + release.toUtf8() + "\nbuild=older-build\nkeep-me=yes\n"));
    QVERIFY(writeTextFile(m_lock, QByteArray()));

    Settings::setResetOnVersionChange(true);
    QTest::ignoreMessage(
        QtWarningMsg, qPrintable(QStringLiteral("Settings: removing empty lock file \"%1\"").arg(m_lock)));
    QVERIFY(Settings::instance());
    // The start leaves its write to the store's thread, which holds QSettings' own lock file
    // while it writes: the files are looked at once it is done.
    Settings::instance()->flush();
}

void TestStartupBuild::emptyLockFileRemoved()
{
    QVERIFY(!QFile::exists(m_lock));
}

void TestStartupBuild::buildChangeKeepsSettings()
{
    QVERIFY(m_capture->contains(QStringLiteral("build changed from \"older-build\" to \"%1\"").arg(Build::buildID())));
    QVERIFY(!m_capture->mentions("version changed from"));
    QString error;
    const QVariantMap stored = readSettingsFileInChild(m_file, {"keep-me", "build"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value("keep-me"), QVariant("yes"));
    QCOMPARE(stored.value("build"), QVariant(Build::buildID()));
}

void TestStartupBuild::cleanupTestCase()
{
    Settings::instance()->shutdown();
}

QTEST_GUILESS_MAIN(TestStartupBuild)
#include "tst_startup_build.moc"
