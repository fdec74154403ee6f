#include "QormCmdUpdateSequenceMarker.h"

// TODO(marker commands): placeholder until the command is written.
QormCmdUpdateSequenceMarker::QormCmdUpdateSequenceMarker(
    int id, const Media::Timecode &, const QColor &, const QString &)
    : QormCmd(QStringLiteral("Update Marker"), UpdateSequenceMarker, id)
{
    setValid(false);
}

bool QormCmdUpdateSequenceMarker::mergeWith(const QUndoCommand *)
{
    return false;
}

void QormCmdUpdateSequenceMarker::undoImpl() { }
void QormCmdUpdateSequenceMarker::redoImpl() { }
