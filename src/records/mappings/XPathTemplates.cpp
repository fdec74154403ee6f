#include "records/mappings/XPathTemplates.h"

namespace Qorm {
namespace XPathTemplates {

QString escapeStringLiteral(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return escaped;
}

QString qualifiedAttributePath(const QString &elementPath, const QString &qualifierName, const QString &qualifierValue,
    const QString &valueAttribute)
{
    return QStringLiteral("/%1[@%2=\"%3\"]/@%4")
        .arg(elementPath, qualifierName, escapeStringLiteral(qualifierValue), valueAttribute);
}

QString customFieldPath(const QString &elementPath, const QString &userName)
{
    return QStringLiteral("/%1[@username=\"%2\"]").arg(elementPath, escapeStringLiteral(userName));
}

QString userFieldSegment(const QString &fieldName)
{
    return QStringLiteral("*[@name=\"%1\"]").arg(escapeStringLiteral(fieldName));
}

} // namespace XPathTemplates
} // namespace Qorm
