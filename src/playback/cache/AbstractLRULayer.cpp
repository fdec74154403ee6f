/*
 * Decides which blocks a cache layer keeps by ranking them on a counter that serves as time: an
 * access or insertion takes the next number, and the block with the lowest is dropped first. One
 * map leads from block to time and the other from time to block, and each change must keep them
 * mirrored. The bytes themselves are reached through lruGetBlock() and lruInsertBlock().
 */
#include "playback/cache/AbstractLRULayer.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Cache {

namespace {

int atLeastOne(int maxBlocks)
{
    if (maxBlocks < 1)
        qCWarning(lcLibrary) << "Cache: a layer limit of" << maxBlocks << "blocks is taken as 1";
    return qMax(maxBlocks, 1);
}

} // namespace

AbstractLRULayer::AbstractLRULayer(int blockSize, int maxBlocks)
    : Layer(blockSize)
    , m_maxBlocks(atLeastOne(maxBlocks))
{
}

void AbstractLRULayer::clear(const QUuid &) { }

qint64 AbstractLRULayer::internalFileSize(const QUuid &)
{
    return -1;
}

QByteArray AbstractLRULayer::internalGetBlock(const FileBlock &block)
{
    const QByteArray bytes = lruGetBlock(block);
    // Empty bytes count as a miss and leave the block's time as it was.
    if (bytes.isEmpty())
        return QByteArray();
    accessedBlock(block);
    return bytes;
}

void AbstractLRULayer::accessedBlock(const FileBlock &block)
{
    const qint64 time = m_nextTime++;
    const auto held = m_blockTimes.find(block);
    if (held == m_blockTimes.end())
        return;
    // Must come before the next line, while held still has the old time, the key of the entry to
    // remove.
    m_timeBlocks.erase(held->second);
    held->second = time;
    m_timeBlocks.emplace(time, block);
}

// Leaves room for one more block: with a limit of 3 and 3 held, the oldest goes and 2 stay. The
// loop ends only because lruDropBlock() takes the block out of m_timeBlocks, so an override has to
// do that too.
void AbstractLRULayer::ensureHaveSpace()
{
    while (!m_timeBlocks.empty() && int(m_timeBlocks.size()) >= m_maxBlocks) {
        // A copy, because dropping the block erases the map entry it is read from.
        const FileBlock oldest = m_timeBlocks.begin()->second;
        lruDropBlock(oldest);
    }
}

void AbstractLRULayer::insertBlock(const FileBlock &block, const QByteArray &bytes)
{
    ensureHaveSpace();
    insertBlockWithCurrentTime(block, bytes);
}

void AbstractLRULayer::insertBlockWithCurrentTime(const FileBlock &block, const QByteArray &bytes)
{
    const qint64 time = m_nextTime++;
    const auto held = m_blockTimes.find(block);
    if (held != m_blockTimes.end()) {
        m_timeBlocks.erase(held->second);
        held->second = time;
    } else {
        m_blockTimes.emplace(block, time);
    }
    m_timeBlocks.emplace(time, block);
    // The times are entered first, so the store does not hold a block that has no time.
    lruInsertBlock(time, block, bytes);
}

void AbstractLRULayer::lruDropBlock(const FileBlock &block)
{
    const auto held = m_blockTimes.find(block);
    if (held == m_blockTimes.end())
        return;
    m_timeBlocks.erase(held->second);
    m_blockTimes.erase(held);
}

// Enters a block under a given time without passing on any bytes. A time or block already present
// is refused, as a second entry would break the one-to-one match of the maps.
bool AbstractLRULayer::lruInitInsert(qint64 time, const FileBlock &block)
{
    ensureHaveSpace();
    if (m_timeBlocks.count(time) || m_blockTimes.count(block))
        return false;
    m_timeBlocks.emplace(time, block);
    m_blockTimes.emplace(block, time);
    // Keeps the counter ahead of each time entered: after time 41 the next access gets 42, so new
    // times stay unique and newest.
    if (m_nextTime <= time)
        m_nextTime = time + 1;
    return true;
}

// Lists the oldest block first, in the order of dropping. The caller must hold m_mutex.
QList<FileBlock> AbstractLRULayer::heldBlocksLocked() const
{
    QList<FileBlock> blocks;
    for (const auto &entry : m_timeBlocks)
        blocks << entry.second;
    return blocks;
}

QList<FileBlock> AbstractLRULayer::heldBlocks()
{
    QMutexLocker locker(&m_mutex);
    return heldBlocksLocked();
}

void AbstractLRULayer::dump()
{
    QMutexLocker locker(&m_mutex);
    qCDebug(lcLibrary) << "AbstractLRULayer::dump";
    for (const auto &entry : m_timeBlocks)
        qCDebug(lcLibrary).noquote() << " " << entry.first << entry.second.fileId.toString() << entry.second.index;
    qCDebug(lcLibrary) << "AbstractLRULayer::dump ends";
}

bool AbstractLRULayer::assertClassInvariant()
{
    QMutexLocker locker(&m_mutex);
    bool sound = m_blockTimes.size() == m_timeBlocks.size();
    for (const auto &entry : m_blockTimes) {
        const auto mirrored = m_timeBlocks.find(entry.second);
        if (mirrored == m_timeBlocks.end() || mirrored->second != entry.first) {
            qCWarning(lcLibrary) << "AbstractLRULayer: times out of step for" << entry.first;
            sound = false;
        }
    }
    // The store may hold fewer blocks than there are times, but not more: a block without a time
    // would never be chosen for dropping.
    if (lruBlockCount() > int(m_blockTimes.size())) {
        qCWarning(lcLibrary) << "AbstractLRULayer: the store holds" << lruBlockCount() << "blocks, the times"
                             << m_blockTimes.size();
        sound = false;
    }
    if (!sound)
        qCWarning(lcLibrary) << "AbstractLRULayer: class invariant broken";
    return sound;
}

} // namespace Cache
