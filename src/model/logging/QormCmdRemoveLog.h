#pragma once

#include "model/logging/LogListEntry.h"
#include "model/undo/QormCmd.h"

// "Remove Log": removes one log entry from the process's log list; undo re-adds the copy it holds
// under the entry's old local id. A command for an id the list does not hold is invalid.
class QormCmdRemoveLog : public QormCmd
{
public:
    explicit QormCmdRemoveLog(int id);

    Logging::LogListEntry entry() const { return m_entry; }

protected:
    void undoImpl() override;
    void redoImpl() override;

private:
    Logging::LogListEntry m_entry;
};
