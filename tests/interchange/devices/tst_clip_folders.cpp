// Cards that keep each clip in its own folder: Canon XF (MXF parts and an XML file per clip),
// R3D (R3D parts in RDC folders in RDM folders) and Ikegami FieldPak (video and audio files of a
// stem). Split recordings are one spanned clip whose parts come in the order `find` lists the
// files sorted by name.

#include "CardTrees.h"
#include "MessageCapture.h"
#include "interchange/devices/CanonXFStructure.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/IkegamiFieldPakStructure.h"
#include "interchange/devices/R3DStructure.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Lays out card trees from lists of relative paths and compares the assets that a structure makes
// of them with expected text lines. makeTree writes the tree, a device type or a structure class
// is asked about it, and describe turns the assets into sorted strings, so a row can state a whole
// card as plain text. The order of parts in a split recording is checked against the output of the
// real find program. Some tests construct the structure class directly instead of detecting it,
// which lets them examine trees that the detection would not give to that format.
void makeTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            QDir(root).mkpath(entry);
        else
            CardTrees::writeFile(root, entry);
    }
}

// One line per asset: "clip <video>", "span <part>,<part>" or "file <path>", relative to the root.
QStringList describe(const StructurePtr &structure, const QString &root)
{
    const QDir dir(root);
    // Paths are made relative so that expected lines do not depend on the name of the temporary
    // folder.
    auto relative = [&dir](const StructureLocation &location) { return dir.relativeFilePath(location.absolutePath()); };
    QStringList lines;
    for (const StructureAssetPtr &asset : structure->assets()) {
        if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            QStringList audio;
            for (const StructureLocation &location : clip->audios())
                audio << relative(location);
            // Audio files follow the video after a plus sign, as in "clip V.MXF + A.MXF,B.MXF";
            // without audio the line ends at the video.
            lines << QStringLiteral("clip ") + relative(clip->video())
                    + (audio.isEmpty() ? QString() : QStringLiteral(" + ") + audio.join(QLatin1Char(',')));
        } else if (auto *spanned = dynamic_cast<SpannedClipStructureAsset *>(asset.data())) {
            QStringList parts;
            // Each part must itself be a single clip, as the cast result is used unchecked. The
            // parts keep the order in which the structure gives them.
            for (const StructureAssetPtr &part : spanned->clips())
                parts << relative(part.dynamicCast<SingleClipStructureAsset>()->video());
            lines << QStringLiteral("span ") + parts.join(QLatin1Char(','));
        } else if (auto *file = dynamic_cast<SingleFileStructureAsset *>(asset.data())) {
            lines << QStringLiteral("file ") + relative(file->location());
        }
    }
    // Sorts whole lines, so asset order does not matter to the callers. The order of parts within
    // a span line is untouched and still compared.
    lines.sort();
    return lines;
}

// The files `find` lists in the folder for the pattern, sorted by name.
QStringList findSorted(const QString &folder, const QString &pattern)
{
    QProcess find;
    // Looks at regular files directly in the folder, with -iname so that the case of the extension
    // does not matter. The arguments go to find without a shell, so the pattern needs no quoting.
    find.start(QStringLiteral("find"),
        {folder, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-type"), QStringLiteral("f"),
            QStringLiteral("-iname"), pattern});
    // Waits up to 60 seconds. A find that cannot be started also ends here, and the empty list
    // tells the caller to skip the test.
    if (!find.waitForFinished(60000) || find.exitCode() != 0)
        return {};
    // find puts the folder it was given before each name, so an absolute folder yields absolute
    // paths that can be compared with absolutePath().
    QStringList files = QString::fromLocal8Bit(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Compares QString by code unit, not by locale, so the expected order is the same on every
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Each row of a _data slot runs the matching test once, in a fresh temporary folder. Recognition
// slots ask one device type alone, whereas the asset slots look at what a structure reports for
// the files.
class TestClipFolders : public QObject
{
    Q_OBJECT

private slots:
    void canonXFRecognition_data();
    void canonXFRecognition();
    void canonXFAssets_data();
    void canonXFAssets();
    void canonXFMetaData_data();
    void canonXFMetaData();
    void r3dRecognition_data();
    void r3dRecognition();
    void r3dAssets_data();
    void r3dAssets();
    void spannedPartsAsFindListsThem_data();
    void spannedPartsAsFindListsThem();
    void fieldPakRecognition_data();
    void fieldPakRecognition();
    void fieldPakAssets_data();
    void fieldPakAssets();
    void fieldPakAskedFirst();
    void deviceInfoAndFormats();
    void json_data();
    void json();
};

void TestClipFolders::canonXFRecognition_data()
{
    QTest::addColumn<QStringList>("entries"); // a trailing "/" makes a folder
    QTest::addColumn<bool>("recognised");
    // What hasMediaFiles() answers; looked at only when the tree is recognised, as there is no
    // structure to ask otherwise.
    QTest::addColumn<bool>("media");

    // Without a trailing slash makeTree writes a file, so the name is right but the kind of entry
    // is wrong.
    QTest::newRow("a plain file named CLIP") << QStringList {"CONTENTS/CLIPS001"} << false << false;
    QTest::newRow("an empty CLIP folder") << QStringList {"CONTENTS/CLIPS001/"} << true << false;
    // An MXF file that is not in a clip folder of its own leaves the card recognised but without
    // media.
    QTest::newRow("a file directly in CLIP") << QStringList {"CONTENTS/CLIPS001/AA0001.MXF"} << true << false;
    QTest::newRow("a clip folder with a file") << QStringList {"CONTENTS/CLIPS001/AA0001/AA000101.MXF"} << true << true;
    // Also shows that hasMediaFiles() does not look at the extension: a file named x in a clip
    // folder is enough.
    QTest::newRow("lower-case folder names") << QStringList {"contents/clips001/AA0001/x"} << true << true;
    QTest::newRow("no CONTENTS") << QStringList {"CLIPS001/AA0001/AA000101.MXF"} << false << false;
}

void TestClipFolders::canonXFRecognition()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, recognised);
    QFETCH(bool, media);

    QTemporaryDir dir;
    makeTree(dir.path(), entries);
    const StructurePtr structure(CanonXFDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QCOMPARE(bool(structure), recognised);
    // A refused tree gives a null pointer, and the row is then complete.
    if (structure) {
        QCOMPARE(structure->rootDir(), QDir(dir.path()));
        QCOMPARE(structure->hasMediaFiles(), media);
    }
}

void TestClipFolders::canonXFAssets_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("assets");

    // The XML file is not folded into the clip but stays an asset of its own.
    QTest::newRow("one part and its XML")
        << QStringList {"CONTENTS/CLIPS001/AA0001/AA000101.MXF", "CONTENTS/CLIPS001/AA0001/AA0001M01.XML"}
        << QStringList {"clip CONTENTS/CLIPS001/AA0001/AA000101.MXF", "file CONTENTS/CLIPS001/AA0001/AA0001M01.XML"};
    // The parts are written out of order and with mixed-case extensions; the span must still run
    // 01, 02, 03.
    QTest::newRow("three parts")
        << QStringList {"CONTENTS/CLIPS001/AA0002/AA000203.MXF", "CONTENTS/CLIPS001/AA0002/AA000201.mxf",
               "CONTENTS/CLIPS001/AA0002/AA000202.MXF"}
        << QStringList {"span CONTENTS/CLIPS001/AA0002/AA000201.mxf,CONTENTS/CLIPS001/AA0002/AA000202.MXF,"
                        "CONTENTS/CLIPS001/AA0002/AA000203.MXF"};
    // CONTENTS is present, yet the MXF file at the root is outside it and is reported as a file,
    // not a clip.
    QTest::newRow("an MXF outside CONTENTS")
        << QStringList {"CONTENTS/CLIPS001/", "ROOT.MXF"} << QStringList {"file ROOT.MXF"};
}

void TestClipFolders::canonXFAssets()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, assets);

    QTemporaryDir dir;
    makeTree(dir.path(), entries);
    // Constructed directly, so what is tested is the listing of assets and not the choice of
    // format.
    const StructurePtr structure(new CanonXFStructure(QDir(dir.path())));
    QCOMPARE(describe(structure, dir.path()), assets);
    // Whichever part is asked about, the answer is the same clip.
    for (const QString &entry : entries) {
        // Passes over XML files and the MXF file at the root, which belong to no clip.
        if (!entry.endsWith("MXF", Qt::CaseInsensitive) || !entry.startsWith("CONTENTS"))
            continue;
        const StructureAssetPtr asset
            = structure->assetForLocation(StructureLocation(structure, QDir(dir.path()).filePath(entry)));
        // The clip must cover as many locations as the row has MXF entries: 3 for the split
        // recording whichever part is asked about, and 1 for the single part, so its XML file is
        // not counted.
        QCOMPARE(asset->allLocations().size(),
            entries.filter(QRegularExpression("\\.mxf$", QRegularExpression::CaseInsensitiveOption)).size());
    }
}

// An empty metaData means that no file may be chosen. With two XML files there is no single
// answer, so that row expects the same as having none.
void TestClipFolders::canonXFMetaData_data()
{
    QTest::addColumn<QStringList>("xmls");
    QTest::addColumn<QString>("metaData");

    QTest::newRow("one") << QStringList {"AA0001M01.XML"} << "AA0001M01.XML";
    QTest::newRow("lower case") << QStringList {"aa0001m01.xml"} << "aa0001m01.xml";
    QTest::newRow("two") << QStringList {"AA0001M01.XML", "AA0001M02.XML"} << "";
    QTest::newRow("none") << QStringList {} << "";
}

void TestClipFolders::canonXFMetaData()
{
    QFETCH(QStringList, xmls);
    QFETCH(QString, metaData);

    QTemporaryDir dir;
    const QString folder = "CONTENTS/CLIPS001/AA0001/";
    makeTree(dir.path(), {folder + "AA000101.MXF"});
    for (const QString &xml : xmls)
        QVERIFY(CardTrees::writeFile(dir.path(), folder + xml));
    const CanonXFStructure structure {QDir(dir.path())};
    // Starts after the structure is built and just before the lookup, so that the warnings counted
    // below are those of metaDataFile().
    MessageCapture capture;
    const QString found = structure.metaDataFile(QDir(dir.path()).filePath(folder + "AA000101.MXF"));
    if (metaData.isEmpty()) {
        QVERIFY(found.isEmpty());
        const QStringList warnings = capture.warnings();
        // One warning covers the whole folder, and it must name every XML file found. In the row
        // without any, the loop below has nothing to check.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith("CanonXFStructure: unexpected number of XML files:"));
        for (const QString &xml : xmls)
            QVERIFY(warnings.first().contains(xml));
    } else {
        // The name comes back with the case it has on disk, as an absolute path.
        QCOMPARE(found, QDir(dir.path()).absoluteFilePath(folder + metaData));
        QVERIFY(capture.warnings().isEmpty());
    }
}

void TestClipFolders::r3dRecognition_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<bool>("media");

    QTest::newRow("a plain file named RDM") << QStringList {"A001.RDM"} << false << false;
    QTest::newRow("an empty RDM folder") << QStringList {"A001.RDM/"} << true << false;
    // Recognised by the RDM folder, but without an RDC folder there is no media. The asset listing
    // treats such a file differently and does make a clip of it.
    QTest::newRow("R3D directly in RDM") << QStringList {"A001.RDM/A001_001.R3D"} << true << false;
    QTest::newRow("a clip folder") << QStringList {"A001.RDM/A001_C001.RDC/A001_C001_001.R3D"} << true << true;
    QTest::newRow("lower-case names") << QStringList {"a001.rdm/a001.rdc/a001_001.r3d"} << true << true;
}

void TestClipFolders::r3dRecognition()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, recognised);
    QFETCH(bool, media);

    QTemporaryDir dir;
    makeTree(dir.path(), entries);
    const StructurePtr structure(R3DDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QCOMPARE(bool(structure), recognised);
    if (structure)
        QCOMPARE(structure->hasMediaFiles(), media);
}

void TestClipFolders::r3dAssets_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("assets");

    // Part 002 is written first, so the order in the span comes from sorting and not from the
    // order of creation.
    QTest::newRow("two parts") << QStringList {"A.RDM/C.RDC/C_002.R3D", "A.RDM/C.RDC/C_001.R3D"}
                               << QStringList {"span A.RDM/C.RDC/C_001.R3D,A.RDM/C.RDC/C_002.R3D"};
    QTest::newRow("one part and another file") << QStringList {"A.RDM/C.RDC/C_001.R3D", "A.RDM/C.RDC/C.RTN"}
                                               << QStringList {"clip A.RDM/C.RDC/C_001.R3D", "file A.RDM/C.RDC/C.RTN"};
    QTest::newRow("R3D directly in RDM is a clip")
        << QStringList {"A.RDM/C_001.R3D"} << QStringList {"clip A.RDM/C_001.R3D"};
    QTest::newRow("lower-case r3d") << QStringList {"A.RDM/C.RDC/c_001.r3d"}
                                    << QStringList {"clip A.RDM/C.RDC/c_001.r3d"};
}

void TestClipFolders::r3dAssets()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, assets);

    QTemporaryDir dir;
    makeTree(dir.path(), entries);
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    // Two slashes mean that the file lies in an RDC folder, as in "A.RDM/C.RDC/C_001.R3D", and the
    // detection must choose R3D. "A.RDM/C_001.R3D" has one slash and counts as no media, so the
    // detected type is not checked there.
    if (entries.first().count('/') == 2)
        QCOMPARE(structure->getTypeName(), QStringLiteral("R3DStructure"));
    // A structure made by hand is described in all rows, including the one whose detected type is
    // left unchecked.
    QCOMPARE(describe(StructurePtr(new R3DStructure(QDir(dir.path()))), dir.path()), assets);
}

void TestClipFolders::spannedPartsAsFindListsThem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Canon XF") << "CanonXF";
    QTest::newRow("R3D") << "R3D";
}

// Compares the parts of a split recording with an independent listing of the same folder, so the
// expected order is not written into the test.
void TestClipFolders::spannedPartsAsFindListsThem()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QString folder;
    QString pattern;
    if (kind == "CanonXF") {
        CardTrees::canonXFClip(dir.path(), "AB0012", 4);
        folder = QDir(dir.path()).filePath("CONTENTS/CLIPS001/AB0012");
        pattern = "*.MXF";
    } else {
        CardTrees::r3dClip(dir.path(), "A001_0412", "A001_C003_0412", 5);
        folder = QDir(dir.path()).filePath("A001_0412.RDM/A001_C003_0412.RDC");
        pattern = "*.R3D";
    }
    const QStringList found = findSorted(folder, pattern);
    // An empty list can come from a missing or failing find, so the comparison is skipped instead
    // of failed.
    if (found.isEmpty())
        QSKIP("find is not there");
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    // The kind doubles as the start of the type name: "CanonXF" becomes "CanonXFStructure". A new
    // row must keep to that.
    QCOMPARE(structure->getTypeName(), kind + QStringLiteral("Structure"));
    QStringList parts;
    int spans = 0;
    for (const StructureAssetPtr &asset : structure->assets()) {
        if (auto *spanned = dynamic_cast<SpannedClipStructureAsset *>(asset.data())) {
            ++spans;
            for (const StructureAssetPtr &part : spanned->clips())
                parts << part.dynamicCast<SingleClipStructureAsset>()->video().absolutePath();
        }
    }
    // Without this count, parts spread over two spans could still join up to the same list and
    // pass.
    QCOMPARE(spans, 1);
    QCOMPARE(parts, found);
}

// MXF, BIN and SYS must all be there. The folder 1 below MXF may be missing, as the last row
// shows.
void TestClipFolders::fieldPakRecognition_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("recognised");

    QTest::newRow("whole") << QStringList {"Avid MediaFiles/MXF/1/", "BIN/", "SYS/"} << true;
    QTest::newRow("no SYS") << QStringList {"Avid MediaFiles/MXF/1/", "BIN/"} << false;
    QTest::newRow("no BIN") << QStringList {"Avid MediaFiles/MXF/1/", "SYS/"} << false;
    QTest::newRow("no MXF") << QStringList {"Avid MediaFiles/", "BIN/", "SYS/"} << false;
    QTest::newRow("no 1") << QStringList {"Avid MediaFiles/MXF/", "BIN/", "SYS/"} << true;
}

void TestClipFolders::fieldPakRecognition()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, recognised);

    QTemporaryDir dir;
    makeTree(dir.path(), entries);
    QCOMPARE(bool(StructurePtr(IkegamiFieldPakDeviceType::instance()->tryTypeForDir(QDir(dir.path())))), recognised);
}

void TestClipFolders::fieldPakAssets_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("withOne");
    QTest::addColumn<QStringList>("assets");

    // Start of the expected paths when the folder 1 exists; the row without it spells out its path
    // instead.
    const QString m = "Avid MediaFiles/MXF/1/";
    // The video is the stem followed by V. Here the stem is ABC1, and the other MXF files that
    // begin with it become the audio of the clip.
    QTest::newRow("video and two audio files") << QStringList {"ABC1V.MXF", "ABC1A.MXF",
        "ABC1B.MXF"} << true << QStringList {"clip " + m + "ABC1V.MXF + " + m + "ABC1A.MXF," + m + "ABC1B.MXF"};
    // ABC12V also begins with the stem ABC1, so it goes to ABC1V as audio and makes no clip of its
    // own, although it ends in V.
    QTest::newRow("a longer stem beside a shorter is its audio") << QStringList {
        "ABC1V.MXF", "ABC12V.MXF"} << true << QStringList {"clip " + m + "ABC1V.MXF + " + m + "ABC12V.MXF"};
    // The V that marks a video is case-sensitive, whereas the extension is not, as the next row
    // shows.
    QTest::newRow("lower-case v is no video")
        << QStringList {"abc1v.MXF"} << true << QStringList {"file " + m + "abc1v.MXF"};
    QTest::newRow("lower-case mxf") << QStringList {"ABC1V.mxf", "ABC1A.mxf"} << true
                                    << QStringList {"clip " + m + "ABC1V.mxf + " + m + "ABC1A.mxf"};
    // A text file with the same stem is not audio, because it is no MXF file.
    QTest::newRow("other files") << QStringList {"ABC1V.MXF", "ABC1.txt"} << true
                                 << QStringList {"clip " + m + "ABC1V.MXF", "file " + m + "ABC1.txt"};
    // withOne is false, so the files lie directly in MXF and are still found as clips.
    QTest::newRow("no folder 1: MXF is the video folder")
        << QStringList {"ABC1V.MXF"} << false << QStringList {"clip Avid MediaFiles/MXF/ABC1V.MXF"};
}

void TestClipFolders::fieldPakAssets()
{
    QFETCH(QStringList, files);
    QFETCH(bool, withOne);
    QFETCH(QStringList, assets);

    QTemporaryDir dir;
    QVERIFY(CardTrees::fieldPak(dir.path(), files, withOne));
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), QStringLiteral("IkegamiFieldPakStructure"));
    QCOMPARE(describe(structure, dir.path()), assets);
}

// Fixes that the answer depends on which file is asked about: ABC1A1.MXF is a single file when
// asked for itself and yet appears as audio in the clip of ABC1V.MXF. The first answer must not
// keep the second from taking the file.
void TestClipFolders::fieldPakAskedFirst()
{
    // Asked about ABC1A1 first, its video name would be ABC1AV: a single file. Asked about the
    // video, the clip takes ABC1A1 as audio.
    QTemporaryDir dir;
    QVERIFY(CardTrees::fieldPak(dir.path(), {"ABC1V.MXF", "ABC1A1.MXF"}));
    const QDir media(QDir(dir.path()).filePath("Avid MediaFiles/MXF/1"));
    const StructurePtr structure(new IkegamiFieldPakStructure(QDir(dir.path())));
    const StructureAssetPtr audioFirst
        = structure->assetForLocation(StructureLocation(structure, media.filePath("ABC1A1.MXF")));
    QVERIFY(audioFirst.dynamicCast<SingleFileStructureAsset>());
    const auto clip = structure->assetForLocation(StructureLocation(structure, media.filePath("ABC1V.MXF")))
                          .dynamicCast<SingleClipStructureAsset>();
    // The cast gives null for any other kind of asset, so this must come before the clip is used.
    QVERIFY(clip);
    QCOMPARE(clip->containerType(), Util::FileType::mxfopatom());
    QCOMPARE(clip->audios().size(), 1);
    QCOMPARE(clip->audios().first().absolutePath(), media.filePath("ABC1A1.MXF"));
}

// The structures are made without a root folder, so these answers must come from the format alone
// and not from a card.
void TestClipFolders::deviceInfoAndFormats()
{
    const CanonXFStructure canon;
    const R3DStructure red;
    const IkegamiFieldPakStructure pak;
    QCOMPARE(canon.deviceInfo().name, QStringLiteral("Canon XF"));
    QCOMPARE(red.deviceInfo().name, QStringLiteral("R3D"));
    QCOMPARE(pak.deviceInfo().name, QStringLiteral("Ikegami FieldPak"));
    QCOMPARE(canon.metaDataImportFormat(), Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportCanonXFDevice));
    QCOMPARE(red.metaDataImportFormat(), Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportR3DContainer));
    QVERIFY(!pak.metaDataImportFormat());
    // Pins the numbers behind the enum names as well: reordering the enum would pass the two
    // comparisons by name above but fail here.
    QCOMPARE(int(canon.metaDataImportFormat().value()), 17);
    QCOMPARE(int(red.metaDataImportFormat().value()), 15);
    // R3D has an import format but no separate metadata file, so even a path that does not exist
    // gives an empty answer.
    QVERIFY(red.metaDataFile("/any/A.R3D").isEmpty());
    QCOMPARE(canon.containerType(), Util::FileType::mxfop1a());
    QCOMPARE(red.containerType(), Util::FileType::r3d());
}

void TestClipFolders::json_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Canon XF") << "CanonXFStructure";
    QTest::newRow("R3D") << "R3DStructure";
    QTest::newRow("FieldPak") << "IkegamiFieldPakStructure";
}

// Two structures are taken as equal when their type names and JSON forms agree.
void TestClipFolders::json()
{
    QFETCH(QString, type);

    QTemporaryDir dir;
    StructurePtr structure;
    if (type == "CanonXFStructure")
        structure = new CanonXFStructure(QDir(dir.path()));
    else if (type == "R3DStructure")
        structure = new R3DStructure(QDir(dir.path()));
    else
        structure = new IkegamiFieldPakStructure(QDir(dir.path()));
    // Set before saving, so that the form is taken from a structure whose lists are filled.
    structure->setAllowAndIgnoreLists({"*.MXF"}, {"*.tmp"}, {"SYS"});
    const QVariant json = structure->toJSON();
    const StructurePtr restored = DeviceType::structureForJSON(json);
    QVERIFY(restored);
    QCOMPARE(restored->getTypeName(), type);
    QCOMPARE(restored->toJSON(), json);

    MessageCapture capture;
    // Works on a copy with only root_dir removed. All other keys stay valid, so the missing folder
    // is the one reason for the read to fail.
    QVariantMap noRoot = json.toMap();
    noRoot.remove("root_dir");
    QVERIFY(!DeviceType::structureForJSON(noRoot));
    // Asks for at least one matching warning and tolerates others beside it.
    QVERIFY(!capture.warnings().filter("Failed to import JSON for").isEmpty());
}

// Starts the tests on QCoreApplication, without a display; the moc include that follows is needed
// for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestClipFolders)
#include "tst_clip_folders.moc"
