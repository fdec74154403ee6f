/*
 * Checks how TranslatorImpl takes its folder and language from the settings, and how it lists,
 * loads and reports translation files. Most tests store a value or leave it absent, create a
 * translator and look at what it returns or writes back. They share one Settings instance, so
 * initTestCase() first points it at a file in a temporary folder and init() clears both keys
 * before each test.
 */
#include "util/settings/Settings.h"
#include "util/translations/TranslatorImpl.h"

#include "MessageCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

static const Settings::Key kPathKey("translations_path");
static const Settings::Key kLanguageKey("translations_lang");

class TestTranslator : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_confDir;

    // A null default makes an absent key come back as an empty string after toString(), so it
    // cannot pass for a stored folder or language.
    static QVariant stored(const Settings::Key &key)
    {
        return Settings::instance()->value(key, QVariant(), Settings::LocalStore);
    }
    static void store(const Settings::Key &key, const QVariant &value)
    {
        Settings::instance()->setValue(key, value, Settings::LocalStore, Settings::Plain);
    }
    // The parent of the folder that holds the test program: for a program in /build/bin this is
    // /build. It needs the application object, which exists by the time the data functions run.
    static QString defaultDir()
    {
        QDir dir(QCoreApplication::applicationDirPath());
        dir.cdUp();
        return dir.path();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_confDir.isValid());
        Settings::setConfFile(m_confDir.filePath(QStringLiteral("zuredi-test.conf")));
        // Later tests load from this folder. A failure here stops the run at once, with the cause
        // in plain sight.
        QVERIFY(QFileInfo::exists(QStringLiteral(TRANSLATIONS_DIR "/qorm_de_DE.qm")));
    }

    // The settings write their file once more when the process ends, after the folder has gone,
    // which would make it again: they write it now instead.
    void cleanupTestCase() { Settings::instance()->shutdown(); }

    // QtTest calls this before each data row too, so a folder stored by one row of
    // creationSetsTheDefaultFolder() is gone when the next row starts.
    void init()
    {
        Settings::instance()->remove(kPathKey);
        Settings::instance()->remove(kLanguageKey);
    }

    void creationSetsTheDefaultFolder_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("after");
        // A null value means that nothing is stored before the translator is created, which is
        // different from storing an empty one.
        QTest::newRow("absent") << QVariant() << defaultDir();
        // A stored "." counts as no choice and is replaced by the default folder, while a real
        // path such as /opt/own below is kept.
        QTest::newRow("dot") << QVariant(QStringLiteral(".")) << defaultDir();
        QTest::newRow("own folder") << QVariant(QStringLiteral("/opt/own")) << QStringLiteral("/opt/own");
    }

    void creationSetsTheDefaultFolder()
    {
        QFETCH(QVariant, before);
        QFETCH(QString, after);
        if (!before.isNull())
            store(kPathKey, before);
        // Construction alone must write the folder to the settings; no other method is called
        // before the check.
        Util::TranslatorImpl translator;
        QCOMPARE(stored(kPathKey).toString(), after);
    }

    void languageDefaultsToEnglish()
    {
        Util::TranslatorImpl translator;
        // init() removed the language key, so this value is the default and not a stored one.
        QCOMPARE(translator.language(), QStringLiteral("en_US"));
        translator.setLanguage(QStringLiteral("fr_FR"));
        QCOMPARE(stored(kLanguageKey).toString(), QStringLiteral("fr_FR"));
        QCOMPARE(translator.language(), QStringLiteral("fr_FR"));
    }

    void languageCode_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("code") << "fr_FR"
                              << "fr_FR";
        QTest::newRow("display form") << "Deutsch (de_DE)"
                                      << "de_DE";
        // The last opening parenthesis counts: the result is de_DE, not b.
        QTest::newRow("last parenthesis") << "A (b) (de_DE)"
                                          << "de_DE";
        // Without a closing parenthesis the code runs to the end of the text.
        QTest::newRow("unclosed") << "Deutsch (de_DE"
                                  << "de_DE";
    }

    void languageCode()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QCOMPARE(Util::TranslatorImpl::languageCode(language), code);
    }

    void translationsListsTheProgramFiles()
    {
        store(kPathKey, QStringLiteral(TRANSLATIONS_DIR));
        Util::TranslatorImpl translator;
        // The lists are compared in order, and an additional entry would fail as well.
        QCOMPARE(translator.translations(),
            QStringList({QStringLiteral("Deutsch (de_DE)"), QStringLiteral("français (fr_FR)")}));
    }

    void loadInstallsTheChosenLanguage()
    {
        store(kPathKey, QStringLiteral(TRANSLATIONS_DIR));
        Util::TranslatorImpl translator;
        // The display form is given here, not the bare code, so load() must cope with the same
        // text that translations() lists.
        translator.setLanguage(QStringLiteral("Deutsch (de_DE)"));
        QVERIFY(translator.load());
        // translate() returns the source text "Hello" when no installed translator knows it, so
        // "Hallo" shows that load() also installed what it read.
        QCOMPARE(QCoreApplication::translate("QObject", "Hello"), QStringLiteral("Hallo"));
    }

    void missingTranslationIsReported()
    {
        store(kPathKey, QStringLiteral(TRANSLATIONS_DIR));
        Util::TranslatorImpl translator;
        translator.setLanguage(QStringLiteral("Italiano (it_IT)"));
        MessageCapture capture;
        QVERIFY(!translator.load());
        const QString expected = QStringLiteral("TranslatorImpl error: \"Failed to load translation file for "
                                                "Italiano (it_IT) qt " TRANSLATIONS_DIR "\"");
        // contains() looks for one whole equal entry, so the warning must match to the letter,
        // though other warnings may stand beside it.
        QVERIFY2(capture.warnings().contains(expected), qPrintable(capture.warnings().join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestTranslator)
#include "tst_translator.moc"
