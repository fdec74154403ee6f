#include "ingest/previews/TovaxPreview.h"

namespace Ingest {

TovaxPreview::TovaxPreview(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

TovaxPreview::~TovaxPreview() = default;

void TovaxPreview::setPreviewDescription(const PreviewDescription &) { }

} // namespace Ingest
