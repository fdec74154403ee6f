#pragma once

#include "playback/cache/FileBlock.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QUuid>

namespace Cache {

class Cache;

// The read-only, random-access device through which media readers read a cached file. The
// file's location is registered with the cache for as long as the device exists (a proxy
// cache may drop the file's blocks when it is registered). A range the cache cannot supply is
// a read error (-1); only the end of the file reads as 0.
//
// An open device reads the version of the file it was opened on, and keeps its size: blocks of
// other versions are dropped when it opens, and once the file has changed on the server every
// read fails, so that a reader never joins bytes of two versions. The one change it reads on
// through is a file grown by appending (a capture being recorded): longer, and holding the
// bytes the device read at its start and at its old end where they were.
class IODevice : public QIODevice
{
    Q_OBJECT

public:
    IODevice(Cache *cache, const QUuid &fileId, const QString &location, QObject *parent = nullptr);
    ~IODevice() override;

    // Only exactly ReadOnly; fails too when the cache cannot learn the file's size.
    bool open(OpenMode mode) override;
    // -1 when the file's size cannot be learned; while open, the size of the version read.
    qint64 size() const override;
    QUuid fileId() const { return m_fileId; }
    FileVersion version() const { return m_version; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    // Keeps what a read gave of the file's first bytes and of its last.
    void noteRead(qint64 position, const QByteArray &bytes);
    bool grewByAppending(FileVersion version, qint64 newSize);
    // Takes on the file's new version when it grew by appending; otherwise the device fails
    // from now on and the blocks of other versions go. True when it reads on.
    bool followChange(FileVersion version);
    // Follows a file that has grown, as far as the cache knows its size now.
    void followGrowth();

    Cache *const m_cache;
    const QUuid m_fileId;
    const QString m_location;
    qint64 m_openSize = -1;
    FileVersion m_version = 0;
    bool m_changed = false;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_tailStart = 0;
};

} // namespace Cache
