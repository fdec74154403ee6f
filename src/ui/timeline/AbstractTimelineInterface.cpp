/*
 * Passes the parent item to QGraphicsObject; the base keeps no state.
 */
#include "ui/timeline/AbstractTimelineInterface.h"

AbstractTimelineInterface::AbstractTimelineInterface(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
}

AbstractTimelineInterface::~AbstractTimelineInterface() = default;
