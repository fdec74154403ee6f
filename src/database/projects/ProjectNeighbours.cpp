#include "ProjectNeighbours.h"

#include "Projects.h"
#include "Sequence.h"

namespace SQL::Projects::Neighbours {

QString itemColumn(Qorm::ProjectEntryType type)
{
    return fieldNameForProjectEntryType(type);
}

bool stampModified(int projectId)
{
    return updateLastModifiedDate(projectId);
}

QList<Qorm::FolderData> folders(int projectId, int parentId)
{
    return projectFoldersFilteredByFolder(projectId, parentId);
}

Qorm::OwnerData sequenceOwner(int sequenceId)
{
    return SQL::Sequence::ownerOfSequence(sequenceId);
}

QString sequenceName(int sequenceId)
{
    return SQL::Sequence::sequenceNames(sequenceId);
}

bool removeSequence(int sequenceId)
{
    return SQL::Sequence::deleteSequence(sequenceId);
}

QString sequenceEntryColumn(int field)
{
    return SQL::Sequence::sequenceEntryFieldName(Qorm::SequenceEntryField(field));
}

QVariant sequenceEntryValue(const Qorm::SequenceEntryData &entry, int field)
{
    return SQL::Sequence::sequenceEntryFieldValue(entry, Qorm::SequenceEntryField(field));
}

} // namespace SQL::Projects::Neighbours
