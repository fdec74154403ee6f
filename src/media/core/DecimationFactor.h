#pragma once

class QString;

namespace Media {

// A picture size as a fraction of the full size (proxy sizes).
enum DecimationFactor : int {
    DecimationFull = 0,
    DecimationHalf = 1,
    DecimationQuarter = 2,
    DecimationEighth = 3,
    DecimationSixteenth = 4
};

// "full", "half", ...; a null string for a value outside the table.
QString stringFromDecimationFactor(const DecimationFactor &factor);
// Case-insensitive; an unknown text gives DecimationFull with a warning.
DecimationFactor decimationFactorFromString(const QString &text);

} // namespace Media
