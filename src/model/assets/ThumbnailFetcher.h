#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace MediaMetaData {

// Thumbnails fetched by id for the views that paint them, off the GUI thread: Thumbnail::fetch
// runs on a thread of the picture pool (Thread::readPictureInBackground), one request per id at
// a time, and arrived() tells the views on the GUI thread. The pictures are kept where every copy
// of an entry finds them (cached()); an id whose fetch failed is not asked for again before
// retryInterval has passed, so repeated paints make no stream of requests, and one whose bytes
// were refused (Thumbnail::Fetched) is never asked for again: they would be refused again, after
// the same cost. At most maxRunning fetches run at once, the others wait their turn in the order
// asked: pictures from a files service that does not answer must not hold every thread of the
// picture pool either, which the browser's pictures share.
class ThumbnailFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultRetryMs = 30000;
    static constexpr int maxRunning = 2;

    // The process's, made on first use; GUI thread only. It goes with the application, and
    // with it the results still to come.
    static ThumbnailFetcher *instance();

    // Any thread: the picture fetched under that id, null when none has come (or it has been
    // dropped to make room).
    static QImage cached(const QString &thumbnailID);
    // Any thread: whether the bytes stored under that id were refused.
    static bool refused(const QString &thumbnailID);
    // Any thread, blocking on the request (never the GUI thread): for the readers that need the
    // picture now (an export, a drag's records). The picture kept under that id, else fetched
    // here and kept; null for one refused, now or before, and when the fetch fails.
    static QImage fetchHere(const QString &thumbnailID);

    // The picture kept under that id (cached()); when none is, null, and it is asked for
    // (request()).
    QImage picture(const QString &thumbnailID);

    // Fetches the picture unless it is kept, on its way, refused, or failed less than
    // retryInterval ago.
    void request(const QString &thumbnailID);
    // Asked for and not yet come or failed (running or waiting its turn).
    bool isFetching(const QString &thumbnailID) const;

    void setRetryInterval(int milliseconds) { m_retryMs = milliseconds; }
    // For tests: forgets the kept pictures, the refusals and the failures (fetches on their way
    // still end).
    void forget();

signals:
    // The picture is in cached().
    void arrived(const QString &thumbnailID);
    // None came: the request failed, or the bytes were refused (refused()).
    void failed(const QString &thumbnailID);

private:
    enum class Outcome { Fetched, Failed, Refused };

    explicit ThumbnailFetcher(QObject *parent);
    void startWaiting();
    void finished(const QString &thumbnailID, Outcome outcome);

    QSet<QString> m_fetching;
    QList<QString> m_waiting;
    int m_running = 0;
    // Since when each failed id has been failing.
    QHash<QString, QElapsedTimer> m_failedSince;
    int m_retryMs = defaultRetryMs;
};

} // namespace MediaMetaData
