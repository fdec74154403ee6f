#include "playback/players/PreviewInterface.h"

PreviewInterface::PreviewInterface(QObject *parent)
    : QObject(parent)
{
    // Previews living in other threads reach the GUI through queued connections.
    static const int stateType = qRegisterMetaType<PreviewInterface::State>("PreviewInterface::State");
    Q_UNUSED(stateType)
}

PreviewInterface::~PreviewInterface() = default;
