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

    // True when the program should end now (a command-line error, -help or -v).
    bool parseArgs();
    // The translated warnings the user should see; empty when all went well.
    QStringList initSettings();
    void enableLogging(bool on);

    // The start-up report: release, build, system, memory, processors, network and names.
    static QString startupReport();

private:
    std::unique_ptr<Logging> m_logging;
};

// Adds the system's Qt plug-in folder to the library paths.
void addPluginPath();

} // namespace Util
