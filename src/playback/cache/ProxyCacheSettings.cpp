/*
 * Reads the numbers and switches of the proxy caches from the settings, with the struct's own
 * initial values as defaults, and derives file ids from URLs.
 */
#include "playback/cache/ProxyCacheSettings.h"

#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QUrl>

namespace {

// A missing key yields the default without a warning, as the default itself converts; a stored
// value that does not convert yields it with one.
int intValue(const Settings::Key &key, int defaultValue)
{
    bool ok = false;
    const int value = Settings::instance()->value(key, defaultValue).toInt(&ok);
    if (ok)
        return value;
    qCWarning(lcLibrary) << "ProxyCacheSettings:" << key.toString() << "is not a number; taking" << defaultValue;
    return defaultValue;
}

bool localFlag(const Settings::Key &key, bool defaultValue)
{
    return Settings::instance()->value(key, defaultValue, Settings::LocalStore).toBool();
}

// The largest block "block-size-k" may give (1 GiB): beyond it a block's bytes no longer fit
// in one array.
constexpr int maxBlockSizeK = 1024 * 1024;

} // namespace

Settings::Key ProxyCacheSettings::key(const char *name)
{
    return Settings::Key("proxy-file-cache", Settings::Key::Reset) + Settings::Key(name, Settings::Key::Reset);
}

ProxyCacheSettings ProxyCacheSettings::read()
{
    ProxyCacheSettings settings;
    const int defaultK = settings.blockSize / 1024;
    int blockSizeK = intValue(blockSizeKey(), defaultK);
    if (blockSizeK < 1 || blockSizeK > maxBlockSizeK) {
        qCWarning(lcLibrary) << "ProxyCacheSettings:" << blockSizeKey().toString() << "of" << blockSizeK
                             << "is out of range (1 to" << maxBlockSizeK << "); taking" << defaultK;
        blockSizeK = defaultK;
    }
    // Cannot overflow after the check above: the largest value, 1048576 * 1024, is 1073741824 and
    // fits an int.
    settings.blockSize = blockSizeK * 1024;
    settings.fileBlocks = intValue(fileBlocksKey(), settings.fileBlocks);
    settings.memBlocks = intValue(memBlocksKey(), settings.memBlocks);
    settings.prefetchBlocks = intValue(prefetchBlocksKey(), settings.prefetchBlocks);
    return settings;
}

bool ProxyCacheSettings::fileCacheEnabled()
{
    return localFlag(fileCacheEnabledKey(), true);
}

bool ProxyCacheSettings::clearOnReload()
{
    return localFlag(clearOnReloadKey(), false);
}

bool ProxyCacheSettings::clearOnReloadIfChanged()
{
    return localFlag(clearOnReloadIfChangedKey(), true);
}

QUuid proxyFileId(const QString &url)
{
    // Part of every id: with another value here, block files kept from earlier runs would not be
    // found again.
    static const QUuid nameSpace(QStringLiteral("bbb3e1d0-f2b8-4f82-85d9-03e619f3cb1a"));
    // Scheme, host and query are left out and escapes are decoded, so /a%20b?index=true and /a b
    // get the same id.
    return createNameUuid(nameSpace, QUrl(url, QUrl::TolerantMode).path(QUrl::FullyDecoded).toUtf8());
}
