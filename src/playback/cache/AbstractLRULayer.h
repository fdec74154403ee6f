#pragma once

#include "playback/cache/Layer.h"

#include <QList>

#include <map>

namespace Cache {

// The base of the layers that keep blocks (in memory, in files): it decides what to evict and
// when, strictly by the time of last use on a logical clock whose times are unique; the
// subclasses only store, return and discard blocks. A block counts as used when it is read from
// this layer and when it is inserted. Limits below 1 are taken as 1.
class AbstractLRULayer : public Layer
{
public:
    AbstractLRULayer(int blockSize, int maxBlocks);

    void clear(const QUuid &fileId) override;
    // These layers never know sizes; they come from the bottom layer.
    qint64 internalFileSize(const QUuid &fileId) override;
    QByteArray internalGetBlock(const FileBlock &block) override;
    void insertBlock(const FileBlock &block, const QByteArray &bytes) override;

    // The number of blocks in the subclass's store.
    virtual int lruBlockCount() const = 0;
    // The stored bytes, or an empty array.
    virtual QByteArray lruGetBlock(const FileBlock &block) = 0;
    // Stores the bytes of a block under its new time.
    virtual void lruInsertBlock(qint64 time, const FileBlock &block, const QByteArray &bytes) = 0;
    // Forgets the block's times; each subclass calls this, then discards its stored copy.
    virtual void lruDropBlock(const FileBlock &block);

    // Records a block found in persistent storage with its stored time, evicting first when the
    // layer is full; false when that time or that block is recorded already.
    bool lruInitInsert(qint64 time, const FileBlock &block);
    // Evicts until there is room for one more block.
    void ensureHaveSpace();
    // Logs the held blocks in time order.
    void dump();
    // Whether the two maps mirror each other and hold what the store holds (a block whose
    // storing failed is in the maps only); logs what is wrong. Changes nothing.
    bool assertClassInvariant();

    int maxBlocks() const { return m_maxBlocks; }
    // The held blocks, least recently used first.
    QList<FileBlock> heldBlocks();

protected:
    // For subclasses that hold m_mutex already.
    QList<FileBlock> heldBlocksLocked() const;
    bool holdsLocked(const FileBlock &block) const { return m_blockTimes.count(block) != 0; }

private:
    void accessedBlock(const FileBlock &block);
    void insertBlockWithCurrentTime(const FileBlock &block, const QByteArray &bytes);

    const int m_maxBlocks;
    qint64 m_nextTime = 0;
    std::map<FileBlock, qint64> m_blockTimes;
    std::map<qint64, FileBlock> m_timeBlocks;
};

} // namespace Cache
