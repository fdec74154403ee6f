#pragma once

#include "MarkerListEntry.h"

#include "model/undo/QormCmd.h"

#include <QColor>
#include <QString>

// "Update Marker": sets the time, colour and comment of one marker of the process's marker list.
// Invalid when nothing changes, for a marker the list does not hold, or while no list is
// registered. Successive time changes of one marker merge into one step.
class QormCmdUpdateSequenceMarker : public QormCmd
{
public:
    QormCmdUpdateSequenceMarker(int id, const Media::Timecode &time, const QColor &color, const QString &comment);

    bool mergeWith(const QUndoCommand *other) override;

    Markers::MarkerListEntry before() const { return m_before; }
    Markers::MarkerListEntry after() const { return m_after; }

protected:
    void undoImpl() override;
    void redoImpl() override;

private:
    // Sets colour, comment and time of the entry's marker, when the list still holds it, and
    // announces the change.
    static void write(const Markers::MarkerListEntry &entry);

    Markers::MarkerListEntry m_before;
    Markers::MarkerListEntry m_after;
};
