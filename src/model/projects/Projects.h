#pragma once

#include "records/base/OwnerData.h"
#include "records/projects/ProjectData.h"

#include <QString>

// Small lookups of the project browser and model: owners by login name and id, projects by
// name and id, a project's item count and its visibility to the logged-in user.
namespace Qorm::Projects {

int idFromOwner(const QString &owner);
// A null text for -1, without a query.
QString ownerFromID(int ownerId);
// Creates nothing: the name with its id, -1 when there is no such user.
OwnerData getOrCreateOwner(const QString &owner);
// Looks the name up only; project rows belong to the metadata service. -1 when unknown.
int idFromProject(const QString &project);
QString projectFromID(int projectId);
int itemsInProject(const ProjectData &project);
bool projectIsVisibleToCurrentUser(const ProjectData &project);

} // namespace Qorm::Projects
