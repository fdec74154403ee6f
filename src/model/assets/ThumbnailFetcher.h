#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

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
//
// Each is asked for within a box: a view's rows ask for the size they show, so that the kept
// pictures are what the window shows (a row's picture takes a few kilobytes where one drawn at
// its document's size takes megabytes); a record's picture, which it hands on (undo, drags,
// copies), is read within recordBox(), as it always was. One picture is kept per id, the one
// for the largest box asked: it serves a box it is at least as large as one way, or any box
// when it is its document's whole size (smaller than the box it was read within).
class ThumbnailFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultRetryMs = 30000;
    static constexpr int maxRunning = 2;

    // The process's, made on first use; GUI thread only. It goes with the application, and
    // with it the results still to come.
    static ThumbnailFetcher *instance();

    // The box a record's picture is read within (UtilImage::ThumbnailDecodeSide either way); an
    // invalid or empty box given to any call below is this one.
    static QSize recordBox();
    // Whether a picture of that size, read within readWithin, serves a view that shows it within
    // wanted: it is at least as large one way, or its document's whole size (smaller than the box
    // it was read within).
    static bool serves(const QSize &picture, const QSize &readWithin, const QSize &wanted);
    // Whether a view whose pictures were shown within before, now shown within box, asks for
    // larger ones: box is larger one way, or nothing valid was shown before.
    static bool asksLarger(const QSize &before, const QSize &box);

    // Any thread: the picture fetched under that id that serves the box, null when none has come
    // (or it has been dropped to make room).
    static QImage cached(const QString &thumbnailID, const QSize &box = QSize());
    // Any thread: whether the bytes stored under that id were refused.
    static bool refused(const QString &thumbnailID);
    // Any thread, blocking on the request (never the GUI thread): for the readers that need the
    // picture now (an export, a drag's records). The picture kept under that id, else fetched
    // here and kept; null for one refused, now or before, and when the fetch fails.
    static QImage fetchHere(const QString &thumbnailID, const QSize &box = QSize());
    // The same for a reader that hands the picture on and keeps none (a drag's workers): one
    // kept that serves the box, else fetched here and not kept, so that what the rows keep stays
    // as it was. A refusal is kept as fetchHere keeps it.
    static QImage fetchUnkept(const QString &thumbnailID, const QSize &box = QSize());
    // Any thread: the picture kept under that id whatever its size (a row's), null for none.
    static QImage atHand(const QString &thumbnailID);

    // The picture kept under that id, whatever its size; when none serving the box is, it is
    // asked for (request()), and the one kept (null when none is) stands in meanwhile.
    QImage picture(const QString &thumbnailID, const QSize &box = QSize());

    // Fetches the picture within the box unless one serving it is kept, it is on its way,
    // refused, or failed less than retryInterval ago. One on its way is read within the larger
    // of the boxes asked, from the same bytes (the views of a row and of its timeline mark ask
    // apart); asked larger once it is kept, it is fetched again when it ends.
    void request(const QString &thumbnailID, const QSize &box = QSize());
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

    // Each id on its way, and the box it is (or is to be) read within.
    struct Asked;
    QHash<QString, std::shared_ptr<Asked>> m_fetching;
    QList<QString> m_waiting;
    int m_running = 0;
    // Since when each failed id has been failing.
    QHash<QString, QElapsedTimer> m_failedSince;
    int m_retryMs = defaultRetryMs;
};

} // namespace MediaMetaData
