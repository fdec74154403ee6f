#pragma once

#include <QUuid>

#include <functional>

namespace Qorm {

// The structure type of a media space by its uuid (4 is the universal structure). The media
// space tables are read by a library above the live sequences, which installs the look-up;
// until then no space is known (-1).
using SpaceStructureLookup = std::function<int(const QUuid &space)>;
void installSpaceStructureLookup(SpaceStructureLookup lookup);
int spaceStructureType(const QUuid &space);

} // namespace Qorm
