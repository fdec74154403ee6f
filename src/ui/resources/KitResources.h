#pragma once

// The widget kit's compiled-in pictures, fonts and style sheets.
namespace KitResources {

// Makes them available under their ":/" paths; the program calls it once at start.
void install();

} // namespace KitResources
