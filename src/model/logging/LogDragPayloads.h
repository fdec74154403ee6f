#pragma once

#include "media/core/Timecode.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class DragPayload;
class QMimeData;

namespace Qorm {
class SequenceEntry;
}

// The payloads that drags of log entries and clip ranges carry between the program's views.
// Each is written by a QDataStream of the default version (big-endian) with no header. The
// readers take drops of other programs too: they refuse a payload whose fields are cut short,
// whose record count its bytes cannot hold, or whose timecodes name no frame.
namespace Logging {

namespace DragMime {
constexpr const char LogEntryList[] = "application/log.entry.list";
constexpr const char ClipMarkInOut[] = "application/clip.mark.in.out";
constexpr const char PreviewLogId[] = "application/preview/log.id";
constexpr const char SequenceEntryList[] = "application/sequence.entry.list";
// Item numbers of project-tree rows: a count, then the numbers.
constexpr const char ItemNumbers[] = "application/internal/item.id";
// The process that wrote a drag's entry ids and item numbers; they name rows of that process only.
constexpr const char ProcessToken[] = "application/internal/process.token";
} // namespace DragMime

// Made once per process; a drop whose token differs comes from another instance.
QByteArray processToken();

// A clip range that stands for a log entry.
struct LogEntryRecord
{
    int clipId = -1;
    Media::Timecode start;
    Media::Timecode end;
    QString name;
    QString comment;
    // -1 while the log entry is not stored.
    int logEntryId = -1;
    QImage thumbnail;
    // The stored picture the record names, which the bytes do not carry: read from a payload of
    // this process only, so that what a drop makes names it and fetches it later.
    QString thumbnailID;

    bool operator==(const LogEntryRecord &other) const;
};

// An in/out range of a clip with a picture for it.
struct ClipMarkInOut
{
    int clipId = -1;
    Media::Timecode in;
    Media::Timecode out;
    QImage picture;
};

// The one stored log entry of a drag, for the preview.
struct PreviewLogId
{
    int clipId = -1;
    int logEntryId = -1;
};

// A sequence entry in a drag: its entry id names a row of the writing process only.
struct SequenceEntryRecord
{
    int clipId = -1;
    Media::Timecode start;
    Media::Timecode end;
    QString name;
    // -1 for an entry to be added anew.
    int entryId = -1;
    QImage thumbnail;
    QString comment;
    // As LogEntryRecord::thumbnailID.
    QString thumbnailID;
};

// The record of a sequence entry: its clip's id (-1 without a clip), its range, texts and
// log-entry id. Reading the thumbnail may fetch it from the server.
LogEntryRecord logEntryRecord(Qorm::SequenceEntry &entry);

// A count, then the records in order.
QByteArray writeLogEntryList(const QList<LogEntryRecord> &records);
QByteArray writeLogEntryList(QList<Qorm::SequenceEntry> entries);
// The same bytes with the pictures still to encode, for a drag that starts at once.
std::shared_ptr<DragPayload> logEntryListPayload(const QList<LogEntryRecord> &records);
std::shared_ptr<DragPayload> logEntryListPayload(QList<Qorm::SequenceEntry> entries);
QByteArray writeClipMarkInOut(const ClipMarkInOut &range);
// A count, then per entry: clip id, start, end, name, entry id, thumbnail, comment.
QByteArray writeSequenceEntryList(const QList<SequenceEntryRecord> &records);
std::shared_ptr<DragPayload> sequenceEntryListPayload(const QList<SequenceEntryRecord> &records);
// The lists of live entries, each picture as the entry hands it on without waiting: its own or
// the one kept for it, else the one it names as stored, fetched when the list is encoded on a
// worker (DragPayload::Writer::storedPicture), else its clip's the same way. Sequence entry ids
// are kept or written as -1.
std::shared_ptr<DragPayload> sequenceEntryListPayload(QList<Qorm::SequenceEntry> entries, bool keepIds);
// The two ids, with no count in front.
QByteArray writePreviewLogId(const PreviewLogId &ids);
// Qt's list form: a count, then each number.
QByteArray writeItemNumbers(const QList<int> &numbers);

// Each reader leaves its result untouched when it refuses the payload. Bytes after the last
// field are not read.
bool readLogEntryList(const QByteArray &payload, QList<LogEntryRecord> *records);
// The first record, for a receiver that needs only which entry was dragged: the count as the
// list's reader checks it, the first record's fields, its picture stepped over unread (a whole
// PNG, not decoded) and left null; the records after it are not read.
bool readFirstLogEntry(const QByteArray &payload, LogEntryRecord *record);
bool readClipMarkInOut(const QByteArray &payload, ClipMarkInOut *range);
bool readPreviewLogId(const QByteArray &payload, PreviewLogId *ids);
bool readSequenceEntryList(const QByteArray &payload, QList<SequenceEntryRecord> *records);
bool readItemNumbers(const QByteArray &payload, QList<int> *numbers);

// The lists as dropped or pasted data carries them (DragMime::LogEntryList,
// DragMime::SequenceEntryList). Data of a drag or copy of this process is read from its own
// payload (DeferredMimeData::payload), at once, with no picture encoded, decoded or waited for:
// the records are those its bytes hold, each picture as the payload chose it, else the one at
// hand for its id, else its stand-in (DragPayload::picture), with the stored picture's id beside
// it. Other data is read from its bytes. Skipped pictures are not read at all (left null), for
// receivers that take none.
enum class Pictures { Read, Skipped };
bool readLogEntryList(const QMimeData *data, QList<LogEntryRecord> *records, Pictures pictures = Pictures::Read);
bool readFirstLogEntry(const QMimeData *data, LogEntryRecord *record);
bool readSequenceEntryList(
    const QMimeData *data, QList<SequenceEntryRecord> *records, Pictures pictures = Pictures::Read);

// Run on the reading thread before each picture of a payload's bytes is decoded; for tests that
// count where.
void setPictureDecodeHookForTesting(std::function<void()> hook);

} // namespace Logging
