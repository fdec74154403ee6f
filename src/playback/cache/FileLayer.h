#pragma once

#include "playback/cache/AbstractLRULayer.h"

#include <QDir>
#include <QString>

#include <map>

class QFile;

namespace Cache {

// Blocks kept as files in a cache folder, so that proxies read once are served from local disk
// in later runs. One file per block, holding exactly its bytes, named
// "dududerir-<time>-<file id>-<offset>-<size>-<version>" (hexadecimal, the file id braced); the
// start-up scan rebuilds the layer from the names and deletes files that do not fit them, and
// the files of earlier releases, named without a version: nothing tells which content of their
// proxy they hold. One layer owns the folder. Every file-system failure is a warning and leaves
// the layer usable.
class FileLayer : public AbstractLRULayer
{
public:
    // Makes the folder when it is missing (one level) and reads the block files already there.
    FileLayer(const QDir &dir, int blockSize, int maxBlocks);

    int lruBlockCount() const override { return int(m_fileNames.size()); }
    QByteArray lruGetBlock(const FileBlock &block) override;
    void lruInsertBlock(qint64 time, const FileBlock &block, const QByteArray &bytes) override;
    void lruDropBlock(const FileBlock &block) override;
    void clear(const QUuid &fileId) override;
    void clearOtherVersions(const QUuid &fileId, FileVersion version) override;

    QDir dir() const { return m_dir; }
    // The name of the file of a block written at that time.
    QString filenameForBlock(qint64 time, const FileBlock &block);
    static QString filenameFor(qint64 time, const QUuid &fileId, qint64 offset, int size, FileVersion version);
    // True when the name is a block file's, filling in what it says.
    static bool parseFilename(
        const QString &name, qint64 &time, QUuid &fileId, qint64 &offset, int &size, FileVersion &version);
    // Whether the name is a block file's of the form without a version.
    static bool isUnversionedFilename(const QString &name);
    // Whether a recognised file fits its name and this layer's block size.
    bool fileLooksOk(QFile *file, qint64 offset, int size);
    // The start-up scan.
    void initFromExistingFiles();

private:
    // With m_mutex held: drops the file's blocks, of every version but the kept one when given.
    void dropFileBlocks(const QUuid &fileId, const FileVersion *kept);

    QDir m_dir;
    std::map<FileBlock, QString> m_fileNames;
};

} // namespace Cache
