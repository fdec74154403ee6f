#pragma once

#include "media/core/Timecode.h"
#include "model/assets/Clip.h"
#include "model/sequences/Sequence.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QString>

namespace Qorm::Projects {

// One item of a project folder for export: exactly one of sequence, clip and clip group is set.
struct FolderStructureItem
{
    QString name;
    QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
    QExplicitlySharedDataPointer<Qorm::Clip> clip;
    QList<QExplicitlySharedDataPointer<Qorm::Clip>> clipGroup;
    Media::Timecode in;
    Media::Timecode out;
    QString comment;
};

// A project folder for export, copied by value.
struct FolderStructure
{
    QString name;
    QList<FolderStructure> subFolders;
    QList<FolderStructureItem> items;
};

} // namespace Qorm::Projects
