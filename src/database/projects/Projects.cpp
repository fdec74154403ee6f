#include "Projects.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/maps/PermissionMap.h"
#include "database/users/User.h"
#include "database/users/UserGroup.h"
#include "database/vendordata/VendorData.h"
#include "util/uuid/Uuid.h"

#include "LibraryLogging.h"

#include <QHash>
#include <QSet>

namespace SQL::Projects {

int itemsInProject(int projectId)
{
    if (!Database::Util::isValidDatabaseID(projectId))
        return -1;
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE( project_id=? )"),
        QStringLiteral("qorm_bins"), {projectId});
}

// ---- Projects, their members and their folders ----------------------------------------------

namespace {

const QString gBins = QStringLiteral("qorm_bins");
const QString gProjectColumns = QStringLiteral("SELECT project_id, name, owner_id, is_readonly, is_public, thumbnail, "
                                               "description, creation_date, last_modified_date, deleted_date, "
                                               "project_uuid FROM qorm_bins.projects");
constexpr int gProjectColumnCount = 11;

// Built before main and never run a statement until a project operation calls them.
Database::PermissionMap gProjectMemberMap(
    QStringLiteral("qorm_bins"), QStringLiteral("link_project_members"), QStringLiteral("project_id"), false);
Database::PermissionMap gProjectUserGroupMemberMap(
    QStringLiteral("qorm_bins"), QStringLiteral("link_project_members"), QStringLiteral("project_id"), true);

// NULL, or a value that is no 32-bit integer, gives -1.
int idOf(const QVariant &value)
{
    if (value.isNull())
        return -1;
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toInt();
    default:
        return -1;
    }
}

QVariant dateValue(const QDateTime &date)
{
    if (!date.isValid())
        return QVariant(QVariant::DateTime);
    return Database::Util::toDatabaseDate(date);
}

QDateTime dateOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    return Database::Util::fromDatabaseDate(value.toDateTime());
}

// First occurrence kept.
QStringList withoutRepeats(const QStringList &names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            result << name;
        }
    }
    return result;
}

using Resolver = int (*)(const QString &);

// Names without an id are left out: a -1 would reach the link table as a member.
QSet<int> idsOf(const QStringList &names, Resolver resolve, const char *kind, int projectId)
{
    QSet<int> ids;
    for (const QString &name : names) {
        const int id = resolve(name);
        if (Database::Util::isValidDatabaseID(id))
            ids.insert(id);
        else
            qCWarning(lcLibrary) << "SQL::Projects: no" << kind << "named" << name << "- left out of project"
                                 << projectId;
    }
    return ids;
}

int userIdOf(const QString &name)
{
    return SQL::User::userID(name);
}

int groupIdOf(const QString &name)
{
    return SQL::UserGroup::groupID(name);
}

bool projectExists(int projectId)
{
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM qorm_bins.projects WHERE project_id=?"), gBins, {projectId})
        > 0;
}

int countIn(int projectId, const char *column)
{
    if (!Database::Util::isValidDatabaseID(projectId))
        return -1;
    return querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE( project_id=? and %1 IS NOT NULL )")
            .arg(QLatin1String(column)),
        gBins, {projectId});
}

// Users of each looked-up group among groups, in the order of groups.
QStringList usersOfGroups(const QStringList &groups, const QHash<QString, QStringList> &usersByGroup)
{
    QStringList users;
    for (const QString &group : groups)
        users << usersByGroup.value(group);
    return withoutRepeats(users);
}

void fillInherited(Qorm::ProjectData &project, int membership)
{
    const QStringList enabled = SQL::UserGroup::allEnabledGroupNames();
    const QSet<QString> enabledSet(enabled.cbegin(), enabled.cend());
    const QStringList candidates = project.isPublic() ? project.userGroupEditors() : project.userGroupMembers();
    QHash<QString, QStringList> usersByGroup;
    for (const QString &group : candidates) {
        if (enabledSet.contains(group) && !usersByGroup.contains(group))
            usersByGroup.insert(group, SQL::UserGroup::allUserNamesForGroup(group));
    }
    const bool intoLists = (membership & SQL::Projects::InheritedInMembers) != 0;
    if (!project.isPublic()) {
        const QStringList inherited = usersOfGroups(project.userGroupMembers(), usersByGroup);
        if (intoLists)
            project.setMembers(withoutRepeats(inherited + project.members()));
        if (!inherited.isEmpty())
            project.setInheritedMembers(inherited);
    }
    if (project.isReadOnly()) {
        const QStringList inherited = usersOfGroups(project.userGroupEditors(), usersByGroup);
        if (intoLists)
            project.setEditors(withoutRepeats(inherited + project.editors()));
        if (!inherited.isEmpty())
            project.setInheritedEditors(inherited);
    }
}

bool commit(Database::Transaction &transaction, const char *function)
{
    return Database::commitTransaction(transaction, function, lcLibrary);
}

} // namespace

QVariant valueFromID(int id)
{
    return id == -1 ? QVariant() : QVariant(id);
}

QString fieldNameForProjectEntryType(Qorm::ProjectEntryType type)
{
    switch (type) {
    case Qorm::EntryTypeSequence:
        return QStringLiteral("sequence_id");
    case Qorm::EntryTypeProjectClip:
        return QStringLiteral("project_clip_id");
    case Qorm::EntryTypeLogEntry:
        return QStringLiteral("logging_id");
    case Qorm::EntryTypeFile:
        return QStringLiteral("file_id");
    case Qorm::EntryTypeImage:
        return QStringLiteral("image_id");
    default:
        qCWarning(lcLibrary) << "fieldNameForProjectEntryType: unsupported type:" << int(type);
        return {};
    }
}

bool updateLastModifiedDate(int projectId)
{
    return Database::Util::executeUpdateQuery(
               QStringLiteral("UPDATE qorm_bins.projects SET last_modified_date=? WHERE project_id = ?"), gBins,
               {Database::Util::toDatabaseDate(QDateTime::currentDateTimeUtc()), projectId})
        != Database::Util::UpdateFailed;
}

Qorm::ProjectData projectFromDbValues(const QList<QVariant> &row, bool withCounts, int membership)
{
    Qorm::ProjectData project;
    if (row.size() != gProjectColumnCount)
        return project;
    const int id = idOf(row.at(0));
    project.setDatabaseProjectID(id);
    project.setName(Database::Util::toString(row.at(1)));
    project.setReadOnly(row.at(3).toInt() != 0);
    project.setPublic(row.at(4).toInt() != 0);
    project.setThumbnailID(Database::Util::toString(row.at(5)));
    project.setDescription(Database::Util::toString(row.at(6)));
    project.setCreatedDate(dateOf(row.at(7)));
    project.setLastModified(dateOf(row.at(8)));
    project.setDeletedDate(dateOf(row.at(9)));
    project.setUuid(QUuid(Database::Util::toString(row.at(10))));
    const int ownerId = idOf(row.at(2));
    if (Database::Util::isValidDatabaseID(ownerId))
        project.setOwner(SQL::User::userName(ownerId));

    if (withCounts) {
        project.setClipsCount(clipsInProject(id));
        project.setSequencesCount(sequencesInProject(id));
        project.setImagesCount(imagesInProject(id));
        project.setFilesCount(filesInProject(id));
    }
    if (!project.isPublic()) {
        project.setMembers(projectMembers(id));
        project.setUserGroupMembers(projectUserGroupMembers(id));
    }
    if (project.isReadOnly()) {
        project.setEditors(projectEditors(id));
        project.setUserGroupEditors(projectUserGroupEditors(id));
    }
    if ((membership & InheritedUsers) != 0 && (!project.isPublic() || project.isReadOnly()))
        fillInherited(project, membership);
    return project;
}

QList<Qorm::ProjectData> projects(GettingType type, int membership)
{
    QString text = gProjectColumns;
    if (type == NotDeletedProjects)
        text += QStringLiteral(" WHERE deleted_date IS NULL");
    else if (type == DeletedProjects)
        text += QStringLiteral(" WHERE deleted_date IS NOT NULL");
    QList<Qorm::ProjectData> result;
    const QList<QueryRow> rows = queryRows(text, gBins, gProjectColumnCount);
    result.reserve(rows.size());
    for (const QueryRow &row : rows)
        result << projectFromDbValues(QList<QVariant>(row.cbegin(), row.cend()), false, membership);
    return result;
}

Qorm::ProjectData getProject(By by, const QList<QVariant> &values, bool withCounts, int membership)
{
    QString condition;
    switch (by) {
    case ByID:
        condition = QStringLiteral("project_id=?");
        break;
    case ByUuid:
        condition = QStringLiteral("project_uuid=?");
        break;
    case ByName:
        condition = QStringLiteral("name=?");
        break;
    default:
        return {};
    }
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        gProjectColumns + QStringLiteral(" WHERE ") + condition, gBins, gProjectColumnCount, values);
    if (row.isEmpty())
        return {};
    return projectFromDbValues(row, withCounts, membership);
}

Qorm::ProjectData getProject(int projectId, bool withCounts, int membership)
{
    Qorm::ProjectData project;
    if (Database::Util::isValidDatabaseID(projectId))
        project = getProject(ByID, {projectId}, withCounts, membership);
    if (!project.isValid())
        qCDebug(lcLibrary) << "SQL::Project::getProject: no project with id" << projectId;
    return project;
}

Qorm::ProjectData getProject(const QUuid &uuid, int membership)
{
    const QString text = uuidToStrippedString(uuid);
    Qorm::ProjectData project;
    if (!uuid.isNull())
        project = getProject(ByUuid, {text}, false, membership);
    if (!project.isValid())
        qCDebug(lcLibrary) << "SQL::Project::getProject: no project with uuid" << text;
    return project;
}

Qorm::ProjectData getProject(const QString &name, int membership)
{
    const Qorm::ProjectData project = getProject(ByName, {name}, false, membership);
    if (!project.isValid())
        qCDebug(lcLibrary) << "SQL::Project::getProject: no project with name" << name;
    return project;
}

int projectDatabaseIdFromUuid(const QUuid &uuid)
{
    if (uuid.isNull())
        return -1;
    return querySingleInt(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE project_uuid=?"), gBins,
        {uuidToStrippedString(uuid)});
}

int getProjectID(const QString &name)
{
    return querySingleInt(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name=?"), gBins, {name});
}

QString getProjectName(int projectId)
{
    if (!Database::Util::isValidDatabaseID(projectId))
        return {};
    return querySingleString(
        QStringLiteral("SELECT name FROM qorm_bins.projects WHERE project_id=?"), gBins, {projectId});
}

QUuid getProjectUuid(int projectId)
{
    if (!Database::Util::isValidDatabaseID(projectId))
        return {};
    return QUuid(querySingleString(
        QStringLiteral("SELECT project_uuid FROM qorm_bins.projects WHERE project_id=?"), gBins, {projectId}));
}

QStringList getProjectNames()
{
    return queryStringList(QStringLiteral("SELECT DISTINCT name FROM qorm_bins.projects"), gBins);
}

int clipsInProject(int projectId)
{
    return countIn(projectId, "project_clip_id");
}

int sequencesInProject(int projectId)
{
    return countIn(projectId, "sequence_id");
}

int imagesInProject(int projectId)
{
    return countIn(projectId, "image_id");
}

int filesInProject(int projectId)
{
    return countIn(projectId, "file_id");
}

QStringList projectMembers(int projectId)
{
    return gProjectMemberMap.memberNames(projectId);
}

QStringList projectUserGroupMembers(int projectId)
{
    return gProjectUserGroupMemberMap.memberNames(projectId);
}

QStringList projectEditors(int projectId)
{
    return gProjectMemberMap.editorNames(projectId);
}

QStringList projectUserGroupEditors(int projectId)
{
    return gProjectUserGroupMemberMap.editorNames(projectId);
}

bool createProject(Qorm::ProjectData &project)
{
    if (Database::Util::isValidDatabaseID(project.databaseProjectID()))
        return false;
    if (project.uuid().isNull())
        project.setUuid(createRandomUuid());
    if (project.name().isEmpty()) {
        qCWarning(lcLibrary) << "Can't add a project without a name";
        return false;
    }
    if (project.owner().isEmpty()) {
        qCWarning(lcLibrary) << "Can't add a project without an owner";
        return false;
    }

    Database::Connection::instance(gBins)->openIfNecessary();
    Database::Transaction transaction(gBins);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::Projects::addProject: can't begin a transaction for" << project.name();
        return false;
    }
    const QDateTime now = Database::Util::toDatabaseDate(QDateTime::currentDateTimeUtc());
    const int ownerId = SQL::User::userID(project.owner());
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_bins.projects ( name, owner_id, is_readonly, is_public, description, "
                           "creation_date, last_modified_date, project_uuid ) VALUES( ?, ?, ?, ?, ?, ?, ?, ? )"),
            gBins,
            {project.name(), Database::Util::idOrNull(ownerId), int(project.isReadOnly()), int(project.isPublic()),
                project.description(), now, now, uuidToStrippedString(project.uuid())},
            &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::Projects::addProject: failed to create project" << project.name();
        return false;
    }

    const QSet<int> members = project.isPublic() ? QSet<int>() : idsOf(project.members(), userIdOf, "user", id);
    const QSet<int> editors = project.isReadOnly() ? idsOf(project.editors(), userIdOf, "user", id) : QSet<int>();
    const QSet<int> groupMembers
        = project.isPublic() ? QSet<int>() : idsOf(project.userGroupMembers(), groupIdOf, "group", id);
    const QSet<int> groupEditors
        = project.isReadOnly() ? idsOf(project.userGroupEditors(), groupIdOf, "group", id) : QSet<int>();
    if (!gProjectMemberMap.addMembers(id, members, editors)) {
        qCWarning(lcLibrary) << "SQL::Projects::addProject: failed to link the users of" << project.name();
        return false;
    }
    if (!gProjectUserGroupMemberMap.addMembers(id, groupMembers, groupEditors)) {
        qCWarning(lcLibrary) << "SQL::Projects::addProject: failed to link the groups of" << project.name();
        return false;
    }
    const QList<Qorm::VendorData> vendorData = project.vendorData();
    if (!vendorData.isEmpty() && !SQL::VendorData::createForProject(id, vendorData)) {
        qCWarning(lcLibrary) << "SQL::Projects::addProject: failed to store the vendor data of" << project.name();
        return false;
    }
    const QList<Qorm::VendorData> stored = vendorData.isEmpty() ? vendorData : SQL::VendorData::forProject(id);
    if (!commit(transaction, "SQL::Projects::addProject:"))
        return false;
    project.setDatabaseProjectID(id);
    if (!vendorData.isEmpty())
        project.setVendorData(stored);
    project.clearDirty();
    return true;
}

Database::Util::UpdateResult updateProject(Qorm::ProjectData &project)
{
    using Database::Util::UpdateResult;
    const int id = project.databaseProjectID();
    qCDebug(lcLibrary) << "SQL::ProjectData::updateProject" << id;
    if (!project.isValid()) {
        qCWarning(lcLibrary) << "SQL::ProjectData::updateProject - invalid project";
        return Database::Util::UpdateFailed;
    }

    QStringList clauses;
    QList<QVariant> values;
    if (project.isDirty(Qorm::ProjectName)) {
        clauses << QStringLiteral("name=?");
        values << project.name();
    }
    if (project.isDirty(Qorm::ProjectOwner)) {
        clauses << QStringLiteral("owner_id=?");
        QVariant owner(QVariant::Int);
        if (!project.owner().isEmpty()) {
            const int ownerId = SQL::User::userID(project.owner());
            if (Database::Util::isValidDatabaseID(ownerId))
                owner = ownerId;
            else
                qCWarning(lcLibrary) << "updateProject: Not found user ID:" << project.owner();
        }
        values << owner;
    }
    if (project.isDirty(Qorm::ProjectReadOnly)) {
        clauses << QStringLiteral("is_readonly=?");
        values << int(project.isReadOnly());
    }
    if (project.isDirty(Qorm::ProjectPublic)) {
        clauses << QStringLiteral("is_public=?");
        values << int(project.isPublic());
    }
    if (project.isDirty(Qorm::ProjectDescription)) {
        clauses << QStringLiteral("description=?");
        values << project.description();
    }
    if (project.isDirty(Qorm::ProjectThumbnail)) {
        clauses << QStringLiteral("thumbnail=?");
        values << project.thumbnailID();
    }
    if (project.isDirty(Qorm::ProjectDeletedDate)) {
        clauses << QStringLiteral("deleted_date=?");
        values << dateValue(project.deletedDate());
    }
    const bool users = project.isDirty(Qorm::ProjectMembers) || project.isDirty(Qorm::ProjectEditors);
    const bool groups
        = project.isDirty(Qorm::ProjectUserGroupMembers) || project.isDirty(Qorm::ProjectUserGroupEditors);
    const bool vendor = project.isDirty(Qorm::ProjectVendorData);
    if (clauses.isEmpty() && !users && !groups && !vendor) {
        project.clearDirty();
        return Database::Util::Unchanged;
    }
    if (!projectExists(id)) {
        qCWarning(lcLibrary) << "SQL::ProjectData::updateProject - no project with id" << id;
        return Database::Util::UpdateFailed;
    }

    Database::Connection::instance(gBins)->openIfNecessary();
    Database::Transaction transaction(gBins);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::ProjectData::updateProject: can't begin a transaction for" << id;
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool changed = false;
    if (!clauses.isEmpty()) {
        values << id;
        Database::Util::updateResultHelper(
            Database::Util::executeUpdateQuery(QStringLiteral("UPDATE qorm_bins.projects SET %1 WHERE ( project_id=? )")
                                                   .arg(clauses.join(QStringLiteral(", "))),
                gBins, values),
            failed, changed);
    }
    const auto members = [&](const QStringList &names, Resolver resolve, const char *kind, int field) {
        return project.isDirty(field) ? Maybe<QSet<int>>(idsOf(names, resolve, kind, id)) : Maybe<QSet<int>>();
    };
    if (!failed && users) {
        if (gProjectMemberMap.updateMembers(id, members(project.members(), userIdOf, "user", Qorm::ProjectMembers),
                members(project.editors(), userIdOf, "user", Qorm::ProjectEditors)))
            changed = true;
        else
            failed = true;
    }
    if (!failed && groups) {
        if (gProjectUserGroupMemberMap.updateMembers(id,
                members(project.userGroupMembers(), groupIdOf, "group", Qorm::ProjectUserGroupMembers),
                members(project.userGroupEditors(), groupIdOf, "group", Qorm::ProjectUserGroupEditors)))
            changed = true;
        else
            failed = true;
    }
    // Vendor data is replaced whole and does not count as a change of the project.
    if (!failed && vendor && !SQL::VendorData::replaceForProject(id, project.vendorData()))
        failed = true;
    if (!failed && changed && !updateLastModifiedDate(id))
        failed = true;
    if (failed) {
        qCWarning(lcLibrary) << "SQL::ProjectData::updateProject: failed to update project" << id;
        return Database::Util::UpdateFailed;
    }
    if (!commit(transaction, "SQL::ProjectData::updateProject:"))
        return Database::Util::UpdateFailed;
    project.clearDirty();
    return changed ? Database::Util::Updated : Database::Util::Unchanged;
}

// ---- end of projects, members and folders ----------------------------------------------------

// What the sequence tables read of the projects.

int idFromValue(const QVariant &value)
{
    if (value.isNull())
        return -1;
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toInt();
    default:
        return -1;
    }
}

Qorm::OwnerData owner(int userId)
{
    if (!Database::Util::isValidDatabaseID(userId))
        return {};
    return Qorm::OwnerData(SQL::User::userName(userId), userId);
}

QList<int> projectIDsForSequence(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return {};
    return queryIntList(QStringLiteral("SELECT DISTINCT project_id FROM qorm_bins.link_project_items WHERE( "
                                       "sequence_id=? AND project_id IS NOT NULL )"),
        QStringLiteral("qorm_bins"), {sequenceId});
}

} // namespace SQL::Projects
