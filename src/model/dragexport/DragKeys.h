#pragma once

#include <Qt>

#include <optional>

// The keyboard modifiers held when a drag starts (Shift groups browser rows, Alt drags an HTML
// table). Tests set an override since nobody holds keys for them; nullopt goes back to the real
// keyboard. GUI thread only.
namespace DragKeys {
Qt::KeyboardModifiers modifiers();
void setOverride(std::optional<Qt::KeyboardModifiers> modifiers);
} // namespace DragKeys
