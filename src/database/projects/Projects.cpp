#include "Projects.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

namespace SQL::Projects {

int itemsInProject(int projectId)
{
    if (!Database::Util::isValidDatabaseID(projectId))
        return -1;
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE( project_id=? )"),
        QStringLiteral("qorm_bins"), {projectId});
}

} // namespace SQL::Projects
