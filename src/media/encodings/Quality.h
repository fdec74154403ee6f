#pragma once

#include <QtGlobal>

class QString;

namespace Media {

// The quality level of a proxy or of a default bit rate.
enum Quality : qint32 { QualityHigh = 0, QualityMedium = 1, QualityLow = 2, QualityCustom = 3 };

// "high", "medium", "low", "custom"; "unknown" for any other value.
QString stringFromQuality(const Quality &quality);

} // namespace Media
