#pragma once

#include "media/core/Timecode.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class DragPayload;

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
// The two ids, with no count in front.
QByteArray writePreviewLogId(const PreviewLogId &ids);
// Qt's list form: a count, then each number.
QByteArray writeItemNumbers(const QList<int> &numbers);

// Each reader leaves its result untouched when it refuses the payload. Bytes after the last
// field are not read.
bool readLogEntryList(const QByteArray &payload, QList<LogEntryRecord> *records);
bool readClipMarkInOut(const QByteArray &payload, ClipMarkInOut *range);
bool readPreviewLogId(const QByteArray &payload, PreviewLogId *ids);
bool readSequenceEntryList(const QByteArray &payload, QList<SequenceEntryRecord> *records);
bool readItemNumbers(const QByteArray &payload, QList<int> *numbers);

} // namespace Logging
