/*
 * Reads the shared aspect ratio setting in whichever form it was stored and falls back to a fixed
 * default.
 */
#include "playback/players/PlaybackSettings.h"

#include "util/settings/Settings.h"

namespace PlaybackSettings {

QString displayAspectRatioKey()
{
    return QStringLiteral("playback/display-aspect-ratio");
}

Media::AspectRatio displayAspectRatio()
{
    const QVariant value = Settings::instance()->value(Settings::Key(displayAspectRatioKey()));
    Media::AspectRatio ratio;
    // The exact type is tested first; only other values are parsed as text, and failed parsing
    // ends in the default below.
    if (value.userType() == qMetaTypeId<Media::AspectRatio>())
        ratio = value.value<Media::AspectRatio>();
    else if (value.canConvert<QString>())
        ratio = Media::AspectRatio::fromString(value.toString(), Media::AspectRatio::Display);
    if (ratio.isValid())
        return ratio;
    return Media::AspectRatio(Media::AspectRatio::Display16_9);
}

} // namespace PlaybackSettings
