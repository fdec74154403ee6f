#pragma once

#include "playback/cache/FileBlock.h"
#include "playback/cache/FileSection.h"

#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <set>

namespace Cache {

// One layer of a block cache chain. A layer answers a block from its own store or, on a miss,
// asks the layer below for the block's bytes and keeps them; the bottom layer fetches them
// from the file's server. Layers are owned by their cache and not copied.
//
// Each layer's mutex guards its store and the blocks it is fetching from below; it is released
// while the layer below is asked, so hits are served during a miss, and a second request for a
// block being fetched waits for that fetch instead of making its own.
class Layer
{
public:
    // Where a byte offset falls: the block and the offset inside it.
    struct Position
    {
        qint64 index;
        int offset;
    };

    explicit Layer(int blockSize);
    virtual ~Layer();

    // Forgets every block of the file; the base holds none.
    virtual void clear(const QUuid &fileId);
    // Forgets the file's blocks of every version but that one; the base holds none.
    virtual void clearOtherVersions(const QUuid &fileId, FileVersion version);
    // The file's size if this layer knows it, else -1.
    virtual qint64 internalFileSize(const QUuid &fileId) = 0;
    // The block's bytes if this layer holds them, else an empty array.
    virtual QByteArray internalGetBlock(const FileBlock &block) = 0;
    // Keeps a block fetched from below.
    virtual void insertBlock(const FileBlock &block, const QByteArray &bytes) = 0;
    // Told of every section a reader asks of this layer before its blocks are got; the base
    // does nothing.
    virtual void sectionRequested(const FileSection &section);

    void setLowerLayer(Layer *layer) { m_lowerLayer = layer; }
    Layer *lowerLayer() const { return m_lowerLayer; }
    int blockSize() const { return m_blockSize; }

    qint64 startOfBlock(int index) const { return qint64(index) * m_blockSize; }
    Position blockContaining(qint64 offset) const { return {offset / m_blockSize, int(offset % m_blockSize)}; }
    int offsetInBlock(int index, qint64 offset) const { return int(offset - startOfBlock(index)); }

    // The size from this layer or the first one below that knows it; -1 when none does.
    qint64 fileSize(const QUuid &fileId);
    // The bytes the block holds: the block size, less for the last block, 0 past the end; -1
    // (with a warning) when no layer knows the file's size.
    int sizeOfBlock(const FileBlock &block);
    // The same, without a warning: a file's location may go while its blocks are being read.
    int knownSizeOfBlock(const FileBlock &block);

    // The range's bytes, cut at the end of the file: whole or not at all (an empty array when a
    // block cannot be had or has the wrong length).
    QByteArray getSection(const FileSection &section);
    // Gets every block of the range into this layer's store; false at the first that cannot be had.
    bool prefetchSection(const FileSection &section);
    QByteArray getBlock(const FileBlock &block);

protected:
    QByteArray getBlockWithLowerLayer(const FileBlock &block);
    // Entered and left with m_mutex held; releases it while the layer below is asked.
    QByteArray fetchAndInsertFromLower(const FileBlock &block);
    // With m_mutex held.
    void waitUntilNobodyFetching(const FileBlock &block);

    QMutex m_mutex;

private:
    Layer(const Layer &) = delete;
    Layer &operator=(const Layer &) = delete;

    // The section cut to the file, with the range of its blocks; false when nothing is to be read.
    bool prepareSection(const FileSection &requested, FileSection &section, qint64 &fileSize, int &first, int &last);
    // Gets the section's blocks in turn and hands each over with the part of it in the section
    // (from, to) and the section's size when it spans blocks (0 when it lies in one); false when
    // nothing is to be read or a block cannot be had.
    using BlockVisit = std::function<void(const QByteArray &block, int from, int to, qint64 joinedSize)>;
    bool walkBlocks(const FileSection &requested, const BlockVisit &visit);
    // Whether a block has the length the file's size gives it; a stale or short block would shift
    // everything joined after it.
    bool hasItsLength(const QByteArray &block, const FileBlock &name);

    const int m_blockSize;
    Layer *m_lowerLayer = nullptr;
    QWaitCondition m_fetchDone;
    std::set<FileBlock> m_fetching;
};

} // namespace Cache
