#pragma once

// The characters of an XML document as its readers read them, for checks that a reader holds
// each record and each text the document spells out once at most, however its elements nest.
#include "util/documents/XmlUtils.h"

#include <QByteArray>
#include <QString>

// Null when the document is refused, or declares entities: those can make more than its
// characters spell out.
inline QString spelledOutXml(const QByteArray &bytes)
{
    QString refused;
    const QString text = XmlUtils::documentText(bytes, &refused);
    if (!refused.isEmpty() || text.contains(QLatin1String("<!ENTITY")))
        return QString();
    return text;
}
