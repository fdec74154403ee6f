#pragma once

#include "database/maps/KeyValueMap.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include <QList>
#include <QString>
#include <QVariant>

// What the files of the media-space table share: the schema, the read columns and the
// process-wide key-value maps over the table.
namespace SQL::MediaSpace::Internal {

extern const QString gSchema;

// The columns of a read, in the order fromVariantList takes them.
extern const char readColumns[];
constexpr int readColumnCount = 28;

// Most bound values one statement takes for an IN list: well below the server's 65,535
// placeholders.
constexpr int inListBatch = 1000;

Database::KeyValueMap &nameMap();
Database::KeyValueMap &createdMap();
Database::KeyValueMap &structureMap();
Database::KeyValueMap &uuidMap();
Database::KeyValueMap &archiveMap();
// Kept apart from the structure map, as the table's other readers expect.
Database::KeyValueMap &structureByUuidMap();

Qorm::MediaSpaceData emptySpace();
bool flag(const QVariant &value);
// A null text for a null one; the empty text otherwise as it is.
QString orEmpty(const QString &text);

} // namespace SQL::MediaSpace::Internal
