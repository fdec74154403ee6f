// A start of a new release without the reset flag, with a lock file that is not empty.

#include "SettingsTestSupport.h"
#include "util/app/Build.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStartupRelease : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nonEmptyLockFileLeftToQSettings();
    void nothingClearedVersionUpdated();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MessageCapture> m_capture;
    QString m_file;
    QString m_lock;
};

void TestStartupRelease::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = std::make_unique<MessageCapture>(MessageCapture::PassOn);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    QCoreApplication::setApplicationName("zuredi-release");
    m_file = m_dir.filePath("config/velmorant/qorm/zuredi-release.conf");
    m_lock = m_file + ".lock";
    QVERIFY(writeTextFile(m_file, "[General]\nversion=1.0\nbuild=" + Build::buildID().toUtf8() + "\nkeep-me=yes\n"));
    QVERIFY(writeTextFile(m_lock, "left by a crash"));
    // Old enough for QSettings' own lock to take it as stale instead of waiting for it.
    QFile lock(m_lock);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    lock.close();

    QVERIFY(Settings::instance());
}

void TestStartupRelease::nonEmptyLockFileLeftToQSettings()
{
    QVERIFY(!m_capture->mentions("Settings: removing empty lock file"));
}

void TestStartupRelease::nothingClearedVersionUpdated()
{
    QVERIFY(m_capture->contains("Settings::migrate: false"));
    QVERIFY(!m_capture->mentions("version changed from"));
    QVERIFY(!m_capture->mentions("build changed from"));
    // The start hands the file's write to the store's thread; what the disk holds once it is done.
    QVERIFY(Settings::instance()->flush(QDeadlineTimer(QDeadlineTimer::Forever)));
    QString error;
    const QVariantMap stored = readSettingsFileInChild(m_file, {"keep-me", "version"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value("keep-me"), QVariant("yes"));
    QCOMPARE(stored.value("version"), QVariant(Build::releaseID().toString(Version::All)));
}

void TestStartupRelease::cleanupTestCase()
{
    Settings::instance()->shutdown();
}

QTEST_GUILESS_MAIN(TestStartupRelease)
#include "tst_startup_release.moc"
