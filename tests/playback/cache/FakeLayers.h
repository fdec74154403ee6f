#pragma once

// Layers of the cache's tests: a bottom layer over files in memory that counts what it is asked
// and can be told to fail, and the bytes of a file made from its offsets.

#include "playback/cache/Layer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <mutex>

namespace CacheTests {

inline const QUuid fileA(QStringLiteral("{0b1c56a4-34a7-4a4b-9a29-3bd2f3b4fe01}"));
inline const QUuid fileB(QStringLiteral("{7f00aa11-0000-4000-8000-000000000002}"));

// Bytes that differ at every offset of a small file (each its offset modulo a prime).
inline QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

class FakeBottom : public Cache::Layer
{
public:
    explicit FakeBottom(int blockSize, QStringList *destroyed = nullptr, const QString &name = QString())
        : Layer(blockSize)
        , m_destroyed(destroyed)
        , m_name(name)
    {
    }
    ~FakeBottom() override
    {
        if (m_destroyed)
            *m_destroyed << m_name;
    }

    void setFile(const QUuid &id, const QByteArray &content)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_files[id] = content;
    }
    void removeFile(const QUuid &id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_files.remove(id);
    }
    // Blocks of these indexes come back empty.
    void setFailing(const QSet<int> &indexes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_failing = indexes;
    }
    QList<Cache::FileBlock> asked() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_asked;
    }
    QList<int> askedIndexes() const
    {
        QList<int> indexes;
        for (const Cache::FileBlock &block : asked())
            indexes << block.index;
        return indexes;
    }
    void clearAsked()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_asked.clear();
    }
    QList<QUuid> cleared() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_cleared;
    }

    void clear(const QUuid &fileId) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_cleared << fileId;
        if (m_destroyed)
            *m_destroyed << QStringLiteral("clear ") + m_name;
    }
    qint64 internalFileSize(const QUuid &fileId) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_files.contains(fileId) ? m_files.value(fileId).size() : -1;
    }
    QByteArray internalGetBlock(const Cache::FileBlock &block) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_asked << block;
        if (!m_files.contains(block.fileId) || m_failing.contains(block.index))
            return QByteArray();
        return m_files.value(block.fileId).mid(int(startOfBlock(block.index)), blockSize());
    }
    void insertBlock(const Cache::FileBlock &, const QByteArray &) override { }

private:
    mutable std::mutex m_lock;
    QMap<QUuid, QByteArray> m_files;
    QSet<int> m_failing;
    QList<Cache::FileBlock> m_asked;
    QList<QUuid> m_cleared;
    QStringList *m_destroyed;
    QString m_name;
};

// A layer over a bottom layer of the same block size, bound as auto &[bottom, layer] = stack.
template<typename L>
struct Over
{
    template<typename... Limits>
    explicit Over(int blockSize, Limits... limits)
        : bottom(blockSize)
        , layer(blockSize, limits...)
    {
        layer.setLowerLayer(&bottom);
    }

    FakeBottom bottom;
    L layer;
};

} // namespace CacheTests
