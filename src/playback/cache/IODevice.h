#pragma once

#include <QIODevice>
#include <QString>
#include <QUuid>

namespace Cache {

class Cache;

// The read-only, random-access device through which media readers read a cached file. The
// file's location is registered with the cache for as long as the device exists (a proxy
// cache may drop the file's blocks when it is registered). A range the cache cannot supply is
// a read error (-1); only the end of the file reads as 0.
class IODevice : public QIODevice
{
    Q_OBJECT

public:
    IODevice(Cache *cache, const QUuid &fileId, const QString &location, QObject *parent = nullptr);
    ~IODevice() override;

    // Only exactly ReadOnly; fails too when the cache cannot learn the file's size.
    bool open(OpenMode mode) override;
    // -1 when the file's size cannot be learned.
    qint64 size() const override;
    QUuid fileId() const { return m_fileId; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    Cache *const m_cache;
    const QUuid m_fileId;
    const QString m_location;
};

} // namespace Cache
