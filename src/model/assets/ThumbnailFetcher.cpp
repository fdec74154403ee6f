#include "model/assets/ThumbnailFetcher.h"

#include "model/assets/Thumbnail.h"
#include "util/thread/BackgroundCall.h"

#include <QCache>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

namespace MediaMetaData {

namespace {

// In kilobytes: some hundreds of log-list pictures. A picture dropped from here is still held
// by the entries that took it.
const int KeptKilobytes = 64 * 1024;

struct Kept
{
    QMutex mutex;
    QCache<QString, QImage> pictures {KeptKilobytes};
};

Kept &kept()
{
    static Kept pictures;
    return pictures;
}

void keep(const QString &thumbnailID, const QImage &picture)
{
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    all.pictures.insert(thumbnailID, new QImage(picture), qMax(1, int(picture.sizeInBytes() / 1024)));
}

} // namespace

ThumbnailFetcher::ThumbnailFetcher(QObject *parent)
    : QObject(parent)
{
}

ThumbnailFetcher *ThumbnailFetcher::instance()
{
    static QPointer<ThumbnailFetcher> fetcher;
    if (!fetcher)
        fetcher = new ThumbnailFetcher(QCoreApplication::instance());
    return fetcher;
}

QImage ThumbnailFetcher::cached(const QString &thumbnailID)
{
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    const QImage *picture = all.pictures.object(thumbnailID);
    return picture ? *picture : QImage();
}

bool ThumbnailFetcher::isFetching(const QString &thumbnailID) const
{
    return m_fetching.contains(thumbnailID);
}

void ThumbnailFetcher::request(const QString &thumbnailID)
{
    if (thumbnailID.isEmpty() || m_fetching.contains(thumbnailID) || !cached(thumbnailID).isNull())
        return;
    const auto failure = m_failedSince.constFind(thumbnailID);
    if (failure != m_failedSince.constEnd()) {
        if (!failure.value().hasExpired(m_retryMs))
            return;
        m_failedSince.erase(failure);
    }
    m_fetching.insert(thumbnailID);
    m_waiting.append(thumbnailID);
    startWaiting();
}

void ThumbnailFetcher::startWaiting()
{
    while (m_running < maxRunning && !m_waiting.isEmpty()) {
        const QString thumbnailID = m_waiting.takeFirst();
        ++m_running;
        Thread::runInBackground(
            this,
            [thumbnailID] {
                const QImage picture = Thumbnail::fetch(thumbnailID);
                // Kept before the GUI thread hears of it: a copy read meanwhile finds it.
                if (!picture.isNull())
                    keep(thumbnailID, picture);
                return !picture.isNull();
            },
            [this, thumbnailID](bool fetched) { finished(thumbnailID, fetched); });
    }
}

void ThumbnailFetcher::finished(const QString &thumbnailID, bool fetched)
{
    --m_running;
    m_fetching.remove(thumbnailID);
    if (fetched) {
        emit arrived(thumbnailID);
    } else {
        QElapsedTimer since;
        since.start();
        m_failedSince.insert(thumbnailID, since);
        emit failed(thumbnailID);
    }
    startWaiting();
}

void ThumbnailFetcher::forget()
{
    m_failedSince.clear();
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    all.pictures.clear();
}

} // namespace MediaMetaData
