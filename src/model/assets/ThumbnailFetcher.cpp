#include "model/assets/ThumbnailFetcher.h"

#include "model/assets/Thumbnail.h"
#include "util/images/UtilImage.h"
#include "util/thread/BackgroundCall.h"

#include <QCache>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>

namespace MediaMetaData {

namespace {

// In kilobytes: some hundreds of pictures read for records, thousands of those read for rows. A
// picture dropped from here is still held by the entries that took it.
const int KeptKilobytes = 64 * 1024;

QSize boxOrRecord(const QSize &box)
{
    return box.isValid() && !box.isEmpty() ? box : ThumbnailFetcher::recordBox();
}

// A picture and the box it was read within.
struct KeptPicture
{
    QImage picture;
    QSize box;

    bool serves(const QSize &wanted) const { return ThumbnailFetcher::serves(picture.size(), box, wanted); }
};

struct Kept
{
    QMutex mutex;
    QCache<QString, KeptPicture> pictures {KeptKilobytes};
    // Ids whose bytes are refused: a few bytes each, kept for the process.
    QSet<QString> refused;

    // Called with mutex held.
    QImage serving(const QString &thumbnailID, const QSize &box)
    {
        const KeptPicture *kept = pictures.object(thumbnailID);
        return kept && kept->serves(box) ? kept->picture : QImage();
    }
};

Kept &kept()
{
    static Kept pictures;
    return pictures;
}

// Fetched here; kept, or its refusal kept, before anyone hears of it: a copy read meanwhile
// finds it. One kept meanwhile that serves this box stays: it is the larger.
Thumbnail::Fetched fetchAndKeep(const QString &thumbnailID, const QSize &box)
{
    const Thumbnail::Fetched fetched = Thumbnail::fetchPicture(thumbnailID, box);
    if (!fetched.picture.isNull() || fetched.refused) {
        Kept &all = kept();
        QMutexLocker lock(&all.mutex);
        if (fetched.refused)
            all.refused.insert(thumbnailID);
        else if (all.serving(thumbnailID, box).isNull())
            all.pictures.insert(thumbnailID, new KeptPicture {fetched.picture, box},
                qMax(1, int(fetched.picture.sizeInBytes() / 1024)));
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

QSize ThumbnailFetcher::recordBox()
{
    return QSize(UtilImage::ThumbnailDecodeSide, UtilImage::ThumbnailDecodeSide);
}

QImage ThumbnailFetcher::cached(const QString &thumbnailID, const QSize &box)
{
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    return all.serving(thumbnailID, boxOrRecord(box));
}

bool ThumbnailFetcher::serves(const QSize &picture, const QSize &readWithin, const QSize &wanted)
{
    // At least as large as the box one way, or the document's whole size.
    const QSize box = boxOrRecord(readWithin);
    const QSize asked = boxOrRecord(wanted);
    const bool smallerBothWays = picture.width() < asked.width() && picture.height() < asked.height();
    const bool whole = picture.width() < box.width() && picture.height() < box.height();
    return !smallerBothWays || whole;
}

bool ThumbnailFetcher::refused(const QString &thumbnailID)
{
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    return all.refused.contains(thumbnailID);
}

QImage ThumbnailFetcher::fetchHere(const QString &thumbnailID, const QSize &box)
{
    if (thumbnailID.isEmpty() || refused(thumbnailID))
        return QImage();
    const QSize within = boxOrRecord(box);
    const QImage known = cached(thumbnailID, within);
    return known.isNull() ? fetchAndKeep(thumbnailID, within).picture : known;
}

QImage ThumbnailFetcher::picture(const QString &thumbnailID, const QSize &box)
{
    const QSize within = boxOrRecord(box);
    QImage known;
    bool serves = false;
    {
        Kept &all = kept();
        QMutexLocker lock(&all.mutex);
        if (const KeptPicture *picture = all.pictures.object(thumbnailID)) {
            known = picture->picture;
            serves = picture->serves(within);
        }
    }
    if (!serves)
        request(thumbnailID, within);
    return known;
}

bool ThumbnailFetcher::isFetching(const QString &thumbnailID) const
{
    return m_fetching.contains(thumbnailID);
}

void ThumbnailFetcher::request(const QString &thumbnailID, const QSize &box)
{
    const QSize within = boxOrRecord(box);
    if (thumbnailID.isEmpty() || !cached(thumbnailID, within).isNull() || refused(thumbnailID))
        return;
    const auto onItsWay = m_fetching.find(thumbnailID);
    if (onItsWay != m_fetching.end()) {
        if (m_waiting.contains(thumbnailID))
            onItsWay.value() = onItsWay.value().expandedTo(within);
        return;
    }
    const auto failure = m_failedSince.constFind(thumbnailID);
    if (failure != m_failedSince.constEnd()) {
        if (!failure.value().hasExpired(m_retryMs))
            return;
        m_failedSince.erase(failure);
    }
    m_fetching.insert(thumbnailID, within);
    m_waiting.append(thumbnailID);
    startWaiting();
}

void ThumbnailFetcher::startWaiting()
{
    while (m_running < maxRunning && !m_waiting.isEmpty()) {
        const QString thumbnailID = m_waiting.takeFirst();
        const QSize box = m_fetching.value(thumbnailID);
        ++m_running;
        Thread::readPictureInBackground(
            this,
            [thumbnailID, box] {
                const Thumbnail::Fetched fetched = fetchAndKeep(thumbnailID, box);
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
