// Clip and proxy file names come from the server, and the proxy download turns them into local
// file names and paths. The first byte picks the naming options, the rest splits at the first
// zero byte into a clip name and a proxy file name (UTF-8). Whatever they hold, a local name is
// one plain file name, and a target lies directly inside the chosen folder.
#include "FuzzSupport.h"

#include "ui/proxydownload/ProxyDownloadNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir *folder = nullptr;

bool plain(const QString &name)
{
    if (name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    folder = new QTemporaryDir();
    if (!folder->isValid())
        qFatal("fuzz_ui_proxy_download_names: no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = fuzzBytes(data, size, 1);
    const int zero = rest.indexOf('\0');
    const QString clip = QString::fromUtf8(zero < 0 ? rest : rest.left(zero));
    const QString proxy = zero < 0 ? QString() : QString::fromUtf8(rest.mid(zero + 1));
    ProxyDownload::NameOptions options;
    options.useOriginalName = data[0] & 1;
    options.movExtension = data[0] & 2;
    options.upperCaseExtension = data[0] & 4;

    check(plain(ProxyDownload::plainFileName(clip)));
    const QString name = ProxyDownload::localFileName(clip, proxy, options);
    check(plain(name));
    check(name.isEmpty() || name.endsWith(QLatin1Char('.') + ProxyDownload::extension(options)));
    const ProxyDownload::Target target = ProxyDownload::downloadTarget(folder->path(), name);
    check(target.path.isEmpty() != target.error.isEmpty());
    if (!target.path.isEmpty())
        check(QFileInfo(target.path).absolutePath() == QDir(folder->path()).absolutePath());
    return 0;
}
