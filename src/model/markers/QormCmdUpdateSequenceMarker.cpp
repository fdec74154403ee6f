#include "QormCmdUpdateSequenceMarker.h"
#include "LibraryLogging.h"
#include "MarkerList.h"

#include "model/undo/QormSignals.h"

#include <QObject>

QormCmdUpdateSequenceMarker::QormCmdUpdateSequenceMarker(
    int id, const Media::Timecode &time, const QColor &color, const QString &comment)
    : QormCmd(QObject::tr("Update Marker"), UpdateSequenceMarker, id)
{
    Markers::MarkerList *list = Markers::MarkerList::instance();
    // The list reads -1 as the current marker: a command acts on the marker it names or not at all.
    if (id >= 0 && list)
        m_before = list->byID(unsigned(id));
    if (m_before.id() < 0 || m_before.id() != id) {
        qCWarning(lcLibrary) << "Update Marker: no marker" << id;
        setValid(false);
        return;
    }
    if (time == m_before.time && color == m_before.color && comment == m_before.comment) {
        setValid(false);
        return;
    }
    m_after = m_before;
    m_after.time = time;
    m_after.color = color;
    m_after.comment = comment;
}

bool QormCmdUpdateSequenceMarker::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const QormCmdUpdateSequenceMarker *>(other);
    // An inactive command does nothing on undo: a change merged into it could never be undone.
    if (!newer || !isValid() || !newer->isValid() || newer->m_after.id() != m_after.id())
        return false;
    const auto movesTime
        = [](const QormCmdUpdateSequenceMarker &command) { return command.m_after.time != command.m_before.time; };
    if (!movesTime(*this) || !movesTime(*newer))
        return false;
    m_after = newer->m_after;
    return true;
}

void QormCmdUpdateSequenceMarker::redoImpl()
{
    write(m_after);
}

void QormCmdUpdateSequenceMarker::undoImpl()
{
    write(m_before);
}

void QormCmdUpdateSequenceMarker::write(const Markers::MarkerListEntry &entry)
{
    Markers::MarkerList *list = Markers::MarkerList::instance();
    const int id = entry.id();
    // Removed meanwhile, and the list would read the change as one of the current marker.
    if (!list || list->byID(unsigned(id)).id() != id) {
        qCWarning(lcLibrary) << "Update Marker: marker" << id << "is gone";
        return;
    }
    list->setColor(entry.color, id);
    list->setComments(entry.comment, id);
    list->setTimecode(entry.time, id);
    QormSignals::instance()->emitSignalMarkerUpdated(id);
}
