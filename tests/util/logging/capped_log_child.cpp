// Logs numbered lines to the main log under a file-size limit of its own (RLIMIT_FSIZE), as a
// program whose log outgrows it. Arguments: the limit in bytes and the number of lines. Says
// "lines written" on standard output once it has logged them all, and exits 0.
#include "util/logging/Log.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QormZuredi"));
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: capped_log_child limit lines\n");
        return 2;
    }
    rlimit fileSize {};
    if (getrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        std::perror("getrlimit");
        return 2;
    }
    fileSize.rlim_cur = rlim_t(args.at(1).toULongLong());
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        std::perror("setrlimit");
        return 2;
    }
    createLog(QStringLiteral("auto"), LogMode::File, 0);
    const QByteArray dots(40, '.');
    const int lines = args.at(2).toInt();
    for (int i = 0; i < lines; ++i)
        qWarning("capped line %d %s", i, dots.constData());
    std::printf("lines written\n");
    std::fflush(stdout);
    closeLog();
    return 0;
}
