/*
 * Turns a quality level into a lower-case word.
 */
#include "media/encodings/Quality.h"

#include <QString>

namespace Media {

QString stringFromQuality(const Quality &quality)
{
    switch (quality) {
    case QualityHigh:
        return QStringLiteral("high");
    case QualityMedium:
        return QStringLiteral("medium");
    case QualityLow:
        return QStringLiteral("low");
    case QualityCustom:
        return QStringLiteral("custom");
    }
    // A number cast to the enum, say 7, matches no case and ends here.
    return QStringLiteral("unknown");
}

} // namespace Media
