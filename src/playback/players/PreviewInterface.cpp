#include "playback/players/PreviewInterface.h"

PreviewInterface::PreviewInterface(QObject *parent)
    : QObject(parent)
{
}

PreviewInterface::~PreviewInterface() = default;
