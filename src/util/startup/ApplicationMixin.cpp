/*
 * Prepares a program's start and gathers what its log should say about the machine it runs on. The
 * constructor names the application and registers the log options, which parseArgs() then reads.
 * parseArgs() opens the requested logs and writes the startup report; when it returns true the
 * program is to end, and didError() tells a failure from a wanted exit. initSettings() applies the
 * stored locale, text codec and logging choice, and hands its warnings back to the caller. Both
 * ways of logging, by option and by setting, work on the one Logging object the mixin creates.
 */
#include "util/startup/ApplicationMixin.h"
#include "LibraryLogging.h"

#include "util/app/Build.h"
#include "util/app/CommandLineParser.h"
#include "util/app/SystemInfo.h"
#include "util/app/Version.h"
#include "util/core/Helpers.h"
#include "util/files/FileSize.h"
#include "util/logging/Log.h"
#include "util/logging/Logging.h"
#include "util/network/Network.h"
#include "util/settings/Settings.h"
#include "util/translations/Translator.h"
#include "util/unix/Privilege.h"
#include "util/unix/SignalHandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>
#include <QThread>

namespace Util {

namespace {

// Used as the log name wherever the user gives none: by both log options, whose file name is
// optional, and by logging switched on through the settings.
const QString kAuto = QStringLiteral("auto");

// Negative sizes are shown as 0: cast unchecked, -1 would become 18446744073709551615 bytes.
QString sizeText(qint64 bytes)
{
    return FileSize::toString(quint64(qMax<qint64>(bytes, 0)), FileSize::Base1024, 2);
}

} // namespace

ApplicationMixin::ApplicationMixin(const QString &applicationName)
    : m_logging(new Logging)
{
    // Before anything writes a file (the settings, the libraries), with or without a log.
    keepRunningPastFileSizeLimit();
    QCoreApplication::setOrganizationDomain(QStringLiteral(ZUREDI_ORGANISATION_DOMAIN));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmorant"));
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setApplicationVersion(Build::applicationVersion());
    CommandLineParser::addOption(
        QStringLiteral("log"), QStringLiteral("Specify log file, filename optional"), QVariant::String, kAuto);
    CommandLineParser::addOption(QStringLiteral("process"),
        QStringLiteral("Specify process log file, filename optional"), QVariant::String, kAuto);
}

ApplicationMixin::~ApplicationMixin() = default;

// Returns true when the program should not go on. The checks run from the command line to the
// settings to the logs, and the first that fails ends the call, so the report is written only for
// a start that goes ahead.
bool ApplicationMixin::parseArgs()
{
    CommandLineParser *parser = CommandLineParser::instance();
    // Needs an existing QCoreApplication object, which holds the argument list.
    const QStringList arguments = QCoreApplication::arguments();
    parser->parse(arguments);

    if (parser->didError()) {
        m_failed = true;
        // The parser has printed the usage already; with -log the log file gets it too.
        if (arguments.contains(QStringLiteral("-log"))
            && enableLogFile(parser->value(QStringLiteral("log"), QVariant()).toString())) {
            qCWarning(lcLibrary).noquote() << parser->error();
            parser->showUsage(QString());
        }
        return true;
    }
    // A wanted exit leaves m_failed alone and comes before the settings are looked at, so a broken
    // settings file does not stand in its way.
    if (parser->shouldExit())
        return true;

    // Said by the settings themselves; a run without its settings would lose what it changes.
    if (!Settings::instance()->localFileError().isEmpty()) {
        m_failed = true;
        return true;
    }
    // Opened before the report below is logged, so that the file receives it.
    if (parser->isOptionSet(QStringLiteral("log"))
        && !enableLogFile(parser->value(QStringLiteral("log"), QVariant()).toString())) {
        m_failed = true;
        return true;
    }
    if (parser->isOptionSet(QStringLiteral("process")))
        createProcessLog(parser->value(QStringLiteral("process"), QVariant()).toString());

    // qCDebug evaluates its operands only when the category is enabled, so otherwise no report is
    // built. noquote() keeps the line breaks and tabs from being escaped.
    qCDebug(lcLibrary).noquote() << startupReport();
    Settings::instance()->dump();
    return false;
}

bool ApplicationMixin::didError() const
{
    return m_failed;
}

// Returns false, after a warning, when the file cannot be opened, and leaves the logging as it
// was. Setting m_failed is left to the caller.
bool ApplicationMixin::enableLogFile(const QString &name)
{
    // Checked before the log is switched on: a log that cannot open would repeat its name with
    // every message.
    QString reason;
    if (!canOpenLog(name, &reason)) {
        // The two-argument arg() fills both places in one pass, so a "%2" within the file name is
        // not replaced by the reason, as it would be with chained calls.
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("WARNING: Cannot open the log file \"%1\": %2").arg(elidedForLog(name), reason);
        return false;
    }
    m_logging->setEnabled(true, name);
    return true;
}

// Builds the text in one string. Values that are not known, such as an invalid release date, an
// empty kernel name or a logical core count of 0, lose their whole line.
QString ApplicationMixin::startupReport()
{
    const SystemInfo *system = SystemInfo::instance();
    QString report;
    report += QStringLiteral("\n\n%1\n\n").arg(QCoreApplication::applicationName());
    report += QStringLiteral("Release:\n");
    report += QStringLiteral("  what: %1 (%2)\n").arg(Build::releaseID().toString(Version::All), Build::buildID());
    if (Build::releaseDate().isValid())
        report += QStringLiteral("  date: %1\n").arg(Build::releaseDate().toString(Qt::TextDate));
    report += QStringLiteral("Build:\n");
    report += QStringLiteral("  when: %1\n").arg(Build::buildTime().toString(Qt::TextDate));
    report += QStringLiteral("  why:  %1\n").arg(Build::buildType());
    report += QStringLiteral("\n");
    report += QStringLiteral("System:\t%1\n").arg(system->osVersion());
    const QString kernel = system->kernel();
    if (!kernel.isEmpty())
        report += QStringLiteral("\nKernel:\t%1\n").arg(kernel);
    report += QStringLiteral("\n");
    report += QStringLiteral("Memory:\t%1, swap %2\n").arg(sizeText(system->totalRAM()), sizeText(system->totalSwap()));
    report += QStringLiteral("\n");
    report += QStringLiteral("CPUs:\t%1\n").arg(system->cpuCount());
    report += QStringLiteral("CPU Cores (total):\t%1\n").arg(system->physicalCpuCoreCount());
    if (system->logicalCpuCoreCount() != 0)
        report += QStringLiteral("\nCPU Cores (logical):\t%1\n").arg(system->logicalCpuCoreCount());
    report += QStringLiteral("\n");
    report += QStringLiteral("Ideal Thread Count: %1\n").arg(QThread::idealThreadCount());
    report += QStringLiteral("\n");
    // One reading of the interfaces serves both the list and its warnings.
    const QVector<Network::InterfaceSnapshot> interfaces = Network::interfaceSnapshots();
    const QString network = Network::networkInfo(interfaces);
    report += QStringLiteral("Network:\n") + network;
    if (!network.isEmpty())
        report += Network::networkWarnings(interfaces);
    report += QStringLiteral("\n");
    report += QStringLiteral("Host name:\t%1\n").arg(system->hostName());
    report += QStringLiteral("\n");
    report += QStringLiteral("Computer name:\t%1\n").arg(system->computerName());
    report += QStringLiteral("\n");
    report += QStringLiteral("UTC:          \t%1\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    report += QStringLiteral("\n");
    report += QStringLiteral("Root privileges: %1\n")
                  .arg(have_root_privileges() ? QStringLiteral("true") : QStringLiteral("false"));
    const QString confFile = Settings::instance()->storeFile(Settings::LocalStore);
    if (!confFile.isEmpty()) {
        // Read with the privileges line above, the owner shows whether the settings file belongs
        // to another user than the one running the program.
        const QFileInfo info(confFile);
        report += QStringLiteral("\nConf file owner: %1, group: %2\n\n").arg(info.owner(), info.group());
    }
    return report;
}

// A setting that cannot be applied does not stop the start: it is logged, and a translated text is
// added to the returned list. An empty list means that everything asked for took effect.
QStringList ApplicationMixin::initSettings()
{
    static const Settings::Key localeKey("locale", Settings::Key::Reset);
    static const Settings::Key codecKey("text-codec", Settings::Key::Reset);
    static const Settings::Key loggingKey("logging", Settings::Key::Reset);

    QStringList warnings;
    Settings *settings = Settings::instance();

    qCDebug(lcLibrary) << "locale:" << QLocale::system().name();
    const QString locale = settings->value(localeKey).toString();
    if (!locale.isEmpty()) {
        qCDebug(lcLibrary) << "setting locale to:" << locale;
        QLocale::setDefault(QLocale(locale));
        // QLocale gives its full name, so "de_DE" matches itself, while "de" becomes "de_DE" and
        // is reported. The new default stays in force after a warning.
        if (QLocale().name() != locale) {
            qCWarning(lcLibrary) << "failed to set locale to:" << locale;
            warnings << QCoreApplication::translate("QObject", "Failed to set locale to '%1'").arg(locale);
        }
    }

    // Comes after setDefault(), so QLocale() already gives the chosen locale here.
    Translator::instance()->load();

    qCDebug(lcLibrary) << "text codec:" << QTextCodec::codecForLocale()->name();
    const QString codec = settings->value(codecKey).toString();
    if (!codec.isEmpty()) {
        qCDebug(lcLibrary) << "setting text codec to:" << codec;
        // An unknown name gives no codec, which puts the system's own back.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec.toLocal8Bit()));
        // Compared with the codec's own name, letter case included: "UTF-8" matches, but "utf-8"
        // is reported although it finds the same codec.
        if (QString::fromLatin1(QTextCodec::codecForLocale()->name()) != codec) {
            qCWarning(lcLibrary) << "failed to set text codec to:" << codec;
            qCWarning(lcLibrary) << "available codecs are:";
            qCWarning(lcLibrary) << QTextCodec::availableCodecs();
            warnings << QCoreApplication::translate("QObject", "Failed to set text codec to '%1'").arg(codec);
        }
    }

    // Null means that no choice was stored yet: logging is then switched on and the choice saved,
    // so later starts find a value. A stored false is not null and is kept.
    QVariant logging = settings->value(loggingKey, QVariant(), Settings::LocalStore);
    if (logging.isNull()) {
        logging = true;
        settings->setOwnValue(loggingKey, logging, Settings::LocalStore);
    }
    // A false value switches nothing off, so a log already opened for the log option stays on.
    if (logging.toBool()) {
        m_logging->setEnabled(true, kAuto);
        qCDebug(lcLibrary) << "logging enabled via settings";
    }
    return warnings;
}

// Acts on the running log only; the stored "logging" value is not changed, so the next start goes
// by that again.
void ApplicationMixin::enableLogging(bool on)
{
    m_logging->setEnabled(on, kAuto);
}

// Qt puts an added folder at the front of its search list, ahead of the default ones. The list
// counts for plugins loaded afterwards, so a platform plugin from here needs the call before the
// GUI application object is made.
void addPluginPath()
{
    QCoreApplication::addLibraryPath(QStringLiteral("/usr/lib/velmorant/qt"));
}

} // namespace Util
