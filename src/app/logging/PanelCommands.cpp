// The commands the logging panel pushes itself.
#include "Panel.h"
#include "PanelPrivate.h"

namespace Logging {

void Panel::PanelPrivate::pushAddLog(const Media::Timecode &) { }

void Panel::PanelPrivate::pushRemoveLog(int) { }

} // namespace Logging
