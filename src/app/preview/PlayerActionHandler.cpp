#include "app/preview/PlayerActionHandler.h"

#include "LibraryLogging.h"

#include "model/preview/PreviewInterface.h"
#include "ui/shortcuts/ShortCuts.h"
#include "util/settings/Settings.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <cmath>

class PlayerActionHandler::PlayerActionHandlerPrivate : public QObject
{
public:
    explicit PlayerActionHandlerPrivate(QObject *parent)
        : QObject(parent)
    {
    }

    QPointer<PreviewInterface> preview;
    QPointer<QWidget> widget;
};

namespace {

const Settings::Key aspectRatioKey("playback/display-aspect-ratio");
const char aspectRatioAction[] = "playback/toggle_aspect_ratio";

} // namespace

PlayerActionHandler::PlayerActionHandler()
    : d(new PlayerActionHandlerPrivate(this))
{
}

PlayerActionHandler::~PlayerActionHandler() = default;

void PlayerActionHandler::setWidget(QWidget *widget)
{
    d->widget = widget;
    if (!widget)
        return;
    using Slot = void (PlayerActionHandler::*)();
    const struct
    {
        const char *id;
        Slot slot;
    } table[] = {
        {"playback/toggle_play", &PlayerActionHandler::togglePlayStop},
        {"playback/rewind", &PlayerActionHandler::rewind},
        {"playback/ffwd", &PlayerActionHandler::forward},
        {"playback/step_forwd", &PlayerActionHandler::step_forward},
        {"playback/step_backwd", &PlayerActionHandler::step_rewind},
        {"playback/step_forwd_x12", &PlayerActionHandler::step_forward_12},
        {"playback/step_backwd_x12", &PlayerActionHandler::step_rewind_12},
        {"playback/jog_backwd", &PlayerActionHandler::jog_rewind},
        {"playback/stop", &PlayerActionHandler::stop},
        {"playback/jog_forwd", &PlayerActionHandler::jog_forward},
        {aspectRatioAction, nullptr},
        {"misc/start_record", &PlayerActionHandler::start_record},
        {"misc/stop_record", &PlayerActionHandler::stop_record},
    };
    for (const auto &row : table) {
        QAction *action = ShortCuts::instance()->getAction(QString::fromLatin1(row.id));
        if (!action)
            continue;
        widget->addAction(action);
        if (row.slot)
            connect(action, &QAction::triggered, this, row.slot);
    }
}

void PlayerActionHandler::setInterface(PreviewInterface *preview)
{
    d->preview = preview;
}

void PlayerActionHandler::stop()
{
    if (d->preview)
        d->preview->stop();
}

void PlayerActionHandler::togglePlayStop()
{
    if (!d->preview)
        return;
    if (d->preview->isPlaying())
        d->preview->stop();
    else
        d->preview->play();
}

void PlayerActionHandler::rewind()
{
    if (d->preview)
        d->preview->rewind();
}

void PlayerActionHandler::forward()
{
    if (d->preview)
        d->preview->forward();
}

void PlayerActionHandler::step_forward()
{
    if (d->preview)
        d->preview->framesForward(1);
}

void PlayerActionHandler::step_rewind()
{
    if (d->preview)
        d->preview->framesBack(1);
}

void PlayerActionHandler::step_forward_12()
{
    if (d->preview)
        d->preview->framesForward(12);
}

void PlayerActionHandler::step_rewind_12()
{
    if (d->preview)
        d->preview->framesBack(12);
}

double PlayerActionHandler::jogSpeed(double current, bool forward)
{
    // A speed that is no number or far outside an int counts as a stop.
    const double truncated = std::trunc(current);
    const int s = std::isfinite(truncated) && std::fabs(truncated) < 1e6 ? int(truncated) : 0;
    int next;
    if (forward)
        next = (s == 1 || s == 2) ? 2 * s : 1;
    else
        next = (s == -1 || s == -2) ? 2 * s : -1;
    return double(qBound(-4, next, 4));
}

void PlayerActionHandler::jog_rewind()
{
    if (d->preview)
        d->preview->shuttle(jogSpeed(d->preview->speed(), false));
}

void PlayerActionHandler::jog_forward()
{
    if (d->preview)
        d->preview->shuttle(jogSpeed(d->preview->speed(), true));
}

Media::AspectRatio PlayerActionHandler::nextAspectRatio(const Media::AspectRatio &ratio)
{
    const Media::AspectRatio wide(Media::AspectRatio::Display16_9);
    const Media::AspectRatio standard(Media::AspectRatio::Display4_3);
    if (ratio == wide)
        return standard;
    if (ratio == standard)
        return Media::AspectRatio();
    return wide;
}

void PlayerActionHandler::toggle_aspect_ratio()
{
    if (!d->preview)
        return;
    const QVariant stored = Settings::instance()->value(aspectRatioKey);
    const Media::AspectRatio current = stored.canConvert<Media::AspectRatio>()
        ? stored.value<Media::AspectRatio>()
        : Media::AspectRatio(0, 0, Media::AspectRatio::Display);
    Settings::instance()->setValue(aspectRatioKey, QVariant::fromValue(nextAspectRatio(current)));
}

void PlayerActionHandler::start_record()
{
    if (d->preview)
        d->preview->startRecord();
}

void PlayerActionHandler::stop_record()
{
    if (d->preview)
        d->preview->stopRecord();
}
