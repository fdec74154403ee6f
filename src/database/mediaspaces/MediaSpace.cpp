#include "MediaSpace.h"
#include "MediaSpaceInternal.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/sites/Sites.h"
#include "util/json/JSON.h"

#include "LibraryLogging.h"

#include <QHostAddress>

namespace SQL::MediaSpace {

namespace Internal {

const QString gSchema = QStringLiteral("velmorant");

const char readColumns[] = "media_space_id, uuid, media_space_name, media_space_type, media_space_vendor, "
                           "media_space_content_type, media_space_server, created, removed, credentials, read_only, "
                           "archive, browse, is_public, nearline, mount_total_size, mount_used_size, "
                           "mount_last_checked, mount_last_state, scan_last, scan_enabled, scan_whitelist, "
                           "scan_blacklist, scan_create_proxies, scan_create_editing_proxies, description, site_id, "
                           "media_space_path";

namespace {

const QString gTable = QStringLiteral("media_spaces");
const QString gIdColumn = QStringLiteral("media_space_id");

} // namespace

Database::KeyValueMap &nameMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("media_space_name"));
    return map;
}

Database::KeyValueMap &createdMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("created"));
    return map;
}

Database::KeyValueMap &structureMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("media_space_content_type"));
    return map;
}

Database::KeyValueMap &uuidMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("uuid"));
    return map;
}

Database::KeyValueMap &archiveMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("archive"));
    return map;
}

Database::KeyValueMap &structureByUuidMap()
{
    static Database::KeyValueMap map(gSchema, gTable, gIdColumn, QStringLiteral("media_space_content_type"));
    return map;
}

Qorm::MediaSpaceData emptySpace()
{
    Qorm::MediaSpaceData space;
    space.setMediaSpaceID(-1);
    return space;
}

bool flag(const QVariant &value)
{
    return value.toInt() == 1;
}

QString orEmpty(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace Internal

using namespace Internal;

namespace {

QDateTime date(const QVariant &value)
{
    return value.isNull() ? QDateTime() : Database::Util::fromDatabaseDate(value.toDateTime());
}

QStringList patterns(const QVariant &value)
{
    return Database::Util::toString(value).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QVariant textOrNull(const QString &text)
{
    return text.isNull() ? QVariant(QVariant::String) : QVariant(text);
}

QVariant serverValue(const Qorm::MediaSpaceData &space)
{
    return space.localServer().isNull() ? QVariant(QVariant::String) : QVariant(space.localServer().toString());
}

// The credentials as bound text: query logging masks the secrets of JSON texts, never their
// bytes' length alone.
QVariant credentialsValue(const Qorm::MediaSpaceData &space)
{
    return QString::fromUtf8(credentialsAsJSON(space));
}

QString mountStateValue(const QString &state)
{
    if (state == QLatin1String("pass") || state == QLatin1String("fail"))
        return state;
    return QStringLiteral("unknown");
}

bool spaceExists(int id)
{
    return Database::Util::isValidDatabaseID(
        gSchema, QStringLiteral("media_spaces"), QStringLiteral("media_space_id"), id);
}

// An update that changed nothing for an id no row has is a failure, not "unchanged".
Database::Util::UpdateResult checkedResult(Database::Util::UpdateResult result, int id, const char *caller)
{
    if (result == Database::Util::Unchanged && !spaceExists(id)) {
        qCWarning(lcLibrary) << caller << "no media space with id" << id;
        return Database::Util::UpdateFailed;
    }
    return result;
}

Qorm::MediaSpaceData readOne(const QString &condition, const QVariant &value)
{
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM velmorant.media_spaces WHERE %2").arg(QLatin1String(readColumns), condition),
        gSchema, readColumnCount, {value});
    if (values.size() != readColumnCount) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::getMediaSpace failed";
        return emptySpace();
    }
    return fromVariantList(values);
}

Database::Util::UpdateResult writeDates(const Qorm::MediaSpaceData &space)
{
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.media_spaces SET created = ?, removed = ? WHERE media_space_id = ?"), gSchema,
        {Database::Util::dateToDatabaseValue(space.created()), Database::Util::dateToDatabaseValue(space.removed()),
            space.id()});
    if (result == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "Failed to update media space dates";
    return result;
}

Database::Util::UpdateResult writeCredentials(const Qorm::MediaSpaceData &space)
{
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.media_spaces SET media_space_server=?, credentials=? WHERE media_space_id=?"),
        gSchema, {serverValue(space), credentialsValue(space), space.id()});
    if (result == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "Failed to update media space credentials";
    return result;
}

} // namespace

// --- Columns and record conversion ---------------------------------------------------------

QByteArray credentialsAsJSON(const Qorm::MediaSpaceData &space)
{
    return JSON::VariantToJSON(space.credentials().toJSON(space.type(), space.vendor(), 0));
}

QList<QVariant> toVariantList(Qorm::MediaSpaceData &space)
{
    const Qorm::MediaSpaceVendor vendor = space.vendor();
    return {space.mediaSpaceUUID().toString(), space.name().toUtf8(), Qorm::stringFromType(space.type()),
        vendor == Qorm::MediaSpaceVendor(0) ? QVariant(QVariant::String) : QVariant(Qorm::stringFromVendor(vendor)),
        Qorm::MediaSpaceData::structureTypeAsInternalString(space.spaceStructureType()), textOrNull(space.localPath()),
        serverValue(space), space.description().toUtf8(), Database::Util::dateToDatabaseValue(space.created()),
        Database::Util::dateToDatabaseValue(space.removed()), credentialsValue(space), space.isReadOnly(),
        space.isArchive(), space.isBrowseable(), space.isPublic(), space.isNearline(),
        QVariant::fromValue<qulonglong>(space.mountSizeInBytes()),
        QVariant::fromValue<qulonglong>(space.mountUsedInBytes()),
        Database::Util::dateToDatabaseValue(space.mountLastChecked()), textOrNull(space.mountLastState()),
        Database::Util::dateToDatabaseValue(space.scanLastTime()), space.scanEnabled(),
        space.scanAllowList().join(QLatin1Char(';')), space.scanIgnoreList().join(QLatin1Char(';')),
        space.streamingProxyCreationEnabled(), space.editingProxyCreationEnabled(),
        Database::Util::idOrNull(space.site().databaseId())};
}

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

QString dbFieldName(Qorm::MediaSpaceDataField field)
{
    switch (field) {
    case Qorm::MediaSpaceDescription:
        return QStringLiteral("description");
    case Qorm::MediaSpacePublic:
        return QStringLiteral("is_public");
    case Qorm::MediaSpaceBrowseable:
        return QStringLiteral("browse");
    case Qorm::MediaSpaceArchive:
        return QStringLiteral("archive");
    case Qorm::MediaSpaceNearline:
        return QStringLiteral("nearline");
    case Qorm::MediaSpaceReadOnly:
        return QStringLiteral("read_only");
    case Qorm::MediaSpaceSite:
        return QStringLiteral("site_id");
    case Qorm::MediaSpaceUsedSize:
        return QStringLiteral("mount_used_size");
    case Qorm::MediaSpaceTotalSize:
        return QStringLiteral("mount_total_size");
    case Qorm::MediaSpaceMountState:
        return QStringLiteral("mount_last_state");
    case Qorm::MediaSpaceMountChecked:
        return QStringLiteral("mount_last_checked");
    case Qorm::MediaSpaceScanLastTime:
        return QStringLiteral("scan_last");
    case Qorm::MediaSpaceScanEnabled:
        return QStringLiteral("scan_enabled");
    case Qorm::MediaSpaceScanAllowList:
        return QStringLiteral("scan_whitelist");
    case Qorm::MediaSpaceScanIgnoreList:
        return QStringLiteral("scan_blacklist");
    case Qorm::MediaSpaceStreamingProxies:
        return QStringLiteral("scan_create_proxies");
    case Qorm::MediaSpaceEditingProxies:
        return QStringLiteral("scan_create_editing_proxies");
    default:
        break;
    }
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

QVariant toDBValue(Qorm::MediaSpaceData &space, Qorm::MediaSpaceDataField field)
{
    switch (field) {
    case Qorm::MediaSpaceDescription:
        return space.description();
    case Qorm::MediaSpacePublic:
        return space.isPublic();
    case Qorm::MediaSpaceBrowseable:
        return space.isBrowseable();
    case Qorm::MediaSpaceArchive:
        return space.isArchive();
    case Qorm::MediaSpaceNearline:
        return space.isNearline();
    case Qorm::MediaSpaceReadOnly:
        return space.isReadOnly();
    case Qorm::MediaSpaceSite:
        return Database::Util::idOrNull(space.site().databaseId());
    case Qorm::MediaSpaceUsedSize:
        return QVariant::fromValue<qulonglong>(space.mountUsedInBytes());
    case Qorm::MediaSpaceTotalSize:
        return QVariant::fromValue<qulonglong>(space.mountSizeInBytes());
    case Qorm::MediaSpaceMountState:
        return mountStateValue(space.mountLastState());
    case Qorm::MediaSpaceMountChecked:
        return Database::Util::dateToDatabaseValue(space.mountLastChecked());
    case Qorm::MediaSpaceScanLastTime:
        return Database::Util::dateToDatabaseValue(space.scanLastTime());
    case Qorm::MediaSpaceScanEnabled:
        return space.scanEnabled();
    case Qorm::MediaSpaceScanAllowList:
        return space.scanAllowList().join(QLatin1Char(';'));
    case Qorm::MediaSpaceScanIgnoreList:
        return space.scanIgnoreList().join(QLatin1Char(';'));
    case Qorm::MediaSpaceStreamingProxies:
        return space.streamingProxyCreationEnabled();
    case Qorm::MediaSpaceEditingProxies:
        return space.editingProxyCreationEnabled();
    default:
        break;
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

// --- Single columns ------------------------------------------------------------------------

QString mediaSpaceNameFromDBID(int id)
{
    return Database::Util::toString(nameMap().value(id));
}

bool updateMediaSpaceName(int id, const QString &name)
{
    return nameMap().setValue(id, name);
}

QDateTime mediaSpaceCreationTimeFromDBID(int id)
{
    return date(createdMap().value(id));
}

bool updateMediaSpaceCreationTime(int id, const QDateTime &created)
{
    return createdMap().setValue(id, Database::Util::dateToDatabaseValue(created));
}

QString mediaSpaceStructureTypeFromDBID(int id)
{
    return Database::Util::toString(structureMap().value(id));
}

bool updateMediaSpaceStructureType(int id, const QString &structureType)
{
    return structureMap().setValue(id, structureType);
}

int mediaSpaceDBIDFromUuid(const QUuid &uuid, bool *inserted)
{
    if (uuid.isNull()) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::mediaSpaceDBIDFromUuid - null media space uuid";
        return -1;
    }
    // The column holds the braced form.
    return uuidMap().key(uuid.toString(), inserted);
}

QUuid mediaSpaceUuidFromDBID(int id)
{
    return QUuid(Database::Util::toString(uuidMap().value(id)));
}

bool updateMediaSpaceName(int id, const QUuid &uuid)
{
    return uuidMap().setValue(id, uuid.toString());
}

bool mediaSpaceArchivedFromDBID(int id)
{
    return flag(archiveMap().value(id));
}

Qorm::MediaSpaceData::MediaSpaceStructureType mediaSpaceStructureTypeFromDBUUID(const QUuid &uuid)
{
    if (uuid.isNull())
        return Qorm::MediaSpaceData::StructureInvalid;
    const int id = uuidMap().lookUp(uuid.toString());
    if (!Database::Util::isValidDatabaseID(id))
        return Qorm::MediaSpaceData::StructureInvalid;
    return Qorm::MediaSpaceData::structureTypeFromInternalString(
        Database::Util::toString(structureByUuidMap().value(id)));
}

// --- Reading and deleting ------------------------------------------------------------------

Qorm::MediaSpaceData getMediaSpaceWithoutSite(int id)
{
    if (id <= 0) {
        qCDebug(lcLibrary) << "SQL::MediaSpace::getMediaSpace - invalid media space id";
        return emptySpace();
    }
    return readOne(QStringLiteral("media_space_id=?"), id);
}

Qorm::MediaSpaceData getMediaSpaceWithoutSite(const QUuid &uuid)
{
    if (uuid.isNull()) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::getMediaSpace - null media space uuid";
        return emptySpace();
    }
    return readOne(QStringLiteral("uuid=?"), uuid.toString());
}

Qorm::MediaSpaceData getMediaSpace(int id)
{
    Qorm::MediaSpaceData space = getMediaSpaceWithoutSite(id);
    if (space.isValid())
        fillInSite(space);
    return space;
}

Qorm::MediaSpaceData getMediaSpace(const QUuid &uuid)
{
    Qorm::MediaSpaceData space = getMediaSpaceWithoutSite(uuid);
    if (space.isValid())
        fillInSite(space);
    return space;
}

Qorm::MediaSpaceData getMediaSpace(int id, QMap<int, Qorm::SiteData> &sites)
{
    Qorm::MediaSpaceData space = getMediaSpaceWithoutSite(id);
    if (space.isValid())
        fillInSite(space, sites);
    return space;
}

Qorm::MediaSpaceData getMediaSpace(const QUuid &uuid, QMap<int, Qorm::SiteData> &sites)
{
    Qorm::MediaSpaceData space = getMediaSpaceWithoutSite(uuid);
    if (space.isValid())
        fillInSite(space, sites);
    return space;
}

Qorm::MediaSpaceData getMediaSpace(const QString &name)
{
    return namedSpace(name);
}

Qorm::MediaSpaceData namedSpace(const QString &name)
{
    const int id
        = querySingleInt(QStringLiteral("SELECT media_space_id FROM velmorant.media_spaces WHERE (media_space_name=?)"),
            gSchema, {name.toUtf8()});
    if (Database::Util::isValidDatabaseID(id)) {
        Qorm::MediaSpaceData space = getMediaSpaceWithoutSite(id);
        if (space.isValid()) {
            fillInSite(space);
            return space;
        }
    }
    qCWarning(lcLibrary) << "Qorm::MediaSpace::namedSpace: no space called" << name;
    return emptySpace();
}

// A site that could not be read leaves the record's site id in place: the link is the table's,
// a failed read must not drop it.
void fillInSite(Qorm::MediaSpaceData &space)
{
    const int siteId = space.site().databaseId();
    if (!Database::Util::isValidDatabaseID(siteId))
        return;
    const Qorm::SiteData site = SQL::Sites::getSite(siteId);
    if (site.databaseId() == siteId)
        space.setSite(site);
}

void fillInSite(Qorm::MediaSpaceData &space, QMap<int, Qorm::SiteData> &sites)
{
    const int siteId = space.site().databaseId();
    if (!Database::Util::isValidDatabaseID(siteId))
        return;
    auto it = sites.find(siteId);
    if (it == sites.end())
        it = sites.insert(siteId, SQL::Sites::getSite(siteId));
    if (it->databaseId() == siteId)
        space.setSite(*it);
}

void fillInSites(QList<Qorm::MediaSpaceData> &spaces)
{
    QMap<int, Qorm::SiteData> sites;
    for (Qorm::MediaSpaceData &space : spaces)
        fillInSite(space, sites);
}

QStringList getArchivedMediaSpaceNames()
{
    return queryStringList(
        QStringLiteral("SELECT media_space_name FROM velmorant.media_spaces WHERE archive=1"), gSchema);
}

bool deleteMediaSpace(const Qorm::MediaSpaceData &space)
{
    if (!space.isValid())
        return false;
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.media_spaces WHERE media_space_id = ?"), gSchema, {space.id()})) {
        qCWarning(lcLibrary) << "failed to delete media space";
        return false;
    }
    return true;
}

bool removeThirdPartyMediaSpace(const Qorm::MediaSpaceData &space)
{
    if (!space.isValid())
        return false;
    if (space.type() == Qorm::SpaceTypeVelmorant) {
        qCWarning(lcLibrary) << "can't remove an velmorant media space that way";
        return false;
    }
    return deleteMediaSpace(space);
}

// --- Creation and update -------------------------------------------------------------------

bool create(Qorm::MediaSpaceData &space)
{
    if (Database::Util::isValidDatabaseID(space.id())) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::create - can't create a new space if we already have a database id";
        return false;
    }
    if (space.mediaSpaceUUID().isNull()) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::create - can't create a new space without a media space uuid";
        return false;
    }
    if (space.name().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::create - can't create a new space without a media space name";
        return false;
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.media_spaces (uuid, media_space_name, media_space_type, "
                           "media_space_vendor, media_space_content_type, media_space_path, media_space_server, "
                           "description, created, removed, credentials, read_only, archive, browse, is_public, "
                           "nearline, mount_total_size, mount_used_size, mount_last_checked, mount_last_state, "
                           "scan_last, scan_enabled, scan_whitelist, scan_blacklist, scan_create_proxies, "
                           "scan_create_editing_proxies, site_id) VALUES ( %1 )")
                .arg(Database::Util::positionalBindingString(27)),
            gSchema, toVariantList(space), &id)) {
        qCWarning(lcLibrary) << "Failed to insert media space data ";
        return false;
    }
    if (!Database::Util::isValidDatabaseID(id))
        return false;
    space.setMediaSpaceID(id);
    space.clearDirty();
    return true;
}

Database::Util::UpdateResult updateMediaSpace(Qorm::MediaSpaceData &space)
{
    if (!space.isDirty())
        return Database::Util::Unchanged;
    const int id = space.id();
    if (!Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::updateMediaSpace - invalid media space id" << id;
        return Database::Util::UpdateFailed;
    }
    // The name goes through its map, which cannot tell a missing row: ask once for the record.
    if (!spaceExists(id)) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::updateMediaSpace - no media space with id" << id;
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool changed = false;
    const QSet<int> dirty = space.dirty();
    if (dirty.contains(Qorm::MediaSpaceName)) {
        if (nameMap().setValue(id, space.name())) {
            changed = true;
            space.clearDirty(Qorm::MediaSpaceName);
        } else {
            failed = true;
        }
    }
    if (dirty.contains(Qorm::MediaSpaceCreated) || dirty.contains(Qorm::MediaSpaceRemoved)) {
        const Database::Util::UpdateResult result = writeDates(space);
        Database::Util::updateResultHelper(result, failed, changed);
        if (result != Database::Util::UpdateFailed) {
            space.clearDirty(Qorm::MediaSpaceCreated);
            space.clearDirty(Qorm::MediaSpaceRemoved);
        }
    }
    if (dirty.contains(Qorm::MediaSpaceCredentials)) {
        const Database::Util::UpdateResult result = writeCredentials(space);
        Database::Util::updateResultHelper(result, failed, changed);
        if (result != Database::Util::UpdateFailed)
            space.clearDirty(Qorm::MediaSpaceCredentials);
    }
    QStringList columns;
    QList<QVariant> values;
    QList<int> written;
    for (const int number : space.dirty()) {
        // The permission lists are the member links', not columns of this table: they keep
        // their marks for whoever writes those links.
        if (number == Qorm::MediaSpaceUsers || number == Qorm::MediaSpaceInheritedUsers
            || number == Qorm::MediaSpaceGroups)
            continue;
        const auto field = Qorm::MediaSpaceDataField(number);
        const QString column = dbFieldName(field);
        if (column.isEmpty())
            continue;
        columns << column + QLatin1String("=?");
        values << toDBValue(space, field);
        written << number;
    }
    if (!columns.isEmpty()) {
        values << id;
        const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE velmorant.media_spaces SET %1 WHERE ( media_space_id=? )")
                .arg(columns.join(QLatin1String(", "))),
            gSchema, values);
        Database::Util::updateResultHelper(result, failed, changed);
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::MediaSpace::updateMediaSpace - failed to update";
        } else {
            for (const int number : written)
                space.clearDirty(number);
        }
    }
    if (failed)
        return Database::Util::UpdateFailed;
    return changed ? Database::Util::Updated : Database::Util::Unchanged;
}

Database::Util::UpdateResult updateDates(const Qorm::MediaSpaceData &space)
{
    if (!Database::Util::isValidDatabaseID(space.id())) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::updateDates - invalid media space id";
        return Database::Util::UpdateFailed;
    }
    return checkedResult(writeDates(space), space.id(), "SQL::MediaSpace::updateDates -");
}

Database::Util::UpdateResult updateCredentials(const Qorm::MediaSpaceData &space)
{
    if (!Database::Util::isValidDatabaseID(space.id())) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::updateCredentials - invalid media space id";
        return Database::Util::UpdateFailed;
    }
    return checkedResult(writeCredentials(space), space.id(), "SQL::MediaSpace::updateCredentials -");
}

bool setSpaceScanTime(const QUuid &uuid, const QDateTime &time)
{
    if (uuid.isNull())
        return false;
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE velmorant.media_spaces SET scan_last=? WHERE ( uuid=? )"), gSchema,
            {Database::Util::dateToDatabaseValue(time), uuid.toString()})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::setSpaceScanTime - failed to update";
        return false;
    }
    return true;
}

int createOrUpdateSpace(const QUuid &uuid, const QString &name, const QDateTime &created,
    Qorm::MediaSpaceData::MediaSpaceStructureType structureType, bool &wasCreated)
{
    wasCreated = false;
    if (uuid.isNull()) {
        qCWarning(lcLibrary) << "trying to create a media space with NULL id";
        return -1;
    }
    const QString uuidText = uuid.toString();
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT media_space_name, created, removed, media_space_content_type, media_space_id FROM "
                       "velmorant.media_spaces WHERE uuid=?"),
        gSchema, 5, {uuidText});
    if (row.size() == 5) {
        const bool sameName = Database::Util::toString(row.at(0)) == name;
        const bool sameCreated = date(row.at(1)) == created;
        const bool sameStructure
            = Qorm::MediaSpaceData::structureTypeFromInternalString(Database::Util::toString(row.at(3)))
            == structureType;
        if (sameName && sameCreated && sameStructure) {
            if (!row.at(2).isNull()) {
                Database::Util::executeUpdateQuery(
                    QStringLiteral("UPDATE velmorant.media_spaces SET removed=NULL WHERE uuid = ?"), gSchema,
                    {uuidText});
                qCDebug(lcLibrary) << "Media Space that was previously recorded as deleted has come back online:"
                                   << name << uuid.toString(QUuid::WithoutBraces);
            }
            return row.at(4).toInt();
        }
    }
    int candidate = row.size() == 5 ? row.at(4).toInt() : -1;
    if (name.isEmpty()) {
        candidate = 0;
    } else {
        if (!Database::Util::isValidDatabaseID(candidate)) {
            qCDebug(lcLibrary) << " - no entry in database for media space with id:" << uuidText << "called" << name;
            // Asked of the table, not only of what the map has cached, and without adding a row.
            const int named = nameMap().lookUp(name);
            if (Database::Util::isValidDatabaseID(named)) {
                qCDebug(lcLibrary) << " - have entry for" << name << "id:" << named;
                if (mediaSpaceUuidFromDBID(named).isNull()) {
                    qCDebug(lcLibrary) << " - no uuid for" << name << ", using that space";
                    updateMediaSpaceName(named, uuid);
                    candidate = named;
                } else {
                    qCDebug(lcLibrary) << " - but that is a pre-existing space";
                    candidate = 0;
                }
            }
        }
        if (!Database::Util::isValidDatabaseID(candidate)) {
            qCDebug(lcLibrary) << " - adding";
            Qorm::MediaSpaceData space;
            space.setMediaSpaceID(-1);
            space.setName(name);
            space.setMediaSpaceUUID(uuid);
            space.setCreated(created);
            space.setType(Qorm::SpaceTypeVelmorant);
            space.setSpaceStructureType(structureType);
            if (!create(space)) {
                qCWarning(lcLibrary) << "failed to create space" << name << uuidText;
                return -1;
            }
            wasCreated = true;
            return space.id();
        }
        const QString oldName = mediaSpaceNameFromDBID(candidate);
        if (oldName != name) {
            qCDebug(lcLibrary) << " - name changed from" << oldName << "to" << name << "for space" << uuidText;
            updateMediaSpaceName(candidate, name);
        }
    }
    if (structureType != Qorm::MediaSpaceData::StructureInvalid) {
        const QString internal = Qorm::MediaSpaceData::structureTypeAsInternalString(structureType);
        if (mediaSpaceStructureTypeFromDBID(candidate) != internal)
            updateMediaSpaceStructureType(candidate, internal);
    }
    if (!created.isNull() && mediaSpaceCreationTimeFromDBID(candidate) != created)
        updateMediaSpaceCreationTime(candidate, created);
    return candidate;
}

} // namespace SQL::MediaSpace
