/*
 * Builds the clip for a file from the matching entries of its folder, all of which are taken to be
 * one recording.
 */
#include "interchange/devices/SpannedParts.h"

#include "interchange/devices/Structure.h"

#include <QDir>

namespace SpannedParts {

StructureAssetPtr clipOfParts(const StructurePtr &structure, const StructureLocation &location, const QString &pattern,
    const Util::FileType &containerType)
{
    const QDir folder = location.fileInfo().absoluteDir();
    // Names compare as text, so numbered parts need equal width: x_002 sorts before x_010, but
    // x_10 would sort before x_2. Folders that match count as parts too.
    const QStringList parts = folder.entryList(
        QStringList(pattern), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // No match at all also ends here, with the given location as the clip.
    if (parts.size() < 2)
        return StructureAssetPtr(new SingleClipStructureAsset(location, {}, containerType));
    QList<StructureAssetPtr> clips;
    for (const QString &part : parts) {
        const StructureLocation partLocation(structure, folder.filePath(part));
        clips << StructureAssetPtr(new SingleClipStructureAsset(partLocation, {}, containerType));
    }
    return StructureAssetPtr(new SpannedClipStructureAsset(clips, {}, containerType));
}

} // namespace SpannedParts
