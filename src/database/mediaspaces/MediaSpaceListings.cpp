#include "MediaSpace.h"
#include "MediaSpaceInternal.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/users/UserGroup.h"

#include "LibraryLogging.h"

#include <QHash>

namespace SQL::MediaSpace {

using namespace Internal;

namespace {

// The spaces of the rows that match, in the server's order, with their sites. One statement
// reads every row: the same records as reading the ids first and each space after them.
QList<Qorm::MediaSpaceData> spacesWhere(const QString &condition, const QList<QVariant> &values = {})
{
    QList<Qorm::MediaSpaceData> spaces;
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT %1 FROM velmorant.media_spaces%2").arg(QLatin1String(readColumns), condition), gSchema,
        readColumnCount, values);
    spaces.reserve(rows.size());
    for (const QueryRow &row : rows)
        spaces << fromVariantList(row.toList());
    fillInSites(spaces);
    return spaces;
}

QList<QUuid> uuids(const QStringList &texts, bool keepNull)
{
    QList<QUuid> result;
    for (const QString &text : texts) {
        const QUuid uuid(text);
        if (keepNull || !uuid.isNull())
            result << uuid;
    }
    return result;
}

QSet<QUuid> uuidSet(const QStringList &texts)
{
    const QList<QUuid> list = uuids(texts, false);
    return QSet<QUuid>(list.cbegin(), list.cend());
}

// The spaces of the UUIDs, read in batches of bound values; a UUID no row has is missing from
// the answer.
QHash<QUuid, Qorm::MediaSpaceData> spacesByUuid(const QList<QUuid> &wanted)
{
    QHash<QUuid, Qorm::MediaSpaceData> spaces;
    for (int start = 0; start < wanted.size(); start += inListBatch) {
        const QList<QUuid> batch = wanted.mid(start, inListBatch);
        QList<QVariant> values;
        values.reserve(batch.size());
        for (const QUuid &uuid : batch)
            values << uuid.toString();
        const QList<QueryRow> rows = queryRows(
            QStringLiteral("SELECT %1 FROM velmorant.media_spaces WHERE uuid IN (%2)")
                .arg(QLatin1String(readColumns), Database::Util::positionalBindingString(uint(batch.size()))),
            gSchema, readColumnCount, values);
        for (const QueryRow &row : rows) {
            const Qorm::MediaSpaceData space = fromVariantList(row.toList());
            if (!spaces.contains(space.mediaSpaceUUID()))
                spaces.insert(space.mediaSpaceUUID(), space);
        }
    }
    return spaces;
}

} // namespace

QList<Qorm::MediaSpaceData> allSpaces()
{
    return spacesWhere(QString());
}

QList<Qorm::MediaSpaceData> allSpaces(Qorm::MediaSpaceType type)
{
    return spacesWhere(QStringLiteral(" WHERE media_space_type=?"), {Qorm::stringFromType(type)});
}

QList<Qorm::MediaSpaceData> allSpacesThatArent(Qorm::MediaSpaceType type)
{
    return spacesWhere(QStringLiteral(" WHERE media_space_type!=?"), {Qorm::stringFromType(type)});
}

QList<Qorm::MediaSpaceData> allOnlineSpaces()
{
    return spacesWhere(QStringLiteral(" WHERE removed IS NULL"));
}

QStringList allSpaceNames()
{
    return queryStringList(QStringLiteral("SELECT media_space_name FROM velmorant.media_spaces"), gSchema);
}

QStringList allOnlineSpaceNames()
{
    return queryStringList(
        QStringLiteral("SELECT media_space_name FROM velmorant.media_spaces WHERE (removed IS NULL)"), gSchema);
}

QStringList allOnlineSpaceNamesExcludingAvidMXFAndUniversal()
{
    return queryStringList(QStringLiteral("SELECT media_space_name FROM velmorant.media_spaces WHERE removed IS NULL "
                                          "AND media_space_content_type != 'avidmxf' AND media_space_content_type "
                                          "!= 'universal'"),
        gSchema);
}

QList<QUuid> allSpaceIDs()
{
    return uuids(queryStringList(QStringLiteral("SELECT uuid FROM velmorant.media_spaces"), gSchema), false);
}

QList<int> allSpaceDatabaseIDs()
{
    return queryIntList(QStringLiteral("SELECT media_space_id FROM velmorant.media_spaces"), gSchema);
}

QList<QUuid> onlineVelmorantMediaSpaces()
{
    return uuids(queryStringList(QStringLiteral("SELECT uuid FROM velmorant.media_spaces WHERE removed IS NULL AND "
                                                "media_space_type = 'velmorant'"),
                     gSchema),
        true);
}

QList<QUuid> onlineVelmorantMediaSpacesAtSite(int siteId)
{
    if (!Database::Util::isValidDatabaseID(siteId)) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::onlineVelmorantMediaSpacesAtSite - invalid site id" << siteId;
        return {};
    }
    return uuids(queryStringList(QStringLiteral("SELECT uuid FROM velmorant.media_spaces WHERE removed IS NULL AND "
                                                "media_space_type = 'velmorant' AND site_id=?"),
                     gSchema, {siteId}),
        true);
}

QSet<QUuid> allSpaceIDsLinkedWithUser(int userId, bool canEdit)
{
    // No user has an id of 0 or less: only the public spaces are read then.
    QSet<QUuid> result;
    if (Database::Util::isValidDatabaseID(userId)) {
        result = uuidSet(queryStringList(
            QStringLiteral("SELECT uuid FROM velmorant.media_spaces JOIN velmorant.link_media_spaces_members ON "
                           "media_spaces.media_space_id = link_media_spaces_members.media_space_id WHERE "
                           "link_media_spaces_members.user_id=? AND link_media_spaces_members.can_edit=?"),
            gSchema, {userId, canEdit}));
    }
    const QString publicSpaces = canEdit
        ? QStringLiteral("SELECT uuid FROM velmorant.media_spaces WHERE is_public = true AND removed IS NULL")
        : QStringLiteral("SELECT uuid FROM velmorant.media_spaces WHERE is_public = true");
    result.unite(uuidSet(queryStringList(publicSpaces, gSchema)));
    return result;
}

QSet<QUuid> allSpaceIDsLinkedWithGroup(int groupId, bool canEdit)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::allSpaceIDsLinkedWithGroup - invalid group id" << groupId;
        return {};
    }
    return uuidSet(queryStringList(
        QStringLiteral("SELECT uuid FROM velmorant.media_spaces JOIN velmorant.link_media_spaces_members ON "
                       "media_spaces.media_space_id = link_media_spaces_members.media_space_id WHERE "
                       "link_media_spaces_members.group_id=? AND link_media_spaces_members.can_edit=?"),
        gSchema, {groupId, canEdit}));
}

QList<QPair<QUuid, Qorm::AccessLevel>> allSpaceIDsUserHasPermission(int userId)
{
    QSet<QUuid> edit = allSpaceIDsLinkedWithUser(userId, true);
    QSet<QUuid> browse = allSpaceIDsLinkedWithUser(userId, false);
    // An id of 0 or less has no groups; the public spaces still count.
    if (Database::Util::isValidDatabaseID(userId)) {
        for (const int groupId : SQL::UserGroup::allGroupsForUser(userId, true)) {
            edit.unite(allSpaceIDsLinkedWithGroup(groupId, true));
            browse.unite(allSpaceIDsLinkedWithGroup(groupId, false));
        }
    }
    browse.subtract(edit);
    QList<QPair<QUuid, Qorm::AccessLevel>> result;
    for (const QUuid &uuid : qAsConst(edit))
        result << qMakePair(uuid, Qorm::AccessEdit);
    for (const QUuid &uuid : qAsConst(browse))
        result << qMakePair(uuid, Qorm::AccessBrowse);
    return result;
}

QList<QPair<Qorm::MediaSpaceData, Qorm::AccessLevel>> allSpacesUserHasPermission(int userId)
{
    const QList<QPair<QUuid, Qorm::AccessLevel>> permissions = allSpaceIDsUserHasPermission(userId);
    QList<QUuid> wanted;
    wanted.reserve(permissions.size());
    for (const auto &permission : permissions)
        wanted << permission.first;
    const QHash<QUuid, Qorm::MediaSpaceData> spaces = spacesByUuid(wanted);
    QMap<int, Qorm::SiteData> sites;
    QList<QPair<Qorm::MediaSpaceData, Qorm::AccessLevel>> result;
    for (const auto &permission : permissions) {
        Qorm::MediaSpaceData space = spaces.value(permission.first, emptySpace());
        if (space.isValid())
            fillInSite(space, sites);
        result << qMakePair(space, permission.second);
    }
    return result;
}

Qorm::MediaSpaceData onlineNamedSpace(const QString &name)
{
    const int id = querySingleInt(QStringLiteral("SELECT media_space_id FROM velmorant.media_spaces WHERE "
                                                 "media_space_name=? AND removed IS NULL"),
        gSchema, {name.toUtf8()});
    if (Database::Util::isValidDatabaseID(id)) {
        Qorm::MediaSpaceData space = getMediaSpaceWithoutSite(id);
        if (space.isValid())
            fillInSite(space);
        return space;
    }
    qCWarning(lcLibrary) << "Qorm::MediaSpace::onlineNamedSpace: no space called" << name;
    return emptySpace();
}

Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType(const QUuid &uuid)
{
    return mediaSpaceStructureTypeFromDBUUID(uuid);
}

Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType(int id)
{
    return mediaSpaceStructureTypeFromDBUUID(mediaSpaceUuidFromDBID(id));
}

bool isMediaSpacePublic(int id)
{
    if (!Database::Util::isValidDatabaseID(id))
        return false;
    return querySingleInt(
               QStringLiteral("SELECT is_public FROM velmorant.media_spaces WHERE media_space_id=?"), gSchema, {id})
        == 1;
}

bool isMediaSpaceVelmorantType(int id)
{
    if (!Database::Util::isValidDatabaseID(id))
        return false;
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.media_spaces WHERE media_space_id=? AND "
                                         "media_space_type = 'velmorant'"),
               gSchema, {id})
        == 1;
}

Database::Util::UpdateResult updateSiteForSpacesWithNoSite(int siteId)
{
    if (!Database::Util::isValidDatabaseID(siteId)) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::updateDates - invalid media site id";
        return Database::Util::UpdateFailed;
    }
    if (!Database::Util::isValidDatabaseID(gSchema, QStringLiteral("sites"), QStringLiteral("site_id"), siteId)) {
        qCWarning(lcLibrary) << "SQL::MediaSpace::updateSiteForSpacesWithNoSite - no site with id" << siteId;
        return Database::Util::UpdateFailed;
    }
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.media_spaces SET site_id=? WHERE site_id IS NULL"), gSchema, {siteId});
    if (result == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "Failed to update media space site id";
    return result;
}

} // namespace SQL::MediaSpace
