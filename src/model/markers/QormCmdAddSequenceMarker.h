#pragma once

#include "MarkerListEntry.h"

#include "model/undo/QormCmd.h"

// "Add Marker": adds a marker to the process's marker list. The first redo takes a new local id;
// every later redo re-creates the marker under that same id. Invalid while no marker list is
// registered; a refused add makes the command obsolete and announces nothing.
class QormCmdAddSequenceMarker : public QormCmd
{
public:
    // Copies the marker's time, comment, colour and custom values into a new entry.
    explicit QormCmdAddSequenceMarker(const Markers::MarkerListEntry &marker);

    // The list's copy after the last redo.
    Markers::MarkerListEntry entry() const { return m_entry; }

protected:
    void undoImpl() override;
    void redoImpl() override;

private:
    Markers::MarkerListEntry m_entry;
};
