// Writes a resource under a file-size limit, so that the write stops part-way, as on a full
// disk. Arguments: root, file name, limit in bytes, number of bytes to write, "append" or
// "new". Exits 0 when the write reported success, 1 when it reported failure.
#include "util/resourcefiles/ResourceLocation.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: short_writer root name limit bytes append|new\n");
        return 2;
    }
    // Past the limit write() fails with EFBIG instead of the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = rlim_t(args.at(3).toULongLong());
    const rlimit fileSize {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        std::perror("setrlimit");
        return 2;
    }
    const QByteArray data(args.at(4).toInt(), 'n');
    const bool written = ResourceLocation::writeFileWithFilename(QDir(args.at(1)), ResourceLocation::ResourceTypeImages,
        args.at(2), data, args.at(5) == QLatin1String("append"));
    return written ? 0 : 1;
}
