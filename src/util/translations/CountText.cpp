#include "util/translations/CountText.h"

#include <QCoreApplication>

namespace Util {

QString countText(const char *context, const char *singular, const char *plural, int n, const char *disambiguation)
{
    const QString translated = QCoreApplication::translate(context, plural, disambiguation, n);
    // What translate() gives when no translation knows the text.
    const QString untranslated = QString::fromUtf8(plural).replace(QLatin1String("%n"), QString::number(n));
    if (n != 1 || translated != untranslated)
        return translated;
    return QString::fromUtf8(singular).replace(QLatin1String("%n"), QString::number(n));
}

} // namespace Util
