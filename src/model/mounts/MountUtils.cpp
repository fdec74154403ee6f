/*
 * Resolves clips and their locations to file paths by matching location names with media spaces,
 * finding each space's volume and joining the user's path to it. The clip and location overloads
 * all end in the one mountedFilePath that takes lists of spaces and locations; they differ in
 * where the locations come from and in what they warn about. Clip resolution prefers the clip's
 * own local files and turns to the media spaces only when the local video is missing. An empty
 * string or an empty struct is the answer for failure throughout.
 */
#include "MountUtils.h"

#include "model/mounts/MediaSpaceProvider.h"
#include "model/users/User.h"
#include "records/mediaspaces/MediaSpaceLocation.h"
#include "records/mediaspaces/MountPoint.h"

#include "LibraryLogging.h"

#include <QDir>
#include <QFileInfo>

namespace MountUtils {

namespace {

const char kNotMounted[] = "MountUtils::mountedFilePath: no local path and media space not mounted - ";

QString currentUserName()
{
    return User::current().userName();
}

// A local directory space's folder, by its absolute path; empty for other spaces.
QString localFolderOf(const Qorm::MediaSpaceData &space)
{
    // A relative folder would depend on the process's working directory, so it is treated as no
    // folder.
    if (space.type() != Qorm::SpaceTypeLocal || !QDir::isAbsolutePath(space.localPath()))
        return QString();
    return QDir::cleanPath(space.localPath());
}

// The folder of the space's mounted volume; empty when none is mounted. A local directory space
// is its folder, where that folder is on this computer.
QString volumeOf(const Qorm::MediaSpaceData &space)
{
    if (space.type() == Qorm::SpaceTypeLocal) {
        const QString folder = localFolderOf(space);
        return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    }
    // The share names come from the space's type; a type for which the list is empty offers no
    // name to look for.
    return Util::MountPoint::mountedShareFolder(shareNamesForTests(space));
}

// The file at the path on the volume, the path cleaned; empty when it leaves the volume or names
// the volume itself.
QString fileOnVolume(const QString &volume, const QString &userPath)
{
    const QString path = Util::MountPoint::pathInsideFolder(volume, userPath);
    // A result equal to the volume's own folder names no file, so it becomes empty. Both sides are
    // in cleaned form, without which a trailing slash could hide the match.
    return path == QDir::cleanPath(QDir(volume).absolutePath()) ? QString() : path;
}

// Where the file would lie if the space were mounted under its own-storage share (a local
// directory space: in its folder); empty when the share is not a plain folder name or the path
// leaves it.
QString expectedPath(const Qorm::MediaSpaceData &space, const QString &userPath)
{
    if (space.type() == Qorm::SpaceTypeLocal) {
        const QString folder = localFolderOf(space);
        return folder.isEmpty() ? QString() : fileOnVolume(folder, userPath);
    }
    const QString share = space.velmorantCredentials().smbShare;
    if (!share.isEmpty() && !Util::MountPoint::isSafeShareName(share)) {
        // The share becomes a folder name under the mount root, so a name that fails the check is
        // refused before it is joined.
        qCWarning(lcLibrary) << "MountUtils::mountedFilePath: refusing share name" << share;
        return QString();
    }
    const QString volume = QDir(Util::MountPoint::mountRootDirectory()).filePath(share);
    return fileOnVolume(volume, userPath);
}

} // namespace

// Besides its name's use, volumeOf calls this for each lookup of a space that is not a local
// directory, so a change here changes which volumes are found.
QStringList shareNamesForTests(const Qorm::MediaSpaceData &space)
{
    const Qorm::AllCredentials &c = space.credentials();
    switch (space.type()) {
    case Qorm::SpaceTypeVelmorant:
        return {c.velmorant.smbShare};
    case Qorm::SpaceTypeSmb:
        return {c.smb.share};
    case Qorm::SpaceTypeIsis:
        // The volume may appear under either of two names: workspace "News" with virtual name
        // "Store" gives "News" and "News (\\Store)". The two-argument arg() fills both places in
        // one pass, so a percent sign in the workspace name is not replaced again.
        return {c.isis.workspace, QStringLiteral("%1 (\\\\%2)").arg(c.isis.workspace, c.isis.virtualName)};
    case Qorm::SpaceTypeAzureSmb:
        return {c.azureSmb.share};
    default:
        return {};
    }
}

// An object-matrix space has a user name here although it has no share names above.
QString userNameForTests(const Qorm::MediaSpaceData &space)
{
    const Qorm::AllCredentials &c = space.credentials();
    switch (space.type()) {
    case Qorm::SpaceTypeVelmorant:
        return c.velmorant.username;
    case Qorm::SpaceTypeSmb:
        return c.smb.username;
    case Qorm::SpaceTypeIsis:
        return c.isis.username;
    case Qorm::SpaceTypeObjectMatrix:
        return c.objectMatrix.username;
    case Qorm::SpaceTypeAzureSmb:
        return c.azureSmb.username;
    default:
        return QString();
    }
}

bool localDir(QDir &directory, const QStringList &shareNames, const QString &userName)
{
    Q_UNUSED(userName) // It names no volume.
    const QString folder = Util::MountPoint::mountedShareFolder(shareNames);
    // The caller's directory keeps its old path when no volume is found.
    if (folder.isEmpty())
        return false;
    directory.setPath(folder);
    return true;
}

bool isLocallyMounted(const Qorm::MediaSpaceData &space)
{
    return !volumeOf(space).isEmpty();
}

QString absoluteFilePath(const Qorm::MediaSpaceData &space, const QString &relativePath)
{
    const QString volume = volumeOf(space);
    if (volume.isEmpty())
        return QString();
    // This calls pathInsideFolder directly and not fileOnVolume, so the volume's own folder is not
    // turned into an empty answer here. Nothing tests whether the file exists.
    const QString path = Util::MountPoint::pathInsideFolder(volume, relativePath);
    if (path.isEmpty())
        qCWarning(lcLibrary) << "MountUtils::absoluteFilePath: path leaves the volume of" << space.name();
    return path;
}

// The order of the spaces decides before the order of the locations: with spaces A, B and
// locations on B, A, the file on A is tried first. The search ends at the first file that exists.
QString mountedFilePath(
    const QList<Qorm::MediaSpaceData> &spaces, const QList<Qorm::LocationData> &locations, Option option)
{
    const QString user = currentUserName();
    Qorm::MediaSpaceLocation rememberedLocation;
    Qorm::MediaSpaceData rememberedSpace;
    for (const Qorm::MediaSpaceData &space : spaces) {
        for (const Qorm::LocationData &location : locations) {
            if (location.mediaSpaceName() != space.name())
                continue;
            const Qorm::MediaSpaceLocation spaceLocation = Qorm::MediaSpaceLocation::fromUsernameAndUserPath(
                location.mediaSpaceName(), location.userName(), location.userFullPath());
            const QString volume = volumeOf(space);
            // The volume is looked up only after the names match, so spaces the file does not use
            // cost no mount lookup. It is looked up again for every matching location.
            if (!volume.isEmpty()) {
                const QString userPath = spaceLocation.userFullPath(user);
                qCDebug(lcLibrary) << "MountUtils::mountedFilePath:" << userPath;
                const QString path = fileOnVolume(volume, userPath);
                // A mounted volume without the file does not end the search; a later location may
                // still have it.
                if (!path.isEmpty() && QFileInfo::exists(path))
                    return QFileInfo(path).absoluteFilePath();
            }
            // Each match that gave no file overwrites the one before. If the file is found neither
            // on A nor on B, the pair kept is the one on B, and the expected path is built from
            // it.
            rememberedLocation = spaceLocation;
            rememberedSpace = space;
        }
    }
    // The name is still empty when no location matched a space, and then there is nothing to
    // construct from. A match on a mounted volume that lacks the file also gets here, so a
    // constructed path does not prove the space is unmounted.
    if (option == ConstructExpected && !rememberedLocation.mediaSpaceName().isEmpty()) {
        const QString path = expectedPath(rememberedSpace, rememberedLocation.userFullPath(user));
        if (!path.isEmpty())
            qCDebug(lcLibrary) << "MountUtils::mountedFilePath: constructed expected for unmounted file:" << path;
        return path;
    }
    return QString();
}

QString mountedFilePath(const Qorm::FileLocationData &fileLocation, Option option)
{
    // The provider is asked on every call, so a changed list of spaces takes effect at once. With
    // ConstructExpected the warning below appears only when no path could be constructed either.
    const QString path = mountedFilePath(MediaSpaceProvider::mediaSpaces(), fileLocation.mediaSpaceLocations(), option);
    if (path.isEmpty())
        qCWarning(lcLibrary) << kNotMounted << fileLocation.fileName();
    return path;
}

QString mountedFilePath(const Qorm::LocationData &location, Option option)
{
    const QString path = mountedFilePath(MediaSpaceProvider::mediaSpaces(), {location}, option);
    if (path.isEmpty())
        qCWarning(lcLibrary) << kNotMounted << location.userFullPath();
    return path;
}

bool ResolvedClipPaths::isValid() const
{
    // Only the video is tested, and on disk at each call, so the answer can change while the
    // struct does not. The audio and data paths are not looked at.
    return !videoPath.isEmpty() && QFileInfo::exists(videoPath);
}

namespace {

// The clip's local video file when it exists.
QString localVideoPath(const Qorm::Clip &clip)
{
    const QString path = clip.absoluteLocalFilePath();
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

bool isSeparate(const Qorm::ClipData &data, const Qorm::EssenceData *essence)
{
    // Without a video essence the id is -1, so an audio essence with file 15 counts as separate.
    // With video in file 12, audio in file 12 is not separate and audio in file 15 is.
    const int videoFile = data.videoEssence().isEmpty() ? -1 : data.videoEssence().first().fileData().fileID();
    return essence && essence->fileData().fileID() != videoFile;
}

// Appends the local files of the essences that are not the video file and not listed yet.
template<class Essences>
void addLocalFiles(const Essences &essences, const QString &videoPath, QStringList &paths)
{
    for (const auto &essence : essences) {
        const QFileInfo local = essence.fileLocationData().localFile();
        const QString path = local.filePath().isEmpty() ? QString() : local.absoluteFilePath();
        // Tracks that share a file give one entry: two audio essences in a.wav beside video v.mov
        // list a.wav once. Whether the files exist is not tested here.
        if (!path.isEmpty() && path != videoPath && !paths.contains(path))
            paths << path;
    }
}

// Resolves each essence's file onto the list; false at the first that gives no path.
template<class Essences>
bool addMountedFiles(const QList<Qorm::MediaSpaceData> &spaces, const Essences &essences, Option option,
    QStringList &paths, const char *message, const QString &clipName)
{
    int track = 0;
    for (const auto &essence : essences) {
        const QString path = mountedFilePath(spaces, essence.fileLocationData().mediaSpaceLocations(), option);
        // Paths added before the failure stay on the list, so a caller must discard the list when
        // this returns false. The track number in the warning counts from 0.
        if (path.isEmpty()) {
            qCWarning(lcLibrary) << message << track << clipName;
            return false;
        }
        paths << path;
        ++track;
    }
    return true;
}

} // namespace

QString mountedFilePath(const Qorm::ClipPtr &clip, Option option)
{
    if (!clip)
        return QString();
    const QString path = mountedFilePath(
        MediaSpaceProvider::mediaSpaces(), clip->clipData().primaryFileLocationData().mediaSpaceLocations(), option);
    if (path.isEmpty())
        qCWarning(lcLibrary) << kNotMounted << clip->clipName();
    return path;
}

// Builds the path from names alone: neither a mount nor the file's existence is tested. As in
// mountedFilePath, the order of the spaces decides first.
QString uncFilePath(const Qorm::ClipPtr &clip)
{
    if (!clip)
        return QString();
    const QString user = currentUserName();
    const QList<Qorm::LocationData> locations = clip->clipData().primaryFileLocationData().mediaSpaceLocations();
    for (const Qorm::MediaSpaceData &space : MediaSpaceProvider::mediaSpaces()) {
        for (const Qorm::LocationData &location : locations) {
            if (location.mediaSpaceName() != space.name())
                continue;
            const QHostAddress host = space.velmorantCredentials().host();
            // A space without a server address cannot form such a path, so the search goes on to
            // the next match.
            if (host.isNull())
                continue;
            return QStringLiteral("/UNC/%1/%2/%3")
                .arg(host.toString(), space.velmorantCredentials().smbShare, location.userFullPath(user));
        }
    }
    qCWarning(lcLibrary) << "MountUtils::uncFilePath: valid space for" << clip->clipName();
    return QString();
}

QString resolvedFilePath(const Qorm::ClipPtr &clip, Option option)
{
    if (!clip)
        return QString();
    const QString local = localVideoPath(*clip);
    // The option matters only when the local file is missing, and so does the warning that
    // mountedFilePath gives.
    return local.isEmpty() ? mountedFilePath(clip, option) : local;
}

bool hasSeparateAudio(const Qorm::ClipPtr &clip)
{
    if (!clip)
        return false;
    const Qorm::ClipData data = clip->clipData();
    // Only the first essence is compared, so a clip whose first audio track lies in the video file
    // gives false whatever its later tracks use. The test for emptiness must come first, as
    // first() needs an element.
    return !data.audioEssence().isEmpty() && isSeparate(data, &data.audioEssence().first());
}

bool hasSeparateData(const Qorm::ClipPtr &clip)
{
    if (!clip)
        return false;
    const Qorm::ClipData data = clip->clipData();
    return !data.dataEssence().isEmpty() && isSeparate(data, &data.dataEssence().first());
}

// Works in two stages: the clip's local files, then the media spaces. The second stage gives
// everything or nothing: if the video is found but one separate audio track is not, the whole
// result is empty.
ResolvedClipPaths resolvedClipPaths(const Qorm::ClipPtr &clip, Option option)
{
    if (!clip)
        return {};
    const Qorm::ClipData data = clip->clipData();
    ResolvedClipPaths paths;
    // The video path is set before the lists are filled because addLocalFiles compares each file
    // with it.
    paths.videoPath = clip->absoluteLocalFilePath();
    addLocalFiles(data.audioEssence(), paths.videoPath, paths.audioPaths);
    addLocalFiles(data.dataEssence(), paths.videoPath, paths.dataPaths);
    // A local video that exists settles the result, and no media space is consulted, even if some
    // essence has no local file.
    if (paths.isValid())
        return paths;

    // One list serves the video and all tracks, so they are resolved against the same spaces even
    // if the provider's answer changes meanwhile.
    const QList<Qorm::MediaSpaceData> spaces = MediaSpaceProvider::mediaSpaces();
    const QString clipName = clip->clipName();
    paths.videoPath = mountedFilePath(spaces, data.primaryFileLocationData().mediaSpaceLocations(), option);
    if (paths.videoPath.isEmpty()) {
        qCWarning(lcLibrary) << kNotMounted << clipName;
        return {};
    }
    // Audio that lies in the video file needs no path of its own, so its essences are not
    // resolved.
    if (hasSeparateAudio(clip)
        && !addMountedFiles(spaces, data.audioEssence(), option, paths.audioPaths,
            "MountUtils::mountedFilePath: no local path and media space not mounted for audio track", clipName))
        return {};
    if (hasSeparateData(clip)
        && !addMountedFiles(spaces, data.dataEssence(), option, paths.dataPaths,
            "MountUtils::mountedFilePath: no local path and media space not mounted for data track", clipName))
        return {};
    return paths;
}

ResolvedClipPaths resolvedClipProxyPathsIfAvailable(const Qorm::ClipPtr &clip, Option option)
{
    ResolvedClipPaths paths = resolvedClipPaths(clip, option);
    // The clip is tested again because resolvedClipPaths accepts a null one and returns an empty
    // result.
    const QString proxy = clip ? clip->localProxyFile() : QString();
    if (!proxy.isEmpty()) {
        // The proxy takes the video's place even when nothing else was resolved. Two audio paths
        // become two entries of the proxy, an empty audio list stays empty, and the data paths
        // keep their files.
        paths.videoPath = proxy;
        for (QString &audio : paths.audioPaths)
            audio = proxy;
    }
    return paths;
}

} // namespace MountUtils
