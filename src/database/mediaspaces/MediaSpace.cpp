#include "MediaSpace.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/maps/KeyValueMap.h"
#include "util/json/JSON.h"

#include "LibraryLogging.h"

#include <QHostAddress>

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

// The columns of a read, in the order fromVariantList takes them.
const char readColumns[] = "media_space_id, uuid, media_space_name, media_space_type, media_space_vendor, "
                           "media_space_content_type, media_space_server, created, removed, credentials, read_only, "
                           "archive, browse, is_public, nearline, mount_total_size, mount_used_size, "
                           "mount_last_checked, mount_last_state, scan_last, scan_enabled, scan_whitelist, "
                           "scan_blacklist, scan_create_proxies, scan_create_editing_proxies, description, site_id, "
                           "media_space_path";
const int readColumnCount = 28;

bool flag(const QVariant &value)
{
    return value.toInt() == 1;
}

QDateTime date(const QVariant &value)
{
    return value.isNull() ? QDateTime() : Database::Util::fromDatabaseDate(value.toDateTime());
}

QStringList patterns(const QVariant &value)
{
    return Database::Util::toString(value).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

Qorm::MediaSpaceData emptySpace()
{
    Qorm::MediaSpaceData space;
    space.setMediaSpaceID(-1);
    return space;
}

} // namespace

Qorm::MediaSpaceData fromVariantList(const QList<QVariant> &values)
{
    if (values.size() != readColumnCount)
        return emptySpace();
    const int id = values.at(0).toInt();
    const QUuid uuid(Database::Util::toString(values.at(1)));
    const QString name = Database::Util::toString(values.at(2));
    const QString typeText = Database::Util::toString(values.at(3));
    const QString vendorText = Database::Util::toString(values.at(4));
    if (typeText == QLatin1String("auto"))
        qCWarning(lcLibrary) << "legacy media space type 'auto' in use for media space" << name << id
                             << "use 'velmorant'";
    const Qorm::MediaSpaceType type = Qorm::typeFromString(typeText);
    const Qorm::MediaSpaceVendor vendor
        = vendorText.isEmpty() ? Qorm::MediaSpaceVendor(0) : Qorm::vendorFromString(vendorText);
    Qorm::MediaSpaceData space(id, uuid, name, type,
        Qorm::MediaSpaceData::structureTypeFromInternalString(Database::Util::toString(values.at(5))),
        Database::Util::toString(values.at(25)), date(values.at(7)), date(values.at(8)), flag(values.at(10)),
        flag(values.at(11)), flag(values.at(12)), values.at(15).toULongLong(), values.at(16).toULongLong(),
        date(values.at(17)), Database::Util::toString(values.at(18)), date(values.at(19)), flag(values.at(20)),
        patterns(values.at(21)), patterns(values.at(22)), flag(values.at(23)), flag(values.at(24)), false);
    space.setVendor(vendor);
    space.setPublic(flag(values.at(13)), false);
    space.setNearline(flag(values.at(14)));
    Qorm::AllCredentials credentials;
    credentials.fromJSON(JSON::JSONToVariant(values.at(9).toByteArray()), type, vendor);
    space.setCredentials(credentials);
    if (type == Qorm::SpaceTypeLocal) {
        const QString server = Database::Util::toString(values.at(6));
        space.setLocalServer(server.isEmpty() ? QHostAddress() : QHostAddress(server));
        space.setLocalPath(Database::Util::toString(values.at(27)));
    }
    const int siteId = values.at(26).isNull() ? 0 : values.at(26).toInt();
    if (siteId > 0) {
        Qorm::SiteData site;
        site.setDatabaseId(siteId);
        space.setSite(site);
    }
    space.clearDirty();
    return space;
}

Qorm::MediaSpaceData getMediaSpaceWithoutSite(int id)
{
    if (id <= 0) {
        qCDebug(lcLibrary) << "SQL::MediaSpace::getMediaSpace - invalid media space id";
        return emptySpace();
    }
    const QList<QueryRow> rows = queryRows(QStringLiteral("SELECT %1 FROM velmorant.media_spaces WHERE "
                                                          "media_space_id=?")
                                               .arg(QLatin1String(readColumns)),
        gSchema, readColumnCount, {id});
    if (rows.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::getMediaSpace failed";
        return emptySpace();
    }
    return fromVariantList(rows.first().toList());
}

Qorm::MediaSpaceData namedSpace(const QString &name)
{
    const int id
        = querySingleInt(QStringLiteral("SELECT media_space_id FROM velmorant.media_spaces WHERE (media_space_name=?)"),
            gSchema, {name.toUtf8()});
    if (Database::Util::isValidDatabaseID(id)) {
        const Qorm::MediaSpaceData space = getMediaSpaceWithoutSite(id);
        if (space.isValid())
            return space;
    }
    qCWarning(lcLibrary) << "Qorm::MediaSpace::namedSpace: no space called" << name;
    return emptySpace();
}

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
