/*
 * Hosts a player and the preview that works on it inside one frame. The private object builds both
 * and forwards the preview's time and level signals as the frame's own. Later calls go through it
 * to the preview, which setIngest points at another source or at none.
 */
#include "ui/widgets/IngestDisplayWidget.h"

#include "playback/players/MediaPlayerWidget.h"
#include "ui/preview/Preview.h"

#include <QVBoxLayout>

class IngestDisplayWidget::IngestDisplayWidgetPrivate : public QObject
{
public:
    explicit IngestDisplayWidgetPrivate(IngestDisplayWidget *owner)
        : QObject(owner)
        , player(new MediaPlayerWidget)
    {
        auto *layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        player->setImageScaling(true);
        // The player is created without a parent; adding it to the layout makes the frame its
        // owner.
        layout->addWidget(player);
        preview = new Preview(player, this);
        connect(preview, &Preview::currentTimeChanged, owner, &IngestDisplayWidget::currentTimeChanged);
        connect(preview, &Preview::audioLevelsChanged, owner, &IngestDisplayWidget::audioLevelsChanged);
        preview->setMuted(true);
    }

    MediaPlayerWidget *player;
    Preview *preview = nullptr;
};

IngestDisplayWidget::IngestDisplayWidget(QWidget *parent)
    : QFrame(parent)
    , d(new IngestDisplayWidgetPrivate(this))
{
}

IngestDisplayWidget::~IngestDisplayWidget()
{
    // The private object is a child of this widget, so it still exists here; QObject's destructor
    // deletes it later.
    setIngest(nullptr, QUuid());
}

void IngestDisplayWidget::setIngest(Ingest::Server *server, const QUuid &source)
{
    // The reset goes out before the switch, so it cannot overwrite a time or level that the new
    // source reports while being set.
    emit currentTimeChanged(Media::Timecode());
    emit audioLevelsChanged(Media::AudioLevels(2, 0.0));
    d->preview->setQormIngestSource(server, source);
}

void IngestDisplayWidget::setMuted(bool muted)
{
    d->preview->setMuted(muted);
}

void IngestDisplayWidget::setAspectRatio(const Media::AspectRatio &ratio)
{
    d->preview->setAspectRatio(ratio);
}

Preview *IngestDisplayWidget::preview() const
{
    return d->preview;
}

MediaPlayerWidget *IngestDisplayWidget::playerWidget() const
{
    return d->player;
}
