/*
 * Presents a folder as a device named by its canonical path and hands out a single-file asset for
 * each location. The root constructor asks LeafStructure for a walk without recursion, so
 * subfolders add no locations to it. FolderDeviceType is the shared factory for folders and saved
 * JSON.
 */
#include "interchange/devices/FolderStructure.h"

#include "LibraryLogging.h"

FolderStructure::FolderStructure() = default;

FolderStructure::FolderStructure(const QDir &root)
    : LeafStructure(root, DirTreeWalker::NoRecursion)
{
    qCDebug(lcLibrary) << "FolderStructure:" << root.canonicalPath();
}

FolderStructure::~FolderStructure()
{
    qCDebug(lcLibrary) << "~FolderStructure:" << rootDir().canonicalPath();
}

DeviceInfo FolderStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = rootDir().canonicalPath();
    return info;
}

StructureAssetPtr FolderStructure::assetForLocation(const StructureLocation &location) const
{
    return StructureAssetPtr(new SingleFileStructureAsset(location));
}

bool FolderStructure::letParentWalkIntoStructure() const
{
    return true;
}

QString FolderStructure::getTypeName() const
{
    return typeName();
}

QString FolderStructure::typeName()
{
    return QStringLiteral("FolderStructure");
}

const FolderDeviceType FolderDeviceType::s_instance;

const FolderDeviceType *FolderDeviceType::instance()
{
    return &s_instance;
}

// Accepts whatever folder it is given and never returns null, so a caller trying several device
// types must try this one last.
Structure *FolderDeviceType::tryTypeForDir(const QDir &dir) const
{
    return new FolderStructure(dir);
}

Structure *FolderDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<FolderStructure>(json);
}
