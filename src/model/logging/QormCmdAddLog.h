#pragma once

#include "model/logging/LogListEntry.h"
#include "model/undo/QormCmd.h"

namespace Media {
class Timecode;
}

// "Add Log": adds one log entry to the process's log list. The first redo lets the list give the
// entry its local id; every later redo re-creates it under that id. When the list refuses the
// add, the command makes itself obsolete so that the stack drops it, and announces nothing.
class QormCmdAddLog : public QormCmd
{
public:
    explicit QormCmdAddLog(const Media::Timecode &in);
    QormCmdAddLog(const Media::Timecode &in, int databaseID);
    // Copies what the user logged (times, rating, texts, colour, custom values, thumbnail id),
    // not what ties the given entry to its captures and records.
    explicit QormCmdAddLog(const Logging::LogListEntry &entry);

    Logging::LogListEntry entry() const { return m_entry; }

protected:
    void undoImpl() override;
    void redoImpl() override;

private:
    Logging::LogListEntry m_entry;
};
