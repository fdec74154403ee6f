/*
 * Creates the three live players and passes each kind of setting on to the player class that
 * understands it. Callers hold plain ControlInterface pointers, so every setter finds the concrete
 * class at run time and does nothing when it is another.
 */
#include "ingest/previews/LivePreviewPlayers.h"

#include "ingest/previews/Control.h"
#include "ingest/previews/QormPreview.h"
#include "ingest/previews/TovaxPreview.h"

namespace Ingest {

ControlInterface *LivePreviewPlayers::makeIngestControl(MediaPlayerWidget *widget, QObject *parent)
{
    return new Control(widget, parent);
}

ControlInterface *LivePreviewPlayers::makeQormPreview(MediaPlayerWidget *widget, QObject *parent)
{
    return new QormPreview(widget, parent);
}

ControlInterface *LivePreviewPlayers::makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent)
{
    return new TovaxPreview(widget, parent);
}

void LivePreviewPlayers::setConfiguration(ControlInterface *control, CaptureConfiguration *configuration)
{
    // qobject_cast yields null for a null pointer as well as for another class, so neither needs a
    // check of its own.
    if (auto *live = qobject_cast<Control *>(control))
        live->setConfiguration(configuration);
}

void LivePreviewPlayers::setInputModule(ControlInterface *preview, Server *server, const QUuid &module)
{
    if (auto *live = qobject_cast<QormPreview *>(preview))
        live->setInputModule(server, module);
}

void LivePreviewPlayers::setPreviewDescription(ControlInterface *preview, const PreviewDescription &description)
{
    if (auto *live = qobject_cast<TovaxPreview *>(preview))
        live->setPreviewDescription(description);
}

LivePreviewPlayers *LivePreviewPlayers::instance()
{
    // Built on the first call and kept until the program ends; callers share this one object and
    // must not delete it.
    static LivePreviewPlayers players;
    return &players;
}

} // namespace Ingest
