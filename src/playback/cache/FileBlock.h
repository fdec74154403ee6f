#pragma once

#include <QByteArray>
#include <QUuid>

#include <tuple>

class QDebug;

namespace Cache {

// Which content of a file a block holds: a digest of the validator the server gave the file
// (its ETag, else its Last-Modified), 0 when it gave none. A file replaced on the server has a
// new version, so blocks of the old content are never taken for the new.
using FileVersion = quint64;
FileVersion versionOf(const QByteArray &validator);

// One block of one version of a file: block i holds the file's bytes from i × the block size
// on. The block size belongs to the layer that names the block.
struct FileBlock
{
    FileBlock() = default;
    FileBlock(const QUuid &id, int blockIndex, FileVersion fileVersion = 0)
        : fileId(id)
        , index(blockIndex)
        , version(fileVersion)
    {
    }

    bool operator<(const FileBlock &other) const
    {
        return std::tie(fileId, index, version) < std::tie(other.fileId, other.index, other.version);
    }
    bool operator==(const FileBlock &other) const
    {
        return fileId == other.fileId && index == other.index && version == other.version;
    }
    bool operator!=(const FileBlock &other) const { return !(*this == other); }

    QUuid fileId;
    int index = 0;
    FileVersion version = 0;
};

QDebug operator<<(QDebug debug, const FileBlock &block);

} // namespace Cache
