/*
 * Defaults for players that override neither method: the state is Invalid and toStart does
 * nothing.
 */
#include "playback/players/PreviewInterface.h"

PreviewInterface::PreviewInterface(QObject *parent)
    : QObject(parent)
{
}

PreviewInterface::~PreviewInterface() = default;

PreviewInterface::State PreviewInterface::state() const
{
    return Invalid;
}

void PreviewInterface::toStart() { }
