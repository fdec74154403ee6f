/*
 * Passes each announcement on as the matching signal, its argument unchanged. Over direct
 * connections the receivers have run by the time an emit function returns, so the caller must have
 * finished its change before announcing it.
 */
#include "model/undo/QormSignals.h"

QormSignals::QormSignals()
    : QObject(nullptr)
{
}

QormSignals::~QormSignals() = default;

QormSignals *QormSignals::instance()
{
    // The static is only a pointer, so process exit runs no destructor on the hub, and having no
    // parent, no other object deletes it.
    static QormSignals *const hub = new QormSignals;
    return hub;
}

void QormSignals::emitSignalMarkerAdded(int id)
{
    emit signalMarkerAdded(id);
}

void QormSignals::emitSignalMarkerRemoved(int id)
{
    emit signalMarkerRemoved(id);
}

void QormSignals::emitSignalMarkerUpdated(int id)
{
    emit signalMarkerUpdated(id);
}

void QormSignals::emitSignalMarkerInProximity(int id)
{
    emit signalMarkerInProximity(id);
}

void QormSignals::emitSignalLogAdded(int id)
{
    emit signalLogAdded(id);
}

void QormSignals::emitSignalLogRemoved(int id)
{
    emit signalLogRemoved(id);
}

void QormSignals::emitSignalLogUpdated(int id)
{
    emit signalLogUpdated(id);
}

void QormSignals::emitSignalSequenceSelectionChanged(const QList<int> &ids)
{
    emit signalSequenceSelectionChanged(ids);
}

void QormSignals::emitSignalTemplateChanged(int id)
{
    emit signalTemplateChanged(id);
}
