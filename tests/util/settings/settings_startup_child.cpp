// Starts the settings as the program does, in a process of its own, and prints every message
// ("<type letter> <text>") and the local file's error. The settings folder comes from
// XDG_CONFIG_HOME. Arguments: the application name, then optionally an explicit settings file
// and "--system-folder=<folder>" for the system scope's folder. Exit code 3 when the local file
// cannot be used.

#include "util/settings/Settings.h"
#include "util/settings/SettingsStore.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void printMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const char Letters[] = "DWCFI";
    std::printf("%c %s\n", Letters[int(type) % 5], message.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(printMessage);
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    Settings::setResetOnVersionChange(true);
    const QString systemOption = QStringLiteral("--system-folder=");
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(systemOption))
            SettingsStore::setSystemFolder(argument.mid(systemOption.size()));
        else
            Settings::setConfFile(argument);
    }
    const QString error = Settings::instance()->localFileError();
    std::printf("error: %s\n", error.toUtf8().constData());
    Settings::instance()->shutdown();
    return error.isEmpty() ? 0 : 3;
}
