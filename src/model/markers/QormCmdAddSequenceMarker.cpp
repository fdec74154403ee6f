#include "QormCmdAddSequenceMarker.h"

// TODO(marker commands): placeholder until the command is written.
QormCmdAddSequenceMarker::QormCmdAddSequenceMarker(const Markers::MarkerListEntry &)
    : QormCmd(QStringLiteral("Add Marker"), AddSequenceMarker, -1)
{
    setValid(false);
}

void QormCmdAddSequenceMarker::undoImpl() { }
void QormCmdAddSequenceMarker::redoImpl() { }
