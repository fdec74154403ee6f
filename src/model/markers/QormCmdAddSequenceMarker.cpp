#include "QormCmdAddSequenceMarker.h"
#include "LibraryLogging.h"
#include "MarkerList.h"

#include "model/undo/QormSignals.h"

#include <QObject>

QormCmdAddSequenceMarker::QormCmdAddSequenceMarker(const Markers::MarkerListEntry &marker)
    : QormCmd(QObject::tr("Add Marker"), AddSequenceMarker, -1)
{
    m_entry.time = marker.time;
    m_entry.comment = marker.comment;
    m_entry.color = marker.color;
    m_entry.setCustomData(marker.customData());
    // Without a list the marker would be added nowhere, and the edit must not look done.
    if (!Markers::MarkerList::instance()) {
        qCWarning(lcLibrary) << "Add Marker: no marker list";
        setValid(false);
    }
}

void QormCmdAddSequenceMarker::redoImpl()
{
    Markers::MarkerList *list = Markers::MarkerList::instance();
    const int id = list ? list->addEntry(m_entry, m_entry.id() >= 0 ? m_entry.id() : -1) : -1;
    if (id < 0) {
        // Nothing was added: the stack drops the command rather than keep a marker that is not there.
        qCWarning(lcLibrary) << "Add Marker: the marker list refused the marker";
        setObsolete(true);
        return;
    }
    m_entry = list->byID(unsigned(id));
    setObjectId(id);
    QormSignals::instance()->emitSignalMarkerAdded(id);
}

void QormCmdAddSequenceMarker::undoImpl()
{
    Markers::MarkerList *list = Markers::MarkerList::instance();
    const int id = m_entry.id();
    // Only a marker that was there is announced as gone.
    if (id < 0 || !list || !list->removeEntry(id)) {
        qCWarning(lcLibrary) << "Add Marker: no marker" << id << "to take back";
        return;
    }
    QormSignals::instance()->emitSignalMarkerRemoved(id);
}
