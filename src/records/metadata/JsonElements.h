#pragma once

#include <QVariant>
#include <QVariantList>

namespace Qorm {

// The elements of a list in a JSON form: an array gives its elements, a single object in place
// of the array gives itself, anything else nothing.
inline QVariantList jsonElements(const QVariant &value)
{
    if (value.type() == QVariant::Map)
        return {value};
    if (value.canConvert<QVariantList>() && value.type() != QVariant::String)
        return value.toList();
    return {};
}

} // namespace Qorm
