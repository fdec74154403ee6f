#include "util/settings/Settings.h"
#include "util/settings/SettingsStore.h"
#include "util/startup/ApplicationMixin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cerrno>

// The mixin's report and settings; the command line is tested through the program itself.
class TestApplicationMixin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    Util::ApplicationMixin *m_mixin = nullptr;

    static void setLocal(const char *key, const QVariant &value)
    {
        const Settings::Key settingsKey(key);
        if (value.isNull())
            Settings::instance()->remove(settingsKey);
        else
            Settings::instance()->setValue(settingsKey, value, Settings::LocalStore);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        Settings::setConfFile(m_home.filePath(QStringLiteral("mixin.conf")));
        m_mixin = new Util::ApplicationMixin(QStringLiteral("MixinTest"));
        // Logging stays off until the test that is about it.
        setLocal("logging", false);
    }

    void cleanupTestCase()
    {
        delete m_mixin;
        Settings::instance()->shutdown();
    }

    void namesTheApplication()
    {
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Velmorant"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("MixinTest"));
        QVERIFY(QCoreApplication::applicationVersion().startsWith(QStringLiteral("2023.1 - ")));
    }

    void reportHasEverySection_data()
    {
        QTest::addColumn<QString>("line");
        for (const char *line : {"Release:", "  what: 2023.1 (", "Build:", "  when: ", "  why:  ", "System:\t",
                 "Memory:\t", "CPUs:\t", "CPU Cores (total):\t", "Ideal Thread Count: ", "Network:", "Host name:\t",
                 "Computer name:\t", "UTC:          \t", "Root privileges: "})
            QTest::newRow(line) << QString::fromLatin1(line);
    }

    void reportHasEverySection()
    {
        QFETCH(QString, line);
        const QStringList lines = Util::ApplicationMixin::startupReport().split(QLatin1Char('\n'));
        const bool found
            = std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(line); });
        QVERIFY2(found, qPrintable(lines.join('\n')));
    }

    void reportStartsWithTheName()
    {
        QVERIFY(Util::ApplicationMixin::startupReport().startsWith(QStringLiteral("\n\nMixinTest\n\nRelease:\n")));
    }

    void localeAndCodecWarnings_data()
    {
        QTest::addColumn<QVariant>("locale");
        QTest::addColumn<QVariant>("codec");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("nothing set") << QVariant() << QVariant() << QStringList();
        QTest::newRow("locale in effect") << QVariant(QStringLiteral("de_DE")) << QVariant() << QStringList();
        QTest::newRow("locale of another name")
            << QVariant(QStringLiteral("xx_XX")) << QVariant() << QStringList {"Failed to set locale to 'xx_XX'"};
        QTest::newRow("known codec") << QVariant() << QVariant(QStringLiteral("ISO-8859-1")) << QStringList();
        QTest::newRow("no such codec") << QVariant() << QVariant(QStringLiteral("no-such-codec"))
                                       << QStringList {"Failed to set text codec to 'no-such-codec'"};
        QTest::newRow("both") << QVariant(QStringLiteral("xx_XX")) << QVariant(QStringLiteral("no-such-codec"))
                              << QStringList {
                                     "Failed to set locale to 'xx_XX'", "Failed to set text codec to 'no-such-codec'"};
    }

    void localeAndCodecWarnings()
    {
        QFETCH(QVariant, locale);
        QFETCH(QVariant, codec);
        QFETCH(QStringList, warnings);
        setLocal("locale", locale);
        setLocal("text-codec", codec);
        QTextCodec *systemCodec = QTextCodec::codecForLocale();
        QCOMPARE(m_mixin->initSettings(), warnings);
        if (codec.toString() == QLatin1String("no-such-codec"))
            QCOMPARE(QTextCodec::codecForLocale(), systemCodec);
        QTextCodec::setCodecForLocale(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    void firstStartSwitchesLoggingOn()
    {
        setLocal("locale", QVariant());
        setLocal("text-codec", QVariant());
        setLocal("logging", QVariant());
        m_mixin->initSettings();
        QCOMPARE(
            Settings::instance()->value(Settings::Key("logging"), QVariant(), Settings::LocalStore), QVariant(true));
        m_mixin->enableLogging(false);
        const QDir logs(m_home.filePath(QStringLiteral("state/velmorant/logs/MixinTest")));
        QVERIFY2(!logs.entryList({QStringLiteral("qorm-*.log")}, QDir::Files).isEmpty(), qPrintable(logs.path()));
    }

    // A program started under a file-size limit (ulimit -f) with logging off, whose settings are
    // written past it, runs on (SIGXFSZ handled from the start, not with the log file only), and
    // the settings file stays as it was, the failure told.
    void runsOnPastTheFileSizeLimitWithoutALog()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString file = home.filePath(QStringLiteral("config/velmorant/qorm/Zuredi.conf"));
        {
            SettingsStore store(file);
            store.set(QString(), "client-id", "{4c2b0b1e-0000-4000-8000-000000000001}");
            store.set(QString(), "admin/server", "admin.example.com");
            store.set(QString(), "logging", false);
            QVERIFY(store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
        }
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray old = written.readAll();
        written.close();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("ZUREDI_TEST_FILE_SIZE_LIMIT"), QString::number(old.size() - 10));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(STARTUP_CAPPED_CHILD), QStringList());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(),
            QStringLiteral("unwritten: ") + qt_error_string(EFBIG));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), old);
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("Zuredi.conf.*")}, QDir::Files),
            QStringList());
    }
};

QTEST_GUILESS_MAIN(TestApplicationMixin)
#include "tst_applicationmixin.moc"
