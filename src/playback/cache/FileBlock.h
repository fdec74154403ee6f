#pragma once

#include <QUuid>

class QDebug;

namespace Cache {

// One block of one file: block i holds the file's bytes from i × the block size on. The block
// size belongs to the layer that names the block.
struct FileBlock
{
    FileBlock() = default;
    FileBlock(const QUuid &id, int blockIndex)
        : fileId(id)
        , index(blockIndex)
    {
    }

    bool operator<(const FileBlock &other) const
    {
        return fileId < other.fileId || (fileId == other.fileId && index < other.index);
    }
    bool operator==(const FileBlock &other) const { return fileId == other.fileId && index == other.index; }
    bool operator!=(const FileBlock &other) const { return !(*this == other); }

    QUuid fileId;
    int index = 0;
};

QDebug operator<<(QDebug debug, const FileBlock &block);

} // namespace Cache
