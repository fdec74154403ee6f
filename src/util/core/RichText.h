#pragma once

#include <QString>

namespace RichText {

// Outside text (names, comments, paths, a server's words) for a tooltip or label, which Qt
// takes as rich text whenever it looks like markup: escaped into "<qt>%1</qt>" with its line
// breaks and runs of spaces kept, so it shows as written and names no picture Qt would load.
// Empty stays empty: no tooltip.
inline QString fromPlain(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    escaped.replace(QLatin1String("  "), QLatin1String(" &nbsp;"));
    return QStringLiteral("<qt>%1</qt>").arg(escaped);
}

} // namespace RichText
