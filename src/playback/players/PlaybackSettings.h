#pragma once

#include "media/core/AspectRatio.h"

#include <QString>

// The playback settings the players and the panels around them share.
namespace PlaybackSettings {

// "playback/display-aspect-ratio".
QString displayAspectRatioKey();
// The stored display aspect ratio (a ratio, or its text form); 16:9 when none is stored or the
// value names no valid ratio.
Media::AspectRatio displayAspectRatio();

} // namespace PlaybackSettings
