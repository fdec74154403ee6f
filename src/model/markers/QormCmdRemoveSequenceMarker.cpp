#include "QormCmdRemoveSequenceMarker.h"
#include "LibraryLogging.h"
#include "MarkerList.h"

#include "model/undo/QormSignals.h"

#include <QObject>

QormCmdRemoveSequenceMarker::QormCmdRemoveSequenceMarker(int id)
    : QormCmd(QObject::tr("Remove Marker"), RemoveSequenceMarker, id)
{
    Markers::MarkerList *list = Markers::MarkerList::instance();
    // The list reads -1 as the current marker: a command acts on the marker it names or not at all.
    if (id >= 0 && list)
        m_entry = list->byID(unsigned(id));
    if (m_entry.id() < 0 || m_entry.id() != id) {
        qCWarning(lcLibrary) << "Remove Marker: no marker" << id;
        setValid(false);
    }
}

void QormCmdRemoveSequenceMarker::redoImpl()
{
    Markers::MarkerList *list = Markers::MarkerList::instance();
    const int id = m_entry.id();
    if (!list || !list->removeEntry(id)) {
        qCWarning(lcLibrary) << "Remove Marker: no marker" << id << "to remove";
        return;
    }
    QormSignals::instance()->emitSignalMarkerRemoved(id);
}

void QormCmdRemoveSequenceMarker::undoImpl()
{
    Markers::MarkerList *list = Markers::MarkerList::instance();
    const int id = list ? list->addEntry(m_entry, m_entry.id()) : -1;
    if (id < 0) {
        // The copy stays, so that a later undo can still bring the marker back.
        qCWarning(lcLibrary) << "Remove Marker: the marker list refused to restore marker" << m_entry.id();
        return;
    }
    m_entry = list->byID(unsigned(id));
    QormSignals::instance()->emitSignalMarkerAdded(id);
}
