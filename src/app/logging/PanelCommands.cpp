// The commands the logging panel pushes itself.
#include "Panel.h"
#include "PanelPrivate.h"

#include "model/logging/QormCmdAddLog.h"
#include "model/logging/QormCmdRemoveLog.h"
#include "model/undo/QormUndoStack.h"

namespace Logging {

void Panel::PanelPrivate::pushAddLog(const Media::Timecode &in)
{
    QormUndoStack::instance()->push(new QormCmdAddLog(in));
}

void Panel::PanelPrivate::pushRemoveLog(int id)
{
    QormUndoStack::instance()->push(new QormCmdRemoveLog(id));
}

} // namespace Logging
