#pragma once

#include <QColor>
#include <QString>

// The fixture resource set: every path the kit loads (kit-resources.txt), each picture one flat
// colour of its own. Tests use it in place of the program's set.
namespace FixtureResources {

// Registers the set; again after remove().
void install();
// Takes the set away, so the kit finds none of its resources.
void remove();
// The colour of the picture at the path (once install() ran); invalid for a path that is no
// picture of the set.
QColor colour(const QString &path);

} // namespace FixtureResources
