/*
 * Translates between names and database ids for owners and projects, and answers two questions
 * about a project. Owners go through the SQL user functions, projects through one shared key-value
 * map.
 */
#include "Projects.h"

#include "database/maps/KeyValueMap.h"
#include "database/projects/Projects.h"
#include "database/users/User.h"
#include "model/users/User.h"

namespace Qorm::Projects {

namespace {

Database::KeyValueMap &projectMap()
{
    // Built at the first lookup and kept until the program ends; both project lookups use this
    // same map.
    static Database::KeyValueMap map(
        QStringLiteral("qorm_bins"), QStringLiteral("projects"), QStringLiteral("project_id"), QStringLiteral("name"));
    return map;
}

} // namespace

int idFromOwner(const QString &owner)
{
    return SQL::User::userID(owner);
}

QString ownerFromID(int ownerId)
{
    // An id of -1 gives an empty name without asking the database.
    if (ownerId == -1)
        return QString();
    return SQL::User::userName(ownerId);
}

OwnerData getOrCreateOwner(const QString &owner)
{
    return OwnerData(owner, idFromOwner(owner));
}

int idFromProject(const QString &project)
{
    return projectMap().lookUp(project);
}

QString projectFromID(int projectId)
{
    return projectMap().value(projectId).toString();
}

int itemsInProject(const ProjectData &project)
{
    return SQL::Projects::itemsInProject(project.databaseProjectID());
}

bool projectIsVisibleToCurrentUser(const ProjectData &project)
{
    return project.projectIsVisibleToUser(User::current().userName());
}

} // namespace Qorm::Projects
