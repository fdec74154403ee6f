#pragma once

#include "MarkerListEntry.h"

#include "model/undo/QormCmd.h"

// "Remove Marker": removes one marker from the process's marker list; undo adds it back under
// its own local id. Invalid for a marker the list does not hold, or while no list is registered.
class QormCmdRemoveSequenceMarker : public QormCmd
{
public:
    explicit QormCmdRemoveSequenceMarker(int id);

    Markers::MarkerListEntry entry() const { return m_entry; }

protected:
    void undoImpl() override;
    void redoImpl() override;

private:
    Markers::MarkerListEntry m_entry;
};
