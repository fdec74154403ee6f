/*
 * Turns the mime data of a drop into sequence entries, and carries project-tree item numbers
 * within one process. readEntries goes through four formats in turn and resolves clip ids through
 * clipOf; the process token decides whether entry ids and item numbers in the data still mean
 * anything here. The keyboard modifiers pass through one replaceable source, shared by a test and
 * the code it drives.
 */
#include "ui/sequences/SequenceDrops.h"

#include "model/assets/Clip.h"
#include "model/dragexport/DragUtil.h"
#include "model/logging/LogDragPayloads.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QSet>

namespace SequenceDrops {

namespace {

QString nameOf(const Qorm::ClipPtr &clip)
{
    return clip ? clip->clipName(Qorm::Clip::UseFileName) : QString();
}

// A negative id stands for no clip and is not looked up. The result can be null, so callers have
// to cope with that.
Qorm::ClipPtr clipOf(int clipId)
{
    return clipId >= 0 ? Qorm::Clip::getClip(clipId, Qorm::Asset::Asynchronous) : Qorm::ClipPtr();
}

// A record that names its stored picture gives an entry that names it too, and fetches it the
// usual way when shown; only a picture of no stored one is the entry's own.
Qorm::SequenceEntry entryOf(int clipId, const Media::Timecode &start, const Media::Timecode &end, const QString &name,
    const QImage &thumbnail, const QString &thumbnailID, const QString &comment)
{
    Qorm::SequenceEntry entry(clipOf(clipId), start, end, name, thumbnailID.isEmpty() ? thumbnail : QImage(), comment);
    if (!thumbnailID.isEmpty())
        entry.setThumbnailID(thumbnailID);
    return entry;
}

// One function object for the whole program, built on first use and returned by reference so that
// setModifiersForTesting can replace it in place.
std::function<Qt::KeyboardModifiers()> &modifierSource()
{
    static std::function<Qt::KeyboardModifiers()> source;
    return source;
}

} // namespace

Qt::KeyboardModifiers modifiers()
{
    const auto &source = modifierSource();
    // Without a source the real keyboard state is asked, so setting an empty function goes back to
    // it.
    return source ? source() : QGuiApplication::keyboardModifiers();
}

void setModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers)
{
    modifierSource() = std::move(modifiers);
}

// The data must not be null, here or in the readers below; SequenceModel::dropMimeData checks that
// before it calls them.
bool isOwnDrop(const QMimeData *data)
{
    return data->data(QLatin1String(Logging::DragMime::ProcessToken)) == Logging::processToken();
}

// The formats do not exclude each other: a drop carrying two of them gives the entries of both. A
// range or record list that fails to parse adds nothing, and the other formats are still read.
QList<Qorm::SequenceEntry> readEntries(const QMimeData *data, LogEntryIds logEntryIds)
{
    QList<Qorm::SequenceEntry> entries;
    const bool ownProcess = isOwnDrop(data);
    if (data->hasFormat(QLatin1String(Logging::DragMime::ClipMarkInOut))) {
        Logging::ClipMarkInOut range;
        if (Logging::readClipMarkInOut(data->data(QLatin1String(Logging::DragMime::ClipMarkInOut)), &range)) {
            const Qorm::ClipPtr clip = clipOf(range.clipId);
            qDebug() << "Timecodes:" << range.in.toString(Media::Timecode::FormatColon)
                     << range.out.toString(Media::Timecode::FormatColon);
            // The points come from the payload, so the entry is made even when the clip is null;
            // its name is then empty.
            entries << Qorm::SequenceEntry(clip, range.in, range.out, nameOf(clip), range.picture, QString());
        }
    }
    if (data->hasFormat(QStringLiteral("application/clip.id.list"))) {
        const QList<int> ids = DragUtil::getIntListFromMimeData(data, QStringLiteral("application/clip.id.list"));
        qDebug() << "Clip ids:" << ids;
        for (int id : ids) {
            const Qorm::ClipPtr clip = clipOf(id);
            // A listed clip lends the entry its own start and end, so without the clip there are
            // no points to use.
            if (!clip)
                continue;
            entries << Qorm::SequenceEntry(
                clip, clip->timecodeStart(), clip->timecodeEnd(), nameOf(clip), QImage(), QString());
        }
    }
    if (data->hasFormat(QLatin1String(Logging::DragMime::SequenceEntryList))) {
        QList<Logging::SequenceEntryRecord> records;
        if (Logging::readSequenceEntryList(data, &records)) {
            for (const Logging::SequenceEntryRecord &record : qAsConst(records)) {
                Qorm::SequenceEntry entry = entryOf(record.clipId, record.start, record.end, record.name,
                    record.thumbnail, record.thumbnailID, record.comment);
                // A kept id lets SequenceModel::addSequenceEntry find the entry and move it; -1
                // makes it insert a new one.
                entry.setID(ownProcess ? record.entryId : -1);
                qDebug() << "Sequence entry:" << entry.id() << entry.name();
                entries << entry;
            }
        }
    }
    if (data->hasFormat(QLatin1String(Logging::DragMime::LogEntryList))) {
        QList<Logging::LogEntryRecord> records;
        if (Logging::readLogEntryList(data, &records)) {
            QSet<int> seen;
            for (const Logging::LogEntryRecord &record : qAsConst(records)) {
                qDebug() << "Log entry:" << record.name;
                // Unstored log entries (-1) are different ranges, never the same one twice.
                const bool stored = record.logEntryId > 0;
                // Records with the ids 7, 7, -1, -1 give three entries under FirstOfEachLogEntry,
                // as the second 7 is skipped, and four in the other modes.
                if (logEntryIds == FirstOfEachLogEntry && stored && seen.contains(record.logEntryId))
                    continue;
                if (stored)
                    seen.insert(record.logEntryId);
                Qorm::SequenceEntry entry = entryOf(record.clipId, record.start, record.end, record.name,
                    record.thumbnail, record.thumbnailID, record.comment);
                if (logEntryIds != IgnoreLogEntryIds)
                    entry.setLogEntryID(record.logEntryId);
                entries << entry;
            }
        }
    }
    return entries;
}

QList<int> readItemNumbers(const QMimeData *data)
{
    QList<int> numbers;
    if (!isOwnDrop(data))
        return numbers;
    Logging::readItemNumbers(data->data(QLatin1String(Logging::DragMime::ItemNumbers)), &numbers);
    return numbers;
}

// Both formats belong together: without the token readItemNumbers returns an empty list even in
// the process that wrote the numbers.
void writeItemNumbers(QMimeData *data, const QList<int> &numbers)
{
    data->setData(QLatin1String(Logging::DragMime::ItemNumbers), Logging::writeItemNumbers(numbers));
    data->setData(QLatin1String(Logging::DragMime::ProcessToken), Logging::processToken());
}

} // namespace SequenceDrops
