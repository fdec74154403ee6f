#include "ingest/previews/QormPreview.h"

namespace Ingest {

QormPreview::QormPreview(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

QormPreview::~QormPreview() = default;

void QormPreview::setInputModule(Server *, const QUuid &) { }

} // namespace Ingest
