#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QUuid>

// The media-space table of the asset database, read through process-wide key-value maps whose
// caches keep what they have read.
namespace SQL::MediaSpace {

// The folder structure of the space with that UUID, from its stored internal name. A UUID that
// no space has gives StructureInvalid and adds no row: asking about a space must not make one.
Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType(const QUuid &uuid);

// The space read from its row, its site holding only the site id; an empty record (id -1) when
// nothing was read.
Qorm::MediaSpaceData getMediaSpaceWithoutSite(int id);

// A record from the 28 values of a read row, in the table's read order, without dirty marks.
Qorm::MediaSpaceData fromVariantList(const QList<QVariant> &values);

// The space whose "media_space_name" is the name (bound, never part of the statement's text);
// removed spaces too; the first row when several share it. An empty record when there is none.
// The site keeps only its id: the sites table is not read here.
Qorm::MediaSpaceData namedSpace(const QString &name);

} // namespace SQL::MediaSpace
