// AVCHD media, Panasonic's grouped media and Sony HVR recorder media: the folder tests, the media
// tests, where the clips are and their container type, and the detection between them and the
// unknown format.

#include "CardTrees.h"
#include "MessageCapture.h"
#include "interchange/devices/AVCHDStructure.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SonyHVRStructure.h"

#include <QTemporaryDir>
#include <QtTest>

// Builds small card trees in temporary folders and checks which device format is recognised in
// them, which files become clips, and whether a structure survives being saved and read back.
// Recognition is asked twice: of one device type through tryTypeForDir, and of
// DeviceType::structureForDir, which picks between the types. Clips are read through Device and
// its assets. A slot ending in _data fills the rows for the slot named without that ending, so
// column names and types must match the QFETCH lines there. No state passes between slots, since
// each run has a temporary folder of its own.
class TestAVCHD : public QObject
{
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
    void clips_data();
    void clips();
    void groupedOnlyAtItsOwnLevel();
    void sonyHvr_data();
    void sonyHvr();
    void json_data();
    void json();
};

// The avchd and grouped columns hold the answer of each type asked alone, detected the final
// choice. They can differ: a type may accept a folder that the choice then gives to another.
void TestAVCHD::detection_data()
{
    QTest::addColumn<QStringList>("files"); // a trailing "/" makes a folder
    QTest::addColumn<QString>("avchd"); // what the AVCHD test gives: "yes", "no"
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<QString>("detected");
    // Compared only in rows where the AVCHD type accepts and the grouped one refuses; elsewhere
    // the value is not looked at.
    QTest::addColumn<bool>("media");

    QTest::newRow("chain at the root") << QStringList {"AVCHD/BDMV/STREAM/00000.MTS"} << "yes"
                                       << "no"
                                       << "AVCHDStructure" << true;
    QTest::newRow("chain below PRIVATE") << QStringList {"PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"} << "yes"
                                         << "no"
                                         << "AVCHDStructure" << true;
    // Once PRIVATE exists the chain is expected below it, so a complete chain at the root no
    // longer counts.
    QTest::newRow("PRIVATE without the chain, the chain beside it")
        << QStringList {"PRIVATE/other.txt", "AVCHD/BDMV/STREAM/00000.MTS"} << "no"
        << "no"
        << "UnknownStructure" << true;
    // The entry has no trailing slash, so PRIVATE is a plain file here, and even that hides the
    // chain at the root.
    QTest::newRow("a file named PRIVATE") << QStringList {"PRIVATE", "AVCHD/BDMV/STREAM/00000.MTS"} << "no"
                                          << "no"
                                          << "UnknownStructure" << true;
    // The AVCHD type needs just the folders and says yes, but hasMediaFiles is false, and the
    // detection then falls through to the unknown format.
    QTest::newRow("an empty STREAM: no media, the unknown format wins") << QStringList {"AVCHD/BDMV/STREAM/"} << "yes"
                                                                        << "no"
                                                                        << "UnknownStructure" << false;
    QTest::newRow("a lower-case clip name") << QStringList {"AVCHD/BDMV/STREAM/00000.mts"} << "yes"
                                            << "no"
                                            << "AVCHDStructure" << true;
    // Subfolder 001 is empty and 002 holds a movie: one filled subfolder is enough.
    QTest::newRow("grouped, one empty subfolder")
        << QStringList {"PRIVATE/PANA_GRP/001/", "PRIVATE/PANA_GRP/002/A.MOV"} << "no"
        << "yes"
        << "AVCHDGRPStructure" << true;
    QTest::newRow("grouped movies only at PANA_GRP's level") << QStringList {"PRIVATE/PANA_GRP/A.MOV"} << "no"
                                                             << "no"
                                                             << "UnknownStructure" << true;
    // Both types accept this tree, so the row fixes the precedence between them.
    QTest::newRow("both layouts: grouped wins")
        << QStringList {"PRIVATE/PANA_GRP/001/A.MOV", "PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"} << "yes"
        << "yes"
        << "AVCHDGRPStructure" << true;
}

void TestAVCHD::detection()
{
    QFETCH(QStringList, files);
    QFETCH(QString, avchd);
    QFETCH(QString, grouped);
    QFETCH(QString, detected);
    QFETCH(bool, media);

    QTemporaryDir dir;
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkpath(file));
        else
            QVERIFY(CardTrees::writeFile(dir.path(), file));
    }
    const QDir root(dir.path());
    // A null pointer means that the type refused the folder, which the comparisons below turn into
    // "no".
    const StructurePtr fromAvchd(AVCHDDeviceType::instance()->tryTypeForDir(root));
    const StructurePtr fromGrouped(AVCHDGRPDeviceType::instance()->tryTypeForDir(root));
    QCOMPARE(fromAvchd ? "yes" : "no", avchd);
    QCOMPARE(fromGrouped ? "yes" : "no", grouped);
    for (const StructurePtr &made : {fromAvchd, fromGrouped}) {
        if (made)
            QCOMPARE(made->rootDir(), root);
    }
    // Used without a null check, because a folder that no format claims still yields a structure,
    // the UnknownStructure of the rows above.
    const StructurePtr structure = DeviceType::structureForDir(root);
    QCOMPARE(structure->getTypeName(), detected);
    // With both layouts present the grouped structure is the one chosen, so the AVCHD answer about
    // media is left out.
    if (fromAvchd && !fromGrouped)
        QCOMPARE(fromAvchd->hasMediaFiles(), media);
}

// Each expected clip is its path relative to the root, a space and the suffix of its container
// type. The list must be in sorted order and not empty, because the test sorts what it finds and
// takes the expected device name from the first entry.
void TestAVCHD::clips_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("clips");

    // Two of the four files are clips. The CPI file and the MTS file under DCIM are not, so 4 - 2
    // = 2 single files are expected: the folder decides, not the extension alone.
    QTest::newRow("AVCHD") << QStringList {"PRIVATE/AVCHD/BDMV/STREAM/00000.MTS", "PRIVATE/AVCHD/BDMV/STREAM/00001.MTS",
        "PRIVATE/AVCHD/BDMV/CLIPINF/00000.CPI", "DCIM/100/IMG.MTS"}
                           << QStringList {"PRIVATE/AVCHD/BDMV/STREAM/00000.MTS mp2ts",
                                  "PRIVATE/AVCHD/BDMV/STREAM/00001.MTS mp2ts"};
    // x.MOV lies outside PANA_GRP and stays a single file, giving 3 - 2 = 1.
    QTest::newRow("grouped") << QStringList {"PRIVATE/PANA_GRP/001/A.MOV", "PRIVATE/PANA_GRP/002/B.MOV",
        "PRIVATE/x.MOV"} << QStringList {"PRIVATE/PANA_GRP/001/A.MOV mov", "PRIVATE/PANA_GRP/002/B.MOV mov"};
}

void TestAVCHD::clips()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, clips);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    const Device device {QDir(dir.path())};
    QStringList listed;
    int singleFiles = 0;
    for (const StructureAssetPtr &asset : device.assets()) {
        if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            QVERIFY(clip->audios().isEmpty());
            listed << QDir(dir.path()).relativeFilePath(clip->video().absolutePath()) + " "
                    + clip->containerType().standardSuffix();
        } else {
            // Counts every asset that is not a single clip, so a spanned clip would also land here
            // and upset the total below.
            ++singleFiles;
        }
    }
    listed.sort();
    QCOMPARE(listed, clips);
    // Together with the list above this shows that no file is dropped or reported twice: clips and
    // other assets must add up to the files written.
    QCOMPARE(singleFiles, files.size() - clips.size());
    QCOMPARE(
        device.info().name, clips.first().contains("PANA_GRP") ? QStringLiteral("AVCHDGRP") : QStringLiteral("AVCHD"));
    QVERIFY(!device.metaDataImportFormat());
}

// Reading from JSON names the type outright and so goes round the detection, which would refuse
// this tree. The structure is made, yet a movie directly in PANA_GRP still does not count as
// media.
void TestAVCHD::groupedOnlyAtItsOwnLevel()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"PRIVATE/PANA_GRP/A.MOV"}));
    const StructurePtr restored
        = DeviceType::structureForJSON(QVariantMap {{"type_name", "AVCHDGRPStructure"}, {"root_dir", dir.path()}});
    QVERIFY(restored);
    QVERIFY(!restored->hasMediaFiles());
}

void TestAVCHD::sonyHvr_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("detected");
    QTest::addColumn<QStringList>("clips");

    // Four extensions in mixed case are taken as clips, while notes.txt is not.
    QTest::newRow("recorder media") << QStringList {"VIDEO/HVR/A.M2T", "VIDEO/HVR/B.dv", "VIDEO/HVR/C.AVI",
        "VIDEO/HVR/D.MOV", "VIDEO/HVR/notes.txt"}
                                    << "SonyHVRStructure"
                                    << QStringList {
                                           "VIDEO/HVR/A.M2T", "VIDEO/HVR/B.dv", "VIDEO/HVR/C.AVI", "VIDEO/HVR/D.MOV"};
    // The unknown format lists the M2T file as a clip too, so the detected type is what tells the
    // two cases apart.
    QTest::newRow("VIDEO without HVR") << QStringList {"VIDEO/A.M2T"} << "UnknownStructure"
                                       << QStringList {"VIDEO/A.M2T"};
    // The HVR folder alone is not enough: without a clip in it the card goes to the unknown
    // format, which finds A.MOV at the root.
    QTest::newRow("an HVR folder without clips: the unknown format")
        << QStringList {"VIDEO/HVR/notes.txt", "A.MOV"} << "UnknownStructure" << QStringList {"A.MOV"};
}

void TestAVCHD::sonyHvr()
{
    QFETCH(QStringList, files);
    QFETCH(QString, detected);
    QFETCH(QStringList, clips);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    const Device device {QDir(dir.path())};
    QCOMPARE(device.structure()->getTypeName(), detected);
    QStringList listed;
    for (const StructureAssetPtr &asset : device.assets()) {
        if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            listed << QDir(dir.path()).relativeFilePath(clip->video().absolutePath());
            // Holds for both formats in the rows: unlike AVCHD clips, these carry no container
            // type.
            QVERIFY(clip->containerType().isNull());
        }
    }
    listed.sort();
    // QFETCH made a local copy, so sorting it leaves the row data alone. Asset order is not part
    // of this check.
    clips.sort();
    QCOMPARE(listed, clips);
    if (detected == QLatin1String("SonyHVRStructure")) {
        QCOMPARE(device.info().name, QStringLiteral("Sony HVR"));
        QCOMPARE(device.info().cardCount, 1);
        QVERIFY(device.isFullSearchAllowed());
    }
}

void TestAVCHD::json_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Sony HVR") << "SonyHVRStructure";
    QTest::newRow("AVCHD") << "AVCHDStructure";
    QTest::newRow("grouped") << "AVCHDGRPStructure";
}

// The folder stays empty, since the structures are built directly and need no detection. Comparing
// the JSON of the structure read back with the first JSON shows that a round trip changes nothing
// in the saved form.
void TestAVCHD::json()
{
    QFETCH(QString, type);
    QTemporaryDir dir;
    StructurePtr original;
    if (type == "AVCHDStructure")
        original = StructurePtr(new AVCHDStructure(QDir(dir.path())));
    else if (type == "AVCHDGRPStructure")
        original = StructurePtr(new AVCHDGRPStructure(QDir(dir.path())));
    else
        original = StructurePtr(new SonyHVRStructure(QDir(dir.path())));
    const QVariant form = original->toJSON();
    QCOMPARE(form.toMap().value("type_name").toString(), type);
    const StructurePtr read = DeviceType::structureForJSON(form);
    QVERIFY(read);
    QCOMPARE(read->getTypeName(), type);
    QCOMPARE(read->toJSON(), form);
    MessageCapture capture;
    // A known type_name without root_dir must give null and a warning that names the type.
    QVERIFY(!DeviceType::structureForJSON(QVariantMap {{"type_name", type}}));
    QVERIFY(capture.warnings().contains("Failed to import JSON for \"" + type + "\""));
}

// Runs on QCoreApplication, so no display is needed. The moc include after it is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAVCHD)
#include "tst_avchd_hvr.moc"
