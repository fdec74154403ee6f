// DCF cameras (Canon, Flip, GoPro, generic and phone names), Drift and JVC cameras: which folder
// names make which kind and model, the media tests, GoPro's version file, the JVC metadata files
// and the JSON forms.

#include "CardTrees.h"
#include "MessageCapture.h"
#include "interchange/devices/DCFStructure.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/DriftStructure.h"
#include "interchange/devices/JVCStructure.h"

#include <QTemporaryDir>
#include <QtTest>

using Folders = QList<QPair<QString, QStringList>>;
// The alias has to come first: Q_DECLARE_METATYPE is a macro, and the comma inside the pair type
// would split its argument in two. The declaration lets QVariant hold the list, which addColumn
// and QFETCH need. Each pair is a folder name below DCIM and the files in it.
Q_DECLARE_METATYPE(Folders)

class TestDCF : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test
    // itself but fills the table for the slot of the same name, which then runs once per row.
    void matching_data();
    void matching();
    void mediaFiles_data();
    void mediaFiles();
    void clipsBelowDcim();
    void goProName_data();
    void goProName();
    void goProVersionFileLimit_data();
    void goProVersionFileLimit();
    void json_data();
    void json();
    void jsonFromDefault();
    void drift_data();
    void drift();
    void jvcMetaData_data();
    void jvcMetaData();
    void jvcCard();
};

// Each row gives the folders below DCIM and the outcome of full detection, so the rows fix the
// precedence between kinds as well as the name patterns. Rows with an empty dirName expect a
// structure that is no DCF card.
void TestDCF::matching_data()
{
    QTest::addColumn<Folders>("folders");
    QTest::addColumn<QString>("type"); // what detection chooses
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dirName");

    // Shared by the rows in which the file's own name plays no part; it is there because a folder
    // without files would lose detection.
    const QStringList clip {"MVI_0001.MOV"};
    // Both folders fit a Canon pattern. The CANON one is chosen, so the name stays "Canon" and not
    // the "Canon 5D" that 100EOS5D would give alone.
    QTest::newRow("CANON before EOS5D") << Folders {{"100CANON", clip}, {"100EOS5D", clip}} << "CanonStructure"
                                        << "Canon"
                                        << "100CANON";
    QTest::newRow("EOS5D") << Folders {{"100EOS5D", clip}} << "CanonStructure"
                           << "Canon 5D"
                           << "100EOS5D";
    QTest::newRow("EOS7D") << Folders {{"101EOS7D", clip}} << "CanonStructure"
                           << "Canon 7D"
                           << "101EOS7D";
    // EOS1D is accepted as Canon but gets no model of its own, unlike 5D and 7D above.
    QTest::newRow("EOS1D through the EOS pattern") << Folders {{"100EOS1D", clip}} << "CanonStructure"
                                                   << "Canon"
                                                   << "100EOS1D";
    // 100EOS7D sorts before 101CANON, and still 101CANON is chosen. The order of the name patterns
    // therefore outranks the order of the folders on the card.
    QTest::newRow("table order before listing order")
        << Folders {{"100EOS7D", clip}, {"101CANON", clip}} << "CanonStructure"
        << "Canon"
        << "101CANON";
    // Canon's pattern respects case. The name is still three digits and five characters, so the
    // generic kind takes the card.
    QTest::newRow("lower-case canon is generic") << Folders {{"100canon", clip}} << "GenericDCFStructure"
                                                 << "Camera"
                                                 << "100canon";
    QTest::newRow("Flip") << Folders {{"100VIDEO", {"VID00001.MP4"}}} << "FlipStructure"
                          << "Flip Video"
                          << "100VIDEO";
    // A GoPro card is recognised by its folder alone. The version file, tested in goProName, adds
    // only the model.
    QTest::newRow("GoPro without MISC") << Folders {{"100GOPRO", {"GOPR0001.MP4"}}} << "GoProStructure"
                                        << "GoPro"
                                        << "100GOPRO";
    QTest::newRow("Camera") << Folders {{"Camera", {"IMG_1.JPG"}}} << "GenericDCFStructure"
                            << "Camera"
                            << "Camera";
    // The kind is the generic one, but the tag ANDRO selects a friendlier name than "Camera".
    QTest::newRow("phone") << Folders {{"100ANDRO", {"VID_1.MP4"}}} << "GenericDCFStructure"
                           << "Android Device"
                           << "100ANDRO";
    // The underscore counts as one of the five characters after the digits: 102 and then _PANA.
    QTest::newRow("five-character tag") << Folders {{"102_PANA", {"P1.MOV"}}} << "GenericDCFStructure"
                                        << "Camera"
                                        << "102_PANA";
    // 100DRIFT also has the generic form of three digits and five characters, so this row fails if
    // the generic kind is ever asked before Drift.
    QTest::newRow("DRIFT: the Drift type comes first") << Folders {{"100DRIFT", {"CLIP0001.MOV"}}} << "DriftStructure"
                                                       << "Drift HD"
                                                       << "";
    // Three digits and six characters: CANON with a letter added must not pass as CANON, nor as a
    // generic tag.
    QTest::newRow("six-character tag: no DCF") << Folders {{"100CANONS", clip}} << "UnknownStructure"
                                               << "[unknown format]"
                                               << "";
    QTest::newRow("only hidden folders") << Folders {{".100CANON", clip}} << "UnknownStructure"
                                         << "[unknown format]"
                                         << "";
    QTest::newRow("empty DCIM") << Folders {} << "UnknownStructure"
                                << "[unknown format]"
                                << "";
    // The match settles on 100CANON, which holds no file, and does not move on to 101CANON
    // although that one has a clip. Without media the card loses detection.
    QTest::newRow("matched folder without files: the unknown format wins")
        << Folders {{"100CANON", {}}, {"101CANON", clip}} << "UnknownStructure"
        << "[unknown format]"
        << "";
}

// Builds the row's card and sends it through the full detection, then checks the kind, the root
// and the name shown to the user.
void TestDCF::matching()
{
    QFETCH(Folders, folders);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, dirName);

    QTemporaryDir dir;
    // Made here so that the row without folders still tests a card with a DCIM folder, only an
    // empty one.
    QVERIFY(QDir(dir.path()).mkpath("DCIM"));
    QVERIFY(CardTrees::dcfCard(dir.path(), folders));
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), type);
    QCOMPARE(structure->rootDir(), QDir(dir.path()));
    QCOMPARE(structure->deviceInfo().name, name);
    // The cast fails for the Drift and unknown rows, which therefore skip the DCF checks.
    if (auto *dcf = dynamic_cast<DCFStructure *>(structure.data())) {
        QCOMPARE(dcf->dirName(), dirName);
        // Detection stores the name of the folder found but marks it as a pattern. The json test
        // covers the other setting, a literal name.
        QVERIFY(dcf->isRegExp());
        // The camera model is part of the name, as in "Canon 5D"; the separate model field stays
        // empty.
        QVERIFY(dcf->deviceInfo().model.isEmpty());
        QCOMPARE(dcf->deviceInfo().cardCount, 1);
    }
}

// Fixes what counts as media in the matched folder: a visible file directly inside it. Files in
// sub-folders and hidden files do not count.
void TestDCF::mediaFiles_data()
{
    QTest::addColumn<Folders>("folders");
    QTest::addColumn<bool>("media");

    QTest::newRow("a file") << Folders {{"100CANON", {"MVI_1.MOV"}}} << true;
    QTest::newRow("only a sub-folder") << Folders {{"100CANON", {"SUB/MVI_1.MOV"}}} << false;
    QTest::newRow("only a hidden file") << Folders {{"100CANON", {".hidden"}}} << false;
    // The two folders differ only in case, so the row needs a file system that tells them apart.
    // The structure belongs to 100CANON, which is empty; the file in 100canon must not be counted
    // for it.
    QTest::newRow("another folder of the same name in other case")
        << Folders {{"100CANON", {}}, {"100canon", {"MVI_1.MOV"}}} << false;
}

void TestDCF::mediaFiles()
{
    QFETCH(Folders, folders);
    QFETCH(bool, media);

    QTemporaryDir dir;
    QVERIFY(CardTrees::dcfCard(dir.path(), folders));
    // Asks the Canon type directly. Full detection would answer with the unknown format for a card
    // without media, and the rows expecting false could not be tested.
    const StructurePtr structure(CanonDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QVERIFY(structure);
    QCOMPARE(structure->hasMediaFiles(), media);
}

// A card has clips in all its numbered folders, not just in the one that identified it. A file
// becomes a clip if it is a media file below DCIM: the thumbnail fails the first condition,
// other/CLIP.MP4 the second.
void TestDCF::clipsBelowDcim()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::dcfCard(
        dir.path(), {{"100GOPRO", {"GOPR0001.MP4", "GOPR0001.THM"}}, {"101GOPRO", {"GP010001.MP4"}}}));
    QVERIFY(CardTrees::writeFiles(dir.path(), {"MISC/version.txt", "other/CLIP.MP4"}));
    // Given no structure, the device detects one from the folder. An unknown structure would have
    // listed other/CLIP.MP4 as a clip, so the lists below also show that the GoPro layout was
    // found.
    const Device device {QDir(dir.path())};
    QStringList clips;
    QStringList files;
    for (const StructureAssetPtr &asset : device.assets()) {
        if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            QCOMPARE(clip->containerType(), Util::FileType::mp4());
            clips << QDir(dir.path()).relativeFilePath(clip->video().absolutePath());
        } else if (auto *file = dynamic_cast<SingleFileStructureAsset *>(asset.data())) {
            files << QDir(dir.path()).relativeFilePath(file->location().absolutePath());
        }
    }
    // Directory listings come in no promised order, so both lists are sorted before they are
    // compared.
    clips.sort();
    files.sort();
    QCOMPARE(clips, QStringList({"DCIM/100GOPRO/GOPR0001.MP4", "DCIM/101GOPRO/GP010001.MP4"}));
    QCOMPARE(files, QStringList({"DCIM/100GOPRO/GOPR0001.THM", "MISC/version.txt", "other/CLIP.MP4"}));
    // GoPro clips have no metadata file beside them, and the answer is an empty path even though a
    // .THM of the same base name exists.
    QCOMPARE(device.metaDataFile(QDir(dir.path()).filePath("DCIM/100GOPRO/GOPR0001.MP4")), QString());
}

// The camera type in the version file becomes the name in one of three ways: a known code is
// translated (HD2 to "HD HERO2"), another text is appended as it stands, and anything unreadable
// or empty leaves plain "GoPro".
void TestDCF::goProName_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("name");

    QTest::newRow("HD2") << CardTrees::goProVersion("HD2") << true << "GoPro HD HERO2";
    QTest::newRow("HERO3") << CardTrees::goProVersion("HERO3") << true << "GoPro HERO3";
    // The lookup of known codes respects case, so hd2 is not translated but appended unchanged.
    QTest::newRow("hd2 in lower case") << CardTrees::goProVersion("hd2") << true << "GoPro hd2";
    QTest::newRow("empty camera type") << CardTrees::goProVersion("") << true << "GoPro";
    QTest::newRow("empty object") << QByteArray("{}") << true << "GoPro";
    QTest::newRow("not JSON") << QByteArray("camera type: HD2") << true << "GoPro";
    // The value could be picked out by eye, but the closing brace is absent, so the document as a
    // whole does not parse and no name is taken from it.
    QTest::newRow("broken JSON") << QByteArray("{\"camera type\":\"HD2\"") << true << "GoPro";
    // Valid JSON, but not an object, so there is no "camera type" key to look up.
    QTest::newRow("an array") << QByteArray("[\"HD2\"]") << true << "GoPro";
    // The write column keeps a card without the file apart from a card whose file is empty.
    QTest::newRow("no version.txt") << QByteArray() << false << "GoPro";
}

void TestDCF::goProName()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, write);
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(CardTrees::dcfCard(dir.path(), {{"100GOPRO", {"GOPR0001.MP4"}}}));
    // Made in each row, so the last one tests an absent file in an existing MISC folder. The row
    // "GoPro without MISC" in matching_data covers the absent folder.
    QVERIFY(QDir(dir.path()).mkpath("MISC"));
    if (write)
        QVERIFY(CardTrees::writeFile(dir.path(), "MISC/version.txt", content));
    MessageCapture capture;
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), QStringLiteral("GoProStructure"));
    QCOMPARE(structure->deviceInfo().name, name);
    // The parser gets the same bytes directly and must agree with detection. For the row without a
    // file it gets an empty array, which also yields "GoPro".
    QCOMPARE(GoProStructure::nameFromVersionFile(content), name);
}

// The limit is inclusive: 64 KiB (65536 bytes) is still read, 65 KiB (66560 bytes) is refused with
// a warning.
void TestDCF::goProVersionFileLimit_data()
{
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("warned");

    // The padding is the wanted size less the JSON text, so the file comes out at the exact size
    // whatever the length of that text.
    const qint64 text = CardTrees::goProVersion("HERO4").size();
    QTest::newRow("exactly 64 KiB") << 64 * 1024 - text << "GoPro HERO4" << false;
    QTest::newRow("65 KiB") << 65 * 1024 - text << "GoPro" << true;
}

void TestDCF::goProVersionFileLimit()
{
    QFETCH(qint64, padding);
    QFETCH(QString, name);
    QFETCH(bool, warned);

    QTemporaryDir dir;
    QVERIFY(CardTrees::dcfCard(dir.path(), {{"100GOPRO", {"GOPR0001.MP4"}}}));
    // JSON allows white space after the object, so only the size tells the two apart.
    const QByteArray content = CardTrees::goProVersion("HERO4") + QByteArray(int(padding), ' ');
    QVERIFY(CardTrees::writeFile(dir.path(), "MISC/version.txt", content));
    MessageCapture capture;
    const StructurePtr structure(GoProDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QVERIFY(structure);
    QCOMPARE(structure->deviceInfo().name, name);
    // filter keeps the messages containing this text, so other warnings do not disturb the count.
    const QStringList warnings = capture.warnings().filter("GoProStructure: version file too large:");
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    // A refused version file costs the card its model name and nothing else: it is still
    // recognised and still has media.
    QVERIFY(structure->hasMediaFiles());
}

void TestDCF::json_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("type");

    QTest::newRow("Canon") << "100EOS5D"
                           << "CanonStructure";
    QTest::newRow("Flip") << "100VIDEO"
                          << "FlipStructure";
    QTest::newRow("GoPro") << "100GOPRO"
                           << "GoProStructure";
    QTest::newRow("generic") << "100ANDRO"
                             << "GenericDCFStructure";
}

// Detects a card, writes it to JSON and reads it back, then takes single fields out of the form to
// see which ones have a fallback and which are required.
void TestDCF::json()
{
    QFETCH(QString, folder);
    QFETCH(QString, type);

    QTemporaryDir dir;
    QVERIFY(CardTrees::dcfCard(dir.path(), {{folder, {"CLIP0001.MP4"}}}));
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), type);
    const QVariantMap json = structure->toJSON().toMap();
    QCOMPARE(json.value("type_name").toString(), type);
    QCOMPARE(json.value("dir_name").toString(), folder);
    QVERIFY(json.value("is_reg_exp").toBool());

    // The type_name in the form decides which class is built.
    const StructurePtr restored = DeviceType::structureForJSON(json);
    QVERIFY(restored);
    QCOMPARE(restored->getTypeName(), type);
    // Comparing the second form with the first covers all the fields written, without naming them
    // here.
    QCOMPARE(restored->toJSON(), QVariant(json));
    QCOMPARE(restored->deviceInfo().name, structure->deviceInfo().name);
    // The form holds no file list; a restored structure looks at the disk again. This works
    // because the temporary card still exists.
    QCOMPARE(restored->hasMediaFiles(), true);

    // Without "model_name" the name is empty; without "dir_name" it is the plain "DCF". GoPro
    // cards take their name from the card instead.
    const bool goPro = type == "GoProStructure";
    QVariantMap noModel = json;
    noModel.remove("model_name");
    QCOMPARE(DeviceType::structureForJSON(noModel)->deviceInfo().name, goPro ? QStringLiteral("GoPro") : QString());
    QVariantMap noDir = json;
    noDir.remove("dir_name");
    const StructurePtr plain = DeviceType::structureForJSON(noDir);
    QCOMPARE(plain->deviceInfo().name, goPro ? QStringLiteral("GoPro") : QStringLiteral("DCF"));
    // Without a folder name there is nothing to match below DCIM, so the card counts as having no
    // media although the file is still there.
    QVERIFY(!plain->hasMediaFiles());

    // A literal name matches the folder in upper case.
    QVariantMap literal = json;
    literal.insert("dir_name", folder.toUpper());
    literal.insert("is_reg_exp", false);
    QVERIFY(DeviceType::structureForJSON(literal)->hasMediaFiles());

    // Started only here, so that messages from the steps above do not enter the counts below.
    MessageCapture capture;
    QVariantMap noRoot = json;
    noRoot.remove("root_dir");
    // The root has no fallback. Its absence makes the whole import fail, with one warning for the
    // cause and one naming the type.
    QVERIFY(!DeviceType::structureForJSON(noRoot));
    QCOMPARE(capture.warnings().filter("JSON has no root_dir field").size(), 1);
    QCOMPARE(capture.warnings().filter("Failed to import JSON for").size(), 1);
    QVERIFY(capture.warnings().filter("Failed to import JSON for").first().contains(type));
}

// A structure that was never given a folder leaves the unset names out of its form instead of
// writing them empty, so a reader falls back to "DCF" as in the json test.
void TestDCF::jsonFromDefault()
{
    const GenericDCFStructure structure;
    const QVariantMap json = structure.toJSON().toMap();
    QCOMPARE(json.value("type_name").toString(), QStringLiteral("GenericDCFStructure"));
    QVERIFY(!json.contains("dir_name"));
    QVERIFY(!json.contains("model_name"));
    // Compared as a QVariant and not with toBool, which would also give false if the key were
    // absent.
    QCOMPARE(json.value("is_reg_exp"), QVariant(false));
    QCOMPARE(structure.deviceInfo().name, QStringLiteral("DCF"));
    // The base class's form is read by no type.
    QVariantMap base = json;
    base.insert("type_name", DCFStructure::typeName());
    QVERIFY(!DeviceType::structureForJSON(base));
}

// The media column and the clips column are answered by different rules, and the middle row is the
// one where they differ.
void TestDCF::drift_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("media");
    QTest::addColumn<QStringList>("clips");

    QTest::newRow("only a hidden file") << QStringList {"DCIM/100DRIFT/.hidden"} << false << QStringList {};
    // The media test counts any file; the walk lists only media files as clips.
    QTest::newRow("a file of any name") << QStringList {"DCIM/100DRIFT/notes.txt"} << true << QStringList {};
    // 100DRIFT identifies the card, yet the clip in 101DRIFT is listed as well. notes.txt directly
    // in DCIM is walked but is no clip.
    QTest::newRow("other numbered folders are clips too")
        << QStringList {"DCIM/100DRIFT/CLIP0001.MOV", "DCIM/101DRIFT/CLIP0002.MOV", "DCIM/notes.txt"} << true
        << QStringList {"DCIM/100DRIFT/CLIP0001.MOV", "DCIM/101DRIFT/CLIP0002.MOV"};
}

void TestDCF::drift()
{
    QFETCH(QStringList, files);
    QFETCH(bool, media);
    QFETCH(QStringList, clips);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    // The first row has no media, so full detection would not return a Drift card for it; the type
    // is asked directly.
    const StructurePtr structure(DriftDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QVERIFY(structure);
    QCOMPARE(structure->hasMediaFiles(), media);
    QCOMPARE(structure->deviceInfo().name, QStringLiteral("Drift HD"));
    QStringList listed;
    for (const StructureAssetPtr &asset : structure->assets()) {
        if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            QCOMPARE(clip->containerType(), Util::FileType::mov());
            listed << QDir(dir.path()).relativeFilePath(clip->video().absolutePath());
        }
    }
    listed.sort();
    QCOMPARE(listed, clips);
    // Drift cards have no metadata files. The call with first() relies on each row naming at least
    // one file.
    QCOMPARE(structure->metaDataFile(QDir(dir.path()).filePath(files.first())), QString());

    const StructurePtr restored = DeviceType::structureForJSON(structure->toJSON());
    QVERIFY(restored);
    QCOMPARE(restored->getTypeName(), QStringLiteral("DriftStructure"));
}

// A metadata path is found from the clip's path: the clip must lie in CLIP inside CQAV, INFO takes
// the place of CLIP, and XML takes the place of the extension.
void TestDCF::jvcMetaData_data()
{
    QTest::addColumn<QString>("video"); // below the root
    QTest::addColumn<QString>("metaData"); // empty: none, with the warning

    QTest::newRow("A001") << "private/JVC/CQAV/CLIP/A001.MOV"
                          << "private/JVC/CQAV/INFO/A001.XML";
    // Only the last extension is replaced: A001.backup.MOV gives A001.backup.XML and not A001.XML.
    QTest::newRow("two dots") << "private/JVC/CQAV/CLIP/A001.backup.MOV"
                              << "private/JVC/CQAV/INFO/A001.backup.XML";
    QTest::newRow("not in CLIP") << "private/JVC/CQAV/OTHER/A001.MOV"
                                 << "";
    QTest::newRow("CLIP not in CQAV") << "private/JVC/CLIP/A001.MOV"
                                      << "";
    // The folder name is compared with its case, so "clip" does not count as CLIP.
    QTest::newRow("clip in lower case") << "private/JVC/CQAV/clip/A001.MOV"
                                        << "";
}

void TestDCF::jvcMetaData()
{
    QFETCH(QString, video);
    QFETCH(QString, metaData);

    QTemporaryDir dir;
    QVERIFY(CardTrees::jvcCard(dir.path(), {"A001.MOV"}));
    QVERIFY(CardTrees::writeFile(dir.path(), video));
    // INFO exists in each row, so a warning can come only from the form of the clip's path and not
    // from an absent folder.
    QVERIFY(QDir(dir.path()).mkpath("private/JVC/CQAV/INFO"));
    const StructurePtr structure(JVCDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QVERIFY(structure);
    MessageCapture capture;
    const QString found = structure->metaDataFile(QDir(dir.path()).filePath(video));
    if (metaData.isEmpty()) {
        // isNull is stricter than isEmpty: the structure has to return a default QString, not an
        // empty text.
        QVERIFY(found.isNull());
        QCOMPARE(capture.warnings(), QStringList {"JVCStructure: didn't find info dir"});
    } else {
        QCOMPARE(found, QDir(dir.path()).absoluteFilePath(metaData));
        // A path that is found must be found silently.
        QVERIFY(capture.warnings().isEmpty());
    }
}

void TestDCF::jvcCard()
{
    QTemporaryDir dir;
    // The last argument leaves INFO out, which the metadata request further down depends on.
    QVERIFY(CardTrees::jvcCard(dir.path(), {"A001.MOV", "A002.MOV"}, false));
    // A thumbnail next to the two movies. It is listed as an asset, but must not raise the clip
    // count above 2.
    QVERIFY(CardTrees::writeFile(dir.path(), "private/JVC/CQAV/CLIP/A001.THM"));
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), QStringLiteral("JVCStructure"));
    QCOMPARE(structure->deviceInfo().name, QStringLiteral("JVC"));
    QVERIFY(structure->hasMediaFiles());
    int clips = 0;
    for (const StructureAssetPtr &asset : structure->assets())
        clips += dynamic_cast<SingleClipStructureAsset *>(asset.data()) ? 1 : 0;
    QCOMPARE(clips, 2);
    // Without INFO every metadata request warns; the clips are still listed.
    MessageCapture capture;
    QVERIFY(structure->metaDataFile(QDir(dir.path()).filePath("private/JVC/CQAV/CLIP/A001.MOV")).isNull());
    QCOMPARE(capture.warnings(), QStringList {"JVCStructure: didn't find info dir"});

    // A CLIP folder without movies: recognised, no media, so the unknown format wins detection.
    QTemporaryDir empty;
    QVERIFY(CardTrees::jvcCard(empty.path(), {}));
    QVERIFY(CardTrees::writeFile(empty.path(), "private/JVC/CQAV/CLIP/A001.THM"));
    // Asked directly because detection, two lines on, prefers the unknown format for a card
    // without media.
    const StructurePtr jvc(JVCDeviceType::instance()->tryTypeForDir(QDir(empty.path())));
    QVERIFY(jvc);
    QVERIFY(!jvc->hasMediaFiles());
    QCOMPARE(DeviceType::structureForDir(QDir(empty.path()))->getTypeName(), QStringLiteral("UnknownStructure"));
    const StructurePtr restored = DeviceType::structureForJSON(structure->toJSON());
    QVERIFY(restored);
    QCOMPARE(restored->getTypeName(), QStringLiteral("JVCStructure"));
}

// Supplies a main with a QCoreApplication and no GUI. The .moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDCF)
#include "tst_dcf.moc"
