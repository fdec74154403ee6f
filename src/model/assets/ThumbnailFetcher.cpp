#include "model/assets/ThumbnailFetcher.h"

#include "model/assets/Thumbnail.h"
#include "util/thread/BackgroundCall.h"

#include <QCache>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>

namespace MediaMetaData {

namespace {

// In kilobytes: some hundreds of log-list pictures. A picture dropped from here is still held
// by the entries that took it.
const int KeptKilobytes = 64 * 1024;

struct Kept
{
    QMutex mutex;
    QCache<QString, QImage> pictures {KeptKilobytes};
    // Ids whose bytes are refused: a few bytes each, kept for the process.
    QSet<QString> refused;
};

Kept &kept()
{
    static Kept pictures;
    return pictures;
}

// Fetched here; kept, or its refusal kept, before anyone hears of it: a copy read meanwhile
// finds it.
Thumbnail::Fetched fetchAndKeep(const QString &thumbnailID)
{
    const Thumbnail::Fetched fetched = Thumbnail::fetchPicture(thumbnailID);
    if (!fetched.picture.isNull() || fetched.refused) {
        Kept &all = kept();
        QMutexLocker lock(&all.mutex);
        if (fetched.refused)
            all.refused.insert(thumbnailID);
        else
            all.pictures.insert(
                thumbnailID, new QImage(fetched.picture), qMax(1, int(fetched.picture.sizeInBytes() / 1024)));
    }
    return fetched;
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

bool ThumbnailFetcher::refused(const QString &thumbnailID)
{
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    return all.refused.contains(thumbnailID);
}

QImage ThumbnailFetcher::fetchHere(const QString &thumbnailID)
{
    if (thumbnailID.isEmpty() || refused(thumbnailID))
        return QImage();
    const QImage known = cached(thumbnailID);
    return known.isNull() ? fetchAndKeep(thumbnailID).picture : known;
}

QImage ThumbnailFetcher::picture(const QString &thumbnailID)
{
    const QImage kept = cached(thumbnailID);
    if (kept.isNull())
        request(thumbnailID);
    return kept;
}

bool ThumbnailFetcher::isFetching(const QString &thumbnailID) const
{
    return m_fetching.contains(thumbnailID);
}

void ThumbnailFetcher::request(const QString &thumbnailID)
{
    if (thumbnailID.isEmpty() || m_fetching.contains(thumbnailID) || !cached(thumbnailID).isNull()
        || refused(thumbnailID))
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
        Thread::readPictureInBackground(
            this,
            [thumbnailID] {
                const Thumbnail::Fetched fetched = fetchAndKeep(thumbnailID);
                if (!fetched.picture.isNull())
                    return Outcome::Fetched;
                return fetched.refused ? Outcome::Refused : Outcome::Failed;
            },
            [this, thumbnailID](Outcome outcome) { finished(thumbnailID, outcome); });
    }
}

void ThumbnailFetcher::finished(const QString &thumbnailID, Outcome outcome)
{
    --m_running;
    m_fetching.remove(thumbnailID);
    if (outcome == Outcome::Fetched) {
        emit arrived(thumbnailID);
    } else if (outcome == Outcome::Refused) {
        emit failed(thumbnailID);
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
    all.refused.clear();
}

} // namespace MediaMetaData
