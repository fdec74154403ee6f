#include "model/logging/LogDragPayloads.h"
#include "model/dragexport/DragPayload.h"
#include "model/sequences/SequenceEntry.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>
#include <QUuid>

namespace Logging {

namespace {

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

// Qt's stream form of a picture: 0 for none, else a mark and the picture as PNG. Its size is
// checked against its bytes before anything is allocated for it.
bool readImage(QDataStream &in, const QByteArray &payload, QImage &image)
{
    qint32 mark = 0;
    in >> mark;
    if (in.status() != QDataStream::Ok)
        return false;
    if (mark == 0) {
        image = QImage();
        return true;
    }
    QIODevice *device = in.device();
    const qint64 offset = device->pos();
    const qint64 length = pngLength(payload, offset);
    if (length == 0)
        return false;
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
    const QImage read = UtilImage::readImage(&buffer, "png");
    if (read.isNull() || !device->seek(offset + length))
        return false;
    image = read;
    return true;
}

bool readRecord(QDataStream &in, const QByteArray &payload, LogEntryRecord &record)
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
    if (in.status() != QDataStream::Ok || !readImage(in, payload, record.thumbnail))
        return false;
    record.clipId = clipId;
    record.logEntryId = logEntryId;
    return true;
}

// The least bytes of one sequence-entry record: clip id, two timecodes, a null name, the entry
// id, a null picture and a null comment.
constexpr qint64 minimumSequenceRecordBytes = 4 + 25 + 25 + 4 + 4 + 4 + 4;

bool readSequenceRecord(QDataStream &in, const QByteArray &payload, SequenceEntryRecord &record)
{
    qint32 clipId = 0;
    in >> clipId;
    if (in.status() != QDataStream::Ok || !readTimecode(in, record.start) || !readTimecode(in, record.end))
        return false;
    in >> record.name;
    qint32 entryId = 0;
    in >> entryId;
    if (in.status() != QDataStream::Ok || !readImage(in, payload, record.thumbnail))
        return false;
    in >> record.comment;
    if (in.status() != QDataStream::Ok)
        return false;
    record.clipId = clipId;
    record.entryId = entryId;
    return true;
}

} // namespace

QByteArray processToken()
{
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}

bool LogEntryRecord::operator==(const LogEntryRecord &other) const
{
    return clipId == other.clipId && start == other.start && end == other.end && name == other.name
        && comment == other.comment && logEntryId == other.logEntryId && thumbnail == other.thumbnail;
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
    QList<LogEntryRecord> records;
    records.reserve(entries.size());
    for (Qorm::SequenceEntry &entry : entries)
        records << logEntryRecord(entry);
    return logEntryListPayload(records);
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
    QDataStream in(payload);
    qint32 count = 0;
    in >> count;
    // A count the bytes cannot hold would have the loop run (and the list grow) on nothing.
    if (in.status() != QDataStream::Ok || count < 0 || count > in.device()->bytesAvailable() / minimumRecordBytes)
        return false;
    QList<LogEntryRecord> read;
    read.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        LogEntryRecord record;
        if (!readRecord(in, payload, record))
            return false;
        read << record;
    }
    *records = read;
    return true;
}

bool readClipMarkInOut(const QByteArray &payload, ClipMarkInOut *range)
{
    QDataStream in(payload);
    ClipMarkInOut read;
    qint32 clipId = 0;
    in >> clipId;
    if (in.status() != QDataStream::Ok || !readTimecode(in, read.in) || !readTimecode(in, read.out)
        || !readImage(in, payload, read.picture))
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

QByteArray writeSequenceEntryList(const QList<SequenceEntryRecord> &records)
{
    return sequenceEntryListPayload(records)->bytes();
}

bool readSequenceEntryList(const QByteArray &payload, QList<SequenceEntryRecord> *records)
{
    QDataStream in(payload);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0
        || count > in.device()->bytesAvailable() / minimumSequenceRecordBytes)
        return false;
    QList<SequenceEntryRecord> read;
    read.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        SequenceEntryRecord record;
        if (!readSequenceRecord(in, payload, record))
            return false;
        read << record;
    }
    *records = read;
    return true;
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
