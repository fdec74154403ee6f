// Folders of frames: numbered stills as one image sequence with the WAV files beside them, and
// ARRIRAW recordings in their size-named frame folders. Then the detection table over the layouts
// of every card kind, with image-sequence detection on and off.

#include "CardTrees.h"
#include "MessageCapture.h"
#include "interchange/devices/ArriRawStructure.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/ImageSequenceStructure.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a structure lists, reduced to numbers and names that a test can compare.
struct Listing
{
    int sequences = 0;
    // Summed over all sequences, as is audio, so a test that expects one sequence has to check
    // that number too.
    int images = 0;
    int audio = 0;
    QStringList singles; // file names
};

// Tells the kind of each asset by a dynamic cast. An asset of neither kind is left out of the
// counts.
Listing list(const StructurePtr &structure)
{
    Listing listing;
    for (const StructureAssetPtr &asset : structure->assets()) {
        if (auto *sequence = dynamic_cast<ImageSequenceStructureAsset *>(asset.data())) {
            ++listing.sequences;
            listing.images += sequence->images().size();
            listing.audio += sequence->audio().size();
        } else if (auto *file = dynamic_cast<SingleFileStructureAsset *>(asset.data())) {
            listing.singles << file->location().fileInfo().fileName();
        }
    }
    // Sorted so that the expected lists do not depend on the order in which the folder is walked.
    listing.singles.sort();
    return listing;
}

// Sets image-sequence detection for one scope. The setting is static and shared by the whole
// process, so the destructor must put it back even when a failed check returns early. It sets it
// to on, not to the value it had before, so scopes should not be nested.
class SequenceSwitch
{
public:
    explicit SequenceSwitch(bool on) { DeviceType::treatImageFoldersAsImageSequences(on); }
    ~SequenceSwitch() { DeviceType::treatImageFoldersAsImageSequences(true); }
};

} // namespace

// Each test builds its own temporary folder, so no test sees the files of another. Outside a
// SequenceSwitch they count on detection being on.
class TestFrameFolders : public QObject
{
    Q_OBJECT

private slots:
    void sequenceWhateverComesFirst_data();
    void sequenceWhateverComesFirst();
    void dominantSuffix_data();
    void dominantSuffix();
    void sequenceOrderAndFiles();
    void sequenceOwnFolderOnly();
    void gapsAndTooFew_data();
    void gapsAndTooFew();
    void sequenceJSON();
    void arriRaw_data();
    void arriRaw();
    void arriRawMetaData_data();
    void arriRawMetaData();
    void arriRawJSON();
    void detection_data();
    void detection();
};

// The same folder is built with sound names that sort before and after the frames. The first file
// met must not decide what the folder is.
void TestFrameFolders::sequenceWhateverComesFirst_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("wavs");

    // The walk hands files out in reverse name order, so names decide which comes first.
    QTest::newRow("DPX, frames walked first") << "dpx" << QStringList {"A001.wav", "A002.wav"};
    QTest::newRow("DPX, WAV walked first") << "dpx" << QStringList {"zz01.wav", "zz02.wav"};
    // The suffixes are in mixed case on purpose, since both spellings have to count as sound.
    QTest::newRow("TIFF, frames walked first") << "tif" << QStringList {"A001.WAV", "A002.wav"};
    QTest::newRow("TIFF, WAV walked first") << "tif" << QStringList {"zz01.wav", "zz02.WAV"};
}

// All 42 files must end up in one sequence: 40 images, two sounds and nothing left over as a
// single file.
void TestFrameFolders::sequenceWhateverComesFirst()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, wavs);

    QTemporaryDir dir;
    CardTrees::frameFolder(dir.path(), suffix, 40, wavs);
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), QStringLiteral("ImageSequenceStructure"));
    QCOMPARE(structure->deviceInfo().name, QStringLiteral("Image Sequence"));
    const Listing listing = list(structure);
    QCOMPARE(listing.sequences, 1);
    QCOMPARE(listing.images, 40);
    QCOMPARE(listing.audio, 2);
    QCOMPARE(listing.singles, QStringList());
}

// One file type can have several suffixes, and a sequence takes the frames of just one of them.
void TestFrameFolders::dominantSuffix_data()
{
    QTest::addColumn<int>("tiffs");
    QTest::addColumn<int>("tifs");
    QTest::addColumn<QString>("dominant");

    QTest::newRow("more tif") << 20 << 30 << "tif";
    QTest::newRow("more tiff") << 30 << 20 << "tiff";
    // The expected suffix is asked from the file type instead of written out, so the row follows
    // the order of the known suffixes.
    QTest::newRow("equal: first known suffix") << 25 << 25 << Util::FileType::tiff().knownSuffixes().first();
    QTest::newRow("only tiff") << 10 << 0 << "tiff";
    QTest::newRow("none") << 0 << 0 << "";
}

// Checks the choice of suffix by itself and then its effect on what the structure lists.
void TestFrameFolders::dominantSuffix()
{
    QFETCH(int, tiffs);
    QFETCH(int, tifs);
    QFETCH(QString, dominant);

    QTemporaryDir dir;
    CardTrees::frameFolder(dir.path(), "tiff", tiffs);
    CardTrees::frameFolder(dir.path(), "tif", tifs, {"sound.wav", "notes.txt"}, 1000);
    // The folder also holds a sound and a text file. They do not count, so with no TIFF files at
    // all the answer is empty.
    QCOMPARE(ImageSequenceStructure::dominantSuffix(QDir(dir.path()), Util::FileType::tiff()), dominant);
    const StructurePtr structure(new ImageSequenceStructure(QDir(dir.path()), Util::FileType::tiff()));
    const Listing listing = list(structure);
    // Without a dominant suffix there is no sequence to take the sound, so it is listed as a file
    // of its own beside the text.
    if (dominant.isEmpty()) {
        QCOMPARE(listing.sequences, 0);
        QCOMPARE(listing.singles, QStringList({"notes.txt", "sound.wav"}));
        return;
    }
    // With 20 tiff and 30 tif files the sequence holds 30, and 21 files remain single: the 20 tiff
    // and the text file. In the equal row both numbers are 25, whichever suffix wins.
    const int most = dominant == "tif" ? tifs : tiffs;
    const int fewer = tiffs + tifs - most;
    QCOMPARE(listing.sequences, 1);
    QCOMPARE(listing.images, most);
    // The sound belongs to the sequence and so is missing from the single files.
    QCOMPARE(listing.audio, 1);
    // The minority suffix and the unrelated file are single files.
    QCOMPARE(listing.singles.size(), fewer + 1);
    QVERIFY(listing.singles.contains("notes.txt"));
}

// Frames are ordered by name and not by how they were written. The structure is made directly
// here, so the detection rules play no part.
void TestFrameFolders::sequenceOrderAndFiles()
{
    QTemporaryDir dir;
    // The upper-case DPX suffix has to count as the same suffix as the others.
    CardTrees::writeFiles(dir.path(), {"b0002.dpx", "B0001.dpx", "a0003.DPX", "a0004.dpx", "a0005.dpx", "x.wav"});
    const StructurePtr structure(new ImageSequenceStructure(QDir(dir.path()), Util::FileType::dpx()));
    // Asking for the sound file gives the asset it belongs to, which is the whole sequence.
    const StructureAssetPtr asset
        = structure->assetForLocation(StructureLocation(structure, QDir(dir.path()).absoluteFilePath("x.wav")));
    // The cast gives null for another kind of asset, so it is checked before use.
    auto *sequence = dynamic_cast<ImageSequenceStructureAsset *>(asset.data());
    QVERIFY(sequence);
    QStringList names;
    for (const StructureLocation &image : sequence->images())
        names << image.fileInfo().fileName();
    // Case-sensitive code-unit order: capitals first.
    QCOMPARE(names, QStringList({"B0001.dpx", "a0003.DPX", "a0004.dpx", "a0005.dpx", "b0002.dpx"}));
    QCOMPARE(sequence->containerType(), Util::FileType::dpx());
    QCOMPARE(sequence->audio().size(), 1);
    QVERIFY(structure->letParentWalkIntoStructure());
}

// A detected sequence takes only the files next to each other in its folder, so that a clip in a
// sub-folder is left for others to find.
void TestFrameFolders::sequenceOwnFolderOnly()
{
    QTemporaryDir dir;
    CardTrees::frameFolder(dir.path(), "dpx", 10, {"a.wav"});
    CardTrees::writeFile(dir.path(), "sub/other.mov");
    // The smart pointer takes over the structure that tryTypeForDir returns, and stays null if the
    // folder was not taken.
    const StructurePtr detected(ImageSequenceDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QVERIFY(detected);
    // The clip in the sub-folder does not appear, and the sound is part of the sequence.
    QCOMPARE(list(detected).singles, QStringList());
    // Restored from JSON the structure walks its sub-folders too, as the form holds no recursion.
    const StructurePtr restored = DeviceType::structureForJSON(detected->toJSON());
    QVERIFY(restored);
    QCOMPARE(list(restored).singles, QStringList({"other.mov"}));
}

// Folders that detection must turn down, with the part of the debug message that gives the reason.
// An empty text means that no message is asked for.
void TestFrameFolders::gapsAndTooFew_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<int>("wavs");
    QTest::addColumn<QString>("debug");

    QTest::newRow("a gap") << 20 << QList<int> {7} << 0 << " - break in image sequence.";
    QTest::newRow("four images: too few to guess, nothing said") << 4 << QList<int> {} << 0 << "";
    // Three sounds among 13 files are about 23 in a hundred, too many. One sound beside ten
    // frames, as in sequenceOwnFolderOnly, is about 9 in a hundred and still passes.
    QTest::newRow("more than one file in ten not images") << 10 << QList<int> {} << 3 << "were the same format";
}

// A folder that is turned down must still show all its files, and the debug output must say why.
void TestFrameFolders::gapsAndTooFew()
{
    QFETCH(int, count);
    QFETCH(QList<int>, gaps);
    QFETCH(int, wavs);
    QFETCH(QString, debug);

    QTemporaryDir dir;
    QStringList sounds;
    for (int i = 0; i < wavs; ++i)
        sounds << QStringLiteral("s%1.wav").arg(i);
    CardTrees::frameFolder(dir.path(), "dpx", count, sounds, 1, gaps);
    // Debug messages of these categories have to be switched on before detection runs, or there
    // would be nothing to capture.
    QLoggingCategory::setFilterRules("zuredi.*.debug=true");
    MessageCapture capture;
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    // Put back before the checks, because a failed check returns from the test and would leave the
    // rules in force for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
    // No sequence: the unknown format lists the stills one by one.
    QCOMPARE(structure->getTypeName(), QStringLiteral("UnknownStructure"));
    // Any one debug message containing the text will do. On failure all of them are printed, so
    // the real reason can be read.
    if (!debug.isEmpty())
        QVERIFY2(!capture.texts(QtDebugMsg).filter(debug).isEmpty(), qPrintable(capture.texts(QtDebugMsg).join('\n')));
    // No file is lost: 10 frames and 3 sounds give 13 assets. The row with the gap still expects
    // 20, as the gap skips a number and not a file.
    QCOMPARE(structure->assets().size(), count + wavs);
}

// The JSON form has to carry the file type, which the structure needs to know its frames.
void TestFrameFolders::sequenceJSON()
{
    QTemporaryDir dir;
    CardTrees::frameFolder(dir.path(), "dpx", 10);
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    const QVariantMap json = structure->toJSON().toMap();
    QCOMPARE(json.value("type_name").toString(), QStringLiteral("ImageSequenceStructure"));
    // The type is stored as a suffix text and turned back into a file type on reading.
    QCOMPARE(json.value("file_type").toString(), QStringLiteral("dpx"));
    const StructurePtr restored = DeviceType::structureForJSON(json);
    QVERIFY(restored);
    QCOMPARE(static_cast<ImageSequenceStructure *>(restored.data())->fileType(), Util::FileType::dpx());
    // Works on a copy without the key. Such a form is still accepted, but the structure then has a
    // null file type.
    QVariantMap noType = json;
    noType.remove("file_type");
    const StructurePtr untyped = DeviceType::structureForJSON(noType);
    QVERIFY(untyped);
    QVERIFY(static_cast<ImageSequenceStructure *>(untyped.data())->fileType().isNull());
}

// The two flags are separate: recognised is the answer of detection, media is the answer of
// hasMediaFiles. The row with the empty frame folder has the first without the second.
void TestFrameFolders::arriRaw_data()
{
    QTest::addColumn<QStringList>("entries"); // a trailing "/" makes a folder
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<bool>("media");
    QTest::addColumn<int>("frames"); // of the sequence; -1: no sequence
    QTest::addColumn<int>("audio");

    // Both spellings of the WAV suffix count, which makes two sounds. The text file is there for
    // the questions at the end of the test.
    QTest::newRow("2880x2160 with wav and xml") << QStringList {"2880x2160/A.0000001.ari", "2880x2160/A.0000002.ari",
        "wav/B.wav", "wav/A.WAV", "xml/A.xml", "notes.txt"}
                                                << true << true << 2 << 2;
    // The name of the folder is enough for detection, even with no frame in it.
    QTest::newRow("empty frame folder") << QStringList {"2880x1620/"} << true << false << -1 << 0;
    // The order in the code's own list of sizes decides, not the order of the entries here. The
    // frames of 2880x2160 are used, and the one in 3414x2198 is neither in the sequence nor among
    // the single files.
    QTest::newRow("two sizes: the first in the list")
        << QStringList {"3414x2198/B.0000001.ari", "2880x2160/A.0000001.ari", "2880x2160/A.0000002.ari"} << true << true
        << 2 << 0;
    // Detection refuses this size and hasMediaFiles says no, yet a structure made directly on the
    // folder finds the one frame.
    QTest::newRow("only 6560x3100") << QStringList {"6560x3100/A.0000001.ari"} << false << false << 1 << 0;
    QTest::newRow("no wav folder") << QStringList {"3424x2202/A.0000001.ari"} << true << true << 1 << 0;
}

// Tests detection and the structure separately, so that a folder detection refuses can still be
// listed.
void TestFrameFolders::arriRaw()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, recognised);
    QFETCH(bool, media);
    QFETCH(int, frames);
    QFETCH(int, audio);

    QTemporaryDir dir;
    for (const QString &entry : entries) {
        // Entries with a trailing slash are made as empty folders, since writing files alone could
        // not give one.
        if (entry.endsWith('/'))
            QDir(dir.path()).mkpath(entry);
        else
            CardTrees::writeFile(dir.path(), entry);
    }
    const StructurePtr detected(ArriRawDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QCOMPARE(bool(detected), recognised);
    // Made directly and not taken from detected, which is null in the row that detection refuses.
    const StructurePtr structure(new ArriRawStructure(QDir(dir.path())));
    QCOMPARE(structure->hasMediaFiles(), media);
    MessageCapture capture;
    const Listing listing = list(structure);
    // With no file in the tree no asset is asked for, so listing stays silent. The warning comes
    // only when a location is asked for.
    if (frames < 0) {
        QCOMPARE(listing.sequences, 0);
        QVERIFY(capture.warnings().filter("ArriRawStructure: no images for").isEmpty());
        // The file x does not exist. Without images the answer falls back to a single-file asset,
        // together with one warning.
        const StructureAssetPtr asked
            = structure->assetForLocation(StructureLocation(structure, QDir(dir.path()).filePath("x")));
        QVERIFY(asked.dynamicCast<SingleFileStructureAsset>());
        QCOMPARE(capture.warnings().filter("ArriRawStructure: no images for").size(), 1);
        return;
    }
    QCOMPARE(listing.sequences, 1);
    QCOMPARE(listing.images, frames);
    QCOMPARE(listing.audio, audio);
    // Every file but the metadata is asked for the sequence; those the sequence does not hold are
    // then listed on their own, as the walk has taken the sequence already.
    for (const QString &single : listing.singles)
        QVERIFY2(!single.endsWith(".ari") && !single.endsWith(".wav", Qt::CaseInsensitive), qPrintable(single));
    // Shows the rule by direct questions: the text file answers with the sequence, while the XML
    // file, being metadata, answers with itself.
    if (entries.contains("notes.txt")) {
        const StructureAssetPtr asked
            = structure->assetForLocation(StructureLocation(structure, QDir(dir.path()).filePath("notes.txt")));
        QVERIFY(asked.dynamicCast<ImageSequenceStructureAsset>());
        const StructureAssetPtr xml
            = structure->assetForLocation(StructureLocation(structure, QDir(dir.path()).filePath("xml/A.xml")));
        QVERIFY(xml.dynamicCast<SingleFileStructureAsset>());
    }
}

// The expected path is relative to the recording folder. Empty means that no metadata file is
// found.
void TestFrameFolders::arriRawMetaData_data()
{
    QTest::addColumn<bool>("xmlFolder");
    QTest::addColumn<QString>("metaData");

    QTest::newRow("xml beside the frame folder") << true << "xml/A001C001.xml";
    QTest::newRow("no xml folder") << false << "";
}

// The metadata is looked up from a frame. The part of the name before the first dot, A001C001,
// names an XML file in the folder xml beside the frame folder.
void TestFrameFolders::arriRawMetaData()
{
    QFETCH(bool, xmlFolder);
    QFETCH(QString, metaData);

    QTemporaryDir dir;
    CardTrees::arriRawFolder(dir.path(), "2880x2160", 3, {}, xmlFolder);
    const ArriRawStructure structure {QDir(dir.path())};
    const QString frame = QDir(dir.path()).filePath("2880x2160/A001C001.0000001.ari");
    const QString found = structure.metaDataFile(frame);
    // The answer is an absolute path, so the expected one is made absolute as well.
    QCOMPARE(found, metaData.isEmpty() ? QString() : QDir(dir.path()).absoluteFilePath(metaData));
    // The import format is the same in both rows, with or without an XML file.
    QCOMPARE(structure.metaDataImportFormat(), Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportARRIDevice));
    QCOMPARE(structure.deviceInfo().name, QStringLiteral("ArriRaw"));
}

// Reading back from JSON does not repeat the test on the folder, but it does obey the switch for
// image sequences.
void TestFrameFolders::arriRawJSON()
{
    QTemporaryDir dir;
    // The size that detection turns down, chosen so that success can only come from the JSON form.
    CardTrees::arriRawFolder(dir.path(), "6560x3100", 3);
    const ArriRawStructure structure {QDir(dir.path())};
    const StructurePtr restored = DeviceType::structureForJSON(structure.toJSON());
    QVERIFY(restored);
    QCOMPARE(restored->getTypeName(), QStringLiteral("ArriRawStructure"));
    // Restored on a folder detection would not take, it still finds its frames.
    QCOMPARE(list(restored).images, 3);
    {
        // In a block of its own, so that detection is on again as soon as the block ends.
        SequenceSwitch off(false);
        QVERIFY(!DeviceType::structureForJSON(structure.toJSON()));
    }
}

// Two expected kinds for each layout. They differ only for the folders of frames and for ARRIRAW,
// since the switch must not touch the other cards.
void TestFrameFolders::detection_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("withSequences");
    QTest::addColumn<QString>("withoutSequences");

    QTest::newRow("plain clips") << "plain"
                                 << "UnknownStructure"
                                 << "UnknownStructure";
    QTest::newRow("P2") << "p2"
                        << "P2Structure"
                        << "P2Structure";
    QTest::newRow("XDCAM disc") << "xdcam"
                                << "XDCamStructure"
                                << "XDCamStructure";
    QTest::newRow("XDCAM EX") << "xdcamex"
                              << "XDCamEXStructure"
                              << "XDCamEXStructure";
    QTest::newRow("AVCHD") << "avchd"
                           << "AVCHDStructure"
                           << "AVCHDStructure";
    QTest::newRow("AVCHD grouped") << "avchdgrp"
                                   << "AVCHDGRPStructure"
                                   << "AVCHDGRPStructure";
    QTest::newRow("Sony HVR") << "hvr"
                              << "SonyHVRStructure"
                              << "SonyHVRStructure";
    QTest::newRow("Canon DCF") << "canon"
                               << "CanonStructure"
                               << "CanonStructure";
    QTest::newRow("Flip") << "flip"
                          << "FlipStructure"
                          << "FlipStructure";
    QTest::newRow("GoPro") << "gopro"
                           << "GoProStructure"
                           << "GoProStructure";
    QTest::newRow("phone") << "android"
                           << "GenericDCFStructure"
                           << "GenericDCFStructure";
    QTest::newRow("Drift") << "drift"
                           << "DriftStructure"
                           << "DriftStructure";
    QTest::newRow("JVC") << "jvc"
                         << "JVCStructure"
                         << "JVCStructure";
    QTest::newRow("GFCAM") << "gfcam"
                           << "GFCAMStructure"
                           << "GFCAMStructure";
    QTest::newRow("Canon XF") << "canonxf"
                              << "CanonXFStructure"
                              << "CanonXFStructure";
    QTest::newRow("R3D") << "r3d"
                         << "R3DStructure"
                         << "R3DStructure";
    QTest::newRow("FieldPak") << "fieldpak"
                              << "IkegamiFieldPakStructure"
                              << "IkegamiFieldPakStructure";
    // ARRIRAW counts as frames too. With the switch off its folder is no longer known and its
    // files are listed one by one.
    QTest::newRow("ARRIRAW") << "arriraw"
                             << "ArriRawStructure"
                             << "UnknownStructure";
    QTest::newRow("DPX frames") << "dpx"
                                << "ImageSequenceStructure"
                                << "UnknownStructure";
    QTest::newRow("TIFF frames") << "tiff"
                                 << "ImageSequenceStructure"
                                 << "UnknownStructure";
    // The folder fits two kinds at once, and the card must win whether or not sequences are looked
    // for.
    QTest::newRow("DCIM of stills in a frame folder: DCF first") << "dcimframes"
                                                                 << "GenericDCFStructure"
                                                                 << "GenericDCFStructure";
}

// Builds one layout and detects it twice, with the switch on and off. A layout name without a
// branch below leaves the folder empty, so a new row needs its branch here.
void TestFrameFolders::detection()
{
    QFETCH(QString, layout);
    QFETCH(QString, withSequences);
    QFETCH(QString, withoutSequences);

    QTemporaryDir dir;
    const QString root = dir.path();
    if (layout == "plain")
        CardTrees::genericClipFolder(root);
    else if (layout == "p2")
        QVERIFY(CardTrees::writeP2Clip(root, CardTrees::p2Clip("0001AB", "0001AB", "060A2B340101")));
    else if (layout == "xdcam")
        CardTrees::writeFiles(root, {"INDEX.XML", "Clip/C0001.MXF"});
    else if (layout == "xdcamex")
        CardTrees::writeFiles(root, {"BPAV/CLPR/ABC0001/ABC0001.MP4"});
    else if (layout == "avchd")
        CardTrees::writeFiles(root, {"PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"});
    else if (layout == "avchdgrp")
        CardTrees::writeFiles(root, {"PRIVATE/PANA_GRP/001/A.MOV"});
    else if (layout == "hvr")
        CardTrees::writeFiles(root, {"VIDEO/HVR/A.M2T"});
    else if (layout == "canon")
        CardTrees::dcfCard(root, {{"100CANON", {"MVI_0001.MOV"}}});
    else if (layout == "flip")
        CardTrees::dcfCard(root, {{"100VIDEO", {"VID0001.MP4"}}});
    else if (layout == "gopro") {
        // The GoPro card gets a version file besides its DCF folder. The other DCF layouts have
        // their folder names alone.
        CardTrees::dcfCard(root, {{"100GOPRO", {"GOPR0001.MP4"}}});
        CardTrees::writeFile(root, "MISC/version.txt", CardTrees::goProVersion("HERO4"));
    } else if (layout == "android")
        CardTrees::dcfCard(root, {{"100ANDRO", {"VID_0001.MP4"}}});
    else if (layout == "drift")
        CardTrees::dcfCard(root, {{"100DRIFT", {"CLIP0001.MOV"}}});
    else if (layout == "jvc")
        CardTrees::jvcCard(root, {"A001.MOV"});
    else if (layout == "gfcam")
        CardTrees::writeGFCAMClip(root, "ABCD", {});
    else if (layout == "canonxf")
        CardTrees::canonXFClip(root, "AA0001", 2);
    else if (layout == "r3d")
        CardTrees::r3dClip(root, "A001", "A001_C001", 2);
    else if (layout == "fieldpak")
        CardTrees::fieldPak(root, {"ABC1V.MXF", "ABC1A.MXF"});
    else if (layout == "arriraw")
        CardTrees::arriRawFolder(root, "2880x2160", 10);
    else if (layout == "dpx")
        CardTrees::frameFolder(root, "dpx", 30, {"A001.wav"});
    else if (layout == "tiff")
        CardTrees::frameFolder(root, "tif", 30, {"A001.wav"});
    else if (layout == "dcimframes") {
        CardTrees::dcfCard(root, {{"100_FUJI", {"DSCF0001.JPG"}}});
        // Puts 30 numbered stills in the same root as the card, enough to pass for a sequence if
        // the card were not found first.
        CardTrees::frameFolder(root, "jpg", 30);
    }

    for (const bool sequences : {true, false}) {
        // Lives for one pass of the loop, so the reading back from JSON below happens under the
        // same setting as the detection. After the last pass detection is on again.
        SequenceSwitch detect(sequences);
        const StructurePtr structure = DeviceType::structureForDir(QDir(root));
        QCOMPARE(structure->getTypeName(), sequences ? withSequences : withoutSequences);
        // Compared as absolute paths, so that two spellings of the same folder do not count as a
        // difference.
        QCOMPARE(structure->rootDir().absolutePath(), QDir(root).absolutePath());
        // Every form a detected structure writes reads back to its kind.
        const StructurePtr restored = DeviceType::structureForJSON(structure->toJSON());
        QVERIFY(restored);
        // The kind is compared with the detected one, so this also holds for folders that came out
        // as unknown.
        QCOMPARE(restored->getTypeName(), structure->getTypeName());
    }
}

// No GUI is needed here either, as the tests only look at files and folders.
QTEST_GUILESS_MAIN(TestFrameFolders)
#include "tst_frame_folders.moc"
