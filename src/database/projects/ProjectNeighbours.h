#pragma once

// What the entry, project clip and deletion functions need of the projects table, the folders
// and the sequence table, in one place: each is one call of its owner's function.
#include "records/base/OwnerData.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceEntryData.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace SQL::Projects::Neighbours {

// The item column written for an entry kind; empty (with a warning) for a kind without one.
QString itemColumn(Qorm::ProjectEntryType type);
// Stamps the project's last-modified date with now; false when the statement failed.
bool stampModified(int projectId);
// The folders of a project below a parent: above 0 that folder, -1 the top level, else all.
QList<Qorm::FolderData> folders(int projectId, int parentId);
// The sequence's owner: the empty owner while it is not locked.
Qorm::OwnerData sequenceOwner(int sequenceId);
QString sequenceName(int sequenceId);
// Removes the sequence in a transaction of its own (a savepoint inside an open one).
bool removeSequence(int sequenceId);
// Column and bound value of a sequence entry field number (1 to 8).
QString sequenceEntryColumn(int field);
QVariant sequenceEntryValue(const Qorm::SequenceEntryData &entry, int field);

} // namespace SQL::Projects::Neighbours
