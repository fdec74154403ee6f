// Devices, their card assets and the device monitor: finding the device of a path or a root,
// announcing removals before the device goes, and the equality of card file locations.

#include "CardTrees.h"
#include "FatalChild.h"
#include "MessageCapture.h"
#include "interchange/devices/BranchStructure.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceCheckTimer.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/FolderStructure.h"
#include "interchange/devices/UnknownStructure.h"
#include "interchange/devices/VolumeSource.h"
#include "util/app/CommandLineParser.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shows that a device takes its answers from its structure: it behaves like an unknown folder but
// says it is known, has a name and forbids the full search.
class CardStructure : public UnknownStructure
{
public:
    using UnknownStructure::UnknownStructure;
    bool isUnknown() const override { return false; }
    DeviceInfo deviceInfo() const override
    {
        DeviceInfo info;
        info.name = QStringLiteral("Card");
        // A Device built on this structure starts with its full search switched off.
        info.noFullSearch = true;
        return info;
    }
};

// A card whose walk and assets are given as lists: each walked path belongs to the asset its
// group names (all of the group's paths; an empty group is an asset without files). Cards that
// are joinable combine into a branch.
class ScriptedCard : public Structure
{
public:
    // The walk and the groups must use absolute paths, since assetForLocation looks up the
    // location's absolute path. Nothing is read from the disk, so the root need not exist.
    ScriptedCard(const QString &root, const QStringList &walk, const QHash<QString, QStringList> &groups = {},
        bool joinable = false)
        : Structure(QDir(root))
        , m_walk(walk)
        , m_groups(groups)
        , m_joinable(joinable)
    {
    }

    DeviceInfo deviceInfo() const override
    {
        DeviceInfo info;
        // The last part of the root serves as the name, so a test can tell which card leads a
        // branch: /cards/A gives "A".
        info.name = rootDir().dirName();
        return info;
    }
    // Starting again rewinds to the first path, as the walk interface requires; assets() can then
    // be called more than once.
    void startWalk() override { m_at = 0; }
    bool hasNextLocation() const override { return m_at < m_walk.size(); }
    // sharedFromThis works only if a StructurePtr already owns the card, so cards that are walked
    // must be created inside one. The caller checks hasNextLocation first, since at() does not
    // accept an index past the end.
    StructureLocation nextLocation() override { return StructureLocation(sharedFromThis(), m_walk.at(m_at++)); }
    bool hasNextSubStructure() const override { return false; }
    StructurePtr takeSubStructure() override { return StructurePtr(); }
    // A path without a group becomes a single file. Otherwise the group's first path is the video
    // and the rest are its audio: the group A.MXF, A01.WAV, A02.WAV gives one clip with two audio
    // files, whichever of the three is asked for.
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override
    {
        const QString path = location.absolutePath();
        if (!m_groups.contains(path))
            return StructureAssetPtr(new SingleFileStructureAsset(location));
        QList<StructureLocation> audios;
        for (const QString &other : m_groups.value(path))
            audios << StructureLocation(sharedFromThis(), other);
        // An image sequence with no images has no locations at all, which makes it the asset
        // without files that collecting has to drop.
        if (audios.isEmpty())
            return StructureAssetPtr(new ImageSequenceStructureAsset({}, {}, Util::FileType()));
        // Removing the video from the list leaves exactly the audio files for the next line.
        const StructureLocation video = audios.takeFirst();
        return StructureAssetPtr(new SingleClipStructureAsset(video, audios, Util::FileType::mxfopatom()));
    }
    // Returning the card itself is the sign that nothing was combined. A branch comes back only if
    // both cards are joinable and are not the same card; a structure of another class fails the
    // cast and counts as not joinable.
    StructurePtr combine(const StructurePtr &other) override
    {
        const auto *card = dynamic_cast<ScriptedCard *>(other.data());
        if (m_joinable && card && card->m_joinable && card != this)
            return StructurePtr(new BranchStructure(sharedFromThis(), other));
        return sharedFromThis();
    }

private:
    QStringList m_walk;
    QHash<QString, QStringList> m_groups;
    bool m_joinable;
    int m_at = 0;
};

// "clip:" and the paths of a clip, "file:" and the path of a single file, relative to the root.
QStringList describe(const QList<StructureAssetPtr> &assets, const QString &root)
{
    // Turns assets into text that QCOMPARE can show on failure, for instance "clip:A.MXF+A01.WAV".
    // The order of assets and of the paths within one is kept, so the order is tested too.
    QStringList lines;
    for (const StructureAssetPtr &asset : assets) {
        QStringList paths;
        for (const StructureLocation &location : asset->allLocations())
            paths << QDir(root).relativeFilePath(location.absolutePath());
        // Anything that is not a single file is called a clip here, image sequences and spanned
        // clips included.
        const QString kind = dynamic_cast<SingleFileStructureAsset *>(asset.data()) ? "file:" : "clip:";
        lines << kind + paths.join(QLatin1Char('+'));
    }
    return lines;
}

// A card with its clips in CLIP; media anywhere else are single files.
class ClipFolderCard : public SimpleDeviceStructure
{
public:
    using SimpleDeviceStructure::SimpleDeviceStructure;
    DeviceInfo deviceInfo() const override { return DeviceInfo(); }
    // The folder need not exist. simpleCards also asks for media on a root without it.
    QDir videoDir() const override { return QDir(rootDir().filePath(QStringLiteral("CLIP"))); }
    // The pattern separates clips from other files in the folder: in simpleCards A001.MXF becomes
    // a clip and A001.XML beside it does not.
    QStringList videoExts() const override { return {QStringLiteral("*.MXF")}; }
    Util::FileType containerType() const override { return Util::FileType::mxfop1a(); }
};

// A card whose clip data name the clip by its path.
class DescribedCard : public UnknownStructure
{
public:
    using UnknownStructure::UnknownStructure;
    bool isUnknown() const override { return false; }
    // The result is computed from the path alone, without a file on disk. A scan can therefore be
    // recognised as this card's answer to this very path, which the threaded test uses to spot a
    // wrong one.
    Media::FileDataResult clipData(const QString &videoFile) const override
    {
        Media::FileDataResult result;
        result.clipName = videoFile;
        result.frameCount = videoFile.size();
        return result;
    }
};

// Stands in for the system's list of volumes. The list is public so that a test can fill it before
// the monitor exists, without a signal; set() is for changes while a monitor is listening.
class ScriptedVolumes : public VolumeSource
{
public:
    QList<Volume> volumes() override { return list; }
    void set(const QList<Volume> &volumes)
    {
        // Stored before the signal goes out, because a slot that calls volumes() in answer to it
        // must see the new list.
        list = volumes;
        emit changed();
    }
    QList<Volume> list;
};

// Time passes only when a test calls fire(). Each start is recorded with its interval, so the
// length of the list tells how often the timer was started.
class ManualTimer : public DeviceCheckTimer
{
public:
    void start(int milliseconds) override { started << milliseconds; }
    void fire() { emit timeout(); }
    QList<int> started;
};

// Gives the roots in the order of the list, relative to the temporary folder, so expected values
// can be written as plain names.
QStringList names(const QList<Device *> &devices, const QString &base)
{
    QStringList result;
    for (const Device *device : devices)
        result << QDir(base).relativeFilePath(device->rootDir().absolutePath());
    return result;
}

} // namespace

// Several tests change state shared by the whole process: the folder setting, the hash seed, the
// command-line options and the monitor instance. Each puts it back at its end, since the tests run
// one after another in the same process.
class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void deviceContainingAbsolutePath_data();
    void deviceContainingAbsolutePath();
    void deviceWithRootDir();
    void removalIsAnnouncedBeforeTheDeviceGoes();
    void deviceTakesItsStructure();
    void locations();

    void assetCollection_data();
    void assetCollection();
    void removeAndCombineMulti();
    void validity();
    void jsonRoundTrips_data();
    void jsonRoundTrips();
    void jsonFailures_data();
    void jsonFailures();
    void detection_data();
    void detection();
    void leafWalks();
    void simpleCards();
    void enteringFoldersIgnoresCase();
    void deviceCombineAndRemove();
    void monitorAnnouncesCombinations();
    void monitorFollowsVolumes();
    void monitorRemovesVolumeDevicesBySeparator();
    void monitorChecksValidityOnItsTimer();
    void monitorChecksFolders();
    void fakeDevices();
    void quickScanFromCardMetadata();
    void quickScanWhileDevicesComeAndGo();
    void leafHasNoSubStructures();
};

// The lookup compares paths, and the rows guard the places where a plain text prefix would
// mislead.
void TestDevices::deviceContainingAbsolutePath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("device");

    QTest::newRow("the root itself") << "CARD"
                                     << "CARD";
    QTest::newRow("below the root") << "CARD/CLIP/A001.MXF"
                                    << "CARD";
    // The text CARD2/A001.MXF begins with CARD, but the file is not below that folder. The match
    // has to end at a separator.
    QTest::newRow("sibling with the root's name as prefix") << "CARD2/A001.MXF"
                                                            << "";
    // Both OTHER and OTHER/DEEP contain the file. The list is searched in the order of adding, and
    // the first hit is returned, not the closest root.
    QTest::newRow("first added wins over a deeper root") << "OTHER/DEEP/A.MXF"
                                                         << "OTHER";
    QTest::newRow("outside") << "ELSEWHERE/A.MXF"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDevices::deviceContainingAbsolutePath()
{
    QFETCH(QString, relative);
    QFETCH(QString, device);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DevicesMonitor monitor;
    // The order matters: OTHER has to be added before OTHER/DEEP for the row about the first added
    // device.
    for (const char *name : {"CARD", "OTHER", "OTHER/DEEP"}) {
        QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(name)));
        monitor.addVirtualDevice(dir.filePath(QString::fromLatin1(name)));
    }
    // An empty name would otherwise become the path of the temporary folder, so the empty row
    // passes a null string on purpose.
    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    Device *found = monitor.deviceContainingAbsolutePath(path);
    // No device is written as an empty string, which is how the rows state it.
    QCOMPARE(found ? QDir(dir.path()).relativeFilePath(found->rootDir().absolutePath()) : QString(), device);
}

// None of the folders A, B and C is created: a virtual device can be added for a path that does
// not exist.
void TestDevices::deviceWithRootDir()
{
    QTemporaryDir dir;
    DevicesMonitor monitor;
    monitor.addVirtualDevice(dir.filePath(QStringLiteral("A")));
    monitor.addVirtualDevice(dir.filePath(QStringLiteral("B")));
    // The same object must come back, not an equal one, so the pointers are compared.
    QCOMPARE(monitor.deviceWithRootDir(QDir(dir.filePath(QStringLiteral("B")))), monitor.devices().at(1));
    QVERIFY(monitor.dirIsDeviceRoot(QDir(dir.filePath(QStringLiteral("A")))));
    QVERIFY(!monitor.deviceWithRootDir(QDir(dir.filePath(QStringLiteral("C")))));
    // Without a name given, a virtual device shows its path, written with the platform's
    // separators.
    QCOMPARE(monitor.devices().at(0)->userName(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("A"))));
}

// Listeners are told after the device has left the list but before it is deleted, so they can
// still read it but no longer find it in the monitor.
void TestDevices::removalIsAnnouncedBeforeTheDeviceGoes()
{
    QTemporaryDir dir;
    DevicesMonitor monitor;
    QSignalSpy added(&monitor, &DevicesMonitor::deviceAdded);
    monitor.addVirtualDevice(dir.path());
    QCOMPARE(added.count(), 1);
    Device *device = monitor.devices().first();
    QString seenRoot;
    // Starts as true so that the check below fails if the signal is never sent.
    bool listed = true;
    // Connected directly, the lambda runs inside removeDevice. It copies what it needs, because
    // the pointer must not be used once removeDevice has returned.
    connect(&monitor, &DevicesMonitor::deviceRemoved, this, [&](Device *removed) {
        seenRoot = removed->rootDir().absolutePath();
        listed = monitor.devices().contains(removed);
    });
    monitor.removeDevice(device);
    QCOMPARE(seenRoot, QDir(dir.path()).absolutePath());
    QVERIFY(!listed);
    QVERIFY(monitor.devices().isEmpty());
}

void TestDevices::deviceTakesItsStructure()
{
    // With no structure given and nothing to detect at this path, the device falls back to the
    // unknown structure. Its answers are then the defaults: no assets, full search allowed, no
    // import format.
    Device unknown(QDir(QStringLiteral("/nowhere")));
    QVERIFY(unknown.isUnknownStructure());
    QVERIFY(unknown.assets().isEmpty());
    QVERIFY(unknown.isFullSearchAllowed());
    QVERIFY(!unknown.metaDataImportFormat());
    QCOMPARE(unknown.userName(), QStringLiteral("[unknown]"));

    Device card(QDir(QStringLiteral("/card")), StructurePtr(new CardStructure(QDir(QStringLiteral("/card")))));
    QVERIFY(!card.isUnknownStructure());
    QCOMPARE(card.info().name, QStringLiteral("Card"));
    // Comes from noFullSearch in the structure's information; the setter below overrides it
    // afterwards.
    QVERIFY(!card.isFullSearchAllowed());
    card.setIsFullSearchedAllowed(true);
    QVERIFY(card.isFullSearchAllowed());
}

// A location is equal to another if both the structure object and the path agree. The second half
// fixes the order in which an asset lists its files.
void TestDevices::locations()
{
    StructurePtr one(new UnknownStructure(QDir(QStringLiteral("/a"))));
    // The same class and root as the first but another object, which is enough to make the
    // locations differ.
    StructurePtr two(new UnknownStructure(QDir(QStringLiteral("/a"))));
    const StructureLocation a(one, QStringLiteral("/a/x.mxf"));
    QVERIFY(a == StructureLocation(one, QStringLiteral("/a/x.mxf")));
    QVERIFY(a != StructureLocation(two, QStringLiteral("/a/x.mxf")));
    // Paths are compared with their case, whatever the file system does.
    QVERIFY(a != StructureLocation(one, QStringLiteral("/a/X.mxf")));
    // Equal locations must have equal hashes, or sets and hashes of locations would hold the same
    // file twice.
    QCOMPARE(qHash(a), qHash(StructureLocation(one, QStringLiteral("/a/x.mxf"))));
    QVERIFY(StructureLocation().isNull());
    QVERIFY(StructureLocation() == StructureLocation());

    const StructureLocation video(one, QStringLiteral("/a/v.mxf"));
    const StructureLocation audio(one, QStringLiteral("/a/a.mxf"));
    const StructureAssetPtr single(new SingleClipStructureAsset(video, {audio}, Util::FileType::mxfopatom()));
    // The video comes first and the audio after it; describe() and the expected lists of other
    // tests rely on this order.
    QCOMPARE(single->allLocations(), (QList<StructureLocation> {video, audio}));
    const StructureLocation whole(one, QStringLiteral("/a/w.wav"));
    // The same clip is used for both parts to show that nothing is merged: two parts of two files
    // each and one more file for the span give five locations, the parts first.
    SpannedClipStructureAsset spanned({single, single}, {whole}, Util::FileType::mxfopatom());
    QCOMPARE(spanned.allLocations(), (QList<StructureLocation> {video, audio, video, audio, whole}));
    SingleClipStructureAsset alone(video, {}, Util::FileType::mxf());
    QCOMPARE(alone.allLocations(), QList<StructureLocation> {video});
}

// Paths are relative to the card's root. The rows state the rules for turning walked files into
// assets: one asset per clip, in walk order, limited to files that were walked and lie below the
// root.
void TestDevices::assetCollection_data()
{
    QTest::addColumn<QStringList>("walk");
    QTest::addColumn<QStringList>("groups"); // "path=a+b": the asset of path holds a and b
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing walked") << QStringList() << QStringList() << QStringList();
    // Each of the three files leads to the same clip. It is listed once, where its first file was
    // walked, and the other two do not appear as single files.
    QTest::newRow("a clip once however many of its files are walked")
        << QStringList {"A.MXF", "A01.WAV", "A02.WAV", "B.MXF"}
        << QStringList {"A.MXF=A.MXF+A01.WAV+A02.WAV", "A01.WAV=A.MXF+A01.WAV+A02.WAV", "A02.WAV=A.MXF+A01.WAV+A02.WAV"}
        << QStringList {"clip:A.MXF+A01.WAV+A02.WAV", "file:B.MXF"};
    // The clip claims A01.WAV, which the walk never gave. A clip that cannot be found whole is not
    // listed, and the walked file is kept by itself.
    QTest::newRow("a clip naming a file not walked is a single file") << QStringList {
        "A.MXF", "B.MXF"} << QStringList {"A.MXF=A.MXF+A01.WAV"} << QStringList {"file:A.MXF", "file:B.MXF"};
    // The names are in neither alphabetical order nor its reverse, so sorting them or taking them
    // from a hash would show.
    QTest::newRow("walk order, not hash order")
        << QStringList {"Z.MXF", "A.MXF", "M.MXF", "C.MXF", "Q.MXF", "B.MXF"} << QStringList()
        << QStringList {"file:Z.MXF", "file:A.MXF", "file:M.MXF", "file:C.MXF", "file:Q.MXF", "file:B.MXF"};
    QTest::newRow("a duplicate location collapses")
        << QStringList {"A.MXF", "A.MXF"} << QStringList() << QStringList {"file:A.MXF"};
    // The walk leads above the root, so the file does not belong to this card and no asset is
    // made.
    QTest::newRow("outside the root") << QStringList {"../ELSEWHERE/A.MXF"} << QStringList() << QStringList();
    // The path /media/CARD2/A.MXF begins with the text /media/CARD, yet lies outside it.
    QTest::newRow("in a sibling whose name begins with the root's")
        << QStringList {"../CARD2/A.MXF", "B.MXF"} << QStringList() << QStringList {"file:B.MXF"};
    // "A.MXF=" is a group without members. Its asset has no files and is dropped, and A.MXF does
    // not come back as a single file either.
    QTest::newRow("an asset without files is dropped")
        << QStringList {"A.MXF", "B.MXF"} << QStringList {"A.MXF="} << QStringList {"file:B.MXF"};
}

void TestDevices::assetCollection()
{
    QFETCH(QStringList, walk);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, expected);

    // ScriptedCard reads nothing from the disk, so the root is just a name.
    const QString root = QStringLiteral("/media/CARD");
    // cleanPath resolves the dots: /media/CARD/../CARD2/A.MXF becomes /media/CARD2/A.MXF, a true
    // path outside the root.
    QStringList absolute;
    for (const QString &path : walk)
        absolute << QDir::cleanPath(root + QLatin1Char('/') + path);
    QHash<QString, QStringList> assetGroups;
    for (const QString &group : groups) {
        QStringList members;
        // The text after "=" is split at "+". Skipping empty parts matters for "A.MXF=", which
        // must give no members and not one with an empty name.
        for (const QString &member : group.section(QLatin1Char('='), 1).split(QLatin1Char('+'), Qt::SkipEmptyParts))
            members << root + QLatin1Char('/') + member;
        assetGroups.insert(root + QLatin1Char('/') + group.section(QLatin1Char('='), 0, 0), members);
    }
    // The same list whatever the hash seed.
    for (const int seed : {0, 1, 12345}) {
        // Set before the card is made, so that the hashes built while its assets are collected use
        // this seed.
        qSetGlobalQHashSeed(seed);
        StructurePtr card(new ScriptedCard(root, absolute, assetGroups));
        QCOMPARE(describe(card->assets(), root), expected);
    }
    // A value of -1 tells Qt to go back to a random seed, so later tests do not run with the last
    // fixed one.
    qSetGlobalQHashSeed(-1);
}

// Covers the two ways of changing a set of cards. remove() returns what is left, which can be the
// structure itself, one part or null; combineMulti() returns the structures that remain after
// joining.
void TestDevices::removeAndCombineMulti()
{
    StructurePtr a(new ScriptedCard(QStringLiteral("/a"), {}, {}, true));
    StructurePtr b(new ScriptedCard(QStringLiteral("/b"), {}, {}, true));
    StructurePtr lone(new ScriptedCard(QStringLiteral("/c"), {}));
    StructurePtr branch(new BranchStructure(a, b));

    QCOMPARE(branch->leaves(), (QList<StructurePtr> {a, b}));
    // Removing a structure that is not part of this one changes nothing.
    QCOMPARE(a->remove(lone).data(), a.data());
    // Taking a structure out of itself leaves nothing, shown by a null pointer.
    QVERIFY(!a->remove(a));
    // A branch with one part gone is no longer needed, and the other part comes back as it was,
    // without a wrapper. The branch itself is not changed, so the next line can remove the other
    // side from it.
    QCOMPARE(branch->remove(b).data(), a.data());
    QCOMPARE(branch->remove(a).data(), b.data());
    QVERIFY(!branch->remove(branch));

    // Structures that combine with none come back in order, then the structure itself.
    StructurePtr d(new ScriptedCard(QStringLiteral("/d"), {}));
    // lone is not joinable, so both others pass through unchanged and lone follows at the end.
    QCOMPARE(lone->combineMulti({d, a}), (QList<StructurePtr> {d, a, lone}));
    // A combination takes the place of the accumulator.
    const QList<StructurePtr> joined = a->combineMulti({lone, b});
    // Starting from a, lone does not join and goes into the result. b does join, and the branch
    // replaces a as the structure to go on with. Three cards in, two structures out.
    QCOMPARE(joined.size(), 2);
    QCOMPARE(joined.first().data(), lone.data());
    QCOMPARE(joined.last()->leaves(), (QList<StructurePtr> {a, b}));
}

// Validity tells whether a card still looks as it did, judged by its video files: for a card
// without any, none may appear; for a card with some, the first one found must stay.
void TestDevices::validity()
{
    QTemporaryDir dir;
    // A card without video files stays valid until one appears.
    {
        StructurePtr card(new UnknownStructure(QDir(dir.path())));
        QVERIFY(CardTrees::writeFile(dir.path(), QStringLiteral("notes.txt")));
        QVERIFY(card->isValid());
        // Asked twice, because asking must not change the answer while the disk stays the same.
        QVERIFY(card->isValid());
        QVERIFY(CardTrees::writeFile(dir.path(), QStringLiteral("CLIP/A001.MOV")));
        // The new video file ends the validity of a card that was seen without one, even though it
        // lies in a sub-folder.
        QVERIFY(!card->isValid());
    }
    // A card with video files, while the first one found is there: other files may go.
    {
        QTemporaryDir other;
        QVERIFY(CardTrees::writeFiles(other.path(), {"CLIP/A001.MOV", "CLIP/A001.XML"}));
        StructurePtr card(new UnknownStructure(QDir(other.path())));
        // Has to be asked while both files are there, since the later answers depend on the video
        // found then.
        QVERIFY(card->isValid());
        QVERIFY(QFile::remove(other.filePath(QStringLiteral("CLIP/A001.XML"))));
        QVERIFY(card->isValid());
        QVERIFY(QFile::remove(other.filePath(QStringLiteral("CLIP/A001.MOV"))));
        // The only video is gone, so the card is no longer the one that was seen.
        QVERIFY(!card->isValid());
    }
}

// The part before "+" is the type name expected in the form. The suffix "+lists" asks for an
// unknown structure with its file and folder lists filled.
void TestDevices::jsonRoundTrips_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unknown") << "UnknownStructure";
    QTest::newRow("folder") << "FolderStructure";
    QTest::newRow("leaf lists") << "UnknownStructure+lists";
    QTest::newRow("branch") << "BranchStructure";
}

void TestDevices::jsonRoundTrips()
{
    QFETCH(QString, kind);

    // The setting is shared by the whole process; it is switched on for all rows and off again at
    // the end.
    DeviceType::allowFolderStructures(true);
    QTemporaryDir dir;
    StructurePtr original;
    if (kind == QLatin1String("FolderStructure")) {
        original = StructurePtr(new FolderStructure(QDir(dir.path())));
    } else if (kind == QLatin1String("BranchStructure")) {
        // The two parts have different types, so reading the branch back has to pick the class for
        // each part from that part's own form.
        original = StructurePtr(new BranchStructure(StructurePtr(new UnknownStructure(QDir(dir.filePath("A")))),
            StructurePtr(new FolderStructure(QDir(dir.filePath("B"))))));
    } else {
        original = StructurePtr(new UnknownStructure(QDir(dir.path())));
        if (kind.endsWith(QLatin1String("+lists")))
            original->setAllowAndIgnoreLists({"*.MXF"}, {"*.XML"}, {"PROXY"});
    }
    const QVariant form = original->toJSON();
    // section cuts the row's name at "+", so "UnknownStructure+lists" is compared as
    // "UnknownStructure".
    QCOMPARE(form.toMap().value("type_name").toString(), kind.section(QLatin1Char('+'), 0, 0));
    QCOMPARE(form.toMap().value("root_dir").toString(), original->rootDir().absolutePath());
    if (kind.endsWith(QLatin1String("+lists"))) {
        QCOMPARE(form.toMap().value("file_white_list").toStringList(), QStringList {"*.MXF"});
        QCOMPARE(form.toMap().value("file_black_list").toStringList(), QStringList {"*.XML"});
        QCOMPARE(form.toMap().value("directory_black_list").toStringList(), QStringList {"PROXY"});
    } else {
        // Lists that were never set are left out of the form, not written as empty ones.
        QVERIFY(!form.toMap().contains("file_white_list"));
    }

    MessageCapture capture;
    // No type reads a branch form; a branch reads it itself, its parts through the types.
    const StructurePtr read = kind == QLatin1String("BranchStructure") ? StructurePtr(new BranchStructure)
                                                                       : DeviceType::structureForJSON(form);
    QVERIFY(read);
    if (kind == QLatin1String("BranchStructure")) {
        // The type lookup refuses a branch form silently: the capture is already running and must
        // be empty at the end of the test.
        QVERIFY(!DeviceType::structureForJSON(form));
        QVERIFY(read->fromJSON(form));
        QCOMPARE(read->leaves().size(), 2);
    }
    QCOMPARE(read->getTypeName(), original->getTypeName());
    // Writing again and comparing the whole form covers the root, the lists and the parts of a
    // branch in one step.
    QCOMPARE(read->toJSON(), form);
    QVERIFY(capture.warnings().isEmpty());
    DeviceType::allowFolderStructures(false);
}

// A form whose type is absent or not known is answered with null and no message. Only a form with
// a known type and an unusable content gives warnings.
void TestDevices::jsonFailures_data()
{
    QTest::addColumn<QVariantMap>("form");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("no type name") << QVariantMap {{"root_dir", "/a"}} << QStringList();
    // LeafStructure is a base class and not a kind that detection offers, so its name finds no
    // reader.
    QTest::newRow("a type no kind lists")
        << QVariantMap {{"type_name", "LeafStructure"}, {"root_dir", "/a"}} << QStringList();
    QTest::newRow("no root") << QVariantMap {{"type_name", "UnknownStructure"}}
                             << QStringList {
                                    "JSON has no root_dir field", "Failed to import JSON for \"UnknownStructure\""};
}

void TestDevices::jsonFailures()
{
    QFETCH(QVariantMap, form);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    QVERIFY(!DeviceType::structureForJSON(form));
    QCOMPARE(capture.warnings(), warnings);

    // A structure keeps its root when the form is another class's.
    UnknownStructure structure(QDir(QStringLiteral("/kept")));
    // The first capture has already been compared, so the messages about the mismatch are
    // collected in one of their own.
    MessageCapture mismatch;
    QVERIFY(!structure.fromJSON(QVariantMap {{"type_name", "FolderStructure"}, {"root_dir", "/other"}}));
    // The type is checked before any field is taken over, so a refused form leaves the object as
    // it was.
    QCOMPARE(structure.rootDir(), QDir(QStringLiteral("/kept")));
    QCOMPARE(mismatch.warnings(),
        QStringList {"JSON type: \"FolderStructure\" doesn't match type of object: \"UnknownStructure\""});
    QVERIFY(!structure.fromJSON(QVariantMap {{"root_dir", "/other"}}));
    // The warning from the mismatch above is still in this capture, hence last() and not a
    // comparison of the whole list.
    QCOMPARE(mismatch.warnings().last(), QStringLiteral("JSON contains no type name field"));
}

void TestDevices::detection_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QString>("type");

    // Even an empty folder gets a structure: detection returns the unknown one and not null.
    QTest::newRow("empty folder") << QStringList() << false << "UnknownStructure";
    QTest::newRow("folder of clips") << QStringList {"A.MOV", "B/C.MXF"} << false << "UnknownStructure";
    // The same kind of folder as in the row above, but with the setting on it is a known kind.
    QTest::newRow("plain folders allowed") << QStringList {"A.MOV"} << true << "FolderStructure";
}

void TestDevices::detection()
{
    QFETCH(QStringList, files);
    QFETCH(bool, folders);
    QFETCH(QString, type);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    DeviceType::allowFolderStructures(folders);
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    // Switched off straight after the call and before the checks, because a failing QCOMPARE
    // returns from the test and would leave the setting on for the tests that follow.
    DeviceType::allowFolderStructures(false);
    QCOMPARE(structure->getTypeName(), type);
    QCOMPARE(structure->rootDir(), QDir(dir.path()));
    QCOMPARE(structure->isUnknown(), type == QLatin1String("UnknownStructure"));
    // Runs after the setting is off again, so a device for the same folder is unknown in all three
    // rows, the last one included.
    QCOMPARE(Device(QDir(dir.path())).isUnknownStructure(), true);
}

void TestDevices::leafWalks()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"A.MXF", "B.XML", "SUB/C.MXF", "SUB/D.txt"}));
    // Drives a walk by hand: start it, then take locations while there are more. The paths are
    // sorted because the order within a folder is left to the file system.
    auto walked = [&](Structure &structure) {
        QStringList paths;
        structure.startWalk();
        while (structure.hasNextLocation())
            paths << QDir(dir.path()).relativeFilePath(structure.nextLocation().absolutePath());
        paths.sort();
        return paths;
    };
    StructurePtr leaf(new UnknownStructure(QDir(dir.path())));
    // Without lists a leaf walks the whole tree and returns files of any type, not just media.
    QCOMPARE(walked(*leaf), (QStringList {"A.MXF", "B.XML", "SUB/C.MXF", "SUB/D.txt"}));
    // Started again, from the beginning.
    QCOMPARE(walked(*leaf), (QStringList {"A.MXF", "B.XML", "SUB/C.MXF", "SUB/D.txt"}));
    // The pattern is in lower case and the files are in upper case, so file patterns ignore case.
    leaf->setAllowAndIgnoreLists({"*.mxf"}, {}, {});
    QCOMPARE(walked(*leaf), (QStringList {"A.MXF", "SUB/C.MXF"}));
    // Of the four files, B.XML falls to the file pattern and the two below SUB to the folder name,
    // which leaves A.MXF.
    leaf->setAllowAndIgnoreLists({}, {"*.XML"}, {"SUB"});
    QCOMPARE(walked(*leaf), (QStringList {"A.MXF"}));

    // A plain folder stays in its top folder, and each of its files is a single file.
    StructurePtr folder(new FolderStructure(QDir(dir.path())));
    QCOMPARE(walked(*folder), (QStringList {"A.MXF", "B.XML"}));
    QStringList listed = describe(folder->assets(), dir.path());
    listed.sort();
    QCOMPARE(listed, (QStringList {"file:A.MXF", "file:B.XML"}));
    // A plain folder has no camera name, so its path stands in. canonicalPath resolves symbolic
    // links, which matters where the temporary folder is reached through one.
    QCOMPARE(folder->deviceInfo().name, QDir(dir.path()).canonicalPath());
    QVERIFY(folder->letParentWalkIntoStructure());

    // A branch walks its left part, then its right part.
    StructurePtr left(new ScriptedCard(QStringLiteral("/l"), {"/l/A", "/l/B"}));
    // The two cards have roots of their own, so each path tells which part it came from.
    StructurePtr right(new ScriptedCard(QStringLiteral("/r"), {"/r/C"}));
    BranchStructure branch(left, right);
    QStringList paths;
    branch.startWalk();
    while (branch.hasNextLocation()) {
        const StructureLocation location = branch.nextLocation();
        paths << location.absolutePath();
        // The parts' locations pass unchanged.
        QVERIFY(location.structure() == (location.absolutePath().startsWith("/l") ? left : right));
    }
    // Not sorted, because here the order is the point: the left part is finished before the right
    // one starts.
    QCOMPARE(paths, (QStringList {"/l/A", "/l/B", "/r/C"}));
    // A branch has one root and one name to show, and takes both from its left part.
    QCOMPARE(branch.rootDir(), QDir(QStringLiteral("/l")));
    QCOMPARE(branch.deviceInfo().name, QStringLiteral("l"));
}

// Compares a card that keeps its clips in one known folder with an unknown folder, where media
// anywhere is a clip.
void TestDevices::simpleCards()
{
    QTemporaryDir dir;
    // CLIPS is there because its name begins with CLIP: C001.MXF must be judged by its folder and
    // not by the start of its path.
    QVERIFY(CardTrees::writeFiles(dir.path(), {"CLIP/A001.MXF", "CLIP/A001.XML", "OTHER/B001.MXF", "CLIPS/C001.MXF"}));
    StructurePtr card(new ClipFolderCard(QDir(dir.path())));
    QVERIFY(card->hasMediaFiles());
    QStringList listed = describe(card->assets(), dir.path());
    listed.sort();
    // A media file outside the video folder (and in a folder whose name begins with its name) is
    // a single file.
    QCOMPARE(listed,
        (QStringList {"clip:CLIP/A001.MXF", "file:CLIP/A001.XML", "file:CLIPS/C001.MXF", "file:OTHER/B001.MXF"}));
    for (const StructureAssetPtr &asset : card->assets()) {
        if (const auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data()))
            QCOMPARE(clip->containerType(), Util::FileType::mxfop1a());
    }

    QTemporaryDir empty;
    QVERIFY(CardTrees::writeFiles(empty.path(), {"CLIP/readme.txt"}));
    // The video folder exists but holds nothing that fits the video pattern.
    QVERIFY(!StructurePtr(new ClipFolderCard(QDir(empty.path())))->hasMediaFiles());
    // Here not even the root exists. The answer is a plain no.
    QVERIFY(!StructurePtr(new ClipFolderCard(QDir(empty.filePath("nothing"))))->hasMediaFiles());

    // A folder of unknown format lists every media file as a clip, however deep.
    QTemporaryDir unknown;
    QVERIFY(CardTrees::writeFiles(unknown.path(), {"ONE/TWO/A.MOV", "notes.txt"}));
    StructurePtr any(new UnknownStructure(QDir(unknown.path())));
    listed = describe(any->assets(), unknown.path());
    listed.sort();
    QCOMPARE(listed, (QStringList {"clip:ONE/TWO/A.MOV", "file:notes.txt"}));
    QCOMPARE(any->deviceInfo().name, QStringLiteral("[unknown format]"));
    QVERIFY(any->isUnknown());
    QVERIFY(any->hasMediaFiles());
}

// Cards may spell their folders in another case than the one asked for. enterDir moves the given
// QDir into the folder as it is spelled on the disk, so later paths are right on file systems that
// respect case.
void TestDevices::enteringFoldersIgnoresCase()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Contents/clip")));
    QDir at(dir.path());
    QVERIFY(LeafStructure::enterDir(at, QStringLiteral("CONTENTS")));
    QCOMPARE(at.dirName(), QStringLiteral("Contents"));
    // A folder that is not there gives false and leaves the QDir where it was, so the caller can
    // try another name from the same place.
    QVERIFY(!LeafStructure::enterDir(at, QStringLiteral("VIDEO")));
    QCOMPARE(at.dirName(), QStringLiteral("Contents"));
    QVERIFY(LeafStructure::enterDir(at, QStringLiteral("CLIP")));
    QCOMPARE(at.absolutePath(), QDir(dir.filePath(QStringLiteral("Contents/clip"))).absolutePath());
    // childDirPath reports an absent folder by an empty string.
    QCOMPARE(LeafStructure::childDirPath(QDir(dir.path()), QStringLiteral("missing")), QString());
}

// Device::combine and Device::remove change the structure held by the device they are called on,
// and return whether anything changed.
void TestDevices::deviceCombineAndRemove()
{
    StructurePtr a(new ScriptedCard(QStringLiteral("/cards/A"), {}, {}, true));
    StructurePtr b(new ScriptedCard(QStringLiteral("/cards/B"), {}, {}, true));
    StructurePtr lone(new ScriptedCard(QStringLiteral("/cards/C"), {}));

    Device onA(QDir(QStringLiteral("/cards/A")), a);
    Device onB(QDir(QStringLiteral("/cards/B")), b);
    Device onC(QDir(QStringLiteral("/cards/C")), lone);
    // Neither way of joining works with lone, so the device reports false and keeps the very same
    // structure.
    QVERIFY(!onC.combine(&onA));
    QCOMPARE(onC.structure().data(), lone.data());
    QVERIFY(onA.combine(&onB));
    QCOMPARE(onA.structure()->leaves(), (QList<StructurePtr> {a, b}));
    // The information is taken again from the new structure, whose left part is still A.
    QCOMPARE(onA.info().name, QStringLiteral("A"));

    // Removing the other card's device from a structure led by it keeps this device's own card,
    // not the first leaf (which is the card that went).
    Device ledByB(QDir(QStringLiteral("/cards/A")), StructurePtr(new BranchStructure(b, a)));
    // This device lies at B but holds the whole branch, the same object as ledByB. Judged by
    // structure alone, its removal would leave nothing, as branch->remove(branch) does; the device
    // at A has to keep the card of its own root.
    Device whole(QDir(QStringLiteral("/cards/B")), ledByB.structure());
    QVERIFY(ledByB.remove(&whole));
    QCOMPARE(ledByB.structure().data(), a.data());
    QCOMPARE(ledByB.info().name, QStringLiteral("A"));
    // onA's structure is no part of onC's, so there is nothing to take out.
    QVERIFY(!onC.remove(&onA));

    // The full-search flag follows the structure's information once, at construction.
    Device card(QDir(QStringLiteral("/card")), StructurePtr(new CardStructure(QDir(QStringLiteral("/card")))));
    QVERIFY(!card.isFullSearchAllowed());
    // lone joins nothing, so the card keeps its structure, and the flag set at construction stays
    // as it was.
    QVERIFY(!card.combine(&onC));
    QVERIFY(!card.isFullSearchAllowed());
}

// Listeners hold on to what a device contained when it was announced. A device whose structure
// changes is therefore announced as removed and added again, although it stays the same device.
void TestDevices::monitorAnnouncesCombinations()
{
    // No volume source and a timer that fires by hand, so the devices below come and go only
    // through the calls in this test.
    DevicesMonitor monitor(nullptr, new ManualTimer);
    QStringList announced;
    connect(&monitor, &DevicesMonitor::deviceAdded, this,
        [&](Device *device) { announced << "added " + device->rootDir().dirName(); });
    connect(&monitor, &DevicesMonitor::deviceRemoved, this,
        [&](Device *device) { announced << "removed " + device->rootDir().dirName(); });
    StructurePtr a(new ScriptedCard(QStringLiteral("/cards/A"), {}, {}, true));
    StructurePtr b(new ScriptedCard(QStringLiteral("/cards/B"), {}, {}, true));
    monitor.addDevice(new Device(QDir(QStringLiteral("/cards/A")), a));
    monitor.addDevice(new Device(QDir(QStringLiteral("/cards/B")), b));
    // Adding B first changes A, which now holds both cards: A is removed and added again, and only
    // then is B added.
    QCOMPARE(announced, (QStringList {"added A", "removed A", "added A", "added B"}));

    // When B goes, A is left with its own card and announced as changed.
    announced.clear();
    // Devices are listed in the order of adding, so the last one is B.
    monitor.removeDevice(monitor.devices().last());
    // Again the changed device is announced first: A with its own card alone, and then the removal
    // of B.
    QCOMPARE(announced, (QStringList {"removed A", "added A", "removed B"}));
    QCOMPARE(monitor.devices().first()->structure().data(), a.data());
}

// The monitor takes over the volumes present when it is created and then follows the source's
// changed signal. Volumes already known are not added again, and those no longer listed lose their
// device.
void TestDevices::monitorFollowsVolumes()
{
    QTemporaryDir dir;
    for (const char *name : {"USB", "FIXED", "USB2"})
        QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(name) + "/DCIM/100"));
    // Kept as a pointer because the test goes on changing the list after the monitor has received
    // the source.
    auto *volumes = new ScriptedVolumes;
    volumes->list = {{dir.filePath("USB"), true}, {dir.filePath("FIXED"), false}};
    // Plain folders are a card kind here, so every volume root is one device.
    DeviceType::allowFolderStructures(true);
    DevicesMonitor monitor(volumes, new ManualTimer);
    // FIXED is listed with false and becomes no device, although its folder looks just like the
    // one on USB.
    QCOMPARE(names(monitor.devices(), dir.path()), QStringList {"USB"});

    // The spies are created after the monitor, so the first USB device is not in their counts.
    QSignalSpy added(&monitor, &DevicesMonitor::deviceAdded);
    QSignalSpy removed(&monitor, &DevicesMonitor::deviceRemoved);
    volumes->set({{dir.filePath("USB"), true}, {dir.filePath("USB2"), true}});
    QCOMPARE(names(monitor.devices(), dir.path()), (QStringList {"USB", "USB2"}));
    // Only USB2 is new. USB is in both lists and is not announced a second time.
    QCOMPARE(added.count(), 1);
    // Seen again: not added twice.
    monitor.refresh();
    QCOMPARE(monitor.devices().size(), 2);
    volumes->set({{dir.filePath("USB2"), true}});
    // The path of USB2 begins with that of USB, so this also shows that removing USB leaves its
    // neighbour alone.
    QCOMPARE(names(monitor.devices(), dir.path()), QStringList {"USB2"});
    QCOMPARE(removed.count(), 1);
    DeviceType::allowFolderStructures(false);

    // Without a card kind for them, folders of unknown layout become no device.
    volumes->set({{dir.filePath("USB2"), true}, {dir.filePath("USB"), true}});
    // USB2 keeps the device it got while folders were allowed, since a known root is not examined
    // again. USB comes back as a new volume, is found to be of unknown layout and is left out.
    QCOMPARE(names(monitor.devices(), dir.path()), QStringList {"USB2"});
}

// Removing a root takes the devices at and below it. CARD/SUB goes with CARD, while CARD2 stays
// because only the text of its path begins the same way.
void TestDevices::monitorRemovesVolumeDevicesBySeparator()
{
    QTemporaryDir dir;
    DevicesMonitor monitor(nullptr, new ManualTimer);
    for (const char *name : {"CARD", "CARD2", "CARD/SUB"})
        monitor.addVirtualDevice(dir.filePath(QString::fromLatin1(name)));
    monitor.removeDeviceRoot(QDir(dir.filePath("CARD")));
    QCOMPARE(names(monitor.devices(), dir.path()), QStringList {"CARD2"});
}

// The timer is started by the constructor and again after each check. Each start covers one
// interval, so a check that did not restart it would be the last.
void TestDevices::monitorChecksValidityOnItsTimer()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"GONE/A001.MOV", "KEPT/B001.MOV"}));
    auto *timer = new ManualTimer;
    DevicesMonitor monitor(nullptr, timer);
    // The interval is in milliseconds, so the first check is due three seconds after the monitor
    // is created.
    QCOMPARE(timer->started, QList<int> {3000});
    monitor.addVirtualDevice(dir.filePath("GONE"));
    monitor.addVirtualDevice(dir.filePath("KEPT"));
    // The first check runs with both files in place and must remove nothing.
    timer->fire();
    QCOMPARE(monitor.devices().size(), 2);
    QCOMPARE(timer->started, (QList<int> {3000, 3000}));

    QVERIFY(QFile::remove(dir.filePath("GONE/A001.MOV")));
    // Created after the devices were added and checked, so it counts just the removal caused by
    // the lost file.
    QSignalSpy removed(&monitor, &DevicesMonitor::deviceRemoved);
    MessageCapture capture;
    timer->fire();
    QCOMPARE(names(monitor.devices(), dir.path()), QStringList {"KEPT"});
    QCOMPARE(removed.count(), 1);
    QCOMPARE(capture.warnings(),
        QStringList {"DevicesMonitor - device no longer valid, removing: \"" + dir.filePath("GONE") + "\""});
    // The timer is started again even when the check removed a device: once at construction and
    // once for each of the two checks.
    QCOMPARE(timer->started.size(), 3);
}

// checkForDevice answers whether a folder is the root of a device, and adds one if its layout is
// recognised. A folder it cannot read is refused with a warning.
void TestDevices::monitorChecksFolders()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"A/CLIP.MOV", "LOCKED/CLIP.MOV"}));
    DevicesMonitor monitor(nullptr, new ManualTimer);
    // Switched on beforehand to show that the check switches it off; it is tested again below.
    DeviceType::treatImageFoldersAsImageSequences(true);
    // A folder of unknown layout is no device.
    QVERIFY(!monitor.checkForDevice(QDir(dir.filePath("A"))));
    QVERIFY(monitor.devices().isEmpty());
    QVERIFY(!DeviceType::imageFoldersTreatedAsImageSequences());
    // A device root already is one, without a new device.
    monitor.addVirtualDevice(dir.filePath("A"));
    // The same folder that was refused above is now accepted, because its root is already in the
    // list, whatever its layout.
    QVERIFY(monitor.checkForDevice(QDir(dir.filePath("A"))));
    QCOMPARE(monitor.devices().size(), 1);

    QFile::setPermissions(dir.filePath("LOCKED"), QFileDevice::Permissions());
    // Taking the permissions away does not stop a privileged user from reading the folder. The
    // case is tested only if the listing really comes back empty.
    if (QDir(dir.filePath("LOCKED")).entryList(QDir::Files).isEmpty()) {
        MessageCapture capture;
        QVERIFY(!monitor.checkForDevice(QDir(dir.filePath("LOCKED"))));
        QCOMPARE(
            capture.warnings(), QStringList {"DevicesMonitor: cannot read folder \"" + dir.filePath("LOCKED") + "\""});
    }
    // Given back so that the temporary folder can be deleted with its contents.
    QFile::setPermissions(
        dir.filePath("LOCKED"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Folders named on the command line become devices without passing detection, which is why two
// folders of unknown layout are accepted here.
void TestDevices::fakeDevices()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"ONE/A.MOV", "TWO/B.MOV"}));
    // The options are kept in one place for the whole process, so earlier ones are cleared first
    // and these are cleared at the end.
    CommandLineParser::resetForTesting();
    CommandLineParser::addOption(DevicesMonitor::fakeDevicesOption(), QStringLiteral("Paths to treat as devices"),
        QVariant::StringList, QStringList());
    // The first entry is the program's name. The option is given once for each path, and the
    // values add up to a list.
    CommandLineParser::instance()->parse({"zuredi", "-fakedevices", dir.filePath("ONE"), "-fakedevices",
        dir.filePath("MISSING"), "-fakedevices", dir.filePath("TWO")});
    DevicesMonitor monitor(nullptr, new ManualTimer);
    MessageCapture capture;
    monitor.addFakeDevices();
    // A folder that does not exist is skipped with a warning and does not stop the ones after it;
    // the order of the command line is kept.
    QCOMPARE(names(monitor.devices(), dir.path()), (QStringList {"ONE", "TWO"}));
    QCOMPARE(monitor.devices().first()->userName(), QDir::toNativeSeparators(dir.filePath("ONE")));
    QVERIFY(monitor.devices().first()->isUnknownStructure());
    QCOMPARE(capture.warnings(),
        QStringList {"DevicesMonitor: ignoring non-existent fake device dir \"" + dir.filePath("MISSING") + "\""});
    CommandLineParser::resetForTesting();
}

// A quick scan looks for the device that contains the clip and lets its structure describe it. The
// CARD folder is never created, so the answer can only come from the structure.
void TestDevices::quickScanFromCardMetadata()
{
    QTemporaryDir dir;
    // ScanFile is given no monitor, so the device has to be added to the shared instance for the
    // scan to find it.
    DevicesMonitor *monitor = DevicesMonitor::instance();
    QCOMPARE(DevicesMonitor::existingInstance(), monitor);
    const QString root = dir.filePath("CARD");
    monitor->addDevice(new Device(QDir(root), StructurePtr(new DescribedCard(QDir(root)))));
    Devices::ScanFile scan;
    Media::ClipFiles inside;
    inside.setPrimaryFromLocalFile(root + "/CLIP/A001.MXF");
    const Media::FileDataResult result = scan.scan(inside, Media::IMetadataProvider::QuickScan);
    // DescribedCard returns the path as the clip's name, which shows that its clipData was called
    // with the full path of the clip.
    QCOMPARE(result.clipName.value(), root + "/CLIP/A001.MXF");
    Media::ClipFiles outside;
    // Outside the card, though the path begins with the same text. No device is found, and the
    // result has no clip name.
    outside.setPrimaryFromLocalFile(dir.filePath("CARD2/A001.MXF"));
    QVERIFY(!scan.scan(outside, Media::IMetadataProvider::QuickScan).clipName);
    // The shared instance outlives this test, so the device is taken out again for the tests that
    // follow.
    monitor->removeDevice(monitor->devices().last());
}

// Four threads scan the same path while the main thread adds and removes the card's device. A scan
// may or may not find the device, but must never return a half-finished description or use one
// that is being deleted.
void TestDevices::quickScanWhileDevicesComeAndGo()
{
    QTemporaryDir dir;
    DevicesMonitor *monitor = DevicesMonitor::instance();
    const QString root = dir.filePath("CARD");
    const Devices::ScanFile scan;
    // Shared between the threads, hence atomic: stop ends the loops, answered counts the scans,
    // wrong counts results that fit neither permitted outcome.
    std::atomic<bool> stop {false};
    std::atomic<int> answered {0};
    std::atomic<int> wrong {0};
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    // As many workers as the pool has threads, so all four run at once and none waits for another
    // to end.
    for (int worker = 0; worker < 4; ++worker) {
        // The lambda captures the locals by reference. It must have finished before they go out of
        // scope, which waitForDone at the end ensures.
        pool.start([&] {
            Media::ClipFiles files;
            files.setPrimaryFromLocalFile(root + "/CLIP/A001.MXF");
            while (!stop) {
                const Media::FileDataResult result = scan.scan(files, Media::IMetadataProvider::QuickScan);
                // Either no device holds the clip, or the card describes it whole.
                if (result.clipName && result.clipName.value() != files.primary().toLocalFile())
                    ++wrong;
                // Counted whether or not a device was found, as proof that the threads were really
                // scanning.
                ++answered;
            }
        });
    }
    // Devices are added and removed on the main thread alone; the workers only read. After each
    // round the card is gone again, so the scans meet both states many times.
    for (int round = 0; round < 200; ++round) {
        monitor->addDevice(new Device(QDir(root), StructurePtr(new DescribedCard(QDir(root)))));
        monitor->removeDevice(monitor->devices().last());
    }
    // The rounds can be over before the threads have done much, so the test waits until there were
    // enough scans to mean something.
    QTRY_VERIFY(answered > 100);
    // Has to come before waitForDone, since the workers loop until they see it.
    stop = true;
    pool.waitForDone();
    // Read after the threads have ended, so no further result can arrive.
    QCOMPARE(wrong.load(), 0);
    QVERIFY(!monitor->deviceContainingAbsolutePath(root));
}

// Asking a leaf for a sub-structure is a programming error, and the result depends on the build: a
// debug build aborts, which can be tested only in a process of its own.
void TestDevices::leafHasNoSubStructures()
{
#ifdef QT_NO_DEBUG
    // A release build warns and answers nothing.
    MessageCapture capture;
    UnknownStructure leaf(QDir(QStringLiteral("/card")));
    // The null pointer lets a release build carry on after the warning.
    QVERIFY(!leaf.takeSubStructure());
    QCOMPARE(capture.warnings(), QStringList {"no substructures of this structure"});
#else
    // A debug build stops at the assertion.
    const FatalRun run = runFatalCase(QStringLiteral("takeSubStructure"));
    // The name given above must match the case registered in main, where the same call is made on
    // a leaf.
    QVERIFY(run.stopped);
    QVERIFY2(run.errors.contains("no substructures of this structure"), run.errors.constData());
#endif
}

// Written out instead of using the QTEST macro, because a run that is meant to abort has to be
// recognised before any test starts.
int main(int argc, char **argv)
{
    // If this process was started for the named case, it runs the lambda and nothing else. A
    // negative result means that no case was asked for and the normal tests should run.
    const int fatal = runFatalCaseIfAsked({{QStringLiteral("takeSubStructure"), [] {
                                                UnknownStructure leaf(QDir(QStringLiteral("/card")));
                                                leaf.takeSubStructure();
                                            }}});
    if (fatal >= 0)
        return fatal;
    // Created only for the normal run; the monitor's timers, the signals and the waiting in
    // QTRY_VERIFY need an application object.
    QCoreApplication app(argc, argv);
    TestDevices test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_devices.moc"
