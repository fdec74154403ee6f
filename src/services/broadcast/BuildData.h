#pragma once

#include "util/app/Version.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The build information a service reports at its "/build" path.
class BuildData
{
public:
    BuildData() = default;

    // All four keys.
    QVariant toJSON() const;
    // Reads the keys that are present; always true.
    bool fromJSON(const QVariant &value);

    QDateTime built;
    QString revision;
    QString type;
    ::Version version;
};
