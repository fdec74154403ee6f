#pragma once

#include "util/settings/Settings.h"

#include <QString>
#include <QUuid>

// What the two proxy file caches are built with, from the settings group "proxy-file-cache".
// The chain settings are read once, when a cache is built; the clearing settings at every
// opening of a proxy file.
struct ProxyCacheSettings
{
    // The most a request to the file server may take: a stalled server fails the block instead
    // of freezing every reader of proxies and the shut-down.
    static constexpr int requestTimeoutMs = 15000;

    int blockSize = 1024 * 1024; // bytes, every layer
    int fileBlocks = 2000; // 0: no file layer
    int memBlocks = 50;
    int prefetchBlocks = 2;

    static ProxyCacheSettings read();

    // "proxy-file-cache/<name>".
    static Settings::Key key(const char *name);
    static Settings::Key blockSizeKey() { return key("block-size-k"); } // in units of 1024 bytes
    static Settings::Key fileBlocksKey() { return key("file-blocks"); }
    static Settings::Key memBlocksKey() { return key("mem-blocks"); }
    static Settings::Key prefetchBlocksKey() { return key("prefetch-blocks"); }
    // These three are read from the local settings file.
    static Settings::Key fileCacheEnabledKey() { return key("file-cache-enabled"); }
    static Settings::Key clearOnReloadKey() { return key("clear-cache-on-reload"); }
    static Settings::Key clearOnReloadIfChangedKey() { return key("clear-cache-on-reload-if-changed"); }

    static bool fileCacheEnabled();
    static bool clearOnReload();
    static bool clearOnReloadIfChanged();
};

// The file id of a proxy file's URL: the name-based UUID of its path, so that the same path on
// another server is the same file and the block files of earlier runs are found again.
QUuid proxyFileId(const QString &url);
