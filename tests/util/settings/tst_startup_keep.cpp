// A release change with the reset flag: everything is cleared but the keys kept on purpose.

#include "SettingsTestSupport.h"
#include "util/app/Build.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStartupKeep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void releaseChangeClears();
    void keptValues_data();
    void keptValues();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MessageCapture> m_capture;
    QString m_file;
};

void TestStartupKeep::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = std::make_unique<MessageCapture>(MessageCapture::PassOn);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    m_file = m_dir.filePath("keep.conf");
    QVERIFY(writeTextFile(m_file,
        "[General]\nversion=1.0\nbuild=older-build\ndropped=1\n"
        "[kept]\nchanged=7\nsame-as-default=5\nlist=a, b\n"));

    Settings::Key("kept/changed", Settings::Key::Keep);
    Settings::Key("kept/same-as-default", Settings::Key::Keep);
    Settings::Key("kept/absent", Settings::Key::Keep);
    Settings::Key("kept/list", Settings::Key::Keep);
    Settings::Key("dropped", Settings::Key::Reset);
    Settings::addDefaultValue(Settings::Key("kept/same-as-default"), 5, Settings::Plain);

    Settings::setResetOnVersionChange(true);
    Settings::setConfFile(m_file);
    QVERIFY(Settings::instance());
    // The start leaves its write to the store's thread: the file is read once it is done.
    Settings::instance()->flush();
}

void TestStartupKeep::releaseChangeClears()
{
    const QString release = Build::releaseID().toString(Version::All);
    QVERIFY(m_capture->contains(QStringLiteral("version changed from 1.0 to %1 - clearing settings.").arg(release)));
    QCOMPARE(Settings::instance()->value(Settings::Key("version")), QVariant(release));
    QCOMPARE(Settings::instance()->value(Settings::Key("build")), QVariant(Build::buildID()));
}

void TestStartupKeep::keptValues_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("inFile");
    QTest::newRow("kept, changed") << "kept/changed" << QVariant("7");
    QTest::newRow("kept, equal to its default") << "kept/same-as-default" << QVariant();
    QTest::newRow("kept, never stored") << "kept/absent" << QVariant();
    QTest::newRow("kept list") << "kept/list" << QVariant(QStringList {"a", "b"});
    QTest::newRow("not kept") << "dropped" << QVariant();
}

void TestStartupKeep::keptValues()
{
    QFETCH(QString, path);
    QFETCH(QVariant, inFile);
    QString error;
    const QVariantMap stored = readSettingsFileInChild(m_file, {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value(path), inFile);
}

void TestStartupKeep::cleanupTestCase()
{
    Settings::instance()->shutdown();
}

QTEST_GUILESS_MAIN(TestStartupKeep)
#include "tst_startup_keep.moc"
