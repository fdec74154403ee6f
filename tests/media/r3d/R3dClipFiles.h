#pragma once

#include "TestHelpers.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Writes the description of a clip that the fake decoder library serves.
inline bool writeFakeClip(const QString &path, const QMap<QString, QString> &values)
{
    QStringList lines;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lines << it.key() + QLatin1Char('=') + it.value();
    return writeFile(path, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}
