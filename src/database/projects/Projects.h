#pragma once

namespace SQL::Projects {

// The entry rows of a project in qorm_bins.link_project_items, whatever their kind; -1 for an
// invalid project id (no statement runs) or a failed query.
int itemsInProject(int projectId);

} // namespace SQL::Projects
