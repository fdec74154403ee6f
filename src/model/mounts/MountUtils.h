#pragma once

#include "model/assets/Clip.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/LocationData.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include <QList>
#include <QString>
#include <QStringList>

class QDir;

// Turns the media-space locations of the asset database into paths on this workstation. Spaces
// are looked for under the mount root of the media-space mount points (and in the mount table
// for CIFS and NFS mounts); nothing is cached, so a volume mounted or unmounted between two calls
// is seen by the next one. Locations come from servers: a resolved path is cleaned and never
// leaves the volume it is joined to.
namespace MountUtils {

enum Option {
    // A file on a space that is not mounted here gives an empty path.
    MountedOnly = 0,
    // It gives the path it would have if the space were mounted under its share name.
    ConstructExpected = 1,
};

// The media files of one clip on this workstation; empty when unresolved.
struct ResolvedClipPaths
{
    QString videoPath;
    QStringList audioPaths;
    QStringList dataPaths;

    // A video path where a file exists.
    bool isValid() const;
};

// The names a mounted volume of the space may carry, by the space's type.
QStringList shareNamesForTests(const Qorm::MediaSpaceData &space);
// The user of the space's credentials, by the space's type.
QString userNameForTests(const Qorm::MediaSpaceData &space);

// Sets the folder to the first mounted volume named like one of the shares.
bool localDir(QDir &directory, const QStringList &shareNames, const QString &userName);
bool isLocallyMounted(const Qorm::MediaSpaceData &space);
// The path relative to the space on its mounted volume; empty when the space is not mounted or
// the path would leave the volume. The file need not exist.
QString absoluteFilePath(const Qorm::MediaSpaceData &space, const QString &relativePath);

// The first location, space by space, whose file exists on a mounted volume.
QString mountedFilePath(
    const QList<Qorm::MediaSpaceData> &spaces, const QList<Qorm::LocationData> &locations, Option option);
// The same with the spaces of the provider; an empty answer is warned about.
QString mountedFilePath(const Qorm::FileLocationData &fileLocation, Option option);
QString mountedFilePath(const Qorm::LocationData &location, Option option);
// The clip's primary file.
QString mountedFilePath(const Qorm::ClipPtr &clip, Option option);

// "/UNC/<host>/<share>/<path>" of the clip's primary file on the first space with a server.
QString uncFilePath(const Qorm::ClipPtr &clip);
// The clip's local video file where it exists, else its primary file on a mounted space.
QString resolvedFilePath(const Qorm::ClipPtr &clip, Option option);
// Whether the first audio (data) essence lies in another file than the video essence.
bool hasSeparateAudio(const Qorm::ClipPtr &clip);
bool hasSeparateData(const Qorm::ClipPtr &clip);
ResolvedClipPaths resolvedClipPaths(const Qorm::ClipPtr &clip, Option option);
// As resolvedClipPaths, with the clip's local proxy file for the video and each audio path.
ResolvedClipPaths resolvedClipProxyPathsIfAvailable(const Qorm::ClipPtr &clip, Option option);

} // namespace MountUtils
