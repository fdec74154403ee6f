#include "ingest/previews/QormPreview.h"

namespace Ingest {

QormPreview::QormPreview(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

QormPreview::~QormPreview() = default;

void QormPreview::setInputModule(Server *server, const QUuid &source)
{
    m_server = server;
    m_source = server ? source : QUuid();
}

} // namespace Ingest
