#include "ingest/previews/Control.h"

#include "LibraryLogging.h"

namespace Ingest {

Control::Control(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

Control::~Control() = default;

void Control::setConfiguration(CaptureConfiguration *configuration)
{
    if (!configuration)
        qCDebug(lcLibrary) << "Control::setConfiguration: clearing due to null config";
}

} // namespace Ingest
