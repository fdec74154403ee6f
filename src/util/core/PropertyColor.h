#pragma once

// The colour reader of the property maps, kept out of Property.h so that the core utilities
// need no Qt Gui: a library that reads colours links Qt5::Gui itself.

#include "util/core/Property.h"

#include <QColor>

namespace Property {

// The value's text as a colour name ("#ff8000", "steelblue"); a text that names no colour is
// not taken.
inline bool convertValueToQColor(
    const Map &map, const QString &key, QColor &target, bool required, const Callback &callback = Callback())
{
    return convertValueWith(map, key, required, callback, [&target](const QVariant &value) {
        QColor colour;
        colour.setNamedColor(value.toString());
        if (!colour.isValid())
            return false;
        target = colour;
        return true;
    });
}

} // namespace Property
