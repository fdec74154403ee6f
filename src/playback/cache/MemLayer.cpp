/*
 * Holds block bytes in a map keyed by FileBlock, checks their length at each lookup, and clears a
 * file under the mutex by dropping its blocks one by one.
 */
#include "playback/cache/MemLayer.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Cache {

MemLayer::MemLayer(int blockSize, int maxBlocks)
    : AbstractLRULayer(blockSize, maxBlocks)
{
}

QByteArray MemLayer::lruGetBlock(const FileBlock &block)
{
    const auto stored = m_blocks.find(block);
    if (stored == m_blocks.end())
        return QByteArray();
    // With blocks of 100 bytes and a file grown from 250 to 300, block 2 is stored with 50 bytes
    // but now expects 100, so it goes. An unknown size (-1) keeps the block.
    const int expected = knownSizeOfBlock(block);
    if (expected >= 0 && stored->second.size() != expected) {
        qCWarning(lcLibrary) << "Cache::MemLayer - dropping a block of the wrong length" << block
                             << stored->second.size() << "bytes, not" << expected;
        // Ends the life of the entry behind stored, so its size is logged first.
        lruDropBlock(block);
        return QByteArray();
    }
    return stored->second;
}

void MemLayer::lruInsertBlock(qint64, const FileBlock &block, const QByteArray &bytes)
{
    // Assignment replaces the bytes of a block already held.
    m_blocks[block] = bytes;
}

void MemLayer::lruDropBlock(const FileBlock &block)
{
    AbstractLRULayer::lruDropBlock(block);
    m_blocks.erase(block);
}

void MemLayer::clear(const QUuid &fileId)
{
    QMutexLocker locker(&m_mutex);
    for (const FileBlock &block : heldBlocksLocked()) {
        if (block.fileId == fileId)
            lruDropBlock(block);
    }
}

void MemLayer::clearOtherVersions(const QUuid &fileId, FileVersion version)
{
    QMutexLocker locker(&m_mutex);
    for (const FileBlock &block : heldBlocksLocked()) {
        if (block.fileId == fileId && block.version != version)
            lruDropBlock(block);
    }
}

} // namespace Cache
