#include "util/translations/Translator.h"
#include "LibraryLogging.h"
#include "util/translations/TranslatorImpl.h"

#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace Util {

namespace {

const Settings::Key &pathKey()
{
    static const Settings::Key key("translations_path", Settings::Key::Reset);
    return key;
}

const Settings::Key &languageKey()
{
    static const Settings::Key key("translations_lang", Settings::Key::Reset);
    return key;
}

const QString kDefaultLanguage = QStringLiteral("en_US");

// The "Resources" folder beside the executable's folder, else that parent folder itself.
QString defaultTranslationsDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    if (dir.exists(QStringLiteral("Resources")))
        return dir.filePath(QStringLiteral("Resources"));
    return dir.path();
}

} // namespace

Translator *Translator::instance()
{
    static TranslatorImpl translator;
    return &translator;
}

Translator::~Translator() = default;

QString Translator::language() const
{
    return Settings::instance()->value(languageKey(), kDefaultLanguage, Settings::LocalStore).toString();
}

void Translator::setLanguage(const QString &language)
{
    Settings::instance()->setValue(languageKey(), language, Settings::LocalStore, Settings::Plain);
}

TranslatorImpl::TranslatorImpl()
    : m_programTranslator(new QTranslator)
    , m_qtTranslator(new QTranslator)
{
    const QVariant stored = Settings::instance()->value(pathKey(), QVariant(), Settings::LocalStore);
    if (!stored.isNull() && stored.toString() != QLatin1String("."))
        return;
    const QString dir = defaultTranslationsDir();
    qCDebug(lcLibrary) << "translationsDefaultDir:" << dir;
    Settings::instance()->setValue(pathKey(), dir, Settings::LocalStore, Settings::Plain);
}

// The translators stay installed until the process ends; removing them first keeps an
// application that outlives the translator from holding dangling pointers.
TranslatorImpl::~TranslatorImpl()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(m_programTranslator.get());
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    }
}

QString TranslatorImpl::translationsPath()
{
    return Settings::instance()->value(pathKey(), QVariant(), Settings::LocalStore).toString();
}

QString TranslatorImpl::languageCode(const QString &language)
{
    const int open = language.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return language;
    const int close = language.indexOf(QLatin1Char(')'), open + 1);
    return close < 0 ? language.mid(open + 1) : language.mid(open + 1, close - open - 1);
}

QStringList TranslatorImpl::translations() const
{
    const QDir dir(translationsPath());
    const QStringList files = dir.entryList({QStringLiteral("qorm_*.qm")}, QDir::Files, QDir::Name);
    QStringList result;
    for (QString code : files) {
        code.remove(QStringLiteral("qorm_")).remove(QStringLiteral(".qm"));
        result << QStringLiteral("%1 (%2)").arg(QLocale(code).nativeLanguageName(), code);
    }
    return result;
}

QString TranslatorImpl::loadTranslation(QTranslator &translator, const QString &prefix)
{
    qCDebug(lcLibrary) << "doLoadTranslation" << prefix;
    const QString folder = translationsPath();
    const QString lang = language();
    const QString fileName = prefix + QLatin1Char('_') + languageCode(lang) + QLatin1String(".qm");
    if (!translator.load(fileName, folder, QString(), QStringLiteral(".qm")))
        return QStringLiteral("Failed to load translation file for %1 %2 %3").arg(lang, prefix, folder);
    if (!QCoreApplication::instance())
        return QStringLiteral("Failed to obtain core app to load translations");
    if (!QCoreApplication::installTranslator(&translator))
        return QStringLiteral("Failed to install translations for %1 %2 %3").arg(lang, prefix, folder);
    qCDebug(lcLibrary) << "Installed translation file for" << prefix << folder << lang << QLocale().uiLanguages();
    return QString();
}

bool TranslatorImpl::load()
{
    if (loadTranslation(*m_programTranslator, QStringLiteral("qorm")).isEmpty())
        return true;
    const QString error = loadTranslation(*m_qtTranslator, QStringLiteral("qt"));
    if (error.isEmpty())
        return true;
    qCWarning(lcLibrary) << "TranslatorImpl error:" << error;
    return false;
}

} // namespace Util
