#pragma once

#include "model/sequences/SequenceEntry.h"

#include <QList>

#include <functional>

class QMimeData;

// What a drop onto a sequence or a project tree carries, read once for both models. Entry ids
// and item numbers name rows of the process that wrote them: a drop without this process's
// token gives new entries (id -1) and no item numbers.
namespace SequenceDrops {

enum LogEntryIds {
    // The log entries' ids are read and not kept.
    IgnoreLogEntryIds,
    // Each entry carries its log entry's id; a stored log entry named twice gives one entry.
    FirstOfEachLogEntry,
    // Each entry carries its log entry's id, every record gives an entry.
    EveryLogEntry,
};

bool isOwnDrop(const QMimeData *data);

// The keyboard modifiers at a drag or drop; the offscreen platform has none to give, so tests
// set their own.
Qt::KeyboardModifiers modifiers();
void setModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers);

// The entries of the clip range, the clip ids, the sequence entries and the log entries, in
// that order. Clips come from the asset register; ids naming no clip give no entry, other
// records keep their clip unresolved (null).
QList<Qorm::SequenceEntry> readEntries(const QMimeData *data, LogEntryIds logEntryIds);

// The project-tree item numbers of the drag, empty from another process.
QList<int> readItemNumbers(const QMimeData *data);
void writeItemNumbers(QMimeData *data, const QList<int> &numbers);

} // namespace SequenceDrops
