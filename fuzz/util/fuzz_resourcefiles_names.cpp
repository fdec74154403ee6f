// Feeds fuzzed resource names to the resource file store, as records hand them over. The first
// byte picks the type and whether to append; the rest is the name (UTF-8). Every file the store
// writes must lie under its root, which sits a few empty folders deep in a sandbox: a name that
// climbed out would leave something beside the root.
#include "FuzzSupport.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *sandbox = nullptr;

QString rootPath()
{
    return sandbox->filePath(QStringLiteral("a/b/c/root"));
}

// Each folder on the way down to the root holds only the next one.
void checkNothingBesideTheRoot()
{
    for (const QString &level :
        {QStringLiteral(""), QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a/b/c")}) {
        const QStringList entries
            = QDir(sandbox->filePath(level))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        check(entries.size() == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    sandbox = new QTemporaryDir;
    check(sandbox->isValid());
    check(QDir().mkpath(sandbox->filePath(QStringLiteral("a/b/c/root"))));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto type = ResourceLocation::ResourceType(data[0] % 8);
    const bool append = (data[0] & 0x80) != 0;
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, int(size - 1));

    // The text builders take any name.
    ResourceLocation::pathForFilename(type, name);
    ResourceLocation::shortPathForFilename(type, name);
    ResourceLocation::dirSuffixFromFilename(name);
    ProxyLocation::pathForProxyFilename(name);

    const QDir root(rootPath());
    const QByteArray content("resource");
    const bool written = ResourceLocation::writeFileWithFilename(root, type, name, content, append);
    if (written) {
        check(ResourceLocation::isValidResourceName(name));
        check(ResourceLocation::exists(root, type, name));
        check(ResourceLocation::readFile(root, type, name) == content);
        check(ResourceLocation::size(root, type, name) == content.size());
        check(ResourceLocation::removeFile(root, type, name));
        check(!ResourceLocation::exists(root, type, name));
    } else {
        ResourceLocation::readFile(root, type, name);
        ResourceLocation::size(root, type, name);
        ResourceLocation::removeFile(root, type, name);
    }
    checkNothingBesideTheRoot();
    return 0;
}
