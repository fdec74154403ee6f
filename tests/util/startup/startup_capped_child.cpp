// Starts as the program does under a file-size limit of its own (ulimit -f), with logging off:
// the limit (the environment's ZUREDI_TEST_FILE_SIZE_LIMIT, in bytes) first, then the start-up
// frame, whose settings are written past it. Prints "unwritten: " and why the local settings file
// did not take them, and exits 0 once the settings are shut down.
#include "util/settings/Settings.h"
#include "util/settings/SettingsStore.h"
#include "util/startup/ApplicationMixin.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    limit.rlim_cur = std::min(rlim_t(qgetenv("ZUREDI_TEST_FILE_SIZE_LIMIT").toULongLong()), limit.rlim_max);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    QCoreApplication application(argc, argv);
    Util::ApplicationMixin mixin(QStringLiteral("Zuredi"));
    if (mixin.parseArgs())
        return 3;
    Settings *settings = Settings::instance();
    settings->setValue(Settings::Key("window/layout"), QString(200, QLatin1Char('w')), Settings::LocalStore);
    settings->flush(QDeadlineTimer(QDeadlineTimer::Forever));
    auto *local = dynamic_cast<SettingsStore *>(settings->store(Settings::LocalStore));
    std::printf("unwritten: %s\n", local ? qPrintable(local->unwritten().failure) : "no local store");
    std::fflush(stdout);
    settings->shutdown();
    return 0;
}
