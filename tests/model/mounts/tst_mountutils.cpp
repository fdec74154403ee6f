/*
 * Checks how a media space and a file's location on it become a path on this computer, with plain
 * folders standing for mounted volumes. init() points the settings at a fresh mount root and
 * cleanup() takes everything away again, so no test sees another's volumes. The tests build
 * spaces, locations and clips with the helpers, create just the folders and files a case needs,
 * and compare the path that MountUtils answers. MountedOnly asks for a file that is there,
 * ConstructExpected also for the place where it would be. Calls given only a record or a clip get
 * their spaces from the function installed in MediaSpaceProvider.
 */
#include "model/mounts/MediaSpaceProvider.h"
#include "model/mounts/MountUtils.h"
#include "model/users/User.h"

#include "util/settings/Settings.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qorm;

// Lets the option be a test data column, which addColumn and QFETCH need a metatype for.
Q_DECLARE_METATYPE(MountUtils::Option)

namespace {

// Writes to the memory store only, so the settings kept on the computer stay as they are.
void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

// The name is what locations refer to, and the share is the folder name under the mount root. A
// space ("A", "share-a") therefore has its files in volumes/share-a.
MediaSpaceData velmorantSpace(const QString &name, const QString &share)
{
    MediaSpaceData space;
    space.setName(name);
    space.setType(SpaceTypeVelmorant);
    VelmorantCredentials credentials;
    credentials.smbShare = share;
    credentials.username = QStringLiteral("vel-user");
    space.setVelmorantCredentials(credentials);
    return space;
}

MediaSpaceData localSpace(const QString &name, const QString &folder)
{
    MediaSpaceData space;
    space.setName(name);
    space.setType(SpaceTypeLocal);
    space.setLocalPath(folder);
    return space;
}

// Both numbers are the same in each location, so tests tell locations apart by space name, path
// and user name alone.
LocationData location(const QString &spaceName, const QString &userPath, const QString &userName = QString())
{
    return LocationData(7, 11, spaceName, QUuid(), userName, userPath, false, QDateTime(), QVariant());
}

// An essence whose file has the id, one location on the space and, when given, a local copy.
template<class Essence>
Essence essence(int fileId, const QString &spaceName, const QString &userPath, const QString &localPath = QString())
{
    // The file id decides whether tracks belong together: an audio track with the video's id lies
    // in the video file and is not separate.
    FileData file;
    file.setFileID(fileId);
    FileLocationData fileLocation(file);
    // An empty space name leaves the essence with no location at all, so only its local copy can
    // be found.
    if (!spaceName.isEmpty())
        fileLocation.setMediaSpaceLocations({location(spaceName, userPath)});
    if (!localPath.isEmpty())
        fileLocation.setLocalFile(QFileInfo(localPath));
    Essence result;
    result.setFileLocationData(fileLocation);
    return result;
}

ClipPtr clip(
    const QList<VideoEssenceData> &video, const QList<AudioEssenceData> &audio, const QList<DataEssenceData> &data = {})
{
    ClipData record;
    // The warnings about a clip end in this name, and the tests compare it.
    record.metaData().setClipName(QStringLiteral("Interview"));
    record.setVideoEssence(video);
    record.setAudioEssence(audio);
    record.setDataEssence(data);
    return ClipPtr(new Clip(record, false));
}

} // namespace

// Volumes are folders under a temporary mount root; the mount table is empty.
class TestMountUtils : public QObject
{
    Q_OBJECT

private:
    // Made once and shared by all tests of the object. cleanup() deletes the folder itself, and
    // init() makes it again at the same path.
    QTemporaryDir m_dir;
    QString m_root;

    // Also takes a path below a volume, as in "share-a/clips/a.mov".
    QString volume(const QString &name) const { return QDir(m_root).filePath(name); }
    void makeFile(const QString &path)
    {
        // Creates the volume folder along the way, so making a file also mounts its share. A
        // failing QVERIFY leaves only this helper, and the calling test goes on with the failure
        // recorded.
        QVERIFY(QFileInfo(path).dir().mkpath("."));
        QVERIFY(writeFile(path, "media"));
    }

private slots:
    void init();
    void cleanup();
    void shareNamesByType_data();
    void shareNamesByType();
    void volumeNamesMatchExactly_data();
    void volumeNamesMatchExactly();
    void isisMatchesBothVolumeForms_data();
    void isisMatchesBothVolumeForms();
    void fileOnMountedSpace();
    void missingFileAnswersTheExpectedPathOnlyWhenAsked();
    void laterUnresolvedPairGivesTheExpectedPath();
    void otherUsersAvidFoldersCarryTheirName();
    void locationPathsStayOnTheirVolume_data();
    void locationPathsStayOnTheirVolume();
    void unsafeShareNamesAreRefused_data();
    void unsafeShareNamesAreRefused();
    void recordFormsUseTheProvidedSpaces();
    void volumesAreLookedForAtEachCall();
    void clipWithLocalVideoNeedsNoVolume();
    void clipOnMountedSpace();
    void separateTracksResolveOnTheirSpaces_data();
    void separateTracksResolveOnTheirSpaces();
    void proxyStandsInForVideoAndAudio();
    void uncPathNeedsAServer();
    void localDirectorySpaceIsItsFolder_data();
    void localDirectorySpaceIsItsFolder();
};

void TestMountUtils::init()
{
    QVERIFY(m_dir.isValid());
    m_root = QDir(m_dir.path()).filePath("volumes");
    QVERIFY(QDir().mkpath(m_root));
    setSetting("mediaspaces/mount-root", m_root);
    // An empty table gives the lookup no entries from this computer, so real mounts cannot
    // influence the results.
    const QString table = QDir(m_dir.path()).filePath("mountinfo");
    QVERIFY(writeFile(table, QByteArray()));
    setSetting("mediaspaces/mount-table", table);
    // Folders of this user keep their plain name, while those of others carry the user's name. The
    // Avid folder tests depend on it.
    User::current().setUserName(QStringLiteral("editor"));
}

void TestMountUtils::cleanup()
{
    setSetting("mediaspaces/mount-root", QVariant());
    setSetting("mediaspaces/mount-table", QVariant());
    // A provider must not outlive its test: the one in clipWithLocalVideoNeedsNoVolume refers to a
    // local variable that is gone by now.
    MountUtils::MediaSpaceProvider::install({});
    QDir(m_dir.path()).removeRecursively();
}

void TestMountUtils::shareNamesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shares");
    QTest::addColumn<QString>("user");

    QTest::newRow("own storage") << int(SpaceTypeVelmorant) << QStringList {"vel-share"} << "vel-user";
    QTest::newRow("smb") << int(SpaceTypeSmb) << QStringList {"smb-share"} << "smb-user";
    // This type has two possible volume names, the workspace alone and the workspace with the
    // host. The doubled backslashes stand for two real ones: Work (\\isis-host).
    QTest::newRow("isis") << int(SpaceTypeIsis) << QStringList {"Work", "Work (\\\\isis-host)"} << "isis-user";
    QTest::newRow("object matrix") << int(SpaceTypeObjectMatrix) << QStringList() << "om-user";
    QTest::newRow("azure smb") << int(SpaceTypeAzureSmb) << QStringList {"az-share"} << "az-user";
    // The test does set an nfs share, but the type yields neither a share name nor a user name.
    QTest::newRow("nfs") << int(SpaceTypeNfs) << QStringList() << "";
    QTest::newRow("s3") << int(SpaceTypeS3) << QStringList() << "";
}

void TestMountUtils::shareNamesByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, shares);
    QFETCH(QString, user);

    MediaSpaceData space;
    space.setName(QStringLiteral("Space"));
    space.setType(MediaSpaceType(type));
    // The credentials of several types are filled in together, each with its own prefix, so
    // reading those of the wrong type shows up as a wrong name.
    AllCredentials &c = space.credentials();
    c.velmorant.smbShare = QStringLiteral("vel-share");
    c.velmorant.username = QStringLiteral("vel-user");
    c.smb.share = QStringLiteral("smb-share");
    c.smb.username = QStringLiteral("smb-user");
    c.isis.workspace = QStringLiteral("Work");
    c.isis.virtualName = QStringLiteral("isis-host");
    c.isis.username = QStringLiteral("isis-user");
    c.objectMatrix.username = QStringLiteral("om-user");
    c.azureSmb.share = QStringLiteral("az-share");
    c.azureSmb.username = QStringLiteral("az-user");
    c.nfs.share = QStringLiteral("nfs-share");

    QCOMPARE(MountUtils::shareNamesForTests(space), shares);
    QCOMPARE(MountUtils::userNameForTests(space), user);

    // Every share name mounts the space; a type without share names never is.
    for (const QString &share : shares)
        QVERIFY(QDir(m_root).mkpath(share));
    // This folder exists so that the nfs row is a real check: the space counts as not mounted
    // because its type has no share names, not because the volume is lacking.
    QVERIFY(QDir(m_root).mkpath("nfs-share"));
    QCOMPARE(MountUtils::isLocallyMounted(space), !shares.isEmpty());
}

void TestMountUtils::volumeNamesMatchExactly_data()
{
    QTest::addColumn<QString>("volumeName");
    QTest::addColumn<bool>("found");

    QTest::newRow("same name") << "Media" << true;
    QTest::newRow("other case") << "media" << false;
    QTest::newRow("longer name") << "Media2" << false;
    QTest::newRow("hidden") << ".Media" << false;
}

void TestMountUtils::volumeNamesMatchExactly()
{
    QFETCH(QString, volumeName);
    QFETCH(bool, found);

    QVERIFY(QDir(m_root).mkpath(volumeName));
    // The directory is an output that may be written only when a volume is found, so this start
    // value must survive the other rows.
    QDir directory(QStringLiteral("/untouched"));
    QCOMPARE(MountUtils::localDir(directory, {"Media"}, QStringLiteral("someone")), found);
    QCOMPARE(directory.absolutePath(), found ? volume("Media") : QString("/untouched"));
    QCOMPARE(MountUtils::isLocallyMounted(velmorantSpace("Space", "Media")), found);
}

void TestMountUtils::isisMatchesBothVolumeForms_data()
{
    QTest::addColumn<QString>("volumeName");

    QTest::newRow("workspace") << "Work";
    QTest::newRow("workspace and host") << "Work (\\\\isis-host)";
}

void TestMountUtils::isisMatchesBothVolumeForms()
{
    QFETCH(QString, volumeName);

    MediaSpaceData space;
    space.setName(QStringLiteral("Isis"));
    space.setType(SpaceTypeIsis);
    space.credentials().isis.workspace = QStringLiteral("Work");
    space.credentials().isis.virtualName = QStringLiteral("isis-host");
    // Asked before the volume exists, to show that the later true comes from the folder made next.
    QVERIFY(!MountUtils::isLocallyMounted(space));

    makeFile(QDir(volume(volumeName)).filePath("clip.mxf"));
    QVERIFY(MountUtils::isLocallyMounted(space));
    // The path follows the volume form that is really there, so the second row keeps the host in
    // its folder name.
    QCOMPARE(MountUtils::absoluteFilePath(space, "clip.mxf"), QDir(volume(volumeName)).filePath("clip.mxf"));
    QCOMPARE(MountUtils::mountedFilePath({space}, {location("Isis", "clip.mxf")}, MountUtils::MountedOnly),
        QDir(volume(volumeName)).filePath("clip.mxf"));
}

void TestMountUtils::fileOnMountedSpace()
{
    makeFile(volume("share-a/clips/a.mov"));
    makeFile(volume("share-b/clips/b.mov"));
    const QList<MediaSpaceData> spaces {velmorantSpace("A", "share-a"), velmorantSpace("B", "share-b")};

    // Locations of other spaces are passed over; spaces are tried in their order.
    QCOMPARE(MountUtils::mountedFilePath(
                 spaces, {location("C", "clips/a.mov"), location("B", "clips/b.mov")}, MountUtils::MountedOnly),
        volume("share-b/clips/b.mov"));
    // Both files exist and the location on B comes first, yet A wins because it is the first
    // space.
    QCOMPARE(MountUtils::mountedFilePath(
                 spaces, {location("B", "clips/b.mov"), location("A", "clips/a.mov")}, MountUtils::MountedOnly),
        volume("share-a/clips/a.mov"));
    // Space names are compared exactly.
    QCOMPARE(
        MountUtils::mountedFilePath(spaces, {location("a", "clips/a.mov")}, MountUtils::ConstructExpected), QString());
}

void TestMountUtils::missingFileAnswersTheExpectedPathOnlyWhenAsked()
{
    // The volume is mounted but the file is never made, so the two options must differ.
    QVERIFY(QDir(m_root).mkpath("share-a"));
    const QList<MediaSpaceData> spaces {velmorantSpace("A", "share-a")};
    const QList<LocationData> locations {location("A", "clips/gone.mov")};

    QCOMPARE(MountUtils::mountedFilePath(spaces, locations, MountUtils::MountedOnly), QString());
    QCOMPARE(MountUtils::mountedFilePath(spaces, locations, MountUtils::ConstructExpected),
        volume("share-a/clips/gone.mov"));

    // The same for a space that is not mounted at all.
    const QList<MediaSpaceData> unmounted {velmorantSpace("U", "share-u")};
    QCOMPARE(MountUtils::mountedFilePath(unmounted, {location("U", "x/y.mov")}, MountUtils::MountedOnly), QString());
    // The expected path is put together from mount root, share name and location path, without
    // looking at the disk for the volume.
    QCOMPARE(MountUtils::mountedFilePath(unmounted, {location("U", "x/y.mov")}, MountUtils::ConstructExpected),
        volume("share-u/x/y.mov"));
}

void TestMountUtils::laterUnresolvedPairGivesTheExpectedPath()
{
    // Nothing is mounted, so each pair stays unresolved and the last one tried gives the answer.
    // The outer order is that of the spaces: A with a1.mov, A with a2.mov, then B with b1.mov,
    // which is the result.
    const QList<MediaSpaceData> spaces {velmorantSpace("A", "share-a"), velmorantSpace("B", "share-b")};
    const QList<LocationData> locations {location("B", "b1.mov"), location("A", "a1.mov"), location("A", "a2.mov")};
    QCOMPARE(MountUtils::mountedFilePath(spaces, locations, MountUtils::ConstructExpected), volume("share-b/b1.mov"));
    // With space A alone the last pair is the second location on A, hence a2.mov.
    QCOMPARE(MountUtils::mountedFilePath(spaces.mid(0, 1), locations, MountUtils::ConstructExpected),
        volume("share-a/a2.mov"));
}

void TestMountUtils::otherUsersAvidFoldersCarryTheirName()
{
    // The location says folder 1 and user other, but on disk that user's folder is other_1.
    makeFile(volume("share-a/Avid MediaFiles/MXF/other_1/v.mxf"));
    const QList<MediaSpaceData> spaces {velmorantSpace("A", "share-a")};
    QCOMPARE(MountUtils::mountedFilePath(
                 spaces, {location("A", "Avid MediaFiles/MXF/1/v.mxf", "other")}, MountUtils::MountedOnly),
        volume("share-a/Avid MediaFiles/MXF/other_1/v.mxf"));
    // For the current user the folder stays plain 1. Only other_1 exists, so nothing is found.
    QCOMPARE(MountUtils::mountedFilePath(
                 spaces, {location("A", "Avid MediaFiles/MXF/1/v.mxf", "editor")}, MountUtils::MountedOnly),
        QString());
}

void TestMountUtils::locationPathsStayOnTheirVolume_data()
{
    QTest::addColumn<QString>("userPath");
    QTest::addColumn<MountUtils::Option>("option");

    // The files named here all exist, outside the volume.
    for (const auto &option : {MountUtils::MountedOnly, MountUtils::ConstructExpected}) {
        // Keeps the row names apart, since each path is added once for each option.
        const QByteArray suffix = option == MountUtils::MountedOnly ? " mounted only" : " expected";
        QTest::newRow("parent" + suffix) << "../secret.mov" << option;
        // Goes into clips, up to share-a and up again to the mount root, so it has to be judged by
        // where it ends and not by how it begins.
        QTest::newRow("parent inside" + suffix) << "clips/../../secret.mov" << option;
        QTest::newRow("other volume" + suffix) << "../share-b/b.mov" << option;
        // Built from m_dir because QtTest calls this function before init(), so m_root may still
        // be empty here.
        QTest::newRow("absolute" + suffix) << m_dir.path() + "/volumes/secret.mov" << option;
        QTest::newRow("root" + suffix) << "/" << option;
        // An empty path, like "." below, would mean the volume folder itself, which is not a file
        // on it.
        QTest::newRow("empty" + suffix) << "" << option;
        QTest::newRow("dot" + suffix) << "." << option;
    }
}

void TestMountUtils::locationPathsStayOnTheirVolume()
{
    QFETCH(QString, userPath);
    QFETCH(MountUtils::Option, option);

    // Lies beside the share, directly in the mount root. Since the file exists, an empty answer
    // can only come from the path being refused.
    makeFile(volume("secret.mov"));
    makeFile(volume("share-b/b.mov"));
    // The clips folder must exist so that the row going through it could really be followed on
    // disk.
    QVERIFY(QDir(m_root).mkpath("share-a/clips"));
    const QList<MediaSpaceData> spaces {velmorantSpace("A", "share-a")};

    MessageCapture capture;
    // Even ConstructExpected, which otherwise answers for files that are missing, gives nothing
    // for these paths.
    QCOMPARE(MountUtils::mountedFilePath(spaces, {location("A", userPath)}, option), QString());
    QCOMPARE(MountUtils::absoluteFilePath(spaces.first(), "../secret.mov"), QString());
}

void TestMountUtils::unsafeShareNamesAreRefused_data()
{
    QTest::addColumn<QString>("share");

    QTest::newRow("parent") << "..";
    // Leads out of the mount root and straight back into it, and is refused all the same.
    QTest::newRow("parent of other") << "../volumes";
    QTest::newRow("nested") << "share-a/clips";
    // Would come down to share-a, a volume that exists, but the name is judged as written.
    QTest::newRow("up and down") << "share-a/../share-a";
    // A folder of this very name is made in the test, so the refusal rests on the two dots in the
    // name.
    QTest::newRow("dots in name") << "share..a";
    // "." would be the mount root itself; a blank name names no share.
    QTest::newRow("dot") << ".";
    QTest::newRow("blank") << " ";
}

void TestMountUtils::unsafeShareNamesAreRefused()
{
    QFETCH(QString, share);

    makeFile(volume("share-a/clips/a.mov"));
    // Would be found if "." were taken as a share, because the mount root would then be the
    // volume.
    makeFile(volume("clips/a.mov"));
    makeFile(volume("share..a/clips/a.mov"));
    const MediaSpaceData space = velmorantSpace("A", share);

    MessageCapture capture;
    QVERIFY(!MountUtils::isLocallyMounted(space));
    QDir directory(QStringLiteral("/untouched"));
    QVERIFY(!MountUtils::localDir(directory, {share}, QString()));
    // A refused name must leave the output directory alone, just like a volume that is not found.
    QCOMPARE(directory.path(), QString("/untouched"));
    QCOMPARE(MountUtils::absoluteFilePath(space, "clips/a.mov"), QString());
    for (const auto &option : {MountUtils::MountedOnly, MountUtils::ConstructExpected})
        QCOMPARE(MountUtils::mountedFilePath({space}, {location("A", "clips/a.mov")}, option), QString());
    // The refusal has to be reported, so a space that stays unmounted can be explained from the
    // log.
    QVERIFY(capture.mentions("refusing share name"));
}

void TestMountUtils::recordFormsUseTheProvidedSpaces()
{
    makeFile(volume("share-a/clips/a.mov"));
    const LocationData there = location("A", "clips/a.mov");
    FileLocationData file;
    // Space B is not among the spaces installed below, so the second location has to be reached
    // for the file to be found.
    file.setMediaSpaceLocations({location("B", "clips/a.mov"), there});

    {
        MessageCapture capture;
        // With no provider there are no spaces to pair the location with, so even the expected
        // path cannot be built. The warning is compared whole, including its two spaces before the
        // path.
        QCOMPARE(MountUtils::mountedFilePath(there, MountUtils::ConstructExpected), QString());
        QCOMPARE(capture.warnings(),
            QStringList {"MountUtils::mountedFilePath: no local path and media space not mounted -  \"clips/a.mov\""});
    }

    MountUtils::MediaSpaceProvider::install([] { return QList<MediaSpaceData> {velmorantSpace("A", "share-a")}; });
    // A new capture, so the warning from the block above is not counted below.
    MessageCapture capture;
    QCOMPARE(MountUtils::mountedFilePath(there, MountUtils::MountedOnly), volume("share-a/clips/a.mov"));
    QCOMPARE(MountUtils::mountedFilePath(file, MountUtils::MountedOnly), volume("share-a/clips/a.mov"));
    QCOMPARE(MountUtils::mountedFilePath(location("A", "clips/none.mov"), MountUtils::MountedOnly), QString());
    // Of the three calls only the one for none.mov warns; finding a file stays silent.
    QCOMPARE(capture.warnings().size(), 1);
}

void TestMountUtils::volumesAreLookedForAtEachCall()
{
    const MediaSpaceData space = velmorantSpace("A", "share-a");
    // The same space object is asked before, during and after the volume exists. An answer kept
    // from an earlier call would fail one of the checks.
    QVERIFY(!MountUtils::isLocallyMounted(space));
    makeFile(volume("share-a/a.mov"));
    QVERIFY(MountUtils::isLocallyMounted(space));
    QCOMPARE(MountUtils::mountedFilePath({space}, {location("A", "a.mov")}, MountUtils::MountedOnly),
        volume("share-a/a.mov"));
    // Takes the whole volume away, not just the file, as unmounting would.
    QVERIFY(QDir(volume("share-a")).removeRecursively());
    QVERIFY(!MountUtils::isLocallyMounted(space));
    QCOMPARE(MountUtils::mountedFilePath({space}, {location("A", "a.mov")}, MountUtils::MountedOnly), QString());
}

void TestMountUtils::clipWithLocalVideoNeedsNoVolume()
{
    const QString local = QDir(m_dir.path()).filePath("local/v.mov");
    const QString audio = QDir(m_dir.path()).filePath("local/a.wav");
    makeFile(local);
    // The spaces are never asked for.
    bool asked = false;
    // Notes that it was called instead of failing at once; the flag is checked after both lookups.
    MountUtils::MediaSpaceProvider::install([&asked] {
        asked = true;
        return QList<MediaSpaceData>();
    });
    // Of the four audio tracks one path remains. The first has the video's file id, the next two
    // share file 2 and count once, and the last has no local copy and is left out. The a.wav file
    // is never made, so its local path is taken over without being looked for.
    const ClipPtr c = clip({essence<VideoEssenceData>(1, "A", "v.mov", local)},
        {essence<AudioEssenceData>(1, "A", "v.mov", local), essence<AudioEssenceData>(2, "A", "a.wav", audio),
            essence<AudioEssenceData>(2, "A", "a.wav", audio), essence<AudioEssenceData>(3, "A", "b.wav")});

    QCOMPARE(MountUtils::resolvedFilePath(c, MountUtils::MountedOnly), local);
    const MountUtils::ResolvedClipPaths paths = MountUtils::resolvedClipPaths(c, MountUtils::MountedOnly);
    QVERIFY(paths.isValid());
    QCOMPARE(paths.videoPath, local);
    QCOMPARE(paths.audioPaths, QStringList {audio});
    QVERIFY(paths.dataPaths.isEmpty());
    QVERIFY(!asked);

    // A null clip is allowed and gives an empty path and invalid paths, whichever option is used.
    QCOMPARE(MountUtils::resolvedFilePath(ClipPtr(), MountUtils::ConstructExpected), QString());
    QVERIFY(!MountUtils::resolvedClipPaths(ClipPtr(), MountUtils::ConstructExpected).isValid());
}

void TestMountUtils::clipOnMountedSpace()
{
    makeFile(volume("share-a/v.mxf"));
    MountUtils::MediaSpaceProvider::install([] { return QList<MediaSpaceData> {velmorantSpace("A", "share-a")}; });
    // A local copy that is gone is passed over.
    const ClipPtr c = clip({essence<VideoEssenceData>(1, "A", "v.mxf", QDir(m_dir.path()).filePath("gone.mxf"))},
        {essence<AudioEssenceData>(1, "A", "v.mxf")});
    // Audio and video have file id 1 in common, so resolvedClipPaths() lists no audio path of its
    // own.
    QVERIFY(!MountUtils::hasSeparateAudio(c));
    QCOMPARE(MountUtils::resolvedFilePath(c, MountUtils::MountedOnly), volume("share-a/v.mxf"));
    QCOMPARE(MountUtils::mountedFilePath(c, MountUtils::MountedOnly), volume("share-a/v.mxf"));
    const MountUtils::ResolvedClipPaths paths = MountUtils::resolvedClipPaths(c, MountUtils::MountedOnly);
    QCOMPARE(paths.videoPath, volume("share-a/v.mxf"));
    QVERIFY(paths.audioPaths.isEmpty());

    const ClipPtr elsewhere = clip({essence<VideoEssenceData>(1, "B", "v.mxf")}, {});
    MessageCapture capture;
    QCOMPARE(MountUtils::resolvedFilePath(elsewhere, MountUtils::MountedOnly), QString());
    QVERIFY(!MountUtils::resolvedClipPaths(elsewhere, MountUtils::MountedOnly).isValid());
    // One warning for each of the two calls, and both name the clip.
    QCOMPARE(capture.warnings().size(), 2);
    QVERIFY(capture.warnings().first().endsWith("\"Interview\""));
}

void TestMountUtils::separateTracksResolveOnTheirSpaces_data()
{
    QTest::addColumn<bool>("secondAudioThere");
    QTest::addColumn<bool>("dataThere");
    QTest::addColumn<QString>("warning");

    QTest::newRow("all there") << true << true << "";
    // Tracks are counted from 0, so the second audio file is track 1.
    QTest::newRow("second audio missing") << false << true << "for audio track 1 \"Interview\"";
    QTest::newRow("data missing") << true << false << "for data track 0 \"Interview\"";
}

void TestMountUtils::separateTracksResolveOnTheirSpaces()
{
    QFETCH(bool, secondAudioThere);
    QFETCH(bool, dataThere);
    QFETCH(QString, warning);

    makeFile(volume("share-a/v.mxf"));
    makeFile(volume("share-a/a1.mxf"));
    if (secondAudioThere)
        makeFile(volume("share-a/a2.mxf"));
    if (dataThere)
        makeFile(volume("share-a/d.mxf"));
    MountUtils::MediaSpaceProvider::install([] { return QList<MediaSpaceData> {velmorantSpace("A", "share-a")}; });
    const ClipPtr c = clip({essence<VideoEssenceData>(1, "A", "v.mxf")},
        {essence<AudioEssenceData>(2, "A", "a1.mxf"), essence<AudioEssenceData>(3, "A", "a2.mxf")},
        {essence<DataEssenceData>(4, "A", "d.mxf")});
    QVERIFY(MountUtils::hasSeparateAudio(c));
    QVERIFY(MountUtils::hasSeparateData(c));

    MessageCapture capture;
    const MountUtils::ResolvedClipPaths paths = MountUtils::resolvedClipPaths(c, MountUtils::MountedOnly);
    if (warning.isEmpty()) {
        QVERIFY(paths.isValid());
        QCOMPARE(paths.videoPath, volume("share-a/v.mxf"));
        // The audio paths keep the order of the tracks.
        QCOMPARE(paths.audioPaths, (QStringList {volume("share-a/a1.mxf"), volume("share-a/a2.mxf")}));
        QCOMPARE(paths.dataPaths, QStringList {volume("share-a/d.mxf")});
        return;
    }
    // The result is all or nothing: one missing track empties the video path too, although v.mxf
    // was found.
    QVERIFY(paths.videoPath.isEmpty() && paths.audioPaths.isEmpty() && paths.dataPaths.isEmpty());
    // The last warning must name the track that failed; on failure all captured warnings are
    // printed.
    QVERIFY2(capture.warnings().last().endsWith(warning), qPrintable(capture.warnings().join('\n')));
}

void TestMountUtils::proxyStandsInForVideoAndAudio()
{
    const QString local = QDir(m_dir.path()).filePath("local/v.mov");
    makeFile(local);
    // No essence has a location, and only the video file exists. The audio and data paths are just
    // names that must be passed through.
    const ClipPtr c = clip({essence<VideoEssenceData>(1, "", "", local)},
        {essence<AudioEssenceData>(2, "", "", "/a/1.wav"), essence<AudioEssenceData>(3, "", "", "/a/2.wav"),
            essence<AudioEssenceData>(4, "", "", "/a/3.wav")},
        {essence<DataEssenceData>(5, "", "", "/d/1.bin")});
    // Without a proxy the call falls back to the clip's own files.
    QCOMPARE(MountUtils::resolvedClipProxyPathsIfAvailable(c, MountUtils::MountedOnly).videoPath, local);

    c->setLocalProxyFilePath(QStringLiteral("/proxies/v.mp4"));
    const MountUtils::ResolvedClipPaths paths
        = MountUtils::resolvedClipProxyPathsIfAvailable(c, MountUtils::MountedOnly);
    QCOMPARE(paths.videoPath, QString("/proxies/v.mp4"));
    // The proxy takes the place of each separate audio track, so three tracks give its path three
    // times. That keeps one entry per track.
    QCOMPARE(paths.audioPaths, (QStringList {"/proxies/v.mp4", "/proxies/v.mp4", "/proxies/v.mp4"}));
    // Data is not in the proxy, so it still comes from the original file.
    QCOMPARE(paths.dataPaths, QStringList {"/d/1.bin"});
}

void TestMountUtils::uncPathNeedsAServer()
{
    MediaSpaceData withServer = velmorantSpace("A", "share-a");
    // The credentials are a copy, so the added server takes effect only once they are set on the
    // space again.
    VelmorantCredentials credentials = withServer.velmorantCredentials();
    credentials.servers << Util::ServerInfo(QHostAddress(QStringLiteral("10.0.0.5")));
    withServer.setVelmorantCredentials(credentials);
    MountUtils::MediaSpaceProvider::install([withServer] {
        return QList<MediaSpaceData> {velmorantSpace("B", "share-b"), withServer};
    });

    const ClipPtr c = clip({essence<VideoEssenceData>(1, "B", "b.mxf")}, {});
    ClipData record = c->clipData();
    // The same clip with a second location. Space B comes first in both lists but has no server,
    // so it has to be passed over for A.
    record.videoEssence().first().fileLocationData().setMediaSpaceLocations(
        {location("B", "b.mxf"), location("A", "Avid MediaFiles/MXF/1/a.mxf", "other")});
    const ClipPtr both(new Clip(record, false));
    // The path is made of the server address, the share and the location path. The user "other" is
    // not the current one, so folder 1 becomes other_1 here as well.
    QCOMPARE(MountUtils::uncFilePath(both), QString("/UNC/10.0.0.5/share-a/Avid MediaFiles/MXF/other_1/a.mxf"));

    MessageCapture capture;
    // The clip lies only on B, and without a server there is no path to give, only a warning.
    QCOMPARE(MountUtils::uncFilePath(c), QString());
    QCOMPARE(capture.warnings(), QStringList {"MountUtils::uncFilePath: valid space for \"Interview\""});
}

void TestMountUtils::localDirectorySpaceIsItsFolder_data()
{
    QTest::addColumn<QString>("folder"); // under the temporary folder; empty for none
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("mounted"); // the file found, under the temporary folder
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder here") << "local/media" << true << "local/media/clips/a.mov"
                                 << "local/media/clips/a.mov";
    // A folder that is absent still gives an expected path, just as an unmounted share does.
    QTest::newRow("folder not here") << "local/media" << false << ""
                                     << "local/media/clips/a.mov";
    // The folder is made, but a relative path does not say where it lies, so it gives nothing
    // under either option.
    QTest::newRow("relative folder") << "relative" << true << ""
                                     << "";
    QTest::newRow("no folder") << "" << false << ""
                               << "";
}

// A local directory space is its folder where that folder is on this computer, and nothing is
// looked for under the mount root.
void TestMountUtils::localDirectorySpaceIsItsFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, made);
    QFETCH(QString, mounted);
    QFETCH(QString, expected);
    const QDir temporary(m_dir.path());
    // The word "relative" is passed on as it stands, an empty folder stays empty, and other values
    // become absolute paths under the temporary folder.
    const QString path = folder.isEmpty()     ? QString()
        : folder == QLatin1String("relative") ? folder
                                              : temporary.filePath(folder);
    // Only the place where the file is made is turned into an absolute path; the space itself
    // keeps the relative text.
    if (made)
        makeFile(QDir(QDir::isAbsolutePath(path) ? path : temporary.filePath(path)).filePath("clips/a.mov"));
    // A share of the same name under the mount root is no local directory's folder.
    makeFile(volume("media/clips/a.mov"));
    const QList<MediaSpaceData> spaces {localSpace("L", path)};
    const QList<LocationData> locations {location("L", "clips/a.mov")};

    // Empty has to stay empty, because filePath("") would give the temporary folder itself and not
    // "no path".
    const auto under
        = [&](const QString &relative) { return relative.isEmpty() ? QString() : temporary.filePath(relative); };
    QCOMPARE(MountUtils::mountedFilePath(spaces, locations, MountUtils::MountedOnly), under(mounted));
    QCOMPARE(MountUtils::mountedFilePath(spaces, locations, MountUtils::ConstructExpected), under(expected));
    QCOMPARE(MountUtils::isLocallyMounted(spaces.first()), !mounted.isEmpty());
    MessageCapture capture;
    // From local/media this would lead up to the temporary folder, so the rule that a path stays
    // below its volume holds for local folders too.
    QCOMPARE(MountUtils::absoluteFilePath(spaces.first(), "../../secret.mov"), QString());
}

QTEST_GUILESS_MAIN(TestMountUtils)
#include "tst_mountutils.moc"
