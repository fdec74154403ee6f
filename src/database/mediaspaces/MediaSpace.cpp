#include "MediaSpace.h"

#include "database/core/DatabaseUtil.h"
#include "database/maps/KeyValueMap.h"

namespace SQL::MediaSpace {

namespace {

const QString gSchema = QStringLiteral("velmorant");
const QString gTable = QStringLiteral("media_spaces");
const QString gIdColumn = QStringLiteral("media_space_id");

Database::KeyValueMap &uuidMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("uuid"));
    return map;
}

// Kept apart from any map that writes the column, as the table's other readers expect.
Database::KeyValueMap &structureByUuidMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("media_space_content_type"));
    return map;
}

} // namespace

Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType(const QUuid &uuid)
{
    if (uuid.isNull())
        return Qorm::MediaSpaceData::StructureInvalid;
    // The column holds the braced form.
    const int id = uuidMap().lookUp(uuid.toString());
    if (!Database::Util::isValidDatabaseID(id))
        return Qorm::MediaSpaceData::StructureInvalid;
    return Qorm::MediaSpaceData::structureTypeFromInternalString(
        Database::Util::toString(structureByUuidMap().value(id)));
}

} // namespace SQL::MediaSpace
