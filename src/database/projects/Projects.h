#pragma once

#include "records/base/OwnerData.h"

#include <QList>
#include <QVariant>

namespace SQL::Projects {

// The entry rows of a project in qorm_bins.link_project_items, whatever their kind; -1 for an
// invalid project id (no statement runs) or a failed query.
int itemsInProject(int projectId);

// What the sequence tables read of the projects.

// -1 for a null value or one that is not a signed or unsigned integer.
int idFromValue(const QVariant &value);
// The user of that id with its name; the empty owner for an id of 0 or less (no statement).
Qorm::OwnerData owner(int userId);
// The distinct projects whose items hold the sequence; empty for an id of 0 or less (no
// statement) or a failed query.
QList<int> projectIDsForSequence(int sequenceId);

} // namespace SQL::Projects
