#pragma once

#include <QList>
#include <QString>

namespace Ingest {

// A field that must hold a value before a capture starts.
struct RequiredField
{
    QString name; // as users see it
    QString key; // a metadata key ("clipname", "tape", ...) or a custom field's key
    bool isCustom = false;

    bool operator==(const RequiredField &other) const
    {
        return name == other.name && key == other.key && isCustom == other.isCustom;
    }
};

using RequiredFields = QList<RequiredField>;

} // namespace Ingest
