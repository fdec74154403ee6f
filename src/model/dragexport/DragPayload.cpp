#include "model/dragexport/DragPayload.h"

#include "model/assets/ThumbnailFetcher.h"
#include "util/core/TestHook.h"
#include "util/thread/BackgroundCall.h"
#include "util/thread/Cancellation.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {

// The workers that encode one payload's pictures ahead: the background pool keeps threads for
// the drag's files and the program's other work.
constexpr int WorkersPerPayload = 2;
// The helpers a receiver that waits adds to them: the pool's other threads.
constexpr int ReceiverHelpers = 2;

TestHook &encodeHook()
{
    static TestHook installed;
    return installed;
}

// The GUI thread waits on no server: it takes only the pictures at hand.
bool mayFetchHere()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() != application->thread();
}

} // namespace

DragPayload::Writer::Writer()
    : m_stream(&m_fixed, QIODevice::WriteOnly)
{
}

void DragPayload::Writer::picture(const QImage &image)
{
    // No picture is a mark alone.
    if (image.isNull())
        m_stream << image;
    else
        m_pictures << Picture {m_stream.device()->pos(), image, QString()};
}

void DragPayload::Writer::storedPicture(const QString &thumbnailID, const QImage &standIn)
{
    if (thumbnailID.isEmpty())
        picture(standIn);
    else
        m_pictures << Picture {m_stream.device()->pos(), standIn, thumbnailID};
}

std::shared_ptr<DragPayload> DragPayload::Writer::finish()
{
    return std::shared_ptr<DragPayload>(new DragPayload(m_fixed, m_pictures));
}

DragPayload::DragPayload(QByteArray fixed, QVector<Picture> pictures)
    : m_fixed(std::move(fixed))
    , m_pictures(std::move(pictures))
    , m_chosen(m_pictures.size())
    , m_isChosen(m_pictures.size(), false)
    , m_encoded(m_pictures.size())
    , m_done(m_pictures.size(), false)
    , m_left(m_pictures.size())
{
    for (int i = 0; i < m_pictures.size(); ++i) {
        if (m_pictures.at(i).thumbnailID.isEmpty()) {
            m_chosen[i] = m_pictures.at(i).image;
            m_isChosen[i] = true;
        }
    }
    if (m_left == 0)
        m_whole = m_fixed;
}

void DragPayload::setEncodeHookForTesting(std::function<void()> installed)
{
    encodeHook().set(std::move(installed));
}

bool DragPayload::isWhole() const
{
    QMutexLocker lock(&m_mutex);
    return m_left == 0;
}

bool DragPayload::isChosen(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_isChosen.at(index);
}

QImage DragPayload::keep(int index, const QImage &found)
{
    QMutexLocker lock(&m_mutex);
    // The first choice stands: a receiver that came while a worker waited on the service has
    // had its bytes from it.
    if (!m_isChosen.at(index)) {
        m_chosen[index] = found;
        m_isChosen[index] = true;
    }
    return m_chosen.at(index);
}

QImage DragPayload::choose(int index, bool mayFetch)
{
    if (isChosen(index)) {
        QMutexLocker lock(&m_mutex);
        return m_chosen.at(index);
    }
    const Picture &stored = m_pictures.at(index);
    const QSize box = MediaMetaData::ThumbnailFetcher::recordBox();
    const QImage found = mayFetch ? MediaMetaData::ThumbnailFetcher::fetchHere(stored.thumbnailID, box)
                                  : MediaMetaData::ThumbnailFetcher::cached(stored.thumbnailID, box);
    return keep(index, found.isNull() ? stored.image : found);
}

QImage DragPayload::picture(int index)
{
    await(false);
    return choose(index, mayFetchHere());
}

void DragPayload::setEnding(std::shared_ptr<Thread::Cancellation> ending)
{
    m_ending = std::move(ending);
}

bool DragPayload::ready(bool whole) const
{
    QMutexLocker lock(&m_mutex);
    return whole ? m_left == 0 : !m_isChosen.contains(false);
}

void DragPayload::runAhead(int runners)
{
    const std::shared_ptr<DragPayload> self = shared_from_this();
    for (int i = 0; i < runners; ++i) {
        Thread::backgroundPool()->start(Thread::queued([self] { self->encodeAheadUntilEnded(); }));
    }
}

void DragPayload::await(bool whole)
{
    if (mayFetchHere() || ready(whole))
        return;
    // Those kept at hand need no wait.
    for (int i = 0; i < m_pictures.size(); ++i) {
        if (isChosen(i))
            continue;
        const QImage kept = MediaMetaData::ThumbnailFetcher::cached(
            m_pictures.at(i).thumbnailID, MediaMetaData::ThumbnailFetcher::recordBox());
        if (!kept.isNull())
            keep(i, kept);
    }
    if (ready(whole))
        return;
    runAhead(ReceiverHelpers);
    // The drop or paste waits for its pictures; the window paints and its timers run meanwhile.
    const QDeadlineTimer deadline(ReceiverWaitMs);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [this, whole, &loop, &deadline] {
        if (ready(whole) || deadline.hasExpired())
            loop.quit();
    });
    look.start(10);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void DragPayload::encode(int index)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_done.at(index))
            return;
    }
    encodeHook().run();
    const QImage chosen = choose(index, mayFetchHere());
    // Qt's own form, so that the bytes are those one stream writes.
    QByteArray encoded;
    {
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        stream << chosen;
    }
    QMutexLocker lock(&m_mutex);
    // Another thread may have encoded it meanwhile: the same bytes.
    if (m_done.at(index))
        return;
    m_encoded[index] = encoded;
    m_done[index] = true;
    if (--m_left > 0)
        return;
    QByteArray whole;
    qint64 from = 0;
    for (int i = 0; i < m_pictures.size(); ++i) {
        const qint64 at = m_pictures.at(i).at;
        whole += m_fixed.mid(int(from), int(at - from));
        whole += m_encoded.at(i);
        from = at;
    }
    whole += m_fixed.mid(int(from));
    m_whole = whole;
    m_encoded.clear();
}

void DragPayload::encodeAhead(const std::function<bool()> &stop)
{
    // Told to stop before taking the next, which another thread then takes.
    while (!(stop && stop())) {
        const int index = m_nextAhead.fetch_add(1);
        if (index >= m_pictures.size())
            return;
        encode(index);
    }
}

void DragPayload::encodeAheadUntilEnded()
{
    // A picture fetched as stored is given up when the data goes.
    const Thread::Cancellation::Scope scope(m_ending);
    encodeAhead([this] { return m_ending && m_ending->cancelled(); });
}

QByteArray DragPayload::bytes()
{
    await(true);
    for (int i = 0; i < m_pictures.size(); ++i)
        encode(i);
    QMutexLocker lock(&m_mutex);
    return m_whole;
}

DeferredMimeData::DeferredMimeData()
    : m_ending(std::make_shared<Thread::Cancellation>())
{
}

DeferredMimeData::~DeferredMimeData()
{
    // The workers leave the pictures no one will read.
    m_ending->cancel();
}

void DeferredMimeData::setPayload(const QString &format, std::shared_ptr<DragPayload> payload)
{
    payload->setEnding(m_ending);
    m_own.insert(format, payload);
    if (payload->isWhole()) {
        m_payloads.remove(format);
        setData(format, payload->bytes());
        return;
    }
    // Offered now, made when asked or encoded.
    setData(format, QByteArray());
    m_payloads.insert(format, payload);
    // After the caller's own work (the drag's files queue their reads first).
    QMetaObject::invokeMethod(
        this, [this, format, payload] { encodeAhead(format, payload); }, Qt::QueuedConnection);
}

bool DeferredMimeData::isEncoded(const QString &format) const
{
    const std::shared_ptr<DragPayload> payload = m_payloads.value(format);
    return !payload || payload->isWhole();
}

void DeferredMimeData::encodeAhead(const QString &format, const std::shared_ptr<DragPayload> &payload)
{
    if (m_payloads.value(format) != payload)
        return;
    for (int i = 0; i < WorkersPerPayload && i < payload->pictureCount(); ++i) {
        Thread::runInBackground(
            this, [payload] { payload->encodeAheadUntilEnded(); },
            [this, format, payload] {
                // The last worker to end sets the bytes; a receiver may have made them already.
                if (m_payloads.value(format) != payload || !payload->isWhole())
                    return;
                m_payloads.remove(format);
                setData(format, payload->bytes());
                emit encoded(format);
            });
    }
}

QVariant DeferredMimeData::retrieveData(const QString &format, QVariant::Type type) const
{
    const std::shared_ptr<DragPayload> payload = m_payloads.value(format);
    if (!payload)
        return QMimeData::retrieveData(format, type);
    return payload->bytes();
}
