#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Util {

class Logging;

// The common start-up frame of a program: names the application, registers the log options,
// parses the command line, switches on log files, logs a start-up report and applies the
// locale, text-codec, translation and logging settings.
class ApplicationMixin
{
public:
    explicit ApplicationMixin(const QString &applicationName);
    ~ApplicationMixin();
    ApplicationMixin(const ApplicationMixin &) = delete;
    ApplicationMixin &operator=(const ApplicationMixin &) = delete;

    // True when the program should end now: -help or -v, or a failure (didError).
    bool parseArgs();
    // Whether parseArgs ended the start for a failure: a command-line error, a log file named
    // by -log that cannot be opened, or a settings file that can be neither read nor kept.
    bool didError() const;
    // The translated warnings the user should see; empty when all went well.
    QStringList initSettings();
    void enableLogging(bool on);

    // The start-up report: release, build, system, memory, processors, network and names.
    static QString startupReport();

private:
    // Switches the log file on when it can be opened; otherwise says why, once.
    bool enableLogFile(const QString &name);

    std::unique_ptr<Logging> m_logging;
    bool m_failed = false;
};

// Adds the system's Qt plug-in folder to the library paths.
void addPluginPath();

} // namespace Util
