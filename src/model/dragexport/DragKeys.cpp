/*
 * Modifier queries look first at one process-wide optional: a value held there is the answer, even
 * if it is no modifier, otherwise QGuiApplication is asked.
 */
#include "model/dragexport/DragKeys.h"

#include <QGuiApplication>

namespace {

std::optional<Qt::KeyboardModifiers> &modifierOverride()
{
    static std::optional<Qt::KeyboardModifiers> held;
    return held;
}

} // namespace

namespace DragKeys {

Qt::KeyboardModifiers modifiers()
{
    if (modifierOverride())
        return *modifierOverride();
    return QGuiApplication::keyboardModifiers();
}

void setOverride(std::optional<Qt::KeyboardModifiers> modifiers)
{
    modifierOverride() = modifiers;
}

} // namespace DragKeys
