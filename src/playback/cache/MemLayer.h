#pragma once

#include "playback/cache/AbstractLRULayer.h"

#include <map>

namespace Cache {

// Blocks kept in memory, at most the limit × the block size. The arrays are implicitly shared:
// a block handed to a reader is not copied.
class MemLayer : public AbstractLRULayer
{
public:
    MemLayer(int blockSize, int maxBlocks);

    int lruBlockCount() const override { return int(m_blocks.size()); }
    // A stored block whose length no longer fits the file (it has grown or shrunk since) is
    // dropped and reads as a miss.
    QByteArray lruGetBlock(const FileBlock &block) override;
    void lruInsertBlock(qint64 time, const FileBlock &block, const QByteArray &bytes) override;
    void lruDropBlock(const FileBlock &block) override;
    void clear(const QUuid &fileId) override;
    void clearOtherVersions(const QUuid &fileId, FileVersion version) override;

private:
    std::map<FileBlock, QByteArray> m_blocks;
};

} // namespace Cache
