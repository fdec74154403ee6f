/*
 * Checks how an AssetEntry presents clips, files, images and sequences: its values, equality,
 * copying, local availability, opening, revealing and thumbnails. Small builders turn plain specs
 * into records and live assets, and the tests wrap those in entries and compare what the getters
 * return. Services, launcher and URL handler are replaced once for the whole run, while the mount
 * root, the media spaces and the recorded calls are set afresh for each test row. Calls that would
 * reach the desktop end up in m_launcher or m_catcher, where the tests read them back.
 */
#include "FixtureResources.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestFilesService.h"
#include "TestHelpers.h"
#include "TestMetadataService.h"

#include "FakeLauncher.h"
#include "model/entries/AssetEntry.h"
#include "model/entries/DesktopLauncher.h"
#include "model/mounts/MediaSpaceProvider.h"
#include "model/sequences/SequenceEntry.h"
#include "model/users/User.h"
#include "services/metadata/QormAPI.h"
#include "util/filetypes/FileType.h"
#include "util/settings/Settings.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qorm;

namespace {

// Shared by the timecodes that tc() builds, so comparisons and durations in the tests stay at a
// single rate.
const Media::FrameRate Rate25(Media::FrameRate::Rate25);

// Fixes the hour at 10 and the minute at 0, so tc(4) is ten hours, four seconds and no frames. The
// values are passed on without carrying, so keep seconds below 60 and frames below 25.
Media::Timecode tc(int seconds, int frames = 0)
{
    return Media::Timecode(10, 0, seconds, frames, Rate25);
}

// Writes to the memory store; init() sets the two mount settings through it for each row and
// cleanup() resets them.
void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

// The share is what links a space to a directory under the mount root: with space "A" on
// "share-a", the user path "clips/a.mov" is expected at share-a/clips/a.mov below m_root.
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

// The user path holds both directory and file name: "clips/a.mov" later shows up as the directory
// "clips/". Pass the same file id here as to fileRecord() when the location belongs to that
// record.
LocationData location(const QString &space, const QString &userPath, int fileId = 7)
{
    return LocationData(fileId, 11, space, QUuid(), QString(), userPath, false, QDateTime(), QVariant());
}

// Derives size and dates from the file id, so a test can work out the expected values from the id
// alone. The location lists go in the order online, gone, archive.
FileLocationData fileRecord(int fileId, Util::FileType type, const QList<LocationData> &online,
    const QList<LocationData> &gone = {}, const QList<LocationData> &archive = {},
    const QList<BackupLocationData> &backups = {})
{
    FileData file;
    file.setFileID(fileId);
    file.setType(type);
    // File 9 gets a size of 1009, file 3 a size of 1003; several tests compare these numbers
    // directly.
    file.setFileSize(1000 + fileId);
    // The remainder plus one keeps the day between 1 and 28, which exists in February too. File 9
    // is created on 10 January and modified on 10 February, so the two dates cannot be mistaken
    // for each other.
    file.setCreated(QDateTime(QDate(2024, 1, fileId % 28 + 1), QTime(9, 0), Qt::UTC));
    file.setModified(QDateTime(QDate(2024, 2, fileId % 28 + 1), QTime(10, 0), Qt::UTC));
    return FileLocationData(file, online, gone, archive, backups);
}

// Holds the defaults of a complete video clip; a test changes just the members it is about and
// hands the result to makeClip().
struct ClipSpec
{
    QString name = QStringLiteral("Interview");
    QString scene = QStringLiteral("12");
    QString take = QStringLiteral("3");
    QString tape = QStringLiteral("T1");
    QString project = QStringLiteral("Doc");
    bool video = true;
    Media::AspectRatio ratio = Media::AspectRatio(16, 9, Media::AspectRatio::Display);
    Media::FrameSize size = Media::FrameSize(1920, 1080);
    // Lies in space "A", the one init() provides, so the default clip can be found on the volume
    // once a test puts share-a/clips/a.mov there.
    FileLocationData file = fileRecord(1, Util::FileType::mov(), {location("A", "clips/a.mov", 1)});
    // Invalid unless a test sets it, which makes the entry fall back to the file's creation time.
    QDateTime captured;
};

// Builds a live clip from the spec, with either one video essence or one audio essence, never
// both. Each call creates a new object with the same clip id, and equality() relies on that to
// tell identity from content.
ClipPtr makeClip(const ClipSpec &spec)
{
    ClipData record;
    // Other tests depend on this id: changesReachTheRow() stores its record under 40, and
    // debugOutput() expects "Entry clip 40".
    record.setClipID(40);
    record.metaData().setClipName(spec.name);
    record.metaData().setScene(spec.scene);
    record.metaData().setTake(spec.take);
    record.metaData().setCaptured(spec.captured);
    record.capture().setTape(spec.tape);
    record.capture().setProject(spec.project);
    // Size, aspect ratio and timecodes go into the video essence alone. That is why an audio clip
    // made from the same spec reports a frame width of -1 and no valid aspect ratio.
    if (spec.video) {
        VideoEssenceData video;
        video.setFileLocationData(spec.file);
        video.setFrameSize(spec.size);
        video.setDisplayAspectRatio(spec.ratio);
        video.setTimecodeStart(tc(0));
        video.setTimecodeEnd(tc(10));
        record.setVideoEssence({video});
    } else {
        AudioEssenceData audio;
        // The same file record serves both kinds, so file-based values such as the creation time
        // can be compared between a video and an audio clip.
        audio.setFileLocationData(spec.file);
        record.setAudioEssence({audio});
    }
    return ClipPtr(new Clip(record, false));
}

// Two calls give two distinct clips of equal content, not one shared clip.
ClipPtr makeClip()
{
    return makeClip(ClipSpec());
}

FilePtr makeFile(const FileLocationData &record)
{
    return FilePtr(new Qorm::File(record));
}

// The frame size belongs to the image essence, while the file size and dates come from the file
// record.
ImagePtr makeImage(const FileLocationData &record, Media::FrameSize size)
{
    ImageEssenceData essence;
    essence.setFileLocationData(record);
    essence.setFrameSize(size);
    return ImagePtr(new Qorm::Image(essence));
}

// Encodes a picture of one solid colour in memory, ready to be served by m_files. With a single
// colour, a test can recognise the picture from one pixel, even after scaling.
QByteArray png(const QColor &colour, QSize size = QSize(8, 6))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Takes the URLs that QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Emptied by init() before each row, and once more inside the open test between its two
    // halves.
    QList<QUrl> urls;

public slots:
    // Called by name, as the string "handle" passed to QDesktopServices::setUrlHandler(), so it
    // has to remain a slot taking a QUrl. A rename would compile and fail only at run time.
    void handle(const QUrl &url) { urls << url; }
};

// Counts the value changes of the assets it is connected to.
class ChangeCounter : public QObject
{
    Q_OBJECT

public:
    QList<Qorm::Field> fields;

public slots:
    // The parameter is written with its namespace because SLOT(changed(Qorm::Field)) is matched as
    // text against the signature moc records.
    void changed(Qorm::Field field) { fields << field; }
};

// Qt Test runs the private slots: initTestCase() and cleanupTestCase() once around everything,
// init() and cleanup() around each test function and each of its data rows. A slot ending in _data
// supplies the rows for the test of the same name.
class TestAssetEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void emptyEntry();
    void clipValues();
    void fileAndImageValues_data();
    void fileAndImageValues();
    void names_data();
    void names();
    void markerTimes();
    void fileTypes_data();
    void fileTypes();
    void aspectRatioFallback();
    void locationsAndBackups();
    void changesReachTheRow_data();
    void changesReachTheRow();
    void equality_data();
    void equality();
    void copyAndAssignment();
    void localAvailability_data();
    void localAvailability();
    void openHandsOnlyMediaToTheDesktop_data();
    void openHandsOnlyMediaToTheDesktop();
    void exploreToPrefersTheEntrysLocation();
    void exploreToFallsBackToTheFolder();
    void thumbnailIdAskedOnce();
    void smallThumbnail();
    void valueChangedConnections();
    void assetMetaData();
    void debugOutput();

private:
    // Gives the path below the current mount root without creating anything; putFile() does the
    // creating.
    QString volume(const QString &relative) const { return QDir(m_root).filePath(relative); }
    void putFile(const QString &relative);

    // Must stay declared before m_files, whose initialiser takes its address; members are
    // constructed in declaration order and destroyed in reverse.
    TestMetadataService m_service;
    TestFilesService m_files {&m_service};
    // Created in initTestCase(), since it needs the port of the running service. QormAPI is handed
    // a plain pointer, so ownership stays here.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    QTemporaryDir m_dir;
    QString m_root;
    // Installed by address for the whole run, as is m_catcher; both have to outlive their
    // registration, which cleanupTestCase() ends.
    FakeLauncher m_launcher;
    UrlCatcher m_catcher;
};

// Connects the whole process to the local servers and recorders. Both servers have to be running
// before their ports are passed on, and a failed QVERIFY here makes Qt Test skip the tests.
void TestAssetEntry::initTestCase()
{
    FixtureResources::install();
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
    // Takes over the "file" scheme, so QDesktopServices::openUrl() on a local file calls m_catcher
    // and starts no application.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "handle");
    DesktopLauncher::install(&m_launcher);
    User::current().setUserName(QStringLiteral("editor"));
}

// Takes back the registrations that point into this object before its members are destroyed;
// otherwise process-wide state would keep dangling pointers.
void TestAssetEntry::cleanupTestCase()
{
    DesktopLauncher::install(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
    QormAPI::setClientForTesting(nullptr);
}

// Gives each row an empty volume tree, a single media space and blank records, so that no row sees
// files or calls of the one before.
void TestAssetEntry::init()
{
    QVERIFY(m_dir.isValid());
    m_root = QDir(m_dir.path()).filePath("volumes");
    // Recreates the temporary directory as well as the volumes below it, because cleanup() removes
    // the directory itself after each row.
    QVERIFY(QDir().mkpath(m_root));
    setSetting("mediaspaces/mount-root", m_root);
    const QString table = QDir(m_dir.path()).filePath("mountinfo");
    // The mount table is an empty file of the test's own, which keeps the mounts of the machine
    // running the test out of the result.
    QVERIFY(writeFile(table, QByteArray()));
    setSetting("mediaspaces/mount-table", table);
    // Space "A" is the one space provided. Tests use "B" when they need a location whose space is
    // not mounted.
    MountUtils::MediaSpaceProvider::install([] { return QList<MediaSpaceData> {velmorantSpace("A", "share-a")}; });
    m_launcher.fileManagerAnswers = true;
    m_launcher.shown.clear();
    m_launcher.started.clear();
    m_catcher.urls.clear();
    // thumbnailIdAskedOnce() counts requests, so those of earlier rows must not be left in the
    // list.
    m_files.server().clearRequests();
}

// Undoes the settings and the provider of init(), then deletes the files of the row.
void TestAssetEntry::cleanup()
{
    setSetting("mediaspaces/mount-root", QVariant());
    setSetting("mediaspaces/mount-table", QVariant());
    MountUtils::MediaSpaceProvider::install({});
    QDir(m_dir.path()).removeRecursively();
}

// Creates a small file below the mount root. Paths that are to belong to space "A" need the
// "share-a/" prefix. A failing QVERIFY returns from this helper only: the test is marked as
// failed, but its caller carries on.
void TestAssetEntry::putFile(const QString &relative)
{
    const QString path = volume(relative);
    // Creates the file's parent directories, however deep, since writing a file does not create
    // them.
    QVERIFY(QFileInfo(path).dir().mkpath("."));
    QVERIFY(writeFile(path, "media"));
}

// An entry without an asset has to answer each getter with a neutral value and no crash. Note the
// difference between "unknown" frame sizes, which are -1, and the file size and status, which are
// 0.
void TestAssetEntry::emptyEntry()
{
    AssetEntry entry;
    QVERIFY(!entry.isValid());
    QVERIFY(!entry.asset());
    QCOMPARE(entry.getName(), QString());
    QCOMPARE(entry.status(), 0);
    QCOMPARE(entry.fileSize(), qint64(0));
    QCOMPARE(entry.frameWidth(), -1);
    QCOMPARE(entry.frameHeight(), -1);
    QCOMPARE(entry.fileType(), QString());
    QVERIFY(!entry.isAvailableLocally());
    QVERIFY(!entry.captured().isValid());
    QVERIFY(entry.timecodeStart().isNull());
    QVERIFY(entry.duration().isNull());
    QVERIFY(!entry.displayAspectRatio().isValid());
    QVERIFY(entry.mediaSpaces().isEmpty());
    QVERIFY(!entry.primaryFileLocationData().isValid());
    QVERIFY(entry.allFileLocationData().isEmpty());
    // Both actions report failure on an entry without an asset, and neither gets as far as the
    // launcher.
    QVERIFY(!AssetEntry::open(entry));
    QVERIFY(!AssetEntry::exploreTo(entry));
    QVERIFY(m_launcher.shown.isEmpty());
    // The file-type icon of no suffix, with the status column.
    QCOMPARE(entry.getSmallThumb().size(), QSize(33 + 16, 21));

    // A list of clips has no single asset behind it, so the entry counts as not valid and has no
    // name, although both clips are complete.
    AssetEntry group(QList<ClipPtr> {makeClip(), makeClip()});
    QVERIFY(!group.isValid());
    QCOMPARE(group.getName(), QString());
}

// Reads the values of a fully described video clip, then removes the captured time and the video
// essence in turn to reach the fallbacks.
void TestAssetEntry::clipValues()
{
    ClipSpec spec;
    spec.captured = QDateTime(QDate(2023, 5, 6), QTime(7, 8), Qt::UTC);
    const AssetEntry entry(makeClip(spec));
    QVERIFY(entry.isValid());
    QVERIFY(entry.hasValidClip());
    QVERIFY(!entry.hasValidSequence());
    QVERIFY(!entry.isSubclip());
    QCOMPARE(entry.getName(), QString("Interview"));
    QCOMPARE(entry.scene(), QString("12"));
    QCOMPARE(entry.take(), QString("3"));
    QCOMPARE(entry.tape(), QString("T1"));
    QCOMPARE(entry.project(), QString("Doc"));
    QCOMPARE(entry.frameWidth(), 1920);
    QCOMPARE(entry.frameHeight(), 1080);
    QCOMPARE(entry.extension(), QString("mov"));
    QCOMPARE(entry.fileType(), QString("MOV"));
    QCOMPARE(entry.captured(), spec.captured);
    QCOMPARE(entry.modified(), spec.file.fileData().modified());
    QCOMPARE(entry.fileSize(), entry.clip->clipSize());
    QCOMPARE(entry.timecodeStart(), tc(0));
    QCOMPARE(entry.timecodeEnd(), tc(10));
    // Compared with the library's own calculation, so the test states that the end frame is
    // included without repeating a frame count.
    QCOMPARE(entry.duration(), Media::Timecode::inclusiveDuration(tc(0), tc(10)));
    QCOMPARE(entry.displayAspectRatio(), Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    QCOMPARE(entry.mediaSpaces(), QStringList {"A"});
    // The file name is cut from "clips/a.mov" and the closing slash stays.
    QCOMPARE(entry.directories(), QStringList {"clips/"});

    // Without a captured time, the video file's creation stands in; an audio-only clip has no size.
    spec.captured = QDateTime();
    // The default file has id 1, so the expected time is 2 January 2024, 09:00 UTC.
    QCOMPARE(AssetEntry(makeClip(spec)).captured(), spec.file.fileData().created());
    spec.video = false;
    const AssetEntry audio(makeClip(spec));
    QCOMPARE(audio.captured(), spec.file.fileData().created());
    QCOMPARE(audio.frameWidth(), -1);
    QVERIFY(audio.videoCodec().isEmpty());
    QVERIFY(!audio.displayAspectRatio().isValid());
}

// The width column carries the main difference between the kinds: an image has a frame size, a
// plain file reports -1.
void TestAssetEntry::fileAndImageValues_data()
{
    QTest::addColumn<bool>("isImage");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::newRow("image") << true << "png"
                           << "still" << 640;
    QTest::newRow("file") << false << "pdf"
                          << "notes" << -1;
}

// Runs the same checks on an image and on a plain file. Values that belong to clips, such as
// scene, tape and codec, must be empty for both.
void TestAssetEntry::fileAndImageValues()
{
    QFETCH(bool, isImage);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QFETCH(int, width);
    putFile("docs/" + name + "." + extension);
    const FileLocationData record
        = fileRecord(9, Util::FileType::fromSuffix(extension), {location("A", "docs/" + name + "." + extension, 9)});
    const AssetEntry entry
        = isImage ? AssetEntry(makeImage(record, Media::FrameSize(640, 480))) : AssetEntry(makeFile(record));
    QVERIFY(entry.isValid());
    QCOMPARE(entry.hasValidImage(), isImage);
    QCOMPARE(entry.hasValidFile(), !isImage);
    QCOMPARE(entry.extension(), extension);
    QCOMPARE(entry.fileType(), extension.toUpper());
    QCOMPARE(entry.frameWidth(), width);
    QCOMPARE(entry.fileSize(), qint64(1009));
    // Here the modification time serves as captured time, 10 February 2024 for file 9, whereas a
    // clip without one falls back to the creation time.
    QCOMPARE(entry.captured(), record.fileData().modified());
    QCOMPARE(entry.modified(), record.fileData().modified());
    QVERIFY(entry.scene().isEmpty());
    QVERIFY(entry.tape().isEmpty());
    QVERIFY(entry.videoCodec().isEmpty());
    QVERIFY(!entry.displayAspectRatio().isValid());
    QCOMPARE(entry.allFileLocationData().size(), 1);
    QCOMPARE(entry.allFilesOnlineMediaSpaceLocations().size(), 1);
    QCOMPARE(entry.primaryFileLocationData().fileData().fileID(), 9);
    // Accepts an empty name or the file's base name, and nothing else.
    QVERIFY(entry.getName().isEmpty() || entry.getName() == name);
}

// An id of -1 stands for "no log entry". In the last row the entry's own name is therefore passed
// over, and the clip's name is expected.
void TestAssetEntry::names_data()
{
    QTest::addColumn<int>("logEntryID");
    QTest::addColumn<QString>("ownName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("log entry with name") << 5 << "Good take"
                                         << "Good take";
    QTest::newRow("log entry without name") << 5 << ""
                                            << "Interview";
    QTest::newRow("sequence entry over a clip") << -1 << "Piece"
                                                << "Interview";
}

// The entry's own name counts only together with a log entry id above 0 and only when it is not
// empty: id 5 with "Good take" gives "Good take", id 5 with an empty name gives "Interview".
void TestAssetEntry::names()
{
    QFETCH(int, logEntryID);
    QFETCH(QString, ownName);
    QFETCH(QString, expected);
    const AssetEntry entry(makeClip(), logEntryID, ownName, tc(1), tc(2), QString("c"), QString());
    QCOMPARE(entry.getName(), expected);
    QCOMPARE(entry.hasValidLogEntry(), logEntryID > 0);
    // A marker entry shows the clip's name.
    QCOMPARE(AssetEntry(makeClip(), 3, QString("Mark"), tc(4), QColor(Qt::red)).getName(), QString("Interview"));
}

// A marker has a start but no end of its own, so it runs from its timecode to the end of the clip:
// tc(4) to tc(10). A log entry brings both ends, and the clip's range does not matter.
void TestAssetEntry::markerTimes()
{
    const AssetEntry marker(makeClip(), 3, QString("Mark"), tc(4), QColor(Qt::red));
    QVERIFY(marker.hasValidCaptureMarker());
    QCOMPARE(marker.timecodeStart(), tc(4));
    QCOMPARE(marker.timecodeEnd(), tc(10));
    QCOMPARE(marker.duration(), Media::Timecode::inclusiveDuration(tc(4), tc(10)));
    const AssetEntry log(makeClip(), 5, QString("L"), tc(1), tc(2), QString(), QString());
    QCOMPARE(log.duration(), Media::Timecode::inclusiveDuration(tc(1), tc(2)));
}

// Plain files get a descriptive label for the two MXF kinds and for JPEG, while both clip rows
// expect the upper-cased suffix.
void TestAssetEntry::fileTypes_data()
{
    QTest::addColumn<bool>("asClip");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file op-atom") << false << "mxfopatom"
                                  << "mxf (OpAtom)";
    QTest::newRow("file mxf") << false << "mxf"
                              << "mxf (Op1a)";
    // Shows that the label is more than the suffix in capitals, which would be "JPG".
    QTest::newRow("file jpeg") << false << "jpg"
                               << "JPEG";
    QTest::newRow("clip mxf, neither") << true << "mxf"
                                       << "MXF";
    QTest::newRow("clip mov") << true << "mov"
                              << "MOV";
}

void TestAssetEntry::fileTypes()
{
    QFETCH(bool, asClip);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    // A clip's extension comes from its file name; its type here is neither MXF kind.
    const Util::FileType type = asClip ? Util::FileType::mov()
        : suffix == "mxfopatom"        ? Util::FileType::mxfopatom()
                                       : Util::FileType::internalFromSuffix(suffix);
    // The location is named after the suffix, for example "x.mxf", because the clip rows take
    // their extension from there.
    const FileLocationData record = fileRecord(3, type, {location("A", "x." + suffix, 3)});
    if (asClip) {
        ClipSpec spec;
        spec.file = record;
        QCOMPARE(AssetEntry(makeClip(spec)).fileType(), expected);
    } else {
        QCOMPARE(AssetEntry(makeFile(record)).fileType(), expected);
    }
}

// Without a stored ratio, the entry works one out from the frame size: 1440 by 1080 divided by 360
// gives 4:3. A width of 0 allows no ratio, and the result has to be invalid.
void TestAssetEntry::aspectRatioFallback()
{
    ClipSpec spec;
    spec.ratio = Media::AspectRatio(-1, -1, Media::AspectRatio::Display);
    spec.size = Media::FrameSize(1440, 1080);
    QCOMPARE(AssetEntry(makeClip(spec)).displayAspectRatio(), Media::AspectRatio(4, 3, Media::AspectRatio::Display));
    spec.size = Media::FrameSize(0, 1080);
    QVERIFY(!AssetEntry(makeClip(spec)).displayAspectRatio().isValid());
}

// Collects spaces, directories and backups over the online, gone and archived locations of one
// file. Each list must come out without duplicates and in alphabetical order, whatever the order
// of the input.
void TestAssetEntry::locationsAndBackups()
{
    const QList<BackupLocationData> backups {BackupLocationData(TapeBackup, "t", "p", 4, {"LTO1", "LTO2"}),
        BackupLocationData(DiskBackup, "d", "p", 4, {}), BackupLocationData(UnknownBackup, "d", "p", 4, {}),
        BackupLocationData(TapeBackup, "t", "p", 4, {"LTO1"})};
    const FileLocationData record
        = fileRecord(4, Util::FileType::mov(), {location("A", "one/a.mov", 4), location("", "nameless/a.mov", 4)},
            {location("B", "two/a.mov", 4)}, {location("A", "three/a.mov", 4)}, backups);
    const AssetEntry entry(makeFile(record));
    // "A" occurs online and in the archive but is listed once; the location with an empty space
    // name adds no space, though its directory still appears below.
    QCOMPARE(entry.mediaSpaces(), (QStringList {"A", "B"}));
    QCOMPARE(entry.directories(), (QStringList {"nameless/", "one/", "three/", "two/"}));
    // Tape backups are listed by their tape names and a disk backup as "Disk"; the backup of
    // unknown kind adds nothing, and LTO1 appears once though two backups name it.
    QCOMPARE(entry.backups(), (QStringList {"Disk", "LTO1", "LTO2"}));
    QCOMPARE(entry.allFilesOfflineMediaSpaceLocations().size(), 1);
    QCOMPARE(entry.allFilesArchiveMediaSpaceLocations().size(), 1);
}

// Every change of a live asset's stored values moves its revision, so that the row's cached
// values are read again, and is signalled, so that the row is repainted: the row shows the
// stored value, whichever way the change came.
void TestAssetEntry::changesReachTheRow_data()
{
    // Each word selects a branch in the test below. A new row needs its own branch there, because
    // an unknown word would end up in the last one, the first clip case.
    QTest::addColumn<QString>("change");
    QTest::newRow("clip record replaced") << "update";
    QTest::newRow("clip loaded from the service") << "sync";
    QTest::newRow("clip audio essences replaced") << "audio";
    QTest::newRow("clip recording") << "recording";
    QTest::newRow("file record replaced") << "file";
    QTest::newRow("image record replaced") << "image";
    QTest::newRow("sequence renamed") << "rename";
    QTest::newRow("first clip of a sequence replaced") << "first clip";
}

// Wraps one live asset in an entry, reads a value so that it is cached, changes the asset itself
// and reads again through the same entry. A getter that kept its cached value would fail the
// comparison near the end.
void TestAssetEntry::changesReachTheRow()
{
    QFETCH(QString, change);
    ClipSpec spec;
    // The audio row needs a clip without video, so that the modification time it reads is that of
    // the audio file.
    spec.video = change != QLatin1String("audio");
    ClipPtr clip = makeClip(spec);
    FilePtr file = makeFile(fileRecord(3, Util::FileType::mov(), {location("A", "f.mov", 3)}));
    ImagePtr image = makeImage(fileRecord(4, Util::FileType::png(), {location("A", "i.png", 4)}), {64, 48});
    SequencePtr sequence(new Sequence(QList<ClipPtr> {clip}, Sequence::SEQUENCE_CAPTURE));
    const bool ofSequence = change == QLatin1String("rename") || change == QLatin1String("first clip");
    const bool ofFile = change == QLatin1String("file");
    const bool ofImage = change == QLatin1String("image");
    AssetEntry entry;
    if (ofSequence)
        entry = AssetEntry(sequence, 17);
    else if (ofFile)
        entry = AssetEntry(file);
    else if (ofImage)
        entry = AssetEntry(image);
    else
        entry = AssetEntry(clip);
    // The spy has to be attached before the change. A rename is announced by nameChanged, the
    // other changes by valueChanged.
    QObject *signalling = entry.asset().data();
    QSignalSpy told(signalling,
        ofSequence && change == QLatin1String("rename") ? SIGNAL(nameChanged(QString))
                                                        : SIGNAL(valueChanged(Qorm::Field)));
    // Taken after the entry is built and before the change, so that any later increase is due to
    // the change.
    const int revision = entry.asset()->revision();

    // What the row shows, read once so that it is cached, and read again after the change.
    std::function<QVariant()> shown;
    QVariant expected;
    if (change == QLatin1String("update")) {
        shown = [&] { return entry.mediaSpaces(); };
        QCOMPARE(shown(), QVariant(QStringList {"A"}));
        ClipData changed = clip->clipData();
        // Replaces the only location, so the spaces must turn from "A" into "C", with no trace of
        // the earlier value.
        changed.videoEssence().first().fileLocationData().setMediaSpaceLocations({location("C", "c.mov", 1)});
        clip->update(changed);
        expected = QStringList {"C"};
    } else if (change == QLatin1String("sync")) {
        shown = [&] { return entry.scene(); };
        QCOMPARE(shown(), QVariant("12"));
        ClipData stored = clip->clipData();
        stored.metaData().setScene(QStringLiteral("14"));
        // Puts a record with scene "14" into the service under the clip's own id, while the live
        // clip still says "12". The row can change only once syncFromDatabase() has loaded it.
        m_service.put(QStringLiteral("clips"), 40, stored.toJSON(0).toMap());
        // Its callers (getClip, a generator pass) signal; the revision is the load's own.
        QVERIFY(clip->syncFromDatabase());
        expected = QStringLiteral("14");
    } else if (change == QLatin1String("audio")) {
        shown = [&] { return entry.modified(); };
        QCOMPARE(shown(), QVariant(spec.file.fileData().modified()));
        AudioEssenceData audio;
        FileLocationData later = spec.file;
        // Any date other than the 2 February 2024 of file 1 would do; it has to differ from the
        // cached one for the check to mean anything.
        later.fileData().setModified(QDateTime(QDate(2025, 3, 4), QTime(5, 6), Qt::UTC));
        audio.setFileLocationData(later);
        clip->setAudioEssenceData({audio});
        expected = QDateTime(QDate(2025, 3, 4), QTime(5, 6), Qt::UTC);
    } else if (change == QLatin1String("recording")) {
        // Masks out the one status bit that setRecording() is expected to set, so other bits of
        // the status cannot disturb the comparison.
        shown = [&] { return entry.status() & 0x20; };
        QCOMPARE(shown(), QVariant(0));
        clip->setRecording(true);
        expected = 0x20;
    } else if (ofFile || ofImage) {
        // The sizes before the change follow from the ids, 1003 for file 3 and 1004 for image 4;
        // 5000 is out of reach of that formula for such ids.
        shown = [&] { return entry.fileSize(); };
        QCOMPARE(shown(), QVariant(qint64(ofFile ? 1003 : 1004)));
        FileLocationData bigger = fileRecord(ofFile ? 3 : 4, Util::FileType::mov(), {location("A", "g.mov", 3)});
        bigger.fileData().setFileSize(5000);
        if (ofFile) {
            file->update(bigger);
        } else {
            ImageEssenceData essence;
            essence.setFileLocationData(bigger);
            image->update(essence);
        }
        expected = qint64(5000);
    } else if (change == QLatin1String("rename")) {
        shown = [&] { return entry.getName(); };
        // The name before the rename is the sequence's own default, so the test asks only that
        // there is one.
        QVERIFY(!shown().toString().isEmpty());
        sequence->setName(QStringLiteral("Renamed"), false);
        expected = QStringLiteral("Renamed");
    } else {
        // The entry shows the sequence, but the width comes from its first clip. Only the clip is
        // updated here, from 1920 to 1280, and the sequence object is left alone.
        shown = [&] { return entry.frameWidth(); };
        QCOMPARE(shown(), QVariant(1920));
        ClipData changed = clip->clipData();
        changed.videoEssence().first().setFrameSize(Media::FrameSize(1280, 720));
        clip->update(changed);
        expected = 1280;
    }
    QCOMPARE(shown(), expected);
    // A sequence's row follows its first clip by that clip's revision.
    QVERIFY(entry.asset()->revision() > revision || change == QLatin1String("first clip"));
    // Two rows are exempt: loading from the service leaves signalling to the callers, and in the
    // first clip row the spy listens to the sequence while the clip is what changes.
    if (change != QLatin1String("first clip") && change != QLatin1String("sync"))
        QVERIFY(told.count() >= 1);
}

// The numbers are the case labels of the switch in equality(), so rows and cases have to be
// changed together.
void TestAssetEntry::equality_data()
{
    QTest::addColumn<int>("case_");
    QTest::newRow("plain vs log entry 5: not equal") << 0;
    QTest::newRow("same ids, other names and times: equal") << 1;
    QTest::newRow("two clip groups: equal") << 2;
    QTest::newRow("same content, other clip: not equal") << 3;
    QTest::newRow("other project: not equal") << 4;
}

// Entries are compared by asset object and by log entry or project id, not by what they display.
void TestAssetEntry::equality()
{
    QFETCH(int, case_);
    ClipPtr clip = makeClip();
    switch (case_) {
    case 0:
        QVERIFY(AssetEntry(clip) != AssetEntry(clip, 5, QString("a"), tc(1), tc(2), QString(), QString()));
        break;
    case 1:
        // Clip and log entry id agree while name, times, comment and thumbnail id all differ, and
        // the entries are still equal.
        QVERIFY(AssetEntry(clip, 5, QString("a"), tc(1), tc(2), QString(), QString())
            == AssetEntry(clip, 5, QString("b"), tc(3), tc(4), QString("x"), QString("t")));
        break;
    case 2:
        // Groups compare equal even with different clips and a different number of them.
        QVERIFY(AssetEntry(QList<ClipPtr> {clip}) == AssetEntry(QList<ClipPtr> {makeClip(), makeClip()}));
        break;
    case 3:
        // Both clips have id 40 and the same metadata; being separate objects is enough to make
        // the entries unequal.
        QVERIFY(AssetEntry(clip) != AssetEntry(makeClip()));
        break;
    case 4: {
        SequencePtr sequence(new Sequence(QList<ClipPtr> {clip}, Sequence::SEQUENCE_DATABASE));
        // The same sequence under ids 1 and 2 gives two different entries.
        QVERIFY(AssetEntry(sequence, 1) != AssetEntry(sequence, 2));
        QVERIFY(AssetEntry(sequence, 1) == AssetEntry(sequence, 1));
        break;
    }
    }
}

// Pins down which members travel with an entry. Copy construction leaves out the spanned sequence
// and the thumbnail id; assignment leaves the target's own two untouched. Location, space id and
// the invalidated flag are copied, and the results still compare equal.
void TestAssetEntry::copyAndAssignment()
{
    AssetEntry entry(makeClip(), 5, QString("a"), tc(1), tc(2), QString("c"), QString("thumb-id"));
    entry.spannedSequence = SequencePtr(new Sequence(QList<ClipPtr> {entry.clip}, Sequence::SEQUENCE_CAPTURE));
    entry.location = location("A", "clips/a.mov", 1);
    entry.mediaSpaceUUID = QUuid::createUuid();
    entry.invalidated = true;
    const AssetEntry copy(entry);
    QVERIFY(!copy.spannedSequence);
    QVERIFY(copy.thumbnailID.isEmpty());
    QCOMPARE(copy.location.userDirPath(), QString("clips/"));
    QCOMPARE(copy.mediaSpaceUUID, entry.mediaSpaceUUID);
    QVERIFY(copy.invalidated);
    QVERIFY(copy == entry);

    AssetEntry target(makeClip());
    target.thumbnailID = "own";
    target.spannedSequence = entry.spannedSequence;
    // Reads the name before the assignment so that "Interview" is cached; afterwards getName()
    // must give the new entry's "a".
    QCOMPARE(target.getName(), QString("Interview"));
    target = entry;
    QCOMPARE(target.thumbnailID, QString("own"));
    QVERIFY(target.spannedSequence);
    QCOMPARE(target.name, QString("a"));
    QCOMPARE(target.getName(), QString("a"));
    QVERIFY(target == entry);
}

void TestAssetEntry::localAvailability_data()
{
    QTest::addColumn<QString>("space");
    QTest::addColumn<bool>("onVolume");
    QTest::addColumn<bool>("localCopy");
    QTest::addColumn<bool>("expected");
    QTest::newRow("online, mounted") << "A" << true << false << true;
    QTest::newRow("online, on no mounted space") << "B" << false << false << false;
    QTest::newRow("online, space mounted, file missing") << "A" << false << false << false;
    // Space "B" is not mounted and nothing is on the volume, so only the local file can make this
    // row true.
    QTest::newRow("local copy, no lookup") << "B" << false << true << true;
}

// Tests the same record as a clip and as a plain file, which must agree.
void TestAssetEntry::localAvailability()
{
    QFETCH(QString, space);
    QFETCH(bool, onVolume);
    QFETCH(bool, localCopy);
    QFETCH(bool, expected);
    // The share directory exists in each row, so that "file missing" fails for want of the file
    // and not of the directory.
    QVERIFY(QDir(m_root).mkpath("share-a"));
    if (onVolume)
        putFile("share-a/clips/a.mov");
    FileLocationData record = fileRecord(1, Util::FileType::mov(), {location(space, "clips/a.mov", 1)});
    if (localCopy) {
        const QString local = QDir(m_dir.path()).filePath("local.mov");
        QVERIFY(writeFile(local, "media"));
        record.setLocalFile(QFileInfo(local));
    }
    ClipSpec spec;
    spec.file = record;
    QCOMPARE(AssetEntry(makeClip(spec)).isAvailableLocally(), expected);
    QCOMPARE(AssetEntry(makeFile(record)).isAvailableLocally(), expected);
    SequencePtr sequence(new Sequence(QList<ClipPtr> {makeClip(spec)}, Sequence::SEQUENCE_DATABASE));
    // A sequence is not reported as local, even in the rows where its only clip is.
    QVERIFY(!AssetEntry(sequence, 1).isAvailableLocally());
}

// Movies and stills may be opened. Anything that could run as a program is only to be revealed in
// the file manager, and so is a PDF, although it is a document.
void TestAssetEntry::openHandsOnlyMediaToTheDesktop_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("opened");
    QTest::newRow("movie") << "clips/a.mov" << true;
    QTest::newRow("still picture") << "stills/b.jpg" << true;
    QTest::newRow("desktop launcher") << "tools/run.desktop" << false;
    QTest::newRow("shell script") << "tools/run.sh" << false;
    QTest::newRow("no suffix") << "tools/run" << false;
    QTest::newRow("pdf document") << "docs/n.pdf" << false;
}

// open() returns true in both outcomes, so the result alone does not tell opening from revealing;
// the test looks at which recorder received the URL.
void TestAssetEntry::openHandsOnlyMediaToTheDesktop()
{
    QFETCH(QString, relative);
    QFETCH(bool, opened);
    putFile("share-a/" + relative);
    const QString path = volume("share-a/" + relative);
    const FileLocationData record = fileRecord(6, Util::FileType::fromPath(path), {location("A", relative, 6)});
    QVERIFY(AssetEntry::open(AssetEntry(makeFile(record))));
    if (opened) {
        QCOMPARE(m_catcher.urls, QList<QUrl> {QUrl::fromLocalFile(path)});
        QVERIFY(m_launcher.shown.isEmpty());
    } else {
        QVERIFY(m_catcher.urls.isEmpty());
        QCOMPARE(m_launcher.shown, QList<QUrl> {QUrl::fromLocalFile(path)});
    }
    // Holds for all rows: neither opening nor revealing starts a program while the file manager
    // answers.
    QVERIFY(m_launcher.started.isEmpty());

    // A file on no mounted space is neither opened nor revealed.
    m_catcher.urls.clear();
    m_launcher.shown.clear();
    // Typed as a movie, which would be opened if it were found, so the refusal is due to space "B"
    // alone.
    const FileLocationData elsewhere = fileRecord(6, Util::FileType::mov(), {location("B", relative, 6)});
    QVERIFY(!AssetEntry::open(AssetEntry(makeFile(elsewhere))));
    QVERIFY(m_catcher.urls.isEmpty());
    QVERIFY(m_launcher.shown.isEmpty());
}

// Both files exist on the volume, so the choice between them depends on the entry's location and
// not on which one can be found.
void TestAssetEntry::exploreToPrefersTheEntrysLocation()
{
    putFile("share-a/clips/a.mov");
    putFile("share-a/copies/a.mov");
    AssetEntry entry(makeClip());
    QVERIFY(AssetEntry::exploreTo(entry));
    QCOMPARE(m_launcher.shown, QList<QUrl> {QUrl::fromLocalFile(volume("share-a/clips/a.mov"))});
    m_launcher.shown.clear();
    // A copy from the directory model reveals the file where that copy was reached.
    AssetEntry copy(entry);
    // The clip's record knows nothing of "copies/"; the path comes from the entry's location
    // alone.
    copy.location = location("A", "copies/a.mov", 1);
    QVERIFY(AssetEntry::exploreTo(copy));
    QCOMPARE(m_launcher.shown, QList<QUrl> {QUrl::fromLocalFile(volume("share-a/copies/a.mov"))});
    QVERIFY(m_launcher.started.isEmpty());
}

// When the file manager reports failure, the containing folder is opened with xdg-open.
// FakeLauncher calls the callback before showItem() returns, so the results can be checked at once
// without waiting for events.
void TestAssetEntry::exploreToFallsBackToTheFolder()
{
    putFile("share-a/clips/a.mov");
    m_launcher.fileManagerAnswers = false;
    QVERIFY(AssetEntry::exploreTo(AssetEntry(makeClip())));
    QCOMPARE(m_launcher.shown.size(), 1);
    QCOMPARE(m_launcher.started.size(), 1);
    QCOMPARE(m_launcher.started.first().first, QString("xdg-open"));
    QCOMPARE(m_launcher.started.first().second, QStringList {volume("share-a/clips")});
}

// The service does not hold the entry's own id "unknown.png", so the clip's green picture is used.
// The failed id is cleared, and even after the thumbnails are invalidated it is not requested
// again.
void TestAssetEntry::thumbnailIdAskedOnce()
{
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("clip.png"), png(Qt::green));
    ClipPtr clip = makeClip();
    clip->assetData().setThumbnailID(QStringLiteral("clip.png"));
    AssetEntry entry(clip, 5, QString("L"), tc(1), tc(2), QString(), QStringLiteral("unknown.png"));

    // Counts the requests since init() whose path contains the name.
    const auto askedFor = [this](const QString &name) {
        int count = 0;
        for (const TestHttp::Request &request : m_files.server().requests())
            count += request.path.contains(name) ? 1 : 0;
        return count;
    };
    const QPixmap first = entry.getThumb();
    QVERIFY(!first.isNull());
    QCOMPARE(first.toImage().pixelColor(0, 0), QColor(Qt::green));
    QVERIFY(entry.thumbnailID.isEmpty());
    entry.invalidateThumbs();
    QVERIFY(!entry.getThumb().isNull());
    QCOMPARE(askedFor("unknown.png"), 1);

    // A stored picture under the entry's own id wins over the clip's.
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("log.png"), png(Qt::blue));
    // Gives the entry a new id of its own, this time one that the service holds, so blue replaces
    // the clip's green after a single request.
    entry.setThumbnailOverride(QStringLiteral("log.png"));
    QCOMPARE(entry.getThumb().toImage().pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(askedFor("log.png"), 1);

    // A file has no asset thumbnail.
    AssetEntry fileEntry(makeFile(fileRecord(2, Util::FileType::pdf(), {})));
    QVERIFY(fileEntry.getThumb().isNull());
}

// The small picture has a fixed size, whatever the size of its source, here 64 by 36. It is cached
// on its own, apart from the full thumbnail.
void TestAssetEntry::smallThumbnail()
{
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("wide.png"), png(Qt::green, QSize(64, 36)));
    ClipPtr clip = makeClip();
    clip->assetData().setThumbnailID(QStringLiteral("wide.png"));
    AssetEntry marker(clip, 3, QString("M"), tc(4), QColor(255, 0, 255));
    const QPixmap small = marker.getSmallThumb();
    QCOMPARE(small.size(), QSize(33 + 16, 21));
    QCOMPARE(small.toImage().pixelColor(16, 10), QColor(Qt::green));
    // The same picture until the colour changes.
    QCOMPARE(marker.getSmallThumb().cacheKey(), small.cacheKey());
    marker.setColor(QColor(Qt::yellow));
    // A new colour affects only the small picture, so the full thumbnail is kept and need not be
    // fetched again.
    QVERIFY(marker.smallThumb.isNull());
    QVERIFY(!marker.thumb.isNull());
    // A different cache key shows that the picture was drawn anew, just as an equal key above
    // shows it was reused.
    QVERIFY(marker.getSmallThumb().cacheKey() != small.cacheKey());

    // A sequence draws its badge and padlock.
    SequencePtr sequence(new Sequence(QList<ClipPtr> {makeClip()}, Sequence::SEQUENCE_DATABASE));
    AssetEntry sequenceEntry(sequence, 1);
    const QImage picture = sequenceEntry.getSmallThumb().toImage();
    // Samples a pixel near the top left corner, where the badge is expected in the solid colour of
    // its fixture.
    QCOMPARE(picture.pixelColor(1, 1), FixtureResources::colour(":/sequences/sequence_small"));
}

// Connecting to a null target must give exactly one warning and no crash. The capture is created
// before the call so that it can take the message.
void TestAssetEntry::valueChangedConnections()
{
    const AssetEntry entry(makeClip());
    MessageCapture capture;
    entry.connectValueChanged(nullptr, SLOT(changed(Qorm::Field)));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("Entry::connectValueChanged - no target for connection to"));

    // Clip, image and file signals reach the slot until they are disconnected.
    const QList<AssetEntry> entries {entry, AssetEntry(makeFile(fileRecord(2, Util::FileType::pdf(), {}))),
        AssetEntry(makeImage(fileRecord(3, Util::FileType::png(), {}), Media::FrameSize(8, 8)))};
    for (const AssetEntry &one : entries) {
        // A new counter for each entry, so that its list starts empty and counts for one asset
        // kind do not run into the next.
        ChangeCounter counter;
        one.connectValueChanged(&counter, SLOT(changed(Qorm::Field)));
        one.asset()->emitValueChanged(Qorm::FieldComments);
        QCOMPARE(counter.fields, QList<Qorm::Field> {Qorm::FieldComments});
        one.disconnectValueChanged(&counter, SLOT(changed(Qorm::Field)));
        // Emitted again after disconnecting; the count staying at 1 proves that the slot is no
        // longer reached.
        one.asset()->emitValueChanged(Qorm::FieldComments);
        QCOMPARE(counter.fields.size(), 1);
    }
}

// Checks what is gathered for export from a clip and from a plain file. Comments come from the
// asset data in both cases.
void TestAssetEntry::assetMetaData()
{
    ClipPtr clip = makeClip();
    clip->assetData().setComments("clip note");
    const AssetIO::AssetMetaData fromClip = AssetEntry(clip).assetMetaData();
    QCOMPARE(fromClip.primaryFilePath(), clip->primaryFileLocationData().filePath());
    QCOMPARE(fromClip.clip.metaData().clipName(), QString("Interview"));
    QCOMPARE(fromClip.asset.comments(), QString("clip note"));
    QVERIFY(fromClip.logEntries.isEmpty());

    FilePtr file = makeFile(fileRecord(2, Util::FileType::pdf(), {location("A", "d/n.pdf", 2)}));
    file->assetData().setComments("file note");
    const AssetIO::AssetMetaData fromFile = AssetEntry(file).assetMetaData();
    QCOMPARE(fromFile.asset.comments(), QString("file note"));
    // A file has no clip part, which shows as a clip id of -1.
    QCOMPARE(fromFile.clip.clipID(), -1);
}

void TestAssetEntry::debugOutput()
{
    // Prints any streamable value into a string and trims the spaces QDebug inserts. Taking the
    // argument as a generic type lets entries and pointers to entries use their own operators.
    const auto text = [](const auto &value) {
        QString out;
        QDebug debug(&out);
        debug << value;
        return out.trimmed();
    };
    const AssetEntry clipEntry(makeClip());
    QCOMPARE(text(clipEntry), QString("Entry clip 40"));
    QCOMPARE(text(&clipEntry), QString("Entry clip 40"));
    // A null pointer prints nothing, where an empty entry prints the bare word "Entry".
    QCOMPARE(text(static_cast<const AssetEntry *>(nullptr)), QString());
    QCOMPARE(text(AssetEntry()), QString("Entry"));
    QCOMPARE(text(AssetEntry(makeFile(fileRecord(2, Util::FileType::pdf(), {})))), QString("Entry file 2"));
}

// Supplies main() with the application object that the pixmap tests need. The moc file is included
// after it because the classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestAssetEntry)
#include "tst_assetentry.moc"
