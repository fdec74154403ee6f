/*
 * Converts decimation factors to and from their names through one table, in which a name's index
 * is the enum value.
 */
#include "media/core/DecimationFactor.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QString>

namespace Media {

namespace {

// The order must follow DecimationFactor: index 2 is "quarter", which is DecimationQuarter.
constexpr const char *factorNames[] = {"full", "half", "quarter", "eighth", "sixteenth"};
constexpr int factorCount = int(sizeof(factorNames) / sizeof(factorNames[0]));

} // namespace

QString stringFromDecimationFactor(const DecimationFactor &factor)
{
    // Guards the table index, as the enum can hold any int.
    if (factor < 0 || factor >= factorCount)
        return QString();
    return QLatin1String(factorNames[factor]);
}

DecimationFactor decimationFactorFromString(const QString &text)
{
    for (int i = 0; i < factorCount; ++i) {
        if (text.compare(QLatin1String(factorNames[i]), Qt::CaseInsensitive) == 0)
            return DecimationFactor(i);
    }
    qCWarning(lcLibrary) << "Decimation Factor string " << text << " not recognised";
    return DecimationFull;
}

} // namespace Media
