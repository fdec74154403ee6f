#include "QormCmdRemoveSequenceMarker.h"

// TODO(marker commands): placeholder until the command is written.
QormCmdRemoveSequenceMarker::QormCmdRemoveSequenceMarker(int id)
    : QormCmd(QStringLiteral("Remove Marker"), RemoveSequenceMarker, id)
{
    setValid(false);
}

void QormCmdRemoveSequenceMarker::undoImpl() { }
void QormCmdRemoveSequenceMarker::redoImpl() { }
