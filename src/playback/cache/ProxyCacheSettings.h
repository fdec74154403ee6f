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

    static Settings::Key blockSizeKey(); // "block-size-k", in units of 1024 bytes
    static Settings::Key fileBlocksKey();
    static Settings::Key memBlocksKey();
    static Settings::Key prefetchBlocksKey();
    static Settings::Key fileCacheEnabledKey(); // local settings file
    static Settings::Key clearOnReloadKey(); // local settings file
    static Settings::Key clearOnReloadIfChangedKey(); // local settings file

    static bool fileCacheEnabled();
    static bool clearOnReload();
    static bool clearOnReloadIfChanged();
};

// The file id of a proxy file's URL: the name-based UUID of its path, so that the same path on
// another server is the same file and the block files of earlier runs are found again.
QUuid proxyFileId(const QString &url);
