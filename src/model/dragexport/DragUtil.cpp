#include "model/dragexport/DragUtil.h"
#include "LibraryLogging.h"

#include "model/aaf/AafFiles.h"

#include <QFile>

namespace DragUtil {

namespace {

bool anamorphicDrags = true;
bool groupDrags = false;

QStringList &registeredFiles()
{
    static QStringList files;
    return files;
}

} // namespace

void setAlwaysDragAsAnamorphic(bool anamorphic)
{
    anamorphicDrags = anamorphic;
}

bool alwaysDragAsAnamorphic()
{
    return anamorphicDrags;
}

void setAlwaysDragAsGroup(bool group)
{
    groupDrags = group;
}

bool alwaysDragAsGroup()
{
    return groupDrags;
}

void registerTemporaryFile(const QString &path)
{
    if (!path.isEmpty() && !registeredFiles().contains(path))
        registeredFiles().append(path);
}

QStringList temporaryFiles()
{
    return registeredFiles();
}

void cleanup()
{
    for (const QString &path : qAsConst(registeredFiles())) {
        QFile file(path);
        if (file.exists() && !file.remove())
            qCWarning(lcLibrary).noquote() << "DragUtil: cannot delete" << path << "-" << file.errorString();
    }
    registeredFiles().clear();
    Qorm::Avid::Aaf::cleanup();
}

} // namespace DragUtil
