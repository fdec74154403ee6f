#include "util/settings/Settings.h"
#include "util/startup/ApplicationMixin.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestApplicationMixin)
#include "tst_applicationmixin.moc"
