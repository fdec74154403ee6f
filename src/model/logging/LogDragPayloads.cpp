#include "model/logging/LogDragPayloads.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/dragexport/DragPayload.h"
#include "model/sequences/SequenceEntry.h"
#include "util/core/TestHook.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>
#include <QMimeData>
#include <QUuid>

namespace Logging {

namespace {

TestHook &decodeHook()
{
    static TestHook installed;
    return installed;
}

// The least bytes of one log-entry record: clip id, two timecodes, two null strings, log-entry
// id and a null picture.
constexpr qint64 minimumRecordBytes = 4 + 25 + 25 + 4 + 4 + 4 + 4;
// Deflate expands at most 1032 times and a pixel takes at least one bit, so a picture with
// more pixels than this per byte left is not what the payload holds.
constexpr qint64 maximumPixelsPerByte = 1032 * 8;

bool readTimecode(QDataStream &in, Media::Timecode &timecode)
{
    Media::Timecode read;
    in >> read;
    if (in.status() != QDataStream::Ok || !read.isConsistent())
        return false;
    timecode = read;
    return true;
}

// The length of the PNG at offset: its signature and chunks up to and with the end chunk; 0
// when the bytes hold no whole PNG there. Libpng reads a picture without its end chunk, which
// would leave the fields after it misplaced.
qint64 pngLength(const QByteArray &bytes, qint64 offset)
{
    static const QByteArray signature = QByteArray::fromHex("89504e470d0a1a0a");
    const qint64 size = bytes.size();
    if (size - offset < signature.size() || bytes.mid(int(offset), signature.size()) != signature)
        return 0;
    qint64 at = offset + signature.size();
    // Each chunk: a length, a type, the data and a check sum.
    while (size - at >= 12) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
        const qint64 length = qint64(p[0]) << 24 | qint64(p[1]) << 16 | qint64(p[2]) << 8 | qint64(p[3]);
        if (length > size - at - 12)
            return 0;
        const bool last = bytes.mid(int(at) + 4, 4) == "IEND";
        at += 12 + length;
        if (last)
            return at - offset;
    }
    return 0;
}

// Where a reader takes the pictures from: Qt's stream form in the bytes, or, for a payload of
// this process read in place of its bytes, the payload's own pictures at their places in the
// bytes it wrote at once. A picture not wanted is left unread: stepped over in the bytes (a
// whole PNG, not decoded), not chosen in the payload.
struct PictureSource
{
    DragPayload *own = nullptr;
    Pictures pictures = Pictures::Read;
    int next = 0;

    // The bytes taken by pictures that take none in the payload's own bytes: a null picture's
    // mark, which the least record sizes count, is not there either.
    qint64 missingBytes() const { return own ? 4 * qint64(own->pictureCount()) : 0; }
};

// Qt's stream form of a picture: 0 for none, else a mark and the picture as PNG. Its size is
// checked against its bytes before anything is allocated for it.
bool readImage(
    QDataStream &in, const QByteArray &payload, QImage &image, PictureSource &source, QString *thumbnailID = nullptr)
{
    QIODevice *device = in.device();
    if (source.own && source.next < source.own->pictureCount()
        && device->pos() == source.own->pictureOffset(source.next)) {
        const int index = source.next++;
        image = source.pictures == Pictures::Read ? source.own->picture(index) : QImage();
        if (thumbnailID)
            *thumbnailID = source.own->thumbnailID(index);
        return true;
    }
    qint32 mark = 0;
    in >> mark;
    if (in.status() != QDataStream::Ok)
        return false;
    if (mark == 0) {
        image = QImage();
        return true;
    }
    // The payload's own bytes hold no picture.
    if (source.own)
        return false;
    const qint64 offset = device->pos();
    const qint64 length = pngLength(payload, offset);
    if (length == 0)
        return false;
    if (source.pictures == Pictures::Skipped) {
        if (!device->seek(offset + length))
            return false;
        image = QImage();
        return true;
    }
    QByteArray png = QByteArray::fromRawData(payload.constData() + offset, int(length));
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    if (!UtilImage::refusedChunks(&buffer).isEmpty())
        return false;
    {
        QImageReader reader(&buffer, "png");
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > length * maximumPixelsPerByte)
            return false;
    }
    // Within the bytes, and within the caps of every picture from outside.
    if (!buffer.seek(0))
        return false;
    decodeHook().run();
    const QImage read = UtilImage::readImage(&buffer, "png");
    if (read.isNull() || !device->seek(offset + length))
        return false;
    image = read;
    return true;
}

bool readRecord(QDataStream &in, const QByteArray &payload, LogEntryRecord &record, PictureSource &source)
{
    qint32 clipId = 0;
    in >> clipId;
    if (in.status() != QDataStream::Ok || !readTimecode(in, record.start) || !readTimecode(in, record.end))
        return false;
    in >> record.name;
    if (in.status() != QDataStream::Ok)
        return false;
    in >> record.comment;
    qint32 logEntryId = 0;
    in >> logEntryId;
    if (in.status() != QDataStream::Ok || !readImage(in, payload, record.thumbnail, source, &record.thumbnailID))
        return false;
    record.clipId = clipId;
    record.logEntryId = logEntryId;
    return true;
}

// The least bytes of one sequence-entry record: clip id, two timecodes, a null name, the entry
// id, a null picture and a null comment.
constexpr qint64 minimumSequenceRecordBytes = 4 + 25 + 25 + 4 + 4 + 4 + 4;

bool readSequenceRecord(QDataStream &in, const QByteArray &payload, SequenceEntryRecord &record, PictureSource &source)
{
    qint32 clipId = 0;
    in >> clipId;
    if (in.status() != QDataStream::Ok || !readTimecode(in, record.start) || !readTimecode(in, record.end))
        return false;
    in >> record.name;
    qint32 entryId = 0;
    in >> entryId;
    if (in.status() != QDataStream::Ok || !readImage(in, payload, record.thumbnail, source, &record.thumbnailID))
        return false;
    in >> record.comment;
    if (in.status() != QDataStream::Ok)
        return false;
    record.clipId = clipId;
    record.entryId = entryId;
    return true;
}

// At most limit records (-1: all the count names); the count is checked whole.
bool readLogEntries(const QByteArray &payload, PictureSource source, int limit, QList<LogEntryRecord> *records)
{
    QDataStream in(payload);
    qint32 count = 0;
    in >> count;
    // A count the bytes cannot hold would have the loop run (and the list grow) on nothing.
    if (in.status() != QDataStream::Ok || count < 0
        || count > (in.device()->bytesAvailable() + source.missingBytes()) / minimumRecordBytes)
        return false;
    const int wanted = limit < 0 ? count : qMin(count, limit);
    QList<LogEntryRecord> read;
    read.reserve(wanted);
    for (qint32 i = 0; i < wanted; ++i) {
        LogEntryRecord record;
        if (!readRecord(in, payload, record, source))
            return false;
        read << record;
    }
    *records = read;
    return true;
}

bool readSequenceEntries(const QByteArray &payload, PictureSource source, QList<SequenceEntryRecord> *records)
{
    QDataStream in(payload);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0
        || count > (in.device()->bytesAvailable() + source.missingBytes()) / minimumSequenceRecordBytes)
        return false;
    QList<SequenceEntryRecord> read;
    read.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        SequenceEntryRecord record;
        if (!readSequenceRecord(in, payload, record, source))
            return false;
        read << record;
    }
    *records = read;
    return true;
}

// The payload a drag or copy of this process set for the format, read in place of its bytes.
std::shared_ptr<DragPayload> ownPayload(const QMimeData *data, const char *format)
{
    const auto *deferred = qobject_cast<const DeferredMimeData *>(data);
    return deferred ? deferred->payload(QLatin1String(format)) : nullptr;
}

bool readOwnOrBytes(const QMimeData *data, Pictures pictures, int limit, QList<LogEntryRecord> *records)
{
    if (!data)
        return false;
    if (const std::shared_ptr<DragPayload> own = ownPayload(data, DragMime::LogEntryList))
        return readLogEntries(own->fixedBytes(), PictureSource {own.get(), pictures}, limit, records);
    return readLogEntries(
        data->data(QLatin1String(DragMime::LogEntryList)), PictureSource {nullptr, pictures}, limit, records);
}

// A live entry's picture as its record hands it on, waiting on nothing: its own; else, when it
// names one stored, that one, chosen when the list is encoded (DragPayload::Writer::storedPicture)
// with the one kept for its id, else the clip's at hand, standing in; else the clip's, which may
// be named and stored the same way.
void writeEntryPicture(DragPayload::Writer &writer, const Qorm::SequenceEntry &entry)
{
    const QImage own = entry.SequenceEntryData::thumbnail();
    if (!own.isNull()) {
        writer.picture(own);
        return;
    }
    const Qorm::ClipPtr clip = entry.clip();
    QString clipMissing;
    const QImage clipAtHand = clip ? clip->thumbnailAtHand(&clipMissing) : QImage();
    if (!entry.thumbnailID().isEmpty()) {
        // Named either way, so that a receiver of this process names it too.
        const QImage kept = MediaMetaData::ThumbnailFetcher::cached(entry.thumbnailID());
        writer.storedPicture(entry.thumbnailID(), kept.isNull() ? clipAtHand : kept);
        return;
    }
    if (!clipAtHand.isNull())
        writer.picture(clipAtHand);
    else
        writer.storedPicture(clipMissing, QImage());
}

} // namespace

void setPictureDecodeHookForTesting(std::function<void()> hook)
{
    decodeHook().set(std::move(hook));
}

QByteArray processToken()
{
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}

bool LogEntryRecord::operator==(const LogEntryRecord &other) const
{
    return clipId == other.clipId && start == other.start && end == other.end && name == other.name
        && comment == other.comment && logEntryId == other.logEntryId && thumbnail == other.thumbnail
        && thumbnailID == other.thumbnailID;
}

LogEntryRecord logEntryRecord(Qorm::SequenceEntry &entry)
{
    LogEntryRecord record;
    const Qorm::ClipPtr clip = entry.clip();
    record.clipId = clip ? clip->clipID() : -1;
    record.start = entry.start();
    record.end = entry.end();
    record.name = entry.name();
    record.comment = entry.comment();
    record.logEntryId = entry.logEntryID();
    // The picture at hand: a drag waits on no picture.
    record.thumbnail = entry.thumbnailAtHand();
    return record;
}

std::shared_ptr<DragPayload> logEntryListPayload(const QList<LogEntryRecord> &records)
{
    DragPayload::Writer writer;
    QDataStream &out = writer.stream();
    out << qint32(records.size());
    for (const LogEntryRecord &record : records) {
        out << qint32(record.clipId) << record.start << record.end << record.name << record.comment
            << qint32(record.logEntryId);
        writer.picture(record.thumbnail);
    }
    return writer.finish();
}

std::shared_ptr<DragPayload> logEntryListPayload(QList<Qorm::SequenceEntry> entries)
{
    DragPayload::Writer writer;
    QDataStream &out = writer.stream();
    out << qint32(entries.size());
    for (Qorm::SequenceEntry &entry : entries) {
        const Qorm::ClipPtr clip = entry.clip();
        out << qint32(clip ? clip->clipID() : -1) << entry.start() << entry.end() << entry.name() << entry.comment()
            << qint32(entry.logEntryID());
        writeEntryPicture(writer, entry);
    }
    return writer.finish();
}

QByteArray writeLogEntryList(const QList<LogEntryRecord> &records)
{
    return logEntryListPayload(records)->bytes();
}

QByteArray writeLogEntryList(QList<Qorm::SequenceEntry> entries)
{
    return logEntryListPayload(std::move(entries))->bytes();
}

QByteArray writeClipMarkInOut(const ClipMarkInOut &range)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(range.clipId) << range.in << range.out << range.picture;
    return bytes;
}

QByteArray writePreviewLogId(const PreviewLogId &ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(ids.clipId) << qint32(ids.logEntryId);
    return bytes;
}

QByteArray writeItemNumbers(const QList<int> &numbers)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(numbers.size());
    for (int number : numbers)
        out << qint32(number);
    return bytes;
}

bool readLogEntryList(const QByteArray &payload, QList<LogEntryRecord> *records)
{
    return readLogEntries(payload, PictureSource(), -1, records);
}

bool readLogEntryList(const QMimeData *data, QList<LogEntryRecord> *records, Pictures pictures)
{
    return readOwnOrBytes(data, pictures, -1, records);
}

bool readFirstLogEntry(const QByteArray &payload, LogEntryRecord *record)
{
    QList<LogEntryRecord> read;
    if (!readLogEntries(payload, PictureSource {nullptr, Pictures::Skipped}, 1, &read) || read.isEmpty())
        return false;
    *record = read.first();
    return true;
}

bool readFirstLogEntry(const QMimeData *data, LogEntryRecord *record)
{
    QList<LogEntryRecord> read;
    if (!readOwnOrBytes(data, Pictures::Skipped, 1, &read) || read.isEmpty())
        return false;
    *record = read.first();
    return true;
}

bool readClipMarkInOut(const QByteArray &payload, ClipMarkInOut *range)
{
    QDataStream in(payload);
    ClipMarkInOut read;
    qint32 clipId = 0;
    in >> clipId;
    PictureSource source;
    if (in.status() != QDataStream::Ok || !readTimecode(in, read.in) || !readTimecode(in, read.out)
        || !readImage(in, payload, read.picture, source))
        return false;
    read.clipId = clipId;
    *range = read;
    return true;
}

bool readPreviewLogId(const QByteArray &payload, PreviewLogId *ids)
{
    QDataStream in(payload);
    qint32 clipId = 0;
    qint32 logEntryId = 0;
    in >> clipId >> logEntryId;
    if (in.status() != QDataStream::Ok)
        return false;
    ids->clipId = clipId;
    ids->logEntryId = logEntryId;
    return true;
}

std::shared_ptr<DragPayload> sequenceEntryListPayload(const QList<SequenceEntryRecord> &records)
{
    DragPayload::Writer writer;
    QDataStream &out = writer.stream();
    out << qint32(records.size());
    for (const SequenceEntryRecord &record : records) {
        out << qint32(record.clipId) << record.start << record.end << record.name << qint32(record.entryId);
        writer.picture(record.thumbnail);
        out << record.comment;
    }
    return writer.finish();
}

std::shared_ptr<DragPayload> sequenceEntryListPayload(QList<Qorm::SequenceEntry> entries, bool keepIds)
{
    DragPayload::Writer writer;
    QDataStream &out = writer.stream();
    out << qint32(entries.size());
    for (Qorm::SequenceEntry &entry : entries) {
        const Qorm::ClipPtr clip = entry.clip();
        out << qint32(clip ? clip->clipID() : -1) << entry.start() << entry.end() << entry.name()
            << qint32(keepIds ? entry.id() : -1);
        writeEntryPicture(writer, entry);
        out << entry.comment();
    }
    return writer.finish();
}

QByteArray writeSequenceEntryList(const QList<SequenceEntryRecord> &records)
{
    return sequenceEntryListPayload(records)->bytes();
}

bool readSequenceEntryList(const QByteArray &payload, QList<SequenceEntryRecord> *records)
{
    return readSequenceEntries(payload, PictureSource(), records);
}

bool readSequenceEntryList(const QMimeData *data, QList<SequenceEntryRecord> *records, Pictures pictures)
{
    if (!data)
        return false;
    if (const std::shared_ptr<DragPayload> own = ownPayload(data, DragMime::SequenceEntryList))
        return readSequenceEntries(own->fixedBytes(), PictureSource {own.get(), pictures}, records);
    return readSequenceEntries(
        data->data(QLatin1String(DragMime::SequenceEntryList)), PictureSource {nullptr, pictures}, records);
}

bool readItemNumbers(const QByteArray &payload, QList<int> *numbers)
{
    QDataStream in(payload);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > in.device()->bytesAvailable() / 4)
        return false;
    QList<int> read;
    read.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        qint32 number = 0;
        in >> number;
        read << number;
    }
    *numbers = read;
    return true;
}

} // namespace Logging
