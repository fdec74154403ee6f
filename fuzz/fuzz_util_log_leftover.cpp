// Puts fuzzed bytes where a log file is to be opened and runs a log file over it. Whatever the
// bytes, they are still in the folder afterwards: left where they were or archived whole,
// never deleted, cut or written into.
#include "FuzzSupport.h"
#include "util/logging/LogFile.h"
#include "util/settings/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir *root = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    root = new QTemporaryDir;
    Settings::setConfFile(root->filePath(QStringLiteral("settings.conf")));
    Settings::instance();
    // The log's diagnostics ("tryOpen: ...", the note on a kept file) are not the fuzzer's.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    QDir folder(root->filePath(QStringLiteral("logs")));
    folder.removeRecursively();
    check(folder.mkpath(QStringLiteral(".")));
    {
        QFile file(folder.filePath(QStringLiteral("x.log")));
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    LogFile log;
    log.setLogDirectory(folder);
    log.setMaximumLogFileSize(64); // rotations too
    log.open(QStringLiteral("x.log"));
    for (int i = 0; i < 3; ++i)
        log.write("a line of the log\n");
    log.close();

    if (bytes.isEmpty())
        return 0; // an empty file is used for the log
    bool found = false;
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        check(file.open(QIODevice::ReadOnly));
        found = found || file.readAll() == bytes;
    }
    check(found);
    return 0;
}
