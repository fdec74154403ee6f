#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QUuid>

// The media-space table of the asset database, read through process-wide key-value maps whose
// caches keep what they have read.
namespace SQL::MediaSpace {

// The folder structure of the space with that UUID, from its stored internal name. A UUID that
// no space has gives StructureInvalid and adds no row: asking about a space must not make one.
Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType(const QUuid &uuid);

} // namespace SQL::MediaSpace
