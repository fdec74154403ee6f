#include "model/dragexport/DragPayload.h"

#include "model/assets/ThumbnailFetcher.h"
#include "model/dragexport/FormatBound.h"
#include "util/core/TestHook.h"
#include "util/thread/BackgroundCall.h"
#include "util/thread/Cancellation.h"
#include "util/thread/ThreadSanitizer.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The workers that encode one payload's pictures ahead: the background pool keeps threads for
// the drag's files and the program's other work.
constexpr int WorkersPerPayload = 2;

// A picture's stream form beside its pixels: the mark, the PNG signature, header, palette and
// its alphas, physical size and end chunks, and the zlib stream's head and tail.
constexpr qint64 StreamFixedBytes = 4 + 2048;

// Deflate's stored blocks and the IDAT chunks add less than a byte in 128 to pixels it cannot
// shrink.
qint64 withOverhead(qint64 raw)
{
    return raw + raw / 128 + 1;
}

// The most Qt's PNG writer takes a pixel: 16 bits a channel for the deeper formats.
int pngBytesPerPixel(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
        return 8;
    default:
        return image.depth() > 32 ? 8 : 4;
    }
}

// The picture's texts and colour profile as PNG chunks.
qint64 textBytes(const QImage &image)
{
    qint64 bytes = image.colorSpace().isValid() ? 64 + withOverhead(image.colorSpace().iccProfile().size()) : 0;
    for (const QString &key : image.textKeys())
        bytes += 64 + key.toUtf8().size() + withOverhead(image.text(key).toUtf8().size());
    return bytes;
}

// The most a picture's stream form takes: each row its filter byte and its pixels.
qint64 streamBytes(qint64 width, qint64 height, int bytesPerPixel, qint64 text)
{
    return StreamFixedBytes + text + withOverhead(height * (1 + width * bytesPerPixel));
}

// The pixel bytes (rows with their filter bytes) of 32-bit pixels, without text, within share.
qint64 rawRoom(qint64 share)
{
    const qint64 room = share - StreamFixedBytes - 1;
    return room > 0 ? room * 128 / 129 : 0;
}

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
    , m_share(m_pictures.isEmpty() ? 0 : qMax<qint64>(0, (FormatBound::Bytes - m_fixed.size()) / m_pictures.size()))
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

bool DragPayload::fitsBound() const
{
    // A null picture is its mark alone.
    return m_fixed.size() + 4 * qint64(m_pictures.size()) <= FormatBound::Bytes;
}

QSize DragPayload::storedBox() const
{
    const QSize record = MediaMetaData::ThumbnailFetcher::recordBox();
    if (m_pictures.isEmpty())
        return record;
    const qint64 raw = rawRoom(m_share);
    // The largest square whose rows fit.
    qint64 side = qint64(std::sqrt(double(raw) / 4));
    while (side > 0 && side * (1 + 4 * side) > raw)
        --side;
    side = qMax<qint64>(1, side);
    return QSize(int(qMin<qint64>(side, record.width())), int(qMin<qint64>(side, record.height())));
}

QImage DragPayload::fitted(const QImage &image, qint64 share)
{
    if (image.isNull())
        return image;
    const qint64 width = image.width();
    const qint64 height = image.height();
    if (streamBytes(width, height, pngBytesPerPixel(image), textBytes(image)) <= share)
        return image;
    // Smaller, in 32-bit pixels and without its texts and profile, the proportions kept.
    const qint64 raw = rawRoom(share);
    const double scale = qMin(1.0, std::sqrt(double(raw) / double(height * (1 + 4 * width))));
    qint64 scaledWidth = qMax<qint64>(1, qint64(width * scale));
    qint64 scaledHeight = qMax<qint64>(1, qint64(height * scale));
    while (scaledHeight * (1 + 4 * scaledWidth) > raw) {
        if (scaledWidth == 1 && scaledHeight == 1)
            return QImage();
        if (scaledWidth * height >= scaledHeight * width)
            scaledWidth = qMax<qint64>(1, scaledWidth - 1);
        else
            scaledHeight = qMax<qint64>(1, scaledHeight - 1);
    }
    QImage scaled = scaledWidth == width && scaledHeight == height
        ? image
        : image.scaled(int(scaledWidth), int(scaledHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage::Format format = scaled.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    scaled = scaled.convertToFormat(format);
    // The pixels alone: a copy made from them carries no texts and no profile.
    return QImage(scaled.constBits(), scaled.width(), scaled.height(), scaled.bytesPerLine(), format).copy();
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
    QImage found;
    // What the drag fetches is not kept: the rows keep what they show.
    if (mayFetch)
        found = MediaMetaData::ThumbnailFetcher::fetchUnkept(stored.thumbnailID, storedBox());
    if (found.isNull())
        found = MediaMetaData::ThumbnailFetcher::atHand(stored.thumbnailID);
    return keep(index, found.isNull() ? stored.image : found);
}

QImage DragPayload::picture(int index) const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_isChosen.at(index))
            return m_chosen.at(index);
    }
    const Picture &stored = m_pictures.at(index);
    const QImage kept = MediaMetaData::ThumbnailFetcher::atHand(stored.thumbnailID);
    return kept.isNull() ? stored.image : kept;
}

void DragPayload::setEnding(std::shared_ptr<Thread::Cancellation> ending)
{
    m_ending = std::move(ending);
}

void DragPayload::setWholeCall(std::function<void()> call)
{
    QMutexLocker lock(&m_mutex);
    m_wholeCall = std::move(call);
}

void DragPayload::encode(int index)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_done.at(index))
            return;
    }
    encodeHook().run();
    const QImage chosen = fitted(choose(index, mayFetchHere()), m_share);
    // Qt's own form, so that the bytes are those one stream writes.
    QByteArray encoded;
    {
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        stream << chosen;
    }
    std::function<void()> told;
    {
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
        told = std::move(m_wholeCall);
        m_wholeCall = nullptr;
    }
    // Outside the lock: the call may ask for the bytes.
    if (told)
        told();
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
    m_payloads.remove(format);
    // Named from the start; its bytes come when asked or encoded.
    setData(format, QByteArray());
    if (!payload->fitsBound()) {
        // Receivers in this process read the payload itself; other programs get nothing.
        m_withheld.insert(format);
        FormatBound::tellWithheld(format, payload->fixedBytes().size());
        return;
    }
    if (payload->isWhole()) {
        setData(format, payload->bytes());
        return;
    }
    m_payloads.insert(format, payload);
    // Told on the GUI thread by whoever encodes the last picture, unless the data has gone; the
    // payload holds no reference to itself.
    payload->setWholeCall(
        [data = QPointer<DeferredMimeData>(this), format, weak = std::weak_ptr<DragPayload>(payload)] {
            QCoreApplication *application = QCoreApplication::instance();
            if (!application)
                return;
            QMetaObject::invokeMethod(application, Thread::queued([data, format, weak] {
                const std::shared_ptr<DragPayload> whole = weak.lock();
                if (data && whole)
                    data->madeWhole(format, whole);
            }),
                Qt::QueuedConnection);
        });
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
        // The payload comes back here with the end of the work: the worker never holds its last
        // reference.
        Thread::runInBackground(
            this, [payload] { payload->encodeAheadUntilEnded(); }, [payload] {});
    }
}

void DeferredMimeData::madeWhole(const QString &format, const std::shared_ptr<DragPayload> &payload)
{
    if (m_payloads.value(format) != payload)
        return;
    m_payloads.remove(format);
    setData(format, payload->bytes());
    emit encoded(format);
}

bool DeferredMimeData::isWithheld(const QString &format) const
{
    if (m_withheld.contains(format))
        return true;
    // Read past retrieveData, which drags count as takes; setUrls() keeps a list.
    const QVariant stored = QMimeData::retrieveData(format, QVariant::ByteArray);
    qint64 size = 0;
    if (stored.type() == QVariant::List) {
        for (const QVariant &url : stored.toList())
            size += url.toUrl().toEncoded().size() + 2;
    } else {
        size = stored.toByteArray().size();
    }
    if (size <= FormatBound::Bytes)
        return false;
    m_withheld.insert(format);
    FormatBound::tellWithheld(format, size);
    return true;
}

QStringList DeferredMimeData::formats() const
{
    QStringList offered = QMimeData::formats();
    offered.erase(
        std::remove_if(offered.begin(), offered.end(), [this](const QString &format) { return isWithheld(format); }),
        offered.end());
    return offered;
}

bool DeferredMimeData::hasFormat(const QString &format) const
{
    // This process's receivers read a payload past the bound from payload().
    if (m_own.contains(format))
        return QMimeData::formats().contains(format);
    return formats().contains(format);
}

QVariant DeferredMimeData::retrieveData(const QString &format, QVariant::Type type) const
{
    if (isWithheld(format))
        return QVariant();
    const std::shared_ptr<DragPayload> payload = m_payloads.value(format);
    if (!payload)
        return QMimeData::retrieveData(format, type);
    return payload->bytes();
}
