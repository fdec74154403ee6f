/*
 * Turns quality and proxy type texts into values by comparing them with the texts the opposite
 * functions give, so both directions agree on the spelling.
 */
#include "media/streams/ProxyQuality.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QString>

namespace Media {

Quality qualityFromString(const QString &text)
{
    // A quality absent from this list is never recognised, whatever text it has.
    static const Quality order[] = {QualityHigh, QualityMedium, QualityLow, QualityCustom};
    for (Quality quality : order) {
        if (text.compare(stringFromQuality(quality), Qt::CaseInsensitive) == 0)
            return quality;
    }
    qCWarning(lcLibrary) << "Quality string " << text << " not recognised";
    return QualityMedium;
}

QString stringFromProxyType(const ProxyType &type)
{
    switch (type) {
    case ProxyTypeStreaming:
        return QStringLiteral("streaming");
    case ProxyTypeEditing:
        return QStringLiteral("editing");
    case ProxyTypeAll:
        return QStringLiteral("all");
    case ProxyTypeNone:
        break;
    }
    return QString();
}

ProxyType proxyTypeFromString(const QString &text)
{
    // ProxyTypeNone is left out because its text is empty: an empty input would match it and skip
    // the warning.
    static const ProxyType order[] = {ProxyTypeStreaming, ProxyTypeEditing, ProxyTypeAll};
    for (ProxyType type : order) {
        if (text.compare(stringFromProxyType(type), Qt::CaseInsensitive) == 0)
            return type;
    }
    qCWarning(lcLibrary) << "Proxy type string " << text << " not recognised";
    return ProxyTypeNone;
}

} // namespace Media
