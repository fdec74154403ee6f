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

// Called with the kept pictures' mutex held. One kept meanwhile that serves this box stays: it
// is the larger.
void keep(Kept &all, const QString &thumbnailID, const QSize &box, const Thumbnail::Fetched &fetched)
{
    if (fetched.refused)
        all.refused.insert(thumbnailID);
    else if (!fetched.picture.isNull() && all.serving(thumbnailID, box).isNull())
        all.pictures.insert(
            thumbnailID, new KeptPicture {fetched.picture, box}, qMax(1, int(fetched.picture.sizeInBytes() / 1024)));
}

// Fetched here; kept, or its refusal kept, before anyone hears of it: a copy read meanwhile
// finds it.
Thumbnail::Fetched fetchAndKeep(const QString &thumbnailID, const QSize &box)
{
    const Thumbnail::Fetched fetched = Thumbnail::fetchPicture(thumbnailID, box);
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    keep(all, thumbnailID, box, fetched);
    return fetched;
}

} // namespace

// The box a fetch on its way is read within. A view asking a larger one before the picture is
// kept has it drawn for that box from the same bytes, with no second request; one asking after
// (closed) has it fetched again once this fetch ends.
struct ThumbnailFetcher::Asked
{
    QMutex mutex;
    QSize box;
    bool closed = false;
    bool again = false;

    Thumbnail::Fetched fetchAndKeep(const QString &thumbnailID)
    {
        bool missing = false;
        const QByteArray bytes = Thumbnail::fetchBytes(thumbnailID, &missing);
        for (;;) {
            QSize drawnFor;
            {
                QMutexLocker lock(&mutex);
                drawnFor = box;
            }
            const Thumbnail::Fetched fetched = Thumbnail::readFetched(bytes, missing, drawnFor);
            QMutexLocker lock(&mutex);
            // Asked larger meanwhile: boxes only grow, up to the record's.
            if (box != drawnFor)
                continue;
            Kept &all = kept();
            QMutexLocker keeping(&all.mutex);
            keep(all, thumbnailID, drawnFor, fetched);
            closed = true;
            return fetched;
        }
    }
};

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

bool ThumbnailFetcher::asksLarger(const QSize &before, const QSize &box)
{
    return box.isValid() && (!before.isValid() || box.width() > before.width() || box.height() > before.height());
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

QImage ThumbnailFetcher::fetchUnkept(const QString &thumbnailID, const QSize &box)
{
    if (thumbnailID.isEmpty() || refused(thumbnailID))
        return QImage();
    const QSize within = boxOrRecord(box);
    const QImage known = cached(thumbnailID, within);
    if (!known.isNull())
        return known;
    const Thumbnail::Fetched fetched = Thumbnail::fetchPicture(thumbnailID, within);
    if (fetched.refused) {
        Kept &all = kept();
        QMutexLocker lock(&all.mutex);
        all.refused.insert(thumbnailID);
    }
    return fetched.picture;
}

QImage ThumbnailFetcher::atHand(const QString &thumbnailID)
{
    Kept &all = kept();
    QMutexLocker lock(&all.mutex);
    const KeptPicture *picture = all.pictures.object(thumbnailID);
    return picture ? picture->picture : QImage();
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
    const auto onItsWay = m_fetching.constFind(thumbnailID);
    if (onItsWay != m_fetching.constEnd()) {
        Asked &asked = *onItsWay.value();
        QMutexLocker lock(&asked.mutex);
        const QSize larger = asked.box.expandedTo(within);
        if (larger != asked.box) {
            asked.box = larger;
            asked.again = asked.closed;
        }
        return;
    }
    const auto failure = m_failedSince.constFind(thumbnailID);
    if (failure != m_failedSince.constEnd()) {
        if (!failure.value().hasExpired(m_retryMs))
            return;
        m_failedSince.erase(failure);
    }
    auto asked = std::make_shared<Asked>();
    asked->box = within;
    m_fetching.insert(thumbnailID, asked);
    m_waiting.append(thumbnailID);
    startWaiting();
}

void ThumbnailFetcher::startWaiting()
{
    while (m_running < maxRunning && !m_waiting.isEmpty()) {
        const QString thumbnailID = m_waiting.takeFirst();
        const std::shared_ptr<Asked> asked = m_fetching.value(thumbnailID);
        ++m_running;
        Thread::readPictureInBackground(
            this,
            [thumbnailID, asked] {
                const Thumbnail::Fetched fetched = asked->fetchAndKeep(thumbnailID);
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
    const std::shared_ptr<Asked> asked = m_fetching.take(thumbnailID);
    QSize larger;
    if (asked) {
        QMutexLocker lock(&asked->mutex);
        if (asked->again)
            larger = asked->box;
    }
    if (outcome == Outcome::Fetched) {
        if (larger.isValid())
            request(thumbnailID, larger);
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
